# The queue manager's start, settings and exit, and its wiring into the
# queue player (queue/install.*).
qm_library(qm_queue_life
  SOURCES life.cpp install.cpp
  DEPS qm_queue_core qm_mainwin qm_engine qm_layout qm_services qm_platform Qt6::Core)

qm_test(queue_life_tests
  SOURCES tests/life_test.cpp
  DEPS qm_queue_life)
