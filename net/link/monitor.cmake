# Screen monitoring: the receiver's pictures of its display and the
# controller's store of them.
qm_library(qm_net_monitor
  SOURCES
    monitor.cpp
  DEPS qm_net_groups qm_net_frame qm_mainwin qm_screens qm_render qm_services qm_platform Qt6::Core Qt6::Gui)

qm_test(net_monitor_tests
  SOURCES
    tests/monitor_picture_test.cpp
    tests/monitor_link_test.cpp
  DEPS qm_net_monitor)

# The capture on a virtual X display: a helper program shows a window of
# known colours and captures the display through the receiver's code.
if(QM_BUILD_TESTS)
  add_executable(qm_net_monitor_shot tests/monitor_shot.cpp)
  target_link_libraries(qm_net_monitor_shot PRIVATE qm_net_monitor Qt6::Gui)
  qm_warnings(qm_net_monitor_shot)
endif()
qm_test(net_monitor_xvfb_tests
  SOURCES tests/monitor_xvfb_test.cpp
  DEPS qm_net_monitor)
if(TARGET net_monitor_xvfb_tests)
  add_dependencies(net_monitor_xvfb_tests qm_net_monitor_shot)
  target_compile_definitions(net_monitor_xvfb_tests PRIVATE
    QM_MONITOR_SHOT="$<TARGET_FILE:qm_net_monitor_shot>")
endif()

qm_fuzzer(net_monitor_fuzz
  SOURCES fuzz/monitor_fuzz.cpp
  DEPS qm_net_monitor
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/monitor_corpus)
