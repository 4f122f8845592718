/*
 * Builds the database tab and turns each user action into a call of a DbSource_ function for its
 * window. The page holds widgets but no values: the state stands in the DbTab that DbSource_Tab
 * returns, and refresh() copies it back into the controls. Commands such as open, choose or run go
 * through after(), which refreshes the tab and then the grid, while typing and ticking go straight
 * to the state without it. Filling the controls raises some of the same signals as the user does,
 * so refresh() works inside a loading scope that the handlers of the field list and the query box
 * check.
 */
#include "editor/table/dbsourcepage.h"

#include "editor/frame/itemframe.h"
#include "editor/table/source.h"
#include "services/lang.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::editor::table {

namespace {
QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}
// Command numbers by position in ToolbarData: the third button, index 2, sends 5. The order must
// match the captions given in setTexts().
constexpr std::array<int, 4> Toolbar_Buttons{1, 2, 5, 7};
} // namespace

// Widgets, layout and captions are finished before the signals are connected, so none of the
// set-up calls reaches a handler. The tab's values appear with the first load() or refresh().
DbSourcePage::DbSourcePage(GridWin win, QWidget *parent) : QWidget(parent), win_(win)
{
    setObjectName(QStringLiteral("DbSourcePage"));
    FrameList = new QGroupBox(this);
    TextFilePlay = new QLineEdit(FrameList);
    TextFilePlay->setObjectName(QStringLiteral("TextFilePlay"));
    TextPassword = new QLineEdit(FrameList);
    TextPassword->setObjectName(QStringLiteral("TextPassword"));
    TextPassword->setEchoMode(QLineEdit::Password);
    SSCmdFilePlay = new QPushButton(FrameList);
    SSCmdFilePlay->setObjectName(QStringLiteral("SSCmdFilePlay"));
    for (int i = 0; i < 2; ++i) {
        OptPlay[size_t(i)] = new QRadioButton(FrameList);
        OptPlay[size_t(i)]->setObjectName(QStringLiteral("OptPlay%1").arg(i));
    }
    OptPlay[0]->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        CmdPlay[size_t(i)] = new QPushButton(FrameList);
        CmdPlay[size_t(i)]->setObjectName(QStringLiteral("CmdPlay%1").arg(i));
    }
    // Label 0 stands before the database list, 1 before the query tool bar and 2 before the
    // password box.
    for (auto &l : labels_)
        l = new QLabel(FrameList);
    ComboPlay = new QComboBox(FrameList);
    ComboPlay->setObjectName(QStringLiteral("ComboPlay"));
    ListPlay = new QListWidget(FrameList);
    ListPlay->setObjectName(QStringLiteral("ListPlay"));
    RichTextPlay = new QPlainTextEdit(FrameList);
    RichTextPlay->setObjectName(QStringLiteral("RichTextPlay"));
    // One row of its own for each group of controls, each at the size its
    // caption needs (rows that shared columns squeezed the captions).
    const auto row = [](std::initializer_list<QWidget *> ws, QWidget *stretch = nullptr) {
        // Has no parent yet; addLayout on the column below takes ownership of it.
        auto *r = new QHBoxLayout;
        r->setSpacing(4);
        for (QWidget *w : ws) {
            // The Minimum policy makes the size hint the smallest width, so a caption is not cut
            // off. The stretching widget keeps its own policy and may shrink.
            if (w != stretch)
                w->setSizePolicy(QSizePolicy::Minimum, w->sizePolicy().verticalPolicy());
            r->addWidget(w, w == stretch ? 1 : 0);
        }
        // With no stretching widget, an empty stretch takes the spare width and the controls stay
        // together at the left.
        if (!stretch)
            r->addStretch(1);
        return r;
    };
    for (size_t i = 0; i < ToolbarData.size(); ++i) {
        ToolbarData[i] = new QToolButton(FrameList);
        ToolbarData[i]->setObjectName(QStringLiteral("ToolbarData%1").arg(Toolbar_Buttons[i]));
    }
    SSpPageNo = new QLabel(FrameList);
    SSpPageNo->setObjectName(QStringLiteral("SSpPageNo"));
    ListPlay->setMinimumHeight(48);
    RichTextPlay->setMinimumHeight(44);

    auto *grid = new QVBoxLayout(FrameList);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setSpacing(3);
    grid->addLayout(row({OptPlay[0], OptPlay[1], labels_[2], TextPassword}, TextPassword));
    grid->addLayout(row({TextFilePlay, SSCmdFilePlay}, TextFilePlay));
    grid->addLayout(row({CmdPlay[0], CmdPlay[1], CmdPlay[2]}));
    grid->addLayout(row({labels_[0], ComboPlay}, ComboPlay));
    // The field list and the query box both have stretch 1 and share the spare height equally.
    grid->addWidget(ListPlay, 1);
    grid->addLayout(
        row({labels_[1], ToolbarData[0], ToolbarData[1], ToolbarData[2], ToolbarData[3], SSpPageNo}));
    grid->addWidget(RichTextPlay, 1);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->addWidget(FrameList);
    setTexts();

    // textEdited is raised by typing but not by setText, so the masked text that refresh() puts in
    // does not come back as an edit. There is no refresh here, as it would replace the text under
    // the cursor.
    connect(TextFilePlay, &QLineEdit::textEdited, this,
            [this](const QString &shown) { DbSource_ConnectEdited(win_, shown); });
    // The box shows its password masked again once it is left.
    connect(TextFilePlay, &QLineEdit::editingFinished, this, [this] { refresh(); });
    // Updates just the connection box. A full refresh() would clear the password box after the
    // first character typed.
    connect(TextPassword, &QLineEdit::textEdited, this, [this](const QString &pw) {
        DbSource_Password(win_, pw);
        const Editor_LoadingScope loading;
        TextFilePlay->setText(qm::Data_ConnectShown(DbSource_Tab(win_)));
    });
    connect(TextPassword, &QLineEdit::returnPressed, this, [this] {
        DbSource_Open(win_);
        after();
    });
    connect(TextFilePlay, &QLineEdit::returnPressed, this, [this] {
        DbSource_Open(win_);
        after();
    });
    // clicked is raised by the user but not by setChecked, so refresh() can select a button
    // without running the option.
    for (int i = 0; i < 2; ++i)
        connect(OptPlay[size_t(i)], &QRadioButton::clicked, this,
                [this, i] { DbSource_Option(win_, int16_t(i)); });
    connect(SSCmdFilePlay, &QPushButton::clicked, this, [this] {
        DbSource_Choose(win_);
        after();
    });
    for (int i = 0; i < 3; ++i)
        connect(CmdPlay[size_t(i)], &QPushButton::clicked, this, [this, i] {
            DbSource_Command(win_, int16_t(i));
            after();
        });
    // activated reports a choice by the user, even of the entry already shown, and is not raised
    // by the setCurrentIndex in refresh().
    connect(ComboPlay, &QComboBox::activated, this, [this](int i) {
        DbSource_Table(win_, i);
        after();
    });
    // itemChanged is also raised when refresh() sets flags and check states, so the loading test
    // is needed to keep those from being stored as ticks.
    connect(ListPlay, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) {
        if (!Editor_Loading())
            DbSource_Tick(win_, ListPlay->row(it), it->checkState() == Qt::Checked);
    });
    connect(RichTextPlay, &QPlainTextEdit::textChanged, this, [this] {
        if (!Editor_Loading())
            DbSource_Query(win_, RichTextPlay->toPlainText());
    });
    // i is captured by value, as the loop variable is gone by the time a button is clicked.
    for (size_t i = 0; i < ToolbarData.size(); ++i)
        connect(ToolbarData[i], &QToolButton::clicked, this, [this, i] {
            DbSource_Toolbar(win_, Toolbar_Buttons[i]);
            after();
        });
    // Lets code outside the page have it shown again. The function captures this, so it must not
    // outlive the page.
    source().Db_PageRefresh[size_t(win_)] = [this] { refresh(); };
}

// Empties the slot, which would otherwise hold a call into a destroyed page.
DbSourcePage::~DbSourcePage()
{
    source().Db_PageRefresh[size_t(win_)] = nullptr;
}

void DbSourcePage::setTexts()
{
    OptPlay[0]->setText(text(1656));
    OptPlay[1]->setText(text(1657));
    SSCmdFilePlay->setText(text(1658));
    CmdPlay[0]->setText(text(1660));
    CmdPlay[1]->setText(text(1668));
    CmdPlay[2]->setText(text(1659));
    labels_[0]->setText(text(1661));
    labels_[1]->setText(text(1662));
    labels_[2]->setText(text(30649));
    ToolbarData[0]->setText(text(1664));
    ToolbarData[1]->setText(text(1665));
    ToolbarData[2]->setText(text(1666));
    ToolbarData[3]->setText(text(1667));
    // The page panel gets a tool tip here; its text is a value of the tab and comes from
    // refresh().
    SSpPageNo->setToolTip(text(1663));
}

void DbSourcePage::load()
{
    DbSource_Load(win_);
    refresh();
}

void DbSourcePage::refresh()
{
    // The loading scope lasts until the end of the function. Without it, clearing and refilling
    // the field list and query box would send half-filled values back through DbSource_Tick and
    // DbSource_Query.
    const qm::DbTab &tab = DbSource_Tab(win_);
    const Editor_LoadingScope loading;
    FrameList->setTitle(tab.FrameList);
    TextFilePlay->setText(qm::Data_ConnectShown(tab));
    // The password is not shown again after any refresh, so an empty box does not mean that the
    // connection has none.
    TextPassword->clear();
    // Any value but 1 selects the first button. Both share one parent, so checking one unchecks
    // the other.
    OptPlay[size_t(tab.OptPlay == 1 ? 1 : 0)]->setChecked(true);
    ComboPlay->clear();
    ComboPlay->addItems(tab.ComboPlay);
    // Set after the entries are added, since an empty list cannot hold an index; -1 shows no
    // choice.
    ComboPlay->setCurrentIndex(tab.ComboIndex);
    ListPlay->clear();
    for (int i = 0; i < tab.ListPlay.size(); ++i) {
        // Constructing the item with ListPlay appends it and hands over ownership, so clear()
        // deletes it.
        auto *it = new QListWidgetItem(tab.ListPlay[i], ListPlay);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // The ticks may be fewer than the fields: with 5 fields and 3 ticks, the last two show
        // unticked.
        const bool ticked = size_t(i) < tab.ListTicks.size() && tab.ListTicks[size_t(i)];
        it->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // setPlainText moves the cursor to the start and drops the undo history, so unchanged text is
    // left alone.
    if (RichTextPlay->toPlainText() != tab.RichTextPlay)
        RichTextPlay->setPlainText(tab.RichTextPlay);
    SSpPageNo->setText(tab.SSpPageNo);
}

void DbSourcePage::after()
{
    refresh();
    if (const auto &redraw = tableEdit().hooks.Grid_Refresh)
        redraw(win_);
}

} // namespace qm::editor::table
