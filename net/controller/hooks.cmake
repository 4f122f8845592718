# The controller's answers to the link: its log lines and progress, the
# groups dialog's and the settings dialog's close, the relay poll's hooks.
qm_library(qm_netctl_hooks
  SOURCES
    linkhooks.cpp
  DEPS qm_netctl_run qm_netctl_sched qm_netctl_tasks qm_net_receiver qm_net_relayctl qm_net_config qm_net_groups qm_net_frame qm_mainwin qm_services qm_platform Qt6::Core Qt6::Gui)

qm_test(netctl_hooks_tests
  SOURCES tests/linkhooks_test.cpp
  DEPS qm_netctl_hooks)

# More real-program cases: a paired receiver, a stop in a big file.
qm_test(netctl_e2e_more_tests
  SOURCES tests/e2e_more_test.cpp
  DEPS qm_netctl_run)
if(TARGET netctl_e2e_more_tests)
  add_dependencies(netctl_e2e_more_tests qmnet qmnetnet)
  target_compile_definitions(netctl_e2e_more_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>")
endif()
