# Shared build settings for every target of the project.
function(qm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# qm_library(name SOURCES ... DEPS ...): one library per subsystem folder.
function(qm_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  qm_warnings(${name})
endfunction()

# qm_test(name [WIDGETS] [XVFB] SOURCES ... DEPS ...): a GoogleTest executable
# registered with CTest. Tests run headless (offscreen Qt platform); WIDGETS
# gives the program a QApplication in place of the QGuiApplication; XVFB (with
# WIDGETS implied) runs the program's windows on a virtual X display that the
# program starts for itself.
function(qm_test name)
  if(NOT QM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "WIDGETS;XVFB" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_XVFB)
    set(ARG_WIDGETS TRUE)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qm_testsupport GTest::gtest GTest::gmock)
  if(ARG_WIDGETS)
    target_compile_definitions(${name} PRIVATE QM_TEST_WIDGETS)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  if(ARG_XVFB)
    target_compile_definitions(${name} PRIVATE QM_TEST_XVFB)
  endif()
  qm_warnings(${name})
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# qm_benchmark(name SOURCES ... DEPS ...): a Google Benchmark executable (not run by CTest).
function(qm_benchmark name)
  if(NOT QM_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  qm_warnings(${name})
endfunction()

# qm_fuzzer(name SOURCES ... DEPS ... CORPUS dir): a libFuzzer target (clang,
# with address and undefined-behaviour sanitizers). Built only when
# QM_BUILD_FUZZERS is on; scripts/fuzz.sh builds and runs every one of them
# on its seed corpus.
function(qm_fuzzer name)
  if(NOT QM_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name} ${ARG_CORPUS}\n")
endfunction()
