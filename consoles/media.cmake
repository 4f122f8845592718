# The media player window.
qm_library(qm_consoles_media
  SOURCES media_install.cpp
  DEPS qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)
