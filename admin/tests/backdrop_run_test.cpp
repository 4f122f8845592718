// One run of the workspace background dialog in the editor's main window,
// driven as an operator would: the background behind the canvas, the dialog
// from the Help menu, a picture through the file chooser, the picture mode
// from its list by the keyboard, a colour through the colour picker, a
// cancelled picker, and the close box that only hides the dialog. The last
// picture is kept in build/Testing/screenshots.
#include "admin/filechoose.h"
#include "admin/install.h"

#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playback.h"
#include "mainwin/startup.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::mainwin;

namespace {

TEST(BackdropRun, OperatorSetsPictureModeAndColour)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    path::setAppPath(dir.path() + u'/');
    sys().Sys_WorkMode = 1;
    lang().Sys_Lang[0] = 1033;
    lang().Sys_LangNo = 1;
    ScreenRecord &r = cfg().Screen_Rec[1];
    r.Name = QStringLiteral("A");
    r.Width = 320;
    r.Height = 180;
    layout().Screen_Count = 1;
    layout().Cur_Screen = 1;
    // The start-up's default: blue bands to black, no picture.
    QString back(50, u' ');
    setColumns(back, 16, 13, QStringLiteral("FF0000  01000"));
    cfg().Opt_ColorText = back;
    std::vector<QString> errors;
    playBack().Error_Box = [&](const QString &text) { errors.push_back(text); };

    auto w = std::make_unique<QM__MDI>();
    w->Hooks_Install();
    w->StatusBarList_Info();
    admin::Admin_Install(*w);
    w->resize(1000, 680);
    w->show();
    w->Form_Play(1)->show();
    laterHooks().Play_Back_Show();
    QApplication::processEvents();

    // The background fills the workspace behind the canvas.
    QWidget *ws = w->findChild<QWidget *>(QStringLiteral("Workspace"));
    ASSERT_NE(ws, nullptr);
    Form_Play_Back *form = playBack().back;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->geometry(), ws->rect());
    EXPECT_LT(ws->children().indexOf(form), ws->children().indexOf(w->Form_Play(1)));
    const PictureBox &box = form->PicPrint();
    EXPECT_EQ(box.point(0, 0), 0xFF0000);
    // A click on the workspace sends the canvas back, and the background behind it.
    QTest::mouseClick(ws, Qt::LeftButton, {}, QPoint(ws->width() - 5, ws->height() - 5));
    EXPECT_LT(ws->children().indexOf(form), ws->children().indexOf(w->Form_Play(1)));

    // Help, entry 8: the dialog.
    w->menus().entry(QStringLiteral("I_HELP"), 8)->trigger();
    QM__PlayBack *dlg = playBack().dialog;
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QM_ProPlay_Lang_Text(2615));
    EXPECT_FALSE(dlg->ComboWin(0)->isEnabled()); // no picture yet

    // A picture through the file chooser.
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(qRgb(0, 255, 0));
    const QString file = QDir::cleanPath(dir.filePath(QStringLiteral("green.png")));
    ASSERT_TRUE(pic.save(file, "PNG"));
    QString title;
    admin::fileChoose().Dialog_Answer = [&](admin::QM_FileChooseWin &d) -> std::optional<QStringList> {
        title = d.windowTitle();
        return QStringList{file};
    };
    QTest::mouseClick(dlg->SSCmdPic(), Qt::LeftButton);
    EXPECT_EQ(title, QM_ProPlay_Lang_Text(549));
    EXPECT_EQ(cfg().Opt_ColorText.mid(50), QStringLiteral("001") + file);
    EXPECT_TRUE(dlg->ComboWin(0)->isEnabled());
    EXPECT_EQ(dlg->SSCmdPic()->toolTip(), file);
    const int cx = box.width() / 2, cy = box.height() / 2;
    EXPECT_EQ(box.point(cx, cy), 0x00FF00); // auto: centred
    EXPECT_EQ(box.point(0, 0), 0xFF0000);

    // The mode list by the keyboard: stretch, then centre.
    dlg->ComboWin(0)->setFocus();
    QTest::keyClick(dlg->ComboWin(0), Qt::Key_Down);
    EXPECT_EQ(columns(cfg().Opt_ColorText, 3, 1), QStringLiteral("1"));
    EXPECT_EQ(box.point(0, 0), 0x00FF00); // stretched over the whole box
    QTest::keyClick(dlg->ComboWin(0), Qt::Key_Down);
    EXPECT_EQ(columns(cfg().Opt_ColorText, 3, 1), QStringLiteral("2"));
    EXPECT_EQ(box.point(0, 0), 0xFF0000);
    EXPECT_EQ(box.point(cx, cy), 0x00FF00);

    // A colour through the colour picker: red, vertical bands to black.
    int asked = 0;
    bool choose = true;
    playBack().LIST_Show = [&](ColorPick &p) {
        ++asked;
        if (!choose)
            return false;
        p.Color_Value = 0x0000FF;
        p.Color_Mode = 2;
        p.Color_Show = 0;
        p.Color_Check = 0;
        return true;
    };
    QTest::mouseClick(dlg->CmdWin(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(columns(cfg().Opt_ColorText, 16, 13), QStringLiteral("FF      02000"));
    EXPECT_EQ(dlg->CmdWin_Color(), 0xFF);
    EXPECT_EQ(box.point(0, 0), 0xFF); // the left band is red
    EXPECT_EQ(box.point(0, box.height() - 1), 0xFF);

    // The picker cancelled: columns 16-28 stay.
    choose = false;
    const QString before = cfg().Opt_ColorText;
    QTest::mouseClick(dlg->CmdWin(), Qt::LeftButton);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(columns(cfg().Opt_ColorText, 16, 13), columns(before, 16, 13));
    EXPECT_EQ(cfg().Opt_ColorText, before);
    EXPECT_TRUE(errors.empty());

    // The picture of the run, the dialog over the main window beside the
    // centred picture.
    dlg->move(w->mapToGlobal(QPoint(w->width() - dlg->width() - 40, w->height() - dlg->height() - 60)));
    QImage shot = w->grab().toImage();
    {
        QPainter p(&shot);
        p.drawImage(w->mapFromGlobal(dlg->mapToGlobal(QPoint(0, 0))), dlg->grab().toImage());
    }
    const QString shots = QStringLiteral(QM_SHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(shot.save(shots + QStringLiteral("/background_dialog.png")));

    // The close box hides the dialog; Help 8 shows the same one again.
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_EQ(playBack().dialog, dlg);
    w->menus().entry(QStringLiteral("I_HELP"), 8)->trigger();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(playBack().dialog, dlg);
    w.reset();
}

} // namespace
