/*
 * Lets a test steer and observe the running program through environment variables and two signals.
 * SIGUSR1 repeats one play key; SIGUSR2 takes the next command from a queue and then writes a text
 * report of what is on the screen. The signal handlers only put a byte into a pipe, and a notifier
 * on the event loop reads it and does the work there. A third switch wraps the message, question
 * and dialog hooks to log them. Without its variables a switch installs nothing. The application
 * object and the hooks to be wrapped must exist before TestHooks_Install runs.
 */
#include "programs/qmplay/testhooks.h"

#include "consoles/playbar.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcmd.h"
#include "mainwin/startup.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace qmplay {

namespace {

// The write ends of the self-pipes: a signal handler reaches plain data only.
int playKeyWriteFd = -1;
// Both descriptors stay -1 until onSignal has made the pipe, and poke ignores a negative one.
int keysWriteFd = -1;

// Runs inside a signal handler, so it may use only async-signal-safe calls such as write. The pipe
// does not block, so a full one returns at once instead of stalling the interrupted thread.
void poke(int fd)
{
    const char c = 1;
    if (fd >= 0) {
        const ssize_t r = ::write(fd, &c, 1);
        (void)r; // a full pipe already holds a pending request
    }
}

// Gives a rectangle as "x y width height": left 10, top 20, width 300 and height 40 become "10 20
// 300 40".
QString place(const QRect &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Collects the report in memory, one fact per line with the kind of line as its first word, and
// writes the file at the end. Places inside windows are mapped to desktop coordinates, so a reader
// needs no parent offsets.
void writeState(const QString &path)
{
    QStringList out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *mdi = qobject_cast<QM__MDI *>(top))
            out << QStringLiteral("main %1 ").arg(int(mdi->isVisible())) + place(mdi->geometry());
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *mdi = qobject_cast<QM__MDI *>(top)) {
            QMenuBar *bar = mdi->menuBar();
            for (QAction *a : bar->actions()) {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                // The geometry is relative to the menu bar, hence the mapping of its corner; the
                // size needs none.
                const QRect r = bar->actionGeometry(a);
                out << QStringLiteral("menubar %1 ").arg(a->objectName()) +
                           place(QRect(bar->mapToGlobal(r.topLeft()), r.size()));
            }
            // The window tool bar's buttons (1 .. 5, the even ones separators)
            // and the item tool bar's (1 .. 20, one per item kind).
            const auto buttons = [&](const char *bar, int count, QAction *(QM__MDI::*button)(int) const) {
                // Here bar is the object name of a tool bar and hides the menu bar variable
                // outside the lambda.
                QToolBar *tools = mdi->findChild<QToolBar *>(QLatin1String(bar));
                for (int b = 1; b <= count; ++b) {
                    // The member pointer lets one lambda serve both tool bars. A button without an
                    // action or widget gets no line, so the numbers in the report can have gaps.
                    QAction *a = (mdi->*button)(b);
                    const QWidget *w = a && tools ? tools->widgetForAction(a) : nullptr;
                    if (!w)
                        continue;
                    out << QStringLiteral("button %1 %2 %3 %4 ")
                                   .arg(QLatin1String(bar))
                                   .arg(b)
                                   .arg(int(w->isVisible()))
                                   .arg(int(w->isEnabled())) +
                               place(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
                }
            };
            buttons("ToolbarList", 5, &QM__MDI::ToolbarList_Button);
            buttons("ToolbarTools", 20, &QM__MDI::ToolbarTools_Button);
        }
    }
    const qm::SysGlobals &g = qm::sys();
    out << QStringLiteral("play %1 %2 %3 %4")
               .arg(g.Play_State)
               .arg(g.Play_Showing)
               .arg(qm::layout().Cur_Screen)
               .arg(qm::mainwin::startup().Play_BarScreen);
    // The play bar's screen choice (0 all screens).
    out << QStringLiteral("bar %1").arg(qm::consoles::playBar().Bar_Choice);
    // Play steps asked for inside a running one, and runs of the event loop
    // inside the play (both faults; 0 0 when the play holds).
    out << QStringLiteral("nested %1 %2")
               .arg(qm::play::playState().Step_Nested)
               .arg(qm::play::playState().Loop_Nested);
    // Screens count from 1. The playout line appears only where a play-out window is found, while
    // the screen and notice lines are written for every screen.
    for (int16_t s = 1; s <= qm::layout().Screen_Count; ++s) {
        if (const qm::screens::Form_Playing *w = qm::screens::Screen_FormPlaying_Find(s))
            out << QStringLiteral("playout %1 %2 ").arg(s).arg(int(w->isVisible())) + place(w->geometry());
        out << QStringLiteral("screen %1 %2 %3 %4")
                   .arg(s)
                   .arg(qm::play::Screen_Playing(s))
                   .arg(qm::play::Screen_PlayRequest(s))
                   .arg(qm::layout().Screen_CurPage.at(size_t(s)));
        out << QStringLiteral("notice %1 %2 %3")
                   .arg(s)
                   .arg(qm::play::Screen_NoticeState(s))
                   .arg(qm::play::Screen_NoticeOnly(s));
    }
    // The main window's status panels.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The number after the rectangle is the width the label would like: 140 against a panel
        // width of 100 tells that the text does not fit. The text comes last because it may
        // contain spaces.
        if (auto *mdi = qobject_cast<QM__MDI *>(top)) {
            for (int p = 1; p <= 5; ++p)
                if (const QLabel *l = mdi->StatusPanel(p))
                    out << QStringLiteral("panel %1 %2 ").arg(p).arg(int(l->isVisible())) +
                               place(QRect(l->mapToGlobal(QPoint(0, 0)), l->size())) +
                               QStringLiteral(" %1 ").arg(l->sizeHint().width()) + l->text();
        }
    }
    // The tool windows shown (by object name) and the rows of their lists:
    // the top-level ones and those docked in the main window's workspace.
    QList<QWidget *> tools;
    // Docked tools are children of the main window, not top-level widgets, so they have to be
    // looked up by name before the top-level ones are added.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *mdi = qobject_cast<QM__MDI *>(top)) {
            for (const char *docked : {"QM_Opt_Tools", "QM_Opt_Mode"})
                if (QWidget *w = mdi->findChild<QWidget *>(QLatin1String(docked)); w && w->isVisible())
                    tools << w;
        }
    }
    for (QWidget *top : QApplication::topLevelWidgets())
        tools << top;
    for (QWidget *top : std::as_const(tools)) {
        // The lines below are keyed by object name, so nameless windows are left out. The main
        // window and menus have lines of their own elsewhere in the report.
        if (!top->isVisible() || top->objectName().isEmpty() || qobject_cast<QM__MDI *>(top) ||
            qobject_cast<QMenu *>(top))
            continue;
        // Mapping the corner works for docked and free windows alike; the geometry of a docked one
        // would be relative to its parent.
        out << QStringLiteral("window %1 ").arg(top->objectName()) +
                   place(QRect(top->mapToGlobal(QPoint(0, 0)), top->size()));
        out << QStringLiteral("title %1 ").arg(top->objectName()) + top->windowTitle();
        // Its named controls: buttons, labels, tab panels and the tool bar
        // buttons (by their actions' names), the shown text last.
        const auto control = [&out](const QString &name, const QWidget *w, const QString &shown) {
            // Hidden and disabled controls are written too, told apart by the two flags after the
            // name. The shown text stands last, so its spaces do not disturb the fields before it.
            out << QStringLiteral("control %1 %2 %3 ")
                           .arg(name)
                           .arg(int(w->isVisible()))
                           .arg(int(w->isEnabled())) +
                       place(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())) + u' ' + shown;
        };
        // A list without a name of its own is named after its nearest named
        // holder and its order there ("NoticeVideoPanel/QComboBox0").
        QHash<QString, int> unnamed;
        // The counter runs per holder and starts at 0, so two nameless boxes in "NoticeVideoPanel"
        // become "NoticeVideoPanel/QComboBox0" and "NoticeVideoPanel/QComboBox1".
        for (QComboBox *c : top->findChildren<QComboBox *>()) {
            if (!c->objectName().isEmpty())
                continue;
            QWidget *holder = c->parentWidget();
            // The climb ends at the window itself at the latest, and that has a name, as nameless
            // windows were skipped above.
            while (holder && holder != top && holder->objectName().isEmpty())
                holder = holder->parentWidget();
            const QString base = (holder ? holder->objectName() : QString()) + QStringLiteral("/QComboBox");
            control(base + QString::number(unnamed[base]++), c, c->currentText());
        }
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (w->objectName().isEmpty())
                continue;
            // The first matching branch wins, so the order matters: the general test for childless
            // widgets follows the specific types that show a text. A tab widget has children of
            // its own and so passes that test to reach the last branch. Plain containers match no
            // branch and get no line.
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                control(w->objectName(), w, b->text());
            else if (auto *l = qobject_cast<QLabel *>(w))
                control(w->objectName(), w, l->text());
            else if (auto *c = qobject_cast<QComboBox *>(w))
                control(w->objectName(), w, c->currentText());
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                // A password box gives its place, never what was typed into it.
                control(w->objectName(), w, e->echoMode() == QLineEdit::Normal ? e->text() : QString());
            else if (auto *sp = qobject_cast<QAbstractSpinBox *>(w))
                control(w->objectName(), w, sp->text());
            else if (auto *t = qobject_cast<QTextEdit *>(w))
                control(w->objectName(), w, t->toPlainText().replace(u'\n', QLatin1String("\\n")));
            else if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QGroupBox *>(w) ||
                     (!w->objectName().startsWith(QLatin1String("qt_")) &&
                      w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()))
                control(w->objectName(), w, QString()); // a list, a frame, a control of its own drawing
            else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                // For a tab widget the shown text is the index of the current tab, counted from 0;
                // its tabs follow as separate lines.
                control(w->objectName(), w, QString::number(tabs->currentIndex()));
                const QTabBar *bar = tabs->tabBar();
                for (int i = 0; i < tabs->count(); ++i) {
                    const QRect r = bar->tabRect(i);
                    out << QStringLiteral("tab %1 %2 %3 ").arg(w->objectName()).arg(i).arg(int(bar->isVisible())) +
                               place(QRect(bar->mapToGlobal(r.topLeft()), r.size())) + u' ' + tabs->tabText(i);
                }
            }
        }
        for (QToolBar *bar : top->findChildren<QToolBar *>()) {
            for (QAction *a : bar->actions()) {
                // The widget made for an action need not have a name, so the line carries the
                // action's name with the widget's place and state.
                if (const QWidget *w = bar->widgetForAction(a); w && !a->objectName().isEmpty()) {
                    control(a->objectName(), w, a->text());
                    // Written only for a checked action; a missing line means unchecked or not
                    // checkable.
                    if (a->isCheckable() && a->isChecked())
                        out << QStringLiteral("checked %1").arg(a->objectName());
                }
            }
        }
        // The shown nodes of its trees, in their order on the screen.
        for (QTreeWidget *tree : top->findChildren<QTreeWidget *>()) {
            // Counts only the nodes that get a line, so the numbers run without gaps.
            int n = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                // An item under a collapsed parent has an empty rectangle. With A collapsed over
                // A1 and followed by B, the report holds node 0 for A and node 1 for B.
                const QRect r = tree->visualItemRect(*it);
                if (r.isEmpty())
                    continue;
                // The text stands before the rectangle here, so its spaces become underscores to
                // keep it one field: "New page" is written as "New_page".
                out << QStringLiteral("node %1 %2 %3 %4 ")
                               .arg(tree->objectName())
                               .arg(n++)
                               .arg(int((*it)->isSelected()))
                               .arg((*it)->text(0).replace(u' ', u'_')) +
                           place(QRect(tree->viewport()->mapToGlobal(r.topLeft()), r.size()));
            }
        }
        // The rows of its lists, and of its named list views (a folder's files).
        for (QListView *list : top->findChildren<QListView *>()) {
            // A QListWidget is reported even without a name; other list views need one.
            if (!qobject_cast<QListWidget *>(list) && list->objectName().isEmpty())
                continue;
            const QAbstractItemModel *model = list->model();
            const QModelIndex root = list->rootIndex();
            // Rows are counted below the view's root index, since a view on a file model shows one
            // folder and not the top of the model. A view without a model gives no rows.
            for (int i = 0; model && i < model->rowCount(root); ++i) {
                const QModelIndex at = model->index(i, 0, root);
                const QRect r = list->visualRect(at);
                // The row text keeps its spaces although the rectangle follows it, so a reader
                // must take the last four numbers from the end of the line.
                out << QStringLiteral("row %1 %2 %3 ")
                               .arg(list->objectName())
                               .arg(i)
                               .arg(at.data().toString()) +
                           place(QRect(list->viewport()->mapToGlobal(r.topLeft()), r.size()));
            }
        }
    }
    // Unlike the windows above, the play bar is reported also while hidden, with 0 as its flag.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("QM__Play"))
            out << QStringLiteral("playbar %1 ").arg(int(top->isVisible())) + place(top->geometry());
    }
    const qm::mainwin::ConfigState &c = qm::mainwin::cfg();
    out << QStringLiteral("barplace %1 %2 %3").arg(c.Opt_PlayLeft[0]).arg(c.Opt_PlayTop[0]).arg(c.Opt_PlayShow[0]);
    // There is one active popup at most, so either this branch or the menu branch below writes the
    // popup line.
    if (QWidget *popup = QApplication::activePopupWidget(); popup && !qobject_cast<QMenu *>(popup)) {
        // A list's drop-down and the like: by its class when it has no name.
        const QString name = popup->objectName().isEmpty()
                                 ? QString::fromLatin1(popup->metaObject()->className())
                                 : popup->objectName();
        out << QStringLiteral("popup %1 ").arg(name) + place(popup->geometry());
    }
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        out << QStringLiteral("popup %1 ").arg(menu->objectName()) + place(menu->geometry());
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QRect r = menu->actionGeometry(a);
            // Hidden entries are kept, marked by the first flag. The checked state comes after the
            // rectangle, as the last field.
            out << QStringLiteral("entry %1 %2 %3 ")
                           .arg(a->objectName())
                           .arg(int(a->isVisible()))
                           .arg(int(a->isEnabled())) +
                       place(QRect(menu->mapToGlobal(r.topLeft()), r.size())) +
                       QStringLiteral(" %1").arg(int(a->isChecked()));
        }
    }
    // A modal box without a name of its own (a question, a message): its
    // title and buttons.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->objectName().isEmpty()) {
        // A modal window with a name was already covered by the window lines, so only nameless
        // ones come here.
        out << QStringLiteral("modal ") + place(QRect(modal->mapToGlobal(QPoint(0, 0)), modal->size())) +
                   u' ' + modal->windowTitle();
        // The mnemonic mark is dropped and spaces become underscores, so "&Yes to all" is reported
        // as "Yes_to_all". Only visible buttons count.
        for (const QAbstractButton *b : modal->findChildren<QAbstractButton *>())
            if (b->isVisible())
                out << QStringLiteral("modalbutton %1 ")
                               .arg(QString(b->text()).remove(u'&').replace(u' ', u'_')) +
                           place(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
    }
    // Where the keys go: the active window and its focus control.
    const QWidget *active = QApplication::activeWindow();
    // A dash stands for no active window, and for a focus control that is missing or has no name.
    const QWidget *focus = QApplication::focusWidget();
    out << QStringLiteral("focus %1 %2")
               .arg(active ? active->objectName() : QStringLiteral("-"),
                    focus && !focus->objectName().isEmpty() ? focus->objectName() : QStringLiteral("-"));
    // The closing line lets a reader tell that the report is complete.
    out << QStringLiteral("end");
    QSaveFile f(path); // not from outside: a test switch's report
    if (f.open(QIODevice::WriteOnly)) {
        f.write((out.join(u'\n') + u'\n').toUtf8());
        // QSaveFile writes to a temporary file and puts it in place on commit, so a reader finds
        // the earlier report or the new one, not half of one.
        f.commit();
    }
}

void onPlayKey(int)
{
    poke(playKeyWriteFd);
}

void onKeys(int)
{
    poke(keysWriteFd);
}

// A self-pipe whose read end runs f on the event loop once per signal taken.
template <class F> bool onSignal(int signal, void (*handler)(int), int &writeFd, F f)
{
    // Close-on-exec keeps the pipe out of started programs. Non-blocking mode serves both ends:
    // poke must not wait, and the read loop below ends when the pipe is empty.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // Set before sigaction, so the handler finds the pipe from its first run on.
    writeFd = fds[1];
    // The application owns the notifier, so the application object must exist by now. The pipe
    // stays open for the rest of the process.
    auto *notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd = fds[0], f] {
        char buf[16];
        ssize_t n;
        int taken = 0;
        // Empties the pipe before any work. Each byte is one request: 20 waiting bytes are read as
        // 16 and 4, and f runs 20 times. Signals the system merges while one is pending count
        // once.
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            taken += int(n);
        for (int i = 0; i < taken; ++i) {
            // An exception must not pass out of a slot into the Qt event loop. Catching inside the
            // loop also lets the remaining requests run after one has failed.
            try {
                f();
            } catch (const std::exception &e) {
                QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
            }
        }
    });
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // Lets restartable system calls interrupted by the signal carry on instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(signal, &sa, nullptr);
    return true;
}

void installPlayKey()
{
    // Expects "code,screen"; "12, 3" gives code 12 and screen 3. An unset variable splits into a
    // single part and ends here.
    const QStringList parts = qEnvironmentVariable("QM_TEST_PLAYKEY").split(u',');
    if (parts.size() != 2)
        return;
    bool okCode = false, okScreen = false;
    const int code = parts[0].trimmed().toInt(&okCode);
    const int screen = parts[1].trimmed().toInt(&okScreen);
    // Values out of range install nothing: "5,101" leaves SIGUSR1 without a handler, and the
    // system's default action for it ends the process.
    if (!okCode || !okScreen || code < 0 || code > 99 || screen < 0 || screen > 100)
        return;
    // Code and screen are copied into the callback, so every SIGUSR1 repeats the same key for the
    // whole run.
    onSignal(SIGUSR1, onPlayKey, playKeyWriteFd,
             [code, screen] { QM_ProPlay_Screen_Play_Key(int16_t(code), int16_t(screen)); });
}

void installKeys(QWidget &mainWindow)
{
    const QString keys = qEnvironmentVariable("QM_TEST_KEYS");
    const QString statePath = qEnvironmentVariable("QM_TEST_STATE");
    // Either variable is enough: keys without a state file run commands silently, a state file
    // without keys only reports.
    if (keys.isEmpty() && statePath.isEmpty())
        return;
    // Shared, because the callback is copied into the connection and its captures are constant
    // there; the list behind the pointer can still shrink. Empty parts are dropped, so "3,,close"
    // holds two commands.
    auto queue = std::make_shared<QStringList>(keys.split(u',', Qt::SkipEmptyParts));
    // Turns null when the window is deleted, so a later "close" does nothing.
    QPointer<QWidget> window(&mainWindow);
    // One signal takes one entry, and the report follows once the command has returned. With the
    // queue used up, the signal still writes a report.
    onSignal(SIGUSR2, onKeys, keysWriteFd, [queue, window, statePath] {
        if (!queue->isEmpty()) {
            const QString key = queue->takeFirst().trimmed();
            bool ok = false;
            const int entry = key.toInt(&ok);
            if (key == QLatin1String("close")) {
                if (window)
                    window->close();
            } else if (ok) {
                // A number clicks that entry of the file menu. A word other than "close" is used
                // up without effect.
                qm::mainwin::I_FILE_Click(int16_t(entry));
            }
        }
        if (!statePath.isEmpty())
            writeState(statePath);
    });
}

// Keeps a log field on one line and free of tabs, which separate the fields. The CR LF pair goes
// first, since replacing the single line feed first would leave the carriage return behind.
QString field(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    s.replace(u'\n', QLatin1String("\\n"));
    s.replace(u'\t', u' ');
    return s;
}

// Opens, appends and closes for each line, so a test can read an entry while the program goes on
// running. If the file cannot be opened the line is dropped.
void logLine(const QString &file, const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << field(f);
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((out.join(u'\t') + u'\n').toUtf8());
}

void installLog()
{
    const QString file = qEnvironmentVariable("QM_TEST_LOG");
    if (file.isEmpty())
        return;
    using namespace qm::mainwin;
    // Message boxes: logged, then shown as ever.
    qm::MsgBoxState &mb = qm::msgBox();
    // The capture copies the hook in place before the assignment replaces it, so the new one can
    // pass the call on. A hook set after this point would replace the logging.
    mb.show = [file, shown = mb.show](const QString &text, const QString &title, int32_t style) {
        logLine(file, {QStringLiteral("box"), title, text});
        if (shown)
            shown(text, title, style);
    };
    FileHooks &fh = fileHooks();
    fh.Message = [file, shown = fh.Message](const QString &text, const QString &title, int32_t style) {
        logLine(file, {QStringLiteral("box"), title, text});
        if (shown)
            shown(text, title, style);
    };
    // Questions: answered from the list, nobody asked.
    auto answers = std::make_shared<QStringList>(
        qEnvironmentVariable("QM_TEST_ANSWERS").split(u',', Qt::SkipEmptyParts));
    // Each question uses up one word. With "yes,no" the first gets Yes, the second No, and from
    // the third on the question's own default applies. A word other than yes or no counts as
    // Cancel.
    fh.Ask = [file, answers](const Question &q) {
        Answer a = q.defaultAnswer;
        if (!answers->isEmpty()) {
            const QString w = answers->takeFirst().trimmed().toLower();
            a = w == QLatin1String("yes")  ? Answer::Yes
                : w == QLatin1String("no") ? Answer::No
                                           : Answer::Cancel;
        }
        const QString name = a == Answer::Yes  ? QStringLiteral("yes")
                             : a == Answer::No ? QStringLiteral("no")
                                               : QStringLiteral("cancel");
        // Logs the answer given, including one that came from the default.
        logLine(file, {QStringLiteral("question"), q.title, q.text, name});
        return a;
    };
    // File dialogs: logged and cancelled.
    fh.Dialog = [file](const FileDialog &d) -> std::optional<QString> {
        // Unlike the message hooks, the earlier dialog hook is not called, so no dialog opens and
        // the caller gets no file name.
        logLine(file, {QStringLiteral("dialog"), d.save ? QStringLiteral("save") : QStringLiteral("open"),
                       d.title, d.fileName});
        return std::nullopt;
    };
}

} // namespace

// Call it after the other hooks are installed, as Program_MainWindow does, since installLog wraps
// what it finds.
void TestHooks_Install(QWidget &mainWindow)
{
    installPlayKey();
    installKeys(mainWindow);
    installLog();
}

} // namespace qmplay
