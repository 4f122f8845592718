# The console frame without a window (the stage-text and the live console
# are built from it), then its widgets and the stage-text console window.
qm_library(qm_consoles_frame
  SOURCES consoleframe.cpp
  DEPS qm_playcmd qm_mainwin qm_layout qm_services qm_platform Qt6::Core)

qm_library(qm_consoles_textcon
  SOURCES
    consoleframe_ui.cpp
    textconsole.cpp
    textconsole_ui.cpp
    textcon_install.cpp
  DEPS qm_consoles_frame qm_consoles_files qm_playcmd qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

qm_test(consoles_textcon_tests
  SOURCES tests/textcon_frame_test.cpp
  DEPS qm_consoles_textcon)

qm_test(consoles_textcon_window_tests WIDGETS
  SOURCES tests/textcon_window_test.cpp
  DEPS qm_consoles_textcon Qt6::Test)

qm_fuzzer(consoles_textcon_cfg_fuzz
  SOURCES fuzz/textcon_cfg_fuzz.cpp
  DEPS qm_consoles_textcon
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/textcon_corpus)

# The real qmtext in a temporary program folder on a virtual X display
# (Xvfb started by the test, xdotool for the events).
qm_test(consoles_textcon_xvfb_tests XVFB
  SOURCES tests/textcon_qmtext_xvfb_test.cpp
  DEPS qm_consoles_textcon qm_consoles_match qm_users qm_render qm_layout qm_mainwin)
if(TARGET consoles_textcon_xvfb_tests)
  add_dependencies(consoles_textcon_xvfb_tests qmtext qm_xshot)
  target_compile_definitions(consoles_textcon_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
