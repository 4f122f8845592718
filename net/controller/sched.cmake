# Player selection in the trees, the trees and file lists as models, and the
# timed distribution.
qm_library(qm_netctl_sched
  SOURCES
    schedule.cpp
    select.cpp
    trees.cpp
  DEPS qm_netctl_tasks qm_net_groups qm_layout qm_services qm_platform Qt6::Core)

qm_test(netctl_sched_tests
  SOURCES
    tests/sched_schedule_test.cpp
    tests/sched_select_test.cpp
    tests/sched_trees_test.cpp
  DEPS qm_netctl_sched)
