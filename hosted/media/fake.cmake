# The scripted back-end of the tests of the players' users.
qm_library(qm_media_fake
  SOURCES
    fake.cpp
  DEPS qm_media)

qm_test(media_fake_tests
  SOURCES
    tests/fake_test.cpp
  DEPS qm_media_fake)
