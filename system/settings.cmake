# The system settings: start, power and mouse options, the screen table's
# working copy, the serial items, and the dialog over them.
qm_library(qm_system_settings
  SOURCES
    settings.cpp
    screentable.cpp
    serialitems.cpp
  DEPS qm_system_serial qm_screens qm_mainwin qm_layout qm_services qm_platform Qt6::Core)

qm_test(system_settings_tests
  SOURCES
    tests/settings_test.cpp
    tests/screentable_test.cpp
  DEPS qm_system_settings util)
