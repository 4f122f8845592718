# The queue entry editor (headless) and the queue manager window.
set(QM_QUEUE_EDIT_CORE "")
if(TARGET qm_queue_core)
  set(QM_QUEUE_EDIT_CORE qm_queue_core)
endif()

qm_library(qm_queue_edit
  SOURCES
    entryedit.cpp
    playfile_ui.cpp
  DEPS ${QM_QUEUE_EDIT_CORE} qm_mainwin qm_layout qm_services Qt6::Widgets)
