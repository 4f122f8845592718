// qmtext, the stage-text program: work mode 9. The stage-text console
// QM__PlayText is the start window; its load makes the work mode 9 and runs
// the main window's one start-up sequence (the restart watchdog QMPLAY_Run,
// the autostart entry "QmText", the USB-stick check of the system timer)
// before it reads its own settings and document. The main window stays
// behind it as the editor of the stage texts.
//
// Test switches: those of the editor program (programs/qmplay/testhooks.h),
// on the main window.

#include "consoles/textconsole_ui.h"
#include "hosted/flash/flashview.h"
#include "hosted/web/webview.h"
#include "mainwin/mainwindow.h"
#include "platform/context.h"
#include "programs/qmplay/signals.h"
#include "programs/qmplay/testhooks.h"
#include "programs/qmplay/wiring.h"
#include "screens/screens.h"
#include "services/globals.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    qm::hosted::web::WebEngine_Startup();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // The console's load sets the work mode.
    qm::sys().Sys_WorkMode = 0;
    qmplay::Signals_Install();
    qm::screens::workWindow();

    int rc = 0;
    auto *mdi = new QM__MDI;
    mdi->Hooks_Install();
    qmplay::Wire(*mdi);
    qmplay::Modules_Install(*mdi);
    qm::hosted::web::Web_View_Install();
    qm::hosted::flash::Flash_View_Install();
    qmplay::TestHooks_Install(*mdi);
    if (qm::consoles::TextConsole_Open(*mdi))
        rc = app.exec();
    delete qm::consoles::TextConsole_Window();
    delete mdi;
    qm::ctx().reset();
    return rc;
}
