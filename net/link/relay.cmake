# The FTP relay: its file formats (names, job head, manifest, proofs), shared
# by both sides, and the receiver's poll of the relay server.
qm_library(qm_net_relayfmt
  SOURCES
    relayfmt.cpp
  DEPS qm_net_groups qm_net_frame qm_services qm_platform Qt6::Core)
