# The floating play bar and its command codes.
qm_library(qm_consoles_playbar
  SOURCES playbar.cpp playbar_ui.cpp res/playbar_art.cpp playbar_install.cpp
  DEPS qm_queue_life qm_queue_core qm_playctl qm_playcmd qm_screens qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

# The command codes, screen choice, place and counter on the real play
# control, timers and engine (virtual time).
qm_test(consoles_playbar_tests
  SOURCES tests/playbar_test.cpp
  DEPS qm_consoles_playbar qm_playctl)
