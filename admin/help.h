#pragma once
// The help window QM_HelpInfo: Help_Info puts a text into its text box and
// shows it modally; it returns when the operator closes it, which only hides
// the window (it is kept for the next help).

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QPlainTextEdit;

namespace qm::admin {

class QM_HelpInfo : public QDialog {
public:
    explicit QM_HelpInfo(QWidget *parent = nullptr);
    QPlainTextEdit *TextHelp() const { return text_; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    QPlainTextEdit *text_ = nullptr;
};

struct HelpState {
    QPointer<QM_HelpInfo> window; // made on first use
    QPointer<QWidget> parent;     // the main window, once installed
    // Called once the window shows the text, before it waits (tests close it
    // from here). Unset: nothing.
    std::function<void(QM_HelpInfo &window)> Shown;
};

HelpState &help();

// Shows the text in the help window and waits until the operator closes it.
void Help_Info(const QString &text);
// The same for a numbered text (the help texts 10004 and up).
void Help_Info(int32_t textNumber);

} // namespace qm::admin
