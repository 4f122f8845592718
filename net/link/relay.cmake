# The FTP relay: its file formats (names, job head, manifest, proofs), shared
# by both sides, and the receiver's poll of the relay server.
qm_library(qm_net_relayfmt
  SOURCES
    relayfmt.cpp
  DEPS qm_net_groups qm_net_frame qm_services qm_platform Qt6::Core)

qm_library(qm_net_relay
  SOURCES
    relay.cpp
  DEPS qm_net_relayfmt qm_net_ftp qm_net_files qm_net_commands qm_net_groups qm_net_frame qm_mainwin qm_services qm_platform Qt6::Core)

qm_test(net_relay_format_tests
  SOURCES tests/relay_format_test.cpp
  DEPS qm_net_relayfmt)

# The receiver's poll against pyftpdlib started by the test.
qm_test(net_relay_poll_tests
  SOURCES tests/relay_poll_test.cpp
  DEPS qm_net_relay)
if(TARGET net_relay_poll_tests)
  target_compile_definitions(net_relay_poll_tests PRIVATE
    QM_FTP_SERVER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/tests/ftp_server.py")
endif()

qm_fuzzer(net_relay_manifest_fuzz
  SOURCES fuzz/relay_manifest_fuzz.cpp
  DEPS qm_net_relayfmt
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/relay_corpus)
qm_fuzzer(net_relay_files_fuzz
  SOURCES fuzz/relay_files_fuzz.cpp
  DEPS qm_net_relay
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/relay_corpus)

# The real receiver in link mode 2 against pyftpdlib, its jobs stored by our
# Python controller with ftplib (tests/e2e/netrelay_e2e.py, on the fixture of
# netclient_e2e.py). A missing python3 module or program fails the test.
find_program(QM_RELAY_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QM_RELAY_PYTHON3)
  find_program(QM_RELAY_PYTHON3 python3)
endif()
if(QM_RELAY_PYTHON3)
  add_test(NAME net_relay_e2e_tests
    COMMAND "${QM_RELAY_PYTHON3}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/netrelay_e2e.py"
            "$<TARGET_FILE_DIR:qmnetnet>")
else()
  add_test(NAME net_relay_e2e_tests COMMAND "${CMAKE_COMMAND}" -E false)
endif()
set_tests_properties(net_relay_e2e_tests PROPERTIES TIMEOUT 280 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
