#pragma once
// What the tests of the program on a virtual X display share: the display
// itself (Xvfb, started by the test), a program folder with the program and
// its language file, a main configuration with given screens, and helpers to
// run tools on the display and to wait for the program's report.
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "render/picturebox.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualdisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <optional>

namespace qm::test {

inline QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// A main configuration of the current form with the given screens (named
// "LED 1", "LED 2", ...), user level 2 and, when `mainPlace` is valid, the
// main window's place.
inline QByteArray screensConfig(const QList<QRect> &screens, const QRect &mainPlace = QRect())
{
    QStringList l;
    l << quoted(QStringLiteral("[QMPLAY] multimedia display system")) + u',' +
             quoted(QStringLiteral("NOVK QMPLAY 0008.70"));
    l << quoted(QString(300, u' ')) + u',' + quoted(QString());
    QString o(400, u' ');
    col::put(o, 120, 1, QStringLiteral("2"));
    if (mainPlace.isValid()) {
        col::put(o, 129, 1, QStringLiteral("0"));
        col::put(o, 130, 5, col::digits(mainPlace.x(), 5));
        col::put(o, 135, 5, col::digits(mainPlace.y(), 5));
        col::put(o, 140, 5, col::digits(mainPlace.width(), 5));
        col::put(o, 145, 5, col::digits(mainPlace.height(), 5));
    }
    l << quoted(o);
    const QString count = col::digits(int(screens.size()), 5) + QStringLiteral("00001");
    l << quoted(col::fixed(count, 100)) + u',' + quoted(QStringLiteral("Noname.zpp"));
    // The workspace background as the program stores it: blue bands to black.
    QString back(50, u' ');
    col::put(back, 16, 13, QStringLiteral("FF0000  01000"));
    l << quoted(back) + u',' + quoted(QString(50, u' '));
    l << quoted(QString(50, u' ')) + u',' + quoted(QString()) + QStringLiteral(",\"\"").repeated(8);
    int n = 1;
    for (const QRect &r : screens) {
        const QString info = col::digits(r.x(), 6) + col::digits(r.y(), 6) + col::digits(r.width(), 6) +
                             col::digits(r.height(), 6);
        l << quoted(QStringLiteral("LED %1").arg(n++)) + u',' + quoted(col::fixed(info, 200));
        l << quoted(QString()) + QStringLiteral(",\"\",\"\"");
    }
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// A main configuration of screensConfig's form whose screens all play the
// document `doc` automatically at start.
inline QByteArray autoPlayConfig(const QList<QRect> &screens, const QRect &mainPlace, const QString &doc)
{
    QList<QByteArray> lines = screensConfig(screens, mainPlace).split('\n');
    lines[2][1] = '1'; // OptionString, column 1: automatic play at start
    const QByteArray files = quoted(doc).toLocal8Bit() + ",\"\",\"\"\r";
    for (int i = 0; i < int(screens.size()); ++i)
        lines[7 + 2 * i] = files;
    return lines.join('\n');
}

// A layout of `pages` pages (the records 0 .. 7 blank), each a page of
// `seconds` seconds (0: a page that plays its windows out) with one black
// window over the whole screen of `size` and one item with blank columns.
inline ScreenLayout fullScreenPages(const QSize &size, int pages = 1, int seconds = 60)
{
    ScreenLayout l;
    l.Screen_PageCount = int16_t(pages);
    for (int p = 0; p <= 7; ++p) {
        l.page(p).PageInfo = QString(100, u' ');
        l.page(p).PageInfo1 = QString(50, u' ');
    }
    for (int p = 1; p <= pages; ++p) {
        PageRecord &rec = l.page(p);
        if (seconds > 0) {
            setColumns(rec.PageInfo, 11, 1, QStringLiteral("1"));
            setColumns(rec.PageInfo, 12, 2, QStringLiteral("00"));
            setColumns(rec.PageInfo, 14, 8, col::digits(seconds, 8));
            setColumns(rec.PageInfo, 22, 9, QStringLiteral("000000000"));
        }
        rec.WinInfo(0) = QString(50, u' ');
        setColumns(rec.WinInfo(0), 16, 8, QStringLiteral("00000000"));
        rec.WinLeft(0) = 0;
        rec.WinTop(0) = 0;
        rec.WinWidth(0) = size.width();
        rec.WinHeight(0) = size.height();
        l.Page_WinCount[p] = 1;
        l.Win_FileCount[p][0] = 1;
        ItemTexts &it = rec.item(itemSlot(0, 0));
        it.FileInfo = QString(200, u' ');
        it.FileMove = QString(50, u' ');
    }
    return l;
}

// The document of layout `l` for a screen of `size`.
inline QByteArray documentBytes(const ScreenLayout &l, const QSize &size)
{
    DocScreenFields f;
    doc::putScreenSize(f.Doc_ScreenText, size);
    return doc::writeDocument(l, f, doc::WriteOptions{});
}

// An item's font columns: `font` at `points`, text colour `color`, the
// other columns as an item of the editor has them.
inline QString fontColumns(int points, const QString &color, const QString &font = QStringLiteral("Arial"))
{
    QString ff(100, u' ');
    setColumns(ff, 1, 20, fixedWidth(font, 20));
    setColumns(ff, 21, 3, col::digits(points, 3));
    setColumns(ff, 28, 8, color);
    setColumns(ff, 45, 2, QStringLiteral("22"));
    return ff;
}

// A program folder: the program, its language file and the settings INI
// with the language "About Show" = language.
inline bool prepareProgramFolder(const QString &folder, int language)
{
    const QString programDir = QStringLiteral(QM_PROGRAM_DIR "/");
    if (!QFile::copy(programDir + QStringLiteral("qmplay"), folder + QStringLiteral("qmplay")))
        return false;
    QFile::setPermissions(folder + QStringLiteral("qmplay"), QFile::ReadOwner | QFile::ExeOwner);
    return QDir().mkpath(folder + QStringLiteral("qmnet")) &&
           QFile::copy(programDir + QStringLiteral("qmnet/qmplay.lang"),
                       folder + QStringLiteral("qmnet/qmplay.lang")) &&
           writeFile(folder + QStringLiteral("qmplay.ini"),
                     QStringLiteral("[About]\r\nAbout Show=%1\r\n").arg(language).toLatin1());
}

// Share of the pixels of r (inside the picture) in colour c.
inline double share(const QImage &img, const QRect &r, ColorRef c)
{
    const QRgb want = rgbFromColorRef(c) | 0xFF000000u;
    const QRect in = r & img.rect();
    if (in.isEmpty())
        return 0;
    int n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += (img.pixel(x, y) | 0xFF000000u) == want;
    return double(n) / (in.width() * in.height());
}

// A picture of the display of `env` taken by the screenshot tool `xshot`
// into `file` (its folder made when missing); null when it failed.
inline QImage grabDisplay(const QString &xshot, const QProcessEnvironment &env, const QString &file)
{
    QDir().mkpath(QFileInfo(file).path());
    QProcess grab;
    grab.setProcessEnvironment(env);
    grab.start(xshot, {file});
    if (!grab.waitForFinished(20000) || grab.exitCode() != 0)
        return QImage();
    return QImage(file);
}

// Runs a program to its end; its standard output.
inline QString runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The file of the program's startup report in `folder`.
inline QString reportFile(const QString &folder)
{
    return folder + QStringLiteral("report.txt");
}

// The environment of the program of `folder` on display x, its startup
// report (QM_STARTUP_REPORT) going to reportFile(folder).
inline QProcessEnvironment reportingEnvironment(const VirtualDisplay &x, const QString &folder)
{
    QProcessEnvironment env = x.environment();
    env.insert(QStringLiteral("QM_STARTUP_REPORT"), reportFile(folder));
    return env;
}

// Starts the program of `folder` (qmplay) in `env` with `args`, its error
// output forwarded; false when it did not start.
inline bool startProgram(QProcess &program, const QString &folder, const QProcessEnvironment &env,
                         const QStringList &args = {})
{
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qm::test::endWithTest(program);
    program.start(folder + QStringLiteral("qmplay"), args);
    return program.waitForStarted();
}

// Waits up to 20 s for the program's report (QM_STARTUP_REPORT); its lines,
// empty when none came.
inline QStringList waitForReport(const QString &report, const QProcess &program)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(report) && t.elapsed() < 20000 && program.state() == QProcess::Running)
        QThread::msleep(50);
    return QString::fromUtf8(readFile(report)).split(u'\n', Qt::SkipEmptyParts);
}

// Prepares the program folder `folder` with the document `docName` holding
// `document` and the main configuration `config`, starts the program on it
// on display x and waits for its report; the report's lines, empty (with
// `why`) when something failed.
inline QStringList startOnDocument(QProcess &program, const VirtualDisplay &x, const QString &folder,
                                   const QString &docName, const QByteArray &document,
                                   const QByteArray &config, QString *why)
{
    const QString doc = folder + docName;
    if (!prepareProgramFolder(folder, 1) || !writeFile(doc, document) ||
        !writeFile(folder + QStringLiteral("qmconfig.cfg"), config)) {
        *why = QStringLiteral("cannot prepare the program folder ") + folder;
        return {};
    }
    if (!startProgram(program, folder, reportingEnvironment(x, folder), {doc})) {
        *why = QStringLiteral("qmplay did not start");
        return {};
    }
    const QStringList lines = waitForReport(reportFile(folder), program);
    if (lines.isEmpty())
        *why = QStringLiteral("no report from qmplay");
    return lines;
}

// ---- what the program says of its windows (QM_TEST_STATE) -------------------------

// Lines of a report or of the program's state, split at blanks.
using Lines = QList<QStringList>;

inline Lines split(const QByteArray &text)
{
    Lines out;
    for (const QByteArray &line : text.split('\n'))
        if (!line.isEmpty())
            out << QString::fromUtf8(line).split(u' ');
    return out;
}

// The first line that begins with `head`.
inline std::optional<QStringList> find(const Lines &lines, const QStringList &head)
{
    for (const QStringList &l : lines)
        if (l.mid(0, head.size()) == head)
            return l;
    return std::nullopt;
}

// The rectangle in fields from .. from + 3 of a line.
inline QRect rectAt(const QStringList &l, int from)
{
    return QRect(l.value(from).toInt(), l.value(from + 1).toInt(), l.value(from + 2).toInt(),
                 l.value(from + 3).toInt());
}

// The lines joined again (for messages).
inline QString text(const Lines &lines)
{
    QStringList all;
    for (const QStringList &l : lines)
        all << l.join(u' ');
    return all.join(u'\n');
}

// The state of the program of process `pid` (its test switch QM_TEST_STATE
// writing into `statePath` at SIGUSR2); empty when it did not answer in 10 s.
inline Lines programState(qint64 pid, const QString &statePath)
{
    QFile::remove(statePath);
    if (pid <= 0 || ::kill(pid_t(pid), SIGUSR2) != 0)
        return {};
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        const QByteArray bytes = readFile(statePath);
        if (bytes.endsWith("end\n"))
            return split(bytes);
        QThread::msleep(50);
    }
    return {};
}

// The same of a program the test started.
inline Lines programState(const QProcess &program, const QString &statePath)
{
    if (program.state() != QProcess::Running)
        return {};
    return programState(qint64(program.processId()), statePath);
}

// A click of the first button at p through the X test extension (xdotool
// waits for the pointer to arrive); false when xdotool failed.
inline bool clickAt(const QString &xdotool, const QProcessEnvironment &env, const QPoint &p)
{
    QProcess xdo;
    xdo.setProcessEnvironment(env);
    xdo.start(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                        QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")});
    return xdo.waitForFinished(20000) && xdo.exitCode() == 0;
}

// Window w of a page record: its place and back colour (8 hex digits).
inline void placeWindow(PageRecord &rec, int w, const QRect &r, const QString &back)
{
    rec.WinInfo(w) = QString(50, u' ');
    setColumns(rec.WinInfo(w), 16, 8, back);
    rec.WinLeft(w) = r.x();
    rec.WinTop(w) = r.y();
    rec.WinWidth(w) = r.width();
    rec.WinHeight(w) = r.height();
}

// The one item of window w of page p, of the given kind (two digits),
// shown at once without an effect.
inline ItemTexts &firstItem(ScreenLayout &l, int p, int w, const QString &kind)
{
    l.Win_FileCount[p][w] = 1;
    ItemTexts &it = l.page(p).item(itemSlot(0, w));
    it.FileInfo = QString(200, u' ');
    it.FileMove = QString(50, u' ');
    setColumns(it.FileInfo, 1, 2, kind);
    setColumns(it.FileInfo, 4, 8, QStringLiteral("00000000"));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000000"));
    return it;
}

// Answers the operator password prompt as an operator does: waits (up to
// 20 s) for the visible window titled `title`, gives it the focus, types
// `typed` into its password box and presses `keys`. False when the prompt did
// not show or xdotool failed.
inline bool answerPrompt(const QString &xdotool, const QProcessEnvironment &env, const QString &typed,
                         const QStringList &keys, const QString &title = QStringLiteral("password"))
{
    // The search waits for the prompt, which a program starting on a loaded
    // machine may take long to show.
    auto xdo = [&](const QStringList &args, QString *out = nullptr, int ms = 20000) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        if (out)
            *out = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    QString ids;
    if (!xdo({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
              QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')},
             &ids, 60000) ||
        ids.isEmpty())
        return false;
    const QString id = ids.split(u'\n').last().trimmed();
    if (!xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}))
        return false;
    QThread::msleep(200);
    if (!typed.isEmpty() && !xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), typed}))
        return false;
    return keys.isEmpty() || xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200")} + keys);
}

// Ends a program the test started: asked to end, killed after 15 s.
inline void endProgram(QProcess &program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(15000)) {
        program.kill();
        program.waitForFinished();
    }
}

} // namespace qm::test
