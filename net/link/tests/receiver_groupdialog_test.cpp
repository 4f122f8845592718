// The groups and players dialog on a virtual X display, opened from the
// receiver menu after the operator password and driven by clicks and typing:
// add, move, delete, the limit, the parameter check, pairing; closing saves
// and listens again. Screenshots by qm_xshot.
#include "mainwin/startup.h"
#include "net/link/grouplist.h"
#include "net/link/grouplist_ui.h"
#include "net/link/groups.h"
#include "net/link/receiver.h"
#include "net/link/secrets.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

// Expected texts come from the program's own text table, so the checks hold whatever language is
// loaded.
QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The folder is created first, and the call waits for the screenshot program to end, so the
// picture shows the dialog as it is at this step.
void shot(const QString &name)
{
    QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
    const QString file = QStringLiteral(QM_XVFB_SHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_EQ(QProcess::execute(QStringLiteral(QM_XSHOT), {file}), 0);
}

// The iterator walks depth first, so each group's label is followed directly by those of its
// entries.
QStringList treeLabels(QTreeWidget *t)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        out << (*it)->text(0);
    return out;
}

// The dialog, its widgets and the table behind it are the real ones; only messages, saving,
// listening and the password question are replaced by recorders.
class GroupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys().Sys_WorkMode = 5;
        mainwin::startup().Sys_AppPath = QStringLiteral("/prog/");
        // Pairing writes secrets, and the memory store keeps them away from the user's real one.
        Net_SetSecretStore(makeMemorySecretStore());
        // The dialog's own hooks are installed first and the recorders afterwards; the other way
        // round, the install could put its hooks over the recorders.
        GroupList_Ui_Install(nullptr);
        GroupListHooks &h = groupList().hooks;
        h.Message = [this](const QString &t, int32_t, const QString &) { messages << t; };
        h.Save = [this](const QString &p) {
            saves << p;
            return true;
        };
        h.Listen = [this](int16_t g) { listens << g; };
        // Counts the questions and accepts only level 0, so a dialog that asked for another level
        // would not open.
        msgBox().PassUser_Ask = [this](int16_t level, int16_t) -> int16_t {
            ++asked;
            return level == 0 ? 1 : 0;
        };
    }

    void table(int entries)
    {
        GroupState &gs = groups();
        gs.Net_GroupCount = 1;
        // Slot 0 stays unused, since groups count from 1, while the entries inside a group count
        // from 0: desk1 is StationInfo[0].
        gs.Net_Group.assign(2, NetGroup{});
        NetGroup &g = gs.Net_Group[1];
        g.GroupInfo = Net_Fixed(QStringLiteral("office"), GroupInfo_Width);
        g.Count = int16_t(entries);
        for (int e = 0; e < entries; ++e) {
            QString info = Net_Fixed(QString(), StationInfo_Width);
            Net_SetField(info, station_col::Name, QStringLiteral("desk%1").arg(e + 1));
            Net_SetField(info, station_col::Port, QStringLiteral("9000"));
            g.StationInfo[size_t(e)] = info;
        }
    }

    // Opens the dialog from the receiver menu and runs body inside it.
    void withDialog(const std::function<void(QM_ZNetList &)> &body)
    {
        // Set only after the body has run to its end, so a dialog that never opened cannot pass
        // unnoticed.
        bool ran = false;
        // The menu click does not return until the modal dialog closes. The body therefore has to
        // be queued beforehand and runs from the dialog's own event loop.
        QTimer::singleShot(0, qApp, [&] {
            QM_ZNetList *d = nullptr;
            // Waits at most 100 x 50 ms, about five seconds, for the dialog to become the active
            // modal widget.
            for (int i = 0; i < 100 && !d; ++i) {
                d = dynamic_cast<QM_ZNetList *>(QApplication::activeModalWidget());
                if (!d)
                    QTest::qWait(50);
            }
            EXPECT_NE(d, nullptr);
            if (!d)
                return;
            // Typed keys and the focus check need an active window, and on a bare X display
            // activation has to be requested.
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            body(*d);
            ran = true;
            // Ends the modal loop, so the menu click below returns. Saving happens during this
            // close, which is why tests look at saves and listens only after withDialog.
            d->close(); // the close box
        });
        Receiver_MenuClick(receiver_item::Team);
        EXPECT_TRUE(ran);
    }

    static void click(QM_ZNetList &d, int button)
    {
        // Clicks the button's widget instead of triggering its action, so a hidden button fails
        // the test just as the operator could not press it. A fatal failure here leaves only this
        // helper, and the body goes on.
        QWidget *w = d.ToolbarNo()->widgetForAction(d.ToolbarNo_Button(button));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton);
    }

    static void retype(QLineEdit *box, const QString &text)
    {
        QTest::mouseDClick(box, Qt::LeftButton);
        // A double click selects one word at most, so the whole text is selected before it is
        // deleted.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }

    QStringList messages, saves;
    QList<int16_t> listens;
    int asked = 0;
};

TEST_F(GroupDialog, AddMoveDeleteTestPairAndCloseSavesAndListens)
{
    table(1);
    QString secret;
    withDialog([&](QM_ZNetList &d) {
        // Catches the pairing secret that the dialog would otherwise show to the operator.
        d.Pair_Show = [&](const QString &s) { secret = s; };
        EXPECT_EQ(d.windowTitle(), T(2850));
        EXPECT_FALSE(d.ToolbarNo()->widgetForAction(d.ToolbarNo_Button(1))->isVisible()); // no add group
        EXPECT_FALSE(d.TextPath(6)->isVisible()); // no copy folder in the receiver
        EXPECT_EQ(treeLabels(d.TreeViewPage()), (QStringList{QStringLiteral("01office"), QStringLiteral("01desk1")}));

        click(d, 2); // add
        EXPECT_EQ(treeLabels(d.TreeViewPage()),
                  (QStringList{QStringLiteral("01office"), QStringLiteral("01desk1"), QStringLiteral("02") + T(2870) + QStringLiteral("2")}));
        EXPECT_EQ(d.TextPath(1)->text(), T(2870) + QStringLiteral("2"));
        retype(d.TextPath(1), QStringLiteral("hall"));
        retype(d.TextPath(3), QStringLiteral("9100"));
        // Typing reaches the table at once; there is no confirming step between the box and the
        // entry.
        EXPECT_EQ(Net_Field(groups().Net_Group[1].StationInfo[1], station_col::Port), QStringLiteral("9100"));
        EXPECT_EQ(treeLabels(d.TreeViewPage()).last(), QStringLiteral("02hall"));

        // The number in a label is the position, not part of the name: hall moves from 02 to 01
        // and desk1 takes 02.
        click(d, 4); // up
        EXPECT_EQ(treeLabels(d.TreeViewPage()),
                  (QStringList{QStringLiteral("01office"), QStringLiteral("01hall"), QStringLiteral("02desk1")}));

        click(d, 10); // pair the current entry ("hall")
        EXPECT_EQ(secret.size(), 64);
        // The entry leads to the stored secret, which must equal the one shown. The index is 0
        // because hall was moved up before it was paired.
        EXPECT_EQ(Net_PairSecret_Of(groups().Net_Group[1].StationInfo[0]), Net_PairSecret_Parse(secret));

        click(d, 7); // the parameter check
        EXPECT_TRUE(d.windowTitle().endsWith(T(2880))) << d.windowTitle().toStdString();
        shot(QStringLiteral("receiver_groups"));

        // Select the second entry in the tree and delete it (no question).
        QTreeWidgetItem *second = d.TreeViewPage()->topLevelItem(0)->child(1);
        QTest::mouseClick(d.TreeViewPage()->viewport(), Qt::LeftButton, {},
                          d.TreeViewPage()->visualItemRect(second).center());
        EXPECT_EQ(d.TextPath(1)->text(), QStringLiteral("desk1"));
        click(d, 3);
        EXPECT_EQ(treeLabels(d.TreeViewPage()), (QStringList{QStringLiteral("01office"), QStringLiteral("01hall")}));
    });
    // One opening asks once; none of the commands inside the dialog asks again.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(saves, QStringList{QStringLiteral("/prog/qmnetnet.zf1")});
    // The port and address edits call for listening again, and the call names group 1.
    EXPECT_EQ(listens, QList<int16_t>{1});
    EXPECT_EQ(groups().Net_Group[1].Count, 1);
}

TEST_F(GroupDialog, HundredEntriesAreTheLimitAndAnUnchangedCloseSavesNothing)
{
    // Exactly at the limit, so the very next add has to be refused.
    table(100);
    withDialog([&](QM_ZNetList &d) {
        click(d, 2);
        EXPECT_EQ(messages, QStringList{T(2867) + QStringLiteral("100")});
        EXPECT_EQ(d.TreeViewPage()->topLevelItem(0)->childCount(), 100);
        // Moving the first entry up changes nothing.
        QTreeWidgetItem *first = d.TreeViewPage()->topLevelItem(0)->child(0);
        // The entry may be scrolled out of view, and a click at its position would then miss it.
        d.TreeViewPage()->scrollToItem(first);
        QTest::mouseClick(d.TreeViewPage()->viewport(), Qt::LeftButton, {},
                          d.TreeViewPage()->visualItemRect(first).center());
        click(d, 4);
        // Enter walks to the next box.
        d.TextPath(1)->setFocus();
        QTest::keyClick(d.TextPath(1), Qt::Key_Return);
        EXPECT_TRUE(d.TextPath(2)->hasFocus());
    });
    // The relay ID made for the entry shown is the only change.
    EXPECT_EQ(saves.size(), 1);
    // Saving and listening are marked separately: a new relay ID has to be stored but does not
    // affect the ports.
    EXPECT_TRUE(listens.isEmpty());
    EXPECT_EQ(groups().Net_Group[1].Count, 100);
}

TEST_F(GroupDialog, ARefusedPasswordOpensNothing)
{
    table(1);
    msgBox().PassUser_Ask = [](int16_t, int16_t) -> int16_t { return 0; };
    bool opened = false;
    // After a refusal the menu click returns at once and this timer fires during the wait below.
    // If a dialog did open, the timer fires inside its modal loop and closes it, so the test fails
    // instead of hanging.
    QTimer::singleShot(200, qApp, [&] {
        if (auto *d = dynamic_cast<QM_ZNetList *>(QApplication::activeModalWidget())) {
            opened = true;
            d->close();
        }
    });
    Receiver_MenuClick(receiver_item::Team);
    QTest::qWait(400);
    EXPECT_FALSE(opened);
}

} // namespace
