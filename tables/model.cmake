# Table content, cell formats, the shared table model and its builder.
target_sources(qm_tables PRIVATE tablemodel.cpp)
qm_test(tables_model_tests
  SOURCES
    tests/table_model_test.cpp
  DEPS qm_tables)
