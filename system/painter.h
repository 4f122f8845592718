#pragma once
// The test pattern painter of the screen test: colour fills, dot patterns,
// gradients along a colour sequence and grids of lines, painted into one
// picture per display screen. Each run is also one step of the running
// test's cycle: the chosen colour fades part by part to black and starts
// again, or the grid lines move on by one pixel.
//
// One run takes exactly one step of the cycle, and every screen of the run
// shows that same step. A run that is asked for while a run is under way
// (a test tick delivered while the colour view yields to the event loop)
// does nothing: runs never nest.
//
// Colours are 24-bit values red + 256 x green + 65536 x blue.

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace qm::system {

struct TestState {
    // Settings of the dialog's controls.
    int32_t Test_Kind = 0;     // 0 colour patterns, 2 grid
    int32_t Test_Mode = 0;     // 0 plain, 1 horizontal bands, 2 vertical bands, 3 circles, 4 ellipses
    int32_t Test_Sequence = 0; // colour sequence 0 to 4 of the gradients
    int32_t Test_Dots = 0;     // 1: the plain colour as a dot pattern
    int32_t Test_Reverse = 0;  // 1: the colour sequence reversed
    int32_t Test_Color = 0;    // the chosen colour
    // The grid: spacing (the number of its list; at least 8 when painted)
    // and the line groups ticked: horizontal, vertical, rising, falling.
    double Test_Spacing = 16;
    std::array<bool, 4> Test_Lines{};

    // Set by the painter.
    int32_t Test_ColorNow = 0;  // colour of the step drawn; shown in the labels
    int32_t Test_Phase = 0;     // grid offset: 0 while stopped, -spacing .. 0 while running
    int32_t Test_Running = 0;   // 1 while the test cycle runs
    int32_t Test_Restart = 0;   // 1: the next step starts the cycle afresh
    bool Test_Painting = false; // a run is under way
};

TestState &testState();

// The label text of a colour: "R=200 G=100 B=0".
QString Test_LabelText(int32_t colour);

// The grid spacing a run uses: the setting rounded (halves to even), at least 8.
int32_t Test_GridSpacing(double setting);

struct TestDrawResult {
    bool ran = false; // false: a run was already under way, nothing done
    QString label;    // the label text of every painted screen
    int painted = 0;  // screens painted
    QString error;    // non-empty: the run stopped at screen `painted`
};

// One run: takes one step of the cycle and paints every picture (each at its
// own size; a null picture is skipped). Pictures become Format_RGB32.
TestDrawResult QM_SysTest_Test_Draw(TestState &t, const std::vector<QImage *> &pictures);

// Starts or stops the test cycle (Test_Running, Test_Restart).
void QM_SysTest_Test_Switch(TestState &t);

} // namespace qm::system
