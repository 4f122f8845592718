# The task panel and the task grid's selection without the window; the panel,
# the grid and the player trees as the window's views.
qm_library(qm_netctl_taskpanel
  SOURCES taskpanel.cpp
  DEPS qm_netctl_sched qm_netctl_tasks qm_layout qm_services qm_platform Qt6::Core)

# The views are part of the window's library: the window's construction
# installs them.
target_sources(qm_netctl_window PRIVATE taskpanel_ui.cpp trees_ui.cpp)
target_link_libraries(qm_netctl_window PUBLIC qm_netctl_taskpanel qm_mainwin)

qm_test(netctl_taskpanel_tests
  SOURCES tests/taskpanel_test.cpp
  DEPS qm_netctl_taskpanel)

qm_test(netctl_taskpanel_ui_tests WIDGETS
  SOURCES tests/taskpanel_ui_test.cpp
  DEPS qm_netctl_window Qt6::Test)

# Ticking "All" on 5,000 players in the window's tree against filling a bare
# tree widget with as many items.
qm_benchmark(netctl_tree_bench
  SOURCES bench/tree_bench.cpp
  DEPS qm_netctl_window Qt6::Widgets)
