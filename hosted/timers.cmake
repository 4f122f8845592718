# The refresh timer's checks of the hosted items and the timed background
# music (installed into the main window's timers).
qm_library(qm_hosted_timers
  SOURCES
    refresh.cpp
    timedmusic.cpp
  DEPS qm_hosted qm_playctl qm_engine qm_render)

qm_test(hosted_timers_tests
  SOURCES
    tests/timedmusic_test.cpp
    tests/refresh_checks_test.cpp
    tests/refresh_play_test.cpp
  DEPS qm_hosted_timers qm_media_fake)
