# The FTP client of the relay mode: login and file transfers to the relay
# server through libcurl on the Qt event loop.
find_package(CURL REQUIRED)
qm_library(qm_net_ftp
  SOURCES
    ftp.cpp
  DEPS qm_net_groups qm_net_frame qm_services qm_platform CURL::libcurl Qt6::Core)

qm_test(net_ftp_tests
  SOURCES
    tests/ftp_client_test.cpp
  DEPS qm_net_ftp)
if(TARGET net_ftp_tests)
  target_compile_definitions(net_ftp_tests PRIVATE
    QM_FTP_SERVER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/tests/ftp_server.py")
endif()

# Our client against curl on the same server, one big file each way
# (pyftpdlib and vsftpd; QM_FTP_BENCH_SIZE bytes, default 512 MB).
qm_benchmark(net_ftp_bench
  SOURCES bench/ftp_bench.cpp
  DEPS qm_net_ftp Qt6::Network)
if(TARGET net_ftp_bench)
  target_compile_definitions(net_ftp_bench PRIVATE
    QM_FTP_SERVER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/tests/ftp_server.py")
endif()
