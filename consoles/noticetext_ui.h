#pragma once
// The text tab of the notice manager QM__PlayLive (consoles/noticewin_ui.h)
// and its preview box.
//
// NoticeTextPanel: the notice text box TextWord (several lines, stored with
// CR LF between them) and its two tool bars: ToolbarOpt (clear, import,
// export, the font name and size boxes ComboWordFont / ComboWordSize, bold,
// italic, underline, the three alignment buttons) and ToolbarNext
// (background, text and second colour through the editors' colour picker,
// the shadow switch, the button that shows and hides the effect frame).
// The effect frame FrameModeShow(0) belongs to the panel: the effect tool bar
// ToolbarMode_Move (entry effect and display mode through the main window's
// effect menus), the entry speed, pixels per step, play count and stay
// seconds boxes ComboMode(0..3) and the vertical place list ComboModeNo(0).
// Every handler writes one attribute of the text line of the working notice
// page (the headless rules live in consoles/noticeattr.h) and redraws the
// preview.
//
// NoticePreview: the preview box PicDeom. LIST_UpDn_Print copies the working
// page over the notice page of the previewed screen, draws the text line
// there with the renderer and shows a copy scaled by the screen's size (the
// whole screen maps onto the box) at the vertical place ComboModeNo(0)
// chooses. Nothing is drawn while the screens play: the box keeps its
// picture. ImageShow is the picture frame over the box that a double-click on
// a picture file in the file panel fills; it stays until the next one.
//
// The window (nwin) makes one panel on its tab 1 and one preview, hands the
// preview to the panel, calls captions() from its StatusBarList_Info and
// fill() from its LIST_UpDn, and reaches TextWord for the import and the
// file panel's double-click.

#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace qm::mainwin {
class Menus;
}

namespace qm::consoles {

// ---- the preview box ---------------------------------------------------------------

class NoticePreview : public QWidget {
    Q_OBJECT
public:
    explicit NoticePreview(QWidget *parent);
    ~NoticePreview() override;

    // Redraws the preview from the working notice page (see above). Returns at
    // once while Play_State is not 0. A screen without play-out controls for
    // the notice layer, or a drawing that throws, shows the error box
    // (text 1 as title) and leaves the picture as it was.
    void LIST_UpDn_Print();

    // The vertical place 0 top, 1 middle, 2 bottom that the scaled copy takes
    // (ComboModeNo(0) of the text panel). Without a source: bottom.
    void setVerticalPlace(std::function<int()> place);

    // What the box shows: its whole picture (box size), the scaled copy at
    // its place.
    const QImage &picture() const { return picture_; }
    // The rectangle of the last scaled copy inside the box; empty before the
    // first preview.
    QRect copyRect() const { return copyRect_; }
    // Number of previews drawn (the benchmarks and tests count them).
    int drawCount() const { return drawCount_; }

    // ImageShow: a picture over the whole box, stretched; a null image takes
    // it away. The notice page is not touched.
    void ImageShow_Set(const QImage &image);
    const QImage &ImageShow_Picture() const { return imageShow_; }
    // Moves the picture frame's top left corner (the window's load puts it at
    // 0, 0) and sizes it (the window's resize gives it the box's size).
    void ImageShow_Place(const QRect &place);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::function<int()> verticalPlace_;
    QImage picture_;
    QRect copyRect_;
    QRect painted_; // the part of picture_ that is not black
    struct HalftonePlan;
    std::unique_ptr<HalftonePlan> plan_; // the last copy's sample places
    QImage imageShow_;
    QRect imageShowPlace_;
    int drawCount_ = 0;
};

// ---- the text panel --------------------------------------------------------------------

class NoticeTextPanel : public QWidget {
    Q_OBJECT
public:
    explicit NoticeTextPanel(QWidget *parent);
    ~NoticeTextPanel() override;

    // The preview that every edit redraws; without one nothing is redrawn.
    void setPreview(NoticePreview *preview);
    NoticePreview *preview() const { return preview_; }
    // The main window's effect menus for ToolbarMode_Move and the caption of
    // its button 1; without them the effect buttons do nothing and fill()
    // leaves that caption as it is.
    void setMenus(qm::mainwin::Menus *menus);
    // Clear (1), import (2), export (3) of the notice text. Without a hook the
    // panel does them itself: clear empties TextWord; import and export run
    // the file dialogs and the notice-file reader and writer.
    void setOpenFile(std::function<void(int16_t mark)> openFile);
    void OpenFile_Do(int16_t mark);
    // The file dialogs of the import (mark 2, an existing file) and the export
    // (mark 3, asking before a file is replaced); an empty path is a cancel.
    // A test puts its own chooser in.
    void setFileChooser(std::function<QString(int16_t mark)> chooser);

    // Captions, tool tips and the built-in lists of the panel in the current
    // language (the window's StatusBarList_Info): tool tips of both tool bars
    // and the two boxes, the labels of the effect frame, the size list
    // ComboWordSize, the vertical place list ComboModeNo(0), the font name of
    // the language on TextWord and ComboWordFont. Refilled lists lose their
    // selection: fill() comes next.
    void captions();
    // Loads the controls from the text line of the working page (the window's
    // LIST_UpDn, its text steps): font name, size, text, shadow image,
    // styles, alignment, the four mode fields, bottom place, the entry effect's
    // caption. Sys_Loading is held at 0 meanwhile and has its value again
    // afterwards (the window's LIST_UpDn sets it to -1 at its end).
    void fill();

    // The notice text box; setting its text runs TextWord_Change (the text is
    // stored and previewed) unless Sys_Loading is 0.
    QTextEdit *TextWord() const { return textWord_; }
    // The whole text of TextWord with CR LF between the lines.
    QString TextWord_Text() const;
    // Puts a text with CR LF (or CR) line ends into TextWord.
    void TextWord_SetText(const QString &text);

    // The effect frame FrameModeShow(0), hidden at first; button 11 of
    // ToolbarNext shows and hides it. The window places it.
    QFrame *FrameModeShow() const { return frameModeShow_; }
    // ComboModeNo(0): 0 top, 1 middle, 2 bottom (the preview and the
    // insertion read it).
    QComboBox *ComboModeNo() const { return comboModeNo_; }
    int verticalPlace() const;
    // ComboMode(0) speed, (1) pixels per step, (2) play count, (3) stay seconds.
    QComboBox *ComboMode(int index) const;
    QComboBox *ComboWordFont() const { return comboWordFont_; }
    QComboBox *ComboWordSize() const { return comboWordSize_; }
    QToolBar *ToolbarOpt() const { return toolbarOpt_; }
    QToolBar *ToolbarNext() const { return toolbarNext_; }
    QToolBar *ToolbarMode_Move() const { return toolbarModeMove_; }
    // Button n (from 1) of a tool bar; null for a button that does not exist.
    QToolButton *optButton(int n) const;
    QToolButton *nextButton(int n) const;
    QToolButton *moveButton(int n) const;
    // The arrow beside effect button n (1 .. 3).
    QToolButton *moveArrow(int n) const;
    // 17 shadow off, 18 shadow on: the image ToolbarNext button 4 shows.
    int shadowImage() const { return shadowImage_; }

    // The handlers (public for the window and the tests).
    void TextWord_Change();
    void ComboWordFont_Click();
    void ComboWordSize_Click();
    void ToolbarOpt_ButtonClick(int button);
    void ToolbarNext_ButtonClick(int button);
    void SSCmdWordColor_Click(int index);
    void QM__PlayLive_Shadow_Set(int16_t on);
    void QM__PlayLive_Align_Sync();
    void ComboMode_Click(int index);
    void ToolbarMode_Move_ButtonClick(int button);
    void ToolbarMode_Move_ButtonDropDown(int button);

    // The main window's effect menus answer here while Menu_ForNotice is 1:
    // the caption of effect button 1 (entry effect) or 2 (display mode) and
    // the code into FileMove columns 1-4 or 9-12 of the item in focus. No
    // redraw.
    void Move_InMode(int16_t code, const QString &caption);
    void Move_DemoMode(int16_t code, const QString &caption);

    // The colour picker the colour buttons use: the editors' QM_Edit_Color
    // unless a test puts another in. True when a colour was chosen.
    struct ColorPick {
        int32_t Color_Value = 0;
        int32_t Color_Mode = 0;
        int32_t Color_Show = 0;
        int32_t Color_Check = 0;
        int32_t Color_Flag = 0;
    };
    void setColorPicker(std::function<bool(ColorPick &)> picker);
    // How an effect menu pops up: the main window's Menu_ForNotice_Popup
    // (the choice comes back through Move_InMode / Move_DemoMode) unless a
    // test puts another in.
    void setMenuPopup(std::function<void(const QString &array, const QPoint &at)> popup);

private:
    void build();
    void preview();
    static QIcon shadowIcon(int image);
    void setShadowImage(int image);
    void setTextAlignment(int alignment);
    int textAlignment() const;
    QPoint menuPlace(int dx, int dy) const;

    QPointer<NoticePreview> preview_;
    qm::mainwin::Menus *menus_ = nullptr;
    std::function<void(int16_t)> openFile_;
    std::function<bool(ColorPick &)> colorPicker_;
    std::function<void(const QString &, const QPoint &)> menuPopup_;
    std::function<QString(int16_t)> fileChooser_;

    QTextEdit *textWord_ = nullptr;
    QToolBar *toolbarOpt_ = nullptr;
    QToolBar *toolbarNext_ = nullptr;
    QToolBar *toolbarModeMove_ = nullptr;
    QComboBox *comboWordFont_ = nullptr;
    QComboBox *comboWordSize_ = nullptr;
    QFrame *frameModeShow_ = nullptr;
    QComboBox *comboModeNo_ = nullptr;
    std::array<QComboBox *, 4> comboMode_{};
    std::array<QLabel *, 4> labelMode_{};
    std::array<QToolButton *, 14> optButtons_{};
    std::array<QToolButton *, 12> nextButtons_{};
    std::array<QToolButton *, 4> moveButtons_{};
    std::array<QToolButton *, 4> moveArrows_{};
    int shadowImage_ = 17;
};

// Fills MenuCmdHooks::Move_InMode / Move_DemoMode (mainwin/menucmds.h): the
// code goes into the notice item in focus, the caption onto the effect
// button of the panel that `panel` gives (none while the window is not made).
void NoticeText_Install(std::function<NoticeTextPanel *()> panel);

} // namespace qm::consoles
