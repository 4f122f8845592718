#pragma once
// The video tab of the notice manager: the panel that QM__PlayLive puts on
// its tab 2. It shows and edits the video item V of the working notice page
// (window 1, item 0):
//
//   TextFilePlay(1) + SSCmdFilePlay(1)   the video file (FilePath); the
//                                        button asks the window for a file
//                                        (filePlayClicked), the window puts
//                                        the choice back with setVideoPath
//   FrameMove                            the display attributes:
//     DTPickerNo(0), DTPickerNo(1)       start and end of the played part,
//                                        "HH:mm:ss" (FileInfo 39-46, 47-54)
//     PicInfo(1) with ImageInfo(1)/(2)   the time bar with the start and end
//                                        markers
//     ImageNo(0)                         the mute switch (FileInfo 58)
//     PicInfo(0) with ImageInfo(0)       the volume bar (FileInfo 55-57)
//     ComboNo(0)                         display mode (FileInfo 60)
//     CheckList(1)                       loop (FileInfo 61); (2) and (3)
//                                        hidden
//   SSCmdShow(0)                         shows and hides FrameModeShow(1),
//                                        the play count ComboMode(4) and the
//                                        stay seconds ComboMode(5) (FileMove)
//
// The change and click handlers return at once while Sys_Loading is 0, and
// act on the item in focus of the working page. Every column rule and the
// slider state machine are the headless notice rules'; the panel only
// forwards the controls' events and shows the results.

#include "consoles/noticeattr.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPaintEvent;
class QPushButton;
class QResizeEvent;
class QTimeEdit;
class QToolButton;

namespace qm::consoles {

// A slider bar drawn by code (PicInfo): a sunken track with one or two thumbs
// (ImageInfo), every place in pixels (a left may be fractional, as the
// volume thumb's 20.5). Mouse presses, moves and releases go to the hooks
// with x in pixels inside the bar; the owner decides what they do.
class NoticeSlideBar : public QWidget {
    Q_OBJECT
public:
    explicit NoticeSlideBar(int thumbs, QWidget *parent = nullptr);

    int thumbCount() const { return static_cast<int>(lefts_.size()); }
    double thumbLeft(int thumb) const;
    void setThumbLeft(int thumb, double left);
    int thumbWidth() const { return thumbWidth_; }
    void setThumbWidth(int w);
    // The scale width, the bar's inner width in pixels.
    int scaleWidth() const { return width(); }
    // The tool tip shown over a thumb (the bar's own tool tip elsewhere).
    void setThumbToolTip(int thumb, const QString &tip);
    QString thumbToolTip(int thumb) const;

    std::function<void(double x)> MouseDown;
    std::function<void(double x)> MouseMove;
    std::function<void(double x)> MouseUp;
    std::function<void()> Resized;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    std::array<double, 2> lefts_{};
    std::array<QString, 2> tips_{};
    int count_ = 1;
    int thumbWidth_ = 10;
};

// The mute switch ImageNo(0): picture 1 (sound on) or 2 (muted), drawn by
// code; a click raises clicked.
class NoticeMuteImage : public QWidget {
    Q_OBJECT
public:
    explicit NoticeMuteImage(QWidget *parent = nullptr);
    int picture() const { return picture_; }
    void setPicture(int picture);
    QSize sizeHint() const override;
signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int picture_ = 1;
};

class NoticeVideoPanel : public QWidget {
    Q_OBJECT
public:
    explicit NoticeVideoPanel(QWidget *parent);
    ~NoticeVideoPanel() override;

    // Captions, tool tips and the display-mode list in the current language
    // (the window's StatusBarList_Info calls it; the list loses its choice,
    // so fill follows).
    void captions();
    // Loads the controls from V (the window's LIST_UpDn calls it): the file
    // box (whose change, when the path differs, clears V's time window), the
    // time window, mute, volume, display mode, loop, count and stay. Sets
    // Sys_Loading to 0 while it runs and leaves Sys_Loading and Live_Win as
    // it found them.
    void fill();
    // The mode presets of FrameModeShow(1) (ComboMode(4) play count and
    // ComboMode(5) stay seconds), as the property dialog's mode fields list
    // them. The constructor takes them; the window's load may call it again.
    void presets();

    // The video file box: setVideoPath puts a chosen video into it (the
    // file dialog, the file list's double-click on the video tab); a changed
    // text zeros V's time window (FileInfo 31-54), empties its FileTitle so
    // the player opens the new file, and shows the time window again.
    void setVideoPath(const QString &path);
    // What the insertion copies into V's FilePath (the box's text, kept in
    // the notice state's Live_VideoPath).
    QString videoPath() const;
    // Shows the time window again after the file changed.
    void LIST_UpDn_Show();
    // Stores (mode 1 and 2) and shows (pickers: mode 0 and 1, markers: mode
    // 0 and 2) the time window; which 0 both, 1 start, 2 end; whole seconds.
    void ShowTime_Deal(int16_t mode, int16_t which, int32_t seconds);

    // The controls, by their names (the window places them, tests drive them).
    QLineEdit *TextFilePlay() const { return textFilePlay_; }
    QToolButton *SSCmdFilePlay() const { return cmdFilePlay_; }
    QGroupBox *FrameMove() const { return frameMove_; }
    QTimeEdit *DTPickerNo(int i) const { return pickers_.at(static_cast<size_t>(i)); }
    NoticeSlideBar *PicInfo(int i) const { return i == 0 ? volumeBar_ : timeBar_; }
    NoticeMuteImage *ImageNo() const { return mute_; }
    QComboBox *ComboNo() const { return comboNo_; }
    QCheckBox *CheckList(int i) const { return checks_.at(static_cast<size_t>(i - 1)); }
    QPushButton *SSCmdShow() const { return cmdShow_; }
    QFrame *FrameModeShow() const { return frameModeShow_; }
    QComboBox *ComboMode(int i) const { return i == 4 ? comboCount_ : comboStay_; }
    QLabel *LabelNo(int i) const { return i == 0 ? labelStay_ : labelCount_; }

signals:
    // SSCmdFilePlay(1): the window opens its file dialog for the video box.
    void filePlayClicked();

private:
    void TextFilePlay_Change();
    void DTPickerNo_Change(int index);
    void ImageNo_Click();
    void ComboNo_Click();
    void CheckList_Click(int index);
    void ComboMode_Click(int index);
    void SSCmdShow_Click();
    void PicInfo_MouseDown(int index, double x);
    void PicInfo_MouseMove(int index, double x);
    void PicInfo_MouseUp(int index, double x);
    void muteShow(bool muted);
    void markersShow(int16_t which);
    NoticeBars bars() const;

    QLineEdit *textFilePlay_ = nullptr;
    QToolButton *cmdFilePlay_ = nullptr;
    QGroupBox *frameMove_ = nullptr;
    std::array<QTimeEdit *, 2> pickers_{};
    NoticeSlideBar *timeBar_ = nullptr;
    NoticeSlideBar *volumeBar_ = nullptr;
    NoticeMuteImage *mute_ = nullptr;
    QComboBox *comboNo_ = nullptr;
    std::array<QCheckBox *, 3> checks_{};
    QPushButton *cmdShow_ = nullptr;
    QFrame *frameModeShow_ = nullptr;
    QComboBox *comboCount_ = nullptr;
    QComboBox *comboStay_ = nullptr;
    QLabel *labelCount_ = nullptr;
    QLabel *labelStay_ = nullptr;
    NoticeSlide slide_;
};

} // namespace qm::consoles
