# The file chooser's lists, the about box, and their tests.
qm_library(qm_admin_choose
  SOURCES choosecore.h choosecore.cpp
  DEPS Qt6::Core)
target_sources(qm_admin PRIVATE about.h about.cpp about_install.h about_install.cpp)
target_link_libraries(qm_admin PUBLIC qm_admin_choose qm_render qm_rtf)

# Types of a filter, counted lists, the chosen list's edits and the label.
qm_test(admin_choose_tests
  SOURCES tests/choose_core_test.cpp
  DEPS qm_admin_choose)
# What the about box shows for the variant switches and the maker's site.
qm_test(admin_about_tests WIDGETS
  SOURCES tests/about_test.cpp
  DEPS qm_admin)
# The chooser window driven as an operator would.
qm_test(admin_chooser_window_tests WIDGETS
  SOURCES tests/chooser_window_test.cpp
  DEPS qm_admin Qt6::Test)
# Counted lists and filters of any bytes.
qm_fuzzer(admin_choose_fuzz
  SOURCES fuzz/choose_fuzz.cpp
  DEPS qm_admin_choose
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus_choose)
