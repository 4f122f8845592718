# The play-log browser: its search and report without a window, and the window.
find_package(Qt6 REQUIRED COMPONENTS Sql PrintSupport)
qm_library(qm_admin_playlog
  SOURCES
    playlog.cpp
    playreport.cpp
  DEPS qm_services qm_platform Qt6::Sql)

target_sources(qm_admin PRIVATE playlog_ui.cpp)
target_link_libraries(qm_admin PUBLIC qm_admin_playlog qm_netctl_logtab Qt6::PrintSupport)

# Searches over rows of the real play-log writer, and golden reports.
qm_test(admin_playlog_tests
  SOURCES
    tests/playlog_test.cpp
    tests/playreport_test.cpp
  DEPS qm_admin_playlog qm_services)

# The browser window driven offscreen: search, save, print to PDF (pdftotext).
qm_test(admin_playlog_ui_tests WIDGETS
  SOURCES tests/playlog_ui_test.cpp
  DEPS qm_admin)

# 100,000 rows searched with grid and report against the bare SELECT.
qm_benchmark(admin_playlog_bench
  SOURCES bench/playlog_bench.cpp
  DEPS qm_admin_playlog)
