# The log tab: the log box's loader and writer without a window, and its view
# on the controller window (printing through Qt Print Support).
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)

qm_library(qm_netctl_logtab
  SOURCES logtab.cpp
  DEPS qm_rtf qm_mainwin qm_layout qm_services qm_platform Qt6::Gui)

# The view is part of the window, which calls its install function.
target_sources(qm_netctl_window PRIVATE logtab_ui.cpp)
target_link_libraries(qm_netctl_window PUBLIC qm_netctl_logtab qm_net_frame Qt6::PrintSupport)

qm_test(netctl_logtab_tests
  SOURCES tests/logtab_test.cpp
  DEPS qm_netctl_logtab)

# The view on a real window: print into a PDF read back by pdftotext
# (poppler-utils; missing, the test fails).
find_program(QM_PDFTOTEXT pdftotext)
if(NOT QM_PDFTOTEXT)
  set(QM_PDFTOTEXT "")
endif()
qm_test(netctl_logtab_ui_tests WIDGETS
  SOURCES tests/logtab_ui_test.cpp
  DEPS qm_netctl_window)
if(TARGET netctl_logtab_ui_tests)
  target_compile_definitions(netctl_logtab_ui_tests PRIVATE QM_PDFTOTEXT="${QM_PDFTOTEXT}")
endif()

# Any file into the log box (scripts/fuzz.sh, 60 s in CI).
qm_fuzzer(netctl_logbox_fuzz
  SOURCES fuzz/logbox_fuzz.cpp
  DEPS qm_netctl_logtab
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/logbox_corpus)
