# The database layer (a connection and a record set over Qt SQL and
# unixODBC) and the database source of the table and database items.
find_path(QM_ODBC_INCLUDE sql.h REQUIRED)
find_library(QM_ODBC_LIBRARY odbc REQUIRED)
target_sources(qm_tables PRIVATE adodb.cpp dbsource.cpp)
target_include_directories(qm_tables PRIVATE ${QM_ODBC_INCLUDE})
target_link_libraries(qm_tables PUBLIC Qt6::Sql PRIVATE ${QM_ODBC_LIBRARY})

qm_test(tables_db_tests
  SOURCES
    tests/db_adodb_test.cpp
    tests/db_source_test.cpp
  DEPS qm_tables)
if(TARGET tables_db_tests)
  target_compile_definitions(tables_db_tests PRIVATE
    QM_DB_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/access")
endif()
