# The status bar panels and hot zones, the relay poll timer, the layout
# preview, and the relay branch of the distribution run (relayrun.cpp, built
# into the run's library).
qm_library(qm_netctl_status
  SOURCES
    status.cpp
  DEPS qm_netctl_run qm_netctl_sched qm_netctl_tasks qm_net_relayctl qm_render qm_layout qm_mainwin qm_services qm_platform Qt6::Core)

qm_test(netctl_status_tests
  SOURCES
    tests/status_bar_test.cpp
    tests/status_preview_test.cpp
  DEPS qm_netctl_status)

# The relay run live: the real receiver (qmnetnet in link mode 2) and
# pyftpdlib, both started by the link's relay fixture script. A missing
# python3 module or program fails the test.
qm_test(netctl_relay_run_tests
  SOURCES tests/relay_run_test.cpp
  DEPS qm_netctl_status)
if(TARGET netctl_relay_run_tests)
  add_dependencies(netctl_relay_run_tests qmnetnet)
  target_compile_definitions(netctl_relay_run_tests PRIVATE
    QM_RELAY_RX_SCRIPT="${CMAKE_SOURCE_DIR}/net/link/tests/e2e/netrelay_rx.py"
    QM_RELAY_PROGRAM_DIR="$<TARGET_FILE_DIR:qmnetnet>")
endif()
