# What the system room fills in the windows of the program that plays: the
# status bar's counting report, the match console's serial slot and the
# screen test's working copy of the screen table.
qm_library(qm_system_mainhooks
  SOURCES
    mainhooks.cpp
  DEPS qm_system_settings qm_system_test qm_system_serial qm_consoles_match qm_mainwin_ui Qt6::Widgets)

# In the program as it starts, on a virtual X display: the counting report on
# the status bar, the match console's slot, the display-function dialog from
# the system menu against a controller peer (with a screenshot) and its
# language switch.
qm_test(system_mainhooks_xvfb_tests XVFB
  SOURCES tests/mainhooks_xvfb_test.cpp
  DEPS qm_qmplay_app qm_system_mainhooks qm_system_led_ui Qt6::Test)
if(TARGET system_mainhooks_xvfb_tests)
  add_dependencies(system_mainhooks_xvfb_tests qm_language_library)
  target_compile_definitions(system_mainhooks_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing")
endif()
