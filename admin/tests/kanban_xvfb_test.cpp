// The kanban log library in the real editor program of customer variant 24
// on a virtual X display, as an operator uses it (xdotool): the help menu's
// log entry opens it with nothing searched, the search shows the day's 48
// device rows the program's own counters made, and a keyword that nothing
// holds, typed and ended by Enter, leaves one blank row. What the windows
// show comes from the program's test switch QM_TEST_STATE.
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "platform/codepage.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

const QRect Screen1(QPoint(1400, 40), QSize(320, 180));
const QRect MainPlace(0, 0, 1000, 700);

using test::find;
using test::Lines;
using test::rectAt;
using test::text;

class KanbanOnXvfb : public test::QmplayOnXvfb {
protected:
    void SetUp() override
    {
        prepare();
        if (HasFatalFailure())
            return;
        QString code(40, QLatin1Char('0'));
        code.replace(10, 2, QStringLiteral("24"));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmname.cfg"),
                                    cp::toAnsi(QStringLiteral("\"Customer\"\r\n\"") + code +
                                               QStringLiteral("\",\"note\"\r\n"))));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), test::screensConfig({Screen1}, MainPlace)));
        ASSERT_FALSE(launch().isEmpty());
    }
    void clickAt(const QPoint &p) { EXPECT_TRUE(test::clickAt(xdotool, env, p)) << "xdotool failed"; }
    // The shown text of a control of the state (empty when not there).
    static QString shown(const Lines &s, const char *name)
    {
        const auto l = find(s, {QStringLiteral("control"), QString::fromLatin1(name)});
        return l ? l->mid(8).join(u' ') : QString();
    }
    QPoint centreOf(const Lines &s, const QStringList &head, int from)
    {
        const auto l = find(s, head);
        EXPECT_TRUE(l) << head.join(u' ').toStdString() << "\n" << text(s).toStdString();
        return l ? rectAt(*l, from).center() : QPoint();
    }
};

TEST_F(KanbanOnXvfb, HelpEntryOpensItSearchAndKeywordAsAnOperator)
{
    const Lines bar = waitForState([](const Lines &s) {
        return bool(find(s, {QStringLiteral("menubar"), QStringLiteral("CM_MENU_4")}));
    });
    clickAt(centreOf(bar, {QStringLiteral("menubar"), QStringLiteral("CM_MENU_4")}, 2));
    const Lines menu = waitForState([](const Lines &s) {
        return bool(find(s, {QStringLiteral("entry"), QStringLiteral("I_HELP_7")}));
    });
    clickAt(centreOf(menu, {QStringLiteral("entry"), QStringLiteral("I_HELP_7")}, 4));

    const Lines open = waitForState([](const Lines &s) { return shown(s, "SSpPageNo") == u"1/20"; });
    ASSERT_EQ(shown(open, "SSpPageNo"), QStringLiteral("1/20")) << text(open).toStdString();
    EXPECT_TRUE(find(open, {QStringLiteral("title"), QStringLiteral("QM_SysLog_Lib"), QStringLiteral("LED看板日志管理")}));

    clickAt(centreOf(open, {QStringLiteral("control"), QStringLiteral("SSCmdOk_0")}, 4));
    const Lines found = waitForState([](const Lines &s) { return shown(s, "SSpPageNo") == u"1/48"; });
    EXPECT_EQ(shown(found, "SSpPageNo"), QStringLiteral("1/48")) << text(found).toStdString();

    clickAt(centreOf(found, {QStringLiteral("control"), QStringLiteral("TextNo_0")}, 4));
    test::runTool(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("no such model")}, env);
    test::runTool(xdotool, {QStringLiteral("key"), QStringLiteral("Return")}, env);
    const Lines none = waitForState([](const Lines &s) { return shown(s, "SSpPageNo") == u"1/1"; });
    EXPECT_EQ(shown(none, "SSpPageNo"), QStringLiteral("1/1")) << text(none).toStdString();
    EXPECT_EQ(shown(none, "TextNo_0"), QStringLiteral("no such model"));
}

} // namespace
