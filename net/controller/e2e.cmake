# The real controller program against real receivers: every program from a
# temporary program folder of its own, on free loopback ports.
qm_test(netctl_e2e_tests
  SOURCES
    tests/e2e_run_test.cpp
    tests/e2e_timed_test.cpp
    tests/e2e_copy_test.cpp
  DEPS qm_netctl_run)
if(TARGET netctl_e2e_tests)
  add_dependencies(netctl_e2e_tests qmnet qmnetnet)
  target_compile_definitions(netctl_e2e_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_CONTROLLER_FILE="$<TARGET_FILE:qmnet>")
endif()
