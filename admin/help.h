#pragma once
// The help window QM_HelpInfo: Help_Info puts a text into its text box and
// shows it modally; it returns when the operator closes it, which only hides
// the window (it is kept for the next help, at the size and place it had).
// The close button and the close box fade the window out before it hides; a
// press on its background moves it.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace qm::admin {

class QM_HelpInfo : public QDialog {
public:
    explicit QM_HelpInfo(QWidget *parent = nullptr);
    QPlainTextEdit *TextHelp() const { return text_; }
    QPushButton *SSCmdOk() const { return close_; }
    // Caption (program title and text 49), button text and font of the
    // current language.
    void StatusBarList_Info();
    // Fades out over 500 ms, then hides.
    void FadeHide();

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QPlainTextEdit *text_ = nullptr;
    QPushButton *close_ = nullptr;
    bool fading_ = false;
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
