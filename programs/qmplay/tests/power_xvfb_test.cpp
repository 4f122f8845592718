// The editor program on a virtual X display plays a green page on two
// display screens with the timed power function on and an off time of the
// present minute (the next one when less than 25 s of this one are left):
// pictures of the display show the message panel counting down at the top
// right corner of each play-out window, then both screens black; Xvfb has
// no DPMS, so the run log says once that monitor power is not available.

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/picturebox.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);
const QRect Screen2(QPoint(1400, 400), ScreenSize);
constexpr ColorRef Green = 0x00FF00, Black = 0x000000;

// The message panel of a play-out window: 261 x 45 at its top right corner.
QRect panelOf(const QRect &screen)
{
    return QRect(screen.right() + 1 - 261, screen.top(), 261, 45);
}

// One page of a minute: a green item with white letters over the whole screen.
QByteArray document()
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 1, 60);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
    setColumns(it.FileInfo, 4, 8, QStringLiteral("0000FF00"));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000060"));
    setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
    it.FileFont = test::fontColumns(12, QStringLiteral("00FFFFFF"));
    it.FileText = QStringLiteral("P");
    return test::documentBytes(l, ScreenSize);
}

// A picture of the display, taken into a file of the test's own folder.
QImage shot(const QProcessEnvironment &env, const QString &file)
{
    return test::grabDisplay(QStringLiteral(QM_XSHOT), env, file);
}

using test::share;

} // namespace

TEST(QmplayOnXvfb, TimedPowerOffCountsDownOnEveryScreenThenBlacksThem)
{
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
    const QString doc = folder + QStringLiteral("green.zpp");
    ASSERT_TRUE(test::writeFile(doc, document()));

    // The off time: this minute, or the next when this one ends too soon.
    QDateTime off = QDateTime::currentDateTime();
    if (off.time().second() > 35)
        off = off.addSecs(60 - off.time().second());
    const QString offText = off.time().toString(QStringLiteral("HH:mm"));
    const QString onText = off.addSecs(3600).time().toString(QStringLiteral("HH:mm"));
    QList<QByteArray> lines =
        test::autoPlayConfig({Screen1, Screen2}, QRect(0, 0, 1000, 700), doc).split('\n');
    QString options = QString::fromLatin1(lines[2]); // the quoted OptionString: column c at index c
    options[64] = u'1';                              // the power function
    options.replace(70, 10, onText + offText);       // pair 1: on, off
    lines[2] = options.toLatin1();
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), lines.join('\n')));

    const QProcessEnvironment env = test::reportingEnvironment(x, folder);
    QProcess qmplay;
    ASSERT_TRUE(test::startProgram(qmplay, folder, env));
    ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty()) << "no report from qmplay";

    // Pictures until both screens are black: the panels' pictures while
    // they show over the green page.
    std::vector<QImage> panels1, panels2;
    std::string trace;
    bool black = false, green = false; // black counts once the page was seen
    QImage countdownShot;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 90000 && qmplay.state() == QProcess::Running) {
        const QImage img = shot(env, folder + QStringLiteral("shot.png"));
        ASSERT_FALSE(img.isNull());
        const double g1 = share(img, Screen1, Green), g2 = share(img, Screen2, Green);
        const double p1 = share(img, panelOf(Screen1), Green), p2 = share(img, panelOf(Screen2), Green);
        const double b1 = share(img, Screen1, Black), b2 = share(img, Screen2, Black);
        trace += QStringLiteral("%1 ms: green %2 %3 panel green %4 %5 black %6 %7\n")
                     .arg(t.elapsed())
                     .arg(g1, 0, 'f', 3)
                     .arg(g2, 0, 'f', 3)
                     .arg(p1, 0, 'f', 3)
                     .arg(p2, 0, 'f', 3)
                     .arg(b1, 0, 'f', 3)
                     .arg(b2, 0, 'f', 3)
                     .toStdString();
        // A panel stands over the page: the rest of the screen is green,
        // the panel's corner is not.
        if (g1 > 0.5 && g2 > 0.5 && p1 < 0.2 && p2 < 0.2) {
            panels1.push_back(img.copy(panelOf(Screen1)));
            panels2.push_back(img.copy(panelOf(Screen2)));
            if (panels1.size() == 3)
                countdownShot = img.copy(QRect(Screen1.topLeft(), Screen2.bottomRight()));
        }
        green = green || (g1 > 0.5 && g2 > 0.5);
        if (green && b1 > 0.99 && b2 > 0.99) {
            black = true;
            img.copy(QRect(Screen1.topLeft(), Screen2.bottomRight()))
                .save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-power-black.png"));
            break;
        }
        QThread::msleep(200);
    }
    if (!countdownShot.isNull())
        countdownShot.save(QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-power-countdown.png"));
    // The countdown: the panel's picture changes as its number does.
    auto distinct = [](const std::vector<QImage> &v) {
        std::vector<QImage> seen;
        for (const QImage &i : v) {
            bool found = false;
            for (const QImage &s : seen)
                found = found || s == i;
            if (!found)
                seen.push_back(i);
        }
        return seen.size();
    };
    EXPECT_GE(distinct(panels1), 3u) << trace;
    EXPECT_GE(distinct(panels2), 3u) << trace;
    EXPECT_TRUE(black) << "the screens did not go black\n" << trace;

    // Xvfb has no DPMS: one line of the run log says so.
    const QString log = QString::fromLocal8Bit(
        test::readFile(folder + QStringLiteral("qmdata/QmPlay%1.txt").arg(QDate::currentDate().year())));
    EXPECT_EQ(log.count(QStringLiteral("Monitor power not available (no DPMS extension on ") + x.display()),
              1)
        << log.toStdString();

    qmplay.terminate();
    ASSERT_TRUE(qmplay.waitForFinished(15000));
}
