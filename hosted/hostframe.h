#pragma once
// The frame that every hosted item handler shares: the call with its six
// values, the common entry, the label in the editor, the placement of a
// hosted picture by display mode, the common ends of a first show and of a
// close, and the error trap.
//
// Modes: -1 close, 0 first show, 1 resume (next page for documents), 2 the
// label in the editor, 3 pause, 4 play again from the start position, 12
// the cached page picture. A handler may change the caller's mode.

#include "render/controls.h"
#include "render/picturebox.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <exception>

namespace qm::hosted {

// Request codes.
enum : int16_t {
    Host_Close = -1,
    Host_Show = 0,
    Host_Resume = 1,
    Host_Label = 2,
    Host_Pause = 3,
    Host_Again = 4,
    Host_CachedPage = 12
};

// One call of a hosted handler.
struct HostCall {
    int16_t screen = 0;
    int16_t layer = 0;
    int16_t page = 0;
    int16_t window = 0;
    int16_t item = 0;
    int16_t *mode = nullptr;            // the caller's mode
    int slot = 0;                       // item slot item * 31 + window of the page record
    QString path;                       // the item's FilePath
    WinContainer *container = nullptr;  // the window's container box (null when it has none)
    int32_t L = 0, T = 0, W = 0, H = 0; // the drawing rectangle

    int16_t m() const { return *mode; }
};

// The common entry: the container, the path (an empty one makes the mode
// -1), and for every other mode the drawing rectangle; in the editor (the
// screen does not play) a first show of an item whose FileTitle is not
// empty becomes the label.
HostCall Host_Entry(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item, int16_t &mode);
// Reads the drawing rectangle again (after the host frame was drawn).
void Host_ReadRect(HostCall &c);

// The label colour of a kind: green for video, music, Excel, web and
// external programs, red for Word, yellow for Flash and capture, light
// orange for PowerPoint.
ColorRef Host_KindColour(const QString &kind);
// Prints the label into the container: centred by the width of "a" times
// the text's length in ANSI bytes; nothing while the screens play out, except
// in the network controller.
void Host_PrintLabel(const HostCall &c, ColorRef colour, const QString &text);

// The place of a hosted picture of size content inside the drawing
// rectangle draw, by display mode ("1" keep the aspect, "2" own size, "3"
// fill the height, "4" fill the width, "5" 4:3, "6" 16:9, any other the
// rectangle). winSize is the window's size from the page record times the
// zoom (modes "3" and "4" when the picture overflows). Values are rounded to
// the nearest integer, halves to the even one. A picture without a size
// (sound only) gets the rectangle.
QRect Host_Place(const QString &displayMode, const QRect &draw, const QSize &content, const QSize &winSize);
// Host_Place for the call's window: its display mode (FileInfo 60), its
// drawing rectangle, its size from the page record times the zoom.
QRect Host_PlaceFor(const HostCall &c, const QSize &content);

// The common end of a first show: FileTitle = shown, the window marked as
// showing its last part, the stay loaded (twice the stay seconds; -1 for 0:
// until the content ends).
void Host_Shown(const HostCall &c, const QString &shown);
// The common end of a close: the window's item finished, nothing live.
void Host_Ended(const HostCall &c);

// The error trap: Item_LoadError set and the message box with the error's
// text, a line break and the path, titled with text 1005 and the window
// number, with the warning icon.
void Host_Trap(const HostCall &c, const QString &description, const QString &path);
// The same message for a text number (a handler's own failure texts).
void Host_Fail(const HostCall &c, int32_t textNumber, const QString &path);

// The trap of a handler's entry (before the call is complete): the error
// reported for window with path. Unless the caller's mode was a close
// already or the entry never reached it, the mode becomes a close and the
// answer is true.
bool Host_EntryTrap(HostCall &c, int16_t window, int16_t &mode, const std::exception &e, const QString &path);

// Runs a handler's steps for the call's mode: step() answers true when it
// wants another pass (a first show that did not show goes on to the close).
// An error is reported with path (read at the time of the error); after it
// the item is closed, unless the error came from the close itself.
template <class Step>
void Host_Run(HostCall &c, const QString &path, Step step)
{
    for (;;) {
        try {
            if (!step())
                return;
        } catch (const std::exception &e) {
            const bool closing = *c.mode == Host_Close;
            Host_Trap(c, QString::fromUtf8(e.what()), path);
            if (closing)
                return;
            *c.mode = Host_Close;
        }
    }
}

// Host_Run for a handler that answers only the first show (show() true when
// it showed; else the item is closed), the close and the label.
template <class Call>
void Host_RunShown(Call &c, const QString &path, bool (*show)(Call &), void (*close)(Call &), void (*label)(Call &))
{
    Host_Run(c, path, [&] {
        switch (*c.mode) {
        case Host_Show:
            return !show(c);
        case Host_Close:
            close(c);
            return false;
        case Host_Label:
            label(c);
            return false;
        default:
            return false;
        }
    });
}

} // namespace qm::hosted
