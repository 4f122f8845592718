# The LED controller's display functions and brightness tables: the headless
# dialog, its Qt Widgets view, and where the main window opens it.
qm_library(qm_system_led
  SOURCES
    led.cpp
  DEPS qm_system_serial qm_mainwin qm_services Qt6::Core)

qm_library(qm_system_led_ui
  SOURCES
    led_ui.cpp
  DEPS qm_system_led qm_mainwin qm_services Qt6::Widgets)

qm_test(system_led_tests
  SOURCES
    tests/led_test.cpp
  DEPS qm_system_led util)

# The dialog offscreen and against a controller peer on a pseudo-terminal.
qm_test(system_led_ui_tests WIDGETS
  SOURCES
    tests/led_ui_test.cpp
  DEPS qm_system_led_ui util)
