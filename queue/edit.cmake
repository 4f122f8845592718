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
