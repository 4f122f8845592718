// The layout file list in the real editor program on a virtual X display,
// under real pointer events (xdotool): both screens play a red document; a
// right click on screen 2's play-out window opens the play menu, whose tools
// submenu opens the file list; a double-click on the green document there
// plays it on screen 2 and on whatever else the play bar's choice names.
// What the program's windows do comes from its test switch QM_TEST_STATE.
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);
const QRect Screen2(QPoint(1400, 400), ScreenSize);
const QRect MainPlace(0, 0, 1000, 700);
constexpr ColorRef Red = 0x0000FF, Green = 0x00FF00;

// One page of a minute: one window over the whole screen, a text item on
// the colour c.
QByteArray document(ColorRef c)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
    setColumns(it.FileInfo, 4, 8, QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper());
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 9, 4, QStringLiteral("0000"));
    setColumns(it.FileMove, 13, 4, QStringLiteral("0030"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000060"));
    setColumns(it.FileMove, 27, 4, QStringLiteral("0004"));
    setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
    it.FileFont = test::fontColumns(12, QStringLiteral("00FFFFFF"));
    setColumns(it.FileFont, 36, 8, QStringLiteral("00000001"));
    setColumns(it.FileFont, 47, 8, QStringLiteral("00000000"));
    it.FileText = QStringLiteral("P1");
    return test::documentBytes(l, ScreenSize);
}

using test::find;
using test::Lines;
using test::rectAt;
using test::share;
using test::text;

class FileListOnXvfb : public test::QmplayOnXvfb {
protected:
    void SetUp() override
    {
        prepare();
        if (HasFatalFailure())
            return;
        const QString red = folder + QStringLiteral("red.zpp");
        ASSERT_TRUE(test::writeFile(red, document(Red)));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("green.zpp"), document(Green)));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    test::autoPlayConfig({Screen1, Screen2}, MainPlace, red)));
        launch();
    }

    // Pictures until one satisfies ok (within ms), that one kept under name.
    bool waitForShot(const std::function<bool(const QImage &)> &ok, const QString &name, int ms = 30000)
    {
        QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
        QElapsedTimer t;
        t.start();
        QImage img;
        while (t.elapsed() < ms) {
            img = test::grabDisplay(QStringLiteral(QM_XSHOT), env, folder + QStringLiteral("shot.png"));
            if (!img.isNull() && ok(img)) {
                img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
                return true;
            }
            QThread::msleep(200);
        }
        // The last picture, for a look at what the display showed instead.
        img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/failed-") + name);
        return false;
    }
    void xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        ASSERT_TRUE(p.waitForFinished(20000)) << "xdotool hangs";
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static QString n(int v) { return QString::number(v); }
};

} // namespace

TEST_F(FileListOnXvfb, ToolsSubmenuFileListPlaysADocumentOnScreen2)
{
    ASSERT_TRUE(waitForShot(
        [](const QImage &img) { return share(img, Screen1, Red) > 0.5 && share(img, Screen2, Red) > 0.5; },
        QStringLiteral("files-before.png")))
        << "the red document never played on both screens";

    // The play menu of screen 2's play-out window, then its tools submenu.
    const QPoint at = Screen2.center();
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(at.x()), n(at.y()), QStringLiteral("click"),
         QStringLiteral("3")});
    const Lines menu = waitForState([](const Lines &s) { return bool(find(s, {QStringLiteral("popup")})); });
    const auto tools = find(menu, {QStringLiteral("entry"), QStringLiteral("I_PLAY_7"), QStringLiteral("1")});
    ASSERT_TRUE(tools) << "no tools entry in the play menu\n" << text(menu).toStdString();
    const QPoint toolsAt = rectAt(*tools, 4).center();
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(toolsAt.x()), n(toolsAt.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    const Lines sub = waitForState([](const Lines &s) {
        const auto p = find(s, {QStringLiteral("popup")});
        return p && p->value(1) == u"I_PLAY_Show";
    });
    const auto list =
        find(sub, {QStringLiteral("entry"), QStringLiteral("I_PLAY_Show_1"), QStringLiteral("1")});
    ASSERT_TRUE(list) << "no file list entry in the tools submenu\n" << text(sub).toStdString();
    // Along the submenu's row first, so that the pointer does not cross the play menu's other entries.
    const QPoint listAt = rectAt(*list, 4).center();
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(rectAt(*list, 4).left() + 4),
         n(toolsAt.y())});
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(listAt.x()), n(listAt.y()),
         QStringLiteral("click"), QStringLiteral("1")});

    // The file list shows the program folder's documents.
    const Lines shown = waitForState([](const Lines &s) {
        return find(s, {QStringLiteral("window"), QStringLiteral("QM_FileOpen")}) &&
               find(s, {QStringLiteral("row"), QStringLiteral("FileOpenBox"), QStringLiteral("0"),
                        QStringLiteral("green.zpp")});
    });
    const auto window = find(shown, {QStringLiteral("window"), QStringLiteral("QM_FileOpen")});
    ASSERT_TRUE(window) << "the file list did not open\n" << text(shown).toStdString();
    EXPECT_EQ(rectAt(*window, 2).size(), QSize(170, 243));
    const auto row = find(shown, {QStringLiteral("row"), QStringLiteral("FileOpenBox"), QStringLiteral("0"),
                                  QStringLiteral("green.zpp")});
    ASSERT_TRUE(row) << text(shown).toStdString();
    EXPECT_TRUE(find(shown, {QStringLiteral("row"), QStringLiteral("FileOpenBox"), QStringLiteral("1"),
                             QStringLiteral("red.zpp")}))
        << text(shown).toStdString();
    const auto play = find(shown, {QStringLiteral("play")});
    ASSERT_TRUE(play);
    EXPECT_EQ(play->value(4), u"2") << "the pressed screen is the play bar's";

    // A double-click on green.zpp plays it on the play bar's choice: screen 2
    // (the pressed one) when the bar follows the press, every screen when it
    // reads "All"; any other screen plays on red.
    const auto bar = find(shown, {QStringLiteral("bar")});
    ASSERT_TRUE(bar) << text(shown).toStdString();
    const int choice = bar->value(1).toInt();
    ASSERT_TRUE(choice == 0 || choice == 2) << "the bar's choice: " << choice;
    const QPoint rowAt = rectAt(*row, 4).center();
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(rowAt.x()), n(rowAt.y()),
         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
         QStringLiteral("80"), QStringLiteral("1")});
    const ColorRef screen1 = choice == 0 ? Green : Red;
    EXPECT_TRUE(waitForShot(
        [screen1](const QImage &img) {
            return share(img, Screen2, Green) > 0.5 && share(img, Screen1, screen1) > 0.5;
        },
        QStringLiteral("files-screen2-green.png")))
        << "screen 2 did not play the green document (bar choice " << choice << ")";
    const Lines after = waitForState([](const Lines &s) {
        return bool(find(s, {QStringLiteral("window"), QStringLiteral("QM_FileOpen")}));
    });
    const auto stillPlaying = find(after, {QStringLiteral("play")});
    ASSERT_TRUE(stillPlaying);
    EXPECT_EQ(stillPlaying->value(1), u"1") << "the screens play on";
}
