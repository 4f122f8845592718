#pragma once
// The gallery's tool window QM_Opt_ModePage (421 x 275 pixels): the tool bar
// (Apply, Undo, help, background colour, border style, border colour, gap,
// centre), the twenty previews with the selection frame, and the hide
// template box. It shows GalleryState (gallery.h) and hands every click and
// key to the presenter there.

#include <QDialog>

#include <array>
#include <cstdint>

class QAction;
class QCheckBox;
class QComboBox;
class QToolBar;
class QToolButton;

namespace qm::editor::templates {

// One preview: a white box with the red division lines of its template.
class PicPage : public QWidget {
    Q_OBJECT
public:
    PicPage(int index, QWidget *parent);
    int index() const { return index_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int index_;
};

class QM_Opt_ModePage : public QDialog {
    Q_OBJECT
public:
    explicit QM_Opt_ModePage(QWidget *parent = nullptr);
    ~QM_Opt_ModePage() override;

    void StatusBarList_Info();
    // Copies GalleryState into the controls (Sys_Loading held at 0 meanwhile).
    void View_Show();

    QAction *ToolbarPlay_Button(int button) const; // 1, 2, 4
    PicPage *Preview(int j) const { return pics_.at(size_t(j)); }
    QComboBox *ComboWin() const { return comboWin_; }
    QComboBox *ComboNo() const { return comboNo_; }
    QCheckBox *CheckNo(int i) const { return i == 0 ? checkCentre_ : checkHide_; }
    QToolButton *CmdWinColor(int i) const { return i == 0 ? cmdBorder_ : cmdBack_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    QToolBar *toolbar_ = nullptr;
    QAction *apply_ = nullptr;
    QAction *undo_ = nullptr;
    QAction *help_ = nullptr;
    QToolButton *cmdBack_ = nullptr;
    QToolButton *cmdBorder_ = nullptr;
    QAction *borderAction_ = nullptr;
    QComboBox *comboWin_ = nullptr;
    QComboBox *comboNo_ = nullptr;
    QCheckBox *checkCentre_ = nullptr;
    QCheckBox *checkHide_ = nullptr;
    std::array<PicPage *, 20> pics_{};
    bool placed_ = false;
};

} // namespace qm::editor::templates

namespace qm::editor::templates {
// Puts the window where it first shows: centred across its screen, 2000
// twips from the top.
void placeGallery(QM_Opt_ModePage &w);
} // namespace qm::editor::templates
