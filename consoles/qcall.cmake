# The queue-calling console: the headless part and its window.
qm_library(qm_consoles_qcall
  SOURCES queuecall.cpp queuecall_ui.cpp qcall_install.cpp
  DEPS qm_playctl qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

# Its headless part: the INI file it writes read back by the text fields.
qm_test(consoles_qcall_tests
  SOURCES tests/qcall_test.cpp
  DEPS qm_consoles_qcall qm_mainwin qm_services qm_platform)

# Its window on the offscreen platform.
qm_test(consoles_qcall_window_tests WIDGETS
  SOURCES tests/qcall_window_test.cpp
  DEPS qm_consoles_qcall qm_mainwin_ui Qt6::Test)

# Junk place texts and box texts through the INI source's split.
qm_fuzzer(consoles_qcall_source_fuzz
  SOURCES fuzz/qcall_source_fuzz.cpp
  DEPS qm_consoles_qcall
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/qcall_corpus)

# The real editor program on a virtual X display (Xvfb started by the test,
# the keys through xdotool): a value typed into the console shows on the
# play-out window.
qm_test(consoles_qcall_xvfb_tests
  SOURCES tests/qcall_xvfb_test.cpp
  DEPS qm_consoles_qcall qm_layout qm_platform)
if(TARGET consoles_qcall_xvfb_tests)
  add_dependencies(consoles_qcall_xvfb_tests qmplay qm_xshot)
  target_compile_definitions(consoles_qcall_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
