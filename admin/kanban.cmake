# The kanban log library of the shift counters: its search, grid, delete and
# workbook plan without a window, and the window.
find_package(Qt6 REQUIRED COMPONENTS Sql)
qm_library(qm_admin_kanban
  SOURCES kanbanlog.cpp
  DEPS qm_system_serial qm_hosted_office_bridge qm_services qm_platform Qt6::Sql)

target_sources(qm_admin PRIVATE kanbanlog_ui.cpp)
target_link_libraries(qm_admin PUBLIC qm_admin_kanban)

# Searches, totals, labels, delete runs and the workbook plan over a real
# LOG table.
qm_test(admin_kanban_tests
  SOURCES tests/kanban_test.cpp
  DEPS qm_admin_kanban qm_services)

# The window driven offscreen, and a real export written by our LibreOffice
# and read back (soffice --convert-to csv for the cells, the bridge for bold
# and widths).
qm_test(admin_kanban_ui_tests WIDGETS
  SOURCES tests/kanban_ui_test.cpp
  DEPS qm_admin)
if(TARGET admin_kanban_ui_tests)
  target_compile_definitions(admin_kanban_ui_tests PRIVATE
    QM_OFFICEBRIDGE_SCRIPT="${CMAKE_BINARY_DIR}/programs/officebridge.py")
endif()

# The real editor program of variant 24 on a virtual X display, driven as an
# operator (xdotool): the help menu's log entry, a search, a typed keyword.
qm_test(admin_kanban_xvfb_tests
  SOURCES tests/kanban_xvfb_test.cpp
  DEPS qm_mainwin)
if(TARGET admin_kanban_xvfb_tests)
  add_dependencies(admin_kanban_xvfb_tests qmplay)
  target_compile_definitions(admin_kanban_xvfb_tests PRIVATE
    QM_PROGRAM_DIR="${CMAKE_BINARY_DIR}/programs")
endif()
