// The real editor program on a virtual X display, playing at start, with the
// queue-calling console open from its last run: a value typed into NO.2 and
// entered is written into the console's INI file, and the text field of the
// playing document ("#IN01" with the console's INI source, a stay of ten
// minutes) shows it on the play-out window at once.

#include "consoles/queuecall.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "platform/ini.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/picturebox.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace qm;

namespace {

const QSize ScreenSize(480, 200);
const QRect Screen1(QPoint(1300, 40), ScreenSize);
const QPoint ConsoleAt(40, 600);
constexpr ColorRef Navy = 0x800000, White = 0xFFFFFF;

QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

QString sourceOf(const QString &ini)
{
    return consoles::QueueCall_Source(ini, QStringLiteral("Queue"), QStringLiteral("No"));
}

// One page: a text field over the whole screen, white letters on navy,
// showing field NO.2 of the console's INI file.
QByteArray document(const QString &ini)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 1);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("18"));
    setColumns(it.FileInfo, 4, 8, hex8(Navy));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    // A stay of ten minutes: the field is drawn again only because the
    // console wrote the value.
    setColumns(it.FileMove, 21, 6, QStringLiteral("000600"));
    setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
    it.FileFont = test::fontColumns(72, hex8(White));
    setColumns(it.FileFont, 24, 3, QStringLiteral("100"));
    setColumns(it.FileFont, 36, 8, hex8(Color_None));
    setColumns(it.FileFont, 47, 8, QStringLiteral("00000000"));
    it.FileText = QStringLiteral("#IN01");
    it.FilePath = sourceOf(ini);
    return test::documentBytes(l, ScreenSize);
}

// The main configuration playing `doc` at start, with the console open at
// the last exit, at ConsoleAt, two fields in use, and its INI source.
QByteArray config(const QString &ini, const QString &doc)
{
    QList<QByteArray> lines = test::autoPlayConfig({Screen1}, QRect(0, 0, 900, 500), doc).split('\n');
    QString place(50, u' ');
    col::put(place, 1, 5, col::left(ConsoleAt.x(), 5));
    col::put(place, 6, 5, col::left(ConsoleAt.y(), 5));
    col::put(place, 11, 1, QStringLiteral("1"));
    col::put(place, 12, 2, QStringLiteral("01"));
    col::put(place, 14, 1, QStringLiteral("0"));
    lines[4] =
        (test::quoted(QString(50, u' ')) + u',' + test::quoted(place + sourceOf(ini))).toLocal8Bit() + '\r';
    return lines.join('\n');
}

bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(100);
    }
    return true;
}

} // namespace

TEST(QueueCallOnXvfb, AValueTypedIntoNo2ShowsInTheTextFieldOnThePlayOutWindow)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) is needed for the events";
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    const QString ini = folder + QStringLiteral("calls.ini");
    ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
    const QString doc = folder + QStringLiteral("calls.zpp");
    ASSERT_TRUE(test::writeFile(doc, document(ini)));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), config(ini, doc)));

    QProcessEnvironment env = test::reportingEnvironment(x, folder);
    QProcess qmplay;
    ASSERT_TRUE(test::startProgram(qmplay, folder, env, {doc}));
    ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty()) << "no report from qmplay";

    const auto xdo = [&](const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        p.waitForFinished(20000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    // The console, reopened at the first tick of the system timer.
    QString console;
    ASSERT_TRUE(waitFor([&] {
        console = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("^Queuing Management$")})
                      .section(u'\n', 0, 0);
        return !console.isEmpty();
    })) << "the console did not open";
    // The screen plays the empty field before anything is typed.
    const QString shotDir = QStringLiteral(QM_XVFB_SHOT_DIR "/");
    QImage img;
    double white = 0, navy = 0;
    const auto look = [&](const QString &name) {
        img = test::grabDisplay(QStringLiteral(QM_XSHOT), env, shotDir + name);
        if (img.isNull())
            return false;
        white = test::share(img, Screen1, White);
        navy = test::share(img, Screen1, Navy);
        return true;
    };
    ASSERT_TRUE(waitFor([&] { return look(QStringLiteral("qcall-before.png")) && navy > 0.5; }, 25000))
        << "the play-out window does not show the page";
    EXPECT_LT(white, 0.001) << "the field shows something before NO.2 was typed";

    // NO.2: the second field of the first row.
    const QPoint no2 = ConsoleAt + QPoint(8 + 182 + 46 + 63, 40 + 17);
    ASSERT_TRUE(test::clickAt(xdotool, env, no2));
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("A17")});
    xdo({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(waitFor([&] {
        return ini::getString(ini, QStringLiteral("Queue"), QStringLiteral("No1")) == QStringLiteral("A17");
    })) << "NO.2 not written: "
        << test::readFile(ini).toStdString();
    EXPECT_EQ(ini::getString(ini, QStringLiteral("Queue"), QStringLiteral("No0"), QStringLiteral("<none>")),
              QStringLiteral("<none>"))
        << "NO.1 was not typed into";

    // The screen plays: the text field shows the value in white on navy at
    // once, long before the page's stay would draw it again.
    QElapsedTimer shown;
    shown.start();
    waitFor([&] { return look(QStringLiteral("qcall-playing.png")) && navy > 0.5 && white > 0.02; }, 25000);
    std::cout << "the value showed " << shown.elapsed() << " ms after its write was seen\n";
    EXPECT_GT(navy, 0.5) << "the play-out window does not show the page";
    EXPECT_GT(white, 0.02) << "the text field shows no value";
    // The letters stand in the middle of the screen, not at its edges.
    QRect letters;
    for (int y = Screen1.top(); y <= Screen1.bottom(); ++y)
        for (int x2 = Screen1.left(); x2 <= Screen1.right(); ++x2)
            if ((img.pixel(x2, y) | 0xFF000000u) == (rgbFromColorRef(White) | 0xFF000000u))
                letters |= QRect(x2, y, 1, 1);
    EXPECT_TRUE(Screen1.adjusted(20, 20, -20, -20).contains(letters))
        << letters.x() << "," << letters.y() << " " << letters.width() << "x" << letters.height();
    test::endProgram(qmplay);
}
