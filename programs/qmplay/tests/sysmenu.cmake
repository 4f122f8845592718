# The windows of the system menu opened and closed under real pointer events
# (Xvfb started by the test, xdotool, pictures with qm_xshot).
qm_test(qmplay_sysmenu_xvfb_tests
  SOURCES sysmenu_xvfb_test.cpp
  DEPS qm_mainwin util)
if(TARGET qmplay_sysmenu_xvfb_tests)
  add_dependencies(qmplay_sysmenu_xvfb_tests qmplay qm_xshot)
  target_compile_definitions(qmplay_sysmenu_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${QM_PROGRAM_DIR}"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
