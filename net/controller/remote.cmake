# Remote control of the ticked players and the monitoring of their screens
# in a grid of cells.
qm_library(qm_netctl_remote
  SOURCES
    lookgrid.cpp
    remote.cpp
  DEPS qm_netctl_run qm_net_monitor qm_net_commands qm_screens qm_netctl_tasks qm_net_groups qm_net_frame qm_mainwin qm_services qm_platform Qt6::Gui Qt6::Widgets)

qm_test(netctl_remote_tests
  SOURCES
    tests/remote_grid_test.cpp
    tests/remote_fake_test.cpp
  DEPS qm_netctl_remote)
