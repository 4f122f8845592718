#pragma once
// The window of the media item editor QM_Opt_ToolsAvi on the item-editor
// frame: it shows the presenter's view (aviedit.h) and hands the user's
// actions to it. QM_Opt_ToolsAvi_Install registers it with the item-editor
// chooser and fills the presenter's hooks with the program's services (file
// dialog, folder browser, optical discs, live volume, play control, colour
// picker); the help window is the caller's to fill.

#include "editor/frame/itemframe.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimeEdit;
class QToolBar;
class QToolButton;
class QAction;

namespace qm::editor::media {

class QM_Opt_ToolsAvi : public ItemFrame {
    Q_OBJECT
public:
    explicit QM_Opt_ToolsAvi(QWidget *parent);

    // Shows the presenter's view in the controls (no handler runs).
    void View_Show();

    // Controls, named as the form names them (tests reach them by object name too).
    QToolBar *ToolbarOpt = nullptr;
    std::array<QAction *, 15> buttons{};
    QLabel *SspSum = nullptr;
    QComboBox *ComboMode0 = nullptr;
    QCheckBox *CheckTime0 = nullptr;
    QListWidget *ListPlay1 = nullptr;
    QGroupBox *FrameMove0 = nullptr, *FrameMove1 = nullptr;
    std::array<QTimeEdit *, 2> DTPickerNo{};
    std::array<QLineEdit *, 2> TextMode{};
    std::array<QToolButton *, 4> SpinMode{};           // down 0, up 0, down 1, up 1
    QWidget *RangeBar = nullptr, *VolumeBar = nullptr; // PicInfo(1), PicInfo(0)
    QComboBox *ComboNo0 = nullptr, *ComboNo1 = nullptr;
    QToolButton *ImageNo0 = nullptr, *SSCmdWordColor0 = nullptr;
    std::array<QCheckBox *, 3> CheckList{};
    std::array<QLabel *, 2> LabMode{};
    std::array<QCheckBox *, 7> CheckMode{};
    std::array<QDateEdit *, 2> DTPickerDay{};
    QListWidget *ListMode0 = nullptr;
    std::array<QTimeEdit *, 2> DTPickerSlot{};

protected:
    void Texts_Show() override;
    void Item_Show() override;
    void Lists_Fill() override;

private:
    // The window's width: the view's width in twips, the narrow one at
    // least as wide as the tool bar.
    void widthShow(int twips);

    bool showing_ = false;
};

// Registers the editor with the chooser and fills the presenter's hooks.
void QM_Opt_ToolsAvi_Install();

} // namespace qm::editor::media
