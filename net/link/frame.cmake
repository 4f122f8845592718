# Packet frame, connection slots over the transport, the network log and the
# packet dispatcher: the base that the other parts of the link build on.
qm_library(qm_net_frame
  SOURCES
    frame.cpp
    transport.cpp
    slots.cpp
    netlog.cpp
    dispatcher.cpp
  DEPS qm_mainwin qm_services qm_platform Qt6::Network Qt6::Core Qt6::Gui)

qm_test(net_frame_tests
  SOURCES
    tests/frame_codec_test.cpp
    tests/frame_slots_test.cpp
    tests/frame_netlog_test.cpp
    tests/frame_tcp_test.cpp
    tests/frame_reconnect_test.cpp
    tests/transport_writer_test.cpp
  DEPS qm_net_frame)

qm_fuzzer(net_frame_fuzz
  SOURCES fuzz/frame_fuzz.cpp
  DEPS qm_net_frame
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/frame_corpus)

qm_benchmark(net_frame_bench
  SOURCES bench/frame_bench.cpp
  DEPS qm_net_frame)
