// The real controller, left alone: automatic play turns the timed
// distribution on at the start, and a task due a few seconds later sends
// its layout to a real receiver with nobody at the controller.
#include "net/controller/tests/e2e_fixture.h"

using namespace qm;
using namespace qm::test::e2e;

namespace {

[[maybe_unused]] const bool kChild = qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

} // namespace

TEST_F(RealPrograms, ATaskDueInSecondsSendsUnattendedWithAutomaticPlay)
{
    const QByteArray picture = mediaFile("a.jpg", 40000);
    mediaFile("b.png", 2000);
    mediaFile("c.mp4", 9000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    for (auto &r : rx) {
        r->start();
        ASSERT_FALSE(HasFatalFailure());
    }
    writeController(0, s("pw"));
    ASSERT_FALSE(HasFatalFailure());
    // Automatic play on (column 24 of the settings).
    {
        netctl::NetCfg c;
        c.Net_Setting = QString(400, u' ');
        c.Net_Setting.replace(119, 2, s("00"));
        c.Net_Setting[23] = u'1';
        c.Net_TaskFile = s("show.zff");
        ASSERT_TRUE(writeAll(ctl + s("qmnet.cfg"), netctl::NetCfg_Write(c, s("[QMPLAY] multimedia display system"),
                                                                s("NOVK QMPLAY 0008.70"))));
    }
    // One timed task to the first receiver, every day at a moment a few
    // seconds ahead (a blank date: daily).
    QDateTime due = QDateTime::currentDateTime().addSecs(15);
    if (due.date() != QDate::currentDate()) // never across midnight
        QThread::sleep(15), due = QDateTime::currentDateTime().addSecs(15);
    netctl::NetTask task = documentTask(doc, s("0010100"));
    netctl::Task_SetCol(task, netctl::task_col::Status, QString(QChar::fromLatin1(netctl::Task_StatusTimed)));
    netctl::Task_SetCol(task, netctl::task_col::Date, QString());
    netctl::Task_SetCol(task, netctl::task_col::Time, due.toString(s("HH:mm:ss")));
    writeTasks({task});
    startController(QString());
    ASSERT_FALSE(HasFatalFailure());

    // Nothing goes until shortly before its moment; then the run sends it.
    const QDateTime quiet = due.addSecs(-4);
    waitFor([&] { return QDateTime::currentDateTime() >= quiet; }, 60000);
    EXPECT_EQ(count(QM_ProPlay_Lang_Text(2736)) + count(QM_ProPlay_Lang_Text(2823)), 0)
        << "sent before its moment\n" << logText().toStdString();
    ASSERT_TRUE(waitLines(QM_ProPlay_Lang_Text(2823), 1, 90000)) << logText().toStdString();
    ASSERT_TRUE(waitFor([&] { return !rx[0]->received(s("a.jpg")).isEmpty(); }, 10000)) << logText().toStdString();
    EXPECT_EQ(readAll(rx[0]->received(s("a.jpg"))), picture);
    EXPECT_FALSE(rx[0]->received(s("show.zpp")).isEmpty());
    EXPECT_TRUE(rx[1]->received(s("a.jpg")).isEmpty()) << "the task names the first receiver only";
    endController();
    for (auto &r : rx)
        r->stop();
}
