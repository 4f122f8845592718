# The queue's core: entries, queue files, qmfile.cfg, the network hand-over
# and the scheduler (headless).
qm_library(qm_queue_core
  SOURCES
    queuestate.cpp
    record.cpp
    zeefile.cpp
    filecfg.cpp
    handover.cpp
    scheduler.cpp
  DEPS qm_playctl qm_mainwin qm_layout qm_services qm_platform Qt6::Core)

qm_test(queue_core_tests
  SOURCES
    tests/core_scheduler_test.cpp
    tests/core_zee_test.cpp
    tests/core_filecfg_test.cpp
    tests/core_handover_test.cpp
  DEPS qm_queue_core)
