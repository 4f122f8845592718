// The help window: it shows the text it is given, waits until the operator
// closes it, and is kept for the next help.
#include "admin/help.h"

#include "services/lang.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::admin;

namespace {

TEST(HelpInfo, ShowsTheTextUntilClosed)
{
    lang().Sys_Lang[0] = 1033;
    std::vector<QString> shown;
    help().Shown = [&](QM_HelpInfo &w) {
        shown.push_back(w.TextHelp()->toPlainText());
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.TextHelp()->isReadOnly());
        w.close(); // the operator's close
    };
    Help_Info(10004);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QM_ProPlay_Lang_Text(10004));
    EXPECT_FALSE(shown[0].isEmpty());
    QM_HelpInfo *first = help().window;
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QM_ProPlay_Lang_Text(49).trimmed());

    Help_Info(QStringLiteral("second help"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], QStringLiteral("second help"));
    EXPECT_EQ(help().window, first);
    delete first;
}

// The close button fades the window out before it hides; the operator's
// size stays for the next help, and the text box keeps its margins.
TEST(HelpInfo, CloseButtonFadesAndTheSizeStays)
{
    lang().Sys_Lang[0] = 1033;
    bool stillShown = false;
    help().Shown = [&](QM_HelpInfo &w) {
        w.resize(640, 420);
        w.SSCmdOk()->click();
        stillShown = w.isVisible(); // fading
    };
    QElapsedTimer clock;
    clock.start();
    Help_Info(QStringLiteral("first"));
    EXPECT_GE(clock.elapsed(), 400); // the fade ran before the wait ended
    EXPECT_TRUE(stillShown);
    QM_HelpInfo *w = help().window;
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_DOUBLE_EQ(w->windowOpacity(), 1.0);
    EXPECT_EQ(w->SSCmdOk()->text(), QM_ProPlay_Lang_Text(302));

    QSize seen;
    QRect text;
    help().Shown = [&](QM_HelpInfo &x) {
        seen = x.size();
        text = x.TextHelp()->geometry();
        x.close();
    };
    Help_Info(QStringLiteral("second"));
    EXPECT_EQ(seen, QSize(640, 420));
    EXPECT_EQ(text.right() + 1, 640 - 10);
    EXPECT_EQ(text.bottom() + 1, 420 - 10);
    delete w;
}

} // namespace
