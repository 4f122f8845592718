# The controller's window: its frame, controls, captions and placement.
qm_library(qm_netctl_window
  SOURCES
    captions.cpp
    placement.cpp
    netwin.cpp
    netwin_default_menus.cpp
    netwin_default_taskpanel.cpp
    netwin_default_logtab.cpp
  DEPS qm_netctl_sched qm_netctl_tasks qm_mainwin qm_screens qm_services Qt6::Widgets)

qm_test(netctl_window_tests
  SOURCES
    tests/window_captions_test.cpp
    tests/window_placement_test.cpp
  DEPS qm_netctl_window)
