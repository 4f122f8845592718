// Common main of every test program: a Qt application object (offscreen
// platform), and a clean process-wide context before every test.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/context.h"

namespace {
class ResetContext : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { qm::ctx().reset(); }
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetContext);
    return RUN_ALL_TESTS();
}
