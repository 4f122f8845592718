# The notice manager: text lines and videos pushed into the notice area of
# running screens, their attributes, preview and files.
qm_library(qm_consoles_notice
  SOURCES notice_install.cpp
  DEPS qm_consoles_files qm_consoles_playbar qm_queue_edit qm_mainwin_ui qm_mainwin qm_engine qm_render qm_layout qm_services qm_platform Qt6::Widgets)

# ---- ncore ----
# The working notice page, the insertion and its end, the tool bar's actions,
# the tick and the target choice, without a window.
target_sources(qm_consoles_notice PRIVATE noticemodel.h noticemodel.cpp)
