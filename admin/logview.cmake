# The log windows' view settings in Opt_ModeText (title, displayed fields,
# report sections), read and written without a window.
target_sources(qm_admin_playlog PRIVATE logview.cpp)
target_sources(qm_admin PRIVATE logtitle.cpp)

qm_test(admin_logview_tests
  SOURCES tests/logview_test.cpp
  DEPS qm_admin_playlog)
