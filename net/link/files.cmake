# File transfer: the receiver's file packets and checks beneath its root
# folder, the commit's file moves and the controller's file send.
qm_library(qm_net_files
  SOURCES
    chunkframes.cpp
    files.cpp
  DEPS qm_net_commands qm_net_groups qm_net_frame qm_mainwin qm_services qm_platform Qt6::Core)

qm_test(net_files_tests
  SOURCES
    tests/chunkframes_test.cpp
    tests/files_path_test.cpp
    tests/files_transfer_test.cpp
  DEPS qm_net_files)

qm_fuzzer(net_files_fuzz
  SOURCES fuzz/files_packets_fuzz.cpp
  DEPS qm_net_files
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/files_corpus)

qm_fuzzer(net_path_fuzz
  SOURCES fuzz/files_path_fuzz.cpp
  DEPS qm_net_files
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/path_corpus)
