#pragma once
// The property dialog QM_Opt_Mode: a thin window over the headless dialog
// (editor/tree/optmode_model.h). It lies inside the main window's workspace
// at the place the model gives (docked at the right), shows OptModeView and
// sends every change the user makes to OptMode_Edit. It is made once and
// then only hidden and shown; its close box hides it.

#include "editor/tree/optmode_model.h"

#include <QFrame>
#include <QPoint>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QToolBar;
class QToolButton;

class QM_Opt_Mode : public QFrame {
    Q_OBJECT
public:
    explicit QM_Opt_Mode(QWidget *workspace);
    ~QM_Opt_Mode() override;

    // Captions, tool tips and the two fixed lists in the current language.
    void StatusBarList_Info();
    // Loads the current selection and shows it.
    void LIST_UpDn();
    // Arranges the frames and docks the window at the right of the workspace.
    void PageMode_Show();
    // Shows what the model holds (after a load or an edit).
    void View_Show();
    // The close request: mode 0 (the user or the main window) only hides.
    void Form_QueryUnload(int16_t mode);

    // The area below the caption strip, in whose pixels the model places
    // frames and menus.
    QWidget *Client() const { return client_; }

    // Controls, for the main window's hooks and the tests.
    QToolBar *ToolbarPlay() const { return toolbarPlay_; }
    QGroupBox *FramePage(int i) const { return frames_.at(size_t(i)); }
    QWidget *SspPage() const { return sspPage_; }
    QPushButton *OptPage(int i) const { return optPage_.at(size_t(i)); }
    QLineEdit *TextPageNo() const { return textPageNo_; }
    QRadioButton *OptPageNo(int i) const { return optPageNo_.at(size_t(i)); }
    QComboBox *ComboPageNo(int i) const { return comboPageNo_.at(size_t(i)); }
    QCheckBox *SSCheckPageNo(int i) const { return checkPageNo_.at(size_t(i)); }
    QTimeEdit *DTPickerNo(int i) const { return dtPicker_.at(size_t(i)); }
    QComboBox *ComboWin(int i) const { return comboWin_.at(size_t(i)); }
    QCheckBox *CheckWin(int i) const { return checkWin_.at(size_t(i)); }
    QToolButton *CmdWinColor(int i) const { return cmdWinColor_.at(size_t(i)); }
    QToolButton *SSCmdPic() const { return cmdPic_; }
    QLabel *SspWinPic() const { return sspWinPic_; }
    QToolButton *CmdMode(int i) const { return cmdMode_.at(size_t(i - 2)); }
    QLineEdit *TextWin(int i) const { return textWin_.at(size_t(i)); }
    QToolButton *SpinWin(int i, bool up) const { return spin_.at(size_t(i * 2 + (up ? 1 : 0))); }
    QComboBox *ComboMode(int i) const { return comboMode_.at(size_t(i)); }
    QToolButton *ToolbarMode_Move(int button, bool arrow = false) const
    {
        return move_.at(size_t((button - 1) * 2 + (arrow ? 1 : 0)));
    }
    QLabel *LabelNo(int i) const { return labels_.at(size_t(i)); }
    QFrame *FrameNo(int i) const { return frameNo_.at(size_t(i)); }

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void build();
    void buildPage(QGroupBox *f);
    void buildWindow(QGroupBox *f);
    void buildMove(QGroupBox *f);
    void edit(qm::editor::OptCtl c, int16_t i, qm::editor::OptEvent e, const QString &value = QString());
    QComboBox *combo(QWidget *parent, const QRect &place, bool editable);
    // A caption label's text; the captions written for two places (1, 4, 5)
    // are split over their label and its second.
    void setLabel(int n, const QString &text);
    // Places the controls whose room depends on the captions' widths.
    void Captions_Layout();

    bool applying_ = false; // View_Show sets the controls: their signals write nothing
    bool closing_ = false;  // the program closes the window
    QPoint dragFrom_;       // pointer offset in the caption while the window is dragged
    QLabel *title_ = nullptr;
    QToolButton *closeBox_ = nullptr;
    QWidget *client_ = nullptr;
    QToolBar *toolbarPlay_ = nullptr;
    std::array<QGroupBox *, 3> frames_{};
    QWidget *sspPage_ = nullptr;
    std::array<QPushButton *, 3> optPage_{};
    QLineEdit *textPageNo_ = nullptr;
    std::array<QRadioButton *, 3> optPageNo_{};
    std::array<QComboBox *, 4> comboPageNo_{};
    std::array<QCheckBox *, 2> checkPageNo_{};
    std::array<QTimeEdit *, 2> dtPicker_{};
    std::array<QFrame *, 2> frameNo_{};
    std::array<QComboBox *, 5> comboWin_{};
    std::array<QCheckBox *, 3> checkWin_{};
    std::array<QToolButton *, 2> cmdWinColor_{};
    QToolButton *cmdPic_ = nullptr;
    QLabel *sspWinPic_ = nullptr;
    std::array<QToolButton *, 2> cmdMode_{};
    std::array<QLineEdit *, 4> textWin_{};
    std::array<QToolButton *, 8> spin_{};
    std::array<QComboBox *, 4> comboMode_{};
    std::array<QToolButton *, 6> move_{};
    std::array<QLabel *, 12> labels_{};
    std::array<QLabel *, 3> second_{}; // the second places of captions 1, 4 and 5
    std::array<QString, 3>
        moveCaption_; // the effect buttons' own captions (an effect's name shows over them)
    QWidget *moveBar_ = nullptr;
};
