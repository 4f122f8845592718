# The network configuration dialog: its headless core and its thin window.
qm_library(qm_net_config
  SOURCES
    netconfig.cpp
    netconfig_ui.cpp
  DEPS qm_net_ftp qm_net_groups qm_net_frame qm_admin qm_mainwin qm_services qm_platform Qt6::Widgets)

qm_test(net_config_tests
  SOURCES tests/config_presenter_test.cpp
  DEPS qm_net_config)

qm_test(net_config_xvfb_tests XVFB
  SOURCES tests/config_dialog_test.cpp
  DEPS qm_net_config qm_net_receiver Qt6::Test)
if(TARGET net_config_xvfb_tests)
  add_dependencies(net_config_xvfb_tests qm_xshot)
  target_compile_definitions(net_config_xvfb_tests PRIVATE
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots"
    QM_FTP_SERVER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/tests/ftp_server.py")
endif()
