# The chooser's stretched preview of a large JPEG against its full decode.
qm_benchmark(admin_preview_bench
  SOURCES bench/preview_bench.cpp
  DEPS qm_admin Qt6::Widgets)

# The chooser, the help window and the play-log browser in the editor program
# on a virtual X display, under real pointer and key events (xdotool).
qm_test(admin_userruns_xvfb_tests XVFB
  SOURCES tests/userruns_xvfb_test.cpp
  DEPS qm_qmplay_app Qt6::Test Qt6::Sql)
if(TARGET admin_userruns_xvfb_tests)
  add_dependencies(admin_userruns_xvfb_tests qm_language_library)
  target_compile_definitions(admin_userruns_xvfb_tests PRIVATE QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
