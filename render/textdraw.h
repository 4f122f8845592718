#pragma once
// Text drawing: the second half of the item drawing for text, text-file,
// clock and text-field items and every kind without a drawing of its own.
// The item's font and colours are set on the work picture, its fields are
// expanded, the text is laid out character by character in one of four
// directions with line and character spacing and cut into pages that fit the
// drawing rectangle; the lines of the page shown are printed with an optional
// shadow or outline and an optional colour gradient, and the text block is
// copied onto the target with the clear colour left out. Last the page
// position goes back to the play engine and the page count to the editors.
//
// The layout (QM_Text_Layout) measures and prints through TextGlyphs, so
// that it runs on any font engine and on a fixed grid in tests.

#include "layout/layoutmodel.h"
#include "render/picturebox.h"

#include <QChar>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

// Text directions (FileInfo column 35; column 88 for a clock).
enum : int {
    Text_LeftHorizontal = 0,  // characters left to right, lines top to bottom
    Text_LeftVertical = 1,    // characters top to bottom, columns from the left
    Text_RightVertical = 2,   // characters top to bottom, columns from the right
    Text_RightHorizontal = 3, // characters right to left, lines top to bottom
};
// Horizontal (FileFont 45) and vertical (FileFont 46) alignment.
enum : int { Align_Left = 0, Align_Right = 1, Align_Centre = 2 };
enum : int { Align_Top = 0, Align_Bottom = 1, Align_Middle = 2 };

// The stage-text page table and line step: written by the text drawing, read
// by the stage-text console and the play engine.
struct TextDrawState {
    // Entry 0 is 1; entry k (k >= 1) the index at which page k ended; the
    // last entry the text length + 1. Indices into the expanded text, from 1.
    std::vector<int32_t> Text_PageStarts;
    int32_t Text_PageCount = 0;
    int16_t Text_PageTableState = 0; // 2 a rebuild is asked for, 1 rebuilt here, 0 listed by the console
    int16_t Text_PageTablePage = -1; // page slot of the text last tabled
    int16_t Text_PageTableItem = -1; // item of the text last tabled
    int16_t Text_LineStep = 0;       // move-up distance of the stage-text modes 2 and 3, pixels: the engine pauses after each
    int32_t Text_PageNo = 0;         // the page the console chose: a window started afresh while playing shows it
    int16_t Text_MovedPixels = 0;    // pixels moved up since the last pause (the play engine counts them)
    // Settings of the stage-text console (50 columns; written by the console):
    // 23 play mode ("0" normal, "1" one page, "2" one line, "3" move up), 24-28 line step.
    QString Opt_TextConsole = QString(50, u' ');
};

TextDrawState &textDraw();

// Masks of printed characters, kept per font across drawings: the pixels one
// character sets when printed at (0, 0) and the advance it moves the current
// position by. A mask stands only for a character whose printing sets each
// pixel either to the fore colour or not at all (fonts drawn without
// antialiasing), so that filling the mask in any colour at any whole-pixel
// position is the print itself.
struct TextGlyphMask {
    struct Run {
        int dy, dx, len; // a row of set pixels, from the print position
    };
    std::vector<Run> runs;
    int advance = 0;
    bool exact = false; // false: print the character itself
};
struct TextGlyphMaskState {
    QHash<QString, QHash<QChar, TextGlyphMask>> fonts; // font key -> character -> mask
    int64_t runCount = 0; // rows of all masks held, bounded (the memory they take)
    QFont lastFont;                                    // the font of the last print and its key
    QString lastKey;
};

// Prints one character at (x, y) in a colour as setting the picture's fore
// colour and position and calling print(QString(ch), false) does, with the
// same pixels, fore colour and position after it, from the cached mask when
// the picture prints transparently without a clip. Returns a rectangle that
// holds every pixel it may have set (the whole picture when it printed the
// character itself), empty when it set none.
QRect QM_Text_PrintChar(PictureBox &box, QChar ch, int x, int y, ColorRef colour);

// Measures and prints single characters for the layout.
struct TextGlyphs {
    std::function<QSize(QChar ch)> measure;            // width and height in pixels
    std::function<void(QChar ch, int x, int y)> print; // at whole-pixel position (x, y), shadow included
};

// What the layout needs besides the text.
struct TextLayoutParams {
    int direction = Text_LeftHorizontal;
    int hAlign = Align_Left;
    int32_t lineGap = 0, charGap = 0;
    int32_t left = 0, top = 0, areaW = 0, areaH = 0; // the drawing rectangle
    int32_t shownPage = 1;                           // the page whose lines are printed, from 1
    bool stopAtShownPage = false; // stop scanning at the end of the shown page (playing, no page table)
    bool rebuildTable = false;    // list where every page ends
};

struct TextLayoutResult {
    int32_t pagesDone = 0; // pages completed
    int32_t breakPos = 0;  // index (from 1) of the character at the latest line or page end
    int32_t blockW = 0;    // size of the shown page's text block (at most the area)
    int32_t blockH = 0;
    int32_t lineMaxH = 0;            // the tallest character of the line being built at the end
    bool broken = false;             // the last character handled ended its line
    bool lastLineFeed = false;       // the last character handled is a line feed
    std::vector<int32_t> pageStarts; // the page table, when it was rebuilt
};

// Lays the text out page by page and prints the lines of the shown page.
TextLayoutResult QM_Text_Layout(const QString &text, const TextLayoutParams &params, const TextGlyphs &glyphs);

// One text drawing: what the item drawing hands over and the play values it
// writes back (the caller's variables).
struct TextDrawJob {
    int16_t screen = 0, page = 0, window = 0, item = 0, layer = 0;
    int16_t mode = 0;           // 0 canvas, 1 play draw, 2 clock refresh; -1 after a failed text-file load
    QString kind;               // Win_Kind of the window
    ItemTexts *texts = nullptr; // the item (FileInfo 31-34 receives the page count)
    PictureBox *target = nullptr;
    PictureBox *work = nullptr;                      // PicPrint(0): receives the text
    PictureBox *gradient = nullptr;                  // PicPrint(1): receives the text gradient
    int32_t left = 0, top = 0, areaW = 0, areaH = 0; // the drawing rectangle
    ColorRef *clearColor = nullptr;                  // Play_ClearColor: 1 = none; a gradient makes it black
    int32_t borderStyle = 0;                         // Win_BorderStyle
    bool playing = false;                            // the screen plays
    int32_t layoutWidth = 0, layoutHeight = 0;       // the window's layout size (the clock face's mark style)

    // Play values of the window (null: not written).
    QString *winState = nullptr;    // Win_State: 1-4 the page shown, 13 last page reached
    int32_t *itemStarted = nullptr; // Win_ItemStarted
    int32_t *pageStart = nullptr;   // Win_PageStart
    int32_t *pageNext = nullptr;    // Win_PageNext
    int32_t *moveSpace = nullptr;   // Win_MoveSpace(0)

    // Fills the gradient picture with the text gradient (shape, colour scheme,
    // reversed) in the colour given, as the background fill does.
    std::function<void(PictureBox &picture, ColorRef colour, int32_t shape, int32_t colours, int32_t reverse,
                       int32_t borderStyle)>
        fillGradient;
};

// Installs the layout's side of the text fields: the screens' data folders
// for "IN" fields and the current item that a text-field definition is
// stored in. The text drawing installs them when they are missing.
void QM_Text_Fields_Install();

// Draws the text of the job's item. Throws what the field expansion throws
// (FieldError) for the item drawing's error trap; what was drawn stays.
// Returns the error text of the clock face ("" when none).
QString QM_Program_Item_Text(TextDrawJob &job);

} // namespace qm
