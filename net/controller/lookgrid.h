#pragma once
// The monitoring grid: 1, 4, 6, 9, 16 or 25 cells over a picture, each
// player's frame drawn into its cell. The picture is the controller's
// netCtl().PicLook (a QImage the window shows) or, full screen, the
// monitoring view of the current screen's play-out window.
//
// Cell k (from 1) lies at column (k - 1) mod c and row (k - 1) div c of
// the c x r grid; a one-cell grid draws its frame at (1, 1), leaving the
// picture's edge free. A frame is read no larger than its cell: one that is
// bigger, or that cannot be read, is refused (nothing drawn).

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>

namespace qm::netctl {

// The picture of the controller's monitoring view before the window gives
// it a size.
inline constexpr int Look_DefaultWidth = 640;
inline constexpr int Look_DefaultHeight = 480;

struct LookGrid {
    int32_t cells = 1; // Look_CellCount
    int32_t cols = 1;
    int32_t rows = 1;
};

// The grid of a cell-count setting (0-5; any other as 0).
LookGrid Look_GridOf(int16_t lookCells);
// Where cell k (from 1) of the grid starts, for cells of w x h pixels
// (a cell outside 1 .. cells starts at (0, 0)).
QPoint Look_CellPos(const LookGrid &g, int32_t cell, int32_t w, int32_t h);
// The size of one cell of a picture (its width / c and height / r, rounded).
QSize Look_CellSize(const LookGrid &g, const QSize &picture);

// Clears the picture to black and draws the grid's red lines, one pixel
// wide, for cells of the given size.
void Look_DrawGrid(QImage &picture, const LookGrid &g, const QSize &cell);

// Reads a frame file no larger than the cell and copies its top-left
// (w - 1) x (h - 1) pixels into the cell; grey when grey is set (each
// pixel's channels become their average). False with the reason when the
// file cannot be read or is larger than the cell (the picture unchanged).
bool Look_DrawFrame(QImage &picture, const LookGrid &g, int32_t cell, const QSize &cellSize,
                    const QString &path, bool grey, QString *error = nullptr);

// Lays the grid out on its target: 1 the monitoring view of the play-out
// window of the current screen (made visible), any other value the
// controller's PicLook (the play-out window's view hidden unless full
// screen is on). Sets Look_CellCount and the cell size of the monitoring
// run, and tells the window (NetCtlHooks::Look_Paint).
void LIST_Init_Draw(int16_t target);
// The picture of the current target (the controller's PicLook, or the
// play-out window's when full screen is on); nullptr when that window
// cannot be had.
QImage *Look_Target();
// The target's picture changed: the window repaints it.
void Look_Paint();

} // namespace qm::netctl
