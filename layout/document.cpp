#include "layout/document.h"

#include "platform/codepage.h"
#include "services/fieldreader.h"
#include "services/textproc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm::doc {

namespace {

// ---- Conversions of older documents ---------------------------------------------

// A colour stored as a decimal number becomes its hexadecimal digits (upper
// case, two's complement for a negative number) left-aligned in its eight columns.
void decimalColourToHex(QString &s, int col)
{
    const double d = textValue(columns(s, col, 8));
    const qint64 v = qint64(std::clamp(roundHalfEven(d), -2147483648.0, 4294967295.0));
    const QString hex = QString::number(uint32_t(v), 16).toUpper();
    setColumns(s, col, 8, fixedWidth(hex, 8));
}

// ---- Reading ------------------------------------------------------------------------

class DocReader {
public:
    DocReader(QByteArrayView bytes, const ReadOptions &opt) : r_(bytes, opt.maxFieldBytes), opt_(opt) {}

    ReadResult run(ScreenLayout &out, DocScreenFields &fields);

private:
    bool readPage(PageRecord &rec, int16_t &winCount, std::array<int16_t, WinSlots> &fileCounts);
    bool readWindow(WinSlot &ws, int16_t &fileCount);
    bool readItem(ItemTexts &it);
    bool scale(int32_t &v, float factor);
    bool count(int16_t &out, int32_t errNumberIfNegative = 9);

    FieldReader r_;
    const ReadOptions &opt_;
    float version_ = 0.0f;
    float x_ = 1.0f, y_ = 1.0f;
    PageRecord scratchPage_; // surplus pages are read into it and dropped
    WinSlot scratchWin_;     // surplus windows likewise
};

bool DocReader::count(int16_t &out, int32_t errNumberIfNegative)
{
    qint64 v;
    const qsizetype at = r_.offset();
    if (!r_.number(v, -32768, 32767))
        return false;
    if (v < 0)
        return r_.fail(errNumberIfNegative, QStringLiteral("Subscript out of range"), at);
    out = int16_t(v);
    return true;
}

bool DocReader::scale(int32_t &v, float factor)
{
    if (factor == 1.0f)
        return true;
    const double s = roundHalfEven(double(factor) * double(v));
    if (s < -2147483648.0 || s > 2147483647.0)
        return r_.fail(6, QStringLiteral("Overflow"), r_.offset());
    v = int32_t(s);
    return true;
}

bool DocReader::readItem(ItemTexts &it)
{
    if (!r_.text(it.FileInfo) || !r_.text(it.FilePath) || !r_.text(it.FileMove) || !r_.text(it.FilePic) ||
        !r_.text(it.FileTitle) || !r_.text(it.FileText) || !r_.text(it.FileFont))
        return false;
    const QString kind = it.FileInfo.left(2);
    const bool textItem = kind == u"01" || kind.isEmpty() || kind == u" ";
    fillTo(it.FileInfo, opt_.fileInfoWidth[0]);
    fillTo(it.FileMove, opt_.fileInfoWidth[1]);
    fillTo(it.FileFont, opt_.fileInfoWidth[2]);

    // Media times of video and music items in their current unit.
    if (version_ < V84 && (kind == u"07" || kind == u"09")) {
        for (int col : {31, 39, 47}) {
            const double t = textValue(columns(it.FileInfo, col, 8)) * 100.0;
            setColumns(it.FileInfo, col, 8, zeroPadded(qint64(std::llround(std::clamp(t, -1e15, 1e15))), 8));
        }
    }
    // Colours as decimal numbers; FilePic a bare path, which becomes a counted list of one.
    if (version_ < V76) {
        if (!it.FilePic.isEmpty())
            it.FilePic.prepend(QStringLiteral("001"));
        decimalColourToHex(it.FileInfo, 4);
        if (kind != u"14" && kind != u"16" && kind != u"19") {
            decimalColourToHex(it.FileFont, 28);
            decimalColourToHex(it.FileFont, 36);
        }
        if (kind == u"10") {
            for (int col : {32, 40, 48, 56, 64, 72})
                decimalColourToHex(it.FileInfo, col);
        }
    }
    // Text items without a vertical alignment are centred.
    if (textItem && columns(it.FileFont, 46, 1) == u" ")
        setColumns(it.FileFont, 46, 1, QStringLiteral("2"));
    // Word and Excel pages are rendered again.
    if (kind == u"05" || kind == u"06")
        setColumns(it.FileInfo, 56, 1, QStringLiteral("0"));
    // Font size with the height.
    if (y_ != 1.0f) {
        const float size = float(textValue(columns(it.FileFont, 21, 3)) * double(y_));
        setColumns(it.FileFont, 21, 3, zeroPadded(qint64(std::round(double(size))), 3));
    }
    return true;
}

bool DocReader::readWindow(WinSlot &ws, int16_t &fileCount)
{
    int16_t items;
    if (!count(items))
        return false;
    // 31 item slots: a 32nd item cannot be held.
    if (items > ItemsPerWin)
        return r_.fail(9, QStringLiteral("Subscript out of range"), r_.offset());
    qint64 l, t, w, h;
    if (!r_.text(ws.WinInfo) || !r_.number(l, INT32_MIN, INT32_MAX) || !r_.number(t, INT32_MIN, INT32_MAX) ||
        !r_.number(w, INT32_MIN, INT32_MAX) || !r_.number(h, INT32_MIN, INT32_MAX) || !r_.text(ws.WinPic))
        return false;
    ws.WinLeft = int32_t(l);
    ws.WinTop = int32_t(t);
    ws.WinWidth = int32_t(w);
    ws.WinHeight = int32_t(h);
    if (!scale(ws.WinLeft, x_) || !scale(ws.WinWidth, x_) || !scale(ws.WinTop, y_) ||
        !scale(ws.WinHeight, y_))
        return false;
    fillTo(ws.WinInfo, opt_.winInfoWidth);
    // Colours as decimal numbers; WinPic a bare path, which becomes a counted list of one.
    if (version_ < V76) {
        if (!ws.WinPic.isEmpty())
            ws.WinPic.prepend(QStringLiteral("001"));
        decimalColourToHex(ws.WinInfo, 8);
        decimalColourToHex(ws.WinInfo, 16);
    }
    for (int i = 0; i < items; ++i) {
        auto &slot = ws.items[i];
        if (!slot)
            slot = std::make_unique<ItemTexts>();
        if (!readItem(*slot))
            return false;
    }
    fileCount = items;
    return true;
}

bool DocReader::readPage(PageRecord &rec, int16_t &winCount, std::array<int16_t, WinSlots> &fileCounts)
{
    int16_t wins;
    if (!count(wins) || !r_.text(rec.PageInfo))
        return false;
    fillTo(rec.PageInfo, opt_.pageInfoWidth[0]);
    if (version_ < V83) {
        // Column 22 meant "hide the top fixed area" then.
        setColumns(rec.PageInfo, 22, 1,
                   columns(rec.PageInfo, 22, 1) == u"1" ? QStringLiteral(" ") : QStringLiteral("1"));
        rec.PageInfo1 = QString(opt_.pageInfoWidth[1], u' ');
        rec.PageInfo2.clear();
        rec.PageInfo3.clear();
    } else {
        if (!r_.text(rec.PageInfo1) || !r_.text(rec.PageInfo2) || !r_.text(rec.PageInfo3))
            return false;
        fillTo(rec.PageInfo1, opt_.pageInfoWidth[1]);
    }
    // Windows beyond Max_Win are read and dropped.
    const int kept = std::min<int>(wins, Max_Win);
    for (int w = 0; w < wins; ++w) {
        int16_t items = 0;
        if (w < kept) {
            if (!readWindow(rec.win(w), items))
                return false;
            fileCounts[w] = items;
        } else {
            scratchWin_ = WinSlot();
            if (!readWindow(scratchWin_, items))
                return false;
        }
    }
    winCount = int16_t(kept);
    return true;
}

ReadResult DocReader::run(ScreenLayout &out, DocScreenFields &fields)
{
    out = ScreenLayout();
    ReadResult res;
    auto failed = [&]() {
        res.status = ReadStatus::Error;
        res.errNumber = r_.errNumber();
        res.errText = r_.errText();
        res.errOffset = r_.errOffset();
        return res;
    };

    QString product, versionText;
    if (!r_.text(product) || !r_.text(versionText))
        return failed();
    version_ = versionOf(product, versionText, opt_.productTitle);
    if (version_ == 0.0f) {
        if (!opt_.acceptUnrecognised || !opt_.acceptUnrecognised()) {
            res.status = ReadStatus::Refused;
            return res;
        }
        version_ = V_Oldest;
    }
    res.version = version_;
    if (version_ >= V75) {
        QString date;
        if (!r_.text(date))
            return failed();
    }

    // Screen line.
    int16_t declared;
    if (!count(declared))
        return failed();
    const QSize screen = opt_.screenSize;
    const bool sized = screen.width() > 0 && screen.height() > 0;
    if (version_ >= V77) {
        QString st, r1, r2, r3, r4;
        if (!r_.text(st) || !r_.text(r1))
            return failed();
        fields.Doc_ScreenText = fixedWidth(st, 50);
        fields.Doc_Reserved1 = fixedWidth(r1, 1);
        if (version_ >= V80) {
            if (!r_.text(r2) || !r_.text(r3) || !r_.text(r4))
                return failed();
            fields.Doc_Reserved2 = fixedWidth(r2, 50);
            fields.Doc_Reserved3 = fixedWidth(r3, 1);
            fields.Doc_Reserved4 = fixedWidth(r4, 1);
        }
    }
    const int n = std::min<int>(declared, Max_Page);
    out.Screen_PageCount = int16_t(n);

    // Design size and factors; documents older than 7.7 were made for this screen.
    if (sized) {
        double dw, dh;
        if (version_ >= V77) {
            dw = textValue(columns(fields.Doc_ScreenText, 1, 4));
            dh = textValue(columns(fields.Doc_ScreenText, 5, 4));
        } else {
            setColumns(fields.Doc_ScreenText, 1, 4, zeroPadded(screen.width(), 4));
            setColumns(fields.Doc_ScreenText, 5, 4, zeroPadded(screen.height(), 4));
            dw = screen.width();
            dh = screen.height();
        }
        if (dw < 1)
            dw = screen.width();
        if (dh < 1)
            dh = screen.height();
        x_ = float(double(screen.width()) / dw);
        y_ = float(double(screen.height()) / dh);
    }
    const int c = version_ >= V77 ? int(roundHalfEven(textValue(columns(fields.Doc_ScreenText, 9, 2)))) : 0;

    // Pages: slot 0, the play pages, the function pages. Play pages beyond
    // Max_Page are read and dropped, so the function pages still land behind
    // the last play page kept.
    const qint64 lastInFile = qint64(declared) + c;
    for (qint64 fp = 0; fp <= lastInFile; ++fp) {
        qint64 slot;
        if (fp <= n)
            slot = fp;
        else if (fp <= declared)
            slot = -1;
        else
            slot = n + (fp - declared);
        if (slot >= PageSlots)
            slot = -1;
        bool ok;
        if (slot >= 0) {
            ok = readPage(out.page(int(slot)), out.Page_WinCount[slot], out.Win_FileCount[slot]);
        } else {
            int16_t wc;
            std::array<int16_t, WinSlots> fc{};
            scratchPage_.dropWindows();
            ok = readPage(scratchPage_, wc, fc);
        }
        if (!ok)
            return failed();
        if (r_.atEnd())
            break;
    }

    // The top fixed area was kept in page slot 0 before 8.3 (when the document
    // held slot 0 at all: a negative function-page count leaves it unread).
    if (version_ < V83 && out.hasPage(0)) {
        out.page(n + 1) = out.page(0);
        out.Page_WinCount[n + 1] = out.Page_WinCount[0];
        out.Win_FileCount[n + 1] = out.Win_FileCount[0];
        out.Page_WinCount[0] = 0;
    }
    // Page slots that the document declares but does not hold are empty pages.
    for (int p = 0; p <= n + 4; ++p) {
        if (!out.hasPage(p)) {
            PageRecord &rec = out.page(p);
            rec.PageInfo = QString(opt_.pageInfoWidth[0], u' ');
            rec.PageInfo1 = QString(opt_.pageInfoWidth[1], u' ');
        }
    }
    res.status = ReadStatus::Ok;
    return res;
}

bool textAtLeast(const QString &a, QStringView b)
{
    // Code unit by code unit.
    return !std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

float versionOf(const QString &productLine, const QString &versionText, const QString &productTitle)
{
    if (textAtLeast(versionText, u"NOVK QMPLAY 0008.60"))
        return V86;
    if (textAtLeast(versionText, u"NOVK QMPLAY 0008.40"))
        return V84;
    if (textAtLeast(versionText, u"NOVK QMPLAY 0008.30"))
        return V83;
    if (textAtLeast(versionText, u"NOVK QMPLAY 0008.00"))
        return V80;
    if (textAtLeast(versionText, u"NOVK QMPLAY 0007.70"))
        return V77;
    if (textAtLeast(versionText, u"NOVK QMPLAY 0007.60"))
        return V76;
    if (versionText == u"NOVK QMPLAY 0007.50")
        return V75;
    if (productLine == productTitle + QStringLiteral(" V5.0"))
        return 5.0f;
    if (productLine == productTitle + QStringLiteral(" V4.0"))
        return 4.0f;
    return 0.0f;
}

ReadResult readDocument(QByteArrayView bytes, const ReadOptions &opt, ScreenLayout &out,
                        DocScreenFields &fields)
{
    DocReader reader(bytes, opt);
    return reader.run(out, fields);
}

// ---- Writing ----------------------------------------------------------------------------

namespace {

class DocWriter {
public:
    explicit DocWriter(bool exportMode) : export_(exportMode) {}

    void text(const QString &s)
    {
        sep();
        out_ += '"';
        if (s.contains(u'"')) {
            QString e = s;
            out_ += Field_ToBytes(QM_Program_Quote_Escape(e, 0));
        } else {
            out_ += Field_ToBytes(s);
        }
        out_ += '"';
    }
    // A path, reduced to its file name (each one of a counted list) in an export copy.
    void path(const QString &s)
    {
        if (export_ && !s.isEmpty())
            text(QM_Program_List_Rebase(s, QString()));
        else
            text(s);
    }
    void number(qint64 v)
    {
        sep();
        out_ += QByteArray::number(v);
    }
    void endLine()
    {
        out_ += "\r\n";
        first_ = true;
    }
    QByteArray take() { return std::move(out_); }

private:
    void sep()
    {
        if (!first_)
            out_ += ',';
        first_ = false;
    }
    QByteArray out_;
    bool first_ = true;
    bool export_;
};

} // namespace

void putScreenSize(QString &screenText, QSize size)
{
    fillTo(screenText, 10);
    setColumns(screenText, 1, 4, zeroPadded(size.width(), 4));
    setColumns(screenText, 5, 4, zeroPadded(size.height(), 4));
    setColumns(screenText, 9, 2, QStringLiteral("04"));
}

QString generalDate(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
}

QByteArray writeDocument(const ScreenLayout &layout, const DocScreenFields &fields, const WriteOptions &opt)
{
    DocWriter w(opt.exportMode);
    w.text(opt.productLine);
    w.text(opt.versionText);
    w.text(generalDate(opt.when.isValid() ? opt.when : QDateTime::currentDateTime()));
    w.endLine();

    const int n = std::clamp<int>(layout.Screen_PageCount, 0, Max_Page);
    w.number(n);
    w.text(fields.Doc_ScreenText);
    w.text(fields.Doc_Reserved1);
    w.text(fields.Doc_Reserved2);
    w.text(fields.Doc_Reserved3);
    w.text(fields.Doc_Reserved4);
    w.endLine();

    for (int p = 0; p <= n + 4; ++p) {
        const PageRecord &rec = layout.page(p);
        // At most Max_Win windows, as the reader keeps: a window beyond them
        // would be written and then dropped when the document is read.
        const int wins = std::clamp<int>(layout.Page_WinCount[p], 0, Max_Win);
        w.number(wins);
        w.text(rec.PageInfo);
        w.endLine();
        w.text(rec.PageInfo1);
        w.text(rec.PageInfo2);
        w.text(rec.PageInfo3);
        w.endLine();
        for (int win = 0; win < wins; ++win) {
            const WinSlot &ws = rec.peekWin(win);
            const int items = std::clamp<int>(layout.Win_FileCount[p][win], 0, ItemsPerWin);
            w.number(items);
            w.text(ws.WinInfo);
            w.number(ws.WinLeft);
            w.number(ws.WinTop);
            w.number(ws.WinWidth);
            w.number(ws.WinHeight);
            w.path(ws.WinPic);
            w.endLine();
            for (int i = 0; i < items; ++i) {
                const ItemTexts &it = rec.peekItem(itemSlot(i, win));
                const QString kind = it.FileInfo.left(2);
                // The render-cache name of Word and Excel items is never stored.
                const bool cached = kind == u"05" || kind == u"06";
                w.text(it.FileInfo);
                w.path(it.FilePath);
                w.text(it.FileMove);
                w.path(it.FilePic);
                w.path(cached ? QString() : it.FileTitle);
                w.text(it.FileText);
                w.text(it.FileFont);
                w.endLine();
            }
        }
    }
    return w.take();
}

} // namespace qm::doc
