/*
 * Builds command lines for LibreOffice and for the helper script, runs them and turns failures
 * into message boxes. Office_Open is the entry point. Workbooks and presentations go through
 * Office_Command and are merely started, while documents go through openWord, which derives a page
 * from the current window and waits for the script's result. Both ways use the same profile folder
 * and pipe name, so they reach the same LibreOffice. Settings and the busy flag live in the
 * context's OfficeState, and an empty setting falls back to a default each time it is read.
 */
#include "mainwin/office.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/process.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <exception>
#include <utility>

#include <unistd.h>

namespace qm::mainwin {

namespace {

constexpr int Text_OpenFileError = 221; // "open file error!"
constexpr int Text_NotStarted = 30172;  // the program "%1" could not be started ...: %2
constexpr int Text_WordFailed = 30185;  // the word processor could not open ...: %1
constexpr int Text_WordTimeout = 30186; // ... did not answer within %1 seconds ...

// The longest message taken from the script.
constexpr int Error_MaxChars = 2000;

void report(const QString &text)
{
    QM_ProPlay_MsgBox_Error(text);
}

QString profileUrl()
{
    return QUrl::fromLocalFile(QDir::cleanPath(Office_ProfileDir())).toString(QUrl::FullyEncoded);
}

QString acceptArg()
{
    return QStringLiteral("--accept=pipe,name=%1;urp;").arg(Office_PipeName());
}

// The current window's size and its item's attributes.
struct CurrentItem {
    int width = 0, height = 0;
    QString fileInfo;
};

// Gives size 0 x 0 and empty attributes when the selection is out of range or its screen does not
// exist, so a document can still be opened without a usable window.
CurrentItem currentItem()
{
    const LayoutState &st = std::as_const(layout());
    CurrentItem c;
    try {
        checkScreen(st.Cur_Screen);
        checkPage(st.Cur_Page);
        checkWin(st.Cur_Win);
    } catch (const std::exception &) {
        return c;
    }
    // Page_Rec is asked only for a screen that exists; the range checks above do not tell that.
    if (!st.hasScreen(st.Cur_Screen))
        return c;
    const PageRecord &rec = st.Page_Rec(st.Cur_Page, st.Cur_Screen);
    c.width = rec.WinWidth(st.Cur_Win);
    c.height = rec.WinHeight(st.Cur_Win);
    // A missing item costs only its attributes; the window size read above is kept.
    try {
        c.fileInfo = rec.FileInfo(itemSlot(st.Cur_File, st.Cur_Win));
    } catch (const std::exception &) {
        c.fileInfo.clear();
    }
    return c;
}

// The hook, when set, takes the place of the real start. Office_Open takes a result of 0 or less
// as a failure.
int64_t startProgram(const QStringList &command)
{
    const ExtEditorHooks &h = extEditorHooks();
    const QString program = command.value(0);
    const QStringList args = command.mid(1);
    return h.Process_Start ? h.Process_Start(program, args) : process::start(program, args);
}

// Runs the program to its end and builds the result from three sources: the lines on standard
// output, the text on standard error, and the exit status.
OfficeRun runProcess(const QString &program, const QStringList &arguments)
{
    OfficeRun r;
    QProcess p;
    // Debian's python3 with its own modules: nothing of another python's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PYTHONHOME"));
    env.remove(QStringLiteral("PYTHONPATH"));
    env.remove(QStringLiteral("PYTHONSTARTUP"));
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.setArguments(arguments);
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(30000)) {
        r.error = QM_ProPlay_Lang_Text(Text_NotStarted).arg(program, p.errorString());
        return r;
    }
    // The script waits for LibreOffice; the editor's timers and play steps
    // run meanwhile.
    QElapsedTimer t;
    t.start();
    // Read once, so that the limit and the seconds named in the message agree even if the setting
    // changes while events are handled.
    const int timeout = office().TimeoutMs;
    // Each round waits up to 50 ms for the process and then handles events. waitForFinished also
    // returns false for a process that has already ended, hence the state test that leaves the
    // loop.
    while (!p.waitForFinished(50)) {
        if (p.state() == QProcess::NotRunning)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (t.elapsed() > timeout) {
            // The wait after the kill lets the process end before its output is read and the
            // QProcess is destroyed.
            p.kill();
            p.waitForFinished(10000);
            r.timedOut = true;
            break;
        }
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString &line : out.split(u'\n')) {
        // "started 4711" gives 4711 from the text after the 8 characters of the prefix; text that
        // is not a number gives 0. Lines with neither prefix are passed over, and a later line
        // replaces an earlier one of its kind.
        if (line.startsWith(QStringLiteral("started ")))
            r.startedPid = line.mid(8).trimmed().toLongLong();
        else if (line.startsWith(QStringLiteral("page ")))
            r.page = line.mid(5).trimmed();
    }
    QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // The end is kept, not the beginning: a Python traceback names the actual error in its last
    // line.
    if (err.size() > Error_MaxChars)
        err = err.right(Error_MaxChars);
    // After a timeout the exit status is not looked at and ok stays false. The message counts
    // whole seconds: 120000 ms is shown as 120.
    if (r.timedOut) {
        r.error = QM_ProPlay_Lang_Text(Text_WordTimeout).arg(timeout / 1000);
        return r;
    }
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok)
        r.error = err.isEmpty() ? p.errorString() : err;
    return r;
}

// Word_Busy is held for the whole run because handling events in runProcess can bring the user's
// next click back here. An exception leaves it set until the handler in Office_Open clears it.
void openWord(const QString &path)
{
    OfficeState &o = office();
    // A second request while the first waits (the event loop runs) is let go.
    if (o.Word_Busy)
        return;
    o.Word_Busy = true;
    const CurrentItem item = currentItem();
    const WordPage page = MyWord_Page(item.width, item.height, item.fileInfo, path.isEmpty());
    const OfficeRun r = Office_RunScript(Office_WordCommand(path, page, lang().Sys_FontName));
    // Cleared before reporting, so that the flag is not held while a message is on the screen.
    o.Word_Busy = false;
    // The timeout text is already a full sentence; any other error is put into the general failure
    // text.
    if (r.timedOut)
        report(r.error);
    else if (!r.ok)
        report(QM_ProPlay_Lang_Text(Text_WordFailed).arg(r.error));
}

} // namespace

OfficeState &office()
{
    return ctx().get<OfficeState>();
}

QString Office_DefaultProfileDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/qmplay/libreoffice");
}

QString Office_DefaultPipeName()
{
    // The user id keeps the pipes of two users on one machine apart: user 1000 gets
    // "qmplay_office_1000".
    return QStringLiteral("qmplay_office_%1").arg(uint(getuid()));
}

QString Office_ProfileDir()
{
    const QString &d = office().ProfileDir;
    return d.isEmpty() ? Office_DefaultProfileDir() : d;
}

QString Office_PipeName()
{
    const QString &n = office().PipeName;
    return n.isEmpty() ? Office_DefaultPipeName() : n;
}

QString Office_ScriptPath()
{
    const QString &s = office().Script;
    if (!s.isEmpty())
        return s;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/wordpage.py");
}

int32_t Office_HundredthMm(double cm)
{
    // 1 cm is 1000 hundredths of a millimetre, so 2.54 cm gives 2540. lround rounds halves away
    // from zero.
    return int32_t(std::lround(cm * 1000.0));
}

QStringList Office_Command(ExtEditor kind, const QString &path)
{
    QStringList c{office().Soffice, QStringLiteral("-env:UserInstallation=") + profileUrl(), acceptArg(),
                  QStringLiteral("--norestore")};
    if (office().Headless)
        c << QStringLiteral("--headless");
    switch (kind) {
    case ExtEditor::Word:
        c << QStringLiteral("--writer");
        break;
    case ExtEditor::Excel:
        c << QStringLiteral("--calc");
        break;
    case ExtEditor::Point:
        c << QStringLiteral("--impress");
        break;
    default:
        // An unknown kind drops what was gathered so far and gives an empty list.
        return {};
    }
    // An absolute path: never read as an option.
    if (!path.isEmpty())
        c << QFileInfo(path).absoluteFilePath();
    return c;
}

// LibreOffice is not started by this command itself: its program, profile and pipe are handed to
// the script as options.
QStringList Office_WordCommand(const QString &path, const WordPage &page, const QString &font,
                               const QString &pdf)
{
    const OfficeState &o = office();
    QStringList c{o.Python, Office_ScriptPath(), QStringLiteral("--soffice=") + o.Soffice,
                  QStringLiteral("--profile=") + profileUrl(), QStringLiteral("--pipe=") + Office_PipeName()};
    if (o.Headless)
        c << QStringLiteral("--headless");
    if (!path.isEmpty())
        c << QStringLiteral("--file=") + QFileInfo(path).absoluteFilePath();
    // A width of -1 stands for a page whose width is not to be set; the height is passed in either
    // case.
    c << QStringLiteral("--width=%1").arg(page.setWidth ? Office_HundredthMm(page.widthCm) : -1)
      << QStringLiteral("--height=%1").arg(Office_HundredthMm(page.heightCm));
    if (!font.isEmpty())
        c << QStringLiteral("--font=") + font;
    if (!pdf.isEmpty())
        c << QStringLiteral("--pdf=") + QFileInfo(pdf).absoluteFilePath() << QStringLiteral("--close");
    return c;
}

OfficeRun Office_RunScript(const QStringList &command)
{
    // Created before the run, parent folders included; an existing folder is left as it is.
    QDir().mkpath(Office_ProfileDir());
    const QString program = command.value(0);
    const QStringList args = command.mid(1);
    const OfficeState &o = office();
    return o.Script_Run ? o.Script_Run(program, args) : runProcess(program, args);
}

void Office_Open(ExtEditor kind, const QString &path)
{
    // Other kinds end here silently, so Office_Command below is not asked for a kind it has no
    // switch for.
    if (kind != ExtEditor::Word && kind != ExtEditor::Excel && kind != ExtEditor::Point)
        return;
    try {
        // An empty path means a new document and skips the test.
        if (!path.isEmpty() && !file::isRegular(path)) {
            report(QM_ProPlay_Lang_Text(Text_OpenFileError) + QStringLiteral("\r\n") + path);
            return;
        }
        if (kind == ExtEditor::Word) {
            openWord(path);
            return;
        }
        QDir().mkpath(Office_ProfileDir());
        const QStringList command = Office_Command(kind, path);
        if (startProgram(command) <= 0)
            report(QM_ProPlay_Lang_Text(Text_NotStarted).arg(command.value(0), path));
    } catch (const std::exception &e) {
        // openWord may have been left by an exception with the flag set, which would block each
        // later document.
        office().Word_Busy = false;
        report(QString::fromLocal8Bit(e.what()));
    }
}

void Office_Install()
{
    extEditorHooks().Office_Open = [](ExtEditor kind, const QString &path) { Office_Open(kind, path); };
}

} // namespace qm::mainwin
