// qmtext, the stage-text program: work mode 9. The stage-text console
// QM__PlayText is the start window; its load makes the work mode 9 and runs
// the main window's one start-up sequence (the restart watchdog QMPLAY_Run,
// the autostart entry "QmText", the USB-stick check of the system timer)
// before it reads its own settings and document. The main window stays
// behind it as the editor of the stage texts.
//
// `qmtext --view` runs the live-broadcast console QM__PlayView instead: work
// mode 8, the main window's start-up, then the console as the start window;
// `qmtext --match` the sports-match console QM__PlayScore in work mode 7.
//
// Test switches, besides those of the editor program
// (programs/qmplay/testhooks.h) on the main window:
// - QM_QMTEXT_PLACES: a file; once the console is loaded and laid out (and
//   again whenever the file "<file>.ask" appears, which it removes) the program
//   writes into it the global places of the controls a test drives, one a
//   line: "<name> x y w h" (the tool bar's buttons ToolbarMenu<n>, the file
//   frame's CmdPlay<n> and SSCmdFilePlay2, the level options OptSet<n>, the file list FileOpenBox and its
//   rows Row<n>, the grid GridText and its rows GridRow<n>, the main
//   window's item tool bar buttons MainTools<n>, each grid row's text
//   page as "gridtext <n> [<text>]"; with --view the live console's window
//   ViewWindow, its shown tool bar buttons ViewMenu<n>, its level options
//   and "view <picture of button 7>"), then
//   "play <Play_Console> <Play_State> <Play_Showing>" and "end".
// - QM_QMTEXT_READY: a file into which the program writes "ready" once its
//   console (stage text, live or match) is open, as its event loop starts.
// No switch answers an operator check: the password prompt always asks.

#include "consoles/consoleframe_ui.h"
#include "consoles/filepanel.h"
#include "consoles/textconsole.h"
#include "consoles/textconsole_ui.h"
#include "consoles/matchconsole_ui.h"
#include "consoles/viewconsole.h"
#include "consoles/viewconsole_ui.h"
#include "hosted/flash/flashview.h"
#include "hosted/web/webview.h"
#include "mainwin/endsignals.h"
#include "mainwin/mainwindow.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "programs/qmplay/programstart.h"
#include "programs/qmplay/testhooks.h"
#include "programs/qmplay/wiring.h"
#include "screens/screens.h"
#include "services/globals.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// SIGTERM, SIGINT, SIGHUP and the session's end: the console's settings
// are saved, then the shut-down that asks nothing.
void Signals_Install()
{
    qm::mainwin::EndSignals_Install([] {
        qm::consoles::QM__PlayText_IDD_EXIT_Click();
        if (qm::consoles::viewConsole().Loaded == 1)
            qm::consoles::QM__PlayView_IDD_EXIT_Click();
        if (qm::consoles::QM__PlayScore *w = qm::consoles::MatchConsole_Window())
            w->Settings_Save();
        qm::mainwin::IDD_EXIT_Quiet();
    });
}

// QM_QMTEXT_READY: the console is open.
void Ready_Write()
{
    const QString ready = qEnvironmentVariable("QM_QMTEXT_READY");
    if (ready.isEmpty())
        return;
    QSaveFile f(ready); // not from outside: a test switch's report
    if (f.open(QIODevice::WriteOnly)) {
        f.write("ready\n");
        f.commit();
    }
}

// QM_QMTEXT_PLACES: the places of the console's controls.
void Places_Write(const QString &file)
{
    using namespace qm::consoles;
    QM__PlayText *w = TextConsole_Window();
    QM__PlayView *view = ViewConsole_Window();
    if (!w && !view)
        return;
    QByteArray out;
    auto put = [&out](const QString &name, const QWidget *c, QRect r = QRect()) {
        if (!c || !c->isVisible())
            return;
        if (!r.isValid())
            r = QRect(QPoint(0, 0), c->size());
        const QPoint at = c->mapToGlobal(r.topLeft());
        out += QStringLiteral("%1 %2 %3 %4 %5\n").arg(name).arg(at.x()).arg(at.y()).arg(r.width()).arg(r.height()).toUtf8();
    };
    if (view) {
        // The live console: its window, tool bar buttons (the play button's
        // picture) and frames.
        put(QStringLiteral("ViewWindow"), view);
        for (int b = 1; b <= 11; ++b)
            if (QAction *a = view->ToolbarMenu_Button(b); a && a->isVisible())
                put(QStringLiteral("ViewMenu%1").arg(b), view->ToolbarMenu()->widgetForAction(a));
        ConsoleFrameUi &vf = view->Frame();
        for (int i = 0; i < 3; ++i)
            put(QStringLiteral("OptSet%1").arg(i), vf.OptSet(i));
        out += QStringLiteral("view %1\n").arg(view->ToolbarMenu_PlayImage()).toUtf8();
    }
    if (!w) {
        out += QStringLiteral("play %1 %2 %3\nend\n")
                   .arg(consolePlay().Play_Console)
                   .arg(qm::sys().Play_State)
                   .arg(qm::sys().Play_Showing)
                   .toUtf8();
        QSaveFile s(file); // not from outside: a test switch's report
        if (s.open(QIODevice::WriteOnly)) {
            s.write(out);
            s.commit();
        }
        return;
    }
    for (int b = 1; b <= 12; ++b)
        if (QAction *a = w->ToolbarMenu_Button(b))
            put(QStringLiteral("ToolbarMenu%1").arg(b), w->ToolbarMenu()->widgetForAction(a));
    // The main window's item tool bar behind the console.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *mdi = qobject_cast<QM__MDI *>(top); mdi && mdi->ToolbarTools())
            for (int b = 1; b <= 20; ++b)
                if (QAction *a = mdi->ToolbarTools_Button(b); a && a->isVisible())
                    put(QStringLiteral("MainTools%1").arg(b), mdi->ToolbarTools()->widgetForAction(a));
    ConsoleFrameUi &f = w->Frame();
    for (int i = 0; i < 4; ++i)
        put(QStringLiteral("CmdPlay%1").arg(i), f.CmdPlay(i));
    put(QStringLiteral("SSCmdFilePlay2"), f.SSCmdFilePlay2());
    for (int i = 0; i < 3; ++i)
        put(QStringLiteral("OptSet%1").arg(i), f.OptSet(i));
    if (FilePanel *p = f.Panel()) {
        QListWidget *list = p->FileOpenBox();
        put(QStringLiteral("FileOpenBox"), list);
        for (int r = 0; r < list->count(); ++r)
            put(QStringLiteral("Row%1 ").arg(r) + list->item(r)->text(), list->viewport(),
                list->visualItemRect(list->item(r)));
    }
    put(QStringLiteral("GridText"), w->GridText());
    if (auto *grid = qobject_cast<QTableWidget *>(w->GridText()))
        for (int r = 0; r < grid->rowCount(); ++r) {
            put(QStringLiteral("GridRow%1").arg(r), grid->viewport(), grid->visualItemRect(grid->item(r, 1)));
            // The row's text page, its blanks kept, its line breaks as "|".
            if (const QTableWidgetItem *cell = grid->item(r, 1); cell && !cell->text().isEmpty()) {
                QString t = cell->text();
                t.replace(QLatin1String("\r\n"), QStringLiteral("|")).replace(u'\n', u'|').replace(u'\r', u'|');
                out += (QStringLiteral("gridtext %1 [").arg(r) + t + QStringLiteral("]\n")).toUtf8();
            }
        }
    out += QStringLiteral("play %1 %2 %3\nend\n")
               .arg(consolePlay().Play_Console)
               .arg(qm::sys().Play_State)
               .arg(qm::sys().Play_Showing)
               .toUtf8();
    QSaveFile s(file); // not from outside: a test switch's report
    if (s.open(QIODevice::WriteOnly)) {
        s.write(out);
        s.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qmplay::Program_Environment();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // The stage-text console's load sets the work mode; the live and match
    // consoles' are set before the start-up.
    const bool liveConsole = app.arguments().contains(QStringLiteral("--view"));
    const bool matchConsole = !liveConsole && app.arguments().contains(QStringLiteral("--match"));
    qm::sys().Sys_WorkMode = liveConsole ? 8 : matchConsole ? 7 : 0;
    Signals_Install();
    qm::screens::workWindow();

    int rc = 0;
    QM__MDI *mdi = qmplay::Program_MainWindow();
    // A box of the start (a missing settings file) waits for its answer in
    // a loop of its own; an end asked meanwhile ends the program there.
    const QString places = qEnvironmentVariable("QM_QMTEXT_PLACES");
    // Once laid out, and again at each ask.
    auto placesArm = [&] {
        if (places.isEmpty())
            return;
        QTimer::singleShot(1500, mdi, [places] { Places_Write(places); });
        auto *again = new QTimer(mdi);
        again->setInterval(300);
        QObject::connect(again, &QTimer::timeout, mdi, [places] {
            if (QFile::exists(places + QStringLiteral(".ask"))) {
                QFile::remove(places + QStringLiteral(".ask"));
                Places_Write(places);
            }
        });
        again->start();
    };
    if (liveConsole) {
        if (qm::mainwin::MDIForm_Load() == qm::mainwin::StartResult::Started && qm::consoles::ViewConsole_Open(*mdi) &&
            qm::mainwin::exitState().Exit_Ended == 0) {
            placesArm();
            Ready_Write();
            rc = app.exec();
        }
    } else if (matchConsole) {
        if (qm::mainwin::MDIForm_Load() == qm::mainwin::StartResult::Started &&
            qm::consoles::MatchConsole_Open(*mdi) && qm::mainwin::exitState().Exit_Ended == 0) {
            Ready_Write();
            rc = app.exec();
        }
    } else if (qm::consoles::TextConsole_Open(*mdi) && qm::mainwin::exitState().Exit_Ended == 0) {
        placesArm();
        Ready_Write();
        rc = app.exec();
    }
    delete qm::consoles::TextConsole_Window();
    delete qm::consoles::ViewConsole_Window();
    delete qm::consoles::MatchConsole_Window();
    delete mdi;
    qm::ctx().reset();
    return rc;
}
