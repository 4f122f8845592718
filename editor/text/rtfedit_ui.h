#pragma once
// The window of the rich-text item editor QM_Opt_ToolsRtf, thin over the
// presenter of rtfedit.h: two tool bars (ToolbarOpt with the font and size
// boxes, ToolbarNext with the page panel SspSum and the name box
// TextWordFile), the rich-text box RichTextWord (a QTextEdit showing the
// presenter's document, wrapping at a fixed pixel width) and the work frame
// FrameWork(0) with the line spacing and the vertical place.

#include "editor/frame/itemframe.h"

#include <QTextEdit>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace qm::editor {

// The rich-text box: read-only whenever the system plays (checked before
// every input it takes).
class RtfBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RtfBox(QWidget *parent = nullptr);

protected:
    bool event(QEvent *e) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

class QM_Opt_ToolsRtf : public ItemFrame {
    Q_OBJECT
public:
    explicit QM_Opt_ToolsRtf(QWidget *parent = nullptr);
    ~QM_Opt_ToolsRtf() override;

    // The controls (tests drive them as the operator does).
    QToolBar *ToolbarOpt() const { return toolbarOpt_; }
    QToolBar *ToolbarNext() const { return toolbarNext_; }
    QAction *ToolbarOpt_Button(int button) const { return opt_.at(size_t(button)); }
    QAction *ToolbarNext_Button(int button) const { return next_.at(size_t(button)); }
    QComboBox *ComboWordFont() const { return comboFont_; }
    QComboBox *ComboWordSize() const { return comboSize_; }
    RtfBox *RichTextWord() const { return box_; }
    QLabel *SspSum() const { return sspSum_; }
    QLineEdit *TextWordFile() const { return textWordFile_; }
    QFrame *FrameWork() const { return frameWork_; }
    QComboBox *ComboNo() const { return comboNo_; }
    QRadioButton *OptNo(int i) const { return optNo_.at(size_t(i - 4)); }
    QToolButton *SSCmdNo() const { return ssCmdNo_; }

    // Shows what the presenter's RtfShown holds.
    void showValues();

protected:
    void Texts_Show() override;
    void Item_Show() override;
    void Lists_Fill() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void build();
    void layOut();

    QToolBar *toolbarOpt_ = nullptr;
    QToolBar *toolbarNext_ = nullptr;
    std::array<QAction *, 16> opt_{};
    std::array<QAction *, 14> next_{};
    QComboBox *comboFont_ = nullptr;
    QComboBox *comboSize_ = nullptr;
    RtfBox *box_ = nullptr;
    QLabel *sspSum_ = nullptr;
    QLineEdit *textWordFile_ = nullptr;
    QFrame *frameWork_ = nullptr;
    QLabel *labNo_ = nullptr;
    QComboBox *comboNo_ = nullptr;
    QFrame *frameNo_ = nullptr;
    std::array<QRadioButton *, 3> optNo_{};
    QToolButton *ssCmdNo_ = nullptr;
};

// Registers the editor with the item-editor chooser (kinds "02" and "03",
// with the item adder's steps 2 and 3) and fills the renderer's editor hooks
// (Editor_Load, Editor_PageShown), the media helpers' Rtf_CheckPage and the
// picture button's tool tip; help shows a help text (the help window), renamed
// shows a renamed item in the item tree, pictureModes gives the main window's
// picture-mode menu.
void RtfEdit_Install(std::function<void(int32_t helpText)> help = nullptr,
                     std::function<void()> renamed = nullptr,
                     std::function<QMenu *()> pictureModes = nullptr);

} // namespace qm::editor
