# The window's menus, main tool bar and tab frame: headless commands and
# the tab change, and their view over the window's controls.
qm_library(qm_netctl_menus
  SOURCES
    menus.cpp
    panels.cpp
  DEPS qm_netctl_sched qm_netctl_tasks qm_net_config qm_playctl qm_playcmd qm_mainwin_ui qm_screens qm_mainwin qm_render qm_layout qm_services qm_platform Qt6::Widgets)

qm_test(netctl_menus_tests
  SOURCES
    tests/menus_table_test.cpp
    tests/menus_panels_test.cpp
  DEPS qm_netctl_menus)

# The view over the window's controls: part of the window's library, whose
# construction installs it.
if(TARGET qm_netctl_window)
  target_sources(qm_netctl_window PRIVATE menus_ui.cpp)
  target_link_libraries(qm_netctl_window PUBLIC qm_netctl_menus qm_net_receiver qm_net_config)
endif()

qm_test(netctl_menus_window_tests WIDGETS
  SOURCES tests/menus_window_test.cpp
  DEPS qm_netctl_window Qt6::Test)

# A tab change with a full screen layout against one copy of it
# (scripts/bench.sh runs it; not part of CTest).
qm_benchmark(netctl_menus_tab_bench
  SOURCES bench/menus_tab_bench.cpp
  DEPS qm_netctl_menus)

# The display scale on the real main window's play-out windows.
qm_test(netctl_menus_scale_tests WIDGETS
  SOURCES tests/menus_scale_test.cpp
  DEPS qm_netctl_menus qm_playctl_ui)
