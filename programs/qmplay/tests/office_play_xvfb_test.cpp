// The editor program on a virtual X display, set to play at start, plays a
// document whose screen holds a PowerPoint item, converted by the program's
// own headless LibreOffice. The settings INI in the program folder sets a
// short slide time: the pictures of the display show slide 1's colour, then
// slide 2's after that time. After the program's exit no LibreOffice on
// the program folder's profile runs. (A Word item in a second window,
// showing page 1's coloured block, is played by playOffice(true).)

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

QString fields(int width, std::initializer_list<std::pair<int, QString>> f)
{
    QString s(width, u' ');
    for (const auto &[col, text] : f)
        setColumns(s, col, int(text.size()), text);
    return s;
}

// Shown at once, for a minute.
QString minuteMove()
{
    return fields(50, {{1, QStringLiteral("0001")},
                       {9, QStringLiteral("0000")},
                       {13, QStringLiteral("0000")},
                       {21, QStringLiteral("000060")},
                       {27, QStringLiteral("0001")},
                       {31, QStringLiteral("0")},
                       {32, QStringLiteral("0000")}});
}

// One page of a minute: window 0 the presentation, window 1 (when `docx` is
// not empty) the Word document.
QByteArray document(const QString &pptx, const QString &docx)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize);
    PageRecord &rec = l.page(1);
    rec.WinLeft(0) = int16_t(SlideWin.x());
    rec.WinTop(0) = int16_t(SlideWin.y());
    rec.WinWidth(0) = int16_t(SlideWin.width());
    rec.WinHeight(0) = int16_t(SlideWin.height());
    ItemTexts &slides = rec.item(itemSlot(0, 0));
    slides.FileInfo = fields(200, {{1, QStringLiteral("15")}, {37, QStringLiteral("0")}, {38, QStringLiteral("0")}});
    slides.FileMove = minuteMove();
    slides.FilePath = pptx;
    if (docx.isEmpty())
        return test::documentBytes(l, ScreenSize);

    rec.WinInfo(1) = QString(50, u' ');
    setColumns(rec.WinInfo(1), 16, 8, QStringLiteral("00000000"));
    rec.WinLeft(1) = int16_t(WordWin.x());
    rec.WinTop(1) = int16_t(WordWin.y());
    rec.WinWidth(1) = int16_t(WordWin.width());
    rec.WinHeight(1) = int16_t(WordWin.height());
    l.Page_WinCount[1] = 2;
    l.Win_FileCount[1][1] = 1;
    ItemTexts &word = rec.item(itemSlot(1, 0));
    word.FileInfo = fields(200, {{1, QStringLiteral("05")},
                                 {4, QStringLiteral("FFFFFF  ")},
                                 {51, QStringLiteral("1")},
                                 {57, QStringLiteral("100")},
                                 {60, QStringLiteral("0")}});
    word.FileMove = minuteMove();
    word.FilePath = docx;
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

// The program on the presentation (and with `withWord` the Word document
// beside it): what it shows, and that our LibreOffice ends with it.
void playOffice(bool withWord)
{
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir(dir.path()).canonicalPath() + u'/';

    ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
    // The bridge script beside the program, as it is installed.
    for (const QString &script : QDir(QStringLiteral(QM_PROGRAM_DIR)).entryList({QStringLiteral("*.py")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/") + script, folder + script)) << script.toStdString();
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("officebridge.py")));
    {
        QFile ini(folder + QStringLiteral("qmplay.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[Linux]\r\nSlideSeconds=%1\r\nOfficeTimeout=120\r\n").arg(SlideSeconds).toLatin1());
    }

    // The fixtures: the presentation made a .pptx by soffice, the Word
    // document by python3-docx.
    QTemporaryDir fixtures;
    ASSERT_TRUE(fixtures.isValid());
    const QString made = hosted::office::threeSlidePptx(fixtures);
    ASSERT_FALSE(made.isEmpty()) << "soffice made no .pptx (is LibreOffice installed?)";
    const QString pptx = folder + QStringLiteral("deck.pptx");
    ASSERT_TRUE(QFile::copy(made, pptx));
    QString why, docx;
    if (withWord) {
        docx = threePageDocx(folder, &why);
        ASSERT_FALSE(docx.isEmpty()) << why.toStdString();
    }

    const QString doc = folder + QStringLiteral("office.zpp");
    ASSERT_TRUE(test::writeFile(doc, document(pptx, docx)));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                test::autoPlayConfig({Screen1}, QRect(0, 0, 1000, 700), doc)));
    const QString profile = folder + QStringLiteral("temp/office/profile");

    const QProcessEnvironment env = test::reportingEnvironment(x, folder);
    QProcess qmplay;
    ASSERT_TRUE(test::startProgram(qmplay, folder, env));
    ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty()) << "no report from qmplay";

    // Pictures of the display until slide 2 has shown (at most three
    // minutes: the first conversions start LibreOffice).
    struct Seen {
        qint64 at;
        double red, green, blue, wordRed, wordGreen, wordBlue;
    };
    std::vector<Seen> seen;
    QImage last;
    const QString shotFile = QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-office-last.png");
    QElapsedTimer t;
    t.start();
    qint64 firstRed = -1, lastBeforeRed = -1, lastRed = -1, firstGreen = -1;
    bool wordSeen = false;
    while (t.elapsed() < 180000 && qmplay.state() == QProcess::Running) {
        const qint64 before = t.elapsed();
        const QImage img = test::grabDisplay(QStringLiteral(QM_XSHOT), env, shotFile);
        ASSERT_FALSE(img.isNull()) << "no picture of the display";
        const QRect slide = onDisplay(SlideWin).adjusted(4, 4, -4, -4);
        const QRect word = onDisplay(WordWin);
        seen.push_back({t.elapsed(), nearShare(img, slide, Qt::red), nearShare(img, slide, Qt::green),
                        nearShare(img, slide, Qt::blue), nearShare(img, word, Qt::red),
                        nearShare(img, word, Qt::green), nearShare(img, word, Qt::blue)});
        const Seen &v = seen.back();
        if (v.red > 0.95) {
            if (firstRed < 0) {
                firstRed = v.at;
                lastBeforeRed = before;
            }
            lastRed = v.at;
        }
        if (firstRed >= 0 && v.green > 0.95) {
            firstGreen = v.at;
            last = img;
            break;
        }
        wordSeen = wordSeen || (v.wordRed > 0.003 && v.wordGreen < 0.001 && v.wordBlue < 0.001);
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
        last.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-office-slide2.png"));
    ASSERT_EQ(qmplay.state(), QProcess::Running) << "qmplay ended\n" << trace;
    ASSERT_GE(firstRed, 0) << "slide 1 never showed\n" << trace;
    ASSERT_GE(firstGreen, 0) << "slide 2 never showed\n" << trace;
    // Slide 2 after the slide time of the INI: not at once, and sooner than
    // the five seconds without it (the true time lies between the last
    // picture before red and the first green one).
    EXPECT_GE(firstGreen - firstRed, SlideSeconds * 1000 / 2) << trace;
    EXPECT_LT(firstGreen - lastBeforeRed, 4800) << trace;
    (void)lastRed;

    // The Word window: page 1's red block, no other page's, on the page's
    // white (seen with the slides, or within a minute more).
    QElapsedTimer w;
    w.start();
    while (withWord && !wordSeen && w.elapsed() < 60000 && qmplay.state() == QProcess::Running) {
        const QImage img = test::grabDisplay(QStringLiteral(QM_XSHOT), env, shotFile);
        ASSERT_FALSE(img.isNull());
        const QRect word = onDisplay(WordWin);
        wordSeen = nearShare(img, word, Qt::red) > 0.003 && nearShare(img, word, Qt::green) < 0.001 &&
                   nearShare(img, word, Qt::blue) < 0.001;
        last = img;
        QThread::msleep(200);
    }
    if (withWord) {
        last.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-office-word.png"));
        EXPECT_TRUE(wordSeen) << "the Word window never showed page 1's block\n" << trace;
        EXPECT_GT(nearShare(last, onDisplay(WordWin), Qt::white), 0.3) << "no white page in the Word window";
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

} // namespace

TEST(QmplayOnXvfb, PlaysAPresentationThroughOurLibreOffice)
{
    playOffice(false);
}
