# The queue manager's start, settings and exit, and its wiring into the
# queue player (queue/install.*).
qm_library(qm_queue_life
  SOURCES life.cpp install.cpp
  DEPS qm_queue_core qm_mainwin qm_engine qm_layout qm_services qm_platform Qt6::Core)

qm_test(queue_life_tests
  SOURCES tests/life_test.cpp tests/life_install_test.cpp
  DEPS qm_queue_life)

# The real qmshow in a temporary program folder on a virtual X display
# (Xvfb started by the test, trayer as its notification area, the
# play-control block written by tools/qm_block).
qm_test(queue_life_xvfb_tests
  SOURCES tests/life_xvfb_test.cpp
  DEPS qm_queue_core qm_render qm_layout qm_mainwin)
if(TARGET queue_life_xvfb_tests)
  add_dependencies(queue_life_xvfb_tests qmshow qm_block qm_xshot)
  target_compile_definitions(queue_life_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_BLOCK_TOOL="$<TARGET_FILE:qm_block>"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
