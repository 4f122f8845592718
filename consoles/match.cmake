# The sports-match console: scores, rounds and the match clock.
qm_library(qm_consoles_match
  SOURCES match_install.cpp
  DEPS qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)
