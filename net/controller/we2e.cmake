# The controller window driven as an operator drives it: the real qmnetctl
# under Xvfb beside real receivers, the mouse moved by xdotool.
qm_test(netctl_window_e2e_tests
  SOURCES tests/window_e2e_test.cpp tests/link_window_e2e_test.cpp
  DEPS qm_users qm_netctl_run qm_render qm_layout qm_mainwin)
if(TARGET netctl_window_e2e_tests)
  add_dependencies(netctl_window_e2e_tests qmnet qmnetnet qm_xshot qm_language_library)
  target_compile_definitions(netctl_window_e2e_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing"
    QM_FTP_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/net/link/tests/ftp_server.py")
endif()
