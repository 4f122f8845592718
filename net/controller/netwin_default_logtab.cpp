// Stands in until the view's own install function comes; its owner deletes
// this file and its line in window.cmake.
#include "net/controller/netwin.h"

void qm::netctl::ZNet_InstallLogTab(QM_ZNet &) {}
