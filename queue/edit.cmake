# The queue entry editor (headless) and the queue manager window.
qm_library(qm_queue_edit
  SOURCES
    entryedit.cpp
    playfile_ui.cpp
    playfile_menus.cpp
  DEPS qm_queue_core qm_mainwin qm_layout qm_services Qt6::Widgets)

# The entry editor's tables, headless.
qm_test(queue_edit_tests
  SOURCES tests/edit_entry_test.cpp
  DEPS qm_queue_edit)

# The queue manager window on a virtual X display of the test's own.
qm_test(queue_edit_xvfb_tests XVFB
  SOURCES tests/edit_window_xvfb_test.cpp
  DEPS qm_queue_edit qm_queue_life Qt6::Test)
if(TARGET queue_edit_xvfb_tests)
  target_compile_definitions(queue_edit_xvfb_tests PRIVATE
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
