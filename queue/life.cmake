# The queue manager's start, settings and exit, and its wiring into the
# queue player (queue/install.*).
qm_library(qm_queue_life
  SOURCES life.cpp
  DEPS qm_mainwin qm_layout qm_services qm_platform Qt6::Core)
