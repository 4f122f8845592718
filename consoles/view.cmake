# The live-broadcast console: its headless part, then its window and wiring.
qm_library(qm_consoles_view_core
  SOURCES viewconsole.cpp
  DEPS qm_consoles_textcon qm_playctl qm_playcmd qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Core)

qm_library(qm_consoles_view
  SOURCES viewconsole_ui.cpp view_install.cpp
  DEPS qm_consoles_view_core qm_consoles_textcon qm_editor_tree_ui qm_playctl_ui qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

qm_test(consoles_view_tests
  SOURCES tests/view_console_test.cpp
  DEPS qm_consoles_view_core qm_playctl)

# The console over the real main window of work mode 8, the program's
# modules installed as the program installs them, on a virtual X display.
qm_test(consoles_view_xvfb_tests XVFB
  SOURCES tests/view_xvfb_test.cpp
  DEPS qm_qmplay_app Qt6::Test)
if(TARGET consoles_view_xvfb_tests)
  add_dependencies(consoles_view_xvfb_tests qm_language_library)
  target_compile_definitions(consoles_view_xvfb_tests PRIVATE QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
