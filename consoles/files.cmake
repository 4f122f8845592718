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
