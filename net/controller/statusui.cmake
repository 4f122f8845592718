# The status bar's hot zones on the controller window (status model over the
# window's panels), and the window's wiring of the reload, the tab frame and
# the task panel that a task built from nothing goes through.
qm_library(qm_netctl_statusui
  SOURCES statusbar_ui.cpp
  DEPS qm_netctl_window qm_netctl_status Qt6::Widgets)

qm_test(netctl_statusui_tests WIDGETS
  SOURCES tests/window_wiring_test.cpp
  DEPS qm_netctl_statusui Qt6::Test)

# A task built from nothing in the real qmnetctl under Xvfb beside two real
# receivers, the mouse and keys driven by xdotool.
qm_test(netctl_window_build_tests
  SOURCES tests/window_build_test.cpp
  DEPS qm_netctl_run qm_netctl_taskpanel qm_render qm_layout qm_mainwin)
if(TARGET netctl_window_build_tests)
  add_dependencies(netctl_window_build_tests qmnet qmnetnet qm_xshot qm_language_library)
  target_compile_definitions(netctl_window_build_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing")
endif()
