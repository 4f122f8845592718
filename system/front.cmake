# The settings dialog opened from each front end (editor, queue player,
# controller) in the program as it starts, on a virtual X display.
qm_test(system_settings_front_xvfb_tests XVFB
  SOURCES tests/settings_front_xvfb_test.cpp
  DEPS qm_qmplay_app qm_queue_edit qm_netctl_window Qt6::Test)
if(TARGET system_settings_front_xvfb_tests)
  add_dependencies(system_settings_front_xvfb_tests qm_language_library)
  target_compile_definitions(system_settings_front_xvfb_tests PRIVATE QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs")
endif()
