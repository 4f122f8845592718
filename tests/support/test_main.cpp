// Common main of every test program: a Qt application object (offscreen
// platform; a QApplication for window tests, built with QM_TEST_WIDGETS),
// shared-memory names of the process's own, and a clean process-wide context
// before every test. The context is cleared once more before the application
// ends, so that windows it holds are deleted while the application exists.
#ifdef QM_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

#include "platform/context.h"
#include "tests/support/testsupport.h"

namespace {
class ResetContext : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { qm::ctx().reset(); }
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool ownBlocks = qm::test::isolateProcess();
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetContext);
    const int rc = RUN_ALL_TESTS();
    qm::ctx().reset();
    if (ownBlocks)
        qm::test::removeIsolatedBlocks();
    return rc;
}
