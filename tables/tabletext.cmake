# The table-text source: the item's source string, the working copy shared by
# the drawing and the table editor, the data file and the source tab's logic.
target_sources(qm_tables PRIVATE tabletext.cpp)
qm_test(tables_text_tests
  SOURCES
    tests/tabletext_source_test.cpp
    tests/tabletext_tab_test.cpp
  DEPS qm_tables)
if(TARGET tables_text_tests)
  target_compile_definitions(tables_text_tests PRIVATE
    QM_TABLETEXT_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/tabletext")
endif()
