#pragma once
// What every display program (qmplay, qmshow, qmtext) does first: the
// process environment before the application object, and the main window
// with the modules, the web and Flash views and the test switches.

#include "admin/update_pages.h"
#include "hosted/flash/flashview.h"
#include "hosted/web/webview.h"
#include "mainwin/endsignals.h"
#include "mainwin/mainwindow.h"
#include "programs/qmplay/testhooks.h"
#include "programs/qmplay/wiring.h"

namespace qmplay {

// Before the QApplication: window pixels are display pixels (play-out
// windows cover their rectangles exactly); play-out windows place
// themselves on the desktop, so X11, also under a Wayland session
// (XWayland); WebEngine's contexts shared, its sandbox off only as root; a
// start without a display ends with a status, not an abort.
inline void Program_Environment()
{
    qm::mainwin::StartFailure_Install();
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    qm::hosted::web::WebEngine_Startup();
}

// The main window with its own hooks, the program's wiring and modules, the
// web and Flash views, the update window's pages and the test switches
// (programs/qmplay/testhooks.h).
inline QM__MDI *Program_MainWindow()
{
    auto *mdi = new QM__MDI;
    mdi->Hooks_Install();
    Wire(*mdi);
    Modules_Install(*mdi);
    qm::hosted::web::Web_View_Install();
    qm::hosted::flash::Flash_View_Install();
    qm::admin::Update_Pages_Install();
    TestHooks_Install(*mdi);
    return mdi;
}

} // namespace qmplay
