// The real controller sends one layout to three real receivers: three media
// files (one named twice, one missing) and the document; one receiver
// refuses the controller's password through both passes of retry 1, is
// put right, and the next run brings it the files while the two others,
// up to date, get nothing; a stop in the middle of a run ends it with its
// counts.
#include "net/controller/tests/e2e_fixture.h"

#include <map>

using namespace qm;
using namespace qm::test::e2e;

namespace {

// The block child of takeBlock runs before any test.
[[maybe_unused]] const bool kChild = qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

} // namespace

TEST_F(RealPrograms, SendRetryPasswordPutRightSecondRunSendsNothing)
{
    const std::map<QString, QByteArray> files{{s("a.jpg"), mediaFile("a.jpg", 70000)},
                                              {s("b.png"), mediaFile("b.png", 3000)},
                                              {s("c.mp4"), mediaFile("c.mp4", 150000)}};
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    // The second receiver expects another password than the controller sends.
    rx[1]->password = s("other");
    rx[1]->writeList();
    for (auto &r : rx) {
        r->start();
        ASSERT_FALSE(HasFatalFailure());
    }
    writeController(1, s("pw"));
    writeTasks({documentTask(doc, s("003010001010102"))});
    startController(s("net:2"));
    ASSERT_FALSE(HasFatalFailure());

    // First run: two players take everything; the second is refused in
    // both passes.
    choose();
    ASSERT_TRUE(waitLines(t(2823), 1)) << logText().toStdString();
    ASSERT_TRUE(waitLines(s("G1 2/1/3"), 1, 10000)) << logText().toStdString();
    const QString first = logText();
    EXPECT_EQ(count(t(2736)), 1) << first.toStdString();
    EXPECT_EQ(count(media + s("gone.mp4")), 1);
    EXPECT_EQ(count(t(2814) + s("5") + t(2815) + t(2817) + s("4")), 1) << first.toStdString();
    EXPECT_EQ(count(s("Screen2 ")), 7) << first.toStdString();
    EXPECT_EQ(count(t(2882)), 2);
    EXPECT_EQ(count(t(2829) + s(" (1) ")), 1);
    EXPECT_EQ(count(s("Screen1 ")), 3);
    EXPECT_EQ(count(t(1078)), 2);
    EXPECT_EQ(count(t(1083) + s("2, ") + t(1082) + s("1, ") + t(1084) + s("3")), 1) << first.toStdString();
    EXPECT_EQ(count(t(2808)), 1);
    for (size_t i : {size_t(0), size_t(2)}) {
        for (const auto &[name, bytes] : files) {
            const QString got = rx[i]->received(name);
            ASSERT_FALSE(got.isEmpty()) << "receiver " << i + 1 << " lacks " << name.toStdString();
            EXPECT_EQ(readAll(got), bytes) << got.toStdString();
            EXPECT_EQ(QFileInfo(got).lastModified(), kWhen) << got.toStdString();
        }
        EXPECT_FALSE(rx[i]->received(s("show.zpp")).isEmpty());
    }
    for (const auto &[name, bytes] : files)
        EXPECT_TRUE(rx[1]->received(name).isEmpty()) << name.toStdString();
    // Each completed player's block holds the commit of the document; the
    // refused one's holds none. Their players take them.
    for (size_t i : {size_t(0), size_t(2)}) {
        const QByteArray block = rx[i]->takeBlock();
        ASSERT_GT(block.size(), netblock::Path + netblock::PathLen) << "receiver " << i + 1;
        EXPECT_EQ(int(uchar(block[netblock::State])), 20);
        EXPECT_TRUE(NetBlock_Text(block, netblock::Path, netblock::PathLen).endsWith(s("show.zpp")))
            << NetBlock_Text(block, netblock::Path, netblock::PathLen).toStdString();
    }
    {
        const QByteArray block = rx[1]->takeBlock();
        EXPECT_TRUE(block.isEmpty() || uchar(block[netblock::State]) == 0);
    }

    // The password put right at the receiver: the next run brings it the
    // files; the others are found up to date.
    rx[1]->stop();
    rx[1]->password = s("pw");
    rx[1]->writeList();
    rx[1]->start();
    ASSERT_FALSE(HasFatalFailure());
    const int before = int(logLines().size());
    choose();
    ASSERT_TRUE(waitLines(t(2823), 2)) << logText().toStdString();
    QThread::msleep(1000);
    const QStringList second = logLines().mid(before);
    const std::string shown = second.join(u'\n').toStdString();
    EXPECT_TRUE(second.contains(s("G1 ") + t(2889))) << shown;
    EXPECT_EQ(second.filter(t(1078)).size(), 3) << shown;
    EXPECT_TRUE(second.filter(t(2829)).isEmpty()) << shown;
    // The up-to-date players get the document's fresh copy, no media file.
    EXPECT_EQ(second.filter(t(2822) + u'(').size(), 3) << shown;
    for (const auto &[name, bytes] : files) {
        const QString got = rx[1]->received(name);
        ASSERT_FALSE(got.isEmpty()) << name.toStdString();
        EXPECT_EQ(readAll(got), bytes);
        EXPECT_EQ(QFileInfo(got).lastModified(), kWhen);
    }
    endController();
    for (auto &r : rx)
        r->stop();
}

