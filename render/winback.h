#pragma once
// The window's background: the colour (the item's own, else the window's)
// with its gradient, and one picture of a list of background pictures placed
// by one of five placement modes. The list advances by one picture at every
// play draw, so that a window shows its pictures in turn.
//
// These steps, and the shape and frame of frame.h, run inside the item
// drawing for one window of one layer of a screen; WinPaintCall carries what
// that call knows. The drawing rectangle and the play status text Win_State
// are the per-screen tables of the layout module.

#include "render/picturebox.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

namespace qm {

struct WinPaintCall {
    int16_t screen = 0;
    int16_t page = 0;
    int16_t window = 0;
    int16_t item = 0;     // item 0 .. 30 of the window
    int16_t layer = 0;    // layer code of the page
    int16_t mode = 0;     // 0 canvas, 1 play, 2 refresh, 3 host frame
    int32_t W = 0, H = 0; // the window's size times the zoom
    PictureBox *target = nullptr;
    // The drawing rectangle's left and top as they stood when the call began.
    int32_t startLeft = 0, startTop = 0;

    // Values of the window controls and the play engine.
    int32_t winRun = 0;          // 0 while the window has not started on its page
    int16_t templateEditing = 0; // 1 while the template gallery edits this page
    PictureBox *work = nullptr;  // the work box that loads the picture (PicWinPic)
    // Loads a picture file, missing or not; false: nothing is drawn. Without
    // it a missing file draws nothing and one that is not a picture throws.
    std::function<bool(const QString &file, QImage &picture)> loadPicture;

    // Results.
    ColorRef clearColor = Color_None; // Play_ClearColor: the item's own colour, or 1
    ColorRef backColor = 0;           // the effective background colour
    int32_t picCount = -1;            // Win_PicCount of the list in use; -1 when no list was shown
};

// The decimal value of a text field as a 32-bit number (Val, then the
// conversion to a 32-bit integer, halves to even); a value outside the
// 32-bit range throws std::overflow_error ("Overflow").
int32_t fieldInt(const QString &text);

} // namespace qm

// Works out Play_ClearColor, the effective background colour and the
// gradient (into WindowBackState), without painting.
void QM_Program_Window_BackColor(qm::WinPaintCall &call);
// Paints the target with the colour worked out: clears it to colour 1 when
// neither the item nor the window has a colour, else fills it
// (QM_Program_Window_Back).
void QM_Program_Window_BackFill(qm::WinPaintCall &call);
// Draws the background picture of the list in use (the item's, else the
// window's when the item has no colour of its own) and, in a play draw,
// advances the list in Win_State columns 9-12. A file that exists but is not
// a picture throws std::runtime_error; a missing file draws nothing.
void QM_Program_Window_BackPicture(qm::WinPaintCall &call);
