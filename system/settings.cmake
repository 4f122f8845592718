# The system settings: start, power and mouse options, the screen table's
# working copy, the serial items, and the dialog over them.
qm_library(qm_system_settings
  SOURCES
    settings.cpp
    screentable.cpp
    serialitems.cpp
  DEPS qm_system_serial qm_playctl qm_screens qm_mainwin qm_layout qm_services qm_platform Qt6::Core)

qm_test(system_settings_tests
  SOURCES
    tests/settings_test.cpp
    tests/screentable_test.cpp
  DEPS qm_system_settings util)

# The dialog (Qt Widgets) and the main window's command that opens it.
qm_library(qm_system_settings_ui
  SOURCES
    settings_ui.cpp
  DEPS qm_system_settings qm_mainwin_ui qm_playctl qm_screens qm_mainwin Qt6::Widgets)

# On a virtual X display: the frames on two screens, a drag with xdotool,
# and what Save puts into effect.
qm_test(system_settings_xvfb_tests XVFB
  SOURCES
    tests/settings_xvfb_test.cpp
  DEPS qm_system_settings_ui util)
if(TARGET system_settings_xvfb_tests)
  target_compile_definitions(system_settings_xvfb_tests PRIVATE
    QM_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing")
endif()
