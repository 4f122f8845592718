# Task records and task files, the controller's state and settings, start and stop.
qm_library(qm_netctl_tasks
  SOURCES
    ctlstate.cpp
    tasks.cpp
    netcfg.cpp
    startstop.cpp
    taskops.cpp
  DEPS qm_net_groups qm_net_frame qm_mainwin qm_layout qm_services qm_platform Qt6::Core Qt6::Gui)

qm_test(netctl_tasks_tests
  SOURCES
    tests/tasks_test.cpp
    tests/netcfg_test.cpp
    tests/taskops_test.cpp
  DEPS qm_netctl_tasks)

# The real controller program from a temporary program folder.
qm_test(netctl_program_tests
  SOURCES tests/program_test.cpp
  DEPS qm_netctl_tasks)
if(TARGET netctl_program_tests)
  add_dependencies(netctl_program_tests qmnet)
  target_compile_definitions(netctl_program_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_PROGRAM_FILE="$<TARGET_FILE:qmnet>")
endif()

qm_fuzzer(netctl_zff_fuzz
  SOURCES fuzz/zff_fuzz.cpp
  DEPS qm_netctl_tasks
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/zff_corpus)
qm_fuzzer(netctl_cfg_fuzz
  SOURCES fuzz/cfg_fuzz.cpp
  DEPS qm_netctl_tasks
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/cfg_corpus)
