# The controller's window: its frame, controls, captions and placement.
qm_library(qm_netctl_window
  SOURCES
    netwin.cpp
  DEPS qm_netctl_tasks qm_services Qt6::Widgets)
