# The sports-match console: scores, rounds and the match clock.
qm_library(qm_consoles_match
  SOURCES matchmodel.h matchmodel.cpp matchconsole_ui.h matchconsole_ui.cpp match_install.cpp
  DEPS qm_consoles_files qm_consoles_playbar qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

# The console without its window: settings file, scores, swap, rounds, clock, play toggle.
qm_test(consoles_match_tests
  SOURCES tests/match_model_test.cpp
  DEPS qm_consoles_match)
# The window on a template document, driven through its controls.
qm_test(consoles_match_window_tests WIDGETS
  SOURCES tests/match_window_test.cpp
  DEPS qm_consoles_match)
# In the editor program as it starts, on a virtual X display of the test's own.
qm_test(consoles_match_xvfb_tests XVFB
  SOURCES tests/match_xvfb_test.cpp
  DEPS qm_qmplay_app qm_consoles_match Qt6::Test)
if(TARGET consoles_match_xvfb_tests)
  add_dependencies(consoles_match_xvfb_tests qm_language_library)
  target_compile_definitions(consoles_match_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()

foreach(t consoles_match_tests consoles_match_window_tests)
  if(TARGET ${t})
    target_compile_definitions(${t} PRIVATE
      QM_MAINWIN_FIXTURES="${PROJECT_SOURCE_DIR}/mainwin/tests/fixtures")
  endif()
endforeach()

# "qmscore.cfg" bytes through the reader.
qm_fuzzer(consoles_match_cfg_fuzz
  SOURCES fuzz/match_cfg_fuzz.cpp
  DEPS qm_consoles_match
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus_match_cfg)

# In the real qmplay with two screens, used with the pointer on a virtual X
# display of the test's own.
qm_test(consoles_match_qmplay_xvfb_tests
  SOURCES tests/match_qmplay_xvfb_test.cpp
  DEPS qm_consoles_match qm_render qm_layout qm_mainwin)
if(TARGET consoles_match_qmplay_xvfb_tests)
  add_dependencies(consoles_match_qmplay_xvfb_tests qmplay qm_xshot qm_language_library)
  target_compile_definitions(consoles_match_qmplay_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
