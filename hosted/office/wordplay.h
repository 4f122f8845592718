#pragma once
// The Word items (kind "05"): a document laid out to the window by our
// LibreOffice (every page style as high as the window, and with FileInfo 51
// as wide), converted to PDF once and shown page by page. Page n of the
// window is page n of the PDF; the picture of the next page is made while
// the current one stays, so a page turn only copies.
//
// The parts shared with the Excel items are here as well: the sizes of the
// window in document pixels, the editor's choice of mode, the colours and
// invert, the finish of a page (into the window's inner box while playing;
// into the container and the render cache in the editor), the cached page
// (mode 12, without LibreOffice), the label and the trap.
//
// Mended here: nothing goes through the desktop's clipboard; the render
// cache's folder is made when missing; two pages cached in the same second
// get different names; a document that fails is reported once, and tried
// again only when its size or time changes.

#include "hosted/hostframe.h"
#include "hosted/office/officecache.h"

#include <QString>

#include <cstdint>
#include <exception>

namespace qm {
class PageRecord;
}

namespace qm::hosted::office {

// One call of a Word or Excel handler after the common entry.
struct DocCall : HostCall {
    QString full; // the document, found in the screen's folder when it names none
    QString name; // its file name
    bool playing = false;
    float factor = 1.0f; // 100 / scale
    int32_t docW = 0, docH = 0;
    int32_t offX = 0, offY = 0;
    int32_t placement = 0; // FileInfo 60
    ColorRef colour = 0;   // the transparent colour of the finish
    ColorRef bg = 0;       // the page's background
    bool invert = false;
};

// The item's FileInfo (filled to its width) and the window's play status text.
QString &Doc_Info(const DocCall &c);
QString &Doc_State(const DocCall &c);
const PageRecord &Doc_Record(const DocCall &c);
PageRecord &Doc_RecordW(const DocCall &c);

// The common entry of the Word and Excel handlers: the frame's entry, the
// sizes, the colours and in the editor the mode (2 without the preview
// flag; 12 with a cached picture; else 0).
DocCall Doc_Enter(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item, int16_t &mode);

// Background colour (FileInfo 4-11) and invert (FileInfo 12): the
// transparent colour and the background of the page.
void Doc_Colours(const QString &info, ColorRef &colour, ColorRef &bg, bool &invert);

// Word: the page height and width to lay the document out with (cm; the
// width 0 when the window's width is not asked for).
double Word_PageHeightCm(int32_t docH);
double Word_PageWidthCm(int32_t docW, bool byWidth);

// The size of a picture (96 dpi) at the display zoom and the item's scale.
QSize Doc_Scaled(const DocCall &c, const QSize &src);
// Draws picture at that size onto PicWord(0) at (x, y), after clearing it to
// the page's background when clear.
void Doc_Draw(const DocCall &c, const QImage &picture, int32_t x, int32_t y, const QSize &scaled, bool clear);
// The finish: PicWord(0) into PicWord(1) (inverted with invert), then while
// playing into the window's inner box, in the editor into the render cache
// and the container. False (trapped, closed) when the cache cannot be written.
bool Doc_Finish(DocCall &c);
// Mode 12: the cached picture named by FileTitle into the container.
void Doc_Cached(DocCall &c);
// The trap with text, then the close: the item closed, mode -1. With report
// false the item fails silently (reported before).
void Doc_Fail(DocCall &c, const QString &text, bool report = true);
// The modes answered without the document: the close (the window's file
// state -1), the label in the colour of kind, the cached page. True when the
// call's mode was one of them.
bool Doc_Answered(DocCall &c, const QString &kind);
// The editor's draw of a document still being converted: the file name now
// (the label), and the item drawn again on the canvas once the conversion
// (or with book the workbook's sheets) of key is done, when the canvas still
// shows that page and the item still names that file.
void Doc_Later(DocCall &c, const QString &kind, const QString &key, bool book);
// An error of a call after the entry: the item fails with its text, or, when
// it came from the close, is only reported.
void Doc_Trap(DocCall &c, const std::exception &e);

// The full path of an item's document: found as the paths of stored files
// are (the screen's folder for a bare name), else the place it was looked
// for (the screen's folder and the name), so that a message names it whole.
QString Doc_FullPath(const QString &stored, int16_t screen);

// The show of the window's item as the play engine is about to ask for it
// (a first show while the window's file state is 0, else the next part):
// the call's values, with mode the one the show will get. Throws on bad
// indices, as the handlers' entry does.
DocCall Doc_Upcoming(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                     int16_t &mode);

// Whether a Word item's conversion for the show the play engine asks for
// next is done; it is queued (before the others) when it is not. Outside
// the play (and for an item that cannot be read) true: the handler answers.
bool Word_Ready(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item);

// At the first show of an office item after the screen began to play: the
// conversions of every Word item of the screen's play pages at the size
// inside its window's frame (times the zoom), the workbook of every Excel
// item and, once its sheets are known, its ticked sheets at that size, and
// the presentation of every PowerPoint item are queued for the worker. A
// call while the screen does not play asks for it again at the next play.
void Office_QueueScreen(int16_t screen, bool playing);

} // namespace qm::hosted::office

void QM_Program_Item_Word(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                          int16_t &mode);
