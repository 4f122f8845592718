#include "programs/qmplay/wiring.h"
#include "consoles/consoleframe.h"
#include "consoles/install.h"
#include "consoles/queuecall.h"
#include "consoles/matchmodel.h"

#include "admin/help.h"
#include "admin/install.h"
#include "editor/media/aviedit.h"
#include "editor/media/aviedit_ui.h"
#include "editor/media/webedit.h"
#include "editor/media/webprog_ui.h"
#include "editor/media/wordedit.h"
#include "editor/table/cmds.h"
#include "editor/table/install.h"
#include "editor/table/source.h"
#include "editor/templates/install.h"
#include "editor/text/colorpick.h"
#include "editor/text/fontedit.h"
#include "editor/text/fontedit_ui.h"
#include "editor/text/rtfedit_ui.h"
#include "editor/text/timeedit_ui.h"
#include "editor/tree/adder.h"
#include "editor/tree/adder_install.h"
#include "editor/tree/apply.h"
#include "editor/tree/apply_install.h"
#include "editor/tree/install.h"
#include "editor/tree/modetime.h"
#include "editor/tree/modetime_install.h"
#include "editor/tree/optmode_install.h"
#include "editor/tree/optmode_model.h"
#include "editor/tree/opttools.h"
#include "editor/tree/treemodel.h"
#include "hosted/hoststate.h"
#include "hosted/install.h"
#include "hosted/refresh.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playback.h"
#include "mainwin/screenlist.h"
#include "net/link/secrets.h"
#include "queue/udisk.h"
#include "queue/udisk_ui.h"
#include "mainwin/playclock.h"
#include "mainwin/playcontrol.h"
#include "mainwin/playcontrol_ui.h"
#include "mainwin/startup.h"
#include "screens/itemchooser.h"
#include "screens/playwindow.h"
#include "system/install.h"
#include "system/led_ui.h"
#include "system/mainhooks.h"
#include "system/screentest_ui.h"
#include "system/settings_ui.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::mainwin;

namespace qmplay {

QRect Screen_Rect(int16_t s)
{
    const ScreenRecord &r = cfg().Screen_Rec.at(s);
    return QRect(r.Left, r.Top, r.Width, r.Height);
}

void Playout_Place(QM__MDI &mdi, bool show)
{
    const LayoutState &lay = layout();
    for (int16_t s = 1; s <= lay.Screen_Count; ++s) {
        screens::Form_Playing *w = mdi.Form_Playing(s);
        if (!w)
            continue;
        if (Screen_Disabled(s)) {
            w->hide();
            continue;
        }
        w->placeOn(Screen_Rect(s));
        (void)w->winId(); // the window exists on the display, hidden until it plays
        if (show) {
            w->setTopMost(cfg().Opt_TopMost == 1);
            w->WinBoxPlaying()->hide();
            w->show();
        }
    }
    if (show && Sys_EditMode() == 1)
        mdi.hide();
}

void Wire(QM__MDI &mdi)
{
    // The main window's own Hooks_Install gives the start-up, the file
    // commands and the shut-down their window hooks; the program adds where
    // its play-out windows wait and when they show.
    QPointer<QM__MDI> w(&mdi);
    StartupHooks &h = startupHooks();
    h.Screen_Playing = [w] {
        if (w)
            Playout_Place(*w, true);
    };
    h.Screen_List = [w] {
        if (!w)
            return;
        w->Screen_List();
        // The play-out windows wait on their rectangles until the screens play.
        if (Sys_EditMode() == 1)
            Playout_Place(*w, false);
    };
    // The play-control block of the network receiver and the play log.
    PlayClock_Install();
    // Serial ports and the LED controller link.
    qm::system::Sys_Serial_Install();
    qm::system::Sys_Led_Install();
    playClockHooks().Playing_Raise = [w](int16_t s) {
        if (!w)
            return;
        try {
            screens::Form_Playing *f = w->Form_Playing(s);
            // The offscreen platform of the tests has no stacking.
            if (f && f->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
                f->raise();
        } catch (const std::exception &) {
            // No play-out window (no window system, a screen beyond the table).
        }
    };
}

void Modules_Install(QM__MDI &mdi)
{
    qm::mainwin::PlayControl_Window_Install(mdi);
    // The batch apply dialog, its help in the help window.
    qm::editor::Apply_Install(mdi);
    qm::editor::apply().hooks.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    // The file chooser, the help window and the workspace background.
    qm::admin::Admin_Install(mdi);
    // The system settings dialog, its help in the help window.
    qm::system::Sys_Settings_Install(mdi, [](int32_t text) { qm::admin::Help_Info(text); });
    // The colour picker of the workspace background dialog.
    qm::editor::color::QM_Edit_Color_Install(qm::mainwin::playBack().LIST_Show);
    // The workspace background goes behind the canvas with it.
    qm::mainwin::canvasHooks().Play_Back_ToBack = [] {
        if (QWidget *back = qm::mainwin::playBack().back)
            back->lower();
    };
    // The item tool bar and the add-item menu add items; the new item's
    // editor opens through the item-editor chooser.
    qm::editor::Adder_Install(mdi);
    qm::editor::AdderHooks &adder = qm::editor::adder().hooks;
    adder.Editor_Hide = [] { qm::mainwin::Form_Play_Win_Opt_Tools(0); };
    adder.Editor_Open = [](const qm::editor::EditorOpen &e) {
        qm::screens::ItemEditor_OpenAdded(QStringLiteral("%1").arg(e.kind, 2, 10, QLatin1Char('0')),
                                          int16_t(e.extra), e.text, e.fontSize, e.colour,
                                          qm::mainwin::Form_Play_ChooserPlace());
    };
    // The property dialog, its colours in the picker, its help in the help
    // window, its page timing button on the timing dialog and a renamed page
    // in the tree editor.
    qm::editor::OptMode_Install(mdi);
    qm::editor::OptModeHooks &prop = qm::editor::optMode().hooks;
    std::function<bool(qm::editor::OptColorPick &)> colours;
    qm::editor::color::QM_Edit_Color_Install(colours);
    prop.LIST_Show = std::move(colours);
    prop.Help_Info = [](const QString &text) { qm::admin::Help_Info(text); };
    prop.IDD_ModeTime = [](int16_t mode) { qm::editor::IDD_ModeTime(mode); };
    prop.PageNode_Text = [](const QString &, const QString &) { qm::editor::Opt_Tools_Sync(); };
    // The page timing dialog.
    qm::editor::ModeTime_Install(mdi);
    // The page template gallery (page menu entry 7, new pages, the canvas's line drag).
    qm::editor::templates::ModePage_Install(
        mdi, [](int32_t text) { qm::admin::Help_Info(text); }, qm::editor::color::QM_Edit_Color_Pick);
    // The screen test (system menu entry 13) and its work menu on the play-out windows.
    qm::system::SysTest_Install(
        mdi, [](int32_t text) { qm::admin::Help_Info(text); },
        [](int32_t &colour) {
            int32_t mode = 0, show = 0, check = 0;
            return qm::editor::color::QM_Edit_Color_Pick(colour, mode, show, check, 1);
        });
    // The status bar's counting report, the match console's serial slot and
    // the screen test's frames.
    qm::system::Sys_MainHooks_Install(mdi);
    // The tree editor: its hooks and menu entries, in front of the play control's.
    qm::editor::OptTools_Install(mdi);
    // Video and music items, their checks on the refresh timer and the timed
    // background music.
    qm::hosted::Hosted_Install();
    QM_Hosted_Timers_Install();
    // The canvas: the live media's size flags and the play keys.
    qm::mainwin::CanvasHooks &canvas = qm::mainwin::canvasHooks();
    canvas.Win_ResizeMark = []() -> int16_t & { return qm::hosted::hostedState().Win_ResizeMark; };
    canvas.SSCmdPlay_Click = [](int16_t index) { qm::mainwin::SSCmdPlay_Click(index); };
    canvas.QM_Playing = [](int16_t mode) { qm::mainwin::QM_Playing(mode); };
    // The tree editor and the canvas: the item editor of the selection, the
    // canvas refresh after a tree click and the restart of the window's state.
    qm::editor::OptToolsHooks &tree = qm::editor::optTools().hooks;
    tree.Win_Opt_Tools = [](int16_t mode) { qm::mainwin::Form_Play_Win_Opt_Tools(mode); };
    tree.Form_Play_LIST_UpDn = [] { qm::mainwin::Form_Play_LIST_UpDn(); };
    tree.Win_StateReset = [] { qm::mainwin::canvasState().Edit_WinStateReset = 1; };
    tree.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    qm::editor::modeTime().hooks.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    // The clock item editor: its help in the help window, a renamed clock in
    // the tree editor's item tree (node Cur_File + 1).
    qm::editor::clock::QM_Opt_ToolsTime_Install(
        [](int32_t text) { qm::admin::Help_Info(text); },
        [](const QString &title) {
            std::vector<qm::editor::TreeNode> &nodes = qm::editor::treeModel().fileNodes;
            const size_t k = size_t(qm::layout().Cur_File);
            if (k < nodes.size())
                nodes[k].text = title;
            qm::editor::Opt_Tools_Sync();
        },
        [window = QPointer<QM__MDI>(&mdi)]() -> QMenu * {
            if (!window)
                return nullptr;
            if (QAction *entry = window->menus().entry(QStringLiteral("IDD_FILE_TABLE"), 2))
                entry->setVisible(true);
            return window->menus().menu(QStringLiteral("IDD_FILE_TABLE_Mode"));
        });
    // The text item editor: opened by the chooser and the item adder, its
    // help in the help window, its icon from the item tree's pictures and a
    // renamed item in the item tree.
    qm::editor::QM_Edit_Font_Install();
    qm::editor::FontEditHooks &font = qm::editor::fontEdit().hooks;
    font.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    font.Tree_FileNodeText = [](const QString &text) {
        std::vector<qm::editor::TreeNode> &nodes = qm::editor::treeModel().fileNodes;
        const int16_t f = layout().Cur_File;
        if (f >= 0 && size_t(f) < nodes.size()) {
            nodes[size_t(f)].text = text;
            qm::editor::Opt_Tools_Sync();
        }
    };
    qm::editor::fontEditUi().hooks.Kind_Icon = [](int16_t picture) {
        return QIcon(qm::editor::Opt_Tools_Picture(false, picture));
    };
    QPointer<QM__MDI> main(&mdi);
    qm::editor::fontEditUi().hooks.Picture_Menu = [main]() -> QMenu * {
        return main ? main->menus().menu(QStringLiteral("IDD_FILE_TABLE_Mode")) : nullptr;
    };
    // The rich-text item editor (kinds 02 and 03), its help, its renamed items
    // in the tree and the picture-mode menu on its picture button.
    qm::editor::RtfEdit_Install([](int32_t text) { qm::admin::Help_Info(text); },
                                [] { qm::editor::Opt_Tools_Sync(); },
                                [main]() -> QMenu * {
                                    if (!main)
                                        return nullptr;
                                    Menus &m = main->menus();
                                    return m.menu(m.submenuOf(QStringLiteral("IDD_FILE_TABLE"), 2));
                                });
    // The web page, program and capture editors: their help in the help
    // window, their Stop on the play control, their notes on the status line.
    qm::editor::WebProg_Install();
    qm::editor::hostedit::HostEditHooks &hosted = qm::editor::hostedit::hostEdit().hooks;
    hosted.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    hosted.Play_Click = [](int16_t code) { qm::mainwin::SSCmdPlay_Click(code); };
    // The Word, Excel and PowerPoint item editors, their help in the help window.
    qm::editor::DocEdit_Install();
    qm::editor::docEdit().hooks.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    // The web page, program and capture editors say what they cannot show
    // on the same status line as the office editors (a passing message:
    // the marquee's panel is turned by the system timer).
    hosted.Status_Text = [](const QString &text) {
        if (const auto &say = qm::editor::docEdit().hooks.Status_Text)
            say(text);
    };
    // The media item editor (video, Flash, music).
    qm::editor::media::QM_Opt_ToolsAvi_Install();
    qm::editor::media::aviEdit().hooks.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    // The table and database item editors, and the table menu's entries on
    // them; their help in the help window, a renamed item in the item tree.
    qm::editor::table::TableEditors_Install(mdi);
    qm::editor::table::tableCmds().hooks.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    qm::editor::table::source().hooks.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    qm::editor::table::tableCmds().hooks.Item_Node = [](const QString &title) {
        std::vector<qm::editor::TreeNode> &nodes = qm::editor::treeModel().fileNodes;
        const size_t k = size_t(qm::layout().Cur_File);
        if (k < nodes.size())
            nodes[k].text = title;
        qm::editor::Opt_Tools_Sync();
    };
    // USB-stick export (file menu) and package play (page timer); the key
    // of signed packages in the credential store (the export dialog sets or
    // clears it), the help in the help window.
    qm::queue::Udisk_Install(
        &mdi, [] { return qm::net::Net_Secrets().read(QStringLiteral("UdiskKey")).value_or(QByteArray()); },
        [](const QByteArray &key) {
            qm::net::SecretStore &store = qm::net::Net_Secrets();
            return key.isEmpty() ? store.remove(QStringLiteral("UdiskKey"))
                                 : store.write(QStringLiteral("UdiskKey"), key);
        });
    qm::queue::udiskHooks().Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    // The operator consoles: play bar, file list, media window, stage text,
    // live broadcast, queue calling, the sports match.
    qm::consoles::consoleHooks().Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    qm::consoles::Consoles_Install(mdi);
    qm::consoles::queueCall().hooks.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    qm::consoles::match().hooks.Help_Info = [](const QString &text) { qm::admin::Help_Info(text); };
}

} // namespace qmplay
