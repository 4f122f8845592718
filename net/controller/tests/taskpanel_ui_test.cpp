// The task panel, the grid and the player trees in the real window
// (offscreen): what the operator does reaches the task's columns and its
// grid row, and what the model changes is shown without reaching a handler.
#include "net/controller/ctlstate.h"
#include "net/controller/netwin.h"
#include "net/controller/taskops.h"
#include "net/controller/taskpanel.h"
#include "net/controller/tests/sched_fixture.h"
#include "net/controller/trees.h"
#include "net/controller/trees_ui.h"

#include "platform/paths.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace qm::netctl;
using qm::netctl::test::u;

namespace {

// Answers the next file dialog: the file, or Cancel when empty.
void answerDialog(const QString &file)
{
    QTimer::singleShot(50, [file] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QFileDialog *>(top);
            if (!d || !d->isVisible())
                continue;
            if (file.isEmpty()) {
                d->reject();
            } else {
                // The operator types the path and presses Enter.
                auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (!edit)
                    break;
                edit->setText(file);
                QTest::keyClick(edit, Qt::Key_Return);
            }
            return;
        }
        answerDialog(file); // not up yet
    });
}

QString cell(QM_ZNet &w, int row, int column)
{
    QTableWidgetItem *it = w.GridNet->item(row - 1, column);
    return it ? it->text() : QString();
}

void press(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton b)
{
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), b,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b), Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<QM_ZNet> w;
    QStringList messages;
    Window()
    {
        qm::msgBox().show = [this](const QString &text, const QString &, int32_t) { messages << text; };
        test::table({{"North", {{"East"}, {"West"}, {"Off", true}}}, {"South", {{"Pier"}}}});
        Net_Task_Reset();
        QM_ZNet_Team_Row(1);
        qm::layout().Screen_Count = 2;
        w = std::make_unique<QM_ZNet>();
        int16_t refill = 0;
        w->Screen_Add(refill); // the window's own screen list
        netCtlHooks().Team_GridFill();
        QM_ZNet_NameList_Fill();
        netCtlHooks().Team_Edit();
        w->show();
    }
};

} // namespace

TEST(NetTaskPanelWindow, BuildATaskFromThePanel)
{
    Window f;
    QM_ZNet &w = *f.w;
    const QString layoutFile = f.dir.filePath(u("show.zpp"));
    ASSERT_TRUE(qm::test::writeFile(layoutFile, "x"));

    // The trees hold the table with keys in the items.
    QTreeWidget *tree = w.TreeViewPage_0;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->data(0, TreeItem_KeyRole).toString(), u("p001"));
    EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), u("02West"));
    EXPECT_EQ(w.TreeViewPage_1->topLevelItemCount(), 3);

    ToolbarNet_ButtonClick(13); // add
    ASSERT_EQ(netCtl().Net_TaskCount, 2);
    ASSERT_EQ(netCtl().Net_TaskCur, 2);
    EXPECT_EQ(w.GridNet->rowCount(), Net_GridRows - 1);
    EXPECT_EQ(cell(w, 2, 0), u("2"));

    // A listed name.
    ASSERT_EQ(w.ComboNet[1]->count(), 5);
    w.ComboNet[1]->setCurrentIndex(2);
    // Screen 2 of 2: every player of the tree is ticked, the file box
    // emptied.
    ASSERT_EQ(w.ComboScreen->count(), 2);
    w.ComboScreen->setFocus();
    QTest::keyClick(w.ComboScreen, Qt::Key_Down);
    EXPECT_EQ(w.ComboScreen->currentIndex(), 1);
    EXPECT_EQ(w.NetList_0->count(), 3);
    EXPECT_EQ(tree->topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(w.ComboNet[3]->currentText(), QString());
    // A layout through the chooser; Cancel first changes nothing.
    answerDialog(QString());
    w.SSCmdMode[2]->click();
    EXPECT_EQ(Net_TaskAt(2).TaskPath, QString());
    answerDialog(layoutFile);
    w.SSCmdMode[2]->click();
    EXPECT_EQ(Net_TaskAt(2).TaskPath, layoutFile);
    EXPECT_EQ(w.ComboNet[3]->currentText(), layoutFile);
    // The file list shows the chosen folder; Enter on a file takes it.
    ASSERT_EQ(w.NetOpenBox_0->count(), 1);
    EXPECT_EQ(w.NetOpenBox_0->item(0)->text(), u("show.zpp"));
    w.ComboNet[3]->lineEdit()->setText(u("/elsewhere/other.zpp"));
    EXPECT_EQ(Net_TaskAt(2).TaskPath, u("/elsewhere/other.zpp"));
    w.NetOpenBox_0->setCurrentRow(0);
    QTest::keyClick(w.NetOpenBox_0, Qt::Key_Return);
    EXPECT_EQ(qm::path::toNative(Net_TaskAt(2).TaskPath), layoutFile);
    EXPECT_EQ(qm::path::toNative(w.ComboNet[3]->currentText()), layoutFile);
    // Players: the first group's available players, the second group
    // unticked.
    tree->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(1)->child(2)->checkState(0), Qt::Unchecked); // disabled
    EXPECT_EQ(tree->topLevelItem(2)->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(w.NetList_0->count(), 2);
    // Play by time, for 00:02:00.
    w.OptMode[1]->click();
    EXPECT_FALSE(w.ComboNet[6]->isEnabled());
    EXPECT_TRUE(w.DTPickerMode[3]->isEnabled());
    w.DTPickerMode[3]->setTime(QTime(0, 2, 0));

    const NetTask &t = Net_TaskAt(2);
    const QString name = QM_ProPlay_Lang_Text(2771) + u("3");
    EXPECT_EQ(Task_Col(t, task_col::Name), name.left(10).leftJustified(10, u' '));
    EXPECT_EQ(Task_Col(t, task_col::Screen), u("002"));
    EXPECT_EQ(Task_Col(t, task_col::PlayMode), u("1"));
    EXPECT_EQ(Task_Col(t, task_col::PlayDuration), u("00:02:00"));
    EXPECT_EQ(t.TaskPlayers, u("00201000101"));
    EXPECT_EQ(netCtl().Net_TaskModified, -1);

    EXPECT_EQ(cell(w, 2, 3), name.left(10).trimmed());
    EXPECT_EQ(cell(w, 2, 4), u("(2) 2.Door"));
    EXPECT_EQ(cell(w, 2, 5), u("show.zpp"));
    EXPECT_EQ(cell(w, 2, 8), u("00:02:00"));
    EXPECT_TRUE(f.messages.isEmpty());

    // Back to task 1 by a click on its row: the panel and the tree follow it.
    QTest::mouseClick(w.GridNet->viewport(), Qt::LeftButton, {},
                      w.GridNet->visualItemRect(w.GridNet->item(0, 0)).center());
    EXPECT_EQ(netCtl().Net_TaskCur, 1);
    EXPECT_EQ(w.GridNet->toolTip(), u("1/2"));
    EXPECT_TRUE(w.OptMode[0]->isChecked());
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(w.NetList_0->count(), 0);
    EXPECT_EQ(Net_TaskAt(2).TaskPlayers, u("00201000101")); // showing task 1 wrote nothing into 2
    // And back to task 2: its players are shown and kept.
    QTest::mouseClick(w.GridNet->viewport(), Qt::LeftButton, {},
                      w.GridNet->visualItemRect(w.GridNet->item(1, 0)).center());
    EXPECT_EQ(netCtl().Net_TaskCur, 2);
    EXPECT_EQ(w.NetList_0->count(), 2);
    EXPECT_EQ(Net_TaskAt(2).TaskPlayers, u("00201000101"));
}

TEST(NetTaskPanelWindow, RefusedTextsAndCodeTicksReachNoHandler)
{
    Window f;
    QM_ZNet &w = *f.w;
    Task_SetCol(Net_TaskAt(1), task_col::Name, u("Noon"));
    netCtlHooks().Team_Edit();
    ASSERT_EQ(w.ComboNet[1]->currentText(), u("Noon"));
    netCtl().Net_TaskModified = 0;
    const NetTask before = Net_TaskAt(1);

    // A double quote typed into the name box: a message, the box shows the
    // stored name again.
    w.ComboNet[1]->lineEdit()->setText(u("Big\"Sale"));
    EXPECT_EQ(f.messages, QStringList{QM_ProPlay_Lang_Text(32050)});
    EXPECT_EQ(w.ComboNet[1]->currentText(), Task_Name(before));
    w.ComboNet[3]->lineEdit()->setText(u("/a\"b.zpp"));
    EXPECT_EQ(f.messages.size(), 2);
    EXPECT_EQ(Net_TaskAt(1), before);
    EXPECT_EQ(netCtl().Net_TaskModified, 0);

    // Ticks the model sets are shown and reach no handler: the task keeps
    // its players.
    PlayerTree &model = trees().Net_Tree[0];
    for (TreeNode &n : model.nodes)
        n.checked = true;
    ZNet_TreeRefresh(0);
    EXPECT_EQ(w.TreeViewPage_0->topLevelItem(2)->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(Net_TaskAt(1), before);
    EXPECT_EQ(netCtl().Net_TaskModified, 0);

    // Ticking "All" in the remote tree stores the remote selection.
    netCtl().Net_Tab = 1;
    w.TreeViewPage_1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(netCtl().Net_TreeSel[1], u("003010001010200"));
    ASSERT_EQ(w.NetList_1->count(), 3);
    EXPECT_EQ(w.NetList_1->item(0)->checkState(), Qt::Checked);
    // Unticking a row of the remote list rebuilds its mask.
    w.NetList_1->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(netCtl().Net_ListMask[1], u("101"));
    EXPECT_EQ(trees().Net_ViewChanged[1], 1);
}

TEST(NetTaskPanelWindow, PanelShowsHidesAndMovesByDrag)
{
    Window f;
    QM_ZNet &w = *f.w;
    QWidget *panel = w.PicModeShow_0;
    EXPECT_FALSE(panel->isVisible());
    const QPoint at = w.GridNet->visualItemRect(w.GridNet->item(0, 0)).center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease})
        press(w.GridNet->viewport(), t, at, Qt::LeftButton);
    ASSERT_TRUE(taskPanel().visible);
    ASSERT_TRUE(panel->isVisible());

    const QPoint start = panel->pos();
    press(panel, QEvent::MouseButtonPress, QPoint(300, 130), Qt::LeftButton);
    press(panel, QEvent::MouseMove, QPoint(260, 110), Qt::LeftButton);
    press(panel, QEvent::MouseButtonRelease, QPoint(260, 110), Qt::LeftButton);
    EXPECT_EQ(panel->pos(), start + QPoint(-40, -20));
    // The right button does not drag.
    press(panel, QEvent::MouseButtonPress, QPoint(300, 130), Qt::RightButton);
    press(panel, QEvent::MouseMove, QPoint(200, 100), Qt::RightButton);
    EXPECT_EQ(panel->pos(), start + QPoint(-40, -20));

    // The name-list editor: opened with the list, its accept refills the box.
    w.SSCmdMode[1]->click();
    ASSERT_TRUE(w.SspMode_0->isVisible());
    w.TextNameCFG->setPlainText(u("Alpha\nBeta"));
    w.CmdNo_1->click();
    EXPECT_FALSE(w.SspMode_0->isVisible());
    EXPECT_EQ(netCtl().Net_NameList, u("Alpha\r\nBeta"));
    EXPECT_EQ(w.ComboNet[1]->count(), 2);

    // The close button and the panel's double-click hide it; the frame's
    // double-click toggles it.
    w.SSCmdOk_0->click();
    EXPECT_FALSE(panel->isVisible());
    press(w.FrameMode_1, QEvent::MouseButtonDblClick, QPoint(2, 2), Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    press(panel, QEvent::MouseButtonDblClick, QPoint(300, 130), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
}
