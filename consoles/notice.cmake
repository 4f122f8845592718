# The notice manager: text lines and videos pushed into the notice area of
# running screens, their attributes, preview and files.
qm_library(qm_consoles_notice
  SOURCES notice_install.cpp
  DEPS qm_consoles_files qm_consoles_playbar qm_queue_edit qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

# ---- ntext ----
# The text tab of the notice manager and its preview box.
target_sources(qm_consoles_notice PRIVATE noticetext_ui.cpp)
target_link_libraries(qm_consoles_notice PUBLIC qm_editor_text qm_editor_tree)
qm_test(consoles_notice_text_tests WIDGETS
  SOURCES tests/notice_text_test.cpp
  DEPS qm_consoles_notice Qt6::Test)
qm_benchmark(consoles_notice_preview_bench
  SOURCES bench/notice_preview_bench.cpp
  DEPS qm_consoles_notice Qt6::Widgets)

# ---- ncore ----
# The working notice page, the insertion and its end, the tool bar's actions,
# the tick and the target choice, without a window.
target_sources(qm_consoles_notice PRIVATE noticemodel.h noticemodel.cpp)
qm_test(consoles_notice_model_tests
  SOURCES tests/notice_model_test.cpp
  DEPS qm_consoles_notice qm_enginelink qm_playcmd)
# An insertion into 100 full-HD screens against 100 bare copies of one window.
qm_benchmark(consoles_notice_insert_bench
  SOURCES bench/notice_insert_bench.cpp
  DEPS qm_consoles_notice)

# ---- nattr ----
# The item attributes' column rules and the notice text files, without the window.
target_sources(qm_consoles_notice PRIVATE noticeattr.h noticeattr.cpp noticefile.h noticefile.cpp)
# The column rules: sizes, mode fields, time window, bars, colours, effects, preview place.
qm_test(consoles_notice_attr_tests
  SOURCES tests/notice_attr_test.cpp
  DEPS qm_consoles_notice)
# Notice text files and the file list's double-click.
qm_test(consoles_notice_file_tests
  SOURCES tests/notice_file_test.cpp
  DEPS qm_consoles_notice)
# Notice-file bytes through the text reader.
qm_fuzzer(consoles_notice_file_fuzz
  SOURCES fuzz/notice_file_fuzz.cpp
  DEPS qm_consoles_notice
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus_notice_file)

# ---- nvideo ----
# The video tab's panel: the video file, its played part, volume, mute,
# display mode, loop, play count and stay.
target_sources(qm_consoles_notice PRIVATE noticevideo_ui.h noticevideo_ui.cpp)
target_link_libraries(qm_consoles_notice PUBLIC qm_editor_tree)
qm_test(consoles_notice_video_tests WIDGETS
  SOURCES tests/notice_video_test.cpp
  DEPS qm_consoles_notice Qt6::Test)

# ---- nwin ----
# The notice manager's window: tool bar, target list, tabs, sizes, place,
# file panel by tab, timer and close, and its wiring into the program.
target_sources(qm_consoles_notice PRIVATE noticewin_ui.h noticewin_ui.cpp)
# The consoles' help hook.
target_link_libraries(qm_consoles_notice PUBLIC qm_consoles_frame)
# The window with the real main window and play-out windows, driven through its controls.
qm_test(consoles_notice_window_tests WIDGETS
  SOURCES tests/notice_window_test.cpp
  DEPS qm_consoles_notice qm_playctl_ui Qt6::Test)

# ---- ne2e ----
# In the real qmplay with two screens playing, used with the pointer and the
# keys on a virtual X display of the test's own (GStreamer makes its clip):
# a clip on one screen, a typed line on both screens' bottoms.
qm_test(consoles_notice_qmplay_xvfb_tests
  SOURCES tests/notice_qmplay_xvfb_test.cpp tests/notice_line_qmplay_xvfb_test.cpp
  DEPS qm_render qm_layout qm_mainwin)
if(TARGET consoles_notice_qmplay_xvfb_tests)
  add_dependencies(consoles_notice_qmplay_xvfb_tests qmplay qm_xshot qm_language_library)
  target_compile_definitions(consoles_notice_qmplay_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
