# The hosted item handlers: the media string commands and the video graphs
# over the media layer, the handler frame, the video and music items and the
# media helpers.
qm_library(qm_hosted
  SOURCES
    hostwindow.cpp
    mci.cpp
    filtergraph.cpp
    hostframe.cpp
    mediaitem.cpp
    mediahelpers.cpp
    install.cpp
  DEPS qm_hosted_office qm_media qm_engine qm_render qm_mainwin qm_layout qm_services qm_platform Qt6::Widgets)

qm_test(hosted_tests WIDGETS
  SOURCES
    tests/mci_test.cpp
    tests/hostframe_test.cpp
    tests/mediaitem_test.cpp
  DEPS qm_hosted qm_enginelink qm_media_fake)

# The handler on the real media back-end, with generated clips.
qm_test(hosted_gst_tests WIDGETS
  SOURCES
    tests/mediaitem_gst_test.cpp
  DEPS qm_hosted qm_enginelink)
