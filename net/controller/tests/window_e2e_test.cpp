// The controller window as the operator drives it: the real qmnetctl on a
// virtual X display of the test's own, real receivers beside it, the mouse
// moved by xdotool to the places the program reports.
#include "net/controller/tests/window_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"

#include <QStandardPaths>

using namespace qm;
using namespace qm::test::e2e;

namespace {

// The block child of takeBlock runs before any test.
[[maybe_unused]] const bool kChild = qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

struct WindowDriven : ControllerOnDisplay {
    QString stateText() const { return QString::fromUtf8(readAll(state)).trimmed(); }
    // A left click in the middle of the reported control.
    void clickOn(const QString &name)
    {
        const QStringList l = line(name);
        ASSERT_EQ(l.size(), 5) << name.toStdString();
        const int cx = l[1].toInt() + l[3].toInt() / 2;
        const int cy = l[2].toInt() + l[4].toInt() / 2;
        test::runTool(xdotool, {s("mousemove"), QString::number(cx), QString::number(cy), s("click"), s("1")}, env);
    }
};

} // namespace

TEST_F(WindowDriven, ARowClickMakesTheTaskCurrentAndItsSendReachesTheReceivers)
{
    const QByteArray a = mediaFile("a.jpg", 7000);
    mediaFile("b.png", 3000);
    mediaFile("c.mp4", 15000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    for (auto &r : rx) {
        r->start();
        ASSERT_FALSE(HasFatalFailure());
    }
    writeController(1, s("pw"));
    netctl::NetTask other;
    netctl::Task_SetCol(other, netctl::task_col::Name, s("Other"));
    writeTasks({documentTask(doc, s("003010001010102")), other});
    startOnDisplay(s("net:2"));
    ASSERT_FALSE(HasFatalFailure());

    // A click on the second row makes task 2 current, one on the first
    // brings task 1 back.
    ASSERT_FALSE(line(s("GridNet_Row_2")).isEmpty());
    clickOn(s("GridNet_Row_2"));
    EXPECT_TRUE(waitFor([this] { return stateText().contains(s("cur 2")); }, 20000)) << stateText().toStdString();
    clickOn(s("GridNet_Row_1"));
    ASSERT_TRUE(waitFor([this] { return stateText().contains(s("cur 1")); }, 20000)) << stateText().toStdString();

    // Sent: the row's run cell shows the mark of a complete run and every
    // receiver holds the document and its pictures.
    choose();
    ASSERT_TRUE(waitLines(t(2823), 1)) << logText().toStdString();
    EXPECT_TRUE(waitLines(s("G1 ") + t(2889), 1, 20000)) << logText().toStdString();
    // The mark stands in the sent task's own row on screen.
    EXPECT_TRUE(waitFor([this] { return line(s("GridNet_Run_1")).mid(1).join(u' ') == t(2889); }, 20000))
        << QString::fromUtf8(readAll(report)).toStdString();
    EXPECT_TRUE(line(s("GridNet_Run_2")).isEmpty());
    for (size_t i = 0; i < rx.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_FALSE(rx[i]->received(s("show.zpp")).isEmpty());
        const QString got = rx[i]->received(s("a.jpg"));
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(readAll(got), a);
    }
    const QImage shot = test::grabDisplay(s(QM_XSHOT), env,
                                          s(QM_XVFB_SHOT_DIR "/WindowDriven.ARowClickMakesTheTaskCurrent.png"));
    EXPECT_FALSE(shot.isNull()) << "no screenshot";
    endController();
}
