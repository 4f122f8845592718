#pragma once
// The log tab's view on the controller window: the tool bar ToolbarLog
// (clear, open, save, print, copy, run log), the live log TextLook_0 fed by
// the link's log lines in their colours, the second box TextLook_1 for an
// opened file or the run log, and the information box TextNet's
// right-button menu.
//
// Test switch: QM_TEST_PRINT_PDF <file> prints into that PDF file in place
// of the default printer.

#include <QString>

#include <functional>

class QColor;
class QTextEdit;

namespace qm::netctl {

class QM_ZNet;

struct LogTabHooks {
    // The file dialog: the chosen path, empty when cancelled.
    std::function<QString(bool save, const QString &title, const QString &filter, const QString &folder,
                          const QString &fileName)>
        File_Dialog;
    // The message box of the tab's errors (style 48, title text 1).
    std::function<void(const QString &text)> Message;
};

struct LogTabState {
    LogTabHooks hooks;
};

LogTabState &logTab();

// Attaches the log tab's behaviour to the window's controls.
void ZNet_InstallLogTab(QM_ZNet &w);

// The tool bar's buttons by number (1 clear, 2 open, 3 save, 5 print,
// 6 copy, 7 run log; the others do nothing).
void ToolbarLog_ButtonClick(QM_ZNet &w, int button);

// Appends one line to the live log in its colour.
void LogTab_Line(QM_ZNet &w, const QColor &colour, const QString &line);

// The box that print and copy work on: TextLook_1 while it is shown, else
// TextLook_0.
QTextEdit *LogTab_Shown(QM_ZNet &w);

} // namespace qm::netctl
