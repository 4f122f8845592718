# The controller's operator checks in the real qmnetctl under Xvfb: the
# password prompt answered by xdotool, the users file written by the test.
qm_test(netctl_window_pass_tests
  SOURCES tests/window_pass_test.cpp
  DEPS qm_users qm_netctl_run qm_render qm_layout qm_mainwin)
if(TARGET netctl_window_pass_tests)
  add_dependencies(netctl_window_pass_tests qmnet qmnetnet qm_language_library)
  target_compile_definitions(netctl_window_pass_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>")
endif()
