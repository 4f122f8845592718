# The media layer's interface and the real back-end of the programs
# (GStreamer: playbin with an application sink drawn by a view of ours).
find_package(PkgConfig REQUIRED)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)

qm_library(qm_media
  SOURCES
    mediaplayer.cpp
    videoview.cpp
    gstbackend.cpp
  DEPS qm_platform Qt6::Core Qt6::Gui Qt6::Widgets PkgConfig::GST)

qm_test(media_gst_tests WIDGETS
  SOURCES
    tests/gst_test.cpp
  DEPS qm_media)
