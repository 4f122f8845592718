// Main of the main-window tests: a QApplication (offscreen platform) in place
// of the common QGuiApplication, and a clean process-wide context before
// every test; cleared once more before the application ends, so that the
// windows it holds go while the application exists.
#include <QApplication>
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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetContext);
    const int rc = RUN_ALL_TESTS();
    qm::ctx().reset();
    return rc;
}
