// The editor program on a virtual X display under real pointer events (the
// X test extension, driven by xdotool): the main tool bar's "Type" button,
// found at its place in the start-up report, opens the user levels, and
// "Simple" leaves the File, System and Help menus in the menu bar. What the
// program's windows do comes from its test switch QM_TEST_STATE (SIGUSR2).
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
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

const QRect Screen1(QPoint(1400, 40), QSize(320, 180));
const QRect MainPlace(0, 0, 1000, 700);

using test::find;
using test::Lines;
using test::rectAt;
using test::text;

class QmplayMenusOnXvfb : public test::QmplayOnXvfb {
protected:
    Lines report;

    void SetUp() override
    {
        prepare();
        if (HasFatalFailure())
            return;
        // User level 2 (standard): every menu of the menu bar.
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    test::screensConfig({Screen1}, MainPlace)));
        const QStringList lines = launch();
        ASSERT_FALSE(lines.isEmpty());
        for (const QString &l : lines)
            report << l.split(u' ');
    }

    // The program's state now (empty when it did not answer in 10 s).
    void clickAt(const QPoint &p) { EXPECT_TRUE(test::clickAt(xdotool, env, p)) << "xdotool failed"; }
    static QStringList menuBar(const Lines &s)
    {
        QStringList out;
        for (const QStringList &l : s)
            if (l.value(0) == u"menubar")
                out << l.value(1);
        return out;
    }
};

TEST_F(QmplayMenusOnXvfb, TypeThenSimpleLeavesFileSystemAndHelp)
{
    const auto type =
        find(report, {QStringLiteral("button"), QStringLiteral("ToolbarMenu"), QStringLiteral("7")});
    ASSERT_TRUE(type) << text(report).toStdString();
    EXPECT_EQ(type->value(7), u"visible=1");
    const QRect button = rectAt(*type, 3);
    ASSERT_FALSE(button.isEmpty());
    const Lines before = waitForState([](const Lines &s) { return !menuBar(s).isEmpty(); });
    EXPECT_EQ(menuBar(before), (QStringList{QStringLiteral("CM_MENU_0"), QStringLiteral("CM_MENU_1"),
                                            QStringLiteral("CM_MENU_2"), QStringLiteral("CM_MENU_3"),
                                            QStringLiteral("CM_MENU_4")}));

    // "Type": the user levels pop up.
    clickAt(button.center());
    const Lines open = waitForState([](const Lines &s) { return bool(find(s, {QStringLiteral("popup")})); });
    const auto popup = find(open, {QStringLiteral("popup")});
    ASSERT_TRUE(popup) << "no menu opened\n" << text(open).toStdString();
    EXPECT_EQ(popup->value(1), u"I_SYS_Use");
    const auto simple = find(open, {QStringLiteral("entry"), QStringLiteral("I_SYS_Use_0")});
    ASSERT_TRUE(simple) << text(open).toStdString();
    EXPECT_EQ(simple->mid(2, 2), (QStringList{QStringLiteral("1"), QStringLiteral("1")}))
        << "shown and enabled";

    // "Simple": File, System and Help stay.
    clickAt(rectAt(*simple, 4).center());
    const Lines after = waitForState(
        [](const Lines &s) { return !find(s, {QStringLiteral("popup")}) && menuBar(s).size() == 3; });
    EXPECT_EQ(menuBar(after), (QStringList{QStringLiteral("CM_MENU_0"), QStringLiteral("CM_MENU_3"),
                                           QStringLiteral("CM_MENU_4")}))
        << text(after).toStdString();
}

} // namespace
