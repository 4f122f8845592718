# The console frame and the stage-text console window.
qm_library(qm_consoles_textcon
  SOURCES
    consoleframe.cpp
    consoleframe_ui.cpp
    textconsole.cpp
    textconsole_ui.cpp
    textcon_install.cpp
  DEPS qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)
