# The file panel and the layout file list.
qm_library(qm_consoles_files
  SOURCES files_install.cpp
  DEPS qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)
