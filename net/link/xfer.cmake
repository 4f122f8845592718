# File transfer end to end: our Python controller sends files to the real
# receiver over loopback (tests/e2e/netxfer_e2e.py), beneath a root folder of
# its own. A missing python3 (with its dbus modules), dbus-daemon or program
# fails the test; it is never skipped.
find_program(QM_XFER_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QM_XFER_PYTHON3)
  find_program(QM_XFER_PYTHON3 python3)
endif()
if(QM_XFER_PYTHON3)
  add_test(NAME net_xfer_e2e_tests
    COMMAND "${QM_XFER_PYTHON3}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/netxfer_e2e.py"
            "$<TARGET_FILE_DIR:qmnetnet>")
else()
  # python3 is missing: the protocol client cannot run.
  add_test(NAME net_xfer_e2e_tests COMMAND "${CMAKE_COMMAND}" -E false)
endif()
set_tests_properties(net_xfer_e2e_tests PROPERTIES TIMEOUT 280 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# A big file to a running receiver: our stop-and-wait sender and
# QM_Net_SendFile against a plain socket copy (scripts/net-bench.sh runs it).
qm_benchmark(net_xfer_bench
  SOURCES bench/xfer_bench.cpp
  DEPS qm_net_files Qt6::Network)
