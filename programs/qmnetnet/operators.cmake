# The receiver's operator checks in the real qmnetnet under Xvfb: the
# password prompt answered by xdotool, the users file written by the test.
qm_test(qmnetnet_password_xvfb_tests XVFB
  SOURCES tests/password_xvfb_test.cpp
  DEPS qm_users qm_netctl_run qm_render qm_layout qm_mainwin)
if(TARGET qmnetnet_password_xvfb_tests)
  add_dependencies(qmnetnet_password_xvfb_tests qmnet qmnetnet qm_language_library)
  target_compile_definitions(qmnetnet_password_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>")
endif()
