/*
 * Builds the property page of the table or database editor and ties its widgets to the commands of
 * that window. The values live in cmdsWin(w_).props: the widgets hand their input to the command
 * functions, and refresh() copies props back into the widgets. The commands can also ask for a
 * refresh through the Props_Shown hook. Number boxes commit on Return and on losing the focus,
 * check boxes and buttons on a click.
 */
#include "editor/table/proppage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace qm::editor::table {

// One class serves both editors. The table gets the two SSCmdOk buttons, a fourth CheckNum box and
// open number boxes; for the database these parts are not made and the number boxes are disabled.
PropPage::PropPage(GridWin w, QWidget *parent) : QWidget(parent), w_(w)
{
    const bool table = w == GridWin::Table;
    auto *grid = new QGridLayout(this);
    for (size_t i = 0; i < LabelNum.size(); ++i)
        LabelNum[i] = new QLabel(this);
    grid->addWidget(LabelNum[0], 0, 0);
    grid->addWidget(LabelNum[1], 1, 0);
    for (int i = 0; i < 4; ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("TextNum_%1").arg(i));
        e->setEnabled(table);
        e->installEventFilter(this);
        // The box is looked up when the signal comes, not when it is connected, so it is enough
        // that TextNum is filled below. The refresh afterwards shows what props hold after the
        // commit.
        connect(e, &QLineEdit::returnPressed, this, [this, i] {
            TextNum_Commit(w_, int16_t(i), TextNum[size_t(i)]->text(), true);
            refresh();
        });
        // OK and Clear read what the boxes hold.
        connect(e, &QLineEdit::textEdited, this,
                [this, i](const QString &t) { cmdsWin(w_).props.textNum[size_t(i)] = t; });
        TextNum[size_t(i)] = e;
        // Two boxes to a row beside their label: box 3 goes to row 1, column 2.
        grid->addWidget(e, i / 2, 1 + i % 2);
    }
    if (table) {
        // Counted from 1, as the command expects the index; the buttons stand in rows 0 and 1.
        for (int i = 1; i <= 2; ++i) {
            auto *b = new QPushButton(this);
            b->setObjectName(QStringLiteral("SSCmdOk_%1").arg(i));
            connect(b, &QPushButton::clicked, this, [this, i] {
                SSCmdOk_Click(w_, int16_t(i));
                refresh();
            });
            SSCmdOk[size_t(i)] = b;
            grid->addWidget(b, i - 1, 3);
        }
    }
    // Frame f owns the check boxes f (show) and f + 2 (centre) and the label 2 + f. Frame 1 thus
    // has CheckHead 1 and 3 and LabelNum 3, and stands in row 3 of the page.
    for (int f = 0; f < 2; ++f) {
        auto *box = new QGroupBox(this);
        FrameTable[size_t(f)] = box;
        auto *g = new QGridLayout(box);
        auto *show = new QCheckBox(box);
        auto *centre = new QCheckBox(box);
        auto *num = new QLineEdit(box);
        auto *text = new QLineEdit(box);
        show->setObjectName(QStringLiteral("CheckHead_%1").arg(f));
        centre->setObjectName(QStringLiteral("CheckHead_%1").arg(f + 2));
        num->setObjectName(QStringLiteral("TextHeadNum_%1").arg(f));
        text->setObjectName(QStringLiteral("TextHead_%1").arg(f));
        CheckHead[size_t(f)] = show;
        CheckHead[size_t(f + 2)] = centre;
        TextHeadNum[size_t(f)] = num;
        TextHead[size_t(f)] = text;
        g->addWidget(show, 0, 0);
        // The label was made as a child of the page; adding it to this layout moves it into the
        // group box.
        g->addWidget(LabelNum[size_t(2 + f)], 0, 1);
        g->addWidget(num, 0, 2);
        g->addWidget(centre, 0, 3);
        g->addWidget(text, 1, 0, 1, 4);
        for (QWidget *c : {static_cast<QWidget *>(show), static_cast<QWidget *>(centre),
                           static_cast<QWidget *>(num), static_cast<QWidget *>(text)}) {
            // Marks the widget with its frame number, which eventFilter() reads to tell which
            // title has the focus.
            c->setProperty("titleFrame", f);
            c->installEventFilter(this);
        }
        // The clicked signal comes from the operator only, so setting the boxes in refresh()
        // doesn't run the command again.
        for (int i : {f, f + 2})
            connect(CheckHead[size_t(i)], &QCheckBox::clicked, this, [this, i](bool on) {
                CheckHead_Click(w_, int16_t(i), on);
                refresh();
            });
        connect(num, &QLineEdit::returnPressed, this, [this, f] {
            TextHeadNum_Commit(w_, int16_t(f), TextHeadNum[size_t(f)]->text());
            refresh();
        });
        // A table title is applied at each change of the text. A database title waits for Return
        // or, in eventFilter(), for the loss of the focus.
        if (table)
            connect(text, &QLineEdit::textChanged, this,
                    [this, f](const QString &t) { TextHead_Change(w_, int16_t(f), t); });
        else
            connect(text, &QLineEdit::returnPressed, this,
                    [this, f] { TextHead_Change(w_, int16_t(f), TextHead[size_t(f)]->text()); });
        grid->addWidget(box, 2 + f, 0, 1, 4);
    }
    for (int i = 0; i < 4; ++i) {
        if (i == 3 && !table)
            break;
        auto *c = new QCheckBox(this);
        c->setObjectName(QStringLiteral("CheckNum_%1").arg(i));
        if (i == 3)
            c->setText(QString::fromUtf8("数据库"));
        connect(c, &QCheckBox::clicked, this, [this, i](bool on) {
            CheckNum_Click(w_, int16_t(i), on);
            refresh();
        });
        CheckNum[size_t(i)] = c;
        // Two boxes to a row, each two columns wide: box 3 goes to row 5, column 2.
        grid->addWidget(c, 4 + i / 2, i % 2 * 2, 1, 2);
    }
    ComboNum = new QComboBox(this);
    ComboNum->setObjectName(QStringLiteral("ComboNum_0"));
    // The entries run from 0 without a gap, so an entry's index is also its value; the click below
    // and refresh() both rely on this.
    for (int i = 0; i <= Table_MaxGap; ++i)
        ComboNum->addItem(QString::number(i));
    connect(ComboNum, &QComboBox::activated, this, [this](int i) { ComboNum_Click(w_, int16_t(i)); });
    grid->addWidget(ComboNum, 6, 0);
    // The empty row below takes the spare height and keeps the parts together at the top.
    grid->setRowStretch(7, 1);

    // The widget may outlive the commands' state (the program ending): the
    // hook only ever reaches it while it exists.
    tableCmds().hooks.Props_Shown[size_t(w)] = [self = QPointer<PropPage>(this)] {
        if (self)
            self->refresh();
    };
    // Fills the new widgets at once, since the hook only runs when it is called later.
    refresh();
}

PropPage::~PropPage() = default;

// Watches the focus of the number boxes and of the widgets in the title frames. Events are passed
// on to the base class and not swallowed, so the widgets behave as usual.
bool PropPage::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        const QVariant f = o->property("titleFrame");
        // Testing for validity, not for the number, keeps frame 0 apart from a widget without the
        // mark, such as a TextNum box.
        if (f.isValid())
            TitleFrame_Focus(w_, int16_t(f.toInt()));
    } else if (e->type() == QEvent::FocusOut) {
        // A box left after Return is committed a second time with its text, so the commit has to
        // bear a repeat.
        for (int i = 0; i < 4; ++i)
            if (o == TextNum[size_t(i)])
                TextNum_Commit(w_, int16_t(i), TextNum[size_t(i)]->text());
        for (int i = 0; i < 2; ++i) {
            if (o == TextHeadNum[size_t(i)])
                TextHeadNum_Commit(w_, int16_t(i), TextHeadNum[size_t(i)]->text());
            // The table's title has already been applied while it was typed.
            if (o == TextHead[size_t(i)] && w_ == GridWin::Access)
                TextHead_Change(w_, int16_t(i), TextHead[size_t(i)]->text());
        }
    }
    return QWidget::eventFilter(o, e);
}

// Copies props into the widgets with their signals blocked; otherwise setting a table title here
// would call TextHead_Change as if it had been typed.
void PropPage::refresh()
{
    const PropView &v = cmdsWin(w_).props;
    auto setText = [](QLineEdit *e, const QString &t) {
        const QSignalBlocker b(e);
        // An equal text is left alone because setting it would move the cursor to the end while
        // the operator is typing.
        if (e->text() != t)
            e->setText(t);
    };
    for (size_t i = 0; i < 4; ++i)
        setText(TextNum[i], v.textNum[i]);
    for (size_t i = 0; i < 2; ++i) {
        setText(TextHead[i], v.textHead[i]);
        setText(TextHeadNum[i], v.textHeadNum[i]);
        // The title and its number are open or closed together; the frame's check boxes stay
        // usable.
        TextHead[i]->setEnabled(v.headEnabled[i]);
        TextHeadNum[i]->setEnabled(v.headEnabled[i]);
    }
    for (size_t i = 0; i < 4; ++i) {
        const QSignalBlocker b(CheckHead[i]);
        CheckHead[i]->setChecked(v.checkHead[i]);
        // The database page has no fourth box.
        if (CheckNum[i]) {
            const QSignalBlocker b2(CheckNum[i]);
            CheckNum[i]->setChecked(v.checkNum[i]);
        }
    }
    const QSignalBlocker b(ComboNum);
    ComboNum->setCurrentIndex(v.comboNum);
}

} // namespace qm::editor::table
