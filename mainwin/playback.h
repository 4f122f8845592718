#pragma once
// The workspace background of the main window and its dialog.
//
// Form_Play_Back is a child of the main window's workspace that fills it,
// always behind the editor canvases, and shows one picture box PicPrint(0)
// painted by the background painters (screens/workback.h) from the colour
// text Opt_ColorText of the main configuration. It takes no mouse input:
// clicks go to the workspace beneath, as they always have. A resize of the
// workspace resizes it and repaints (once the resize events are through).
//
// QM__PlayBack ("Background Set") edits the settings in memory (the
// configuration is written at exit) and repaints at once: the colour button
// (colour and gradient through the colour picker), the picture button (the
// program's file chooser), the picture mode list and the switch time list
// (kept disabled). It is made when first opened and then only hidden and
// shown: closing it by the user hides it.
//
// A picture that cannot be read is reported once per file, not at every
// repaint, and reported again only after it has loaded in between; the
// colour and gradient stay.

#include "render/picturebox.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QComboBox;
class QM__MDI;
class QToolButton;

namespace qm::mainwin {

class Form_Play_Back;
class QM__PlayBack;

// The colour picker's hand-over values.
struct ColorPick {
    int32_t Color_Value = 0; // the colour 0x00BBGGRR; 1 = none
    int16_t Color_Mode = 0;  // gradient shape
    int16_t Color_Show = 0;  // gradient colour scheme
    int16_t Color_Check = 0; // 1 = colour stops reversed
    int16_t Color_Flag = 0;  // 1 = only a colour is wanted
};

struct PlayBackState {
    // The colour picker (LIST_Show): true when a colour was chosen, its
    // values then in the pick; false changes nothing. Unset: a plain colour
    // dialog stands in (the gradient values stay as they are).
    std::function<bool(ColorPick &pick)> LIST_Show;
    // Shows an error in the platform's plain modal box (warning icon, text 1
    // as title). Unset: a QMessageBox.
    std::function<void(const QString &text)> Error_Box;

    QPointer<Form_Play_Back> back; // the background form, once shown
    QPointer<QM__PlayBack> dialog; // the dialog, once opened
    QSet<QString> reported;        // unreadable pictures reported since they last loaded
    int32_t Print_Count = 0;       // repaints of the background (tests read it)
};

PlayBackState &playBack();

// The background form.
class Form_Play_Back : public QWidget {
public:
    explicit Form_Play_Back(QWidget *workspace);
    PictureBox &PicPrint() { return picPrint_; }
    const PictureBox &PicPrint() const { return picPrint_; }
    // PicPrint(0) to the form's size, then repainted.
    void Form_Resize();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Watch(QObject *sibling);
    PictureBox picPrint_;
    bool resizePending_ = false; // a repaint after resizes is on its way
};

// The dialog.
class QM__PlayBack : public QDialog {
public:
    explicit QM__PlayBack(QWidget *parent = nullptr);
    ~QM__PlayBack() override;

    // Captions and tool tips in the current language.
    void StatusBarList_Info();
    // Reloads the controls from Opt_ColorText; the switch time and its
    // countdown start again.
    void LIST_UpDn();

    void CmdWin_Click();
    void ComboWin_Click(int16_t index);
    void SSCmdPic_Click();

    QToolButton *CmdWin() const { return cmdWin_; }
    QToolButton *SSCmdPic() const { return ssCmdPic_; }
    QComboBox *ComboWin(int index) const { return comboWin_.at(size_t(index)); }
    // The colour the colour button shows.
    ColorRef CmdWin_Color() const { return cmdColour_; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void CmdWin_Show(ColorRef c);
    void Pictures_Show(const QString &pictures);

    QToolButton *cmdWin_ = nullptr;
    QToolButton *ssCmdPic_ = nullptr;
    std::array<QComboBox *, 2> comboWin_{};
    ColorRef cmdColour_ = 0;
};

// Repaints the background form (when there is one) from Opt_ColorText and
// the countdown Back_SwitchCount; reports an unreadable picture once.
void PlayBack_Print();
// Makes the background form in the workspace (when missing), shows it and
// sends it behind the canvases.
Form_Play_Back *Play_Back_Show(QWidget *workspace);
// Opens the dialog (made on first use), parented to the main window.
QM__PlayBack *IDD_QM_PlayBack(QWidget *parent);
// The main window's side: the start-up's Play_Back_Show and the Help menu
// entry 8 (and what reaches it) through the window's Command_Later.
void PlayBack_Install(QM__MDI &mdi);

} // namespace qm::mainwin
