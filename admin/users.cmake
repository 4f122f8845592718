# Operators: the users file, the password hashes and the password prompt.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QM_SODIUM REQUIRED IMPORTED_TARGET libsodium)

qm_library(qm_users
  SOURCES
    users.cpp
    passprompt.cpp
  DEPS qm_playctl qm_mainwin qm_layout qm_services qm_platform PkgConfig::QM_SODIUM Qt6::Core)

# The prompt's dialog goes with the other windows of this room.
target_sources(qm_admin PRIVATE passprompt_ui.cpp userswin.h userswin.cpp)
target_link_libraries(qm_admin PUBLIC qm_users)

qm_test(admin_users_tests
  SOURCES
    tests/users_test.cpp
  DEPS qm_users)

qm_test(admin_passprompt_tests WIDGETS
  SOURCES
    tests/passprompt_test.cpp
  DEPS qm_admin)

# The users window driven as an administrator would.
qm_test(admin_userswin_tests WIDGETS
  SOURCES
    tests/userswin_test.cpp
  DEPS qm_admin Qt6::Test)

# The users window under an administrator's pointer and keys.
qm_test(admin_userswin_xvfb_tests XVFB
  SOURCES
    tests/userswin_xvfb_test.cpp
  DEPS qm_admin)

# The password prompt under an operator's pointer and keys.
qm_test(admin_passprompt_xvfb_tests XVFB
  SOURCES
    tests/passprompt_xvfb_test.cpp
  DEPS qm_admin)

qm_fuzzer(users_file_fuzz
  SOURCES fuzz/users_file_fuzz.cpp
  DEPS qm_users
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/users_corpus)
