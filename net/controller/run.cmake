# The distribution run: file check, copy and completion on many players at
# once, moved by the link's answers.
qm_library(qm_netctl_run
  SOURCES
    check.cpp
    relayrun.cpp
    run.cpp
  DEPS qm_netctl_tasks qm_net_relayctl qm_net_files qm_net_commands qm_net_groups qm_net_frame qm_queue_usb qm_mainwin qm_services qm_platform Qt6::Core)

qm_test(netctl_run_tests
  SOURCES
    tests/run_block_test.cpp
    tests/run_fake_test.cpp
  DEPS qm_netctl_run)

# The run over TCP against the receiver stand-in of tests/standin (python3,
# nothing shared with net/). A missing python3 fails the test, never skips it.
find_program(QM_STANDIN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QM_STANDIN_PYTHON3)
  find_program(QM_STANDIN_PYTHON3 python3)
endif()
if(NOT QM_STANDIN_PYTHON3)
  set(QM_STANDIN_PYTHON3 "")
endif()
qm_test(netctl_standin_tests
  SOURCES tests/standin_run_test.cpp
  DEPS qm_netctl_run)
if(TARGET netctl_standin_tests)
  target_compile_definitions(netctl_standin_tests PRIVATE
    QM_STANDIN_PYTHON="${QM_STANDIN_PYTHON3}"
    QM_STANDIN_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/tests/standin/standin.py")
endif()

# One layout folder to eight real receivers against the same to one
# (scripts/bench.sh runs it; not part of CTest).
qm_benchmark(netctl_run_bench
  SOURCES bench/run_bench.cpp
  DEPS qm_netctl_run Qt6::Network)
if(TARGET netctl_run_bench)
  target_compile_definitions(netctl_run_bench PRIVATE QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs")
  add_dependencies(netctl_run_bench qmnetnet)
endif()

# Answers of any kind into a run (scripts/fuzz.sh, 60 s in CI).
qm_fuzzer(netctl_run_fuzz
  SOURCES fuzz/run_replies_fuzz.cpp
  DEPS qm_netctl_run
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_corpus)
