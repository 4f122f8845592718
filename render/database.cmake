# Database grid items and the database source of table items.
target_sources(qm_render PRIVATE dbdraw.cpp)
target_link_libraries(qm_render PUBLIC qm_tables)

qm_test(render_db_tests
  SOURCES
    tests/dbdraw_test.cpp
  DEPS qm_render qm_engine)
if(TARGET render_db_tests)
  target_compile_definitions(render_db_tests PRIVATE
    QM_DB_FIXTURES="${PROJECT_SOURCE_DIR}/tables/tests/fixtures/access")
endif()

# A database page drawn with its query against the query alone.
qm_benchmark(dbdraw_bench
  SOURCES bench/dbdraw_bench.cpp
  DEPS qm_render Qt6::Sql)
if(TARGET dbdraw_bench)
  target_compile_definitions(dbdraw_bench PRIVATE
    QM_DB_FIXTURES="${PROJECT_SOURCE_DIR}/tables/tests/fixtures/access")
endif()
