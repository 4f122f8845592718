#include "editor/tree/install.h"

#include "editor/tree/clipboard.h"
#include "editor/tree/opttools.h"
#include "editor/tree/structure.h"
#include "editor/tree/treemodel.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QMetaObject>
#include <QPointer>

#include <cstring>
#include <exception>
#include <utility>

namespace qm::editor {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

bool is(const char *array, const char *name)
{
    return array && std::strcmp(array, name) == 0;
}

void screenShow()
{
    if (auto &show = mainwin::view().QM_Program_Screen_Show)
        show(layout().Cur_Screen);
}

// A paste entry becomes usable: after a copy, as after a cut.
void pasteEnable(bool page)
{
    StructureState &st = structure();
    (page ? st.pagePasteEnabled : st.winPasteEnabled) = true;
    if (st.hooks.Paste_Enable)
        page ? st.hooks.Paste_Enable(QStringLiteral("I_OPT_MODE"), 5)
             : st.hooks.Paste_Enable(QStringLiteral("I_WIN_LIST"), 10);
}

// Copy and paste of the window menu act on the item while an item is
// selected, else on the window.
ClipLevel winMenuLevel()
{
    return layout().Cur_SelLevel == 2 ? ClipLevel::Item : ClipLevel::Window;
}

void toolsDo(int16_t n)
{
    if (QM_Opt_Tools *w = Opt_Tools_Window()) {
        w->Tools_Do(n);
        return;
    }
    // No window (no main window): the commands on the model alone.
    switch (n) {
    case 1:
        Tools_AddPage(layout().Cur_Screen);
        break;
    case 2:
        Tools_AddWin();
        break;
    case 4:
        Tools_Del();
        break;
    default:
        break;
    }
}

// The window shows the model once the current event is done: the trees'
// rebuilds and clicks that run without the window end in these hooks.
void syncLater()
{
    if (QM_Opt_Tools *w = optTools().window)
        QMetaObject::invokeMethod(
            w, [w] { w->Tree_Sync(); }, Qt::QueuedConnection);
}

// After a change of the trees the views of the selection follow once the
// change is done, whatever made it (tool bar, menus, item adder, paste,
// template): the tree editor shows the model's nodes, the status panels the
// current window and the property dialog, when shown, the current page,
// window and item. Several changes in one event are shown once.
void followLater(const QPointer<QM__MDI> &main)
{
    OptToolsState &st = optTools();
    if (st.followQueued || !main)
        return;
    st.followQueued = true;
    QMetaObject::invokeMethod(
        main.data(),
        [main] {
            optTools().followQueued = false;
            Opt_Tools_Sync();
            if (main)
                main->StatusBar_Refresh();
            const mainwin::ViewState &v = mainwin::view();
            if (v.Opt_Mode_Visible && v.Opt_Mode_Visible() && v.Opt_Mode_LIST_UpDn)
                v.Opt_Mode_LIST_UpDn();
        },
        Qt::QueuedConnection);
}

} // namespace

bool OptTools_Command(const char *array, int16_t index)
{
    const OptToolsHooks &h = optTools().hooks;
    if (is(array, "I_EDIT")) {
        switch (index) {
        case 3:
            toolsDo(1);
            return true;
        case 4:
            toolsDo(2);
            return true;
        case 5:
            toolsDo(4);
            return true;
        default:
            return false;
        }
    }
    if (is(array, "I_OPT_MODE")) {
        switch (index) {
        case 3:
            Tools_Del();
            break;
        case 4:
            if (Clip_Copy(ClipLevel::Page) == ClipResult::Done)
                pasteEnable(true);
            break;
        case 5:
            if (Clip_Paste(ClipLevel::Page) == ClipResult::Done)
                screenShow();
            break;
        default:
            return false;
        }
        Opt_Tools_Sync();
        return true;
    }
    if (is(array, "I_WIN_LIST")) {
        switch (index) {
        case 0:
            if (!h.Win_Opt_Tools)
                return false;
            h.Win_Opt_Tools(1);
            break;
        case 8:
            Tools_Del();
            break;
        case 9:
            if (Clip_Copy(winMenuLevel()) == ClipResult::Done)
                pasteEnable(false);
            break;
        case 10:
            if (Clip_Paste(winMenuLevel()) == ClipResult::Done)
                screenShow();
            break;
        default:
            return false;
        }
        Opt_Tools_Sync();
        return true;
    }
    return false;
}

void OptTools_Install(QM__MDI &mdi)
{
    QPointer<QM__MDI> main(&mdi);
    optTools().mdi = main;

    // The trees' calls out.
    TreeHooks &th = treeModel().hooks;
    th.Win_PageList = [main](int16_t s) {
        if (main)
            main->Win_PageList(s);
        syncLater();
    };
    th.Form_Play_LIST_UpDn = [main] {
        if (auto &refresh = optTools().hooks.Form_Play_LIST_UpDn) {
            refresh();
            return;
        }
        screenShow();
        if (main)
            main->LIST_UpDn();
    };
    th.Win_StateReset = [] {
        if (auto &reset = optTools().hooks.Win_StateReset)
            reset();
    };
    th.Add_Page_Enable = [main](bool on) {
        if (QM_Opt_Tools *w = optTools().window)
            if (QAction *add = w->ToolbarOpt_Button(1))
                add->setEnabled(on);
        if (main)
            main->menus().setEnabled(QStringLiteral("I_EDIT"), 3, on);
        syncLater();
    };
    th.Tree_Error = [](const QString &msg, bool programBox) {
        auto &message = mainwin::fileHooks().Message;
        if (programBox || !message)
            QM_ProPlay_MsgBox_Info(msg, MB_Warning, text(1));
        else
            message(msg, text(1), MB_Warning);
    };
    th.Tree_Changed = [main] { followLater(main); };
    structure().hooks.Paste_Enable = [main](const QString &menu, int16_t entry) {
        if (main)
            main->menus().setEnabled(menu, entry, true);
    };

    // What the main window and the layout reader call.
    mainwin::ViewState &v = mainwin::view();
    v.Tools_Add_TreePage = [](int16_t s) {
        if (QM_Opt_Tools *w = optTools().window)
            w->Tools_Add_TreePage(s);
        else
            Tools_Add_TreePage(s);
    };
    v.TreeViewPage_NodeClick = [] {
        const QString key = treeModel().pageSelected;
        if (!key.isEmpty())
            TreeViewPage_NodeClick(key);
        Opt_Tools_Sync();
    };
    v.TreeViewFile_NodeClick = [](int16_t node) {
        const LayoutState &lay = layout();
        Tools_Add_TreeFile(lay.Cur_Page, lay.Cur_Win);
        TreeViewFile_NodeClick(node);
        Opt_Tools_Sync();
    };
    v.Opt_Tools_LIST_UpDn = [] {
        LIST_UpDn();
        Opt_Tools_Sync();
    };
    v.Opt_Tools_Window = []() -> QWidget * { return Opt_Tools_Window(); };

    // The start-up opens it docked at the workspace's top-left corner; the
    // exit keeps its place.
    mainwin::LaterHooks &later = mainwin::laterHooks();
    later.Opt_Tools_Open = [main] {
        QM_Opt_Tools *w = Opt_Tools_Window();
        if (!w || !main)
            return;
        w->move(0, 0);
        w->LIST_Init();
        w->LIST_UpDn();
        if (!w->isVisible())
            main->IDD_QM_Opt_Tools(0);
    };
    later.Opt_Tools_Place = []() -> std::optional<QPoint> {
        if (QM_Opt_Tools *w = optTools().window)
            return w->pos();
        return std::nullopt;
    };
    later.Tools_AddPage = [](int16_t s) {
        Tools_AddPage(s);
        Opt_Tools_Sync();
    };

    // The menu entries of the tree editor, in front of the handler before.
    auto before = std::move(mdi.Command_Later);
    mdi.Command_Later = [before](const char *array, int16_t index) {
        bool done = false;
        try {
            done = OptTools_Command(array, index);
        } catch (const std::exception &e) {
            QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, text(1));
            done = true;
        }
        if (done)
            return true;
        return before ? before(array, index) : false;
    };
}

} // namespace qm::editor
