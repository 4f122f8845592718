# The shift counters, the page timer's serial output and the serial score
# exchange: part of the serial library, so that its install wires them too.
find_package(Qt6 REQUIRED COMPONENTS Sql)
target_sources(qm_system_serial PRIVATE shift.cpp comout.cpp score.cpp)
target_link_libraries(qm_system_serial PUBLIC Qt6::Sql)

# Headless tables and real pseudo-terminal pairs with a test peer.
qm_test(system_exchange_tests
  SOURCES
    tests/shift_test.cpp
    tests/exchange_test.cpp
  DEPS qm_system_serial util)

qm_fuzzer(system_serial_frames_fuzz
  SOURCES fuzz/serial_frames_fuzz.cpp
  DEPS qm_system_serial
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/frames_corpus)
