# The media layer's interface and the real back-end of the programs.
qm_library(qm_media
  SOURCES
    mediaplayer.cpp
    standin.cpp
  DEPS qm_platform Qt6::Core Qt6::Gui Qt6::Widgets)
