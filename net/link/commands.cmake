# Remote commands and the commit into the play-control block; the clock
# setter over timedated.
qm_library(qm_net_commands
  SOURCES
    commands.cpp
    timeset.cpp
  DEPS qm_net_frame qm_mainwin qm_services qm_platform Qt6::Core Qt6::DBus)

qm_test(net_commands_tests
  SOURCES
    tests/commands_table_test.cpp
    tests/commands_flow_test.cpp
    tests/commands_timeset_test.cpp
    tests/commands_install_test.cpp
  DEPS qm_net_commands)

qm_fuzzer(net_commands_fuzz
  SOURCES fuzz/commands_fuzz.cpp
  DEPS qm_net_commands
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/commands_corpus)
