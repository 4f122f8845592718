/*
 * Builds the tab for table-text items and joins its controls to the TextSource_ functions. On the
 * way in, load() fetches a view of the item and fills the controls from it; on the way out, each
 * signal passes the user's edit on, and an answer that brings a list, an entry or a path is put
 * back into the controls. The larger fills run inside an Editor_LoadingScope, which keeps the
 * separator box from sending its own filling back as an edit. The page also hangs load() into the
 * shared source() state, so that code without a pointer to the page can refresh it.
 */
#include "editor/table/textsourcepage.h"

#include "editor/frame/itemframe.h"
#include "editor/table/source.h"
#include "services/lang.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::editor::table {

namespace {
QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}
} // namespace

TextSourcePage::TextSourcePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TextSourcePage"));
    FrameWork = new QGroupBox(this);
    auto *grid = new QGridLayout(FrameWork);
    for (int i = 0; i < 4; ++i) {
        CmdNo[size_t(i)] = new QToolButton(FrameWork);
        CmdNo[size_t(i)]->setObjectName(QStringLiteral("CmdNo%1").arg(i));
        TextNo[size_t(i)] = new QLineEdit(FrameWork);
        TextNo[size_t(i)]->setObjectName(QStringLiteral("TextNo%1").arg(i));
        LabNo[size_t(i)] = new QLabel(FrameWork);
    }
    ComboWork = new QComboBox(FrameWork);
    ComboWork->setObjectName(QStringLiteral("ComboWork"));
    ComboNo1 = new QComboBox(FrameWork);
    ComboNo1->setObjectName(QStringLiteral("ComboNo1"));
    // The three entries are suggestions; another separator can be typed.
    ComboNo1->setEditable(true);
    ComboNo1->addItems({QStringLiteral("|"), QStringLiteral(","), QStringLiteral(" ")});
    ListWork = new QListWidget(FrameWork);
    ListWork->setObjectName(QStringLiteral("ListWork"));

    grid->addWidget(TextNo[0], 0, 0, 1, 3);
    grid->addWidget(CmdNo[0], 0, 3);
    grid->addWidget(CmdNo[1], 0, 4);
    grid->addWidget(CmdNo[2], 0, 5);
    grid->addWidget(CmdNo[3], 0, 6);
    grid->addWidget(LabNo[0], 1, 0);
    grid->addWidget(ComboWork, 1, 1, 1, 2);
    grid->addWidget(LabNo[1], 2, 0);
    grid->addWidget(ComboNo1, 2, 1);
    grid->addWidget(TextNo[1], 2, 2);
    grid->addWidget(LabNo[2], 3, 0);
    grid->addWidget(TextNo[2], 3, 1);
    grid->addWidget(LabNo[3], 4, 0);
    grid->addWidget(TextNo[3], 4, 1);
    grid->addWidget(ListWork, 1, 3, 4, 4);
    auto *box = new QVBoxLayout(this);
    box->addWidget(FrameWork);
    box->addStretch(1);
    // Needs the widgets made above, and leaves ComboWork on its first entry.
    setTexts();

    // activated comes only from a choice by the user, so setCurrentIndex in load() and setTexts()
    // does not end up here.
    connect(ComboWork, &QComboBox::activated, this, [this](int i) {
        const TextSourceView v = TextSource_Mark(int16_t(i));
        showMark(v.fixedControls, v.separatorLabel);
    });
    connect(ComboNo1, &QComboBox::activated, this, [this] { TextSource_Separator(ComboNo1->currentText()); });
    // Typing in the box arrives here, but so does setEditText from load(). The loading check tells
    // the two apart.
    connect(ComboNo1, &QComboBox::editTextChanged, this, [](const QString &t) {
        if (!Editor_Loading())
            TextSource_Separator(t);
    });
    // textEdited is not sent for setText, so no loading check is needed here or for the other line
    // edits.
    connect(TextNo[0], &QLineEdit::textEdited, this, [](const QString &t) { TextSource_File(t); });
    connect(TextNo[1], &QLineEdit::textEdited, this, [](const QString &t) { TextSource_RecordLength(t); });
    // Waits for Return or the loss of focus: while "12" is being typed, the list is not rebuilt
    // for "1" first.
    connect(TextNo[2], &QLineEdit::editingFinished, this, [this] {
        if (const auto list = TextSource_FieldCount(TextNo[2]->text()))
            fillFields(*list);
    });
    connect(TextNo[3], &QLineEdit::textEdited, this, [this](const QString &t) {
        const int row = ListWork->currentRow();
        // The row is -1 when no field is chosen and is passed on as it is. The list item is
        // touched only when an entry comes back, so an entry may be returned only for a row that
        // exists.
        if (const auto entry = TextSource_FieldLength(row, t))
            ListWork->item(row)->setText(*entry);
    });
    // Sent for clicks only. Code that selects a row has to call chooseField itself, as fillFields
    // does.
    connect(ListWork, &QListWidget::itemClicked, this, [this] { chooseField(ListWork->currentRow()); });
    connect(CmdNo[0], &QToolButton::clicked, this, [this] {
        // setText sends no textEdited, so TextSource_File is not called for a chosen path; this
        // line only shows it.
        if (const auto path = TextSource_ChooseFile())
            TextNo[0]->setText(*path);
    });
    connect(CmdNo[1], &QToolButton::clicked, this, [this] { TextSource_View(TextNo[0]->text()); });
    connect(CmdNo[2], &QToolButton::clicked, this, [] { TextSource_Help(); });
    connect(CmdNo[3], &QToolButton::clicked, this, [] { TextSource_Preview(); });
    // There is one slot, so the page built last is the one refreshed.
    source().Text_PageRefresh = [this] { load(); };
}

// The hook holds this; left in place, a later refresh would call load() on a destroyed page.
TextSourcePage::~TextSourcePage()
{
    source().Text_PageRefresh = nullptr;
}

void TextSourcePage::setTexts()
{
    const Editor_LoadingScope loading;
    FrameWork->setTitle(text(1472));
    CmdNo[0]->setToolTip(text(703));
    CmdNo[1]->setToolTip(text(729));
    CmdNo[2]->setToolTip(text(714));
    CmdNo[3]->setToolTip(text(531));
    CmdNo[0]->setText(QStringLiteral("..."));
    CmdNo[1]->setText(text(729));
    CmdNo[2]->setText(QStringLiteral("?"));
    CmdNo[3]->setText(text(531));
    LabNo[0]->setText(text(1475));
    LabNo[2]->setText(text(1476));
    LabNo[3]->setText(text(1477));
    ListWork->setToolTip(text(1478));
    // Clearing the box loses the choice, so it is kept across the refill: entry 2 stays entry 2 in
    // the new language. On the first call the box is empty, the index is -1 and entry 0 is taken.
    const int mark = ComboWork->currentIndex();
    ComboWork->clear();
    ComboWork->addItems({text(1460), text(1461), text(1462)});
    ComboWork->setCurrentIndex(mark < 0 ? 0 : mark);
    // Comes after the choice is restored, because the label's text depends on the record mark.
    LabNo[1]->setText(text(qm::TableText_SeparatorLabel(int16_t(ComboWork->currentIndex()))));
}

void TextSourcePage::load()
{
    const TextSourceView v = TextSource_Load();
    const Editor_LoadingScope loading;
    TextNo[0]->setText(v.tab.file);
    // This one does send editTextChanged; without the scope above, the loaded value would go back
    // as an edit.
    ComboNo1->setEditText(v.tab.separator);
    TextNo[1]->setText(v.tab.recordLength);
    TextNo[2]->setText(v.tab.fieldCount);
    TextNo[3]->setText(v.tab.fieldLength);
    ListWork->clear();
    ListWork->addItems(v.tab.fields);
    // A negative number leaves the freshly filled list without a chosen row.
    if (v.tab.chosenField >= 0)
        ListWork->setCurrentRow(v.tab.chosenField);
    ComboWork->setCurrentIndex(v.tab.recordMark);
    // setCurrentIndex does not send activated, so the visibility has to be brought in line here.
    showMark(v.fixedControls, v.separatorLabel);
}

// Switches between the separator box and the fixed-length controls, which are never shown
// together. ComboNo1 and TextNo[1] sit side by side in one grid row and share LabNo[1], which
// stays visible and only changes its text.
void TextSourcePage::showMark(bool fixedControls, int separatorLabel)
{
    LabNo[1]->setText(text(separatorLabel));
    ComboNo1->setVisible(!fixedControls);
    for (QWidget *w : {static_cast<QWidget *>(TextNo[1]), static_cast<QWidget *>(LabNo[2]),
                       static_cast<QWidget *>(TextNo[2]), static_cast<QWidget *>(LabNo[3]),
                       static_cast<QWidget *>(TextNo[3]), static_cast<QWidget *>(ListWork)})
        w->setVisible(fixedControls);
}

void TextSourcePage::fillFields(const QStringList &fields)
{
    {
        const Editor_LoadingScope loading;
        ListWork->clear();
        ListWork->addItems(fields);
    }
    // The loading scope has ended by now, so the first field is chosen just as a click would do
    // it. With an empty list the length box keeps its old text.
    if (!fields.isEmpty()) {
        ListWork->setCurrentRow(0);
        chooseField(0);
    }
}

void TextSourcePage::chooseField(int row)
{
    // No current row, nothing to show.
    if (row < 0)
        return;
    const QString length = TextSource_ChosenLength(row);
    const Editor_LoadingScope loading;
    TextNo[3]->setText(length);
}

} // namespace qm::editor::table
