/*
 * Builds the two rows of format controls for one table or database editor window and wires them to
 * the commands. A button or box calls its command with the window and its number or text, then
 * refresh() rereads the window's FormatBarView, so the controls show what the commands stored and
 * not what was clicked. The name box only forwards its text. The commands can start a refresh
 * themselves through the Bars_Shown hook. Signals are blocked while values are shown, otherwise
 * showing a value would run a command again.
 */
#include "editor/table/formatbars.h"

#include "screens/toolfaces.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::editor::table {

namespace {

// Bits above the low 24 are dropped. For example 0xFF8000 gives r = 0x00, g = 0x80, b = 0xFF, so
// the sheet says rgb(0, 128, 255).
QString colourSheet(int32_t colour)
{
    // A colour value holds red in its low byte.
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return QStringLiteral("QToolButton { color: rgb(%1, %2, %3); font-weight: bold; }").arg(r).arg(g).arg(b);
}

// The pictures of ToolbarOpt's buttons (4 holds the boxes).
ToolFace optFace(int button)
{
    // Button 12 takes the default picture. Number 4 is not asked for, because the constructor puts
    // the two boxes there and adds no action.
    switch (button) {
    case 1:
        return ToolFace::TableMenu;
    case 2:
        return ToolFace::TableBack;
    case 3:
        return ToolFace::TableLines;
    case 5:
        return ToolFace::Bold;
    case 6:
        return ToolFace::Italic;
    case 7:
        return ToolFace::Underline;
    case 8:
        return ToolFace::AlignLeft;
    case 9:
        return ToolFace::AlignCentre;
    case 10:
        return ToolFace::AlignRight;
    case 11:
        return ToolFace::Picture;
    default:
        return ToolFace::Help;
    }
}

// The pictures of ToolbarNext's buttons, by window.
ToolFace nextFace(GridWin w, int button)
{
    // Button 2 means the same in both windows, so it is settled before they part.
    if (button == 2)
        return ToolFace::Merge;
    // The window has to be tested before the numbers: 5 turns the page back in the database window
    // but deletes a row in the table window.
    if (w == GridWin::Access)
        return button == 5 ? ToolFace::PageBack : ToolFace::PageNext;
    switch (button) {
    case 4:
        return ToolFace::RowInsert;
    case 5:
        return ToolFace::RowDelete;
    case 7:
        return ToolFace::ColumnInsert;
    case 8:
        return ToolFace::ColumnDelete;
    case 11:
        return ToolFace::PageBack;
    default:
        return ToolFace::PageNext;
    }
}

} // namespace

FormatBars::FormatBars(GridWin w, QWidget *parent) : QWidget(parent), w_(w)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ToolbarOpt = new QToolBar(this);
    ToolbarOpt->setObjectName(QStringLiteral("ToolbarOpt"));
    ToolbarOpt->setIconSize(QSize(16, 16));
    ComboWordFont = new QComboBox(this);
    ComboWordFont->setObjectName(QStringLiteral("ComboWordFont"));
    ComboWordSize = new QComboBox(this);
    ComboWordSize->setObjectName(QStringLiteral("ComboWordSize"));
    for (QComboBox *box : {ComboWordFont, ComboWordSize}) {
        box->setEditable(true);
        // A typed font or size goes to the command only; the default policy would also add it to
        // the list on Return.
        box->setInsertPolicy(QComboBox::NoInsert);
        // activated comes only from a choice by the user, not from setCurrentIndex() in refresh().
        connect(box, &QComboBox::activated, this, [this, box](int i) { boxEvent(box, box->itemText(i)); });
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this, box] {
            // A text of the list comes as a chosen entry.
            if (box->findText(box->currentText()) < 0)
                boxEvent(box, box->currentText());
        });
    }
    // The boxes take the room the original gave them, so that the buttons
    // beside them stay inside the window.
    ComboWordFont->setFixedWidth(92);
    ComboWordSize->setFixedWidth(78);
    // The number is at once the button's name, its index in opt_ and the value the command gets.
    // opt_ has 13 entries so that 12 is a valid index; entries 0 and 4 stay null.
    for (int i = 1; i <= 12; ++i) {
        if (i == 4) {
            ToolbarOpt->addWidget(ComboWordFont);
            ToolbarOpt->addWidget(ComboWordSize);
            continue;
        }
        QAction *a = ToolbarOpt->addAction(QString::number(i));
        a->setObjectName(QStringLiteral("ToolbarOpt_%1").arg(i));
        Tool_FaceSet(a, optFace(i));
        // 5 to 7 are the styles and 8 to 10 the alignments, the same range refresh() marks. The
        // other buttons hold no state, so their command gets checked as false.
        a->setCheckable(i >= 5 && i <= 10);
        opt_[size_t(i)] = a;
        // Qt has already flipped the mark of the clicked button here. The refresh() after the
        // command sets all six marks from the view again, which also keeps the alignments apart,
        // as they are in no exclusive group.
        connect(a, &QAction::triggered, this, [this, i](bool checked) {
            ToolbarOpt_Click(w_, int16_t(i), checked);
            refresh();
        });
    }
    Tool_BarCompact(ToolbarOpt);
    outer->addWidget(ToolbarOpt);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("SSCmdWordColor_%1").arg(i));
        b->setText(QStringLiteral("A"));
        // Buttons 2 and 3 are created but stay hidden and out of the layout. They must exist all
        // the same, since refresh() colours the whole array without a null test.
        b->setVisible(i <= 1);
        connect(b, &QToolButton::clicked, this, [this, i] {
            SSCmdWordColor_Click(w_, int16_t(i));
            refresh();
        });
        SSCmdWordColor[size_t(i)] = b;
        if (i <= 1)
            row->addWidget(b);
    }
    ToolbarNext = new QToolBar(this);
    ToolbarNext->setObjectName(QStringLiteral("ToolbarNext"));
    ToolbarNext->setIconSize(QSize(16, 16));
    // These numbers are the ones ToolbarNext_Click() and nextFace() expect, so the gaps matter.
    // The entries of next_ that a window does not use stay null.
    const std::vector<int> buttons =
        w == GridWin::Table ? std::vector<int>{2, 4, 5, 7, 8, 11, 12} : std::vector<int>{2, 5, 6};
    for (int i : buttons) {
        QAction *a = ToolbarNext->addAction(QString::number(i));
        a->setObjectName(QStringLiteral("ToolbarNext_%1").arg(i));
        Tool_FaceSet(a, nextFace(w, i));
        next_[size_t(i)] = a;
        connect(a, &QAction::triggered, this, [this, i] {
            ToolbarNext_Click(w_, int16_t(i));
            refresh();
        });
    }
    SspSum = new QLabel(this);
    SspSum->setObjectName(QStringLiteral("SspSum"));
    SspSum->setMinimumWidth(36);
    SspSum->setAlignment(Qt::AlignCenter);
    ToolbarNext->addWidget(SspSum);
    Tool_BarCompact(ToolbarNext);
    // The buttons come before the name box: the bar is never squeezed.
    ToolbarNext->setMinimumWidth(ToolbarNext->sizeHint().width());
    row->addWidget(ToolbarNext);
    Label1_1 = new QLabel(this);
    TextWordFile = new QLineEdit(this);
    TextWordFile->setObjectName(QStringLiteral("TextWordFile"));
    // textChanged also fires when the program sets the text, which is why refresh() blocks this
    // box before writing to it.
    connect(TextWordFile, &QLineEdit::textChanged, this,
            [this](const QString &t) { TextWordFile_Change(w_, t); });
    TextWordFile->setMinimumWidth(60);
    row->addWidget(Label1_1);
    row->addWidget(TextWordFile, 1);
    outer->addLayout(row);

    // The size list is filled before the first refresh(), because refresh() selects a size row
    // only if the list has that row.
    fillSizes();
    // The widget may outlive the commands' state (the program ending): the
    // hook only ever reaches it while it exists.
    tableCmds().hooks.Bars_Shown[size_t(w)] = [self = QPointer<FormatBars>(this)] {
        if (self)
            self->refresh();
    };
    refresh();
}

FormatBars::~FormatBars() = default;

// Gives null for 0, for 4 and for numbers outside the array, so a caller must test the result.
QAction *FormatBars::optButton(int i) const
{
    return i >= 0 && i < int(opt_.size()) ? opt_[size_t(i)] : nullptr;
}

QAction *FormatBars::nextButton(int i) const
{
    return i >= 0 && i < int(next_.size()) ? next_[size_t(i)] : nullptr;
}

// Chosen entries and typed texts of both boxes end here; which command runs depends only on the
// box.
void FormatBars::boxEvent(QComboBox *box, const QString &text)
{
    if (box == ComboWordFont)
        ComboWordFont_Click(w_, text);
    else
        ComboWordSize_Click(w_, text);
    refresh();
}

void FormatBars::fillSizes()
{
    const QSignalBlocker block(ComboWordSize);
    // clear() and addItems() both change the edit text, so the shown size is kept and put back
    // after the list is filled.
    const QString text = ComboWordSize->currentText();
    ComboWordSize->clear();
    ComboWordSize->addItems(Format_SizeList());
    ComboWordSize->setEditText(text);
}

void FormatBars::fillFonts(const QStringList &fonts)
{
    const QSignalBlocker block(ComboWordFont);
    QStringList sorted = fonts;
    // Sorting ignores case, but only exact duplicates are removed: "Arial" and "arial" would both
    // stay. The edit text is not kept here; refresh() writes it from the view.
    sorted.sort(Qt::CaseInsensitive);
    sorted.removeDuplicates();
    ComboWordFont->clear();
    ComboWordFont->addItems(sorted);
}

void FormatBars::refresh()
{
    const FormatBarView &v = cmdsWin(w_).bars;
    {
        // The blockers end with this inner block, so the boxes report the user's input again
        // afterwards.
        const QSignalBlocker b1(ComboWordFont), b2(ComboWordSize), b3(TextWordFile);
        ComboWordFont->setEditText(v.font);
        // Selecting a row also puts that row's text into the edit field. The size text is
        // therefore written after it and wins; a row outside the list, such as -1, leaves the
        // selection alone.
        if (v.sizeRow >= 0 && v.sizeRow < ComboWordSize->count())
            ComboWordSize->setCurrentIndex(v.sizeRow);
        ComboWordSize->setEditText(v.size);
        // setText() moves the cursor to the end, so an equal text is left alone and the user can
        // go on typing in the middle of a name.
        if (TextWordFile->text() != v.wordFile)
            TextWordFile->setText(v.wordFile);
    }
    const bool style[3] = {v.bold, v.italic, v.underline};
    // Buttons 5 to 7 take their mark from style, so 6 reads style[1], italic. For 8 to 10 the
    // view's align holds the button number itself: with align 9 only button 9 is marked.
    for (int i = 5; i <= 10; ++i) {
        const QSignalBlocker b(opt_[size_t(i)]);
        opt_[size_t(i)]->setChecked(i <= 7 ? style[i - 5] : i == v.align);
    }
    for (size_t i = 0; i < SSCmdWordColor.size(); ++i)
        SSCmdWordColor[i]->setStyleSheet(colourSheet(v.colour[i]));
    SspSum->setText(v.sspSum);
}

} // namespace qm::editor::table
