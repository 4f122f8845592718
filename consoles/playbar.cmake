# The floating play bar and its command codes.
qm_library(qm_consoles_playbar
  SOURCES playbar.cpp playbar_ui.cpp res/playbar_art.cpp playbar_install.cpp
  DEPS qm_queue_life qm_queue_core qm_playctl qm_playcmd qm_screens qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

# The command codes, screen choice, place and counter on the real play
# control, timers and engine (virtual time).
qm_test(consoles_playbar_tests
  SOURCES tests/playbar_test.cpp
  DEPS qm_consoles_playbar qm_playctl)

# The real editor program on Xvfb: the shaped bar, its keys and its drag
# (xdotool, screenshots).
qm_test(consoles_playbar_xvfb_tests
  SOURCES tests/playbar_xvfb_test.cpp
  DEPS qm_consoles_playbar qm_render qm_layout qm_mainwin)
if(TARGET consoles_playbar_xvfb_tests)
  add_dependencies(consoles_playbar_xvfb_tests qmplay qm_xshot)
  target_compile_definitions(consoles_playbar_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()

# The bar's window with the real main window and play-out windows (offscreen).
qm_test(consoles_playbar_window_tests WIDGETS
  SOURCES tests/playbar_window_test.cpp
  DEPS qm_consoles_playbar qm_playctl_ui)
