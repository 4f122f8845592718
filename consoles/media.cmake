# The media player window: the headless play list and menu commands, the
# window over them and its wiring into the main window.
qm_library(qm_consoles_media
  SOURCES
    mediawin.cpp
    mediawin_ui.cpp
    media_install.cpp
  DEPS qm_media qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

qm_test(media_win_tests WIDGETS
  SOURCES tests/media_win_test.cpp
  DEPS qm_consoles_media qm_media_fake Qt6::Test)

# The window of the running editor with the real player on a virtual X
# display: two clips made by the media layer's clip maker, chosen together in
# the real dialog.
qm_test(media_win_xvfb_tests XVFB
  SOURCES tests/media_win_xvfb_test.cpp
  DEPS qm_consoles_media qm_qmplay_app Qt6::Test)
if(TARGET media_win_xvfb_tests)
  add_dependencies(media_win_xvfb_tests qm_language_library)
  target_compile_definitions(media_win_xvfb_tests PRIVATE QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs")
endif()
