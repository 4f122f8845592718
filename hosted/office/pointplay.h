#pragma once
// The PowerPoint items (kind "15"): the presentation converted to PDF by our
// LibreOffice (through the page cache), each slide drawn to a PNG beside the
// PDF at the size of the browser, and a small slide page of ours that shows
// them in turn in the window's browser control, served by the loopback
// server. Each slide stays for its
// own advance time, else "SlideSeconds" of section "Linux" in qmplay.ini
// (default 5), and after the last the first comes again.
//
// The browser fills the window, widened by the drawing rectangle's left edge
// plus 16 pixels with FileInfo 38; it never takes the tab stop, and the
// keyboard focus goes back to the screen's window after the show and again
// each time the page ends loading.

#include "hosted/office/officecache.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qm::hosted::office {

// The conversion of a presentation (the same for every window size).
DocRequest Point_Request(const QString &full);
// Whether a PowerPoint item's conversion for its first show in the play is
// done; it is queued (before the others) when it is not. Otherwise true.
bool Point_Ready(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item);
// How much wider than the window the browser is (FileInfo 38 "1": L + 16).
int32_t Point_Extra(const QString &fileInfo, int32_t L);
// "SlideSeconds" of "Linux" in qmplay.ini (default 5, kept within 1..86400).
int32_t Point_SlideSeconds();
// Each slide's time on screen (ms): its advance time when it has one, else
// slideSeconds.
std::vector<int32_t> Point_SlideTimes(const std::vector<double> &advance, int32_t slides, int32_t slideSeconds);
// The slide (from 0) shown elapsedMs after the first one came, looping.
int32_t Point_SlideAt(const std::vector<int32_t> &times, int64_t elapsedMs);
// The slide page: files (names in the page's folder) shown in turn for times.
QString Point_PageHtml(const std::vector<QString> &files, const std::vector<int32_t> &times);

} // namespace qm::hosted::office

void QM_Program_Item_PowerPoint(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                                int16_t &mode);
