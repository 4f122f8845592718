// The windows of the Word and Excel item editors: thin over their
// presenters. Every control event goes to the presenter; afterwards the
// controls show the presenter's view again with their signals blocked.
#include "editor/media/exceledit.h"
#include "editor/media/wordedit.h"

#include "editor/text/colorpick.h"
#include "mainwin/filecmds.h"
#include "mainwin/menucmds.h"
#include "mainwin/playcontrol.h"
#include "mainwin/tablemenus.h"
#include "screens/toolfaces.h"
#include "services/lang.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace qm::editor {

namespace {

// How long the status line shows an editor's message.
inline constexpr int Status_Milliseconds = 10000;

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// One class serves both kinds. excel_ chooses the presenter and which of the optional controls are
// made; the other kind's controls stay null, so code that touches them tests the pointer or excel_
// first. Apart from typing in the path field, a control event makes a round trip: it calls the
// presenter, the presenter changes its view struct, and refresh() copies that struct back into the
// controls. The controls hold no state of their own that outlives a refresh.
class DocWindow : public ItemFrame {
public:
    // Builds and connects the controls but leaves captions and list rows empty: Texts_Show() and
    // Lists_Fill() supply those, and Item_Show() the values. The presenter is made in the
    // initialiser list, so it exists before a signal can reach a handler.
    DocWindow(const QString &name, bool excel, QWidget *parent)
        : ItemFrame(name, parent), excel_(excel),
          ed_(excel ? std::unique_ptr<WordEdit>(new ExcelEdit) : std::make_unique<WordEdit>())
    {
        auto *top = new QVBoxLayout(this);
        // The window keeps the size its controls need, in whatever language
        // they show.
        top->setSizeConstraint(QLayout::SetFixedSize);
        auto *row = new QHBoxLayout;
        filePlay_ = new QToolButton(this);
        filePlay_->setObjectName(QStringLiteral("SSCmdFilePlay"));
        filePlay_->setText(QStringLiteral("..."));
        path_ = new QLineEdit(this);
        path_->setObjectName(QStringLiteral("TextFilePlay_0"));
        bar_ = new QToolBar(this);
        bar_->setObjectName(QStringLiteral("ToolbarOpt"));
        // i is both the index into actions_ and the number handed to Toolbar_Click(). Number 3 is
        // used up by the separator, so actions_[3] stays null and the buttons are 1, 2, 4, 5 and
        // 6.
        for (int i = 1; i <= 6; ++i) {
            if (i == 3) {
                bar_->addSeparator();
                continue;
            }
            QAction *a = bar_->addAction(QString::number(i));
            a->setObjectName(QStringLiteral("ToolbarOpt_%1").arg(i));
            Tool_FaceSet(a, i == 1   ? ToolFace::Preview
                            : i == 2 ? ToolFace::Stop
                            : i == 4 ? ToolFace::OpenFiles
                            : i == 5 ? ToolFace::New
                                     : ToolFace::Help);
            actions_[i] = a;
            connect(a, &QAction::triggered, this, [this, i] {
                ed_->Toolbar_Click(i);
                refresh();
            });
        }
        Tool_BarCompact(bar_);
        row->addWidget(filePlay_);
        row->addWidget(path_, 1);
        row->addWidget(bar_);
        top->addLayout(row);

        frame_ = new QGroupBox(this);
        frame_->setObjectName(QStringLiteral("Frame1"));
        auto *g = new QHBoxLayout(frame_);
        labPage_ = new QLabel(frame_);
        sspSum_ = new QLabel(frame_);
        sspSum_->setObjectName(QStringLiteral("SspSum"));
        spinDown_ = new QToolButton(frame_);
        spinDown_->setObjectName(QStringLiteral("SpinSum_Down"));
        spinDown_->setArrowType(Qt::DownArrow);
        spinUp_ = new QToolButton(frame_);
        spinUp_->setObjectName(QStringLiteral("SpinSum_Up"));
        spinUp_->setArrowType(Qt::UpArrow);
        g->addWidget(labPage_);
        g->addWidget(sspSum_);
        g->addWidget(spinDown_);
        g->addWidget(spinUp_);
        // The two kinds differ at this place in the row: Excel gets a labelled list, Word a check
        // box. fixed_ and labFixed_ are therefore null for Word, and width_ is null for Excel.
        if (excel_) {
            labFixed_ = new QLabel(frame_);
            fixed_ = new QComboBox(frame_);
            fixed_->setObjectName(QStringLiteral("ComboNo_2"));
            g->addWidget(labFixed_);
            g->addWidget(fixed_);
        } else {
            width_ = new QCheckBox(frame_);
            width_->setObjectName(QStringLiteral("CheckList_1"));
            g->addWidget(width_);
        }
        pic_ = new QToolButton(frame_);
        pic_->setObjectName(QStringLiteral("SSCmdPic"));
        pic_->setText(QStringLiteral("..."));
        picMode_ = new QComboBox(frame_);
        picMode_->setObjectName(QStringLiteral("ComboWin_1"));
        colour_ = new QPushButton(frame_);
        colour_->setObjectName(QStringLiteral("SSCmdWordColor_0"));
        invert_ = new QCheckBox(frame_);
        invert_->setObjectName(QStringLiteral("CheckList_0"));
        g->addWidget(pic_);
        g->addWidget(picMode_);
        g->addWidget(colour_);
        g->addWidget(invert_);
        // The check boxes keep their captions whole; the lists and the
        // colour button give way.
        for (QCheckBox *c : {width_, invert_})
            if (c)
                c->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        top->addWidget(frame_);

        auto *low = new QHBoxLayout;
        if (excel_) {
            labSheet_ = new QLabel(this);
            sspNo_ = new QLabel(this);
            sspNo_->setObjectName(QStringLiteral("SspNo_0"));
            sheets_ = new QListWidget(this);
            sheets_->setObjectName(QStringLiteral("ListNo_0"));
            // The window is held at the size its layout asks for, so without this cap the list's
            // own preferred height would make the whole window taller.
            sheets_->setMaximumHeight(90);
            low->addWidget(labSheet_);
            low->addWidget(sspNo_);
            low->addWidget(sheets_, 1);
        }
        labChoose_ = new QLabel(this);
        display_ = new QComboBox(this);
        display_->setObjectName(QStringLiteral("ComboNo_0"));
        labScale_ = new QLabel(this);
        scale_ = new QComboBox(this);
        scale_->setObjectName(QStringLiteral("ComboNo_1"));
        scale_->setEditable(true);
        low->addWidget(labChoose_);
        low->addWidget(display_);
        low->addWidget(labScale_);
        low->addWidget(scale_);
        top->addLayout(low);

        // The one handler without refresh(): each keystroke only hands the text to the presenter.
        // The preview waits for Return, which goes through Path_Enter() below.
        connect(path_, &QLineEdit::textChanged, this, [this](const QString &t) { ed_->Path_Change(t); });
        connect(path_, &QLineEdit::returnPressed, this, [this] {
            ed_->Path_Enter();
            refresh();
        });
        connect(filePlay_, &QToolButton::clicked, this, [this] {
            ed_->FilePlay_Click();
            refresh();
        });
        connect(spinDown_, &QToolButton::clicked, this, [this] {
            ed_->Spin(false);
            refresh();
        });
        connect(spinUp_, &QToolButton::clicked, this, [this] {
            ed_->Spin(true);
            refresh();
        });
        // The check boxes use clicked and the lists activated, signals Qt sends for the user's
        // actions and not for setChecked() or setCurrentIndex(). Showing the view again therefore
        // does not come back here as a new event.
        connect(invert_, &QCheckBox::clicked, this, [this](bool on) {
            ed_->Check_Click(0, on);
            refresh();
        });
        if (width_)
            connect(width_, &QCheckBox::clicked, this, [this](bool on) {
                ed_->Check_Click(1, on);
                refresh();
            });
        connect(colour_, &QPushButton::clicked, this, [this] {
            ed_->Colour_Click();
            refresh();
        });
        connect(pic_, &QToolButton::clicked, this, [this] {
            ed_->Pic_Click();
            refresh();
        });
        connect(picMode_, &QComboBox::activated, this, [this](int r) {
            ed_->PicMode_Click(r);
            refresh();
        });
        connect(display_, &QComboBox::activated, this, [this](int r) {
            ed_->Combo_Click(0, r, display_->itemText(r));
            refresh();
        });
        connect(scale_, &QComboBox::activated, this, [this](int r) {
            ed_->Combo_Click(1, r, scale_->itemText(r));
            refresh();
        });
        // A scale typed by hand need not match a list row, so -1 is passed as the row and the text
        // carries the value. Typing 75 and pressing Return gives Combo_Click(1, -1, "75").
        connect(scale_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
            ed_->Combo_Click(1, -1, scale_->currentText());
            refresh();
        });
        if (fixed_)
            connect(fixed_, &QComboBox::activated, this, [this](int r) {
                ed_->Combo_Click(2, r, fixed_->itemText(r));
                refresh();
            });
        if (sheets_) {
            // A changed tick arrives through itemChanged, also when it is set from the keyboard,
            // and a click on a row through itemClicked. Both can take the same path because
            // sheetClick() reads the ticks of the whole list itself.
            connect(sheets_, &QListWidget::itemChanged, this,
                    [this](QListWidgetItem *it) { sheetClick(sheets_->row(it)); });
            connect(sheets_, &QListWidget::itemClicked, this,
                    [this](QListWidgetItem *it) { sheetClick(sheets_->row(it)); });
        }
    }

    WordEdit &presenter() { return *ed_; }

protected:
    // Sets every caption anew and can be called again: the two lists with translated rows are
    // cleared before they are filled. Clearing loses their current row, which the refresh() at the
    // end takes back from the view.
    void Texts_Show() override
    {
        setWindowTitle(T(excel_ ? 831 : 871));
        actions_[1]->setToolTip(T(531));
        actions_[2]->setToolTip(T(533));
        actions_[6]->setToolTip(T(303));
        filePlay_->setToolTip(T(802));
        path_->setToolTip(T(803));
        // Works on a copy of the field's font, so only the family changes and the size stays. With
        // no font name set, the present family is kept.
        QFont f = path_->font();
        if (!lang().Sys_FontName.isEmpty())
            f.setFamily(lang().Sys_FontName);
        path_->setFont(f);
        frame_->setTitle(T(804));
        labPage_->setText(T(832));
        invert_->setText(T(833));
        if (width_)
            width_->setText(T(877));
        if (labFixed_)
            labFixed_->setText(T(840));
        if (labSheet_)
            labSheet_->setText(T(839));
        colour_->setText(T(834));

        colour_->setToolTip(T(835));
        picMode_->setToolTip(T(723));
        if (!excel_)
            display_->setToolTip(T(805));
        labChoose_->setText(T(841));
        labScale_->setText(T(842));
        {
            // The row number is the stored value: picture mode 0-4 and display selection 0-2 are
            // used directly as current index in refresh(). The order of these text numbers is
            // therefore fixed; row 4 of the first list, for instance, must stay text 523.
            QSignalBlocker b1(picMode_), b2(display_);
            picMode_->clear();
            for (int n : {539, 540, 541, 542, 523})
                picMode_->addItem(T(n).trimmed());
            display_->clear();
            for (int n : {822, 821, 764})
                display_->addItem(T(n));
        }
        officeButtons();
        refresh();
    }
    // Fills the lists whose rows are plain numbers: the scale in tens, 10 to 200, and for Excel 0
    // to 30, where the row equals the number shown. Clearing the scale list can also change its
    // edit field, so the text shown is right only after the next refresh().
    void Lists_Fill() override
    {
        QSignalBlocker b(scale_);
        scale_->clear();
        for (int v = 10; v <= 200; v += 10)
            scale_->addItem(QString::number(v));
        if (fixed_) {
            QSignalBlocker bf(fixed_);
            fixed_->clear();
            for (int v = 0; v <= 30; ++v)
                fixed_->addItem(QString::number(v));
        }
        // Puts the presenter back on page 1; the item itself is read later, by Item_Show().
        ed_->Load();
    }
    // The presenter must read the item before refresh() runs, since refresh() looks only at the
    // view and would otherwise show the previous item's values.
    void Item_Show() override
    {
        ed_->LIST_UpDn();
        refresh();
    }

private:
    // Buttons 4 and 5 work only while the hook for this window's kind is filled; otherwise they
    // are greyed and their tip says that opening comes later. This is checked from Texts_Show()
    // alone, so a hook filled afterwards shows at the next call of that method.
    void officeButtons()
    {
        const DocEditHooks &h = docEdit().hooks;
        const bool ready = bool(excel_ ? h.MyExcel_List : h.MyWord_List);
        for (int i : {4, 5}) {
            actions_[i]->setEnabled(ready);
            actions_[i]->setToolTip(ready ? T(i == 4 ? 837 : 836) : T(Text_DocOfficeLater));
        }
    }

    // Hands the presenter the clicked row together with the ticks of all rows, so it needs no
    // knowledge of the list widget. With three sheets and the second ticked, ticks is {false,
    // true, false}. A row of -1, an item no longer in the list, is ignored.
    void sheetClick(int row)
    {
        if (row < 0)
            return;
        std::vector<bool> ticks;
        for (int i = 0; i < sheets_->count(); ++i)
            ticks.push_back(sheets_->item(i)->checkState() == Qt::Checked);
        // The cast holds because sheets_, whose signals lead here, is made only when excel_ is
        // true, and then ed_ is an ExcelEdit.
        static_cast<ExcelEdit &>(*ed_).Sheet_Click(row, ticks);
        refresh();
    }

    // Copies the presenter's view into the controls and is the single place where that happens. It
    // may run inside a handler of one of these controls, so it must neither raise their signals
    // nor replace more than needed.
    void refresh()
    {
        const WordView &v = ed_->view();
        // The blockers last until the method returns. Without the one on path_, setText() would
        // raise textChanged and write the text back through Path_Change() as if the user had typed
        // it.
        const QSignalBlocker b1(path_), b2(invert_), b3(picMode_), b4(display_), b5(scale_);
        // Setting the text moves the cursor to the end and drops the undo history, so a field that
        // already shows the right path is left alone.
        if (path_->text() != v.path)
            path_->setText(v.path);
        sspSum_->setText(v.sspSum);
        invert_->setChecked(v.invert);
        if (width_) {
            const QSignalBlocker b(width_);
            width_->setChecked(v.width);
        }
        // The colour number keeps red in its lowest byte, then green, then blue, while the style
        // sheet wants red first. So 255 becomes #ff0000, and 0xFF8000 becomes #0080ff. The value 1
        // is not treated as a colour: it clears the style, and the button shows its normal text
        // colour.
        const int32_t c = v.backColour;
        colour_->setStyleSheet(c == 1 ? QString()
                                      : QStringLiteral("color: #%1%2%3")
                                            .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
                                            .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                            .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
        picMode_->setCurrentIndex(v.picMode);
        picMode_->setEnabled(v.picModeOn);
        pic_->setToolTip(v.picTip);
        display_->setCurrentIndex(v.display);
        // The scale goes in as text, not as a row, because a value such as 75 has no row in the
        // list of tens. An equal text is not set again, which keeps the cursor where it is.
        if (scale_->currentText() != v.scale)
            scale_->setEditText(v.scale);
        if (excel_) {
            const ExcelView &x = static_cast<ExcelEdit &>(*ed_).sheets();
            // setText(), setFlags() and setCheckState() on the items below would raise
            // itemChanged, which leads to sheetClick() and from there back into refresh().
            const QSignalBlocker b6(sheets_), b7(fixed_);
            sspNo_->setText(x.sspNo);
            fixed_->setCurrentIndex(x.fixedRow);
            // The items are rebuilt only when the number of sheets differs. Otherwise they stay
            // and just get new texts and ticks, so the item whose signal is being handled is not
            // deleted on an ordinary click.
            if (sheets_->count() != x.sheets.size()) {
                sheets_->clear();
                for (const QString &n : x.sheets) {
                    auto *it = new QListWidgetItem(n, sheets_);
                    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                }
            }
            for (int i = 0; i < sheets_->count(); ++i) {
                QListWidgetItem *it = sheets_->item(i);
                it->setText(x.sheets.value(i));
                // ticks may be shorter than the list of sheets; a sheet without an entry is shown
                // unticked. With 5 sheets and 3 ticks, rows 3 and 4 are unticked.
                it->setCheckState(size_t(i) < x.ticks.size() && x.ticks[size_t(i)] ? Qt::Checked
                                                                                   : Qt::Unchecked);
                // From this position on, the user cannot change the tick. The limit goes by row
                // and not by name, so it stays right when kept items receive new texts.
                if (i >= Excel_MaskSheets)
                    it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
            }
            sheets_->setCurrentRow(x.sheetRow);
        }
    }

    bool excel_;
    std::unique_ptr<WordEdit> ed_;
    // The widgets are owned by their Qt parents, so these pointers are never deleted here.
    QToolButton *filePlay_ = nullptr, *spinDown_ = nullptr, *spinUp_ = nullptr, *pic_ = nullptr;
    QLineEdit *path_ = nullptr;
    QToolBar *bar_ = nullptr;
    // Seven places let the button numbers 1 to 6 serve as indexes directly; 0 and 3 stay null.
    QAction *actions_[7] = {};
    QGroupBox *frame_ = nullptr;
    QLabel *labPage_ = nullptr, *sspSum_ = nullptr, *labFixed_ = nullptr, *labSheet_ = nullptr,
           *sspNo_ = nullptr, *labChoose_ = nullptr, *labScale_ = nullptr;
    QCheckBox *invert_ = nullptr, *width_ = nullptr;
    QComboBox *picMode_ = nullptr, *display_ = nullptr, *scale_ = nullptr, *fixed_ = nullptr;
    QPushButton *colour_ = nullptr;
    QListWidget *sheets_ = nullptr;
};

} // namespace

ItemFrame *QM_Opt_ToolsWord_Make(QWidget *parent)
{
    return new DocWindow(QStringLiteral("QM_Opt_ToolsWord"), false, parent);
}

ItemFrame *QM_Opt_ToolsExcel_Make(QWidget *parent)
{
    return new DocWindow(QStringLiteral("QM_Opt_ToolsExcel"), true, parent);
}

// Fills the hooks of docEdit() that have a default and registers the three editors by their maker
// functions. MyWord_List, MyExcel_List and MyPoint_List are not set here.
void DocEdit_Install()
{
    DocEditHooks &h = docEdit().hooks;
    color::QM_Edit_Color_Install(&h.Color_Pick);
    h.File_Open = [](const QString &filter, const QString &title,
                     const QString &start) -> std::optional<QString> {
        const QString f =
            QFileDialog::getOpenFileName(nullptr, title, start, mainwin::File_FilterToQt(filter));
        // Qt reports a cancelled dialog as an empty name; it is turned into nullopt so that
        // callers can tell a cancel from a choice.
        if (f.isEmpty())
            return std::nullopt;
        return f;
    };
    h.File_Choose = [](const QString &filter, const QString &title, const QString &fileName) {
        // The chooser is looked up at each call, not at installation, so one that is set later is
        // still used. Without one, the given file name comes back unchanged, as if the user had
        // kept it.
        auto &choose = mainwin::menuCmdHooks().QM_FileChoose;
        return choose ? choose(filter, title, fileName) : fileName;
    };
    h.SSCmdPic_ModeShow = [] { mainwin::SSCmdPic_ModeShow(); };
    h.SSCmdPlay_Click = [](int16_t index) { mainwin::SSCmdPlay_Click(index); };
    // The status line: a passing message of the main window's status bar
    // (the marquee's panel is turned by the system timer).
    h.Status_Text = [](const QString &text) {
        // Listing top-level widgets needs a widget application. With no application object, or one
        // without widgets, the message is dropped.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        // The first main window found gets the message. Qt's statusBar() makes a status bar if the
        // window has none yet.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMainWindow *>(w)) {
                m->statusBar()->showMessage(text, Status_Milliseconds);
                return;
            }
    };
    ItemFrame_Register(
        {screens::ItemEditor::Word, QStringLiteral("QM_Opt_ToolsWord"), QM_Opt_ToolsWord_Make, nullptr});
    ItemFrame_Register(
        {screens::ItemEditor::Excel, QStringLiteral("QM_Opt_ToolsExcel"), QM_Opt_ToolsExcel_Make, nullptr});
    ItemFrame_Register(
        {screens::ItemEditor::Point, QStringLiteral("QM_Opt_ToolsPoint"), QM_Opt_ToolsPoint_Make, nullptr});
}

} // namespace qm::editor
