#pragma once
// QM_TransForm: a window shaped by its picture, and the move of a borderless
// window by a press anywhere on it.
//
// ShapeMe cuts every pixel of one key colour out of a window: the pixels are
// read as runs of consecutive key pixels, and the window's region becomes its
// rectangle less those runs. A form (a top-level QWidget) gets the region as
// its mask, which on X11 is the window's SHAPE: what lies beneath, the root
// window or other programs, shows through the cut pixels and presses there
// go to it. A picture box (render/picturebox.h) gets it as its window region,
// through which its owner paints it.
//
// The runs and the region are computed without a window (ShapeMe_Runs,
// ShapeMe_Region); ShapeMe only reads the target's picture and applies them.

#include "render/picturebox.h"

#include <QImage>
#include <QRegion>

#include <vector>

class QWidget;

namespace qm::screens {

// One run of consecutive key pixels along a scan line: with the row scan
// (line = row y, first and last the columns x), with the column scan
// (line = column x, first and last the rows y). Both ends included.
struct TransRun {
    int line = 0, first = 0, last = 0;
    bool operator==(const TransRun &) const = default;
};
using TransRuns = std::vector<TransRun>;

// The runs of pixels of exactly the key colour (a Windows colour value,
// red + 256 × green + 65536 × blue; alpha is not looked at) in picture, in
// the order found: rows top down and each row left to right (rowScan), or
// columns left to right and each column top down. A run never leaves its
// scan line: it ends at the picture's edge.
TransRuns ShapeMe_Runs(const QImage &picture, ColorRef key, bool rowScan = true);

// The region of picture less its key pixels, in picture coordinates: the
// full rectangle for a picture without the key colour, empty for a picture
// entirely of it. Both scans give the same region for any picture.
QRegion ShapeMe_Region(const QImage &picture, ColorRef key, bool rowScan = true);

class QM_TransForm {
public:
    // Shapes exactly one of form and box (the other nullptr) after its
    // picture: a form by what it paints (its client area), a box by its
    // picture. With both or neither given it shows the plain message box
    // "Must pass in ... Function failed." (OK button, title "ShapeMe
    // Subroutine"), changes nothing and returns false. An empty region
    // (all pixels of the key colour) leaves nothing of the window to see.
    bool ShapeMe(ColorRef key, bool scan, QWidget *form, PictureBox *box);

    // A press of button (1 = left) on a borderless form starts the move of
    // the window with the mouse by the window system, which moves it until
    // the button is released. Any other button does nothing. True when the
    // window system took the move; failures (no window, a window manager
    // that moves nothing) are otherwise ignored.
    bool DragForm(QWidget *form, int button);

    // The region of the last ShapeMe that shaped a window (in the target's
    // coordinates), and its runs.
    const QRegion &lastRegion() const { return region_; }
    const TransRuns &lastRuns() const { return runs_; }

private:
    QRegion region_;
    TransRuns runs_;
};

} // namespace qm::screens
