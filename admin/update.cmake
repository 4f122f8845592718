# The verified remote update: minisign signatures by libsodium, the update
# decisions and the download into the temporary folder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QM_SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(Qt6 REQUIRED COMPONENTS Network)

qm_library(qm_admin_update
  SOURCES
    minisig.cpp
    update.cpp
  DEPS qm_services qm_platform Qt6::Network PkgConfig::QM_SODIUM)

qm_test(admin_update_tests
  SOURCES
    tests/minisig_test.cpp
    tests/update_test.cpp
    tests/update_fetch_test.cpp
  DEPS qm_admin_update)
if(TARGET admin_update_tests)
  target_compile_definitions(admin_update_tests PRIVATE
    QM_UPDATE_SERVER_PY="${CMAKE_CURRENT_SOURCE_DIR}/tests/https_server.py")
endif()

# Update text, signature file and key bytes through their readers.
qm_fuzzer(admin_update_fuzz
  SOURCES fuzz/update_fuzz.cpp
  DEPS qm_admin_update
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus_update)

# The update and advertising windows over the core, and their opening from
# the main window.
target_sources(qm_admin PRIVATE updatewin.h updatewin.cpp update_install.h update_install.cpp)
target_link_libraries(qm_admin PUBLIC qm_admin_update)
# Their pages in a web view, for the programs that show pages.
qm_library(qm_admin_updatepages
  SOURCES update_pages.cpp
  DEPS qm_admin qm_hosted_webview)

# The windows on a virtual X display against a loopback HTTPS server, the
# files signed by the minisign tool.
qm_test(admin_update_xvfb_tests XVFB
  SOURCES tests/update_window_test.cpp
  DEPS qm_admin Qt6::Test)
if(TARGET admin_update_xvfb_tests)
  target_compile_definitions(admin_update_xvfb_tests PRIVATE
    QM_UPDATE_SERVER_PY="${CMAKE_CURRENT_SOURCE_DIR}/tests/https_server.py")
endif()

# The network controller's openers of the advertising window.
qm_library(qm_admin_update_ctl
  SOURCES update_ctl.cpp
  DEPS qm_admin qm_netctl_menus qm_netctl_status)
