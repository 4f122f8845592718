# The controller's window: its frame, controls, captions and placement.
qm_library(qm_netctl_window
  SOURCES
    captions.cpp
    placement.cpp
    netwin.cpp
    toolicons.cpp
  DEPS qm_netctl_sched qm_netctl_tasks qm_mainwin qm_screens qm_services Qt6::Widgets)

qm_test(netctl_window_tests
  SOURCES
    tests/window_captions_test.cpp
    tests/window_placement_test.cpp
  DEPS qm_netctl_window)

qm_test(netctl_window_frame_tests WIDGETS
  SOURCES tests/window_frame_test.cpp
  DEPS qm_netctl_window)

# The real qmnetctl on a virtual X display of the test's own (Xvfb, xdotool;
# the close box's request sent through xcb).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QM_ZNET_XCB REQUIRED IMPORTED_TARGET xcb)
qm_test(netctl_window_xvfb_tests
  SOURCES tests/window_xvfb_test.cpp
  DEPS qm_netctl_tasks qm_render qm_layout qm_mainwin PkgConfig::QM_ZNET_XCB)
if(TARGET netctl_window_xvfb_tests)
  add_dependencies(netctl_window_xvfb_tests qmnet qm_xshot qm_language_library)
  target_compile_definitions(netctl_window_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing")
endif()
