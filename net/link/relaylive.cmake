# Our relay controller live against the real receiver (qmnetnet in link mode
# 2) and pyftpdlib, both started by tests/e2e/netrelay_rx.py. A missing
# python3 module or program fails the test.
qm_test(net_relay_live_tests
  SOURCES tests/relaylive_test.cpp
  DEPS qm_net_relayctl)
if(TARGET net_relay_live_tests)
  add_dependencies(net_relay_live_tests qmnetnet)
  target_compile_definitions(net_relay_live_tests PRIVATE
    QM_RELAY_RX_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/netrelay_rx.py"
    QM_RELAY_PROGRAM_DIR="$<TARGET_FILE_DIR:qmnetnet>")
endif()
