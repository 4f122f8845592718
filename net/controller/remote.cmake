# Remote control of the ticked players and the monitoring of their screens
# in a grid of cells.
qm_library(qm_netctl_remote
  SOURCES
    lookgrid.cpp
    remote.cpp
  DEPS qm_netctl_run qm_netctl_sched qm_net_monitor qm_net_commands qm_screens qm_netctl_tasks qm_net_groups qm_net_frame qm_mainwin qm_services qm_platform Qt6::Gui Qt6::Widgets)

qm_test(netctl_remote_tests
  SOURCES
    tests/remote_grid_test.cpp
    tests/remote_fake_test.cpp
  DEPS qm_netctl_remote)

# Monitoring and a clock command over TCP against the receiver stand-in of
# tests/standin (python3; a missing python3 fails the test, never skips it).
qm_test(netctl_remote_standin_tests
  SOURCES tests/remote_standin_test.cpp
  DEPS qm_netctl_remote)
if(TARGET netctl_remote_standin_tests)
  target_compile_definitions(netctl_remote_standin_tests PRIVATE
    QM_STANDIN_PYTHON="${QM_STANDIN_PYTHON3}"
    QM_STANDIN_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/tests/standin/standin.py")
endif()

# The real controller's remote control and monitoring against real receivers
# (monitored ones on virtual X displays painted by xsetroot).
qm_test(netctl_remote_e2e_tests
  SOURCES tests/remote_e2e_test.cpp
  DEPS qm_netctl_remote qm_netctl_run Qt6::DBus)
if(TARGET netctl_remote_e2e_tests)
  add_dependencies(netctl_remote_e2e_tests qmnet qmnetnet)
  target_compile_definitions(netctl_remote_e2e_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>")
endif()

# Full-screen monitoring on the play-out window.
qm_test(netctl_remote_full_tests WIDGETS
  SOURCES tests/remote_full_test.cpp
  DEPS qm_netctl_remote)
