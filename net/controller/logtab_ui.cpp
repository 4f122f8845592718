/*
 * Gives the controller's log tab its behaviour. ZNet_InstallLogTab runs once per window and joins
 * two paths: tool bar buttons go by number through ToolbarLog_ButtonClick to the open, save,
 * print, copy and run-log steps, and log lines from the link come through a chained hook to
 * LogTab_Line. Print and copy ask LogTab_Shown which of the two boxes to work on, so showing or
 * hiding TextLook_1 changes what they act on. Errors and file dialogs go through LogTabHooks when
 * those are set, else through the usual boxes.
 */
#include "net/controller/logtab_ui.h"

#include "net/controller/ctlstate.h"
#include "net/controller/logtab.h"
#include "net/controller/netwin.h"
#include "net/link/netlog.h"
#include "platform/context.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>

namespace qm::netctl {

namespace {

// The live log keeps this many lines; older ones leave from the top, so a
// controller running for months holds a bounded log.
constexpr int LiveLog_MaxLines = 200000;

void message(const QString &text)
{
    LogTabHooks &h = logTab().hooks;
    if (h.Message)
        h.Message(text);
    else
        QM_ProPlay_MsgBox_Info(text, MB_Warning, QM_ProPlay_Lang_Text(1));
}

QString fileDialog(QM_ZNet &w, bool save)
{
    NetCtlState &s = netCtl();
    const QString title = Log_DialogTitle(save);
    const QString filter = Log_DialogFilter();
    const QString folder = Log_DialogFolder();
    LogTabHooks &h = logTab().hooks;
    if (h.File_Dialog)
        return h.File_Dialog(save, title, filter, folder, s.Net_LogName);
    // Net_LogName may hold a full path after a save. QDir::filePath gives an absolute name back
    // unchanged, so the dialog then starts at that file and not under the log folder.
    const QString start = QDir(folder).filePath(s.Net_LogName);
    return save ? QFileDialog::getSaveFileName(&w, title, start, filter)
                : QFileDialog::getOpenFileName(&w, title, start, filter);
}

// Replaces the content of the box's own document, then moves the cursor to the start so that a
// long text is shown from its top.
void showText(QTextEdit *box, const LogText &text)
{
    text.toDocument(*box->document());
    box->moveCursor(QTextCursor::Start);
}

void openFile(QM_ZNet &w)
{
    const QString path = fileDialog(w, false);
    if (path.isEmpty())
        return;
    // The file is loaded before the box is touched, so a failed load leaves the box and its former
    // text as they were.
    const LogLoad r = Log_Load(path);
    if (!r.ok) {
        message(r.message);
        return;
    }
    showText(w.TextLook_1, r.text);
    w.TextLook_1->show();
    w.TextLook_1->raise();
}

void saveFile(QM_ZNet &w)
{
    const QString path = fileDialog(w, true);
    if (path.isEmpty())
        return;
    // Kept before the save is tried, so the next dialog proposes this path even when writing
    // failed. The text always comes from the live log, also while TextLook_1 covers it.
    netCtl().Net_LogName = path;
    const QString err = Log_Save(LogText::fromDocument(*w.TextLook_0->document()), path);
    if (!err.isEmpty())
        message(err);
}

void printBox(QM_ZNet &w)
{
    QTextEdit *box = LogTab_Shown(w);
    const QString pdf = qEnvironmentVariable("QM_TEST_PRINT_PDF");
    QPrinter printer;
    if (!pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    } else if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty()) {
        // Checked before any document is built: with no default printer and none available there
        // is nothing to print on. The PDF path skips this test, so it works on a machine without
        // printers.
        message(QM_ProPlay_Lang_Text(32310));
        return;
    }
    // The selection, or the whole text when nothing is selected.
    const QTextCursor cur = box->textCursor();
    // Both cases copy a fragment into a fresh document, so one print call serves a selection and a
    // whole text alike, and the box's own document is not laid out for paper.
    QTextDocument doc;
    if (cur.hasSelection()) {
        QTextCursor(&doc).insertFragment(cur.selection());
    } else {
        QTextCursor all(box->document());
        all.select(QTextCursor::Document);
        QTextCursor(&doc).insertFragment(all.selection());
    }
    doc.print(&printer);
    if (printer.printerState() == QPrinter::Error)
        message(QM_ProPlay_Lang_Text(32314).arg(pdf.isEmpty() ? printer.printerName() : pdf));
}

void copyBox(QM_ZNet &w)
{
    QClipboard *cb = QGuiApplication::clipboard();
    cb->clear();
    cb->setText(LogTab_Shown(w)->toPlainText());
}

// A toggle: a shown box, even one holding an opened file, is only hidden, and the run log is read
// anew on the next click.
void runLog(QM_ZNet &w)
{
    QTextEdit *box = w.TextLook_1;
    if (!box->isHidden()) {
        box->hide();
        return;
    }
    box->show();
    box->raise();
    const LogLoad r = Log_Load(Log_RunLogPath());
    if (!r.ok) {
        // The box stays shown, empty: nothing stale stands for the run log.
        box->clear();
        message(r.message);
        return;
    }
    showText(box, r.text);
}

// The file-group menu of the distribution menu, when the menus made it.
QMenu *fileGroupMenu(QM_ZNet &w)
{
    if (auto *m = w.findChild<QMenu *>(QStringLiteral("IDD_NET_6")))
        return m;
    // The name may sit on the action that opens the menu instead of on the menu itself. An action
    // without a menu is passed over.
    for (QAction *a : w.findChildren<QAction *>(QStringLiteral("IDD_NET_6")))
        if (a->menu())
            return a->menu();
    return nullptr;
}

} // namespace

LogTabState &logTab()
{
    return ctx().get<LogTabState>();
}

// Asks isHidden and not isVisible: a box on a tab page that is not in front is invisible but not
// hidden, and it still counts as the shown one.
QTextEdit *LogTab_Shown(QM_ZNet &w)
{
    return w.TextLook_1 && !w.TextLook_1->isHidden() ? w.TextLook_1 : w.TextLook_0;
}

void LogTab_Line(QM_ZNet &w, const QColor &colour, const QString &line)
{
    QTextEdit *box = w.TextLook_0;
    if (!box)
        return;
    // A cursor of its own on the document leaves the user's selection in the box from being
    // replaced. No line break is added here, and the block limit counts paragraphs, so it depends
    // on the breaks in the text passed in.
    QTextCursor cur(box->document());
    cur.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setForeground(colour);
    cur.insertText(line, f);
}

void ToolbarLog_ButtonClick(QM_ZNet &w, int button)
{
    switch (button) {
    case 1: w.TextLook_0->clear(); break;
    case 2: openFile(w); break;
    case 3: saveFile(w); break;
    case 5: printBox(w); break;
    case 6: copyBox(w); break;
    case 7: runLog(w); break;
    default: break; // separators; the help button has no text of its own
    }
}

void ZNet_InstallLogTab(QM_ZNet &w)
{
    // Fixed labels, alike in every language.
    static constexpr int labels[10] = {0, 32315, 32316, 32317, 0, 32318, 32319, 32320, 0, 32321};
    for (int n = 1; n <= 9; ++n) {
        QAction *a = w.ToolbarLog_Button[size_t(n)];
        if (!a)
            continue;
        // A zero means no label: buttons 4 and 8 keep the text they have. Entry 0 only fills the
        // place before button 1.
        if (labels[n])
            a->setText(QM_ProPlay_Lang_Text(labels[n]));
        QObject::connect(a, &QAction::triggered, &w, [&w, n] { ToolbarLog_ButtonClick(w, n); });
    }
    // Text and colours only: a paste brings no pictures, objects or links.
    for (QTextEdit *box : {w.TextLook_0, w.TextLook_1}) {
        box->setAcceptRichText(false);
        box->setUndoRedoEnabled(false);
    }
    w.TextLook_0->document()->setMaximumBlockCount(LiveLog_MaxLines);

    // The link's log lines reach the live log after whatever else shows them.
    auto &hook = net::netLog().hooks.Controller_Line;
    // Copied before the hook is overwritten, since the new hook must call the old one. Each
    // install adds a link to this chain, so a second install on the same window would write its
    // lines twice.
    auto before = hook;
    QM_ZNet *win = &w;
    hook = [before, win](int16_t kind, const QColor &colour, const QString &line, const QString &status) {
        if (before)
            before(kind, colour, line, status);
        // The hook can outlive the window, so the pointer is compared with the current window
        // before it is used.
        if (znet() == win)
            LogTab_Line(*win, colour, line);
    };

    // The information box: the right button opens the file-group menu.
    if (QPlainTextEdit *info = w.TextNet) {
        info->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(info, &QWidget::customContextMenuRequested, info, [&w, info](const QPoint &pos) {
            const QPoint at = info->viewport()->mapToGlobal(pos);
            // Looked up at each click, so menus made after the install are found too.
            if (QMenu *m = fileGroupMenu(w)) {
                m->popup(at);
                return;
            }
            QMenu *std = info->createStandardContextMenu();
            // popup returns at once and the standard menu belongs to the caller, so it has to
            // delete itself when it closes.
            std->setAttribute(Qt::WA_DeleteOnClose);
            std->popup(at);
        });
    }
}

} // namespace qm::netctl
