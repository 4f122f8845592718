# Table and table-text items: the grid drawing over the shared table model.
target_sources(qm_render PRIVATE tabledraw.cpp)
target_link_libraries(qm_render PUBLIC qm_tables)

qm_test(render_table_tests
  SOURCES
    tests/tabledraw_test.cpp
  DEPS qm_render qm_engine)

# One page of a 50 x 20 table against drawing the same texts alone.
qm_benchmark(tabledraw_bench
  SOURCES bench/tabledraw_bench.cpp
  DEPS qm_render)
