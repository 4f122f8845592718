# USB-stick export and package play: removable volumes, the file list of a
# screen's pages, the export and the package check (headless), and the
# export dialog with the hooks it fills in the main window.
qm_library(qm_queue_usb
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/removable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileslist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/udisk.cpp
  DEPS qm_mainwin qm_layout qm_services qm_platform)

qm_library(qm_queue_usb_ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/udisk_ui.cpp
  DEPS qm_queue_usb qm_playctl qm_mainwin_ui qm_screens Qt6::Widgets)

qm_test(queue_usb_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/usb_removable_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/usb_package_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/usb_export_test.cpp
  DEPS qm_queue_usb)

qm_test(queue_usb_xvfb_tests XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/usb_dialog_xvfb_test.cpp
  DEPS qm_queue_usb_ui Qt6::Test)

qm_fuzzer(queue_usb_plan_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/usb_plan_fuzz.cpp
  DEPS qm_queue_usb
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/usb_plan_corpus)
qm_fuzzer(queue_usb_mountinfo_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/usb_mountinfo_fuzz.cpp
  DEPS qm_queue_usb
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/usb_mountinfo_corpus)

qm_benchmark(queue_usb_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/usb_copy_bench.cpp
  DEPS qm_queue_usb)

# The same on a loop-mounted ext4 image: queue/tests/usb_loop_check.sh
# makes the image, its loop device and mounts and runs the binary; it skips
# (75) only when not root or the kernel has no loop devices.
if(QM_BUILD_TESTS)
  add_executable(queue_usb_loop_check
    ${CMAKE_CURRENT_LIST_DIR}/tests/usb_loop_check.cpp ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(queue_usb_loop_check PRIVATE qm_queue_usb qm_testsupport GTest::gtest GTest::gmock)
  qm_warnings(queue_usb_loop_check)
  add_test(NAME queue_usb_loop_check
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/tests/usb_loop_check.sh" "$<TARGET_FILE:queue_usb_loop_check>")
  set_tests_properties(queue_usb_loop_check PROPERTIES
    SKIP_RETURN_CODE 75 TIMEOUT 280 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# The real qmshow plays a package from a stick on a virtual X display (the
# sticks from a mountinfo file of the test's own).
qm_test(queue_usb_qmshow_xvfb_tests XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/usb_qmshow_xvfb_test.cpp
  DEPS qm_queue_core qm_render qm_layout qm_mainwin)
if(TARGET queue_usb_qmshow_xvfb_tests)
  add_dependencies(queue_usb_qmshow_xvfb_tests qmshow qm_xshot)
  target_compile_definitions(queue_usb_qmshow_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs"
    QM_XSHOT="$<TARGET_FILE:qm_xshot>"
    QM_XVFB_SHOT_DIR="${CMAKE_BINARY_DIR}/Testing/screenshots")
endif()

# The package key through the editor program's own wiring.
qm_test(queue_usb_wiring_xvfb_tests XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/usb_wiring_xvfb_test.cpp
  DEPS qm_qmplay_app Qt6::Test)
if(TARGET queue_usb_wiring_xvfb_tests)
  target_compile_definitions(queue_usb_wiring_xvfb_tests PRIVATE QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs")
endif()
