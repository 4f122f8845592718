// The help window: it shows the text it is given, waits until the operator
// closes it, and is kept for the next help.
#include "admin/help.h"

#include "services/lang.h"

#include <QPlainTextEdit>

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

} // namespace
