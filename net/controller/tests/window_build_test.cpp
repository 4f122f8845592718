// A task built in the controller window from nothing, as the operator
// builds it: the real qmnetctl on a virtual X display of the test's own with
// two screens, two real receivers beside it, every step a mouse click or a
// key sent by xdotool to the places the program reports.
#include "net/controller/tests/window_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"

#include "net/controller/taskpanel.h"

#include <QStandardPaths>

#include <algorithm>
#include <utility>
#include <QThread>

using namespace qm;
using namespace qm::test::e2e;

namespace {

// The block child of takeBlock runs before any test.
[[maybe_unused]] const bool kChild = qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

struct BuiltInWindow : ControllerOnDisplay {
    // Settings, two screens, the player list of the first two receivers
    // and a task file of one task without players or file.
    void writeSetUp()
    {
        writeController(1, s("pw"));
        ASSERT_TRUE(writeAll(ctl + s("qmplay.ini"), "[About]\r\nAbout Show=1\r\n"));
        ASSERT_TRUE(writeAll(ctl + s("qmconfig.cfg"),
                             test::screensConfig({QRect(1200, 0, 160, 96), QRect(1400, 0, 160, 96)})));
        net::GroupState gs;
        gs.Net_GroupCount = 1;
        gs.Net_Group.resize(2);
        net::NetGroup &g = gs.Net_Group[1];
        g.GroupInfo = net::Net_Fixed(s("hall"), net::GroupInfo_Width);
        g.Count = 2;
        for (size_t i = 0; i < 2; ++i) {
            QString info = net::Net_Fixed(QString(), net::StationInfo_Width);
            net::Net_SetField(info, net::station_col::Name, QStringLiteral("Screen%1").arg(i + 1));
            net::Net_SetField(info, net::station_col::Address, s("127.0.0.1"));
            net::Net_SetField(info, net::station_col::Port, QString::number(rx[i]->port));
            net::Net_SetField(info, net::station_col::User, s("op"));
            net::Net_SetField(info, net::station_col::Password, s("pw"));
            g.StationInfo[i] = info;
        }
        ASSERT_TRUE(writeAll(ctl + s("qmnet.zf1"), net::Net_ListWrite(gs)));
        netctl::NetTask other;
        netctl::Task_SetCol(other, netctl::task_col::Name, s("Other"));
        writeTasks({other});
    }

    QString rest(const QString &name) const { return line(name).mid(1).join(u' '); }
    QString cell(int task, int column) const { return rest(QStringLiteral("GridNet_Cell_%1_%2").arg(task).arg(column)); }
    QString stateText() const { return QString::fromUtf8(readAll(state)).trimmed(); }
    bool until(const std::function<bool()> &ok, int ms = 20000) const
    {
        return waitFor([&] { return ok() || ctlProc.state() == QProcess::NotRunning; }, ms) && ok();
    }
    void xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        EXPECT_TRUE(p.waitForFinished(20000) && p.exitCode() == 0) << "xdotool " << args.join(u' ').toStdString();
        QThread::msleep(150);
    }
    // A click at (dx, dy) inside the reported control; negative from its
    // right or bottom edge, 0 its middle.
    void clickIn(const QString &name, int dx = 0, int dy = 0, int clicks = 1)
    {
        const QStringList l = line(name);
        ASSERT_EQ(l.size(), 5) << name.toStdString() << "\n" << reportText().toStdString();
        const int left = l[1].toInt(), top = l[2].toInt(), w = l[3].toInt(), h = l[4].toInt();
        const int cx = dx == 0 ? left + w / 2 : dx > 0 ? left + dx : left + w + dx;
        const int cy = dy == 0 ? top + h / 2 : dy > 0 ? top + dy : top + h + dy;
        xdo({s("mousemove"), QString::number(cx), QString::number(cy)});
        xdo({s("click"), s("--repeat"), QString::number(clicks), s("--delay"), s("80"), s("1")});
    }
    void keys(const QStringList &k)
    {
        for (const QString &key : k)
            xdo({s("key"), key});
    }
};

} // namespace

TEST_F(BuiltInWindow, ATaskBuiltFromNothingIsSentToBothPlayers)
{
    const QByteArray a = mediaFile("a.jpg", 7000);
    const QByteArray b = mediaFile("b.png", 3000);
    const QByteArray c = mediaFile("c.mp4", 15000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    // The layout lies in the program folder, the file list's folder.
    ASSERT_TRUE(QFile::copy(doc, ctl + s("show.zpp")));
    for (size_t i = 0; i < 2; ++i) {
        rx[i]->start();
        ASSERT_FALSE(HasFatalFailure());
    }
    writeSetUp();
    ASSERT_FALSE(HasFatalFailure());
    startOnDisplay();
    ASSERT_FALSE(HasFatalFailure());

    // Add: a second task, current.
    clickIn(s("ToolbarNet_13"));
    ASSERT_TRUE(until([this] { return stateText().contains(s("tasks 2 cur 2")); })) << stateText().toStdString();
    ASSERT_TRUE(until([this] { return !line(s("GridNet_Row_2")).isEmpty(); }));
    // A double click on its row opens the task panel.
    clickIn(s("GridNet_Row_2"), 0, 0, 2);
    ASSERT_TRUE(until([this] { return !line(s("PicModeShow_0")).isEmpty(); })) << reportText().toStdString();

    // Screen 2 of 2.
    clickIn(s("ComboScreen"));
    keys({s("Down"), s("Return")});
    EXPECT_TRUE(until([this] { return cell(2, 4).endsWith(s(" 2.")) || cell(2, 4).contains(s(" 2.")); }))
        << cell(2, 4).toStdString();
    // A name from the name list.
    const QStringList names = netctl::TaskPanel_DefaultNames().split(s("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(names.isEmpty());
    clickIn(s("ComboNet_1"), 10);
    keys({s("Down")});
    // The grid shows the name as the task's name column holds it.
    EXPECT_TRUE(until([&] {
        const QString shown = cell(2, 3);
        return !shown.isEmpty() && std::any_of(names.begin(), names.end(), [&](const QString &n) {
            return n.startsWith(shown);
        });
    })) << cell(2, 3).toStdString();
    // The layout from the file list (Enter acts as its double click).
    ASSERT_TRUE(until([this] { return !line(s("NetOpenBox_0")).isEmpty(); }));
    clickIn(s("NetOpenBox_0"), 30, 8);
    keys({s("Return")});
    EXPECT_TRUE(until([this] { return cell(2, 5) == s("show.zpp"); })) << cell(2, 5).toStdString();
    // Play by time, an hour and five seconds.
    clickIn(s("OptMode_1"), 8);
    ASSERT_TRUE(until([this] { return !line(s("DTPickerMode_3")).isEmpty(); }));
    clickIn(s("DTPickerMode_3"), 10);
    // The empty picker's first step shows a whole time, whose last section
    // End reaches.
    keys({s("Up"), s("End"), s("Up"), s("Up"), s("Up"), s("Up"), s("Up")});
    EXPECT_TRUE(until([this] { return cell(2, 8) == s("01:00:05"); })) << cell(2, 8).toStdString();

    // The new screen ticked every player of the tree; "All" unticked by its
    // tick box clears them, then both players are ticked again: the group
    // opened by a double click on its text, the first player by its tick
    // box, the second by a click on its text.
    ASSERT_TRUE(until([this] { return cell(2, 4).startsWith(s("(2) ")); })) << cell(2, 4).toStdString();
    ASSERT_TRUE(until([this] { return !line(s("TreeViewPage_0_r")).isEmpty(); })) << reportText().toStdString();
    clickIn(s("TreeViewPage_0_r"), 9);
    EXPECT_TRUE(until([this] { return cell(2, 4).startsWith(s("(0) ")); })) << cell(2, 4).toStdString();
    clickIn(s("TreeViewPage_0_p001"), 60, 0, 2);
    ASSERT_TRUE(until([this] { return !line(s("TreeViewPage_0_p001001")).isEmpty(); })) << reportText().toStdString();
    clickIn(s("TreeViewPage_0_p001000"), 9);
    EXPECT_TRUE(until([this] { return cell(2, 4).startsWith(s("(1) ")); })) << cell(2, 4).toStdString();
    clickIn(s("TreeViewPage_0_p001001"), 60);
    EXPECT_TRUE(until([this] {
        return rest(s("TreeViewPage_0_p001000_Tick")) == s("1") && rest(s("TreeViewPage_0_p001001_Tick")) == s("1");
    })) << reportText().toStdString();
    EXPECT_TRUE(until([this] { return cell(2, 4).startsWith(s("(2) ")); })) << cell(2, 4).toStdString();

    // Row clicks change the current task; the built task keeps its players.
    clickIn(s("GridNet_Row_1"));
    ASSERT_TRUE(until([this] { return stateText().contains(s("cur 1")); })) << stateText().toStdString();
    EXPECT_TRUE(until([this] { return rest(s("TreeViewPage_0_p001000_Tick")) == s("0"); }));
    clickIn(s("GridNet_Row_2"));
    ASSERT_TRUE(until([this] { return stateText().contains(s("cur 2")); })) << stateText().toStdString();
    EXPECT_TRUE(until([this] {
        return rest(s("TreeViewPage_0_p001000_Tick")) == s("1") && rest(s("TreeViewPage_0_p001001_Tick")) == s("1");
    })) << reportText().toStdString();
    EXPECT_TRUE(cell(2, 4).startsWith(s("(2) "))) << cell(2, 4).toStdString();

    // Sent by the task tool bar's send button: the mark of a complete run in
    // the task's own row, the layout and its pictures at both receivers.
    clickIn(s("ToolbarNet_3"));
    ASSERT_TRUE(waitLines(t(2823), 1)) << logText().toStdString();
    EXPECT_TRUE(waitLines(s("G2 ") + t(2889), 1, 20000)) << logText().toStdString();
    EXPECT_TRUE(until([this] { return rest(s("GridNet_Run_2")) == t(2889); })) << reportText().toStdString();
    EXPECT_TRUE(line(s("GridNet_Run_1")).isEmpty());
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        // The layout comes with its paths made the player's own.
        EXPECT_FALSE(rx[i]->received(s("show.zpp")).isEmpty());
        const std::pair<const char *, QByteArray> media[] = {{"a.jpg", a}, {"b.png", b}, {"c.mp4", c}};
        for (const auto &m : media) {
            const QString got = rx[i]->received(s(m.first));
            ASSERT_FALSE(got.isEmpty()) << m.first;
            EXPECT_EQ(readAll(got), m.second) << m.first;
        }
    }
    const QImage shot =
        test::grabDisplay(s(QM_XSHOT), env, s(QM_XVFB_SHOT_DIR "/BuiltInWindow.ATaskBuiltFromNothing.png"));
    EXPECT_FALSE(shot.isNull()) << "no screenshot";
    endController();
}
