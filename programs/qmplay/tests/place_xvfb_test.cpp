// The editor program on a virtual X display under real pointer events (the
// X test extension, driven by xdotool): the window tool bar's "Window Size"
// button pops up the window menu's size submenu, whose "Level 1/3" gives the
// current window a third of the screen's width, centred; the same entry
// again puts the window back. After each, File, Save writes the document,
// which read back shows the window's place. The places of buttons and menu
// entries come from the program's test switch QM_TEST_STATE (SIGUSR2).
#include "layout/docfile.h"
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

using namespace qm;

namespace {

const QSize ScreenSize(960, 540);
const QRect Screen1(QPoint(0, 0), ScreenSize);
// Wide enough that the window tool bar stands beside the item tool bar.
const QRect MainPlace(0, 0, 1900, 1000);
// The window's place in the document at start.
const QRect Start(10, 20, 900, 500);

using test::find;
using test::Lines;
using test::rectAt;
using test::text;

bool popupIs(const Lines &s, const char *menu)
{
    const auto p = find(s, {QStringLiteral("popup")});
    return p && p->value(1) == QLatin1String(menu);
}

class QmplayPlaceOnXvfb : public test::QmplayOnXvfb {
protected:
    QString docPath, logPath;

    void SetUp() override
    {
        prepare();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    test::screensConfig({Screen1}, MainPlace)));
        ScreenLayout l = test::fullScreenPages(ScreenSize);
        l.page(1).WinLeft(0) = Start.x();
        l.page(1).WinTop(0) = Start.y();
        l.page(1).WinWidth(0) = Start.width();
        l.page(1).WinHeight(0) = Start.height();
        docPath = folder + QStringLiteral("place.zpp");
        ASSERT_TRUE(test::writeFile(docPath, test::documentBytes(l, ScreenSize)));
        logPath = folder + QStringLiteral("testlog.txt");
        env.insert(QStringLiteral("QM_TEST_LOG"), logPath);
        // A question on saving (keep the document) is answered yes.
        env.insert(QStringLiteral("QM_TEST_ANSWERS"), QStringLiteral("yes,yes,yes,yes"));
        launch({docPath});
    }

    // The program's state now (empty when it did not answer in 10 s).
    void clickAt(const QPoint &p) { EXPECT_TRUE(test::clickAt(xdotool, env, p)) << "xdotool failed"; }
    // Pops up menu `menu` by a click at the place of line `head` of the
    // state (its rectangle from field `from`) and clicks its entry `entry`.
    void choose(const QStringList &head, int from, const char *menu, const QString &entry)
    {
        const Lines s = waitForState([&](const Lines &l) { return bool(find(l, head)); });
        const auto opener = find(s, head);
        ASSERT_TRUE(opener) << head.join(u' ').toStdString() << " not found\n" << text(s).toStdString();
        const QRect at = rectAt(*opener, from);
        ASSERT_FALSE(at.isEmpty()) << opener->join(u' ').toStdString();
        // A click lost on a busy machine is repeated, never taken twice: the
        // menu is looked for before each further click.
        Lines open;
        for (int tries = 0; tries < 3 && !popupIs(open, menu); ++tries) {
            clickAt(at.center());
            open = waitForState([&](const Lines &l) { return popupIs(l, menu); }, 15000);
        }
        ASSERT_TRUE(popupIs(open, menu)) << menu << " did not open\n" << text(open).toStdString();
        const auto e = find(open, {QStringLiteral("entry"), entry});
        ASSERT_TRUE(e) << text(open).toStdString();
        ASSERT_EQ(e->mid(2, 2), (QStringList{QStringLiteral("1"), QStringLiteral("1")}))
            << entry.toStdString() << " shown and enabled";
        clickAt(rectAt(*e, 4).center());
        const Lines closed = waitForState([](const Lines &l) { return !find(l, {QStringLiteral("popup")}); });
        ASSERT_FALSE(find(closed, {QStringLiteral("popup")})) << text(closed).toStdString();
    }
    // "Level 1/3" of the size submenu, popped up by "Window Size".
    void levelThird()
    {
        choose({QStringLiteral("button"), QStringLiteral("ToolbarList"), QStringLiteral("5")}, 5,
               "I_WIN_Size", QStringLiteral("I_WIN_Size_4"));
    }
    // File, Save through the menu bar; waits until the document on disk
    // changed and reads as a whole document, which it returns read back.
    std::optional<QRect> saveAndRead()
    {
        const QByteArray before = test::readFile(docPath);
        choose({QStringLiteral("menubar"), QStringLiteral("CM_MENU_0")}, 2, "I_FILE",
               QStringLiteral("I_FILE_2"));
        if (::testing::Test::HasFatalFailure())
            return std::nullopt;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            const QByteArray now = test::readFile(docPath);
            if (now != before) {
                ScreenLayout l;
                DocScreenFields f;
                doc::ReadOptions opt;
                opt.screenSize = ScreenSize;
                const doc::ReadResult r = doc::readDocumentFile(docPath, opt, l, f);
                if (r.ok()) {
                    const PageRecord &p = l.page(1);
                    EXPECT_EQ(l.Page_WinCount[1], 1);
                    return QRect(p.WinLeft(0), p.WinTop(0), p.WinWidth(0), p.WinHeight(0));
                }
            }
            QThread::msleep(100);
        }
        ADD_FAILURE() << "the document was not saved; log:\n" << test::readFile(logPath).toStdString();
        return std::nullopt;
    }
};

TEST_F(QmplayPlaceOnXvfb, LevelThirdResizesThenRestoresAndEachIsSaved)
{
    // The window tool bar stands, its "Window Size" button shown.
    const Lines s0 = waitForState([](const Lines &l) {
        const auto b =
            find(l, {QStringLiteral("button"), QStringLiteral("ToolbarList"), QStringLiteral("5")});
        return b && b->value(3) == u"1";
    });
    const auto size =
        find(s0, {QStringLiteral("button"), QStringLiteral("ToolbarList"), QStringLiteral("5")});
    ASSERT_TRUE(size) << text(s0).toStdString();
    ASSERT_EQ(size->mid(3, 2), (QStringList{QStringLiteral("1"), QStringLiteral("1")}))
        << "shown and enabled";

    // A third of 960 is 320, centred: left (960 - 320) / 2 = 320.
    levelThird();
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<QRect> applied = saveAndRead();
    ASSERT_TRUE(applied);
    EXPECT_EQ(*applied, QRect(320, Start.y(), 320, Start.height()));

    // The same entry for the same window puts it back.
    levelThird();
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<QRect> restored = saveAndRead();
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, Start);

    // No error box came on the way.
    const QString log = QString::fromUtf8(test::readFile(logPath));
    EXPECT_FALSE(log.contains(QLatin1String("box\t"))) << log.toStdString();
}

} // namespace
