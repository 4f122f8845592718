# The screen test: the test pattern painter and the dialog's presenter.
qm_library(qm_system_test
  SOURCES
    painter.cpp
    screentest.cpp
    screentest_ui.cpp
    screentest_art.cpp
  DEPS qm_mainwin_ui qm_playctl qm_screens qm_mainwin qm_layout qm_services qm_platform Qt6::Widgets)

qm_test(system_painter_tests WIDGETS
  SOURCES tests/painter_test.cpp tests/screentest_test.cpp
  DEPS qm_system_test)

# A running test tick on four full-HD screens against filling them.
qm_benchmark(system_painter_bench
  SOURCES bench/painter_bench.cpp
  DEPS qm_system_test)

# The screen test in the program on a virtual X display, with xdotool.
qm_test(system_screentest_xvfb_tests XVFB
  SOURCES tests/screentest_xvfb_test.cpp
  DEPS qm_qmplay_app qm_system_test Qt6::Test)
if(TARGET system_screentest_xvfb_tests)
  add_dependencies(system_screentest_xvfb_tests qm_language_library)
  target_compile_definitions(system_screentest_xvfb_tests PRIVATE QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing")
endif()
