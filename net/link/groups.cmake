# Player-group list, network settings, secrets and the link's verification.
find_package(Qt6Keychain REQUIRED)

qm_library(qm_net_groups
  SOURCES
    listfields.cpp
    groups.cpp
    settings.cpp
    secrets.cpp
    handshake.cpp
    netpath.cpp
  DEPS qm_net_frame qm_services qm_platform Qt6::Core Qt6::Gui Qt6::Network Qt6::DBus Qt6Keychain::Qt6Keychain)

qm_test(net_groups_tests
  SOURCES
    tests/groups_list_test.cpp
    tests/groups_settings_test.cpp
    tests/groups_handshake_test.cpp
    tests/groups_link_test.cpp
  DEPS qm_net_groups)

qm_fuzzer(net_list_fuzz
  SOURCES fuzz/groups_list_fuzz.cpp
  DEPS qm_net_groups
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/list_corpus)
qm_fuzzer(net_settings_fuzz
  SOURCES fuzz/groups_settings_fuzz.cpp
  DEPS qm_net_groups
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/settings_corpus)
qm_fuzzer(net_handshake_fuzz
  SOURCES fuzz/groups_handshake_fuzz.cpp
  DEPS qm_net_groups
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/handshake_corpus)

# The credential service on a private session bus (dbus-daemon, gnome-keyring).
qm_test(net_groups_keychain_tests
  SOURCES tests/groups_keychain_test.cpp
  DEPS qm_net_groups)
