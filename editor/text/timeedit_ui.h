#pragma once
// The clock item editor's window QM_Opt_ToolsTime: a thin view over the
// presenter (timeedit.h) on the item-editor frame. Top row: the template
// tool bar ToolbarOpt (1 clear, 2 import, 3 export, face shape list, font,
// size, 5-7 bold, italic, underline, 8-10 left, centre, right, 11 bullet,
// 12 help); second row ToolbarNext (1 background colour, 2 text colour,
// 3 second colour, 4 shadow or outline, 6 background picture, 7 the token
// menu, 10 the spacing and direction panel); the template box TextWord and
// the name box; the tabs: the face (colour buttons, hand and dot ring
// lengths, face style) and the count (time zone, count direction, target
// date with its "no date" box, target time, day offset); the spacing,
// direction and vertical alignment panel, hidden at first.

#include "editor/frame/itemframe.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QToolBar;

namespace qm::editor::clock {

class QM_Opt_ToolsTime : public ItemFrame {
    Q_OBJECT
public:
    explicit QM_Opt_ToolsTime(QWidget *parent);

    // The controls, for the tests that drive the window.
    QToolBar *ToolbarOpt() const { return toolbarOpt_; }
    QToolBar *ToolbarNext() const { return toolbarNext_; }
    QAction *ToolbarOpt_Button(int i) const;
    QAction *ToolbarNext_Button(int i) const;
    QMenu *TokenMenu() const { return tokenMenu_; }
    QAction *TokenMenu_Entry(int entry) const; // 1 .. 18
    QComboBox *ComboWordFont() const { return comboWordFont_; }
    QComboBox *ComboWordSize() const { return comboWordSize_; }
    QPlainTextEdit *TextWord() const { return textWord_; }
    QLineEdit *TextWordFile() const { return textWordFile_; }
    QTabWidget *SSTabWork() const { return tabs_; }
    QPushButton *SSCmdColor(int i) const { return cmdColor_.at(size_t(i)); }
    QComboBox *ComboNo(int i) const { return comboNo_.at(size_t(i)); }
    QComboBox *ComboWin(int i) const { return comboWin_.at(size_t(i)); }
    QComboBox *ComboMode(int i) const { return comboMode_.at(size_t(i)); }
    QRadioButton *OptNo(int i) const { return optNo_.at(size_t(i)); }
    QRadioButton *OptMode(int i) const { return optMode_.at(size_t(i)); }
    QLineEdit *TextNo(int i) const { return textNo_.at(size_t(i)); }
    QTimeEdit *ZonePicker() const { return zoneTime_; }   // DTPickerNo(0)
    QDateEdit *DatePicker() const { return targetDate_; } // DTPickerNo(1)
    QCheckBox *NoDateBox() const { return noDate_; }      // DTPickerNo(1) holds no date
    QTimeEdit *TimePicker() const { return targetTime_; } // DTPickerNo(2)
    QFrame *FrameWork1() const { return frameWork1_; }
    QPushButton *SSCmdNo0() const { return cmdNo0_; }

    // The public redraw of the current item.
    void LIST_UpDn_Print();

    // The main window's background-picture menu (the window's picture and
    // the picture modes) that the drop-down arrow of button 6 pops up.
    std::function<QMenu *()> Picture_Menu;

protected:
    void Texts_Show() override;
    void Item_Show() override;
    void Lists_Fill() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void connectAll();
    void ToolbarOpt_Click(int button);
    void ToolbarNext_Click(int button);
    void Align_Show();
    void Panel_Toggle();
    void Template_Reload();
    void Colour_Show(int i, int32_t colour);
    void Date_Changed();
    void Spacing_Commit(int which);

    QToolBar *toolbarOpt_ = nullptr;
    QToolBar *toolbarNext_ = nullptr;
    std::array<QAction *, 13> optButtons_{};
    std::array<QAction *, 11> nextButtons_{};
    QMenu *tokenMenu_ = nullptr;
    QMenu *pictureMenu_ = nullptr; // shows the main window's entries while it is open
    std::array<QAction *, 19> tokenEntries_{};
    QComboBox *comboWordFont_ = nullptr;
    QComboBox *comboWordSize_ = nullptr;
    QPlainTextEdit *textWord_ = nullptr;
    QLineEdit *textWordFile_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    QGroupBox *frameWork0_ = nullptr;
    QGroupBox *frameNo0_ = nullptr;
    QGroupBox *frameNo1_ = nullptr;
    std::array<QPushButton *, 6> cmdColor_{};
    std::array<QComboBox *, 2> comboNo_{};
    std::array<QComboBox *, 2> comboWin_{};
    std::array<QComboBox *, 2> comboMode_{};
    std::array<QRadioButton *, 4> optNo_{};
    std::array<QRadioButton *, 7> optMode_{};
    std::array<QLineEdit *, 2> textNo_{};
    std::array<QLabel *, 2> labNo_{};
    std::array<QLabel *, 4> labelNo_{};
    std::array<QLabel *, 2> labMode_{};
    QTimeEdit *zoneTime_ = nullptr;
    QDateEdit *targetDate_ = nullptr;
    QCheckBox *noDate_ = nullptr;
    QTimeEdit *targetTime_ = nullptr;
    QFrame *frameWork1_ = nullptr;
    QPushButton *cmdNo0_ = nullptr;
    bool outline_ = false; // button 4 shows the outline picture
};

// Registers the clock editor with the item-editor chooser (kind "10") and
// gives its presenter the program's help window, questions, file dialog and
// item tree.
// pictureMenu: the main window's background-picture menu (optional).
void QM_Opt_ToolsTime_Install(std::function<void(int32_t text)> helpInfo,
                              std::function<void(const QString &title)> itemRenamed,
                              std::function<QMenu *()> pictureMenu = nullptr);

} // namespace qm::editor::clock
