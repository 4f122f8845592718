// The editor program on a virtual X display, set to play at start, plays a
// page of a video, a Flash movie, a Word document and a text twice, and no
// play step runs inside another nor runs the event loop. It plays a
// document whose screen holds a PowerPoint item, converted by the program's
// own headless LibreOffice. The settings INI in the program folder sets a
// short slide time: the pictures of the display show slide 1's colour, then
// slide 2's after that time. After the program's exit no LibreOffice on
// the program folder's profile runs. A Word item, alone or in a second
// window beside the presentation, shows page 1's coloured block on its
// white page, then page 2's after the item's time.

#include "hosted/flash/tests/swfmovie.h"
#include "hosted/media/tests/clips.h"
#include "hosted/office/tests/point_fixture.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace qm;

namespace {

const QSize ScreenSize(720, 360);
const QRect Screen1(QPoint(1100, 40), ScreenSize);
// The two windows, in screen coordinates.
const QRect SlideWin(0, 0, 320, 180);
const QRect WordWin(360, 0, 360, 360);
constexpr int SlideSeconds = 2;
// How long each page of the Word document stays.
constexpr int PageSeconds = 4;

QString fields(int width, std::initializer_list<std::pair<int, QString>> f)
{
    QString s(width, u' ');
    for (const auto &[col, text] : f)
        setColumns(s, col, int(text.size()), text);
    return s;
}

// Shown at once, each part (a page of a Word document) for `seconds`.
QString shownFor(int seconds)
{
    return fields(50, {{1, QStringLiteral("0001")},
                       {9, QStringLiteral("0000")},
                       {13, QStringLiteral("0000")},
                       {21, QStringLiteral("%1").arg(seconds, 6, 10, QChar(u'0'))},
                       {27, QStringLiteral("0001")},
                       {31, QStringLiteral("0")},
                       {32, QStringLiteral("0000")}});
}

// What a play shows: the presentation in window 0 or not at all, the Word
// document in window 0 or 1 or not at all.
struct Plan {
    bool slides = true;
    int wordWindow = -1; // -1: no Word item
};

void wordItem(ItemTexts &word, const QString &docx)
{
    word.FileInfo = fields(200, {{1, QStringLiteral("05")},
                                 {4, QStringLiteral("FFFFFF  ")},
                                 {51, QStringLiteral("1")},
                                 {57, QStringLiteral("100")},
                                 {60, QStringLiteral("0")}});
    word.FileMove = shownFor(PageSeconds);
    word.FilePath = docx;
}

void placeWindow(PageRecord &rec, int w, const QRect &r)
{
    rec.WinInfo(w) = QString(50, u' ');
    setColumns(rec.WinInfo(w), 16, 8, QStringLiteral("00000000"));
    rec.WinLeft(w) = int16_t(r.x());
    rec.WinTop(w) = int16_t(r.y());
    rec.WinWidth(w) = int16_t(r.width());
    rec.WinHeight(w) = int16_t(r.height());
}

// One page of a minute laid out by plan.
QByteArray document(const Plan &plan, const QString &pptx, const QString &docx)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize);
    PageRecord &rec = l.page(1);
    if (plan.slides) {
        placeWindow(rec, 0, SlideWin);
        ItemTexts &slides = rec.item(itemSlot(0, 0));
        slides.FileInfo =
            fields(200, {{1, QStringLiteral("15")}, {37, QStringLiteral("0")}, {38, QStringLiteral("0")}});
        slides.FileMove = shownFor(60);
        slides.FilePath = pptx;
    }
    if (plan.wordWindow == 0) {
        placeWindow(rec, 0, WordWin);
        wordItem(rec.item(itemSlot(0, 0)), docx);
    } else if (plan.wordWindow == 1) {
        placeWindow(rec, 1, WordWin);
        l.Page_WinCount[1] = 2;
        l.Win_FileCount[1][1] = 1;
        wordItem(rec.item(itemSlot(0, 1)), docx);
    }
    return test::documentBytes(l, ScreenSize);
}

// A .docx of three pages, each with a block of its colour (red, green,
// blue), written by python3-docx; empty with `why` when it failed.
QString threePageDocx(const QString &folder, QString *why)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    QStringList args{folder + QStringLiteral("three.docx")};
    for (int k = 0; k < 3; ++k) {
        QImage img(120, 80, QImage::Format_RGB32);
        img.fill(colours[k]);
        args << folder + QStringLiteral("block%1.png").arg(k + 1);
        if (!img.save(args.back())) {
            *why = QStringLiteral("cannot write ") + args.back();
            return {};
        }
    }
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QStringLiteral(R"(
import sys, docx
from docx.shared import Cm
from docx.enum.text import WD_BREAK
d = docx.Document()
s = d.sections[0]
for m in ("top_margin", "bottom_margin", "left_margin", "right_margin"):
    setattr(s, m, Cm(0.3))
for i, pic in enumerate(sys.argv[2:]):
    d.add_paragraph("Page %d" % (i + 1))
    d.add_picture(pic, width=Cm(3))
    if i < 2:
        d.add_paragraph().add_run().add_break(WD_BREAK.PAGE)
d.save(sys.argv[1])
)")} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("python3-docx failed: ") + QString::fromUtf8(p.readAllStandardError());
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return args.front();
}

// Processes whose command line names the profile folder `profile` (our
// LibreOffice and its helpers), not counting ended ones.
std::vector<QString> usingProfile(const QString &profile)
{
    std::vector<QString> out;
    const QByteArray want = profile.toLocal8Bit();
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool num = false;
        name.toInt(&num);
        if (!num)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        if (close < 0 || s.mid(close + 2, 1) == "Z")
            continue;
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(name));
        if (!cmd.open(QIODevice::ReadOnly))
            continue;
        QByteArray line = cmd.readAll();
        if (line.contains(want))
            out.push_back(name + u' ' + QString::fromLocal8Bit(line.replace('\0', ' ')));
    }
    return out;
}

bool near(QRgb p, QColor c, int tol = 40)
{
    return std::abs(qRed(p) - c.red()) < tol && std::abs(qGreen(p) - c.green()) < tol &&
           std::abs(qBlue(p) - c.blue()) < tol;
}

// Share of the pixels of r near colour c.
double nearShare(const QImage &img, const QRect &r, QColor c)
{
    const QRect in = r & img.rect();
    if (in.isEmpty())
        return 0;
    int n = 0, all = 0;
    for (int y = in.top(); y <= in.bottom(); y += 2)
        for (int x = in.left(); x <= in.right(); x += 2, ++all)
            n += near(img.pixel(x, y), c);
    return double(n) / all;
}

// A window's place on the display.
QRect onDisplay(const QRect &win)
{
    return win.translated(Screen1.topLeft());
}

// When a colour first showed in a window, and the last picture before it.
struct Shown {
    qint64 first = -1, before = -1;
    bool seen() const { return first >= 0; }
    void at(qint64 t, qint64 prev)
    {
        if (first < 0) {
            first = t;
            before = prev;
        }
    }
};

// A page of the Word document in the window: its block's colour, none of
// the other pages' colours.
bool wordPage(const QImage &img, const QRect &win, int page)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int k = 0; k < 3; ++k) {
        const double share = nearShare(img, win, colours[k]);
        if (k == page - 1 ? share <= 0.003 : share >= 0.001)
            return false;
    }
    return true;
}

// The page of the Word document that the window shows (1 to 3), 0 for none.
int wordPageOf(const QImage &img, const QRect &win)
{
    for (int k = 1; k <= 3; ++k)
        if (wordPage(img, win, k))
            return k;
    return 0;
}

// The pages a window showed, in their order, each with the time it came
// (the first picture that showed it) and the last picture before it.
struct PageRun {
    struct Seen {
        int page;
        qint64 first, before;
    };
    std::vector<Seen> pages;
    qint64 prev = -1;
    void at(int page, qint64 now)
    {
        if (page > 0 && (pages.empty() || pages.back().page != page))
            pages.push_back({page, now, prev});
        prev = now;
    }
    QString text() const
    {
        QString t;
        for (const Seen &s : pages)
            t += QStringLiteral("page %1 at %2 ms\n").arg(s.page).arg(s.first);
        return t;
    }
};

// Pages 1, 2 and 3 in this order from the first page shown, pages 1 and 2
// each about its stay (the true change lies between the last picture
// before a page and its first one).
void expectPagesInOrder(const PageRun &run, int stayMs)
{
    ASSERT_GE(run.pages.size(), 3u) << "the Word window did not show three pages\n"
                                    << run.text().toStdString();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(run.pages[size_t(k)].page, k + 1) << "pages out of order\n" << run.text().toStdString();
    for (int k = 1; k < 3; ++k) {
        const PageRun::Seen &a = run.pages[size_t(k - 1)], &b = run.pages[size_t(k)];
        EXPECT_GE(b.first - a.before, stayMs / 2) << "page " << a.page << " was short\n"
                                                  << run.text().toStdString();
        EXPECT_LT(b.before - a.first, stayMs * 2) << "page " << a.page << " was long\n"
                                                  << run.text().toStdString();
    }
}

// A program folder with the bridge script beside the program, as it is
// installed, and a settings INI with a short slide time.
void prepareOfficeFolder(const QString &folder)
{
    ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
    for (const QString &script :
         QDir(QStringLiteral(QM_PROGRAM_DIR)).entryList({QStringLiteral("*.py")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/") + script, folder + script))
            << script.toStdString();
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("officebridge.py")));
    QFile ini(folder + QStringLiteral("qmplay.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write(
        QStringLiteral("[Linux]\r\nSlideSeconds=%1\r\nOfficeTimeout=120\r\n").arg(SlideSeconds).toLatin1());
}

// The program on the play of plan: what it shows, and that our LibreOffice
// ends with it.
void playOffice(const Plan &plan)
{
    const bool withWord = plan.wordWindow >= 0;
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir(dir.path()).canonicalPath() + u'/';

    prepareOfficeFolder(folder);
    if (::testing::Test::HasFatalFailure())
        return;

    // The fixtures: the presentation made a .pptx by soffice, the Word
    // document by python3-docx.
    QTemporaryDir fixtures;
    ASSERT_TRUE(fixtures.isValid());
    QString pptx, docx, why;
    if (plan.slides) {
        const QString made = hosted::office::threeSlidePptx(fixtures);
        ASSERT_FALSE(made.isEmpty()) << "soffice made no .pptx (is LibreOffice installed?)";
        pptx = folder + QStringLiteral("deck.pptx");
        ASSERT_TRUE(QFile::copy(made, pptx));
    }
    if (withWord) {
        docx = threePageDocx(folder, &why);
        ASSERT_FALSE(docx.isEmpty()) << why.toStdString();
    }

    const QString doc = folder + QStringLiteral("office.zpp");
    ASSERT_TRUE(test::writeFile(doc, document(plan, pptx, docx)));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                test::autoPlayConfig({Screen1}, QRect(0, 0, 1000, 700), doc)));
    const QString profile = folder + QStringLiteral("temp/office/profile");

    const QProcessEnvironment env = test::reportingEnvironment(x, folder);
    QProcess qmplay;
    ASSERT_TRUE(test::startProgram(qmplay, folder, env));
    ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty()) << "no report from qmplay";

    // Pictures of the display until slide 2 and the Word document's page 2
    // have shown (at most four minutes: the first conversions start
    // LibreOffice).
    struct Seen {
        qint64 at;
        double red, green, blue, wordRed, wordGreen, wordBlue;
    };
    std::vector<Seen> seen;
    QImage last, wordLast;
    // One picture file per play: the plays may run at the same time.
    const QString shotFile = QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-office-last-%1-w%2.png")
                                 .arg(plan.slides ? 1 : 0)
                                 .arg(plan.wordWindow);
    const QRect slide = onDisplay(SlideWin).adjusted(4, 4, -4, -4);
    const QRect word = onDisplay(WordWin);
    QElapsedTimer t;
    t.start();
    Shown red, green;
    PageRun pages;
    qint64 prev = -1;
    while (t.elapsed() < 240000 && qmplay.state() == QProcess::Running) {
        const qint64 before = t.elapsed();
        const QImage img = test::grabDisplay(QStringLiteral(QM_XSHOT), env, shotFile);
        ASSERT_FALSE(img.isNull()) << "no picture of the display";
        const qint64 now = t.elapsed();
        seen.push_back({now, nearShare(img, slide, Qt::red), nearShare(img, slide, Qt::green),
                        nearShare(img, slide, Qt::blue), nearShare(img, word, Qt::red),
                        nearShare(img, word, Qt::green), nearShare(img, word, Qt::blue)});
        const Seen &v = seen.back();
        if (plan.slides) {
            if (v.red > 0.95)
                red.at(now, before);
            if (red.seen() && v.green > 0.95 && !green.seen()) {
                green.at(now, prev);
                last = img;
            }
        }
        if (withWord) {
            const int page = wordPageOf(img, word);
            pages.at(page, now);
            if (page > 0 && pages.pages.size() <= 2)
                wordLast = img;
        }
        prev = now;
        if ((!plan.slides || green.seen()) && (!withWord || pages.pages.size() >= 3))
            break;
        if (last.isNull() || !green.seen())
            last = img;
        QThread::msleep(100);
    }
    std::string trace;
    for (const Seen &v : seen)
        trace += QStringLiteral("%1 ms: slide r %2 g %3 b %4, word r %5 g %6 b %7\n")
                     .arg(v.at)
                     .arg(v.red, 0, 'f', 3)
                     .arg(v.green, 0, 'f', 3)
                     .arg(v.blue, 0, 'f', 3)
                     .arg(v.wordRed, 0, 'f', 4)
                     .arg(v.wordGreen, 0, 'f', 4)
                     .arg(v.wordBlue, 0, 'f', 4)
                     .toStdString();
    if (!last.isNull())
        last.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-office-slide2-w%1.png").arg(plan.wordWindow));
    if (!wordLast.isNull())
        wordLast.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-office-word-w%1.png").arg(plan.wordWindow));
    ASSERT_EQ(qmplay.state(), QProcess::Running) << "qmplay ended\n" << trace;
    if (plan.slides) {
        ASSERT_TRUE(red.seen()) << "slide 1 never showed\n" << trace;
        ASSERT_TRUE(green.seen()) << "slide 2 never showed\n" << trace;
        // Slide 2 after the slide time of the INI: not at once, and sooner
        // than the five seconds without it (the true time lies between the
        // last picture before red and the first green one).
        EXPECT_GE(green.first - red.first, SlideSeconds * 1000 / 2) << trace;
        EXPECT_LT(green.first - red.before, 4800) << trace;
    }
    if (withWord) {
        // Page 1's red block on the page's white first, then page 2's green
        // one and page 3's blue one, each after the item's time.
        expectPagesInOrder(pages, PageSeconds * 1000);
        EXPECT_GT(nearShare(wordLast, word, Qt::white), 0.3) << "no white page in the Word window";
    }

    // Our LibreOffice runs on the program folder's profile, and ends with the
    // program.
    EXPECT_FALSE(usingProfile(profile).empty()) << "no LibreOffice on " << profile.toStdString();
    qmplay.terminate();
    ASSERT_TRUE(qmplay.waitForFinished(30000)) << "qmplay did not end";
    EXPECT_EQ(qmplay.exitCode(), 0);
    QElapsedTimer gone;
    gone.start();
    while (!usingProfile(profile).empty() && gone.elapsed() < 20000)
        QThread::msleep(100);
    std::string left;
    for (const QString &p : usingProfile(profile)) {
        left += p.toStdString() + '\n';
        ::kill(pid_t(p.section(u' ', 0, 0).toInt()), SIGKILL); // not left behind by the test
    }
    EXPECT_TRUE(left.empty()) << "still running after the exit:\n" << left;
}

// A document that needs a password (ODF, password "abc"), written by a
// LibreOffice of its own through Debian's python3-uno; empty with `why`.
QString passwordDocument(const QString &folder, const QString &profile, QString *why)
{
    const QString out = folder + QStringLiteral("secret.odt");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QStringLiteral(R"(
import os, subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue
prof, out = sys.argv[1], sys.argv[2]
pipe = "qm_secret_%d" % os.getpid()
office = subprocess.Popen(["soffice", "--headless", "--norestore", "--invisible",
                           "-env:UserInstallation=" + uno.systemPathToFileUrl(prof),
                           "--accept=pipe,name=%s;urp;" % pipe],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = None
for _ in range(900):
    try:
        ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        break
    except Exception:
        time.sleep(0.2)
if ctx is None:
    office.kill()
    sys.exit(2)
def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
doc = desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, (prop("Hidden", True),))
doc.Text.setString("secret")
doc.storeToURL(uno.systemPathToFileUrl(out), (prop("FilterName", "writer8"), prop("Password", "abc")))
doc.close(True)
try:
    desktop.terminate()
except Exception:
    pass
try:
    office.wait(60)
except Exception:
    office.kill()
)"),
                                                            profile, out});
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !QFileInfo::exists(out)) {
        *why = QStringLiteral("no password document: ") + QString::fromUtf8(p.readAllStandardError());
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return out;
}

// The message boxes of window 2 on the display: window id and title.
std::map<QString, QString> badWindowBoxes(const QProcessEnvironment &env)
{
    std::map<QString, QString> out;
    const QString ids = test::runTool(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("error at -- window 2 \\(")},
        env);
    for (const QString &id : ids.split(u'\n', Qt::SkipEmptyParts))
        out[id.trimmed()] =
            test::runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id.trimmed()}, env)
                .trimmed();
    return out;
}

} // namespace

// Window 2 holds three documents that cannot be shown (random bytes, a
// missing file, one that needs a password), window 1 a good Word document:
// the good one plays page by page from page 1, each page for its stay, while
// each bad one's box closes by itself within its time; no play step ever ran
// inside another, and the event loop never ran inside the play.
TEST(QmplayOnXvfb, BadDocumentsBesideAWordDocumentNeverHoldThePlayBack)
{
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir(dir.path()).canonicalPath() + u'/';
    prepareOfficeFolder(folder);
    if (::testing::Test::HasFatalFailure())
        return;
    QString why;
    const QString docx = threePageDocx(folder, &why);
    ASSERT_FALSE(docx.isEmpty()) << why.toStdString();
    const QString secret = passwordDocument(folder, folder + QStringLiteral("secret-profile"), &why);
    ASSERT_FALSE(secret.isEmpty()) << why.toStdString();
    QDir(folder + QStringLiteral("secret-profile")).removeRecursively();
    QByteArray noise(20000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("random.docx"), noise));

    // Window 1 the good document (its show comes first), window 2 the bad ones.
    ScreenLayout l = test::fullScreenPages(ScreenSize);
    PageRecord &rec = l.page(1);
    placeWindow(rec, 0, WordWin);
    wordItem(rec.item(itemSlot(0, 0)), docx);
    placeWindow(rec, 1, SlideWin);
    const QString bad[] = {folder + QStringLiteral("random.docx"), folder + QStringLiteral("missing.docx"),
                           secret};
    for (int i = 0; i < 3; ++i)
        wordItem(rec.item(itemSlot(i, 1)), bad[i]);
    l.Page_WinCount[1] = 2;
    l.Win_FileCount[1][1] = 3;
    const QString doc = folder + QStringLiteral("bad.zpp");
    ASSERT_TRUE(test::writeFile(doc, test::documentBytes(l, ScreenSize)));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                test::autoPlayConfig({Screen1}, QRect(0, 0, 1000, 700), doc)));

    const QProcessEnvironment env = test::reportingEnvironment(x, folder);
    QProcess qmplay;
    qmplay.setProcessEnvironment(env);
    qmplay.setStandardErrorFile(folder + QStringLiteral("errors.txt"));
    qmplay.start(folder + QStringLiteral("qmplay"));
    ASSERT_TRUE(qmplay.waitForStarted());
    ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty()) << "no report from qmplay";

    // Pictures and the boxes on the display until the Word window has shown
    // three pages and the three boxes have come and gone.
    struct Box {
        QString title;
        qint64 first = -1, last = -1;
    };
    std::map<QString, Box> boxes;
    PageRun pages;
    const QRect word = onDisplay(WordWin);
    const QString shotFile = QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-office-bad-last.png");
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 240000 && qmplay.state() == QProcess::Running) {
        const QImage img = test::grabDisplay(QStringLiteral(QM_XSHOT), env, shotFile);
        ASSERT_FALSE(img.isNull()) << "no picture of the display";
        const qint64 now = t.elapsed();
        pages.at(wordPageOf(img, word), now);
        if (pages.pages.size() == 1 && pages.pages[0].first == now)
            img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-office-bad-first.png"));
        const std::map<QString, QString> open = badWindowBoxes(env);
        for (const auto &[id, title] : open) {
            Box &b = boxes[id];
            if (b.first < 0) {
                b.first = now;
                b.title = title;
            }
            b.last = now;
        }
        if (pages.pages.size() >= 3 && boxes.size() >= 3 && open.empty())
            break;
        QThread::msleep(100);
    }
    std::string seen = pages.text().toStdString();
    for (const auto &[id, b] : boxes)
        seen += QStringLiteral("box %1 \"%2\" from %3 to %4 ms\n")
                    .arg(id, b.title)
                    .arg(b.first)
                    .arg(b.last)
                    .toStdString();
    ASSERT_EQ(qmplay.state(), QProcess::Running) << "qmplay ended\n" << seen;
    expectPagesInOrder(pages, PageSeconds * 1000);
    EXPECT_EQ(boxes.size(), 3u) << seen;
    for (const auto &[id, b] : boxes) {
        // One second, as seen by pictures taken every few hundred ms on a
        // loaded machine.
        EXPECT_LT(b.last - b.first, 3500) << "box \"" << b.title.toStdString() << "\" stayed\n" << seen;
    }
    EXPECT_TRUE(badWindowBoxes(env).empty()) << "a box is still open\n" << seen;

    qmplay.terminate();
    ASSERT_TRUE(qmplay.waitForFinished(30000)) << "qmplay did not end";
    const QString errors = QString::fromLocal8Bit(test::readFile(folder + QStringLiteral("errors.txt")));
    EXPECT_FALSE(errors.contains(QStringLiteral("inside a running step"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("event loop ran inside"))) << errors.toStdString();
    for (const QString &p : usingProfile(folder + QStringLiteral("temp/office/profile")))
        ::kill(pid_t(p.section(u' ', 0, 0).toInt()), SIGKILL); // not left behind by the test
}

// Page 1 (16 s): a repeating video, a Flash movie, a Word document and a
// text; page 2 (3 s): a text on blue. The program plays page 1, page 2 and
// page 1 again; every first show of page 1 (the video's open, the movie's
// load, the document's conversion) returns to the event loop: the program's
// state counts no play step asked for inside another and no run of the
// event loop inside the play.
TEST(QmplayOnXvfb, AVideoAMovieAWordDocumentAndATextPlayWithoutAStepInsideAnother)
{
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir(dir.path()).canonicalPath() + u'/';
    prepareOfficeFolder(folder);
    if (::testing::Test::HasFatalFailure())
        return;
    QString why;
    const QString docx = threePageDocx(folder, &why);
    ASSERT_FALSE(docx.isEmpty()) << why.toStdString();
    const QRect videoWin(0, 0, 160, 120), movieWin(170, 0, 160, 120), textWin(0, 200, 330, 100);
    const QString clip = test::makeClip(
        test::ClipRecipe{2000, videoWin.size(), QStringLiteral("#FF00FF"), QStringLiteral("mp4"), false}, &why);
    ASSERT_FALSE(clip.isEmpty()) << why.toStdString();
    ASSERT_TRUE(QFile::copy(clip, folder + QStringLiteral("magenta.mp4")));
    ASSERT_TRUE(
        test::writeFile(folder + QStringLiteral("yellow.swf"), test::swf(160, 120, 4, {Qt::yellow, Qt::yellow})));

    ScreenLayout l = test::fullScreenPages(ScreenSize, 2);
    setColumns(l.page(1).PageInfo, 14, 8, col::digits(16, 8));
    setColumns(l.page(2).PageInfo, 14, 8, col::digits(3, 8));
    PageRecord &one = l.page(1);
    placeWindow(one, 0, WordWin);
    wordItem(one.item(itemSlot(0, 0)), docx);
    const QString untilThePageEnds = shownFor(0);
    placeWindow(one, 1, videoWin);
    ItemTexts &video = one.item(itemSlot(0, 1));
    video.FileInfo = fields(200, {{1, QStringLiteral("07")},
                                  {4, QStringLiteral("00000000")},
                                  {31, col::digits(0, 24)},
                                  {55, QStringLiteral("000")},
                                  {58, QStringLiteral("1")},
                                  {60, QStringLiteral("0")},
                                  {61, QStringLiteral("1")},
                                  {62, QStringLiteral("000")}});
    video.FileMove = untilThePageEnds;
    video.FilePath = QStringLiteral("001") + folder + QStringLiteral("magenta.mp4");
    placeWindow(one, 2, movieWin);
    ItemTexts &movie = one.item(itemSlot(0, 2));
    movie.FileInfo = fields(200, {{1, QStringLiteral("08")},
                                  {4, QStringLiteral("00000001")},
                                  {59, QStringLiteral("0")},
                                  {60, QStringLiteral("0")},
                                  {61, QStringLiteral("1")},
                                  {62, QStringLiteral("000")}});
    movie.FileMove = untilThePageEnds;
    movie.FilePath = QStringLiteral("yellow.swf");
    placeWindow(one, 3, textWin);
    ItemTexts &text = one.item(itemSlot(0, 3));
    text.FileInfo = fields(200, {{1, QStringLiteral("01")}, {4, QStringLiteral("00000000")}});
    text.FileMove = untilThePageEnds;
    text.FileFont = test::fontColumns(24, QStringLiteral("00FFFFFF"));
    text.FileText = QStringLiteral("Text");
    l.Page_WinCount[1] = 4;
    for (int w = 0; w < 4; ++w)
        l.Win_FileCount[1][w] = 1;
    PageRecord &two = l.page(2);
    setColumns(two.WinInfo(0), 16, 8, QStringLiteral("00FF0000")); // blue
    ItemTexts &title = two.item(itemSlot(0, 0));
    title.FileInfo = fields(200, {{1, QStringLiteral("01")}, {4, QStringLiteral("00FF0000")}});
    title.FileMove = untilThePageEnds;
    title.FileFont = test::fontColumns(24, QStringLiteral("00FFFFFF"));
    title.FileText = QStringLiteral("Page 2");
    const QString doc = folder + QStringLiteral("mixed.zpp");
    ASSERT_TRUE(test::writeFile(doc, test::documentBytes(l, ScreenSize)));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                test::autoPlayConfig({Screen1}, QRect(0, 0, 1000, 700), doc)));

    QProcessEnvironment env = test::reportingEnvironment(x, folder);
    const QString statePath = folder + QStringLiteral("state.txt");
    env.insert(QStringLiteral("QM_TEST_STATE"), statePath);
    QProcess qmplay;
    qmplay.setProcessEnvironment(env);
    qmplay.setStandardErrorFile(folder + QStringLiteral("errors.txt"));
    qmplay.start(folder + QStringLiteral("qmplay"));
    ASSERT_TRUE(qmplay.waitForStarted());
    ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty()) << "no report from qmplay";

    // Pictures until page 1 has shown its video, its movie and a page of the
    // document, then page 2, then page 1's video again.
    const QRect video1 = onDisplay(videoWin).adjusted(8, 8, -8, -8);
    const QRect movie1 = onDisplay(movieWin).adjusted(8, 8, -8, -8);
    const QRect word = onDisplay(WordWin);
    const QRect whole = onDisplay(QRect(QPoint(0, 0), ScreenSize)).adjusted(8, 8, -8, -8);
    const QString shotFile = QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-mixed-last.png");
    bool videoSeen = false, movieSeen = false, wordSeen = false, pageTwo = false, again = false;
    std::string trace;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 240000 && qmplay.state() == QProcess::Running && !again) {
        const QImage img = test::grabDisplay(QStringLiteral(QM_XSHOT), env, shotFile);
        ASSERT_FALSE(img.isNull()) << "no picture of the display";
        const bool v = nearShare(img, video1, Qt::magenta) > 0.9;
        const bool m = nearShare(img, movie1, Qt::yellow) > 0.9;
        const int w = wordPageOf(img, word);
        const bool blue = nearShare(img, whole, Qt::blue) > 0.8;
        if (v != videoSeen || m != movieSeen || w > 0 || blue)
            trace += QStringLiteral("%1 ms: video %2 movie %3 word page %4 page 2 %5\n")
                         .arg(t.elapsed())
                         .arg(v)
                         .arg(m)
                         .arg(w)
                         .arg(blue)
                         .toStdString();
        if (!pageTwo) {
            videoSeen = videoSeen || v;
            movieSeen = movieSeen || m;
            if (w > 0 && !wordSeen) {
                wordSeen = true;
                img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-mixed-page1.png"));
            }
            pageTwo = videoSeen && movieSeen && wordSeen && blue;
        } else if (v) {
            again = true;
            img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-mixed-again.png"));
        }
        QThread::msleep(150);
    }
    ASSERT_EQ(qmplay.state(), QProcess::Running) << "qmplay ended\n" << trace;
    EXPECT_TRUE(videoSeen) << "the video never showed\n" << trace;
    EXPECT_TRUE(movieSeen) << "the movie never showed\n" << trace;
    EXPECT_TRUE(wordSeen) << "the Word document never showed\n" << trace;
    EXPECT_TRUE(pageTwo) << "page 2 never came after all of page 1\n" << trace;
    EXPECT_TRUE(again) << "page 1 did not come again\n" << trace;

    const test::Lines state = test::programState(qmplay, statePath);
    const std::optional<QStringList> nested = test::find(state, {QStringLiteral("nested")});
    ASSERT_TRUE(nested.has_value()) << "no state from qmplay\n" << test::text(state).toStdString();
    EXPECT_EQ(nested->join(u' ').toStdString(), "nested 0 0")
        << "a play step ran inside another, or the event loop inside the play";
    qmplay.terminate();
    ASSERT_TRUE(qmplay.waitForFinished(30000)) << "qmplay did not end";
    const QString errors = QString::fromLocal8Bit(test::readFile(folder + QStringLiteral("errors.txt")));
    EXPECT_FALSE(errors.contains(QStringLiteral("inside a running step"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("event loop ran inside"))) << errors.toStdString();
    for (const QString &p : usingProfile(folder + QStringLiteral("temp/office/profile")))
        ::kill(pid_t(p.section(u' ', 0, 0).toInt()), SIGKILL); // not left behind by the test
}

TEST(QmplayOnXvfb, PlaysAPresentationThroughOurLibreOffice)
{
    playOffice(Plan{true, -1});
}

TEST(QmplayOnXvfb, PlaysAWordDocumentAlonePageByPage)
{
    playOffice(Plan{false, 0});
}

TEST(QmplayOnXvfb, PlaysAWordDocumentInASecondWindowBesideThePresentation)
{
    playOffice(Plan{true, 1});
}
