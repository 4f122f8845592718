/*
 * Builds the panel in which a notice's text and its look are edited, and the preview box that
 * shows the result. Most handlers write a changed control into the working notice item, and those
 * for text, font, size, style, alignment, colour and shadow then ask the preview to draw again.
 * The preview copies the working page into the layout, has the item drawn in its window and
 * reduces that window's image into its own picture. The global Sys_Loading is shared by all of
 * this: while it is 0, code is setting the controls and the guarded handlers do nothing. Picks
 * from the main window's effect menus come back through hooks, which NoticeText_Install sets.
 */
#include "consoles/noticetext_ui.h"

#include "consoles/noticeattr.h"
#include "consoles/noticefile.h"
#include "consoles/noticemodel.h"
#include "editor/text/colorpick.h"
#include "editor/tree/optmode_model.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/menucmds.h"
#include "mainwin/menucmds_ui.h"
#include "mainwin/menus.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace qm::consoles {

namespace {

// Texts of our own.
constexpr int32_t Text_NoControls = 31950; // the screen has no play-out controls for the notice layer
constexpr int32_t Text_NoEffect = 31951;   // an entry effect without a menu entry

// The shadow switch's two pictures.
constexpr int Image_ShadowOff = 17;
constexpr int Image_ShadowOn = 18;

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The warning box of a trapped error: the window's own box when it gave one,
// else the main window's plain box, else the program's message box.
void warningBox(const QString &message)
{
    const QString title = text(1);
    if (const auto &box = notice().hooks.Error_Box) {
        box(message, title);
        return;
    }
    if (const auto &box = mainwin::fileHooks().Message) {
        box(message, title, MB_Warning);
        return;
    }
    QM_ProPlay_MsgBox_Info(message, MB_Warning, title);
}

// Runs a handler; an error ends it in the warning box (what it wrote before
// stays written).
template <class F> void trapped(F &&f)
{
    // Only exceptions derived from std::exception end here; anything else passes on to the caller.
    // A trapped call inside another shows its error itself, and the outer one then carries on as
    // if nothing had been thrown.
    try {
        f();
    } catch (const std::exception &e) {
        warningBox(QString::fromLocal8Bit(e.what()));
    }
}

// Sys_Loading held at 0 while controls are set, -1 afterwards however it ends.
struct Loading {
    // The end value is fixed, so a Loading inside a stretch where the flag is already 0 would let
    // the handlers run too early. LoadingHeld is the one that can be nested.
    Loading() { sys().Sys_Loading = 0; }
    ~Loading() { sys().Sys_Loading = -1; }
    Loading(const Loading &) = delete;
    Loading &operator=(const Loading &) = delete;
};

// Sys_Loading held at 0 while lists are refilled, and back to what it was.
struct LoadingHeld {
    // A member initialiser runs before the constructor body, so this keeps the value from before
    // the flag is set to 0.
    int16_t was = sys().Sys_Loading;
    LoadingHeld() { sys().Sys_Loading = 0; }
    ~LoadingHeld() { sys().Sys_Loading = was; }
    LoadingHeld(const LoadingHeld &) = delete;
    LoadingHeld &operator=(const LoadingHeld &) = delete;
};

// Text and combo boxes send their change signals for changes made by code as well. Handlers ask
// here first, so that filling a control does not write its half-set state back into the notice
// item.
bool ready()
{
    return sys().Sys_Loading != 0;
}

// ---- pictures drawn by code -------------------------------------------------

QIcon letterIcon(const QString &letter, bool bold, bool italic, bool underline, bool shadow = false)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(15);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    // The grey letter goes first and two pixels to the right and down; the black one drawn
    // afterwards covers it where they overlap.
    if (shadow) {
        p.setPen(QColor(130, 130, 130));
        p.drawText(QRect(2, 2, 20, 20), Qt::AlignCenter, letter);
    }
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, letter);
    return QIcon(pm);
}

// Alignment pictures: 0 left, 1 right, 2 centre.
QIcon alignIcon(int alignment)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2));
    const int lengths[4] = {14, 9, 14, 9};
    for (int i = 0; i < 4; ++i) {
        const int len = lengths[i];
        // Lines end at 17 for right alignment: length 14 starts at 3, length 9 at 8. Centred, they
        // start at 3 and 5.
        const int x = alignment == 0 ? 3 : alignment == 1 ? 17 - len : (20 - len) / 2;
        p.drawLine(x, 4 + i * 4, x + len, 4 + i * 4);
    }
    return QIcon(pm);
}

// A colour button: a letter over a bar of the colour.
QIcon colorIcon(const QString &letter, const QColor &bar)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 20, 15), Qt::AlignCenter, letter);
    p.fillRect(QRect(2, 15, 16, 4), bar);
    return QIcon(pm);
}

// The kinds are the numbers of the ToolbarOpt buttons that carry the pictures; kind 1, clear, is
// the bare page.
QIcon fileIcon(int kind)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 2, 12, 16);
    if (kind == 1)
        return QIcon(pm);
    p.setPen(QPen(kind == 2 ? Qt::darkGreen : Qt::darkBlue, 2));
    // 2 import: arrow into the page; 3 export: arrow out of it.
    if (kind == 2) {
        p.drawLine(10, 5, 10, 14);
        p.drawLine(7, 11, 10, 14);
        p.drawLine(13, 11, 10, 14);
    } else {
        p.drawLine(10, 14, 10, 5);
        p.drawLine(7, 8, 10, 5);
        p.drawLine(13, 8, 10, 5);
    }
    return QIcon(pm);
}

QIcon symbolIcon(const QString &symbol)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, symbol);
    return QIcon(pm);
}

// The notice text box's alignment as stored: 0 left, 1 right, 2 centre.
Qt::Alignment qtAlignment(int a)
{
    return a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// The way back from qtAlignment for its three values; any alignment without the right or centre
// flag counts as left.
int storedAlignment(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return 1;
    if (a & Qt::AlignHCenter)
        return 2;
    return 0;
}

// The caption of a main-window menu element, without the mnemonic marks.
NoticeMenuCaption menuCaptions(mainwin::Menus *menus)
{
    // The pointer itself is captured, so the menus must live as long as the returned function is
    // used. Null menus, an index out of range and a missing action all give no caption instead of
    // an error.
    return [menus](const QString &array, int index) -> std::optional<QString> {
        if (!menus || index < 0 || index >= menus->count(array))
            return std::nullopt;
        QAction *a = menus->entry(array, index);
        if (!a)
            return std::nullopt;
        QString s = a->text();
        s.remove(QLatin1Char('&'));
        return s;
    };
}

// dst becomes a copy of src, into the slots dst already has (every keystroke
// copies the working page: no slot is made anew that exists already).
void copyPage(PageRecord &dst, const PageRecord &src)
{
    dst.PageInfo = src.PageInfo;
    dst.PageInfo1 = src.PageInfo1;
    dst.PageInfo2 = src.PageInfo2;
    dst.PageInfo3 = src.PageInfo3;
    for (int w = 0; w < WinSlots; ++w) {
        if (!src.hasWin(w)) {
            // A window that src lacks is emptied where dst has one, so that nothing of an earlier
            // page stays behind in the layout.
            if (dst.hasWin(w))
                dst.win(w) = WinSlot();
            continue;
        }
        const WinSlot &from = src.peekWin(w);
        WinSlot &to = dst.win(w);
        to.WinInfo = from.WinInfo;
        to.WinLeft = from.WinLeft;
        to.WinTop = from.WinTop;
        to.WinWidth = from.WinWidth;
        to.WinHeight = from.WinHeight;
        to.WinPic = from.WinPic;
        // Three cases: an item gone from src is dropped, one present in both is assigned in place,
        // and one only in src is made new. Texts are copied by value, so a later edit of the
        // working page does not reach the layout until the next copy.
        for (size_t i = 0; i < to.items.size(); ++i) {
            if (!from.items[i])
                to.items[i].reset();
            else if (to.items[i])
                *to.items[i] = *from.items[i];
            else
                to.items[i] = std::make_unique<ItemTexts>(*from.items[i]);
        }
    }
}

// Up to Halftone_Samples positions spread over the source block of each
// destination column (or row); [0] holds their number.
constexpr int Halftone_Samples = 4;
using Samples = std::array<int, Halftone_Samples + 1>;
// The samples of the destination columns (or rows) first .. first + n - 1
// of `count` over a source of `full` pixels: only the part that is drawn.
std::vector<Samples> samplesOf(int count, int full, int first, int n)
{
    std::vector<Samples> out;
    out.resize(size_t(std::max(0, n)));
    // j counts the drawn columns from 0, i is the column's place in the whole, undivided
    // destination. The scale always comes from count, so a box cut off at an edge shows the same
    // pixels as an uncut one.
    for (int j = 0; j < n; ++j) {
        const int i = first + j;
        // Source columns a to b fall on destination column i. With 1920 pixels on 240 columns,
        // column 0 covers 0 to 8 and takes four samples, at 1, 3, 5 and 7. Enlarging 100 pixels to
        // 200 columns, column 3 covers 1.5 to 2; the length rounds down to 0, is raised to one
        // sample, and that is pixel 1.
        const double a = double(i) * full / count, b = double(i + 1) * full / count;
        const int m = std::clamp(int(b - a), 1, Halftone_Samples);
        out[size_t(j)][0] = m;
        for (int k = 0; k < m; ++k)
            out[size_t(j)][size_t(k + 1)] = std::clamp(int(a + (k + 0.5) * (b - a) / m), 0, full - 1);
    }
    return out;
}

// The mean of one block's samples: red and blue summed in one word, green
// in another (16 samples of 255 fit in the 16 bits between them).
inline QRgb blockMean(const Samples &rx, const Samples &ry, const uchar *const *rows)
{
    uint32_t rb = 0, g = 0;
    for (int j = 1; j <= ry[0]; ++j) {
        const auto *row = reinterpret_cast<const QRgb *>(rows[size_t(ry[size_t(j)])]);
        for (int i = 1; i <= rx[0]; ++i) {
            const QRgb p = row[rx[size_t(i)]];
            rb += p & 0xFF00FFu;
            g += (p >> 8) & 0xFFu;
        }
    }
    // At least 1, since samplesOf gives every column and row one sample or more. Adding half of n
    // before dividing rounds to the nearest: a sum of 10 over 4 samples gives 12 / 4 = 3, where
    // plain division would give 2.
    const uint32_t n = uint32_t(rx[0] * ry[0]);
    const uint32_t r = ((rb >> 16) + n / 2) / n, b = ((rb & 0xFFFFu) + n / 2) / n;
    return qRgb(int(r), int((g + n / 2) / n), int(b));
}

// One source row's share of the blocks of a row where every block has the
// full 4 x 4 samples (a picture reduced four times or more both ways, the
// usual case): the row is read left to right, the sums kept per column.
inline void addRow16(const QRgb *row, const std::vector<Samples> &xs, uint32_t *rb, uint32_t *g)
{
    // Adds to rb and g without clearing them, so the caller zeroes both before the first of the
    // four rows. Places 1 to 4 of each entry are read without a look at its count in [0]; with
    // fewer samples the unused places, which are 0, would mix in the row's first pixel.
    const size_t n = xs.size();
    for (size_t x = 0; x < n; ++x) {
        const Samples &rx = xs[x];
        const QRgb p0 = row[rx[1]], p1 = row[rx[2]], p2 = row[rx[3]], p3 = row[rx[4]];
        rb[x] += (p0 & 0xFF00FFu) + (p1 & 0xFF00FFu) + (p2 & 0xFF00FFu) + (p3 & 0xFF00FFu);
        g[x] += ((p0 >> 8) & 0xFFu) + ((p1 >> 8) & 0xFFu) + ((p2 >> 8) & 0xFFu) + ((p3 >> 8) & 0xFFu);
    }
}

// An empty list counts as full; halftoneCopy returns on an empty target before it plans, so it
// does not meet that case.
bool allFull(const std::vector<Samples> &v)
{
    return std::all_of(v.begin(), v.end(), [](const Samples &s) { return s[0] == Halftone_Samples; });
}

// The part of `to` that halftoneCopy writes on dst.
QRect halftoneTarget(const QImage &dst, const QRect &to, const QImage &source)
{
    // samplesOf clamps positions to 0 .. full - 1, a range that exists only when the source has at
    // least one pixel each way. An empty rectangle makes halftoneCopy return at once.
    if (source.width() < 1 || source.height() < 1)
        return QRect();
    return to.intersected(dst.rect());
}

// The sample places of one copy, kept while the sizes stay the same (every
// keystroke copies the same box onto the same place).
struct HalftoneSamples {
    // The sizes the lists were made for. target is the drawn part measured from the top left of
    // the destination rectangle, not from the image.
    QSize to, source;
    QRect target;
    std::vector<Samples> xs, ys;
    bool fullX = false;

    void plan(const QRect &into, const QSize &src, const QRect &part)
    {
        // Empty lists mean that nothing is planned yet. As the part is compared relative to the
        // box, a 240 x 135 copy that moves from y 50 to y 100 and stays wholly inside the picture
        // keeps its plan; one that becomes cut off gets a new one.
        if (!xs.empty() && to == into.size() && source == src && target == part.translated(-into.topLeft()))
            return;
        to = into.size();
        source = src;
        target = part.translated(-into.topLeft());
        // The third argument is the first drawn column counted within the box: a box starting at
        // -30 on a picture starting at 0 begins with column 30.
        xs = samplesOf(into.width(), src.width(), part.left() - into.left(), part.width());
        ys = samplesOf(into.height(), src.height(), part.top() - into.top(), part.height());
        fullX = allFull(xs);
    }
};

// Copies the whole of src onto the rectangle `to` of dst, each pixel there
// the mean of its block of src (up to 4 x 4 samples spread over the block;
// an enlarged picture takes the nearest pixel). The part of `to` outside dst
// is left out.
void halftoneCopy(QImage &dst, const QRect &to, const QImage &source, HalftoneSamples &plan)
{
    const QRect target = halftoneTarget(dst, to, source);
    if (target.isEmpty())
        return;
    // The pixels are read as 32-bit QRgb words below, which only these two of the likely formats
    // allow without conversion. Taking source as it is copies no pixels, because QImage shares its
    // data.
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    // From here xs and ys hold one entry for each column and row of target, both counted from 0 at
    // its top left.
    plan.plan(to, src.size(), target);
    const std::vector<Samples> &xs = plan.xs;
    const std::vector<Samples> &ys = plan.ys;
    const auto rowOf = [&src](int y) { return reinterpret_cast<const QRgb *>(src.constScanLine(y)); };
    const int n = target.width();
    // The column sums are needed only for the 4 x 4 way; otherwise both lists stay empty.
    std::vector<uint32_t> rbs(plan.fullX ? xs.size() : 0), gs(plan.fullX ? xs.size() : 0);
    const uchar *rows[Halftone_Samples] = {};
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const auto &ry = ys[size_t(y - target.top())];
        // dst has to be a 32-bit image too, since its line is written as QRgb. The pointer is
        // moved to the target's left edge, so out[x] and xs[x] belong to the same column.
        auto *out = reinterpret_cast<QRgb *>(dst.scanLine(y)) + target.left();
        // The columns are judged once for the whole plan, the rows one by one, as blocks of uneven
        // height can give a row fewer samples than its neighbours.
        if (plan.fullX && ry[0] == Halftone_Samples) {
            std::fill(rbs.begin(), rbs.end(), 0u);
            std::fill(gs.begin(), gs.end(), 0u);
            for (int j = 1; j <= Halftone_Samples; ++j)
                addRow16(rowOf(ry[size_t(j)]), xs, rbs.data(), gs.data());
            // 16 samples: the rounded mean is a shift.
            for (int x = 0; x < n; ++x) {
                // Adding 8 before shifting by 4 rounds to the nearest: a sum of 1000 gives 1008 >>
                // 4 = 63 for the mean of 62.5. Shifting rb by 16 leaves the red sum, masking its
                // low half the blue one.
                const uint32_t rb = rbs[size_t(x)], g = gs[size_t(x)];
                out[x] = qRgb(int(((rb >> 16) + 8) >> 4), int((g + 8) >> 4), int(((rb & 0xFFFFu) + 8) >> 4));
            }
        } else {
            // blockMean reads rows[ry[j]]: the block's rows at their own places.
            Samples local = ry;
            for (int j = 1; j <= ry[0]; ++j) {
                rows[j - 1] = src.constScanLine(ry[size_t(j)]);
                local[size_t(j)] = j - 1;
            }
            for (int x = 0; x < n; ++x)
                out[x] = blockMean(xs[size_t(x)], local, rows);
        }
    }
}

// Paints black what of `old` lies outside `keep` (both within img).
void blackOutside(QImage &img, const QRect &old, const QRect &keep)
{
    // Clipping comes first, so every line and column written below lies inside the image even if
    // old was kept from another size.
    const QRect o = old.intersected(img.rect());
    if (o.isEmpty())
        return;
    const QRgb black = qRgb(0, 0, 0);
    for (int y = o.top(); y <= o.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        // Lines that keep does not touch are cleared over the whole width of old; the others only
        // at the two sides.
        if (keep.isEmpty() || y < keep.top() || y > keep.bottom()) {
            std::fill(line + o.left(), line + o.right() + 1, black);
            continue;
        }
        // With old on columns 10 to 89 and keep on 20 to 69, this clears 10 to 19 and the next
        // step 70 to 89. The min and max stop a strip at the edge of old when keep lies wholly to
        // one side of it. QRect::right() is the last column itself, hence the + 1 for the end that
        // std::fill leaves out.
        if (o.left() < keep.left())
            std::fill(line + o.left(), line + std::min(o.right() + 1, keep.left()), black);
        if (o.right() > keep.right())
            std::fill(line + std::max(o.left(), keep.right() + 1), line + o.right() + 1, black);
    }
}

} // namespace

// ---- the preview box ---------------------------------------------------------------

struct NoticePreview::HalftonePlan {
    // Kept in a struct of its own because HalftoneSamples belongs to the unnamed namespace above
    // and cannot be named in the class declaration.
    HalftoneSamples samples;
};

NoticePreview::NoticePreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PicDeom"));
    // Tells Qt that paintEvent covers every pixel, so the background is not cleared first;
    // paintEvent must therefore go on filling the whole box.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined here, where HalftonePlan is complete; plan_ owns one and needs the full type to delete
// it.
NoticePreview::~NoticePreview() = default;

// The function is asked anew at each drawing. Without one, Live_Place of the notice state decides.
void NoticePreview::setVerticalPlace(std::function<int()> place)
{
    verticalPlace_ = std::move(place);
}

// The order counts: the working page, the file counts and the window's state columns are all
// written before the item is drawn, and the window's image is read only after that. The result
// stays in picture_, so paintEvent can show it again without another drawing. An error ends in the
// warning box, and what was written into the layout until then stays there.
void NoticePreview::LIST_UpDn_Print()
{
    // While the system plays nothing of the screens is touched: the box
    // keeps its picture until the first edit after play stops.
    if (sys().Play_State != 0)
        return;
    trapped([this] {
        NoticeState &n = notice();
        const int16_t s = n.Live_Screen;
        const int16_t p = n.Live_NoticePage;
        const int16_t w = n.Live_Win;
        const int16_t f = n.Live_File;
        LayoutState &lay = qm::layout();

        // The working page over the screen's notice page.
        PageRecord &rec = lay.Page_Rec(p, s);
        copyPage(rec, n.Live_Page);
        // The layout's count is raised but not lowered: with 3 windows there and 2 on the working
        // page it stays 3. The file counts of the working page's own windows are overwritten in
        // the loop that follows, which stops at WinSlots.
        lay.Page_WinCount(p, s) = std::max<int16_t>(lay.Page_WinCount(p, s), n.Live_WinCount);
        for (int k = 0; k < n.Live_WinCount && k < WinSlots; ++k)
            lay.Win_FileCount(k, p, s) = n.Live_FileCount[size_t(k)];

        // The same slot number picks the window's controls and its state text, so both must be
        // looked up with it.
        const int16_t L = QM_Global_Page_Slot(1, s, p);
        WinContainer *box = Win_Controls(w, L, s).WinBox;
        // Without the play-out window there is no image to copy. The throw leaves picture_ as it
        // was and the box goes on showing the last preview.
        if (!box)
            throw std::runtime_error(text(Text_NoControls).toStdString());

        QString &state = play::Win_State(w, L, s);
        // The state is a text of fixed columns. It is brought to 100 characters before columns 1
        // to 4 and 9 to 11 are written below.
        if (state.size() < 100)
            state = fixedWidth(state, 100);
        // Set to 2 by a change of font, size or boldness. It works once: the layout columns of the
        // item go back to 0000, the notice to its first page, and the mark to 0, so typing
        // afterwards keeps the page.
        if (n.Live_Relayout > 0) {
            setColumns(rec.FileInfo(itemSlot(f, w)), 31, 4, QStringLiteral("0000"));
            n.Live_TextPage = 1;
            setColumns(state, 1, 4, QString::number(n.Live_TextPage).rightJustified(4, u'0'));
            n.Live_Relayout = 0;
        }
        // The drawing sees the notice state 10 (a preview), and it is 0
        // again afterwards, also when the drawing throws.
        struct Previewing {
            // The guard is a local of the whole lambda, so the state stays 10 through the copying
            // below and not just for the drawing call.
            int16_t &value;
            explicit Previewing(int16_t &v) : value(v) { value = 10; }
            ~Previewing() { value = 0; }
        } previewing(play::Screen_NoticeState(s));
        // The page number stands twice, four digits wide and three digits wide, and the remainder
        // keeps it within its columns: page 7 gives 0007 and 007, page 1234 gives 1234 and 234.
        setColumns(state, 1, 4, QString::number(n.Live_TextPage % 10000).rightJustified(4, u'0'));
        setColumns(state, 9, 3, QString::number(n.Live_TextPage % 1000).rightJustified(3, u'0'));
        int16_t mode = 0;
        QM_Program_Item_Draw(s, p, w, f, mode);

        const int sw = box->width();
        const int sh = box->height();
        const mainwin::ScreenRecord &screen = mainwin::cfg().Screen_Rec.at(s);
        // The panel's list decides when its function is set, so the place can change without
        // anything stored in the item.
        const int vertical = verticalPlace_ ? verticalPlace_() : int(n.Live_Place);
        const NoticePreviewRect r =
            NoticePreview_Rect(width(), height(), screen.Width, screen.Height, sw, sh, vertical);

        // The box is black but for the copy: a picture kept from the last
        // preview is black already outside the last copy, so only what of
        // that copy the new one does not cover is cleared.
        const QSize size(std::max(1, width()), std::max(1, height()));
        const QRect to(r.x, r.y, r.width, r.height);
        QRect before = painted_;
        // A new size, or no picture yet, starts from an all-black one. painted_ is emptied with
        // it, since nothing of the last copy is left to clear, and before is widened so that the
        // whole box is painted again.
        if (picture_.size() != size || picture_.format() != QImage::Format_RGB32) {
            picture_ = QImage(size, QImage::Format_RGB32);
            picture_.fill(Qt::black);
            painted_ = QRect();
            before = picture_.rect();
        }
        const QRect target = halftoneTarget(picture_, to, box->image());
        blackOutside(picture_, painted_, target);
        if (!plan_)
            plan_ = std::make_unique<HalftonePlan>();
        halftoneCopy(picture_, to, box->image(), plan_->samples);
        // painted_ is the part really written, cut to the picture; copyRect_ keeps the full
        // rectangle, which may reach beyond it.
        painted_ = target;
        copyRect_ = to;
        ++drawCount_;
        // Only what changed is painted again.
        const QRect changed = before.united(target);
        if (!changed.isEmpty())
            update(changed);
    });
}

// This image lies over the preview and does not alter picture_; a null image takes it away again.
void NoticePreview::ImageShow_Set(const QImage &image)
{
    imageShow_ = image;
    update();
}

void NoticePreview::ImageShow_Place(const QRect &place)
{
    imageShowPlace_ = place;
    update();
}

void NoticePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // picture_ has the size the box had at the last drawing. After the box has grown, the area
    // beyond it stays black until LIST_UpDn_Print makes a larger one; resizing alone only
    // repaints.
    p.fillRect(rect(), Qt::black);
    if (!picture_.isNull())
        p.drawImage(QPoint(0, 0), picture_);
    if (!imageShow_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // An empty place stretches the image over the whole box.
        p.drawImage(imageShowPlace_.isEmpty() ? rect() : imageShowPlace_, imageShow_);
    }
}

void NoticePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

// ---- the text panel --------------------------------------------------------------------

NoticeTextPanel::NoticeTextPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NoticeText"));
    build();
}

NoticeTextPanel::~NoticeTextPanel() = default;

// The signals are connected before captions() fills the lists, so that filling already sends them;
// captions() holds Sys_Loading at 0 to keep the guarded handlers quiet. The default colour picker,
// file chooser and menu popup are set here too and can be replaced later by the setters.
void NoticeTextPanel::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);

    // ToolbarOpt: clear, import, export, font name and size, styles, alignment.
    toolbarOpt_ = new QToolBar(this);
    toolbarOpt_->setObjectName(QStringLiteral("ToolbarOpt"));
    toolbarOpt_->setIconSize(QSize(20, 20));
    // n ties together the button's object name, its place in optButtons_ and the case in
    // ToolbarOpt_ButtonClick. captions() and fill() go by the same numbers, so a button cannot be
    // renumbered here alone. The number 4 is not given out.
    auto optButton = [this](int n, const QIcon &icon, bool checkable) {
        auto *b = new QToolButton(toolbarOpt_);
        b->setObjectName(QStringLiteral("ToolbarOpt%1").arg(n));
        b->setIcon(icon);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        toolbarOpt_->addWidget(b);
        optButtons_[size_t(n)] = b;
        // clicked comes from a click and not from setChecked(), which is why the tool bar handlers
        // need no test of Sys_Loading when fill() sets the buttons.
        connect(b, &QToolButton::clicked, this, [this, n] { ToolbarOpt_ButtonClick(n); });
    };
    optButton(1, fileIcon(1), false);
    optButton(2, fileIcon(2), false);
    optButton(3, fileIcon(3), false);
    toolbarOpt_->addSeparator();
    comboWordFont_ = new QComboBox(toolbarOpt_);
    comboWordFont_->setObjectName(QStringLiteral("ComboWordFont"));
    comboWordFont_->setEditable(true);
    // A typed name is used but does not become an entry of the list.
    comboWordFont_->setInsertPolicy(QComboBox::NoInsert);
    comboWordFont_->addItems(QFontDatabase::families());
    comboWordFont_->setMinimumContentsLength(10);
    comboWordFont_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    toolbarOpt_->addWidget(comboWordFont_);
    comboWordSize_ = new QComboBox(toolbarOpt_);
    comboWordSize_->setObjectName(QStringLiteral("ComboWordSize"));
    comboWordSize_->setEditable(true);
    comboWordSize_->setInsertPolicy(QComboBox::NoInsert);
    comboWordSize_->setMinimumContentsLength(6);
    comboWordSize_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    toolbarOpt_->addWidget(comboWordSize_);
    // activated is sent for the user's pick and not for setCurrentIndex() or setEditText(), so
    // filling the box does not store anything. Return in the edit line covers names typed by hand.
    connect(comboWordFont_, &QComboBox::activated, this, [this](int) { ComboWordFont_Click(); });
    connect(comboWordFont_->lineEdit(), &QLineEdit::returnPressed, this, [this] { ComboWordFont_Click(); });
    connect(comboWordSize_, &QComboBox::activated, this, [this](int) { ComboWordSize_Click(); });
    connect(comboWordSize_->lineEdit(), &QLineEdit::returnPressed, this, [this] { ComboWordSize_Click(); });
    toolbarOpt_->addSeparator();
    optButton(5, letterIcon(QStringLiteral("B"), true, false, false), true);
    optButton(6, letterIcon(QStringLiteral("I"), false, true, false), true);
    optButton(7, letterIcon(QStringLiteral("U"), false, false, true), true);
    toolbarOpt_->addSeparator();
    optButton(8, alignIcon(0), true);
    // The buttons run left, centre, right, while the stored values are 0, 2, 1 in that order; 9
    // therefore takes picture 2 and 10 picture 1.
    optButton(9, alignIcon(2), true);
    optButton(10, alignIcon(1), true);
    column->addWidget(toolbarOpt_);

    // ToolbarNext: colours, shadow, background picture, pages, the effect frame.
    toolbarNext_ = new QToolBar(this);
    toolbarNext_->setObjectName(QStringLiteral("ToolbarNext"));
    toolbarNext_->setIconSize(QSize(20, 20));
    auto nextButton = [this](int n, const QIcon &icon) {
        auto *b = new QToolButton(toolbarNext_);
        b->setObjectName(QStringLiteral("ToolbarNext%1").arg(n));
        b->setIcon(icon);
        b->setAutoRaise(true);
        toolbarNext_->addWidget(b);
        nextButtons_[size_t(n)] = b;
        connect(b, &QToolButton::clicked, this, [this, n] { ToolbarNext_ButtonClick(n); });
    };
    nextButton(1, colorIcon(QStringLiteral("▦"), QColor(0, 0, 128)));
    nextButton(2, colorIcon(QStringLiteral("A"), QColor(255, 0, 0)));
    nextButton(3, colorIcon(QStringLiteral("A"), QColor(255, 200, 0)));
    nextButton(4, shadowIcon(Image_ShadowOff));
    toolbarNext_->addSeparator();
    nextButton(6, symbolIcon(QStringLiteral("▣")));
    toolbarNext_->addSeparator();
    nextButton(8, symbolIcon(QStringLiteral("◀")));
    nextButton(9, symbolIcon(QStringLiteral("▶")));
    toolbarNext_->addSeparator();
    nextButton(11, symbolIcon(QStringLiteral("☰")));
    column->addWidget(toolbarNext_);

    textWord_ = new QTextEdit(this);
    textWord_->setObjectName(QStringLiteral("TextWord"));
    // Pasted text arrives without its formatting, since FileText holds plain text only.
    textWord_->setAcceptRichText(false);
    textWord_->setLineWrapMode(QTextEdit::WidgetWidth);
    {
        QFont f = textWord_->font();
        f.setPointSize(12);
        textWord_->setFont(f);
    }
    column->addWidget(textWord_, 1);
    // Also sent when TextWord_SetText replaces the text. That is how clearing or importing reaches
    // the item and the preview.
    connect(textWord_, &QTextEdit::textChanged, this, [this] { TextWord_Change(); });

    // The effect frame FrameModeShow(0), hidden until button 11 shows it.
    frameModeShow_ = new QFrame(this);
    frameModeShow_->setObjectName(QStringLiteral("FrameModeShow0"));
    frameModeShow_->setFrameShape(QFrame::StyledPanel);
    frameModeShow_->setAutoFillBackground(true);
    frameModeShow_->setGeometry(4, 50, 236, 190);
    toolbarModeMove_ = new QToolBar(frameModeShow_);
    toolbarModeMove_->setObjectName(QStringLiteral("ToolbarMode_Move"));
    toolbarModeMove_->setGeometry(6, 6, 224, 26);
    const int widths[3] = {90, 50, 40};
    // Each effect button is a pair, a face with the caption and a narrow arrow beside it. Both
    // carry the same number b, but they lead to different handlers.
    for (int b = 1; b <= 3; ++b) {
        auto *face = new QToolButton(toolbarModeMove_);
        face->setObjectName(QStringLiteral("ToolbarMode_Move%1").arg(b));
        face->setMinimumWidth(widths[b - 1]);
        face->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolbarModeMove_->addWidget(face);
        auto *arrow = new QToolButton(toolbarModeMove_);
        arrow->setObjectName(QStringLiteral("ToolbarMode_Move%1Arrow").arg(b));
        arrow->setArrowType(Qt::DownArrow);
        arrow->setFixedWidth(14);
        toolbarModeMove_->addWidget(arrow);
        moveButtons_[size_t(b)] = face;
        moveArrows_[size_t(b)] = arrow;
        connect(face, &QToolButton::clicked, this, [this, b] { ToolbarMode_Move_ButtonClick(b); });
        connect(arrow, &QToolButton::clicked, this, [this, b] { ToolbarMode_Move_ButtonDropDown(b); });
    }
    // Speed (label 7), pixels (8), count (6), stay (3).
    const int labelNo[4] = {7, 8, 6, 3};
    for (int i = 0; i < 4; ++i) {
        labelMode_[size_t(i)] = new QLabel(frameModeShow_);
        labelMode_[size_t(i)]->setObjectName(QStringLiteral("LabelNo%1").arg(labelNo[i]));
        // The rows stand 28 pixels apart, at 40, 68, 96 and 124; the place list follows at 152,
        // still inside the frame's height of 190.
        labelMode_[size_t(i)]->setGeometry(8, 40 + i * 28, 70, 22);
        auto *c = new QComboBox(frameModeShow_);
        c->setObjectName(QStringLiteral("ComboMode%1").arg(i));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setGeometry(80, 40 + i * 28, 148, 22);
        comboMode_[size_t(i)] = c;
        // This signal comes for each typed character, for a pick and for changes by code alike, so
        // ComboMode_Click has to test Sys_Loading itself.
        connect(c, &QComboBox::currentTextChanged, this, [this, i](const QString &) { ComboMode_Click(i); });
    }
    comboModeNo_ = new QComboBox(frameModeShow_);
    comboModeNo_->setObjectName(QStringLiteral("ComboModeNo0"));
    comboModeNo_->setGeometry(80, 40 + 4 * 28, 148, 22);
    // Live_Place follows the list whether the user or code changes it. The -1 that is sent when
    // the list is cleared is passed over and leaves the last place standing.
    connect(comboModeNo_, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0 && index <= 2)
            notice().Live_Place = int16_t(index);
    });
    frameModeShow_->hide();

    // The picker works on copies, which go back into c only when it returns true; after a
    // cancelled choice c still holds the stored colour.
    colorPicker_ = [](ColorPick &c) {
        int32_t value = c.Color_Value, mode = c.Color_Mode, show = c.Color_Show, check = c.Color_Check;
        if (!editor::color::QM_Edit_Color_Pick(value, mode, show, check, c.Color_Flag))
            return false;
        c.Color_Value = value;
        c.Color_Mode = mode;
        c.Color_Show = show;
        c.Color_Check = check;
        return true;
    };
    fileChooser_ = [this](int16_t mark) {
        const QString filter = text(728) + QStringLiteral(" (*.txt *.ini)");
        // Mark 2 opens and any other mark saves, the same numbers as in OpenFile_Do. A cancelled
        // dialog gives an empty path, on which OpenFile_Do changes nothing.
        if (mark == 2)
            return QFileDialog::getOpenFileName(this, text(726), QString(), filter, nullptr,
                                                QFileDialog::ReadOnly);
        // The save dialog asks before an existing file is replaced.
        return QFileDialog::getSaveFileName(this, text(727), QString(), filter);
    };
    menuPopup_ = [this](const QString &array, const QPoint &at) {
        if (menus_)
            mainwin::Menu_ForNotice_Popup(*menus_, array, at);
    };

    captions();
}

QIcon NoticeTextPanel::shadowIcon(int image)
{
    return letterIcon(QStringLiteral("A"), true, false, false, image == Image_ShadowOn);
}

void NoticeTextPanel::setPreview(NoticePreview *preview)
{
    preview_ = preview;
    // The preview may outlive the panel. The QPointer turns null when the panel is deleted, and
    // the place is then taken from the notice state.
    if (preview_)
        preview_->setVerticalPlace([panel = QPointer<NoticeTextPanel>(this)] {
            return panel ? panel->verticalPlace() : int(notice().Live_Place);
        });
}

void NoticeTextPanel::setMenus(qm::mainwin::Menus *menus)
{
    menus_ = menus;
}

// Unlike the setters below, this one takes an empty function too: OpenFile_Do then does the work
// itself.
void NoticeTextPanel::setOpenFile(std::function<void(int16_t)> openFile)
{
    openFile_ = std::move(openFile);
}

void NoticeTextPanel::setColorPicker(std::function<bool(ColorPick &)> picker)
{
    // An empty function is ignored, so the default set in build() stays in use.
    if (picker)
        colorPicker_ = std::move(picker);
}

void NoticeTextPanel::setFileChooser(std::function<QString(int16_t mark)> chooser)
{
    if (chooser)
        fileChooser_ = std::move(chooser);
}

void NoticeTextPanel::setMenuPopup(std::function<void(const QString &array, const QPoint &at)> popup)
{
    if (popup)
        menuPopup_ = std::move(popup);
}

void NoticeTextPanel::OpenFile_Do(int16_t mark)
{
    if (openFile_) {
        openFile_(mark);
        return;
    }
    trapped([this, mark] {
        switch (mark) {
        case 1:
            // The change signal of the text box does the rest: TextWord_Change stores the empty
            // text and draws the preview.
            TextWord_SetText(QString());
            break;
        case 2: {
            const QString path = fileChooser_(2);
            if (path.isEmpty())
                return;
            const NoticeTextRead r = NoticeText_Read(path);
            if (!r.ok)
                throw std::runtime_error(r.error.toStdString());
            // Reached only after a successful read, so a failed import leaves item and box as they
            // were. The page is set before the text, because putting the text into the box can
            // draw the preview at once. FileText is written directly as well, as an unchanged box
            // sends no signal.
            notice().Live_TextPage = 1;
            Live_Item().FileText = r.text;
            TextWord_SetText(r.text);
            break;
        }
        case 3: {
            const QString path = fileChooser_(3);
            if (path.isEmpty())
                return;
            // What is written is the text in the box, with CR LF between lines, and not the item's
            // stored copy.
            const NoticeTextWrite r = NoticeText_Write(path, TextWord_Text());
            if (!r.ok)
                throw std::runtime_error(r.error.toStdString());
            break;
        }
        default:
            break;
        }
    });
}

void NoticeTextPanel::captions()
{
    // Clearing and refilling the lists changes their texts. Without the flag at 0 ComboMode_Click
    // would store those passing values in the item.
    LoadingHeld loading;
    const std::pair<int, int32_t> optTips[] = {{1, 702}, {2, 703}, {3, 704}, {5, 707}, {6, 708},
                                               {7, 709}, {8, 710}, {9, 711}, {10, 712}};
    for (const auto &[b, n] : optTips)
        optButtons_[size_t(b)]->setToolTip(text(n));
    comboWordFont_->setToolTip(text(705));
    comboWordSize_->setToolTip(text(706));
    const std::pair<int, int32_t> nextTips[] = {{1, 716}, {2, 718}, {3, 720}, {4, 721},
                                                {6, 722}, {8, 189}, {9, 190}, {11, 756}};
    for (const auto &[b, n] : nextTips)
        nextButtons_[size_t(b)]->setToolTip(text(n));

    const int32_t labelTexts[4] = {527, 555, 556, 550};
    for (int i = 0; i < 4; ++i) {
        labelMode_[size_t(i)]->setText(text(labelTexts[i]));
        // The presets of the property tool window's effect frame.
        const QString was = comboMode_[size_t(i)]->currentText();
        comboMode_[size_t(i)]->clear();
        comboMode_[size_t(i)]->addItems(editor::OptMode_List(editor::OptCtl::ComboMode, int16_t(i)));
        comboMode_[size_t(i)]->setEditText(was);
    }

    const editor::OptModeTexts t = editor::OptMode_Texts();
    // Button 1 is left out: its face shows the caption of the item's own effect, which fill() or
    // Move_InMode sets.
    for (int b = 2; b <= 3; ++b) {
        const QString s = t.get(QStringLiteral("ToolbarMode_Move%1").arg(b));
        moveButtons_[size_t(b)]->setText(s);
        moveButtons_[size_t(b)]->setToolTip(s);
    }

    comboModeNo_->clear();
    // An entry's index is the place itself, 0 to 2, as it goes into Live_Place and
    // verticalPlace(), so the order of the three texts must not change.
    comboModeNo_->addItems({text(763), text(764), text(765)});

    comboWordSize_->clear();
    comboWordSize_->addItems(NoticeSize_List());

    const QString family = lang().Sys_FontName;
    if (!family.isEmpty()) {
        QFont f = textWord_->font();
        f.setFamily(family);
        textWord_->setFont(f);
        comboWordFont_->setEditText(family);
    }
}

void NoticeTextPanel::fill()
{
    // The window's filling holds the flag at 0 around all of its panels and
    // sets it to -1 at its end; alone, the flag is -1 afterwards as before.
    LoadingHeld loading;
    ItemTexts &T = Live_T();
    // Font name and size: a failure is passed over.
    try {
        const QString name = NoticeFont_Name(T.FileFont);
        comboWordFont_->setEditText(name);
        QFont f = textWord_->font();
        f.setFamily(name);
        textWord_->setFont(f);
    } catch (const std::exception &) {
    }
    try {
        const NoticeSizeShown shown = NoticeSize_Shown(T.FileFont);
        // An entry outside the list means that the stored size is not one of the presets; it is
        // then shown as typed text.
        if (shown.entry >= 0 && shown.entry < comboWordSize_->count())
            comboWordSize_->setCurrentIndex(shown.entry);
        else
            comboWordSize_->setEditText(shown.text);
    } catch (const std::exception &) {
    }
    // From here an error ends the filling in the warning box.
    trapped([this, &T] {
        TextWord_SetText(T.FileText);
        setShadowImage(NoticeShadow_On(T.FileFont) ? Image_ShadowOn : Image_ShadowOff);
        nextButtons_[6]->setToolTip(text(722));
        for (int b = 5; b <= 7; ++b)
            optButtons_[size_t(b)]->setChecked(NoticeStyle_On(T.FileFont, b));
        const int a = NoticeAlign_Of(T.FileFont);
        setTextAlignment(a);
        for (int b = 8; b <= 10; ++b)
            optButtons_[size_t(b)]->setChecked(NoticeAlign_Button(a) == b);
        for (int i = 0; i < 4; ++i)
            comboMode_[size_t(i)]->setEditText(NoticeMode_Shown(T.FileMove, i));
        // The list signals only a real change of index, so Live_Place is set beside it for the
        // case that the list already stood there. Every filling starts with the bottom place,
        // whatever was chosen for the item before.
        comboModeNo_->setCurrentIndex(Live_PlaceBottom);
        notice().Live_Place = Live_PlaceBottom;
        if (menus_) {
            const int code = NoticeEffect_Code(T.FileMove);
            // Comes last because a code without a menu entry throws: by then text, styles,
            // alignment and effect values are filled in. The message shows the code with four
            // digits, 7 as 0007. Without menus the face keeps its old caption.
            const std::optional<QString> caption = NoticeEffect_Caption(code, menuCaptions(menus_));
            if (!caption)
                throw std::runtime_error(
                    text(Text_NoEffect).arg(code, 4, 10, QLatin1Char('0')).toStdString());
            moveButtons_[1]->setText(*caption);
            moveButtons_[1]->setToolTip(*caption);
        }
    });
}

QString NoticeTextPanel::TextWord_Text() const
{
    // Paragraphs are the lines (CR LF between them); a line separator inside
    // a paragraph is a lone LF of the stored text.
    // One pass over the text, which is returned as it is when none of them
    // occurs.
    const QString raw = textWord_->document()->toRawText();
    const QChar *b = raw.constData(), *e = b + raw.size();
    const QChar *c = b;
    while (c != e && *c != QChar::ParagraphSeparator && *c != QChar::LineSeparator && *c != QChar::Nbsp)
        ++c;
    if (c == e)
        return raw;
    QString s;
    // Each paragraph end grows by one character, from one to CR LF. The 64 is only room to spare;
    // a text with more lines makes the string grow.
    s.reserve(raw.size() + 64);
    s.append(b, c - b);
    for (; c != e; ++c) {
        if (*c == QChar::ParagraphSeparator)
            s += QStringLiteral("\r\n");
        else if (*c == QChar::LineSeparator)
            s += QLatin1Char('\n');
        else if (*c == QChar::Nbsp)
            s += QLatin1Char(' ');
        else
            s += *c;
    }
    return s;
}

void NoticeTextPanel::TextWord_SetText(const QString &value)
{
    // CR LF and a lone CR end a line; a lone LF stays inside its line.
    QString s;
    s.reserve(value.size());
    // A, CR LF, B, LF, C becomes two paragraphs, the second with a line separator between B and C,
    // and TextWord_Text gives the same text back. A lone CR comes back as CR LF. The LF after a CR
    // is skipped, or the pair would count as two breaks.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\r') {
            s += QChar::ParagraphSeparator;
            if (i + 1 < value.size() && value.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            s += QChar::LineSeparator;
        } else {
            s += c;
        }
    }
    // setPlainText() would send the cursor to the start and empty the undo list even for the same
    // text, so an equal text is left alone. No change signal is sent then, and callers cannot
    // count on one.
    if (s == textWord_->document()->toRawText())
        return;
    textWord_->setPlainText(s);
}

int NoticeTextPanel::verticalPlace() const
{
    const int i = comboModeNo_->currentIndex();
    // Without a selected entry the index is -1, and the bottom place is used.
    return i >= 0 && i <= 2 ? i : int(Live_PlaceBottom);
}

QComboBox *NoticeTextPanel::ComboMode(int index) const
{
    return index >= 0 && index < 4 ? comboMode_[size_t(index)] : nullptr;
}

QToolButton *NoticeTextPanel::optButton(int n) const
{
    // A number outside the array gives null; so do the other three look-ups by number for theirs.
    return n >= 0 && n < int(optButtons_.size()) ? optButtons_[size_t(n)] : nullptr;
}

QToolButton *NoticeTextPanel::nextButton(int n) const
{
    return n >= 0 && n < int(nextButtons_.size()) ? nextButtons_[size_t(n)] : nullptr;
}

QToolButton *NoticeTextPanel::moveButton(int n) const
{
    return n >= 0 && n < int(moveButtons_.size()) ? moveButtons_[size_t(n)] : nullptr;
}

QToolButton *NoticeTextPanel::moveArrow(int n) const
{
    return n >= 0 && n < int(moveArrows_.size()) ? moveArrows_[size_t(n)] : nullptr;
}

void NoticeTextPanel::setShadowImage(int image)
{
    // The picture's number is also the panel's record of the switch: ToolbarNext_ButtonClick reads
    // it to find out which way to turn.
    shadowImage_ = image;
    nextButtons_[4]->setIcon(shadowIcon(image));
}

void NoticeTextPanel::setTextAlignment(int a)
{
    QTextDocument *doc = textWord_->document();
    // The present option is read and changed, not made new, so its other settings stay. It holds
    // for the document as a whole, for paragraphs typed later too.
    QTextOption o = doc->defaultTextOption();
    o.setAlignment(qtAlignment(a));
    doc->setDefaultTextOption(o);
}

int NoticeTextPanel::textAlignment() const
{
    return storedAlignment(textWord_->document()->defaultTextOption().alignment());
}

void NoticeTextPanel::preview()
{
    if (preview_)
        preview_->LIST_UpDn_Print();
}

// ---- handlers --------------------------------------------------------------------------

void NoticeTextPanel::TextWord_Change()
{
    if (!ready())
        return;
    // The item is written before the preview is asked for, so the drawing has the new text. The
    // item is looked up at each call and no reference to it is kept between edits.
    Live_Item().FileText = TextWord_Text();
    preview();
    textWord_->setFocus();
}

void NoticeTextPanel::ComboWordFont_Click()
{
    if (!ready())
        return;
    trapped([this] {
        const QString name = comboWordFont_->currentText();
        NoticeFont_Store(Live_Item().FileFont, name);
        QFont f = textWord_->font();
        f.setFamily(name);
        textWord_->setFont(f);
        // The next drawing starts again at page 1. While the system plays, preview() returns
        // without drawing, and the mark waits for the first drawing after play has stopped.
        notice().Live_Relayout = 2;
        preview();
        comboWordFont_->setFocus();
    });
}

void NoticeTextPanel::ComboWordSize_Click()
{
    if (!ready())
        return;
    trapped([this] {
        const NoticeSizeChoice c = NoticeSize_Store(Live_Item().FileFont, comboWordSize_->currentText());
        if (c.putBack) {
            // The inner braces end Loading before the preview and the focus change, which then run
            // with the flag at -1 again.
            Loading loading;
            comboWordSize_->setEditText(QStringLiteral("12"));
        }
        notice().Live_Relayout = 2;
        preview();
        comboWordSize_->setFocus();
    });
}

void NoticeTextPanel::ToolbarOpt_ButtonClick(int button)
{
    if (button >= 1 && button <= 3) {
        OpenFile_Do(int16_t(button));
        return;
    }
    if (button < 5 || button > 10)
        return;
    trapped([this, button] {
        ItemTexts &item = Live_Item();
        if (button <= 7) {
            // Qt switches a checkable button before it sends clicked, so isChecked() is already
            // the new state. Of the three styles only bold, button 5, also sends the notice back
            // to its first page.
            NoticeStyle_Store(item.FileFont, button, optButtons_[size_t(button)]->isChecked());
            if (button == 5)
                notice().Live_Relayout = 2;
        } else if (const std::optional<int> a = NoticeAlign_FromButton(button)) {
            NoticeAlign_Store(item.FileFont, *a);
            {
                Loading loading;
                setTextAlignment(*a);
            }
            // The three buttons can be checked independently, so a second click on the centre
            // button would switch it off though the text is still centred. Setting all three from
            // the text's real alignment switches it on again.
            QM__PlayLive_Align_Sync();
        }
        preview();
    });
}

void NoticeTextPanel::QM__PlayLive_Align_Sync()
{
    Loading loading;
    trapped([this] {
        const int a = textAlignment();
        optButtons_[8]->setChecked(a == 0);
        optButtons_[9]->setChecked(a == 2);
        optButtons_[10]->setChecked(a == 1);
    });
}

void NoticeTextPanel::ToolbarNext_ButtonClick(int button)
{
    trapped([this, button] {
        switch (button) {
        // Buttons 1, 2 and 3 stand for the colour indexes 2, 0 and 1 that NoticeColor_Read and
        // NoticeColor_Write take.
        case 1:
            SSCmdWordColor_Click(2);
            break;
        case 2:
            SSCmdWordColor_Click(0);
            break;
        case 3:
            SSCmdWordColor_Click(1);
            break;
        case 4:
            // The picture changes before the value is stored, and QM__PlayLive_Shadow_Set stores
            // nothing while Sys_Loading is 0.
            if (shadowImage_ == Image_ShadowOff) {
                setShadowImage(Image_ShadowOn);
                QM__PlayLive_Shadow_Set(1);
            } else {
                setShadowImage(Image_ShadowOff);
                QM__PlayLive_Shadow_Set(0);
            }
            break;
        case 11:
            // isHidden() tells the frame's own state, even while the panel around it is not on the
            // screen; isVisible() would then be false either way. The frame is in no layout and
            // lies over the text box, so it is raised when shown.
            if (frameModeShow_->isHidden()) {
                frameModeShow_->show();
                frameModeShow_->raise();
            } else {
                frameModeShow_->hide();
            }
            break;
        default:
            break;
        }
    });
}

void NoticeTextPanel::SSCmdWordColor_Click(int index)
{
    trapped([this, index] {
        ItemTexts &item = Live_Item();
        const std::optional<NoticeColor> stored = NoticeColor_Read(item.FileFont, item.FileInfo, index);
        if (!stored)
            return;
        ColorPick pick;
        pick.Color_Value = int32_t(stored->value);
        pick.Color_Mode = stored->mode;
        pick.Color_Show = stored->show;
        pick.Color_Check = stored->check;
        // The flag only goes in: it tells the picker about plainOnly and is not read back.
        pick.Color_Flag = stored->plainOnly ? 1 : 0;
        // The picker runs the event loop: the item is found again afterwards.
        if (!colorPicker_ || !colorPicker_(pick))
            return;
        // Starts from the stored colour, so that fields the picker does not return, such as
        // plainOnly, keep their value.
        NoticeColor chosen = *stored;
        chosen.value = uint32_t(pick.Color_Value);
        chosen.mode = pick.Color_Mode;
        chosen.show = pick.Color_Show;
        chosen.check = pick.Color_Check;
        ItemTexts &after = Live_Item();
        NoticeColor_Write(after.FileFont, after.FileInfo, index, chosen);
        // A reference, so the comparison below sees the kind as it is after the preview has been
        // drawn. For 07, 08 and 09 the focus is not moved to the text box.
        const QString &kind = qm::layout().Cur_FileKind;
        preview();
        if (kind != QLatin1String("07") && kind != QLatin1String("08") && kind != QLatin1String("09"))
            textWord_->setFocus();
    });
}

void NoticeTextPanel::QM__PlayLive_Shadow_Set(int16_t on)
{
    if (!ready())
        return;
    trapped([this, on] {
        NoticeShadow_Store(Live_Item().FileFont, on != 0);
        preview();
        textWord_->setFocus();
    });
}

void NoticeTextPanel::ComboMode_Click(int index)
{
    if (!ready())
        return;
    NoticeState &n = notice();
    // Live_Win is tested before it is used as an index, and a window without files has no item to
    // store into.
    if (n.Live_Win < 0 || n.Live_Win >= WinSlots || n.Live_FileCount[size_t(n.Live_Win)] < 1)
        return;
    QComboBox *c = ComboMode(index);
    if (!c)
        return;
    // Only stores; unlike the font and style handlers it does not ask for a new preview.
    trapped([c, index] { NoticeMode_Store(Live_Item().FileMove, index, c->currentText()); });
}

// At 15 twips to the pixel, 150 and 550 become 10 and 37 pixels, 36.67 being rounded up. The
// result is a screen position, as a popup menu needs.
QPoint NoticeTextPanel::menuPlace(int dx, int dy) const
{
    // Offsets in twips from the effect tool bar's top left.
    return toolbarModeMove_->mapToGlobal(QPoint(int(std::lround(dx / 15.0)), int(std::lround(dy / 15.0))));
}

// Only opens the menu. The choice comes back later through the hooks of NoticeText_Install to
// Move_InMode or Move_DemoMode.
void NoticeTextPanel::ToolbarMode_Move_ButtonClick(int button)
{
    if (button == 1)
        menuPopup_(QStringLiteral("I_EDIT_IN"), menuPlace(150, 550));
    else if (button == 2)
        menuPopup_(QStringLiteral("I_EDIT_ADD"), menuPlace(150, 1100));
}

void NoticeTextPanel::ToolbarMode_Move_ButtonDropDown(int button)
{
    if (button == 1) {
        trapped([this] {
            const int code = NoticeEffect_Code(Live_Item().FileMove);
            const int family = code / 100;
            const int entry = code % 100;
            QString array = QStringLiteral("I_EDIT_IN");
            // The code is family * 100 + entry: 305 opens the submenu of family 3. Only code 0,
            // with no effect chosen, opens the whole effect menu. Without menus the submenu's name
            // is made from the family number instead.
            if (family != 0 || entry != 0) {
                array = menus_ ? menus_->submenuOf(QStringLiteral("I_EDIT_IN"), family)
                               : QStringLiteral("I_EDIT_IN%1").arg(family);
                if (array.isEmpty())
                    return;
            }
            menuPopup_(array, menuPlace(1050, 550));
            if (menus_ && family != 0)
                menus_->setVisible(QStringLiteral("I_EDIT_IN"), family, true);
        });
    } else if (button == 2) {
        menuPopup_(QStringLiteral("I_EDIT_ADD"), menuPlace(1050, 1100));
    }
    // Button 3, the exit effect: the main window has no exit-effect entries.
}

// Called with a menu choice, not with the stored value; the face is renamed and the item changed
// together, so the two agree without another fill().
void NoticeTextPanel::Move_InMode(int16_t code, const QString &caption)
{
    moveButtons_[1]->setText(caption);
    moveButtons_[1]->setToolTip(caption);
    NoticeEffect_Store(Live_Item().FileMove, code);
}

void NoticeTextPanel::Move_DemoMode(int16_t code, const QString &caption)
{
    moveButtons_[2]->setText(caption);
    moveButtons_[2]->setToolTip(caption);
    NoticeDemo_Store(Live_Item().FileMove, code);
}

// The panel is asked for at each menu choice and not kept, so it may be made or deleted after this
// call. While there is none, the code is still stored in the working item, and the next fill()
// shows its caption.
void NoticeText_Install(std::function<NoticeTextPanel *()> panel)
{
    mainwin::MenuCmdHooks &h = mainwin::menuCmdHooks();
    h.Move_InMode = [panel](int16_t code, const QString &caption) {
        if (NoticeTextPanel *p = panel ? panel() : nullptr)
            p->Move_InMode(code, caption);
        else
            NoticeEffect_Store(Live_Item().FileMove, code);
    };
    h.Move_DemoMode = [panel](int16_t code, const QString &caption) {
        if (NoticeTextPanel *p = panel ? panel() : nullptr)
            p->Move_DemoMode(code, caption);
        else
            NoticeDemo_Store(Live_Item().FileMove, code);
    };
}

} // namespace qm::consoles
