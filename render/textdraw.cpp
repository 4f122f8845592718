#include "render/textdraw.h"

#include "layout/attrcols.h"
#include "platform/context.h"
#include "render/clockdraw.h"
#include "render/clockface.h"
#include "render/transblt.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/textfields.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

TextDrawState &textDraw()
{
    return ctx().get<TextDrawState>();
}

namespace {

constexpr QChar LF = QChar(10);
constexpr QChar CR = QChar(13);

// A number field of an attribute string as a whole number (Val, rounded
// halves to even, kept within 32 bits).
int32_t numberField(const QString &s)
{
    const double v = roundHalfEven(textValue(s));
    if (!(v > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (!(v < std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// A position in whole pixels, halves to even, kept far outside any picture
// when it lies beyond the 32-bit range.
int pixel(double v)
{
    return int(std::nearbyint(std::clamp(v, -1073741824.0, 1073741824.0)));
}

int32_t clamp32(int64_t v)
{
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The character loop. Names follow the working values of the drawing.
class TextLayout {
public:
    TextLayout(const QString &text, const TextLayoutParams &params, const TextGlyphs &glyphs)
        : text_(text), sp_(params), g_(glyphs), n_(int32_t(text.size()))
    {
    }

    TextLayoutResult run()
    {
        const int dir = sp_.direction;
        const QSize a = g_.measure(u'A');
        LineMaxW = a.width();
        LineMaxH = a.height();
        if (dir == Text_RightVertical || dir == Text_RightHorizontal)
            PenX = sp_.areaW;
        if (sp_.rebuildTable)
            res_.pageStarts = {1, 0};

        for (i_ = 1; i_ <= n_ && !stopped_; ++i_) {
            // A. Carriage returns are skipped.
            ch_ = text_.at(i_ - 1);
            if (ch_ == CR)
                continue;
            lastCh_ = ch_;
            // B. Measure; a line feed counts as "A".
            const QSize s = g_.measure(ch_ == LF ? QChar(u'A') : ch_);
            CharW = s.width();
            CharH = s.height();
            PrevMaxW = LineMaxW;
            PrevMaxH = LineMaxH;
            LineMaxW = std::max(LineMaxW, CharW);
            LineMaxH = std::max(LineMaxH, CharH);
            // C. Place the character. A word that does not fit the rest of
            // the line but fits a line of its own starts the next line; a
            // blank hangs at the end of its line.
            if (ch_ == LF || (ch_ != u' ' && (lineEndsBefore() || wordStartsNextLine()))) {
                Broken = 1;
                if (dir == Text_LeftVertical || dir == Text_RightVertical)
                    LineMaxW = PrevMaxW;
                else
                    LineMaxH = PrevMaxH;
                wrapped_ = ch_ != LF;
                if (!LineText.isEmpty() && sp_.shownPage == PagesDone + 1)
                    drawLine();
                wrapped_ = false;
                steps(Step::E);
                continue;
            }
            join();
            LineText += ch_;
            if (pageFull()) {
                Overflow = 2;
                steps(Step::F);
                continue;
            }
            if (i_ == n_) {
                if (sp_.shownPage == PagesDone + 1)
                    drawLine();
                steps(Step::E);
            }
        }
        // H.
        res_.blockW = clamp32(std::min<int64_t>(BlockW, sp_.areaW));
        res_.blockH = clamp32(std::min<int64_t>(BlockH, sp_.areaH));
        res_.pagesDone = PagesDone;
        res_.breakPos = BreakPos;
        res_.lineMaxH = LineMaxH;
        res_.broken = Broken == 1;
        res_.lastLineFeed = lastCh_ == LF;
        return res_;
    }

private:
    enum class Step { E, F, G, Next };

    bool lineEndsBefore() const
    {
        switch (sp_.direction) {
        case Text_LeftVertical:
        case Text_RightVertical:
            return PenY >= CharH && PenY + CharH > sp_.areaH;
        case Text_RightHorizontal:
            return PenX < sp_.areaW && PenX - CharW < 0;
        default:
            return PenX >= CharW && PenX + CharW > sp_.areaW;
        }
    }

    // Characters after which a line may end: a blank, and the characters
    // of the Chinese, Japanese and Korean scripts (and their punctuation),
    // which break anywhere. Every other character belongs to a word.
    static bool breaksAnywhere(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xA960 && u <= 0xA97F) ||
               (u >= 0xAC00 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
               (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
    }
    static bool inWord(QChar c) { return c != u' ' && c != LF && c != CR && !breaksAnywhere(c); }

    // The extent along the line of the word that starts at character i_
    // (from 1), character gaps between its characters included.
    int64_t wordExtent() const
    {
        const bool vertical = sp_.direction == Text_LeftVertical || sp_.direction == Text_RightVertical;
        int64_t extent = 0;
        for (int32_t k = i_; k <= n_; ++k) {
            const QChar c = text_.at(k - 1);
            if (!inWord(c))
                break;
            const QSize s = g_.measure(c);
            if (k > i_)
                extent += sp_.charGap;
            extent += vertical ? s.height() : s.width();
        }
        return extent;
    }

    // True at the first character of a word that does not fit the rest of a
    // line holding something already, but fits an empty line. A word longer
    // than a line breaks where the line ends.
    bool wordStartsNextLine() const
    {
        if (LineText.isEmpty() || !inWord(ch_) || (i_ > 1 && inWord(text_.at(i_ - 2))))
            return false;
        const int64_t extent = wordExtent();
        int64_t room = 0, whole = 0;
        switch (sp_.direction) {
        case Text_LeftVertical:
        case Text_RightVertical:
            room = sp_.areaH - PenY;
            whole = sp_.areaH;
            break;
        case Text_RightHorizontal:
            room = PenX;
            whole = sp_.areaW;
            break;
        default:
            room = sp_.areaW - PenX;
            whole = sp_.areaW;
            break;
        }
        return extent > room && extent <= whole;
    }

    // The extent of the blanks that end LineText (with their gaps): a line
    // ended by the wrap is aligned without them.
    int64_t trailingBlanks() const
    {
        int64_t extent = 0;
        for (qsizetype k = LineText.size(); k > 0 && LineText.at(k - 1) == u' '; --k) {
            const QSize s = g_.measure(u' ');
            const bool vertical = sp_.direction == Text_LeftVertical || sp_.direction == Text_RightVertical;
            extent += (vertical ? s.height() : s.width()) + sp_.charGap;
        }
        return extent;
    }

    void join()
    {
        switch (sp_.direction) {
        case Text_LeftVertical:
        case Text_RightVertical:
            PenY = PenY + CharH + sp_.charGap;
            break;
        case Text_RightHorizontal:
            PenX = PenX - CharW - sp_.charGap;
            break;
        default:
            PenX = PenX + CharW + sp_.charGap;
            break;
        }
    }

    bool pageFull() const
    {
        switch (sp_.direction) {
        case Text_LeftVertical:
            return PenX + CharW > sp_.areaW && PenX >= CharW;
        case Text_RightVertical:
            return PenX - CharW < 0 && PenX < sp_.areaW;
        default:
            return PenY + CharH > sp_.areaH && PenY >= CharH;
        }
    }

    // D. Prints LineText.
    void drawLine()
    {
        const int dir = sp_.direction;
        const int32_t L = sp_.left, T = sp_.top, W = sp_.areaW;
        const int32_t gap = sp_.charGap;
        double x = L, y = T;
        double lineRight = 0;
        // The pen without the blanks that hang at the end of a wrapped line.
        const int64_t trail = wrapped_ ? trailingBlanks() : 0;
        const bool vertical = dir == Text_LeftVertical || dir == Text_RightVertical;
        const int64_t penX = vertical ? PenX : dir == Text_RightHorizontal ? PenX + trail : PenX - trail;
        const int64_t penY = vertical ? PenY - trail : PenY;
        if (vertical) {
            y = T;
        } else if (dir == Text_RightHorizontal) {
            y = T + penY;
            // The right end of the line, inside the drawing rectangle.
            if (sp_.hAlign == Align_Right)
                lineRight = L + W;
            else if (sp_.hAlign == Align_Centre)
                lineRight = L + std::nearbyint(W - (penX + gap) / 2.0);
            else
                lineRight = L + W - (penX + gap);
        } else {
            y = T + penY;
            if (sp_.hAlign == Align_Right)
                x = L + W - penX + gap;
            else if (sp_.hAlign == Align_Centre)
                x = L + (W - penX + gap) / 2.0;
            else
                x = L;
        }
        for (const QChar c : LineText) {
            const QSize s = g_.measure(c);
            const int cw = s.width(), chh = s.height();
            if (dir == Text_LeftVertical)
                x = L + penX + (LineMaxW - cw) / 2.0;
            else if (dir == Text_RightVertical)
                x = L + penX - LineMaxW + (LineMaxW - cw) / 2.0;
            else if (dir == Text_RightHorizontal)
                x = lineRight - cw;
            const int drawX = pixel(x), drawY = pixel(y);
            g_.print(c, drawX, drawY);
            if (dir == Text_LeftVertical || dir == Text_RightVertical) {
                y = drawY + chh + gap;
            } else if (dir == Text_RightHorizontal) {
                lineRight = drawX - gap;
                y = drawY;
            } else {
                x = drawX + cw + gap;
                y = drawY;
            }
        }
        if (dir == Text_LeftVertical || dir == Text_RightVertical)
            BlockH = std::max(BlockH, penY);
        else if (dir == Text_RightHorizontal)
            BlockW = std::max(BlockW, W - penX);
        else
            BlockW = std::max(BlockW, penX);
    }

    // E. Ends the line and places the first character of the next one.
    void lineEnd()
    {
        const int dir = sp_.direction;
        if (i_ == n_)
            PrevMaxW = LineMaxW;
        if (dir == Text_LeftVertical)
            PenX = PenX + PrevMaxW + sp_.lineGap;
        else if (dir == Text_RightVertical)
            PenX = PenX - PrevMaxW - sp_.lineGap;
        else
            PenY = PenY + PrevMaxH + sp_.lineGap;
        if (ch_ != LF) {
            LineText = QString(ch_);
            FirstGap = sp_.charGap;
            LineMaxW = CharW;
            LineMaxH = CharH;
        } else {
            LineText.clear();
            FirstGap = 0;
            if (dir == Text_LeftVertical || dir == Text_RightVertical)
                LineMaxH = 0;
            else
                LineMaxW = 0;
        }
        CharW = LineMaxW;
        CharH = LineMaxH;
        Overflow = 0;
        switch (dir) {
        case Text_LeftVertical:
            PenY = CharH + FirstGap;
            if (PenX + CharW > sp_.areaW)
                Overflow = 1;
            break;
        case Text_RightVertical:
            PenY = CharH + FirstGap;
            if (PenX - CharW < 0)
                Overflow = 1;
            break;
        case Text_RightHorizontal:
            PenX = sp_.areaW - CharW - FirstGap;
            if (PenY + CharH > sp_.areaH)
                Overflow = 1;
            break;
        default:
            PenX = CharW + FirstGap;
            if (PenY + CharH > sp_.areaH)
                Overflow = 1;
            break;
        }
    }

    // G2. A page end when the line does not fit; true when the scan stops here.
    bool pageEnd()
    {
        if (Overflow <= 0)
            return false;
        const int dir = sp_.direction;
        ++PagesDone;
        if (sp_.shownPage == PagesDone) {
            if (dir == Text_LeftVertical)
                BlockW = PenX - sp_.lineGap;
            else if (dir == Text_RightVertical)
                BlockW = sp_.areaW - PenX + sp_.lineGap;
            if (dir == Text_LeftVertical || dir == Text_RightVertical)
                BlockH = BlockH - sp_.charGap;
            else
                BlockH = PenY - sp_.lineGap;
        }
        if (dir == Text_LeftVertical)
            PenX = 0;
        else if (dir == Text_RightVertical)
            PenX = sp_.areaW;
        else
            PenY = 0;
        if (sp_.shownPage == PagesDone && sp_.stopAtShownPage)
            return true;
        if (sp_.rebuildTable) {
            res_.pageStarts.resize(size_t(PagesDone) + 1);
            res_.pageStarts[size_t(PagesDone)] = BreakPos;
        }
        return false;
    }

    // Steps E, F and G from the given one, until the loop goes on with the
    // next character or stops. Each pass through F either ends in G or
    // clears Broken, so this runs a handful of steps at most.
    void steps(Step step)
    {
        for (int guard = 0; guard < 16 && step != Step::Next; ++guard) {
            switch (step) {
            case Step::E:
                lineEnd();
                step = Step::F;
                break;
            case Step::F:
                if (i_ != n_) {
                    step = Step::G;
                    break;
                }
                EndAction = 0;
                if (Broken == 1) {
                    if (Overflow != 0)
                        EndAction = 2;
                    else if (sp_.shownPage == PagesDone + 1)
                        EndAction = 1;
                }
                if (Overflow == 2)
                    EndAction = 2;
                if (EndAction == 2 && sp_.shownPage == PagesDone + 2)
                    EndAction = 3;
                if (EndAction == 1) {
                    Broken = 0;
                    drawLine();
                    step = Step::E;
                    break;
                }
                PrevMaxW = LineMaxW;
                if (Overflow == 0)
                    Overflow = 1;
                step = Step::G;
                break;
            case Step::G:
                BreakPos = i_;
                step = Step::Next;
                for (;;) {
                    if (pageEnd()) {
                        stopped_ = true;
                        return;
                    }
                    Broken = 0;
                    if (EndAction == 2) {
                        EndAction = 0;
                        continue;
                    }
                    if (EndAction == 3) {
                        drawLine();
                        step = Step::E;
                    }
                    break;
                }
                break;
            case Step::Next:
                break;
            }
        }
    }

    const QString &text_;
    const TextLayoutParams &sp_;
    const TextGlyphs &g_;
    const int32_t n_;
    int32_t i_ = 0;
    QChar ch_;
    QChar lastCh_;
    bool stopped_ = false;
    bool wrapped_ = false; // the line being printed ends where the text wraps
    TextLayoutResult res_;

    // Pens and blocks count in 64 bits: a text of many lines with a large or
    // negative line gap moves the pen far beyond any picture.
    int64_t PenX = 0, PenY = 0;
    QString LineText;
    int32_t LineMaxW = 0, LineMaxH = 0, PrevMaxW = 0, PrevMaxH = 0;
    int32_t CharW = 0, CharH = 0;
    int32_t FirstGap = 0;
    int Broken = 0, Overflow = 0, EndAction = 0;
    int32_t PagesDone = 0, BreakPos = 0;
    int64_t BlockW = 0, BlockH = 0;
};

// Character sizes of one drawing, measured once per character.
class GlyphCache {
public:
    explicit GlyphCache(const PictureBox &box) : box_(box) {}
    QSize operator()(QChar ch)
    {
        auto it = sizes_.constFind(ch);
        if (it != sizes_.constEnd())
            return *it;
        const QString s(ch);
        const QSize sz(box_.textWidth(s), box_.textHeight(s));
        sizes_.insert(ch, sz);
        return sz;
    }

private:
    const PictureBox &box_;
    QHash<QChar, QSize> sizes_;
};

// A key naming everything of a font that decides its printed pixels.
QString glyphFontKey(const QFont &f)
{
    return f.toString() + u'|' + QString::number(int(f.styleStrategy())) + u'|' +
           QString::number(int(f.hintingPreference())) + u'|' + QString::number(f.pixelSize());
}

// Prints the character once into a black scratch picture in white, far from
// its edges, and keeps the rows of white pixels. Anything else than black and
// white, or a pixel on the scratch edge, leaves the mask inexact.
TextGlyphMask makeGlyphMask(const PictureBox &box, QChar ch)
{
    TextGlyphMask m;
    const QString s(ch);
    m.advance = box.textWidth(s);
    const int h = std::max(1, box.textHeight(s));
    const int margin = std::max(h, m.advance) + 8;
    const int sw = m.advance + 2 * margin, sh = h + 2 * margin;
    if (int64_t(sw) * sh > (int64_t(1) << 22))
        return m;
    PictureBox scratch(sw, sh);
    scratch.setFont(box.font());
    scratch.setBackColor(0);
    scratch.setForeColor(0xFFFFFF);
    scratch.setCurrentX(margin);
    scratch.setCurrentY(margin);
    scratch.print(s, false);
    const QImage &img = scratch.image();
    for (int y = 0; y < sh; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int x = 0;
        while (x < sw) {
            const QRgb c = row[x] & 0xFFFFFFu;
            if (c == 0) {
                ++x;
                continue;
            }
            if (c != 0xFFFFFFu || y == 0 || y == sh - 1 || x == 0)
                return TextGlyphMask{{}, m.advance, false};
            const int start = x;
            while (x < sw && (row[x] & 0xFFFFFFu) == 0xFFFFFFu)
                ++x;
            if (x == sw || (x < sw && (row[x] & 0xFFFFFFu) != 0))
                return TextGlyphMask{{}, m.advance, false};
            m.runs.push_back({y - margin, start - margin, x - start});
        }
    }
    m.exact = true;
    return m;
}

} // namespace

QRect QM_Text_PrintChar(PictureBox &box, QChar ch, int x, int y, ColorRef colour)
{
    box.setForeColor(colour);
    box.setCurrentX(x);
    box.setCurrentY(y);
    const QRect whole(0, 0, box.width(), box.height());
    if (!box.fontTransparent() || !box.clip().isEmpty() || ch == CR || ch == LF) {
        box.print(QString(ch), false);
        return whole;
    }
    auto &st = ctx().get<TextGlyphMaskState>();
    // The key again only when the picture's font is another one than at the
    // last print (a copy of the same font shares its data).
    if (st.lastKey.isEmpty() || !st.lastFont.isCopyOf(box.font())) {
        st.lastFont = box.font();
        st.lastKey = glyphFontKey(st.lastFont);
    }
    const QString &key = st.lastKey;
    auto fit = st.fonts.find(key);
    if (fit == st.fonts.end()) {
        if (st.fonts.size() >= 64) {
            st.fonts.clear();
            st.runCount = 0;
        }
        fit = st.fonts.insert(key, {});
    }
    auto git = fit->find(ch);
    if (git == fit->end()) {
        TextGlyphMask made = makeGlyphMask(box, ch);
        // About 12 bytes a row: at most some 24 MB of masks, then they start again.
        if (st.runCount + int64_t(made.runs.size()) > (int64_t(1) << 21)) {
            st.fonts.clear();
            st.runCount = 0;
            fit = st.fonts.insert(key, {});
        }
        st.runCount += int64_t(made.runs.size()) + 1;
        git = fit->insert(ch, std::move(made));
    }
    const TextGlyphMask &m = *git;
    if (!m.exact) {
        box.print(QString(ch), false);
        return whole;
    }
    QImage &img = box.image();
    const int W = img.width(), H = img.height();
    const QRgb c = QColor(rgbFromColorRef(colour)).rgb();
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    int inkLeft = W, inkTop = H, inkRight = -1, inkBottom = -1;
    for (const TextGlyphMask::Run &r : m.runs) {
        const int64_t py = int64_t(y) + r.dy;
        if (py < 0 || py >= H)
            continue;
        const int64_t x0 = std::max<int64_t>(0, int64_t(x) + r.dx);
        const int64_t x1 = std::min<int64_t>(W, int64_t(x) + r.dx + r.len);
        if (x0 >= x1)
            continue;
        QRgb *row = reinterpret_cast<QRgb *>(bits + qsizetype(py) * stride);
        std::fill(row + x0, row + x1, c);
        inkTop = std::min(inkTop, int(py));
        inkBottom = std::max(inkBottom, int(py));
        inkLeft = std::min(inkLeft, int(x0));
        inkRight = std::max(inkRight, int(x1) - 1);
    }
    box.setCurrentX(int(std::clamp<int64_t>(int64_t(x) + m.advance, std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max())));
    if (inkRight < inkLeft || inkBottom < inkTop)
        return {};
    return QRect(QPoint(inkLeft, inkTop), QPoint(inkRight, inkBottom));
}

TextLayoutResult QM_Text_Layout(const QString &text, const TextLayoutParams &params, const TextGlyphs &glyphs)
{
    return TextLayout(text, params, glyphs).run();
}

void QM_Text_Fields_Install()
{
    TextFieldState &f = textFields();
    f.Screen_Path = [](int16_t screen) {
        const LayoutState &lay = layout();
        if (screen < 0 || size_t(screen) >= lay.Screen_Path.size())
            return QString();
        return lay.Screen_Path[size_t(screen)];
    };
    f.Store_Definition = [](int16_t screen, const QString &definition) {
        LayoutState &lay = layout();
        checkScreen(screen);
        checkPage(lay.Cur_Page);
        checkWin(lay.Cur_Win);
        if (lay.Cur_File < 0 || lay.Cur_File >= ItemsPerWin)
            throw std::out_of_range("item index out of range");
        lay.Page_Rec(lay.Cur_Page, screen).FilePath(itemSlot(lay.Cur_File, lay.Cur_Win)) = definition;
    };
}

QString QM_Program_Item_Text(TextDrawJob &job)
{
    if (!textFields().Screen_Path)
        QM_Text_Fields_Install();
    ItemTexts &it = *job.texts;
    PictureBox &target = *job.target;
    PictureBox &work = *job.work;
    PictureBox &grad = *job.gradient;
    ColorRef localClear = Color_None;
    ColorRef &clearColor = job.clearColor ? *job.clearColor : localClear;
    const QString &ff = it.FileFont;
    const float zoom = sys().Play_Zoom;

    if (work.width() != target.width() || work.height() != target.height())
        work.resize(target.width(), target.height());
    if (grad.width() != target.width() || grad.height() != target.height())
        grad.resize(target.width(), target.height());

    // Font and colours.
    QString fontName = columns(ff, 1, 20);
    while (!fontName.isEmpty() && fontName.back() == u' ')
        fontName.chop(1);
    if (fontName.isEmpty())
        fontName = lang().Sys_FontName.isEmpty() ? QStringLiteral("Arial") : lang().Sys_FontName;
    float size = float(textValue(columns(ff, 21, 3)));
    if (!(size > 0))
        size = 12;
    if (size == 12 && job.borderStyle > 0)
        size = 11;
    size *= zoom;
    if (size == 24.0f || size == 7.92f)
        size -= 0.5f;
    work.setFontBold(textValue(columns(ff, 24, 1)) != 0);
    work.setFontItalic(textValue(columns(ff, 25, 1)) != 0);
    work.setFontUnderline(textValue(columns(ff, 26, 1)) != 0);
    work.setFontSize(size);
    work.setFontName(fontName);

    ColorRef second = colourValue(columns(ff, 36, 8));
    if (second < 0)
        second = Color_None;
    ColorRef textColour = colourValue(columns(ff, 28, 8));
    if (textColour < 0)
        textColour = 255;
    const bool outline = columns(ff, 44, 1) == u"1";
    const int32_t gradShape = numberField(columns(ff, 55, 2));
    const int32_t gradColours = numberField(columns(ff, 57, 2));
    const int32_t gradReverse = numberField(columns(ff, 59, 1));
    if (gradShape != 0) {
        if (job.fillGradient)
            job.fillGradient(grad, textColour, gradShape, gradColours, gradReverse, job.borderStyle);
        textColour = 0xFFFFFF;
        clearColor = 0;
    }
    work.setBackColor(clearColor);
    work.setForeColor(textColour);

    const bool clock = job.kind == u"10";
    if (clock)
        QM_Clock_Disc(target, it.FileInfo, job.left, job.top, job.areaW, job.areaH);

    // Effect, time base, page and text.
    int32_t effect = readField(it.FileMove, FileMoveCol::Entry);
    if (effect == 2)
        effect = 100;
    const int32_t family = effect / 100, variant = effect % 100;
    const QDateTime now = fieldNow();
    QDateTime clockTime = now;
    QString fieldExtra;
    if (clock) {
        clockTime = QM_Clock_Time(it.FileInfo, now);
        fieldExtra = QM_Clock_CountText(it.FileInfo, now.date());
    }
    int32_t pageStart = job.pageStart ? *job.pageStart : 1;
    int32_t shownPage = job.winState ? numberField(columns(*job.winState, 1, 4)) : 1;
    if (shownPage < 1)
        shownPage = 1;
    TextDrawState &td = textDraw();
    bool rebuild = false;
    if (sys().Sys_WorkMode == 9) {
        if (pageStart > 1)
            shownPage = 1;
        if (job.window == 0 && job.layer == 1) {
            rebuild = td.Text_PageTableState == 2 || td.Text_PageTablePage != job.page ||
                      td.Text_PageTableItem != job.item;
            td.Text_PageTablePage = job.page;
            td.Text_PageTableItem = job.item;
        }
    }
    if (job.kind == u"18")
        fieldExtra = it.FilePath;
    QString text = job.kind + it.FileText;
    QM_ProPlay_Text_Tag_Deal(job.screen, text, clockTime, fieldExtra);
    if (pageStart > 1)
        text = text.mid(pageStart - 1);
    while (!text.isEmpty() && text.back() == CR)
        text.chop(1);

    // Layout set-up.
    TextLayoutParams params;
    // A clock keeps its direction in column 88: its column 35 is a digit of the
    // hour hand's colour.
    params.direction = numberField(columns(it.FileInfo, clock ? 88 : 35, 1));
    if (params.direction < 0 || params.direction > 3)
        params.direction = Text_LeftHorizontal;
    params.lineGap = numberField(columns(ff, 47, 4));
    params.charGap = numberField(columns(ff, 51, 4));
    params.hAlign = numberField(columns(ff, 45, 1));
    int32_t vAlign = numberField(columns(ff, 46, 1));
    params.left = job.left;
    params.top = job.top;
    params.areaW = job.areaW;
    params.areaH = job.areaH;
    params.shownPage = shownPage;
    params.rebuildTable = rebuild;
    params.stopAtShownPage = job.playing && !rebuild;

    GlyphCache cache(work);
    const QSize a = cache(u'A');
    // A line height of zero or below still fits whole lines: count one pixel.
    const int32_t lineStep = std::max<int32_t>(1, a.height() + params.lineGap);
    const int32_t linesFit = job.areaH / lineStep;

    const QString consoleMode = columns(td.Opt_TextConsole, 23, 1);
    if (consoleMode == u"2" || consoleMode == u"3") {
        const double step = std::clamp(std::nearbyint(textValue(columns(td.Opt_TextConsole, 24, 5)) * zoom),
                                       -32768.0, 32767.0);
        td.Text_LineStep = int16_t(step);
        if (td.Text_LineStep == 0) {
            const int32_t v = job.kind == u"01" ? a.height() + params.lineGap : target.height();
            td.Text_LineStep = int16_t(std::clamp<int32_t>(v, -32768, 32767));
        }
    }
    if (job.playing && family == 1) {
        if (variant == 0)
            vAlign = Align_Top;
        else if (variant == 2 && linesFit <= 1)
            params.hAlign = Align_Left;
    }

    // The pixels of the work picture the text may have set: the rest keeps
    // the clear colour it was filled with.
    QRect ink;
    TextGlyphs glyphs;
    glyphs.measure = [&cache](QChar ch) { return cache(ch); };
    glyphs.print = [&](QChar ch, int x, int y) {
        // Characters wholly outside the work picture (lines moved off by a
        // negative line gap) are not printed.
        const QSize sz = cache(ch);
        if (x > work.width() + 1 || y > work.height() + 1 || x + sz.width() + 1 < 0 ||
            y + sz.height() + 1 < 0)
            return;
        auto at = [&](int px, int py, ColorRef c) { ink |= QM_Text_PrintChar(work, ch, px, py, c); };
        if (second != Color_None) {
            at(x + 1, y + 1, second);
            if (outline) {
                at(x - 1, y - 1, second);
                at(x - 1, y, second);
                at(x, y - 1, second);
                at(x + 1, y, second);
                at(x, y + 1, second);
            }
        }
        at(x, y, textColour);
    };
    const TextLayoutResult r = QM_Text_Layout(text, params, glyphs);
    const int32_t textLen = int32_t(text.size());

    // Placement and copy.
    const int32_t L = job.left, T = job.top, W = job.areaW, H = job.areaH;
    int32_t srcX = L, copyW = W, destX = L;
    if (params.direction == Text_LeftVertical || params.direction == Text_RightVertical) {
        copyW = r.blockW;
        srcX = params.direction == Text_LeftVertical ? L : L + W - r.blockW;
        if (params.hAlign == Align_Right)
            destX = params.direction == Text_LeftVertical ? W - r.blockW : L + W - r.blockW;
        else if (params.hAlign == Align_Centre)
            destX = nearestInt(L + (W - r.blockW) / 2.0);
    }
    int32_t destY = T;
    if (vAlign == Align_Bottom)
        destY = T + H - r.blockH;
    else if (vAlign == Align_Middle)
        destY = nearestInt(T + (H - r.blockH) / 2.0);
    if (gradShape != 0 && W > 0 && H > 0)
        work.bitBlt(L, T, W, H, grad, L, T, rop::SRCAND);
    if (copyW > 0 && r.blockH > 0) {
        // The copy leaves the target alone where the work picture has the
        // clear colour and moves every other pixel by the same offset, so
        // only the part the text may have set needs copying. (A gradient
        // ANDed into the black clear colour leaves it black.)
        // Worked in 64 bits: the block may lie far outside the picture.
        const int64_t x0 = std::max<int64_t>(srcX, ink.left());
        const int64_t y0 = std::max<int64_t>(T, ink.top());
        const int64_t x1 = std::min<int64_t>(int64_t(srcX) + copyW, int64_t(ink.left()) + ink.width());
        const int64_t y1 = std::min<int64_t>(int64_t(T) + r.blockH, int64_t(ink.top()) + ink.height());
        const int64_t toX = int64_t(destX) + (x0 - srcX), toY = int64_t(destY) + (y0 - T);
        // A part whose place on the target lies beyond 32 bits is off every picture.
        const auto fits = [](int64_t v) {
            return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
        };
        if (!ink.isEmpty() && x0 < x1 && y0 < y1 && fits(toX) && fits(toY))
            QM_Cap_TransparentBlt(target, int32_t(toX), int32_t(toY), int32_t(x1 - x0), int32_t(y1 - y0), work,
                                  int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0), clearColor);
    }

    // Write-back.
    const int32_t pagesDone = std::max<int32_t>(1, r.pagesDone);
    if (!clock)
        setColumns(it.FileInfo, 31, 4, QStringLiteral("%1").arg(pagesDone, 4, 10, QLatin1Char('0')));
    if (rebuild) {
        std::vector<int32_t> starts = r.pageStarts;
        starts.resize(size_t(pagesDone) + 1);
        starts[size_t(pagesDone)] = textLen + 1;
        td.Text_PageStarts = std::move(starts);
        td.Text_PageCount = pagesDone;
        td.Text_PageTableState = 1;
    }
    int32_t breakPos = r.breakPos;
    const bool firstDraw = job.itemStarted && *job.itemStarted == 1;
    if (firstDraw && job.pageNext) {
        if (!r.lastLineFeed) {
            *job.pageNext = pageStart + breakPos - 1;
        } else {
            *job.pageNext = pageStart + breakPos;
        }
    }
    if (firstDraw && !r.lastLineFeed && breakPos == textLen && r.broken)
        --breakPos;
    if (job.mode == 1 && job.moveSpace) {
        int32_t space = 0;
        if (family == 1) {
            if (variant == 0) {
                space = H - r.blockH + T - params.lineGap;
                if (r.blockH < 2 * r.lineMaxH)
                    space -= 2 * T + 2;
            } else if (variant == 2) {
                // The widest line drawn, also for horizontal text.
                space = W - std::min(r.blockW, W) + L;
            }
            if (space < 0)
                space = 0;
            if (variant >= 1 && variant <= 3 && linesFit > 1)
                space = 0;
        }
        *job.moveSpace = space;
    }
    if (firstDraw) {
        if (breakPos < textLen) {
            *job.itemStarted = 2;
        } else {
            *job.itemStarted = 3;
            if (job.winState) {
                fillTo(*job.winState, 13);
                setColumns(*job.winState, 13, 1, QStringLiteral("1"));
            }
        }
    }

    // The analogue face over the disc and the text.
    QString faceError;
    if (clock && columns(it.FileInfo, 31, 1) > QLatin1String("0")) {
        ClockFaceInput in;
        in.fileInfo = it.FileInfo;
        in.left = job.left;
        in.top = job.top;
        in.width = job.areaW;
        in.height = job.areaH;
        in.layoutWidth = job.layoutWidth;
        in.layoutHeight = job.layoutHeight;
        in.zoom = zoom;
        in.workMode = sys().Sys_WorkMode;
        in.page = job.page;
        in.window = job.window;
        in.now = now;
        faceError = QM_Clock_Face_Draw(target, in);
    }
    return faceError;
}

} // namespace qm
