/*
 * Joins the gallery to the rest of the program through function hooks, in both directions.
 * Gallery_Hooks_Install puts calls into the gallery in the hook tables of the canvas, the item
 * adder, the start-up and the view state. ModePage_Install runs it first, then gives the gallery
 * its ways back to the main window, the page tree and its own window. Where a handler may already
 * be set, it is moved into the new lambda and still called, so running an installer twice on the
 * same object wraps the first handler in the second.
 */
#include "editor/templates/install.h"

#include "editor/templates/gallery.h"
#include "editor/templates/gallery_window.h"
#include "editor/tree/adder.h"
#include "editor/tree/opttools.h"
#include "editor/tree/treemodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/mainwindow.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "render/controls.h"

#include <QPointer>

#include <cstring>
#include <utility>

namespace qm::editor::templates {

namespace {

// Ends the editing by the same path as a close request to the gallery's form; the cancel answer is
// dropped because no window close is waiting for it here.
void closeGallery()
{
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
}

} // namespace

void Gallery_Hooks_Install()
{
    mainwin::laterHooks().IDD_ModePage = [](int16_t win) { IDD_ModePage(win); };

    mainwin::CanvasHooks &c = mainwin::canvasHooks();
    // While copy 0, the page as it was opened, is shown, the answer is false and the canvas skips
    // the release.
    c.ModePage_Chosen = [] { return gallery().ModePage_UndoSlot != 0; };
    c.PicPage_WinInit = [](int16_t mode) { PicPage_WinInit(mode); };
    c.ModePage_Close = [] { closeGallery(); };

    adder().hooks.Template_Close = [] {
        if (renderState().Template_Editing == 1)
            closeGallery();
    };

    mainwin::ViewState &v = mainwin::view();
    // The old handler must be moved out before the assignment below replaces it. It runs after the
    // gallery has closed.
    auto before = std::move(v.Page_Dialogs_Close);
    v.Page_Dialogs_Close = [before = std::move(before)] {
        if (mainwin::view().ModePage_Shown == 1)
            closeGallery();
        if (before)
            before();
    };
}

void ModePage_Install(QM__MDI &mdi, std::function<void(int32_t helpText)> helpInfo,
                      GalleryColorPick colorPick)
{
    Gallery_Hooks_Install();
    // The hooks can outlive the main window. The QPointer turns null when that is destroyed, so
    // they then do nothing or give a null parent.
    QPointer<QM__MDI> main(&mdi);
    GalleryHooks &h = gallery().hooks;
    h.Help_Info = std::move(helpInfo);
    h.Color_Pick = std::move(colorPick);
    h.Parent_Window = [main]() -> QWidget * { return main.data(); };
    h.Win_PageList = [main](int16_t screen) {
        if (main)
            main->Win_PageList(screen);
    };
    // The node click runs after the tree has been refreshed, so that it works on the new entries.
    h.Tree_Refresh = [](int16_t page) {
        if (QM_Opt_Tools *w = optTools().window)
            w->Tools_Add_TreeWin(page);
        else
            Tools_Add_TreeWin(page);
        if (auto &click = mainwin::view().TreeViewPage_NodeClick)
            click();
    };
    // The window is created and placed at the first showing; later showings reuse it where it
    // stands.
    h.Window_Show = [main] {
        GalleryState &g = gallery();
        QM_Opt_ModePage *w = g.window;
        if (!w) {
            w = new QM_Opt_ModePage(main.data());
            g.window = w;
            placeGallery(*w);
        }
        // Opened by the operator, it takes the keyboard (arrow keys move its
        // choice at once); shown for a new page, or again while open, it
        // leaves the activation where it is, with the windows opened after it.
        const bool opening = w->isHidden();
        // show() clears the hidden state, so `opening` has to be read before it.
        w->show();
        w->raise();
        if (opening && gallery().asked)
            w->activateWindow();
    };
    h.Window_Hide = [] {
        if (QM_Opt_ModePage *w = gallery().window)
            w->hide();
    };
    h.View_Changed = [] {
        if (QM_Opt_ModePage *w = gallery().window)
            w->View_Show();
    };

    auto before = std::move(mdi.Command_Later);
    mdi.Command_Later = [before = std::move(before)](const char *array, int16_t index) {
        // True tells the caller that the entry was handled. Other entries go to the earlier
        // handler, or give false when there is none.
        if (std::strcmp(array, "I_OPT_MODE") == 0 && index == 7) {
            IDD_ModePage(0);
            return true;
        }
        return before ? before(array, index) : false;
    };
}

} // namespace qm::editor::templates
