// qm_playframes: plays layout documents headless on virtual time and writes
// each screen's play-out picture as a PNG file at chosen moments, so that an
// effect or a page sequence can be checked frame by frame without a display.
//
//   qm_playframes DOC [DOC ...] --screen WxH [--screen WxH ...] --at MS[,MS...]
//                 --out DIR [--every-ms]
//
// DOC n is the layout document of screen n. A single --screen gives every
// screen that size; otherwise one --screen per document. The times are
// milliseconds from the play start. Frames are written as
// DIR/screen<n>_<ms, eight digits>.png. --every-ms runs a play step per screen
// every millisecond, as the 1 ms play timers do; without it only the steps
// that are due run (the same pictures, much faster).
//
//   qm_playframes --contact-sheet FILE [--cell WxH] [--columns N] [--codes FIRST-LAST]
//
// writes the contact sheet of the entry effects instead: one PNG with a row
// per effect code (200 to 703 unless --codes says otherwise) and a column per
// step, each cell a small window (64x40 unless --cell says otherwise) as the
// viewer sees it after that step, the steps sampled evenly from the first to
// the end picture (10 columns unless --columns says otherwise).
//
// Exit status: 0 done, 1 a document or a frame failed, 2 bad arguments.

#include "contactsheet.h"
#include "engine/playdriver.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/clock.h"
#include "render/controls.h"
#include "render/paint.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "mainwin/enginelink.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qm;

namespace {

constexpr int kMaxSide = 16384;                 // pixels of a screen side
constexpr qint64 kMaxPixels = qint64(64) << 20; // pixels of one screen
constexpr qint64 kMaxTime = 24LL * 3600 * 1000; // a day of play
constexpr int kMaxTimes = 10000;                // moments per run

struct Options {
    QStringList docs;
    std::vector<QSize> sizes;
    std::vector<qint64> times;
    QString out;
    bool everyMs = false;
};

void say(const QString &text)
{
    std::fprintf(stderr, "qm_playframes: %s\n", text.toLocal8Bit().constData());
}

int usage(const QString &why)
{
    say(why);
    std::fprintf(stderr, "usage: qm_playframes DOC [DOC ...] --screen WxH [--screen WxH ...] "
                         "--at MS[,MS...] --out DIR [--every-ms]\n");
    return 2;
}

bool parseSize(const QString &text, QSize &size)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || qint64(w) * h > kMaxPixels)
        return false;
    size = QSize(w, h);
    return true;
}

bool parseTimes(const QString &text, std::vector<qint64> &times)
{
    for (const QString &part : text.split(u',')) {
        bool ok = false;
        const qint64 t = part.trimmed().toLongLong(&ok);
        if (!ok || t < 0 || t > kMaxTime)
            return false;
        times.push_back(t);
    }
    return true;
}

// Arguments; an empty text when they are good, else why not.
QString parseArguments(const QStringList &args, Options &o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto value = [&](QString &v) {
            if (i + 1 >= args.size())
                return false;
            v = args.at(++i);
            return true;
        };
        QString v;
        if (a == u"--screen") {
            QSize size;
            if (!value(v) || !parseSize(v, size))
                return QStringLiteral("--screen wants WxH, each side 1 to %1").arg(kMaxSide);
            o.sizes.push_back(size);
        } else if (a == u"--at") {
            if (!value(v) || !parseTimes(v, o.times))
                return QStringLiteral("--at wants milliseconds from 0 to %1, separated by commas")
                    .arg(kMaxTime);
        } else if (a == u"--out") {
            if (!value(o.out) || o.out.isEmpty())
                return QStringLiteral("--out wants a folder");
        } else if (a == u"--every-ms") {
            o.everyMs = true;
        } else if (a.startsWith(u"--")) {
            return QStringLiteral("unknown option ") + a;
        } else {
            o.docs << a;
        }
    }
    if (o.docs.isEmpty())
        return QStringLiteral("no document");
    if (o.docs.size() > Max_Screen)
        return QStringLiteral("at most %1 documents").arg(Max_Screen);
    if (o.sizes.empty())
        return QStringLiteral("no --screen");
    if (o.sizes.size() != 1 && o.sizes.size() != size_t(o.docs.size()))
        return QStringLiteral("one --screen for all documents or one per document");
    if (o.times.empty())
        return QStringLiteral("no --at");
    if (o.out.isEmpty())
        return QStringLiteral("no --out");
    std::sort(o.times.begin(), o.times.end());
    o.times.erase(std::unique(o.times.begin(), o.times.end()), o.times.end());
    if (o.times.size() > size_t(kMaxTimes))
        return QStringLiteral("at most %1 moments").arg(kMaxTimes);
    return QString();
}

// The contact-sheet mode: arguments, the sheet, its file.
int contactSheet(const QStringList &args)
{
    tools::ContactSheetOptions o;
    QString file;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const QString v = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == u"--contact-sheet" && !v.isEmpty()) {
            file = v;
        } else if (a == u"--cell") {
            QSize size;
            if (!parseSize(v, size) || size.width() > 512 || size.height() > 512)
                return usage(QStringLiteral("--cell wants WxH, each side 1 to 512"));
            o.cell = size;
        } else if (a == u"--columns") {
            bool ok = false;
            o.columns = v.toInt(&ok);
            if (!ok || o.columns < 1 || o.columns > 100)
                return usage(QStringLiteral("--columns wants 1 to 100"));
        } else if (a == u"--codes") {
            static const QRegularExpression re(QStringLiteral("^(\\d{1,4})-(\\d{1,4})$"));
            const QRegularExpressionMatch m = re.match(v);
            if (!m.hasMatch() || m.captured(1).toInt() > m.captured(2).toInt())
                return usage(QStringLiteral("--codes wants FIRST-LAST, 0 to 9999"));
            o.firstCode = m.captured(1).toInt();
            o.lastCode = m.captured(2).toInt();
        } else {
            return usage(QStringLiteral("unknown argument ") + a);
        }
        ++i;
    }
    if (file.isEmpty())
        return usage(QStringLiteral("--contact-sheet wants a file"));
    const QImage sheet = tools::Effect_ContactSheet(o);
    if (sheet.isNull() || !sheet.save(file, "PNG")) {
        say(QStringLiteral("cannot write ") + file);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--contact-sheet")))
        return contactSheet(app.arguments());
    Options o;
    const QString bad = parseArguments(app.arguments(), o);
    if (!bad.isEmpty())
        return usage(bad);
    if (!QDir().mkpath(o.out)) {
        say(QStringLiteral("cannot make the folder ") + o.out);
        return 1;
    }

    // The system as the editor plays: the play-out windows in use, messages
    // to the error stream, virtual time from the start.
    clock::useVirtualClock(1000000);
    sys().Sys_WorkMode = 1;
    bool failed = false;
    msgBox().show = [&failed](const QString &text, const QString &title, int32_t) {
        say(title + QStringLiteral(": ") +
            QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        failed = true;
    };
    const int16_t n = int16_t(o.docs.size());
    auto sizeOf = [&o](int16_t s) { return o.sizes.size() == 1 ? o.sizes[0] : o.sizes[size_t(s - 1)]; };
    layoutHooks().Screen_Size = sizeOf;
    QM_Render_Install();
    mainwin::Engine_Link_Install();
    LayoutState &lay = layout();
    lay.Screen_Count = n;
    QM_Global_Screen_Redim();

    for (int16_t s = 1; s <= n; ++s) {
        const QString path = o.docs.at(s - 1);
        if (!QFileInfo(path).isFile()) {
            say(QStringLiteral("no document ") + path);
            return 1;
        }
        lay.Sys_LoadError = 0;
        QMF_Read_File(path, s);
        if (lay.Sys_LoadError != 0) {
            say(QStringLiteral("cannot read ") + path);
            return 1;
        }
        if (lay.Screen_CurPage[size_t(s)] < 1)
            lay.Screen_CurPage[size_t(s)] = 1;
    }
    failed = false;

    // The play control builds the controls of a playing screen.
    sys().Play_Showing = 1;
    sys().Play_State = 1;
    std::vector<int16_t> screens;
    for (int16_t s = 1; s <= n; ++s) {
        play::Screen_Playing(s) = 1;
        QM_Program_Screen_Controls(s, 0);
        screens.push_back(s);
    }
    play::PlayDriver driver;
    driver.paced = !o.everyMs;
    const uint64_t t0 = clock::tick64();
    driver.start(screens, 1);

    int status = 0;
    for (qint64 t : o.times) {
        driver.runUntil(t0 + uint64_t(t));
        for (int16_t s : screens) {
            const QImage frame = QM_Render_Form_Image(Screen_Form(s, Form_PlayOut), sizeOf(s));
            const QString file = QDir(o.out).filePath(
                QStringLiteral("screen%1_%2.png").arg(s).arg(t, 8, 10, QLatin1Char('0')));
            if (!frame.save(file, "PNG")) {
                say(QStringLiteral("cannot write ") + file);
                status = 1;
            }
        }
    }
    // An error the play reported (an item that cannot be shown) fails the run.
    return failed ? 1 : status;
}
