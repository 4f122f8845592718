#pragma once
// The widgets of the console frame (consoles/consoleframe.h) inside a
// console's window: the settings frame (lock box, three level options, a
// place for the console's own options, close button) and the file frame
// (the file panel, the open-file button, the four play buttons, the page
// counter, close button), both hidden at start and folded out at 8, 40.
// A double-click or a right-button press on a frame folds it in again.
//
//     frame_ = new ConsoleFrameUi(this, model_, true);
//     frame_->FrameNo(1)->...      // the console's own settings options
//     frame_->Texts_Set();         // at load and after a language switch

#include <QObject>
#include <QString>

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;
class QWidget;

namespace qm::consoles {

class ConsoleFrame;
class FilePanel; // consoles/filepanel.h

class ConsoleFrameUi : public QObject {
    Q_OBJECT
public:
    // pageCounter: the file frame carries a page counter of its own.
    ConsoleFrameUi(QWidget *window, ConsoleFrame &frame, bool pageCounter);

    QGroupBox *FrameMode(int index) const;    // 0 settings, 1 files
    QGroupBox *FrameNo(int index) const;      // 0 the level options, 1 the console's own
    QCheckBox *CheckSet() const { return checkSet_; }
    QRadioButton *OptSet(int index) const;    // 0 general, 1 standard, 2 professional
    QToolButton *SSCmdNo(int index) const;    // the frames' close buttons
    QToolButton *CmdPlay(int index) const;    // 0 previous, 1 next, 2 play, 3 stop
    QToolButton *SSCmdFilePlay2() const { return openFile_; }
    QLabel *SSpPageNo() const { return pageNo_; } // null without a page counter
    FilePanel *Panel() const { return panel_; }

    // Lock box and level options as the settings string says (no handler runs).
    void Settings_Show(bool locked, int16_t level);
    // Frame shown or hidden (raised over the window's other children).
    void Frame_Visible(int16_t index, bool shown);
    // The texts of the current language and the font (Sys_FontName).
    void Texts_Set();
    // The file list's folder and pattern at start (Sys_FilePath, "*." + Sys_FileExt + "?").
    void Files_Load(const QString &folder, const QString &pattern);
    // The file list read again (the main window's save-as).
    void Files_Refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void build(QWidget *window, bool pageCounter);

    ConsoleFrame &frame_;
    QGroupBox *frames_[2] = {};
    QGroupBox *frameNo_[2] = {};
    QCheckBox *checkSet_ = nullptr;
    QRadioButton *optSet_[3] = {};
    QToolButton *close_[2] = {};
    QToolButton *cmdPlay_[4] = {};
    QToolButton *openFile_ = nullptr;
    QLabel *pageNo_ = nullptr;
    FilePanel *panel_ = nullptr;
};

} // namespace qm::consoles
