/*
 * Converts a log between file bytes, coloured runs and a QTextDocument. Loading goes by content
 * and saving by name, so rich text stored under a .txt name still opens in colour. Rich text
 * passes through a QTextDocument both ways, plain text through the ANSI code page. Whatever is
 * read ends in LogText::append, which drops control characters and merges neighbours of one
 * colour, so two logs can be compared run by run.
 */
#include "net/controller/logtab.h"

#include "layout/layoutmodel.h"
#include "mainwin/startup.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "render/rtf/rtf.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qm::netctl {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Alpha is forced to 255 so that colours differing only in transparency compare equal in append;
// an invalid colour counts as black.
QRgb opaque(const QColor &c)
{
    return c.isValid() ? (c.rgb() | 0xFF000000u) : 0xFF000000u;
}

QString text(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

} // namespace

void LogText::append(const QString &given, const QColor &colour)
{
    // Control characters but tab and line ends mean nothing in a log (a
    // binary file opened as text is full of them): they are left out.
    QString text = given;
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n'; });
    if (text.isEmpty())
        return;
    const QRgb c = opaque(colour);
    // Red "ab" followed by red "c" becomes one run "abc"; a black "d" then starts a second.
    if (!runs.empty() && runs.back().colour == c)
        runs.back().text += text;
    else
        runs.push_back({text, c});
}

QString LogText::plain() const
{
    QString out;
    qsizetype n = 0;
    for (const LogRun &r : runs)
        n += r.text.size();
    out.reserve(n);
    for (const LogRun &r : runs)
        out += r.text;
    return out;
}

void LogText::toDocument(QTextDocument &doc) const
{
    doc.clear();
    QTextCursor cur(&doc);
    cur.beginEditBlock();
    for (const LogRun &r : runs) {
        QTextCharFormat f;
        f.setForeground(QColor::fromRgb(r.colour));
        // The cursor takes "\r\n", a lone "\r" and "\n" as paragraph ends.
        cur.insertText(r.text, f);
    }
    cur.endEditBlock();
}

// Blocks hold no line end of their own, so one is put between two blocks and none after the last.
// It takes the colour of the text before it: red "a" above blue "b" gives red "a\r\n" and blue
// "b".
LogText LogText::fromDocument(const QTextDocument &doc)
{
    LogText out;
    QColor last(Qt::black);
    bool first = true;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!first)
            out.append(CRLF, last);
        first = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            QString t = frag.text();
            // Pictures and other objects stand as one replacement character.
            t.remove(QChar::ObjectReplacementCharacter);
            t.replace(QChar::LineSeparator, CRLF);
            const QTextCharFormat f = frag.charFormat();
            // An unset foreground has the NoBrush style and is read as black.
            const QColor c = f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
            out.append(t, c);
            // A fragment that held only pictures is empty by now and must not recolour the next
            // line end.
            if (!t.isEmpty())
                last = c;
        }
    }
    return out;
}

LogText Log_FromBytes(const QByteArray &bytes)
{
    // The mark must be the very first bytes, in lower case; with a space before it the file is
    // taken as text.
    if (bytes.startsWith("{\\rtf")) {
        rtf::ReadOptions opt;
        // Text and colours only: no picture is decoded.
        opt.maxPicturePixels = 1;
        opt.maxDocumentPixels = 1;
        QTextDocument doc;
        rtf::read(bytes, doc, opt);
        return LogText::fromDocument(doc);
    }
    LogText out;
    out.append(cp::fromAnsi(bytes), Qt::black);
    return out;
}

LogLoad Log_Load(const QString &path)
{
    LogLoad r;
    QByteArray bytes;
    const file::Result read = file::readRegular(path, Log_MaxBytes, bytes);
    if (read.status == file::Status::TooLarge) {
        // The limit is shown in units of 1024 * 1024 bytes, here 16.
        r.message = text(32311).arg(path).arg(Log_MaxBytes / (1024 * 1024));
        return r;
    }
    if (read.status == file::Status::Unreadable) {
        r.message = text(32312).arg(path) + CRLF + read.error;
        return r;
    }
    if (!read.ok()) {
        r.message = text(32312).arg(path);
        return r;
    }
    r.text = Log_FromBytes(bytes);
    r.ok = true;
    return r;
}

bool Log_IsRtfName(const QString &path)
{
    return path.right(4).compare(QStringLiteral(".rtf"), Qt::CaseInsensitive) == 0;
}

QString Log_Save(const LogText &text, const QString &path)
{
    QByteArray bytes;
    if (Log_IsRtfName(path)) {
        QTextDocument doc;
        text.toDocument(doc);
        bytes = rtf::write(doc);
    } else {
        bytes = cp::toAnsi(text.plain());
    }
    if (const file::SaveResult saved = file::saveWhole(path, bytes); !saved.ok)
        return QM_ProPlay_Lang_Text(32313).arg(path) + CRLF + saved.error;
    return {};
}

QString Log_DialogFilter()
{
    return text(410) + QStringLiteral(" (*.rtf);;") + text(728) + QStringLiteral(" (*.txt)");
}

QString Log_DialogTitle(bool save)
{
    return text(save ? 727 : 726);
}

QString Log_DialogFolder()
{
    const QString doc = layout().Sys_FileName;
    const QFileInfo info(doc);
    // An empty or relative name, or one whose folder is gone, falls through to the program folder.
    if (!doc.isEmpty() && info.isAbsolute() && info.absoluteDir().exists())
        return info.absolutePath();
    return mainwin::startup().Sys_AppPath;
}

QString Log_RunLogPath()
{
    const auto &files = mainwin::startup().Sys_LogFile;
    const int32_t m = sys().Sys_WorkMode;
    // A mode outside the table, or one with an empty entry, uses entry 4, so the table needs at
    // least five entries.
    if (m >= 0 && m < int32_t(files.size()) && !files[size_t(m)].isEmpty())
        return files[size_t(m)];
    return files[4];
}

} // namespace qm::netctl
