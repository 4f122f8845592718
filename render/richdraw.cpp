#include "render/richdraw.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/fonts.h"
#include "render/itemdraw.h"
#include "render/rtf/rtf.h"
#include "render/textdraw.h"
#include "render/transblt.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textfields.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegion>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

namespace qm {

namespace {

// Lines and pictures wider or higher than this are not drawn (a stored
// window cannot be larger).
constexpr int32_t MaxSide = 32767;

// The layout measures at 96 pixels per inch whatever the display says, so
// that a page holds the same text on every machine. The document of the item
// drawn last is kept with its lines, so that its next page, or the same
// page again, is drawn without reading and laying it out again, and a
// changed text (the editor stores every change) replaces only the
// paragraphs that changed, so that only those are laid out again.
struct RtfWork {
    QImage device;                      // the measuring device (declared first: it outlives the document)
    std::unique_ptr<QTextDocument> doc; // the rich text of the item drawn last
    rtf::ReadMemo memo;                 // what the RTF reader put into it
    QString text;                       // its expanded text
    std::vector<RtfLine> lines;         // its lines at linesWidth
    double linesWidth = -1;
    double lastWidth = -1;   // the width the document before it was laid out at
    uint64_t generation = 0; // counts the texts read into doc
    // The page of doc drawn into the work picture last, and the work
    // picture's contents key right after: while both hold, the work picture
    // still shows that page and it is not drawn again.
    struct Drawn {
        const QTextDocument *doc = nullptr;
        uint64_t generation = 0;
        int32_t start = 0, end = 0, aw = 0, ls = 0, mx = 0, my = 0, fillWidth = 0, fillHeight = 0;
        int32_t drawWidth = 0, workWidth = 0, workHeight = 0;
        double zoom = 0;
        ColorRef back = 0;
        QRegion clip; // the work picture's
        bool operator==(const Drawn &) const = default;
    };
    Drawn drawn;
    qint64 drawnKey = 0;
    // The lines of that page, where they were drawn, and all lines of doc
    // then; the blocks the text's last change replaced (generation - 1 to
    // generation). Lines a change left alone keep their rows.
    struct DrawnLine {
        RtfLine line;
        int32_t y = 0, rows = 0, from = 0; // its rows of the work picture, from document row `from`
    };
    std::vector<DrawnLine> drawnLines;
    std::vector<RtfLine> drawnAll;
    rtf::ReadChange change;
    std::vector<int32_t> drawnRights; // its bands' right ends (transparentCopy)
    // What is known of the picture the page is copied into (all background
    // once its colour is set, then the page's bands) and of the work
    // picture: from column right[y] on, row y holds nothing but `colour`,
    // while the picture's contents key is still `key`.
    struct Inked {
        const PictureBox *box = nullptr;
        qint64 key = 0;
        ColorRef colour = 0;
        std::vector<int32_t> right;
    };
    Inked inked;
    Inked workInked;
    RtfWork() : device(1, 1, QImage::Format_RGB32)
    {
        device.setDotsPerMeterX(3780);
        device.setDotsPerMeterY(3780);
    }
};

RtfWork &rtfWork()
{
    return ctx().get<RtfWork>();
}

// The reader's options for a rich text item: the document's fonts drawn in
// the families that stand in for them here.
rtf::ReadOptions readOptions()
{
    rtf::ReadOptions o;
    o.fontFamily = [](const QString &name) { return fontFamilyFor(name); };
    return o;
}

void useLayoutDevice(QTextDocument &doc)
{
    RtfWork &w = rtfWork();
    if (doc.documentLayout()->paintDevice() != &w.device)
        doc.documentLayout()->setPaintDevice(&w.device);
}

// The measuring device, no margin and the width: each of them lays the whole
// document out again when it changes, so they are set while the document is
// still empty and the text is laid out once, when it is read.
void setUpLayout(QTextDocument &doc, double width)
{
    useLayoutDevice(doc);
    doc.setDocumentMargin(0);
    if (doc.pageSize() != QSizeF(width, -1))
        doc.setTextWidth(width);
}

// The lines of the document at a width, from the kept ones when the
// document is the one kept and was laid out at that width.
std::vector<RtfLine> linesAt(QTextDocument &doc, double width)
{
    RtfWork &w = rtfWork();
    if (&doc != w.doc.get())
        return Rtf_Lines(doc, width);
    if (w.linesWidth != width) {
        w.lines = Rtf_Lines(doc, width);
        w.linesWidth = width;
    }
    return w.lines;
}

int32_t clampSide(double v)
{
    if (!(v > 0))
        return 0;
    return v > MaxSide ? MaxSide : int32_t(v);
}

int32_t numberAt(const QString &s, int col, int len)
{
    const double v = std::nearbyint(textValue(columns(s, col, len)));
    if (!(v > -2147483648.0 && v < 2147483647.0))
        return 0;
    return int32_t(v);
}

// Document rows from..from+rows of one line of the document at the given
// width, drawn at (x, y) of a picture that shows the background there, cut
// to `columns` columns.
void drawLine(QPainter &p, QTextDocument &doc, const RtfLine &line, int32_t width, int32_t from, int32_t rows,
              int32_t x, int32_t y, int32_t columns)
{
    const double top = from;
    p.save();
    p.translate(x, y - top);
    QAbstractTextDocumentLayout::PaintContext pc;
    pc.clip = QRectF(0, top, width, rows);
    pc.palette.setColor(QPalette::Text, Qt::black);
    p.setClipRect(QRectF(0, top, std::min(columns, width), rows));
    // The glyphs of a block are kept once shaped, so that the next drawing
    // of its lines does not shape them again.
    for (QTextBlock b = doc.findBlock(line.start); b.isValid() && b.position() <= line.end; b = b.next()) {
        if (b.layout() && !b.layout()->cacheEnabled())
            b.layout()->setCacheEnabled(true);
        if (b.position() + b.length() > line.end)
            break;
    }
    doc.documentLayout()->draw(&p, pc);
    p.restore();
}

// The same rows drawn on their own into a picture of the given width.
QImage renderLine(QTextDocument &doc, const RtfLine &line, int32_t width, int32_t from, int32_t rows,
                  ColorRef back)
{
    QImage img(width, rows, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(rgbFromColorRef(back));
    QPainter p(&img);
    drawLine(p, doc, line, width, from, rows, 0, 0, width);
    return img;
}

// The lines whose boxes reach into document rows top..bottom: the text
// engine draws those alone there.
std::vector<const RtfLine *> linesIn(const std::vector<RtfLine> &lines, double top, double bottom,
                                     double tallest)
{
    std::vector<const RtfLine *> out;
    auto it = std::upper_bound(lines.begin(), lines.end(), bottom,
                               [](double v, const RtfLine &l) { return v < l.boxTop; });
    while (it != lines.begin()) {
        --it;
        if (it->boxTop < top - tallest)
            break;
        if (it->boxBottom >= top)
            out.push_back(&*it);
    }
    return out;
}

// The same line before and after the change: its block left alone, the same
// characters of it, in the same place.
bool sameLine(const RtfLine &was, const RtfLine &now, const rtf::ReadChange &c)
{
    int32_t block = was.block;
    if (block >= c.first + c.removed)
        block += c.added - c.removed;
    else if (block >= c.first)
        return false;
    return block == now.block && was.column == now.column && was.end - was.start == now.end - now.start &&
           was.top == now.top && was.height == now.height && was.boxTop == now.boxTop &&
           was.boxBottom == now.boxBottom;
}

// Whether the document rows top..bottom show what they showed before the
// change: the same lines reach into them.
bool sameRows(const std::vector<RtfLine> &was, const std::vector<RtfLine> &now, double top, double bottom,
              double tallest, const rtf::ReadChange &c)
{
    const std::vector<const RtfLine *> a = linesIn(was, top, bottom, tallest);
    const std::vector<const RtfLine *> b = linesIn(now, top, bottom, tallest);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameLine(*a[i], *b[i], c))
            return false;
    return true;
}

RtfWork::Inked *inkedOf(const PictureBox &box, ColorRef colour)
{
    RtfWork &w = rtfWork();
    RtfWork::Inked &k = w.workInked.box == &box ? w.workInked : w.inked;
    if (k.box != &box || k.key != box.image().cacheKey() || k.colour != colour ||
        int32_t(k.right.size()) != box.height())
        return nullptr;
    return &k;
}

// QM_Cap_TransparentBlt of a same-size rectangle, band of rows by band of
// rows, each cut at the right where its rows hold nothing but the background
// colour up to the rectangle's end: the same pixels as one transfer of the
// whole rectangle, without going through the empty width of a text that
// seldom fills its window pixel by pixel. The bands' right ends come from
// `rights` when it holds them (the same source drawn the same), else from
// what is known of the source (RtfWork::inked), else they are looked for
// (and kept in `rights`). What the copy puts into the target is noted there
// when the target is the picture known.
void transparentCopy(PictureBox &dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const PictureBox &src,
                     int32_t sx, int32_t sy, ColorRef key, std::vector<int32_t> *rights = nullptr)
{
    const QImage &img = src.image();
    const QRect area = QRect(sx, sy, std::max(w, 0), std::max(h, 0)).intersected(img.rect());
    if (w <= 0 || h <= 0 || area.isEmpty() || !dst.clip().isEmpty() || &dst == &src ||
        (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)) {
        QM_Cap_TransparentBlt(dst, dx, dy, w, h, src, sx, sy, w, h, key);
        return;
    }
    constexpr int32_t BandRows = 16, Step = 64;
    const int32_t bands = (area.height() + BandRows - 1) / BandRows;
    const bool known = rights && int32_t(rights->size()) == bands;
    if (rights && !known)
        rights->assign(size_t(bands), -1); // -1: to be looked for
    RtfWork::Inked *fromInked = known ? nullptr : inkedOf(src, key);
    RtfWork::Inked *toInked = inkedOf(dst, key);
    const bool plainCopy =
        img.format() == QImage::Format_RGB32 && dst.image().format() == QImage::Format_RGB32;
    // A pixel that differs from these in its alpha alone counts as drawn: the
    // transfer itself leaves it out.
    const int32_t end = area.right() + 1;
    std::vector<QRgb> background(size_t(end - area.left()), rgbFromColorRef(key));
    const auto empty = [&](int32_t top, int32_t rows, int32_t from, int32_t to) {
        for (int32_t y = top; y < top + rows; ++y)
            if (std::memcmp(reinterpret_cast<const QRgb *>(img.constScanLine(y)) + from, background.data(),
                            size_t(to - from) * sizeof(QRgb)) != 0)
                return false;
        return true;
    };
    // What is found of a source not known yet makes it known.
    RtfWork::Inked found;
    const bool noting = !known && !fromInked && !rights;
    if (noting) {
        found.box = &src;
        found.colour = key;
        found.right.assign(size_t(src.height()), src.width());
    }
    int32_t guess = end;
    for (int32_t band = 0; band < bands; ++band) {
        const int32_t top = area.top() + band * BandRows;
        const int32_t rows = std::min(BandRows, area.bottom() + 1 - top);
        int32_t right = end;
        if (known && (*rights)[size_t(band)] >= 0) {
            right = (*rights)[size_t(band)];
        } else if (fromInked) {
            right = area.left();
            for (int32_t y = top; y < top + rows; ++y)
                right = std::max(right, fromInked->right[size_t(y)]);
            right = std::min(right, end);
        } else {
            // Most bands end near where the band above ended.
            if (guess < end && empty(top, rows, guess, end))
                right = guess;
            while (right > area.left()) {
                const int32_t from = std::max(area.left(), right - Step);
                if (!empty(top, rows, from, right))
                    break;
                right = from;
            }
            if (rights)
                (*rights)[size_t(band)] = right;
            // Only a rectangle that reaches the source's right edge tells
            // where its rows end.
            if (noting && end == src.width())
                std::fill_n(found.right.begin() + top, rows, right);
            guess = std::min(end, right + Step);
        }
        if (right > area.left()) {
            const int32_t tx = dx + (area.left() - sx), ty = dy + (top - sy), cols = right - area.left();
            const int32_t y0 = std::max(ty, 0), y1 = std::min(ty + rows, dst.height());
            // Onto rows that hold the background alone from tx on, the
            // transfer is a plain copy (both pictures opaque).
            bool onBackground = toInked && plainCopy;
            for (int32_t y = y0; y < y1 && onBackground; ++y)
                onBackground = toInked->right[size_t(y)] <= tx;
            if (onBackground)
                dst.bitBlt(tx, ty, cols, rows, img, area.left(), top);
            else
                QM_Cap_TransparentBlt(dst, tx, ty, cols, rows, src, area.left(), top, cols, rows, key);
            if (toInked) {
                for (int32_t y = y0; y < y1; ++y)
                    toInked->right[size_t(y)] =
                        std::max(toInked->right[size_t(y)], std::min(tx + cols, dst.width()));
            }
        }
    }
    if (toInked)
        toInked->key = dst.image().cacheKey();
    if (noting) {
        found.key = src.image().cacheKey();
        rtfWork().inked = std::move(found);
    }
}

} // namespace

RichDrawState &richDraw()
{
    return ctx().get<RichDrawState>();
}

void Rtf_ReadText(const QString &text, QTextDocument &doc)
{
    doc.clear();
    const QByteArray bytes = cp::toAnsi(text);
    const RichDrawState &st = richDraw();
    if (st.Rtf_Read) {
        st.Rtf_Read(bytes, doc);
        return;
    }
    rtf::read(bytes, doc, readOptions());
}

std::vector<RtfLine> Rtf_Lines(QTextDocument &doc, double width)
{
    setUpLayout(doc, width);
    QAbstractTextDocumentLayout *lay = doc.documentLayout();
    // The layout runs in steps; its size finishes it, so that every block
    // has its lines before they are collected.
    const double docEnd = lay->documentSize().height();
    // A line takes up the room from the end of the line before it to the
    // start of the next (the room above its glyphs, its line spacing and
    // the last line's paragraph spacing belong to it).
    std::vector<QTextBlock> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.isVisible() && b.layout() && b.layout()->lineCount() > 0)
            blocks.push_back(b);
    }
    std::vector<RtfLine> lines;
    double prevEnd = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const QTextBlock &b = blocks[k];
        const QTextLayout *tl = b.layout();
        const double bt = lay->blockBoundingRect(b).top();
        const double nextTop = k + 1 < blocks.size() ? lay->blockBoundingRect(blocks[k + 1]).top() : docEnd;
        const double lead = tl->lineAt(0).y();
        const int n = tl->lineCount();
        for (int i = 0; i < n; ++i) {
            const QTextLine l = tl->lineAt(i);
            RtfLine r;
            r.start = b.position() + l.textStart();
            r.end = r.start + l.textLength();
            r.block = b.blockNumber();
            r.column = l.textStart();
            r.boxTop = tl->position().y() + l.y();
            r.boxBottom = r.boxTop + l.height();
            double end = i + 1 < n ? bt + tl->lineAt(i + 1).y() - lead : nextTop;
            end = std::max(end, bt + l.y() + l.height());
            r.top = prevEnd;
            r.height = std::max(0.0, end - prevEnd);
            prevEnd = std::max(prevEnd, end);
            lines.push_back(r);
        }
    }
    return lines;
}

RtfBand Rtf_GlyphBand(const RtfLine &line, int32_t rowsDone)
{
    // A box edge that reaches a quarter of a row or less into a row leaves
    // that row out: glyphs keep further than that inside their font's
    // ascent and descent.
    constexpr double Slack = 0.25;
    const auto row = [](double v) { return int32_t(std::clamp(v, -double(MaxSide), double(MaxSide))); };
    int32_t from = row(std::floor(line.boxTop + Slack));
    int32_t end = std::max(from, row(std::ceil(line.boxBottom - Slack)));
    if (rowsDone != NoRowsDone) {
        from = std::clamp(from, rowsDone, std::max(rowsDone, end));
        end = std::max(end, from);
    }
    return {from, std::min(end - from, MaxSide)};
}

std::vector<RtfPage> Rtf_Pages(const std::vector<RtfLine> &lines, double pageHeight, const RtfPageFit &fit)
{
    std::vector<RtfPage> pages;
    const size_t n = lines.size();
    // Rows a band takes on the target.
    const auto shown = [&](const RtfBand &b) {
        return fit.zoom != 1.0 ? nearestInt(fit.zoom * b.rows) : b.rows;
    };
    size_t i = 0;
    while (i < n) {
        double used = lines[i].height;
        RtfBand band = Rtf_GlyphBand(lines[i]);
        int64_t drawn = int64_t(std::max(fit.spacing, 0)) + shown(band);
        size_t j = i + 1;
        while (j < n && used + lines[j].height <= pageHeight + 1e-6) {
            const RtfBand next = Rtf_GlyphBand(lines[j], band.end());
            const int64_t more = drawn + fit.spacing + shown(next);
            if (fit.height >= 0 && more > fit.height)
                break;
            used += lines[j].height;
            drawn = more;
            band = next;
            ++j;
        }
        pages.push_back({lines[i].start, j < n ? lines[j].start : lines.back().end + 1});
        i = j;
    }
    return pages;
}

RtfPrintResult QM_ProPlay_Rtf_Print(RtfPrintJob &job)
{
    RtfPrintResult res;
    if (!job.doc || !job.target || !job.work)
        return res;
    QTextDocument &doc = *job.doc;
    const double zoom = job.zoom;
    if (!(zoom > 0))
        throw std::overflow_error("Division by zero");

    // Layout sizes.
    const int32_t mx = nearestInt(job.drawLeft / zoom);
    const int32_t my = nearestInt(job.drawTop / zoom);
    const int32_t ww = job.winWidth > 0 ? job.winWidth : job.screenWidth;
    const int32_t wh = job.winHeight > 0 ? job.winHeight : job.screenHeight;
    const int32_t aw = clampSide(ww - 2.0 * mx);
    const int32_t ah = clampSide(wh - 2.0 * my);
    const int32_t dh = nearestInt(ah * zoom);
    const int32_t dw = nearestInt(aw * zoom);
    const double boxH = double(int32_t(1.3 * ah)); // the layout surface is 1.3 times the area high
    const int32_t pw = std::min<int32_t>(aw, 2048);
    const int32_t ls = nearestInt(job.lineSpacing * zoom);

    // Paging, at the paging width.
    std::vector<RtfLine> lines = linesAt(doc, pw);
    rtfWork().lastWidth = pw;
    const std::vector<RtfPage> pages = Rtf_Pages(lines, boxH, {dh, zoom, ls});
    res.pages = std::clamp<int32_t>(int32_t(pages.size()), 1, 9999);
    const int32_t wanted = std::max(1, job.page);
    // A page beyond the last (a text that became shorter while its window
    // showed a later page) shows the last, whole.
    RtfPage range{0, 0};
    if (!pages.empty())
        range = pages[size_t(std::min<int32_t>(wanted, int32_t(pages.size())) - 1)];
    res.pageStart = range.start;

    // The lines are drawn at the full width.
    if (aw != pw)
        lines = linesAt(doc, aw);

    // Rendering, line by line.
    PictureBox &work = *job.work;
    if (work.width() < job.target->width() || work.height() < job.target->height())
        work.resize(std::max(work.width(), job.target->width()),
                    std::max(work.height(), job.target->height()));
    // The lines of the page and their bands, then the rows they take.
    size_t k = 0;
    while (k + 1 < lines.size() && lines[k + 1].start <= range.start)
        ++k;
    struct Shown {
        size_t line;
        RtfBand band;
        int32_t rows; // copy height on the target
    };
    std::vector<Shown> shown;
    if (aw > 0) {
        int32_t rowsDone = NoRowsDone;
        for (; k < lines.size(); ++k) {
            const RtfLine &line = lines[k];
            const RtfBand band = Rtf_GlyphBand(line, rowsDone);
            rowsDone = band.end();
            shown.push_back({k, band, zoom != 1.0 ? nearestInt(zoom * band.rows) : band.rows});
            if (k + 1 >= lines.size() || lines[k + 1].start <= line.start || lines[k + 1].start >= range.end)
                break;
        }
    }
    int32_t uh = my;
    int32_t lastBand = 0;
    for (const Shown &l : shown) {
        uh += l.rows + ls;
        lastBand = l.band.rows;
    }
    const int32_t x = mx;
    // Only the block that is copied needs the background.
    const int32_t fillWidth = std::max(dw, job.drawWidth),
                  fillHeight = std::max(0, uh - my + std::max(0, ls));
    RtfWork &w = rtfWork();
    RtfWork::Drawn drawn;
    if (&doc == w.doc.get()) {
        drawn = {&doc,
                 w.generation,
                 range.start,
                 range.end,
                 aw,
                 ls,
                 mx,
                 my,
                 fillWidth,
                 fillHeight,
                 job.drawWidth,
                 work.width(),
                 work.height(),
                 zoom,
                 job.backColor,
                 work.clip()};
    }
    if (!drawn.doc || !(drawn == w.drawn) || work.image().cacheKey() != w.drawnKey) {
        // At zoom 1 the lines are drawn straight into the work picture, on
        // the background just filled; else each is drawn on its own and
        // stretched there.
        const QImage &wi = work.image();
        const bool direct = zoom == 1.0 && job.drawWidth >= 0 && work.clip().isEmpty() &&
                            wi.format() == QImage::Format_RGB32 && wi.dotsPerMeterX() == 3780 &&
                            wi.dotsPerMeterY() == 3780;
        // Where each line goes: its rows of the work picture and of its band.
        struct Place {
            bool drawn = false;
            int32_t y = 0, srcRows = 0, dstRows = 0;
        };
        std::vector<Place> places(shown.size());
        {
            int32_t y = my + (ls > 0 ? ls : 0);
            for (size_t k = 0; k < shown.size(); ++k) {
                const Shown &l = shown[k];
                if (l.band.rows > 0 && l.rows > 0 && y < work.height()) {
                    // Only the band is drawn, and of a band taller than what is left
                    // of the work picture (a line of a tall picture) only what shows.
                    int32_t srcRows = l.band.rows, dstRows = l.rows;
                    const int32_t left = work.height() - y;
                    if (dstRows > left) {
                        srcRows = std::clamp<int32_t>(int32_t(std::ceil(left / zoom)), 1, l.band.rows);
                        dstRows = zoom != 1.0 ? nearestInt(zoom * srcRows) : srcRows;
                    }
                    places[k] = {true, y, srcRows, dstRows};
                }
                y += l.rows + ls;
            }
        }
        // After a change of the text, the lines of the page drawn before
        // that the change left alone, in the same rows, stay as they are.
        std::vector<char> kept(shown.size(), 0);
        bool partial = false;
        RtfWork::Drawn same = drawn;
        same.generation = w.drawn.generation;
        same.start = w.drawn.start;
        same.end = w.drawn.end;
        if (direct && drawn.doc && w.drawn.doc && ls >= 0 && !w.change.whole &&
            w.drawn.generation + 1 == w.generation && same == w.drawn &&
            work.image().cacheKey() == w.drawnKey) {
            // Lines are looked up by their boxes' tops, which go down the text.
            double tallest = 0;
            bool ordered = true;
            for (const std::vector<RtfLine> *all : {&w.drawnAll, &lines})
                for (size_t i = 0; i < all->size(); ++i) {
                    const RtfLine &l = (*all)[i];
                    tallest = std::max(tallest, l.boxBottom - l.boxTop);
                    ordered = ordered && (i == 0 || l.boxTop >= (*all)[i - 1].boxTop);
                }
            size_t j = 0;
            for (size_t k = 0; k < shown.size() && ordered; ++k) {
                const Place &at = places[k];
                if (!at.drawn)
                    continue;
                while (j < w.drawnLines.size() && w.drawnLines[j].y < at.y)
                    ++j;
                if (j >= w.drawnLines.size())
                    break;
                const RtfWork::DrawnLine &was = w.drawnLines[j];
                const RtfLine &now = lines[shown[k].line];
                const double top = shown[k].band.from;
                if (was.y == at.y && was.rows == at.srcRows && was.from == shown[k].band.from &&
                    sameLine(was.line, now, w.change) &&
                    sameRows(w.drawnAll, lines, top - 1, top + at.srcRows + 1, tallest, w.change)) {
                    kept[k] = 1;
                    partial = true;
                }
            }
        }
        std::vector<char> keptRow; // rows of the fill, from my
        if (partial) {
            keptRow.assign(size_t(std::max(fillHeight, 0)), 0);
            for (size_t k = 0; k < shown.size(); ++k)
                if (kept[k])
                    for (int32_t y = places[k].y; y < places[k].y + places[k].srcRows; ++y)
                        if (y - my >= 0 && y - my < fillHeight)
                            keptRow[size_t(y - my)] = 1;
        }
        const auto rowKept = [&](int32_t y) {
            return partial && y - my >= 0 && y - my < fillHeight && keptRow[size_t(y - my)];
        };
        w.drawn = {};
        // Of rows known to end in the background only the part before is filled.
        const RtfWork::Inked *before = inkedOf(work, job.backColor);
        if (before) {
            const int32_t y0 = std::max(my, 0), y1 = std::min(my + fillHeight, work.height());
            for (int32_t y = y0; y < y1;) {
                if (rowKept(y)) {
                    ++y;
                    continue;
                }
                const int32_t right = std::clamp(before->right[size_t(y)], mx, mx + fillWidth);
                int32_t next = y + 1;
                while (next < y1 && !rowKept(next) &&
                       std::clamp(before->right[size_t(next)], mx, mx + fillWidth) == right)
                    ++next;
                if (right > mx)
                    work.fillRect(mx, y, right - mx, next - y, job.backColor);
                y = next;
            }
            // (before is workInked itself: its other rows stay as they are)
        } else {
            // Nothing known of the work picture: all of the page is drawn.
            partial = false;
            std::fill(kept.begin(), kept.end(), 0);
            work.fillRect(mx, my, fillWidth, fillHeight, job.backColor);
            w.workInked.right.assign(size_t(work.height()), work.width());
        }
        w.workInked.box = nullptr; // complete once the page's bands are known
        if (partial) {
            // The bands of the first transfer that take lines drawn again are looked for again.
            constexpr int32_t BandRows = 16;
            for (size_t k = 0; k < shown.size(); ++k)
                if (places[k].drawn && !kept[k])
                    for (int32_t y = places[k].y; y < places[k].y + places[k].srcRows; ++y) {
                        const size_t band = size_t((y - my) / BandRows);
                        if (y >= my && band < w.drawnRights.size())
                            w.drawnRights[band] = -1;
                    }
        } else {
            w.drawnRights.clear();
        }
        QPainter p;
        if (direct && !shown.empty())
            p.begin(&work.image());
        w.drawnLines.clear();
        for (size_t k = 0; k < shown.size(); ++k) {
            const Shown &l = shown[k];
            const Place &at = places[k];
            if (!at.drawn)
                continue;
            if (direct)
                w.drawnLines.push_back({lines[l.line], at.y, at.srcRows, l.band.from});
            if (kept[k])
                continue;
            if (direct) {
                // Lines closer than their bands (a negative spacing)
                // cover the one above with their background.
                if (ls < 0)
                    p.fillRect(x, at.y, std::min(job.drawWidth, aw), at.srcRows,
                               QColor(rgbFromColorRef(job.backColor)));
                drawLine(p, doc, lines[l.line], aw, l.band.from, at.srcRows, x, at.y, job.drawWidth);
            } else {
                const QImage img = renderLine(doc, lines[l.line], aw, l.band.from, at.srcRows, job.backColor);
                if (zoom != 1.0)
                    work.stretchBlt(x, at.y, job.drawWidth, at.dstRows, img, 0, 0, aw, at.srcRows);
                else
                    work.bitBlt(x, at.y, std::min(job.drawWidth, aw), at.dstRows, img, 0, 0);
            }
        }
        if (p.isActive())
            p.end();
        if (direct && drawn.doc)
            w.drawnAll = lines;
        else
            w.drawnLines.clear();
        w.drawn = drawn;
        w.drawnKey = work.image().cacheKey();
    }
    res.usedHeight = uh;
    res.lastBand = lastBand;

    // Placing the page.
    int32_t top = my;
    if (job.vPlace == 1)
        top = my + dh - uh;
    else if (job.vPlace == 2)
        top = nearestInt(my + (dh - uh) * 0.5);
    job.target->setBackColor(job.backColor);
    // The target now holds the background alone.
    w.inked = {job.target, job.target->image().cacheKey(), job.backColor,
               std::vector<int32_t>(size_t(std::max(job.target->height(), 0)), 0)};
    if (dw > 0 && uh > 0) {
        transparentCopy(*job.target, mx, top, dw, uh, work, mx, my, job.backColor,
                        w.drawn.doc ? &w.drawnRights : nullptr);
        // The work picture's rows now end where the page's bands end (known
        // when the page reaches the picture's right edge).
        RtfWork::Inked &wk = w.workInked;
        const int32_t bandRows = 16;
        if (w.drawn.doc && !wk.box && mx >= 0 && my >= 0 && mx + dw == work.width() &&
            int32_t(wk.right.size()) == work.height() &&
            int32_t(w.drawnRights.size()) == (std::min(uh, work.height() - my) + bandRows - 1) / bandRows) {
            const int32_t fillEnd = std::min(my + fillHeight, work.height());
            for (int32_t y = my; y < fillEnd; ++y) {
                if (y < my + uh)
                    wk.right[size_t(y)] = w.drawnRights[size_t((y - my) / bandRows)];
                else
                    wk.right[size_t(y)] = wk.right[size_t(y)] <= mx + fillWidth ? mx : work.width();
            }
            wk.box = &work;
            wk.colour = job.backColor;
            wk.key = work.image().cacheKey();
        }
    }

    // The stage-text console's move-up step: without a step of its own, one
    // line of the text (the band of the last line drawn) and its spacing, at
    // every zoom.
    const QString moveMode = columns(job.consoleOptions, 23, 1);
    if (moveMode == u"2" || moveMode == u"3") {
        int32_t step = nearestInt(numberAt(job.consoleOptions, 24, 5) * zoom);
        if (step == 0)
            step = (job.kind == u"01" || job.kind == u"02") ? ls + lastBand : job.target->height();
        res.moveStep = step;
        res.moveStepSet = true;
    }
    return res;
}

} // namespace qm

using namespace qm;

namespace {

template <class T> T &cell(std::vector<WinLayerTable<T>> &table, int w, int layer, int s)
{
    return table.at(size_t(s)).at(size_t(layer)).at(size_t(w));
}

} // namespace

void QM_ProPlay_Rtf_Print_Picture(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                                  PictureBox &target, QTextDocument &doc)
{
    ScreenTables &t = screenTables();
    PageRecord &rec = layout().Page_Rec(page, screen);
    ItemTexts &it = rec.item(itemSlot(item, window));
    RtfPrintJob job;
    job.doc = &doc;
    job.target = &target;
    job.work = &renderState().PicPrint[0];
    job.zoom = sys().Play_Zoom;
    job.drawLeft = cell(t.Win_DrawLeft, window, layer, screen);
    job.drawTop = cell(t.Win_DrawTop, window, layer, screen);
    job.drawWidth = cell(t.Win_DrawWidth, window, layer, screen);
    job.winWidth = rec.WinWidth(window);
    job.winHeight = rec.WinHeight(window);
    const LayoutHooks &h = layoutHooks();
    if (h.Screen_Size) {
        const QSize size = h.Screen_Size(screen);
        job.screenWidth = size.width();
        job.screenHeight = size.height();
    }
    job.lineSpacing = numberAt(it.FileFont, 47, 4);
    job.vPlace = numberAt(it.FileFont, 46, 1);
    job.page = numberAt(cell(t.Win_State, window, layer, screen), 1, 4);
    job.backColor = itemDraw().Play_ClearColor;
    job.kind = cell(t.Win_Kind, window, layer, screen);
    job.consoleOptions = textDraw().Opt_TextConsole;
    const RtfPrintResult r = QM_ProPlay_Rtf_Print(job);
    fillTo(it.FileInfo, 34);
    setColumns(it.FileInfo, 31, 4, zeroPadded(r.pages, 4));
    screenRender(screen).Layer_PageStart.at(size_t(layer)) = r.pageStart;
    if (r.moveStepSet)
        textDraw().Text_LineStep = int16_t(std::clamp<int32_t>(r.moveStep, -32768, 32767));
}

void QM_Program_Item_Rtf(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                         int16_t &flag)
{
    ItemDrawState &st = itemDraw();
    try {
        ScreenTables &t = screenTables();
        WinControlSet &set = Win_Controls(window, layer, screen);
        WinPlay &wp = Win_Play(window, layer, screen);
        ScreenRender &sr = screenRender(screen);
        SysGlobals &g = sys();
        // 1. The target by the flag.
        PictureBox *target =
            flag == 1 ? static_cast<PictureBox *>(set.WinPicBox) : static_cast<PictureBox *>(set.WinBox);
        if (!target || !set.WinPicBox)
            throw std::runtime_error("Object variable or With block variable not set");
        const int32_t left = cell(t.Win_DrawLeft, window, layer, screen);
        const int32_t top = cell(t.Win_DrawTop, window, layer, screen);
        const int32_t width = cell(t.Win_DrawWidth, window, layer, screen);
        const int32_t height = cell(t.Win_DrawHeight, window, layer, screen);
        const bool playing = Screen_Playing(screen) > 0;
        // 2.
        if (playing)
            sr.Screen_RtfReload = -1;
        // 3. The item's colour; a negative value counts as black.
        PageRecord &rec = layout().Page_Rec(page, screen);
        ItemTexts &it = rec.item(itemSlot(item, window));
        ColorRef clear = colourValue(columns(it.FileInfo, 4, 8));
        if (clear < 0)
            clear = 0;
        st.Play_ClearColor = clear;
        // 4., 5. The editor takes the unexpanded text.
        const QString text = it.FileText;
        if (sr.Screen_RtfReload != 0) {
            sr.Screen_RtfReload = 0;
            const RichDrawState &rd = richDraw();
            if (g.Play_State == 0 && rd.Editor_Load) {
                g.Sys_Loading = 0;
                rd.Editor_Load(screen, text);
                g.Sys_Loading = -1;
            }
        }
        // 6. The fields, then the rich text.
        QString expanded = QStringLiteral("02") + text;
        QM_ProPlay_Text_Tag_Deal(screen, expanded, fieldNow(), QString());
        RtfWork &rw = rtfWork();
        if (!rw.doc || rw.text != expanded) {
            rw.linesWidth = -1;
            rw.text.clear();
            ++rw.generation;
            const bool ownReader = !richDraw().Rtf_Read;
            if (!rw.doc || !ownReader) {
                rw.memo.clear();
                rw.doc = std::make_unique<QTextDocument>();
                rw.doc->setUndoRedoEnabled(false);
                // Most likely at the width the text before it was drawn at.
                setUpLayout(*rw.doc, rw.lastWidth);
            }
            if (ownReader)
                rtf::update(cp::toAnsi(expanded), *rw.doc, rw.memo, readOptions());
            else
                Rtf_ReadText(expanded, *rw.doc);
            rw.change = ownReader ? rw.memo.lastChange() : rtf::ReadChange();
            rw.text = expanded;
        }
        QTextDocument &doc = *rw.doc;
        // 7.
        QString &state = cell(t.Win_State, window, layer, screen);
        fillTo(state, 100);
        const int32_t shown = std::max(1, numberAt(state, 1, 4));
        sr.Layer_PageStart.at(size_t(layer)) = 0;
        // 8. Drawing.
        if (playing) {
            QM_ProPlay_Rtf_Print_Picture(screen, layer, page, window, item, *target, doc);
        } else {
            PictureBox &inner = *set.WinPicBox;
            QM_ProPlay_Rtf_Print_Picture(screen, layer, page, window, item, inner, doc);
            if (&inner != target && width > 0 && height > 0)
                transparentCopy(*target, left, top, width, height, inner, left, top, clear);
        }
        // 9.
        const int32_t pages = std::max(1, numberAt(it.FileInfo, 31, 4));
        // 10. The page state while playing.
        if (playing && wp.Win_FileState == 1) {
            if (shown < pages) {
                wp.Win_FileState = 2;
                setColumns(state, 1, 4, zeroPadded(shown + 1, 4));
            } else {
                wp.Win_FileState = 3;
                setColumns(state, 13, 1, QStringLiteral("1"));
                if (cell(t.Win_Kind, window, layer, screen) == u"03" && columns(state, 12, 1) != u"1") {
                    wp.Win_FileState = 2;
                    setColumns(state, 1, 4, QStringLiteral("0001"));
                }
            }
        }
        // 11. The editor's page indicator.
        if (!playing && richDraw().Editor_PageShown)
            richDraw().Editor_PageShown(shown, pages);
    } catch (const std::exception &e) {
        st.Item_DrawError = 1;
        Item_ErrorBox(window, QString::fromUtf8(e.what()));
    } catch (...) {
        st.Item_DrawError = 1;
        Item_ErrorBox(window, QString());
    }
}

void QM_ProPlay_Rtf_BackColor(QTextCursor &selection, ColorRef colour)
{
    QTextCharFormat f;
    f.setBackground(QColor::fromRgb(rgbFromColorRef(colour)));
    selection.mergeCharFormat(f);
}
