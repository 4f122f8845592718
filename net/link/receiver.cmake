# The receiver: its start window and menu (headless core and thin window),
# the groups and players dialog, and the wiring of the link's shares.
qm_library(qm_net_receiver
  SOURCES
    receiver.cpp
    netnet_ui.cpp
    receiver_install.cpp
    grouplist.cpp
    grouplist_ui.cpp
    dialogplaces.cpp
  DEPS qm_net_relay qm_net_config qm_net_commands qm_net_files qm_net_monitor qm_net_frame qm_net_groups qm_admin qm_mainwin_ui qm_mainwin qm_services qm_platform Qt6::Widgets Qt6::Network)

qm_test(net_receiver_tests
  SOURCES tests/receiver_core_test.cpp tests/receiver_grouplist_test.cpp
  DEPS qm_net_receiver)

qm_test(net_receiver_xvfb_tests XVFB
  SOURCES tests/receiver_window_test.cpp tests/receiver_groupdialog_test.cpp
  DEPS qm_net_receiver Qt6::Test)
if(TARGET net_receiver_xvfb_tests)
  add_dependencies(net_receiver_xvfb_tests qm_xshot)
  target_compile_definitions(net_receiver_xvfb_tests PRIVATE
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()

# The real program from a temporary program folder.
qm_test(net_receiver_program_tests
  SOURCES tests/receiver_program_test.cpp
  DEPS qm_net_groups)
if(TARGET net_receiver_program_tests)
  add_dependencies(net_receiver_program_tests qmnetnet)
  target_compile_definitions(net_receiver_program_tests PRIVATE QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs")
endif()

# The real player on a virtual display (Xvfb started by the test) and the
# real receiver from one program folder, steered by a controller over the
# loopback; pictures with qm_xshot.
qm_test(net_receiver_player_xvfb_tests
  SOURCES tests/receiver_player_xvfb_test.cpp
  DEPS qm_net_groups qm_mainwin)
if(TARGET net_receiver_player_xvfb_tests)
  add_dependencies(net_receiver_player_xvfb_tests qmnetnet qmplay qm_xshot)
  target_compile_definitions(net_receiver_player_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()
