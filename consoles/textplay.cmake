# The stage-text grid and its play.
qm_library(qm_consoles_textplay
  SOURCES textplay_install.cpp
  DEPS qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)
