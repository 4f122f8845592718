#pragma once
// The in-memory layout of every display screen: one PageRecord per page slot
// and screen, the window and item counts, the selection, the clipboards and
// the per-screen modified flags. The document reader fills these tables, the
// writer stores them, the editors write straight into them and the renderer
// and the play engine only read them.
//
// Memory: a screen's tables exist only once the screen is used, a page record
// only once its slot is written, and inside a page a window slot and an item
// slot only once one of their fields is written. Reading through a const
// reference never allocates: a slot that does not exist reads as empty texts
// and a zero rectangle. The slot numbering stays that of the stored program:
// page slots 0 to Max_Page + 4, window slots 0 to 30, item slot i * 31 + w.

#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace qm {

// Limits of the system (fixed at start-up, never changed afterwards).
inline constexpr int16_t Max_Screen = 100; // display screens; screens are used from 1
inline constexpr int16_t Max_Page = 50;    // play pages per screen
inline constexpr int16_t Max_Win = 30;     // highest window slot (31 slots, at most 30 in use)
inline constexpr int16_t Max_File = 30;    // items that the item adder accepts (31 item slots)

inline constexpr int PageSlots = Max_Page + 5;           // page slots 0 .. Max_Page + 4
inline constexpr int WinSlots = Max_Win + 1;             // window slots 0 .. 30
inline constexpr int ItemsPerWin = 31;                   // item slots 0 .. 30 of one window
inline constexpr int ItemSlots = ItemsPerWin * WinSlots; // 961
inline constexpr int ScreenSlots = Max_Screen + 1;       // screens 0 .. Max_Screen

// Item slot of item i of window w (window varies fastest).
constexpr int itemSlot(int item, int window)
{
    return item * WinSlots + window;
}

// The seven texts of one item slot.
struct ItemTexts {
    QString FileInfo;  // attribute string A (200): kind in columns 1-2, background colour 4-11, ...
    QString FilePath;  // file path, address or counted list of paths
    QString FileMove;  // attribute string B (50): entry effect, stay, speed, count
    QString FilePic;   // background pictures: counted list (three-digit count, paths split by char 1); empty = none
    QString FileTitle; // item name; for Word and Excel items the render-cache file (never stored)
    QString FileText;  // content: plain text, rich text, table content, ...
    QString FileFont;  // font block C (100): size 21-23, colours 28-35 and 36-43, alignment 46
};

// One window slot with its 31 item slots (allocated on demand).
struct WinSlot {
    QString WinInfo;     // window attribute string (50): colours at 8-15 and 16-23
    int32_t WinLeft = 0; // rectangle in display pixels
    int32_t WinTop = 0;
    int32_t WinWidth = 0;
    int32_t WinHeight = 0;
    QString WinPic; // background pictures: counted list (three-digit count, paths split by char 1); empty = none
    std::array<std::unique_ptr<ItemTexts>, ItemsPerWin> items;

    WinSlot() = default;
    WinSlot(const WinSlot &o);
    WinSlot &operator=(const WinSlot &o);
    WinSlot(WinSlot &&) = default;
    WinSlot &operator=(WinSlot &&) = default;
};

// One page: four page texts and 31 window slots, each with 31 item slots.
// Copying copies every slot in use (the page clipboard copies whole records).
class PageRecord {
public:
    QString PageInfo;  // page attribute string (100): title 1-10, column 22 top fixed area shown, ...
    QString PageInfo1; // second page text (50), carried unchanged
    QString PageInfo2; // third page text, carried unchanged
    QString PageInfo3; // fourth page text, carried unchanged

    PageRecord() = default;
    PageRecord(const PageRecord &o);
    PageRecord &operator=(const PageRecord &o);
    PageRecord(PageRecord &&) = default;
    PageRecord &operator=(PageRecord &&) = default;

    // Window fields of window slot w (0 .. 30). The non-const forms create the slot.
    QString &WinInfo(int w) { return win(w).WinInfo; }
    const QString &WinInfo(int w) const { return peekWin(w).WinInfo; }
    int32_t &WinLeft(int w) { return win(w).WinLeft; }
    int32_t WinLeft(int w) const { return peekWin(w).WinLeft; }
    int32_t &WinTop(int w) { return win(w).WinTop; }
    int32_t WinTop(int w) const { return peekWin(w).WinTop; }
    int32_t &WinWidth(int w) { return win(w).WinWidth; }
    int32_t WinWidth(int w) const { return peekWin(w).WinWidth; }
    int32_t &WinHeight(int w) { return win(w).WinHeight; }
    int32_t WinHeight(int w) const { return peekWin(w).WinHeight; }
    QString &WinPic(int w) { return win(w).WinPic; }
    const QString &WinPic(int w) const { return peekWin(w).WinPic; }

    // Item fields of item slot k = i * 31 + w (0 .. 960). The non-const forms create the slot.
    QString &FileInfo(int k) { return item(k).FileInfo; }
    const QString &FileInfo(int k) const { return peekItem(k).FileInfo; }
    QString &FilePath(int k) { return item(k).FilePath; }
    const QString &FilePath(int k) const { return peekItem(k).FilePath; }
    QString &FileMove(int k) { return item(k).FileMove; }
    const QString &FileMove(int k) const { return peekItem(k).FileMove; }
    QString &FilePic(int k) { return item(k).FilePic; }
    const QString &FilePic(int k) const { return peekItem(k).FilePic; }
    QString &FileTitle(int k) { return item(k).FileTitle; }
    const QString &FileTitle(int k) const { return peekItem(k).FileTitle; }
    QString &FileText(int k) { return item(k).FileText; }
    const QString &FileText(int k) const { return peekItem(k).FileText; }
    QString &FileFont(int k) { return item(k).FileFont; }
    const QString &FileFont(int k) const { return peekItem(k).FileFont; }

    // Whole slots. win() and item() create the slot; the peek forms never do.
    WinSlot &win(int w);
    const WinSlot &peekWin(int w) const;
    ItemTexts &item(int k);
    const ItemTexts &peekItem(int k) const;
    bool hasWin(int w) const;
    bool hasItem(int k) const;
    // Drops every window and item slot (their texts become empty, rectangles 0).
    void dropWindows();

    // Equal texts and rectangles in every slot (a slot that does not exist
    // equals an empty one).
    bool operator==(const PageRecord &o) const;

private:
    std::array<std::unique_ptr<WinSlot>, WinSlots> wins_;
};

// The layout tables of one display screen.
struct ScreenLayout {
    int16_t Screen_PageCount = 0;                                         // play pages, 0 .. Max_Page
    std::array<int16_t, PageSlots> Page_WinCount{};                       // windows in use per page slot
    std::array<std::array<int16_t, WinSlots>, PageSlots> Win_FileCount{}; // items in use per window slot

    ScreenLayout() = default;
    ScreenLayout(const ScreenLayout &o);
    ScreenLayout &operator=(const ScreenLayout &o);
    ScreenLayout(ScreenLayout &&) = default;
    ScreenLayout &operator=(ScreenLayout &&) = default;

    PageRecord &page(int p);             // creates the page record
    const PageRecord &page(int p) const; // empty record when it does not exist
    bool hasPage(int p) const;

    // Equal counts, and equal pages within the counts (slots 0 .. n + 4, their
    // windows and items in use): what a document stores.
    bool sameDocument(const ScreenLayout &o) const;

private:
    std::array<std::unique_ptr<PageRecord>, PageSlots> pages_;
};

// The fields of the screen line that are held once for the whole system: a
// document written for one screen carries them from whichever document was
// read last.
struct DocScreenFields {
    QString Doc_ScreenText =
        QString(50, u' '); // 1-4 design width, 5-8 design height, 9-10 function pages, 11-50 carried
    QString Doc_Reserved1 = QString(1, u' ');
    QString Doc_Reserved2 = QString(50, u' ');
    QString Doc_Reserved3 = QString(1, u' ');
    QString Doc_Reserved4 = QString(1, u' ');
    bool operator==(const DocScreenFields &) const = default;
};

// How the last read of a document ended (QMF_Read_File).
enum class DocRead : int16_t {
    None,    // no document read yet
    Read,    // the document was read into the screen
    New,     // it was missing: the screen got a new empty document
    Missing, // it was missing and reported; the screen keeps its layout
    Unread,  // damaged, refused, no regular file: the screen keeps its layout
};

// The layout module state (reached through qm::ctx()).
struct LayoutState {
    // Counts and selection.
    int16_t Screen_Count = 1;    // display screens of the system, 1 .. Max_Screen
    int16_t Screen_CountDim = 0; // screen count the per-screen tables are sized for
    int16_t Cur_Screen = 1;      // current screen, from 1
    int16_t Cur_Page = 0;        // page slot of the current page of the current screen
    int16_t Cur_Win = 0;         // current window slot, 0 .. 30
    int16_t Cur_File = 0;        // current item slot of the current window, 0 .. 30
    int16_t Cur_Layer = 1;       // layer code of Cur_Page, set when the page is drawn
    QString Cur_FileKind;        // two-digit kind of the current item, empty when none
    int16_t Cur_PageShown = -1;  // page last drawn on the canvas; -1 redraws at the next refresh
    int16_t Cur_SelLevel = 0;    // 0 page, 1 window, 2 item
    int16_t Cur_SelSource = 0;   // 0 page tree, 1 item tree, 2 canvas, page turn or window place menu
    std::array<int16_t, ScreenSlots> Screen_CurPage{};  // current page slot of each screen
    std::array<int16_t, ScreenSlots> Screen_Modified{}; // 1 while the layout differs from its document
    std::array<QString, ScreenSlots> Screen_Path;       // the data folder of each screen (document folder)
    // Counts the replacements of each screen's layout (a document read into
    // it): what remembers something of a document's items forgets it when
    // the count moves.
    std::array<uint32_t, ScreenSlots> Screen_LoadSerial{};

    // Layout flags.
    int16_t Sys_LoadShow = -1;  // -1: a layout read or created is also shown in the main window's views
    int16_t Sys_LoadError = 0;  // 1 after a missing document or a failed load; the caller clears it
    int32_t Sys_ErrNumber = 0;  // number of the last error of the reader
    int16_t Doc_ExportMode = 0; // Sys_WriteBare: above 0 while an export copy is written: paths become file names

    // Documents.
    QString Sys_FileName; // path of the current screen's document, or "Noname." + extension
    QString Sys_FileExt = QStringLiteral("zp"); // extension stem: "zs" mode 7, "zt" mode 9, else "zp"
    QString Sys_ProductLine = QStringLiteral("[QMPLAY] multimedia display system"); // first header field
    QString Sys_VersionText = QStringLiteral("NOVK QMPLAY 0008.70");                // second header field
    DocScreenFields doc; // Doc_ScreenText and Doc_Reserved1 .. 4 of the last document read
    DocRead Doc_LastRead = DocRead::None; // outcome of the last QMF_Read_File
    QSet<QString> Doc_Unread; // full paths of documents that failed to read: no write replaces them

    // Fill widths of the attribute strings.
    std::array<int, 2> Page_InfoWidth{100, 50};
    std::array<int, 1> Win_InfoWidth{50};
    std::array<int, 3> File_InfoWidth{200, 50, 100};

    // Clipboards: 0 page, 1 window (in window slot 0), 2 item (in item slot 0).
    std::array<PageRecord, 3> Clip_Rec;
    std::array<int16_t, 3> Clip_WinCount{};
    std::array<std::array<int16_t, WinSlots>, 3> Clip_FileCount{};

    // The layout tables of each screen (created when first used).
    ScreenLayout &screen(int s);
    const ScreenLayout &screen(int s) const;
    bool hasScreen(int s) const;
    // Replaces the whole layout of a screen.
    void setScreen(int s, std::unique_ptr<ScreenLayout> layout);
    std::unique_ptr<ScreenLayout> takeScreen(int s);

    PageRecord &Page_Rec(int page, int s) { return screen(s).page(page); }
    const PageRecord &Page_Rec(int page, int s) const { return screen(s).page(page); }
    int16_t &Screen_PageCount(int s) { return screen(s).Screen_PageCount; }
    int16_t Screen_PageCount(int s) const { return screen(s).Screen_PageCount; }
    int16_t &Page_WinCount(int page, int s);
    int16_t Page_WinCount(int page, int s) const;
    int16_t &Win_FileCount(int w, int page, int s);
    int16_t Win_FileCount(int w, int page, int s) const;

private:
    std::array<std::unique_ptr<ScreenLayout>, ScreenSlots> screens_;
};

LayoutState &layout();

// Index checks; a bad index throws std::out_of_range (the stored program's
// "subscript out of range"), which the callers' error traps report.
void checkScreen(int s);
void checkPage(int p);
void checkWin(int w);
void checkItem(int k);

// ---- Attribute strings -----------------------------------------------------

// Columns counted from 1. Mid$: up to len characters from column col.
QString columns(const QString &s, int col, int len);
// The Mid statement: replaces up to len characters from column col with the
// first characters of value; never changes the length of s.
void setColumns(QString &s, int col, int len, const QString &value);
// Fills s with blanks up to width characters; a longer text stays as it is.
void fillTo(QString &s, int width);
// The text stored left-aligned into a fixed width: cut or filled with blanks.
QString fixedWidth(const QString &s, int width);
// Val: the leading decimal number of a text (blanks, tabs and line feeds are
// skipped anywhere; reading stops at the first other character; 0 for none).
double textValue(const QString &s);
// Round to the nearest integer, halves to the even neighbour.
double roundHalfEven(double v);
// value as width zero-padded digits, kept within 0 .. 10^width - 1.
QString zeroPadded(qint64 value, int width);

// Item kind of an item's FileInfo: columns 1-2; empty, blank and unknown kinds give "01".
QString itemKind(const QString &fileInfo);
// A colour field (up to eight hexadecimal digits, blanks ignored) as a 32-bit value.
int32_t colourValue(const QString &field);

// Blank forms of a new layout: every string blanks of its width, WinPic and the
// other item texts empty. The records the editor creates are in layout/attrcols.h.
void blankPage(PageRecord &rec, const LayoutState &st);
void blankWindow(PageRecord &rec, int w, const LayoutState &st);
void blankItem(PageRecord &rec, int k, const LayoutState &st);

// Extension of a screen's documents: "." + Sys_FileExt + "p" with one screen,
// else + the screen's letter ("a" for screen 1).
QString QM_Layout_FileExt(int16_t screen);
// Empties every page slot of the screen (blank forms, counts 0) and sets its
// page count and the selection to 0: the data part of a new document.
void QM_Layout_Blank(int16_t screen);

} // namespace qm
