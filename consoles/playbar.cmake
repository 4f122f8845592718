# The floating play bar and its command codes.
qm_library(qm_consoles_playbar
  SOURCES playbar.cpp playbar_install.cpp
  DEPS qm_queue_core qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)
