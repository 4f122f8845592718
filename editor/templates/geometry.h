#pragma once
// The page templates' geometry, without widgets: the twenty preset divisions
// of a page (0 to 19) and the division-line drag, both read from one data
// file (templates.txt, compiled in as the resource ":/qm/templates/templates.txt").
//
// Each template is data: its window count n, named values (w, h, w1, w2)
// computed in order as round(...) of a fractional quotient (half to even),
// one row per slot (left, top, width, height, written in that order, so that
// left(k) and top(k) read back what was just written), one drag row per
// behaviour (edge, grabbed windows, the lists L, R, T, B and one adjustment)
// and the division lines of its preview.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qm::editor::templates {

constexpr int Template_Count = 20;    // templates 0 to 19
constexpr int Template_MaxSlots = 31; // window slots 0 to 30 of a page
constexpr int Template_MaxList = 11;  // entries of one drag list

// ---------------------------------------------------------------------------
// The settings text S (ModePage_Text): 28 columns, kept in OptionString
// columns 150-177 (1-based) of qmconfig.cfg.
//   3 centre ("1" = margin M = G), 4-5 gap G "00"-"50", 7 border style 0-4,
//   8-15 border colour, 16-23 background colour (1 = none) as hexadecimal
//   digits left-aligned and padded with blanks, 24-25 gradient mode,
//   26-27 gradient display option, 28 gradient check.
constexpr int ModePage_TextWidth = 28;
constexpr int ModePage_OptionColumn = 150; // first column of S in OptionString (1-based)

// Texts of ours.
constexpr int Text_SettingsDamaged = 30680; // S held a bad field; defaults used
constexpr int Text_ApplyRefused = 30681;    // a window would be below 1 pixel
constexpr int Text_TableError = 30682;      // the template table: template, row, reason

// The 28 columns of S as OptionString holds them (blank-padded when the
// string is short). When all 28 are blank the defaults are put in: column 7
// "1", columns 8-15 "000000FF", columns 16-23 "00000001".
QString ModePage_ReadText(const QString &optionString);
// Writes S whole into columns 150-177 of the option string (padding it with
// blanks to reach them); S is padded or cut to 28 columns.
void ModePage_WriteText(QString &optionString, const QString &S);

// S read into its fields. A border style above 4, a gap above 50, or a
// character that is not a digit where a number stands (hexadecimal digits in
// the colours; blanks are allowed everywhere) loads as that field's default
// (style 1, gap 0, border colour FF, background 1, gradients 0); the field is
// put back into `text` with its default, and `message` holds the one message
// that says so (empty when S was sound).
struct Settings {
    QString text;        // S, 28 columns, damaged fields put back to their defaults
    bool centre = false; // column 3 is "1"
    int G = 0;           // gap 0-50
    int E = 1;           // border style 0-4, taken as a number by the layouts
    uint32_t borderColour = 0xFF;
    uint32_t background = 1; // 1 = none (transparent)
    int gradientMode = 0;
    int gradientShow = 0;
    int gradientCheck = 0;
    QString message; // Text_SettingsDamaged's text, or empty

    int M() const { return centre ? G : 0; } // the margin
};
Settings parseSettings(const QString &S);

// ---------------------------------------------------------------------------
// The template tables as loaded.

enum class Adjust : int { None, GapZero, XReduced, YReduced }; // G' = 0, X -= G', Y -= G'

struct DragRule {
    std::vector<int> L, R, T, B; // window slots, in entry order, each at most 11
    Adjust adjust = Adjust::None;
};

struct TemplateTables; // opaque: the loaded data of all twenty templates

struct LoadResult {
    std::shared_ptr<const TemplateTables> tables; // null when the data was refused
    QString error; // the clear error (Text_TableError's text): template, row, reason
    int errorTemplate = -1;
    int errorLine = 0; // 1-based line of the data file
};

// The loader checks every row: slots 0 to n - 1 within the 31 slots, at most
// 11 list entries, known symbols, functions and edge words, every one of the
// 4n edge and window pairs of a template named by exactly one drag row, and
// all twenty templates present.
LoadResult loadTemplates(const QByteArray &bytes);
LoadResult loadTemplatesFile(const QString &path);
// The shipped data file, loaded once per context. Its error (none is
// expected) is in shippedLoad().error.
const LoadResult &shippedLoad();

// n of template t (0 for a template above 19 or without tables).
int templateCount(int t);
int templateCount(const TemplateTables &tables, int t);
// The drag row of edge e and grabbed window k of template t, or null.
const DragRule *dragRule(const TemplateTables &tables, int t, int e, int k);

// ---------------------------------------------------------------------------
// Application.

struct WinRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WinRect &) const = default;
};

enum class ApplyOutcome {
    Laid,       // n and rects[0 .. n - 1] hold the layout
    NoTemplate, // t is not 0 to 19: nothing is laid out (the caller's closing steps still run)
    Refused,    // a window would be narrower or lower than 1 pixel: write nothing
    NoTables,   // the tables could not be loaded: write nothing
};

struct ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::NoTemplate;
    int n = 0;
    std::vector<WinRect> rects; // n entries when Laid
    QString message;            // Text_ApplyRefused's or the loader's text when not laid
};

// Template t on a screen of W x H pixels with the settings S.
ApplyResult apply(int t, int W, int H, const Settings &S);
ApplyResult apply(const TemplateTables &tables, int t, int W, int H, const Settings &S);

// ---------------------------------------------------------------------------
// The division-line drag.

// X (or Y) in page pixels from a canvas position: round(canvas / zoom).
int pagePixel(int canvas, double zoom);
// The least size, in page pixels, that the drag leaves a window: the canvas's
// d = round(8 x zoom) canvas pixels taken back to the page, at least 1.
int dragMinimum(double zoom);

struct DragResult {
    bool changed = false;       // some rectangle changed
    bool held = false;          // the position was held to keep d and the screen
    int X = 0, Y = 0;           // the position the lists were applied at (after the adjustment)
    std::vector<WinRect> rects; // the page's rectangles after the drag (as many as given)
};

// Drags edge e (2 top, 4 right, 6 bottom, 8 left) of window k of a page laid
// out by template t to (X, Y). rects are the page's windows (slot i at i).
// The lists of the template's drag row are applied in the order L, R, T, B.
// The position is held so that every window in the lists keeps at least d
// pixels of width (L, R) or height (T, B) and stays on the W x H screen; when
// no position can do that, nothing changes. A pair that no row names, e = 0,
// k outside 0 to n - 1 or a template above 19 changes nothing; list entries
// beyond the rects given are passed over.
DragResult drag(int t, int e, int k, int X, int Y, const Settings &S, const std::vector<WinRect> &rects,
                int W, int H, int d);
DragResult drag(const TemplateTables &tables, int t, int e, int k, int X, int Y, const Settings &S,
                const std::vector<WinRect> &rects, int W, int H, int d);

// ---------------------------------------------------------------------------
// The previews.

// A division line in a preview's own pixels: a vertical line at x = at from
// y = from to y = to, a horizontal one at y = at from x = from to x = to; the
// ends are the unrounded fractions of the side (at is rounded).
struct PreviewLine {
    bool vertical = true;
    int at = 0;
    double from = 0.0;
    double to = 0.0;
};

// The red division lines of preview t on a preview of a x b pixels.
std::vector<PreviewLine> previewLines(int t, int a, int b);
std::vector<PreviewLine> previewLines(const TemplateTables &tables, int t, int a, int b);

} // namespace qm::editor::templates
