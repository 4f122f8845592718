# The controller window's remote tab, display scale, log tab and close box
# in the real qmnetctl under Xvfb, driven by xdotool at the places the
# program reports (clickplaces.cpp: tool bar buttons, tab heads, menus).
target_sources(qm_netctl_window PRIVATE clickplaces.cpp)

qm_test(netctl_window_more_tests
  SOURCES tests/window_more_test.cpp
  DEPS qm_netctl_run qm_render qm_layout qm_mainwin Qt6::Gui)
if(TARGET netctl_window_more_tests)
  add_dependencies(netctl_window_more_tests qmnet qmnetnet qm_xshot qm_language_library)
  target_compile_definitions(netctl_window_more_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_PDFTOTEXT_FILE="${QM_PDFTOTEXT}"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing")
endif()

# The timed distribution's displays, the screen view's button, the play-out
# windows' places and the help menu's windows in the real qmnetctl under
# Xvfb, driven by xdotool.
qm_test(netctl_window_operator_tests
  SOURCES tests/window_operator_test.cpp
  DEPS qm_users qm_netctl_run qm_render qm_layout qm_mainwin Qt6::Gui)
if(TARGET netctl_window_operator_tests)
  add_dependencies(netctl_window_operator_tests qmnet qmnetnet qm_xshot qm_language_library)
  target_compile_definitions(netctl_window_operator_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing")
endif()
