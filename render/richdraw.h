#pragma once
// Rich text and picture items (kinds "02" and "03"): the item's RTF text,
// its fields expanded, is read into a QTextDocument, laid out at the
// window's width and cut into pages of the window's height; the page that
// the window's play status names is drawn line by line into the window,
// each line cut to the band its glyphs fill (its own box, whole) so that
// lines pack tightly, and copied with the item's background colour left out.
// A page holds no more lines than the window shows whole. While the screen plays
// the window's page state moves on, so that the play engine shows the pages
// one after another (and a picture item starts its pages again with each
// picture of its list).
//
// The RTF reader and the rich-text editor are reached through hooks of
// RichDrawState, so that this code runs without either.

#include "render/picturebox.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace qm {

// One line of a laid-out document, in layout pixels.
struct RtfLine {
    int32_t start = 0;                // document position of its first character
    int32_t end = 0;                  // position after its last character
    double top = 0;                   // top of its room: the bottom of the line before (0 for the first)
    double height = 0;                // from there to its own bottom
    int32_t block = 0;                // its block
    int32_t column = 0;               // its first character's place in the block
    double boxTop = 0, boxBottom = 0; // its own box (the text engine's line)
};

// The lines of a document laid out at a width (layout pixels), from the first.
std::vector<RtfLine> Rtf_Lines(QTextDocument &doc, double width);

// The document rows a line is drawn from: the band its glyphs fill, its own
// box whole (the room the layout leaves around it, paragraph and line
// spacing, is left out). rowsDone is where the band of the line drawn just
// above it ends (NoRowsDone for the first line of a page): lines set closer
// than their glyphs start below it, so that no row is drawn twice.
struct RtfBand {
    int32_t from = 0, rows = 0;
    int32_t end() const { return from + rows; }
    bool operator==(const RtfBand &) const = default;
};
inline constexpr int32_t NoRowsDone = INT32_MIN;
RtfBand Rtf_GlyphBand(const RtfLine &line, int32_t rowsDone = NoRowsDone);

// A page: its first character and the character after it.
struct RtfPage {
    int32_t start = 0, end = 0;
};
// What a page must fit into besides its layout height: the drawing area's
// height in display pixels (below 0: no limit), the zoom the bands are
// scaled by and the spacing drawn between the bands, and above the first
// when it is positive (FileFont 47-50, scaled).
struct RtfPageFit {
    int32_t height = -1;
    double zoom = 1.0;
    int32_t spacing = 0;
};
// Cuts the lines into pages whose lines take at most pageHeight of the
// layout (layout pixels) and whose bands, drawn one under the other with the
// spacing, fit fit.height; every page holds at least one line.
// An empty document has no page.
std::vector<RtfPage> Rtf_Pages(const std::vector<RtfLine> &lines, double pageHeight,
                               const RtfPageFit &fit = {});

// What one rich-text drawing needs.
struct RtfPrintJob {
    QTextDocument *doc = nullptr; // the laid-out text (its width is set here)
    PictureBox *target = nullptr;
    PictureBox *work = nullptr;                // PicPrint(0): collects the lines
    double zoom = 1.0;                         // Play_Zoom
    int32_t drawLeft = 0, drawTop = 0;         // Win_DrawLeft, Win_DrawTop (display pixels)
    int32_t drawWidth = 0;                     // Win_DrawWidth
    int32_t winWidth = 0, winHeight = 0;       // the window's layout size (0: the screen's)
    int32_t screenWidth = 0, screenHeight = 0; // the screen's size
    int32_t lineSpacing = 0;                   // FileFont 47-50, layout pixels
    int32_t vPlace = 0;                        // FileFont 46: 1 bottom, 2 middle, else top
    int32_t page = 1;                          // Win_State 1-4 (below 1 counts as 1)
    ColorRef backColor = 0;                    // the text's background, also the transparent colour
    QString kind;                              // Win_Kind (the move-up step)
    QString consoleOptions;                    // Opt_TextConsole (23 move mode, 24-28 step)
};

struct RtfPrintResult {
    int32_t pages = 1;     // pages of the text, at least 1
    int32_t pageStart = 0; // first character of the page shown
    int32_t usedHeight = 0;
    int32_t lastBand = 0; // rows of the band of the last line drawn, unscaled
    int32_t moveStep = 0; // the stage-text move-up step (only with move modes 2 and 3)
    bool moveStepSet = false;
};

// Lays the text out, pages it and draws the requested page into the target.
RtfPrintResult QM_ProPlay_Rtf_Print(RtfPrintJob &job);

// State of the rich-text drawing (reached through qm::ctx()).
struct RichDrawState {
    // Reads stored rich text (ANSI bytes) into a document; empty: the RTF
    // reader (a text that is not RTF is read as plain text).
    std::function<void(const QByteArray &rtf, QTextDocument &doc)> Rtf_Read;
    // The rich-text item editor: loads the item's unexpanded text (its change
    // handlers see Sys_Loading 0), and shows the page indicator "page/pages"
    // when it is visible. Empty while there is no editor.
    std::function<void(int16_t screen, const QString &rtf)> Editor_Load;
    std::function<void(int32_t page, int32_t pages)> Editor_PageShown;
};

RichDrawState &richDraw();

// Reads an item's rich text through the reader of RichDrawState.
void Rtf_ReadText(const QString &text, QTextDocument &doc);

} // namespace qm

// Draws the page of the rich-text item that the window's play status names
// (QM_ProPlay_Rtf_Print with the window's values) and writes the page count
// into FileInfo 31-34 of the item.
void QM_ProPlay_Rtf_Print_Picture(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                                  qm::PictureBox &target, QTextDocument &doc);

// The handler of kinds "02" and "03" in the item drawing: flag 1 draws into
// WinPicBox (a play draw), any other into WinBox. While the screen plays,
// the window's page state moves to the next page.
void QM_Program_Item_Rtf(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                         int16_t &flag);

// Gives the selected text of the rich-text editor a background colour
// (a Windows colour value); nothing else of its format changes.
void QM_ProPlay_Rtf_BackColor(QTextCursor &selection, qm::ColorRef colour);
