# The live-broadcast console: its headless part, then its window and wiring.
qm_library(qm_consoles_view_core
  SOURCES viewconsole.cpp
  DEPS qm_playctl qm_playcmd qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Core)

qm_library(qm_consoles_view
  SOURCES viewconsole_ui.cpp view_install.cpp
  DEPS qm_consoles_view_core qm_editor_tree_ui qm_playctl_ui qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

qm_test(consoles_view_tests
  SOURCES tests/view_console_test.cpp
  DEPS qm_consoles_view_core qm_playctl)
