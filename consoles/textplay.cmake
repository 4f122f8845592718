# The stage-text grid and its play.
qm_library(qm_consoles_textplay
  SOURCES textplay.cpp textgrid_ui.cpp textplay_install.cpp
  DEPS qm_consoles_textcon qm_consoles_playbar qm_editor_tree qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

qm_test(consoles_textplay_tests
  SOURCES tests/textplay_test.cpp
  DEPS qm_consoles_textplay qm_render qm_layout qm_services qm_platform)

# The grid reload over arbitrary page tables.
qm_fuzzer(consoles_textplay_fuzz
  SOURCES fuzz/textplay_fuzz.cpp
  DEPS qm_consoles_textplay
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/textplay_corpus)

# The grid reload of a 1,000-page text against a bare table fill.
qm_benchmark(consoles_textplay_bench
  SOURCES bench/textplay_bench.cpp
  DEPS qm_consoles_textplay Qt6::Widgets)

# The one-line and picture modes on the real engine and renderer.
qm_test(consoles_textplay_engine_tests
  SOURCES tests/textplay_engine_test.cpp
  DEPS qm_consoles_textplay qm_enginelink qm_engine qm_render qm_layout qm_services qm_platform)

# The grid inside the stage-text console's window.
qm_test(consoles_textplay_window_tests WIDGETS
  SOURCES tests/textplay_window_test.cpp
  DEPS qm_consoles_textplay qm_consoles_textcon Qt6::Test)
