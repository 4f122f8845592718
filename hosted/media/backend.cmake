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

# The probe of the measurements (scripts/media-bench.sh, scripts/media-soak.sh)
# and of the display test; with Qt Multimedia also for its player.
if(QM_BUILD_TESTS OR QM_BUILD_BENCHMARKS)
  add_executable(qm_media_probe bench/probe.cpp)
  target_link_libraries(qm_media_probe PRIVATE qm_media)
  find_package(Qt6 QUIET COMPONENTS Multimedia MultimediaWidgets)
  if(Qt6MultimediaWidgets_FOUND)
    target_compile_definitions(qm_media_probe PRIVATE QM_PROBE_QT)
    target_link_libraries(qm_media_probe PRIVATE Qt6::Multimedia Qt6::MultimediaWidgets)
  endif()
  qm_warnings(qm_media_probe)
endif()

# The probe on a virtual X display: pictures of the screen around the
# switches of a play list and the restarts of a repeating file.
qm_test(media_display_xvfb_tests WIDGETS
  SOURCES tests/display_xvfb_test.cpp
  DEPS qm_mainwin)
if(TARGET media_display_xvfb_tests)
  add_dependencies(media_display_xvfb_tests qm_media_probe)
  target_compile_definitions(media_display_xvfb_tests PRIVATE
    QM_PROGRAM_DIR=""
    QM_MEDIA_PROBE="$<TARGET_FILE:qm_media_probe>")
endif()
