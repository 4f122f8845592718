# The controller's side of the FTP relay: the relay poll of a run, and the
# relay mode's packet, verification and file sends.
qm_library(qm_net_relayctl
  SOURCES
    relayctl.cpp
  DEPS qm_net_relayfmt qm_net_ftp qm_net_files qm_net_groups qm_net_frame qm_mainwin qm_services qm_platform Qt6::Core)

qm_test(net_relayctl_tests
  SOURCES
    tests/relayctl_poll_test.cpp
  DEPS qm_net_relayctl)
if(TARGET net_relayctl_tests)
  target_compile_definitions(net_relayctl_tests PRIVATE
    QM_FTP_SERVER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/tests/ftp_server.py")
endif()
