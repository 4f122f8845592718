/*
 * Stores the layouts as a sparse tree, screen to page to window to item, in which each level owns
 * the next through unique_ptr. Non-const accessors create the missing levels on the way down,
 * while const ones answer with shared empty objects. How many slots are in use is held in count
 * arrays of ScreenLayout, apart from the records, so code that adds or removes slots has to keep
 * both in step. Indexes are checked before the arrays are touched, and a bad one throws. The rest
 * reads and writes the fixed-column attribute strings, and builds blank records from the widths in
 * LayoutState.
 */
#include "layout/layoutmodel.h"

#include "platform/context.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace qm {

namespace {

// What a slot that does not exist reads as. Immutable, so no state.
const WinSlot &emptyWin()
{
    // One object stands in for every missing window, so the reference stays valid, but it does not
    // follow a slot that is created later.
    static const WinSlot w;
    return w;
}
const ItemTexts &emptyItem()
{
    static const ItemTexts i;
    return i;
}
const PageRecord &emptyPage()
{
    static const PageRecord p;
    return p;
}
const ScreenLayout &emptyScreen()
{
    static const ScreenLayout s;
    return s;
}

[[noreturn]] void outOfRange(const char *what, int index)
{
    throw std::out_of_range(std::string("Subscript out of range: ") + what + " " + std::to_string(index));
}

// Null stays null, so a copy has the same gaps as its source. The copy constructor of T calls
// clone again for the level below.
template <class T> std::unique_ptr<T> clone(const std::unique_ptr<T> &p)
{
    return p ? std::make_unique<T>(*p) : nullptr;
}

// A text added to ItemTexts must be added here too, or both PageRecord::operator== and
// sameDocument miss changes to it.
bool sameItem(const ItemTexts &a, const ItemTexts &b)
{
    return a.FileInfo == b.FileInfo && a.FilePath == b.FilePath && a.FileMove == b.FileMove &&
           a.FilePic == b.FilePic && a.FileTitle == b.FileTitle && a.FileText == b.FileText &&
           a.FileFont == b.FileFont;
}

// The items of the window are left out; callers compare them on their own.
bool sameWinFields(const WinSlot &a, const WinSlot &b)
{
    return a.WinInfo == b.WinInfo && a.WinLeft == b.WinLeft && a.WinTop == b.WinTop &&
           a.WinWidth == b.WinWidth && a.WinHeight == b.WinHeight && a.WinPic == b.WinPic;
}

} // namespace

void checkScreen(int s)
{
    if (s < 0 || s > Max_Screen)
        outOfRange("screen", s);
}
void checkPage(int p)
{
    // Valid slots are 0 to 54: with the full 50 play pages the fourth function page is slot 54.
    if (p < 0 || p >= PageSlots)
        outOfRange("page", p);
}
void checkWin(int w)
{
    if (w < 0 || w >= WinSlots)
        outOfRange("window", w);
}
void checkItem(int k)
{
    if (k < 0 || k >= ItemSlots)
        outOfRange("item", k);
}

// ---- WinSlot ----------------------------------------------------------------

WinSlot::WinSlot(const WinSlot &o)
    : WinInfo(o.WinInfo), WinLeft(o.WinLeft), WinTop(o.WinTop), WinWidth(o.WinWidth), WinHeight(o.WinHeight),
      WinPic(o.WinPic)
{
    for (int i = 0; i < ItemsPerWin; ++i)
        items[i] = clone(o.items[i]);
}

WinSlot &WinSlot::operator=(const WinSlot &o)
{
    // The copy is complete before anything here changes, so a failed allocation leaves the old
    // content whole. Assigning from std::move(copy) picks the move operator, so this does not call
    // itself.
    if (this != &o) {
        WinSlot copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// ---- PageRecord ---------------------------------------------------------------

PageRecord::PageRecord(const PageRecord &o)
    : PageInfo(o.PageInfo), PageInfo1(o.PageInfo1), PageInfo2(o.PageInfo2), PageInfo3(o.PageInfo3)
{
    for (int w = 0; w < WinSlots; ++w)
        wins_[w] = clone(o.wins_[w]);
}

PageRecord &PageRecord::operator=(const PageRecord &o)
{
    if (this != &o) {
        PageRecord copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// Slots live on the heap, so the returned reference survives the creation of other slots. It
// dangles after dropWindows or an assignment to the record.
WinSlot &PageRecord::win(int w)
{
    checkWin(w);
    if (!wins_[w])
        wins_[w] = std::make_unique<WinSlot>();
    return *wins_[w];
}

const WinSlot &PageRecord::peekWin(int w) const
{
    checkWin(w);
    return wins_[w] ? *wins_[w] : emptyWin();
}

ItemTexts &PageRecord::item(int k)
{
    checkItem(k);
    // Undoes itemSlot: k = 65 gives window 65 % 31 = 3 and item 65 / 31 = 2. Creating an item
    // therefore creates its window slot as well.
    WinSlot &ws = win(k % WinSlots);
    auto &slot = ws.items[k / WinSlots];
    if (!slot)
        slot = std::make_unique<ItemTexts>();
    return *slot;
}

const ItemTexts &PageRecord::peekItem(int k) const
{
    checkItem(k);
    // The window may be missing as well as the item, so both levels are tested.
    const auto &ws = wins_[k % WinSlots];
    if (!ws)
        return emptyItem();
    const auto &slot = ws->items[k / WinSlots];
    return slot ? *slot : emptyItem();
}

bool PageRecord::hasWin(int w) const
{
    checkWin(w);
    return bool(wins_[w]);
}

bool PageRecord::hasItem(int k) const
{
    checkItem(k);
    const auto &ws = wins_[k % WinSlots];
    return ws && ws->items[k / WinSlots];
}

// The page texts stay, and so do the window and item counts, which belong to ScreenLayout; the
// caller must set those.
void PageRecord::dropWindows()
{
    for (auto &w : wins_)
        w.reset();
}

bool PageRecord::operator==(const PageRecord &o) const
{
    if (PageInfo != o.PageInfo || PageInfo1 != o.PageInfo1 || PageInfo2 != o.PageInfo2 ||
        PageInfo3 != o.PageInfo3)
        return false;
    // All slots are compared whatever the counts say. Going through the peek forms makes a missing
    // slot equal to one with empty texts and a zero rectangle, but not to one filled with blanks.
    for (int w = 0; w < WinSlots; ++w) {
        if (!sameWinFields(peekWin(w), o.peekWin(w)))
            return false;
    }
    for (int k = 0; k < ItemSlots; ++k) {
        if (!sameItem(peekItem(k), o.peekItem(k)))
            return false;
    }
    return true;
}

// ---- ScreenLayout -------------------------------------------------------------

ScreenLayout::ScreenLayout(const ScreenLayout &o)
    : Screen_PageCount(o.Screen_PageCount), Page_WinCount(o.Page_WinCount), Win_FileCount(o.Win_FileCount)
{
    for (int p = 0; p < PageSlots; ++p)
        pages_[p] = clone(o.pages_[p]);
}

ScreenLayout &ScreenLayout::operator=(const ScreenLayout &o)
{
    if (this != &o) {
        ScreenLayout copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// Overload resolution picks this form on any non-const layout, so even a mere read there creates
// the record. Read through a const reference to avoid that.
PageRecord &ScreenLayout::page(int p)
{
    checkPage(p);
    if (!pages_[p])
        pages_[p] = std::make_unique<PageRecord>();
    return *pages_[p];
}

const PageRecord &ScreenLayout::page(int p) const
{
    checkPage(p);
    return pages_[p] ? *pages_[p] : emptyPage();
}

bool ScreenLayout::hasPage(int p) const
{
    checkPage(p);
    return bool(pages_[p]);
}

// Unlike PageRecord::operator==, this ignores what stands in slots beyond the counts.
bool ScreenLayout::sameDocument(const ScreenLayout &o) const
{
    if (Screen_PageCount != o.Screen_PageCount)
        return false;
    // With 3 play pages the last slot is 7. The cap at Max_Page keeps a count that is too large
    // within the page slots.
    const int last = std::min<int>(Screen_PageCount, Max_Page) + 4;
    for (int p = 0; p <= last; ++p) {
        if (Page_WinCount[p] != o.Page_WinCount[p])
            return false;
        const PageRecord &a = page(p);
        const PageRecord &b = o.page(p);
        if (a.PageInfo != b.PageInfo || a.PageInfo1 != b.PageInfo1 || a.PageInfo2 != b.PageInfo2 ||
            a.PageInfo3 != b.PageInfo3)
            return false;
        const int wins = std::min<int>(Page_WinCount[p], WinSlots);
        for (int w = 0; w < wins; ++w) {
            // The item counts are known to be equal from here on, so one loop bound serves both
            // sides.
            if (Win_FileCount[p][w] != o.Win_FileCount[p][w] || !sameWinFields(a.peekWin(w), b.peekWin(w)))
                return false;
            const int items = std::min<int>(Win_FileCount[p][w], ItemsPerWin);
            for (int i = 0; i < items; ++i) {
                if (!sameItem(a.peekItem(itemSlot(i, w)), b.peekItem(itemSlot(i, w))))
                    return false;
            }
        }
    }
    return true;
}

// ---- LayoutState --------------------------------------------------------------

LayoutState &layout()
{
    return ctx().get<LayoutState>();
}

ScreenLayout &LayoutState::screen(int s)
{
    checkScreen(s);
    if (!screens_[s])
        screens_[s] = std::make_unique<ScreenLayout>();
    return *screens_[s];
}

const ScreenLayout &LayoutState::screen(int s) const
{
    checkScreen(s);
    return screens_[s] ? *screens_[s] : emptyScreen();
}

bool LayoutState::hasScreen(int s) const
{
    checkScreen(s);
    return bool(screens_[s]);
}

// The old layout is freed, so references obtained from screen(s) dangle. A null l leaves the
// screen without tables, and it then reads as empty.
void LayoutState::setScreen(int s, std::unique_ptr<ScreenLayout> l)
{
    checkScreen(s);
    screens_[s] = std::move(l);
    ++Screen_LoadSerial[size_t(s)];
}

// The slot is null afterwards, and the next non-const screen(s) starts an empty layout. The result
// is null if the screen had no tables. The serial moves here too, as the items are gone from this
// screen.
std::unique_ptr<ScreenLayout> LayoutState::takeScreen(int s)
{
    checkScreen(s);
    ++Screen_LoadSerial[size_t(s)];
    return std::move(screens_[s]);
}

int16_t &LayoutState::Page_WinCount(int page, int s)
{
    // Checked first so that a bad page does not create the screen's tables; the array index itself
    // is unchecked.
    checkPage(page);
    return screen(s).Page_WinCount[page];
}

int16_t LayoutState::Page_WinCount(int page, int s) const
{
    checkPage(page);
    return screen(s).Page_WinCount[page];
}

int16_t &LayoutState::Win_FileCount(int w, int page, int s)
{
    checkWin(w);
    checkPage(page);
    // The arguments run window, page, but the table is indexed page first.
    return screen(s).Win_FileCount[page][w];
}

int16_t LayoutState::Win_FileCount(int w, int page, int s) const
{
    checkWin(w);
    checkPage(page);
    return screen(s).Win_FileCount[page][w];
}

// ---- Attribute strings ----------------------------------------------------------

QString columns(const QString &s, int col, int len)
{
    if (col < 1 || len <= 0 || col > s.size())
        return {};
    // A field that runs past the end comes back shorter: columns 4 to 11 of "ABCDE" give "DE".
    return s.mid(col - 1, len);
}

void setColumns(QString &s, int col, int len, const QString &value)
{
    if (col < 1 || len <= 0 || col > s.size())
        return;
    // The shortest of the three limits wins. Writing "WXYZ" at column 4 of "abcde" changes two
    // characters, giving "abcWX". A value shorter than len leaves the remaining columns as they
    // were, so pad it first if old characters must go.
    const qsizetype n = std::min<qsizetype>({qsizetype(len), value.size(), s.size() - (col - 1)});
    for (qsizetype i = 0; i < n; ++i)
        s[col - 1 + i] = value.at(i);
}

void fillTo(QString &s, int width)
{
    if (s.size() < width)
        s.append(QString(width - s.size(), u' '));
}

QString fixedWidth(const QString &s, int width)
{
    // Unlike fillTo, this cuts a text that is too long.
    if (s.size() >= width)
        return s.left(width);
    return s + QString(width - s.size(), u' ');
}

// Builds a cleaned copy for strtod: "1 2d2x" becomes "12e2", which is 1200.
double textValue(const QString &s)
{
    // Collect the characters Val looks at, skipping blanks, tabs and line feeds.
    std::string num;
    bool digits = false, point = false, exp = false, expDigits = false;
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c >= u'0' && c <= u'9') {
            num += char(c);
            if (exp)
                expDigits = true;
            else
                digits = true;
            continue;
        }
        // A sign counts only at the start or directly after the exponent mark; "5-3" stops at the
        // minus and gives 5.
        if ((c == u'+' || c == u'-') && (num.empty() || (exp && (num.back() == 'e')))) {
            num += char(c);
            continue;
        }
        if (c == u'.' && !point && !exp) {
            num += '.';
            point = true;
            continue;
        }
        if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && digits && !exp) {
            // strtod does not know d as an exponent mark, so it is stored as e.
            num += 'e';
            exp = true;
            continue;
        }
        break;
    }
    if (!digits)
        return 0.0;
    // "12e+" loses the plus and then the e, leaving 12.
    if (exp && !expDigits) {
        // A dangling exponent mark (and its sign) is not part of the number.
        while (!num.empty() && (num.back() == 'e' || num.back() == '+' || num.back() == '-'))
            num.pop_back();
    }
    const double v = std::strtod(num.c_str(), nullptr);
    // An exponent too large for a double, as in "1e999", gives infinity, which is returned as 0.
    return std::isfinite(v) ? v : 0.0;
}

double roundHalfEven(double v)
{
    // Relies on the default rounding mode of the floating-point environment: 2.5 gives 2 and 3.5
    // gives 4.
    return std::nearbyint(v);
}

QString zeroPadded(qint64 value, int width)
{
    qint64 top = 1;
    for (int i = 0; i < width && top < (qint64(1) << 60); ++i)
        top *= 10;
    // With width 3, top is 1000: 7 gives "007", 1234 gives "999" and -5 gives "000".
    value = std::clamp<qint64>(value, 0, top - 1);
    return QString::number(value).rightJustified(width, u'0');
}

QString itemKind(const QString &fileInfo)
{
    const QString k = fileInfo.left(2);
    if (k.size() == 2 && k.at(0).isDigit() && k.at(1).isDigit()) {
        const int n = k.toInt();
        // isDigit also accepts digits of other scripts, so the test below 0x80 keeps only ASCII
        // ones. "20" is returned as it is; "00" and "21" fall through to "01".
        if (n >= 1 && n <= 20 && k.at(0).unicode() < 0x80 && k.at(1).unicode() < 0x80)
            return k;
    }
    return QStringLiteral("01");
}

int32_t colourValue(const QString &field)
{
    uint32_t v = 0;
    int taken = 0;
    for (QChar qc : field) {
        const char16_t c = qc.unicode();
        if (c == u' ')
            continue;
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else
            break;
        // Eight digits fill the 32 bits; a ninth would push the first one out.
        if (++taken > 8)
            break;
        v = (v << 4) | uint32_t(d);
    }
    // Values from 80000000 up come out negative: "FFFFFFFF" gives -1, while "FF 80" gives 65408.
    return int32_t(v);
}

void blankPage(PageRecord &rec, const LayoutState &st)
{
    rec.PageInfo = QString(st.Page_InfoWidth[0], u' ');
    rec.PageInfo1 = QString(st.Page_InfoWidth[1], u' ');
    rec.PageInfo2.clear();
    rec.PageInfo3.clear();
}

// Creates the window slot if needed. Only its two texts are set; the rectangle and the items are
// not touched.
void blankWindow(PageRecord &rec, int w, const LayoutState &st)
{
    rec.WinInfo(w) = QString(st.Win_InfoWidth[0], u' ');
    rec.WinPic(w).clear();
}

void blankItem(PageRecord &rec, int k, const LayoutState &st)
{
    // item(k) also creates the window slot that holds the item.
    ItemTexts &it = rec.item(k);
    it.FileInfo = QString(st.File_InfoWidth[0], u' ');
    it.FilePath.clear();
    it.FileMove = QString(st.File_InfoWidth[1], u' ');
    it.FilePic.clear();
    it.FileTitle.clear();
    it.FileText.clear();
    it.FileFont = QString(st.File_InfoWidth[2], u' ');
}

QString QM_Layout_FileExt(int16_t screen)
{
    const LayoutState &st = layout();
    // The code 96 + screen gives "a" for 1 and "b" for 2. With the stem "zp", screen 2 of several
    // gets ".zpb" and a single screen ".zpp".
    const QChar letter = st.Screen_Count == 1 ? QChar(u'p') : QChar(char16_t(96 + screen));
    return QStringLiteral(".") + st.Sys_FileExt + letter;
}

void QM_Layout_Blank(int16_t s)
{
    LayoutState &st = layout();
    ScreenLayout &sl = st.screen(s);
    for (int p = 0; p < PageSlots; ++p) {
        PageRecord &rec = sl.page(p);
        blankPage(rec, st);
        // Every window in use and the slot after the last one.
        const int wins = std::clamp<int>(sl.Page_WinCount[p], 0, Max_Win);
        // wins is at most 30, so the extra slot stays within the 31 window slots.
        for (int w = 0; w <= wins; ++w) {
            blankWindow(rec, w, st);
            // The counts tell which items to blank, so they are read before being set to 0 below.
            const int items = std::clamp<int>(sl.Win_FileCount[p][w], 0, ItemsPerWin);
            for (int i = 0; i < items; ++i)
                blankItem(rec, itemSlot(i, w), st);
            sl.Win_FileCount[p][w] = 0;
        }
        sl.Page_WinCount[p] = 0;
    }
    sl.Screen_PageCount = 0;
    st.Cur_Page = 0;
    st.Cur_Win = 0;
    st.Cur_File = 0;
    st.Cur_PageShown = -1;
}

} // namespace qm
