# Serial ports by COM number and the LED controller link.
qm_library(qm_system_serial
  SOURCES
    serialport.cpp
    ledlink.cpp
    install.cpp
  DEPS qm_playctl qm_mainwin qm_services qm_platform Qt6::Core Qt6::SerialPort)

# On real pseudo-terminal pairs (openpty) and socat links, with a peer that
# answers as the controller does.
qm_test(system_serial_tests
  SOURCES
    tests/serialport_test.cpp
    tests/ledlink_test.cpp
  DEPS qm_system_serial util)

qm_fuzzer(system_led_reply_fuzz
  SOURCES fuzz/led_reply_fuzz.cpp
  DEPS qm_system_serial
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/led_corpus)
