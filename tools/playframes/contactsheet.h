#pragma once
// The contact sheet of the entry effects: one picture with a row per effect
// code and a column per step, each cell the window as the viewer sees it
// after that step. A small window plays an "old" item and then a "new" one
// entering by the row's code, one pixel a step, every call a step; the
// columns sample the steps evenly from the first to the end picture, so
// every variant shows how it plays. Codes without a drawing of their own
// show their one step, the end picture.

#include <QImage>
#include <QSize>

#include <cstdint>

namespace qm::tools {

struct ContactSheetOptions {
    int32_t firstCode = 200;
    int32_t lastCode = 703;
    QSize cell{64, 40}; // the window's size
    int columns = 10;   // steps shown per code
};

// The frames of one code: the window after each step, the last one the end
// picture (at most `maxSteps`).
std::vector<QImage> Effect_Frames(int32_t code, QSize cell, int maxSteps = 4096);

// The sheet (a null picture when the options are out of range).
QImage Effect_ContactSheet(const ContactSheetOptions &options);

} // namespace qm::tools
