# The console frame and the stage-text console window.
qm_library(qm_consoles_textcon
  SOURCES
    consoleframe.cpp
    consoleframe_ui.cpp
    textconsole.cpp
    textconsole_ui.cpp
    textcon_install.cpp
  DEPS qm_playcmd qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

qm_test(consoles_textcon_tests
  SOURCES tests/textcon_frame_test.cpp
  DEPS qm_consoles_textcon)

qm_fuzzer(consoles_textcon_cfg_fuzz
  SOURCES fuzz/textcon_cfg_fuzz.cpp
  DEPS qm_consoles_textcon
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/textcon_corpus)
