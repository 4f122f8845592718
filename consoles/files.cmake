# The file panel and the layout file list.
qm_library(qm_consoles_files
  SOURCES filepanel.h filepanel.cpp filelist.h filelist.cpp filelist_ui.h filelist_ui.cpp files_install.cpp
  DEPS qm_consoles_playbar qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

# The file list's play and the file panel, headless.
qm_test(consoles_files_tests
  SOURCES tests/files_list_test.cpp
  DEPS qm_consoles_files)
if(TARGET consoles_files_tests)
  target_compile_definitions(consoles_files_tests PRIVATE
    QM_MAINWIN_FIXTURES="${PROJECT_SOURCE_DIR}/mainwin/tests/fixtures")
endif()

# The panel's widget and the file list's window, driven with QTest (offscreen).
qm_test(consoles_files_widget_tests WIDGETS
  SOURCES tests/files_panel_test.cpp
  DEPS qm_consoles_files Qt6::Test)

# The real qmplay on a virtual X display (Xvfb started by the test, pointer
# events through xdotool): the tools submenu's file list plays a document on
# the chosen screen.
qm_test(consoles_files_xvfb_tests
  SOURCES tests/files_xvfb_test.cpp
  DEPS qm_render qm_layout qm_mainwin)
if(TARGET consoles_files_xvfb_tests)
  add_dependencies(consoles_files_xvfb_tests qmplay qm_xshot)
  target_compile_definitions(consoles_files_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
