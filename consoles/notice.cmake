# The notice manager: text lines and videos pushed into the notice area of
# running screens, their attributes, preview and files.
qm_library(qm_consoles_notice
  SOURCES notice_install.cpp
  DEPS qm_consoles_files qm_consoles_playbar qm_queue_edit qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

# ---- ncore ----
# The working notice page, the insertion and its end, the tool bar's actions,
# the tick and the target choice, without a window.
target_sources(qm_consoles_notice PRIVATE noticemodel.h noticemodel.cpp)

# ---- ne2e ----
# In the real qmplay with two screens playing, used with the pointer and the
# keys on a virtual X display of the test's own (GStreamer makes its clip).
qm_test(consoles_notice_qmplay_xvfb_tests
  SOURCES tests/notice_qmplay_xvfb_test.cpp
  DEPS qm_render qm_layout qm_mainwin)
if(TARGET consoles_notice_qmplay_xvfb_tests)
  add_dependencies(consoles_notice_qmplay_xvfb_tests qmplay qm_xshot qm_language_library)
  target_compile_definitions(consoles_notice_qmplay_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
