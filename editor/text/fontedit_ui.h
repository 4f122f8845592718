#pragma once
// The window of the text item editor QM_Edit_Font, thin over the presenter
// (editor/text/fontedit.h): two tool bars (clear, import, export, bold,
// italic, underline, the three alignments, sign, help, font and size lists;
// background, text and second colour, shadow / outline, background picture,
// the page turns with the page counter, the two frames), the text box
// TextWord (a plain-text box, read-only for text file items), the name box
// TextWordFile, the layout frame FrameWork(0) (spacings, direction,
// vertical alignment) and the text field frame FrameWork(1) (INI file,
// section, key), both laid over the bottom of the text box.
//
// Every control forwards its event to the presenter and then shows the
// presenter's view again; what the window itself sets raises no handler.

#include "editor/frame/itemframe.h"

#include <QIcon>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace qm::editor {

class QM_Edit_Font : public ItemFrame {
    Q_OBJECT
public:
    explicit QM_Edit_Font(QWidget *parent);

    // Shows the presenter's view in the controls.
    void View_Show();

    // The controls, by their names (tests drive them).
    QPlainTextEdit *TextWord() const { return textWord_; }
    QLineEdit *TextWordFile() const { return textWordFile_; }
    QComboBox *ComboWordFont() const { return comboFont_; }
    QComboBox *ComboWordSize() const { return comboSize_; }
    QComboBox *ComboNo(int i) const { return comboNo_.at(size_t(i)); }
    QRadioButton *OptNo(int i) const { return optNo_.at(size_t(i)); }
    QLineEdit *TextNo(int i) const { return textNo_.at(size_t(i)); }
    QFrame *FrameWork(int i) const { return frame_.at(size_t(i)); }
    QLabel *SspSum() const { return sspSum_; }
    // Button `button` (1-based, as the tool bars number them) of ToolbarOpt
    // (bar 0) or ToolbarNext (bar 1); null for a number without a button.
    QAction *Button(int bar, int button) const;

    // The adder's step after it opened the editor on a new item.
    void Added(int16_t step);

protected:
    void Texts_Show() override;
    void Item_Show() override;
    void Lists_Fill() override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void act(const std::function<void()> &handler); // a handler, then the view again
    void placeFrames();

    bool syncing_ = false;
    QToolBar *toolbarOpt_ = nullptr;
    QToolBar *toolbarNext_ = nullptr;
    std::array<QAction *, 14> opt_{};
    std::array<QAction *, 14> next_{};
    QComboBox *comboFont_ = nullptr;
    QComboBox *comboSize_ = nullptr;
    QLabel *sspSum_ = nullptr;
    QPlainTextEdit *textWord_ = nullptr;
    QLineEdit *textWordFile_ = nullptr;
    std::array<QFrame *, 2> frame_{};
    std::array<QComboBox *, 2> comboNo_{};
    std::array<QLabel *, 4> labNo_{};
    std::array<QRadioButton *, 7> optNo_{};
    std::array<QLineEdit *, 3> textNo_{};
    std::array<QPushButton *, 4> cmdNo_{};
    std::array<QPushButton *, 2> ssCmdNo_{};
};

// What the window reaches beside the presenter's hooks.
struct FontEditUiHooks {
    // Picture `index` of the main window's item image list (the window's icon).
    std::function<QIcon(int16_t index)> Kind_Icon;
    // The main window's menu of the background picture and its modes, that
    // the drop-down arrow of the background picture button pops up.
    std::function<QMenu *()> Picture_Menu;
};

struct FontEditUiState {
    FontEditUiHooks hooks;
};

FontEditUiState &fontEditUi();

// Registers the editor with the item-editor chooser (with the adder's steps
// for text and text field items) and gives the presenter its platform hooks:
// the colour picker, the file dialog, the question box, the desktop opener,
// the process start and the main window's background picture commands.
void QM_Edit_Font_Install();

// The window, once the chooser made it; null before.
QM_Edit_Font *QM_Edit_Font_Window();

} // namespace qm::editor
