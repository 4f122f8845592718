// qm_layoutdump: prints a layout document as the reader takes it in (its
// version, the screen line, and per page slot the page texts, the windows
// with their rectangles and the items with their kind and texts) and can
// write it back the way the program saves it.
//
//   qm_layoutdump FILE [--width W --height H] [--write OUT] [--export] [--accept]
//
// Exit status: 0 done, 1 the document cannot be read or written, 2 bad usage.
#include "layout/docfile.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "platform/codepage.h"
#include "services/lang.h"
#include "services/texttable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

using namespace qm;

namespace {

// A text on one line: control characters as <CR>, <LF>, <TAB> or <hex>.
QString shown(const QString &s)
{
    // The quotes make leading and trailing blanks visible. Other control characters become two
    // hexadecimal digits in capitals: 0x1B is printed as <1B>, 0x01 as <01>.
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\r')
            out += QStringLiteral("<CR>");
        else if (u == u'\n')
            out += QStringLiteral("<LF>");
        else if (u == u'\t')
            out += QStringLiteral("<TAB>");
        else if (u < 0x20 || u == 0x7f)
            out += QStringLiteral("<%1>").arg(uint(u), 2, 16, QChar(u'0')).toUpper();
        else
            out += c;
    }
    out += u'"';
    return out;
}

// An attribute string: its length, then its text without the trailing blanks.
QString attribute(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == u' ')
        --end;
    // The length is that of the whole string, blanks included, so a padded field still shows its
    // width: AB followed by three blanks prints as [5] "AB".
    return QStringLiteral("[%1] ").arg(s.size()) + shown(s.left(end));
}

QString kindName(const QString &kind)
{
    static constexpr const char *kNames[] = {"text",
                                             "rich text",
                                             "picture",
                                             "text file",
                                             "Word document",
                                             "Excel workbook",
                                             "video",
                                             "Flash animation",
                                             "music",
                                             "clock",
                                             "graphic",
                                             "capture or TV",
                                             "web page",
                                             "table",
                                             "PowerPoint presentation",
                                             "database view",
                                             "external program",
                                             "text field",
                                             "table text",
                                             "chart"};
    // toInt gives 0 for an empty or non-numeric kind, which falls outside 1 to 20 and yields an
    // empty name. The table counts from 0 and the kinds from 1, so "07" picks kNames[6], the
    // video.
    const int n = kind.toInt();
    return n >= 1 && n <= 20 ? QString::fromLatin1(kNames[n - 1]) : QString();
}

QString slotName(int p, int n)
{
    // The slots of fixed areas follow the play pages, so their numbers move with n. With n = 3,
    // slot 0 is the leading slot, 1 to 3 are play pages, 4 is the top fixed area, 5 the bottom
    // background, 6 the queue insert area and 7 the text notice area.
    if (p == 0)
        return QStringLiteral("leading slot");
    if (p <= n)
        return QStringLiteral("play page %1 of %2").arg(p).arg(n);
    switch (p - n) {
    case 1:
        return QStringLiteral("top fixed area");
    case 2:
        return QStringLiteral("bottom background area");
    case 3:
        return QStringLiteral("queue insert area");
    default:
        return QStringLiteral("text notice area");
    }
}

QString counted(int count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// Prints the document's head and then slots 0 to n + 4, that is the leading slot, the n play pages
// and the four areas named by slotName. The layout and fields come in as const references, because
// main may still write the same objects back afterwards.
void dump(QTextStream &out, const QString &file, const doc::ReadResult &r, const ScreenLayout &l,
          const DocScreenFields &f)
{
    const int n = l.Screen_PageCount;
    out << "document: " << file << "\n";
    // The default number format drops trailing zeros, so version 5.0 prints as 5.
    out << "version: " << QString::number(double(r.version)) << "\n";
    out << "play pages: " << n << "\n";
    out << "Doc_ScreenText " << attribute(f.Doc_ScreenText) << "\n";
    // Columns count from 1: the width stands in columns 1 to 4, the height in 5 to 8 and the
    // function pages in 9 and 10.
    out << "  design size " << columns(f.Doc_ScreenText, 1, 4) << " x " << columns(f.Doc_ScreenText, 5, 4)
        << ", function pages " << shown(columns(f.Doc_ScreenText, 9, 2)) << "\n";
    out << "Doc_Reserved1 " << attribute(f.Doc_Reserved1) << "\n";
    out << "Doc_Reserved2 " << attribute(f.Doc_Reserved2) << "\n";
    out << "Doc_Reserved3 " << attribute(f.Doc_Reserved3) << "\n";
    out << "Doc_Reserved4 " << attribute(f.Doc_Reserved4) << "\n";
    for (int p = 0; p <= n + 4; ++p) {
        const PageRecord &rec = l.page(p);
        // The stored count is limited before it serves as a loop bound, so no window index reaches
        // WinSlots; a negative count prints as no windows. The number shown is the limited one.
        const int wins = std::clamp<int>(l.Page_WinCount[p], 0, WinSlots);
        out << "\npage " << p << " (" << slotName(p, n) << "): " << counted(wins, "window", "windows")
            << "\n";
        out << "  PageInfo  " << attribute(rec.PageInfo) << "\n";
        out << "  PageInfo1 " << attribute(rec.PageInfo1) << "\n";
        out << "  PageInfo2 " << shown(rec.PageInfo2) << "\n";
        out << "  PageInfo3 " << shown(rec.PageInfo3) << "\n";
        for (int w = 0; w < wins; ++w) {
            const WinSlot &ws = rec.peekWin(w);
            const int items = std::clamp<int>(l.Win_FileCount[p][w], 0, ItemsPerWin);
            out << "  window " << w << ": left " << ws.WinLeft << ", top " << ws.WinTop << ", width "
                << ws.WinWidth << ", height " << ws.WinHeight << "; " << counted(items, "item", "items")
                << "\n";
            out << "    WinInfo " << attribute(ws.WinInfo) << "\n";
            out << "    WinPic  " << shown(ws.WinPic) << "\n";
            for (int i = 0; i < items; ++i) {
                // Items are kept in the page record, not in the window, so the item's place within
                // its window must first be turned into a slot of the page.
                const int k = itemSlot(i, w);
                const ItemTexts &it = rec.peekItem(k);
                const QString kind = itemKind(it.FileInfo);
                out << "    item " << i << " (slot " << k << "): kind " << kind << " " << kindName(kind);
                // itemKind may give something other than the first two characters of FileInfo; the
                // stored characters are then printed too, so that the difference can be seen.
                if (it.FileInfo.left(2) != kind)
                    out << " (stored " << shown(it.FileInfo.left(2)) << ")";
                out << "\n";
                out << "      FileInfo  " << attribute(it.FileInfo) << "\n";
                out << "      FilePath  " << shown(it.FilePath) << "\n";
                out << "      FileMove  " << attribute(it.FileMove) << "\n";
                out << "      FilePic   " << shown(it.FilePic) << "\n";
                out << "      FileTitle " << shown(it.FileTitle) << "\n";
                out << "      FileText  " << shown(it.FileText) << "\n";
                out << "      FileFont  " << attribute(it.FileFont) << "\n";
            }
        }
    }
}

// The third field of the header line (the date of writing) as it stands, by
// the field rules of the document; empty when there is none.
QString headerDate(const QByteArray &bytes)
{
    // Walks the first three comma-separated fields, each pass overwriting the last, so field ends
    // up as the third. For A,"b,c",2020/1/2 the passes give A, then b,c (a comma within quotes
    // does not separate), then 2020/1/2.
    qsizetype p = 0;
    const qsizetype end = bytes.size();
    QByteArray field;
    for (int k = 0; k < 3; ++k) {
        while (p < end && (bytes[p] == ' ' || bytes[p] == '\t'))
            ++p;
        if (p >= end)
            return QString();
        if (bytes[p] == '"') {
            const qsizetype close = bytes.indexOf('"', p + 1);
            if (close < 0)
                return QString();
            field = bytes.mid(p + 1, close - p - 1);
            // Whatever stands between the closing quote and the next comma or line end is skipped
            // and does not join the field.
            p = close + 1;
            while (p < end && bytes[p] != ',' && bytes[p] != '\r' && bytes[p] != '\n')
                ++p;
        } else {
            const qsizetype start = p;
            while (p < end && bytes[p] != ',' && bytes[p] != '\r' && bytes[p] != '\n')
                ++p;
            field = bytes.mid(start, p - start).trimmed();
        }
        // The first two fields must be followed by a comma; the third may also end with the line
        // or with the bytes given.
        if (k < 2 && (p >= end || bytes[p] != ','))
            return QString(); // the header line ends early
        // Steps over the comma, so that the next pass starts on the following field.
        ++p;
    }
    return cp::fromAnsi(field);
}

// Returns the status it was given, so that main can report and leave in one statement.
int fail(QTextStream &err, const QString &text, int status)
{
    err << "qm_layoutdump: " << text << "\n";
    err.flush();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm_layoutdump"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints a layout document as it is read: its version, the screen line and every page slot "
        "with its windows and items. Texts are converted from the ANSI code page."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The layout document."));
    const QCommandLineOption width(QStringLiteral("width"),
                                   QStringLiteral("Width of the screen the layout is scaled to."),
                                   QStringLiteral("W"));
    const QCommandLineOption height(QStringLiteral("height"),
                                    QStringLiteral("Height of the screen the layout is scaled to."),
                                    QStringLiteral("H"));
    const QCommandLineOption write(
        QStringLiteral("write"),
        QStringLiteral("Writes the layout back to OUT as the program saves it (the screen size, when "
                       "given, becomes the design size; the document's date of writing is kept)."),
        QStringLiteral("OUT"));
    const QCommandLineOption exportMode(
        QStringLiteral("export"), QStringLiteral("With --write: an export copy (paths become file names)."));
    const QCommandLineOption accept(QStringLiteral("accept"),
                                    QStringLiteral("Reads an unrecognised document as the oldest form."));
    parser.addOptions({width, height, write, exportMode, accept});
    // parse is used rather than process, which would end the program itself with a status of its
    // own; this way a bad option gives 2 as promised. Help must then be handled by hand, and
    // before the file count is checked, so that --help works alone.
    if (!parser.parse(app.arguments()))
        return fail(err, parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return fail(err, QStringLiteral("one document expected (see --help)"), 2);
    if (parser.isSet(width) != parser.isSet(height))
        return fail(err, QStringLiteral("--width and --height go together"), 2);
    if (parser.isSet(exportMode) && !parser.isSet(write))
        return fail(err, QStringLiteral("--export needs --write"), 2);

    // Stays an invalid size unless both options are given; the write step below tests this to tell
    // whether a size was asked for.
    QSize screen;
    if (parser.isSet(width)) {
        bool okW = false, okH = false;
        screen = QSize(parser.value(width).toInt(&okW), parser.value(height).toInt(&okH));
        if (!okW || !okH || screen.width() < 1 || screen.height() < 1)
            return fail(err, QStringLiteral("--width and --height take positive whole numbers"), 2);
    }

    const QString file = files.first();
    doc::ReadOptions opt;
    opt.screenSize = screen;
    // 4.0 and 5.0 documents begin with the product title of the language they
    // were made in: the current language's first, then the others.
    QStringList titles{QM_ProPlay_Lang_Text(3)};
    const texts::Table own = texts::loadOwnTable();
    if (const texts::Entry *e = own.find(3)) {
        // A language may have no text for this entry, and one that shares its title with an
        // earlier language is left out, so that the file is not read twice with the same title.
        for (const auto &t : e->text) {
            if (t && !titles.contains(*t))
                titles << *t;
        }
    }
    ScreenLayout layout;
    DocScreenFields fields;
    doc::ReadResult r;
    // Only a refusal moves on to the next title. A document that is recognised but faulty ends the
    // loop with Error, so its own error is reported and not hidden by a later refusal.
    for (const QString &title : titles) {
        opt.productTitle = title;
        r = doc::readDocumentFile(file, opt, layout, fields);
        if (r.status != doc::ReadStatus::Refused)
            break;
    }
    // Comes after all titles have been tried, so that --accept does not force the oldest form on a
    // document that one of them would have identified.
    if (r.status == doc::ReadStatus::Refused && parser.isSet(accept)) {
        opt.acceptUnrecognised = [] { return true; };
        r = doc::readDocumentFile(file, opt, layout, fields);
    }
    switch (r.status) {
    case doc::ReadStatus::Ok:
        break;
    case doc::ReadStatus::Refused:
        return fail(err,
                    file + QStringLiteral(": not a layout document of a known version "
                                          "(--accept reads it as the oldest form)"),
                    1);
    // The byte position is added only when the reader gives one; a negative offset leaves just the
    // error number in the brackets.
    case doc::ReadStatus::Error:
        return fail(
            err,
            file +
                QStringLiteral(": bad layout document: %1 (error %2")
                    .arg(r.errText, QString::number(r.errNumber)) +
                (r.errOffset >= 0 ? QStringLiteral(" at byte %1)").arg(r.errOffset) : QStringLiteral(")")),
            1);
    }
    // Printed before the write step changes the screen text, so the output shows the document as
    // it was read, even with --write.
    dump(out, file, r, layout, fields);
    out.flush();

    if (parser.isSet(write)) {
        // What the program's save does to the screen text.
        fillTo(fields.Doc_ScreenText, 50);
        // A given size replaces the design size. Without one, columns 1 to 8 keep the size that
        // was read, and only columns 9 and 10 are set.
        if (screen.isValid())
            doc::putScreenSize(fields.Doc_ScreenText, screen);
        else
            setColumns(fields.Doc_ScreenText, 9, 2, QStringLiteral("04"));
        doc::WriteOptions w;
        w.exportMode = parser.isSet(exportMode);
        if (r.version >= doc::V75) {
            QFile in(file);
            // Only the first 4096 bytes are searched for the date. A file that cannot be opened
            // again gives an empty date, which fails the validity test below and leaves w.when at
            // its default.
            const QString date = in.open(QIODevice::ReadOnly) ? headerDate(in.read(4096)) : QString();
            const QDateTime when = QDateTime::fromString(date, QStringLiteral("yyyy/M/d H:mm:ss"));
            // The date is kept only if formatting it again gives exactly the text that was read;
            // otherwise the copy would carry a stamp that differs from the original's.
            if (when.isValid() && doc::generalDate(when) == date)
                w.when = when;
        }
        const QByteArray bytes = doc::writeDocument(layout, fields, w);
        const QString target = parser.value(write);
        QSaveFile f(target);
        // QSaveFile writes to a temporary file and replaces the target only at commit, so a
        // failure in any of the three steps leaves an existing OUT as it was. This also matters
        // when OUT is the document itself.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return fail(err, target + QStringLiteral(": cannot write: ") + f.errorString(), 1);
        // Goes to the error stream, so that standard output holds nothing but the dump.
        err << "qm_layoutdump: written " << target << " (" << bytes.size() << " bytes)\n";
    }
    return 0;
}
