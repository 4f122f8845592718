/*
 * Builds a tool window of three option pages by hand and keeps it in step with a state object held
 * elsewhere. User actions leave through edit(), which passes control, index, event and value to
 * OptMode_Edit; results come back when View_Show copies the view of optMode() onto the widgets.
 * The flag applying_ separates the two directions: while texts or values are being written, the
 * signals this causes are dropped. StatusBarList_Info loads the texts of the current language, and
 * Captions_Layout then places controls by the measured width of their captions, so it has to run
 * after a change of texts or visibility.
 */
#include "editor/tree/optmode.h"

#include "services/lang.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

using qm::editor::OptCtl;
using qm::editor::OptEvent;
using qm::editor::OptModeView;

namespace {

constexpr int kCaptionHeight = 20; // the tool-window caption strip, in pixels

// Fifteen twips make one pixel, rounded to the nearest: 330 twips give 22 pixels, 1000 give 67.
// The code that stores positions multiplies by the same 15, so whole pixels survive the way there
// and back.
int pixels(int32_t twips)
{
    return int(std::lround(double(twips) / 15.0));
}

// A colour value in blue-green-red order as the face of a button; none (1)
// shows the button's own face.
void setFace(QToolButton *b, int32_t value)
{
    // Because 1 is taken as the mark for no colour, the nearly black colour with that value cannot
    // be shown.
    if (value == 1) {
        b->setStyleSheet(QString());
        b->setText(QStringLiteral("-"));
        return;
    }
    // The lowest byte is red: 0x0000FF becomes QColor(255, 0, 0), and c.name() writes it as
    // #ff0000 for the style sheet.
    const QColor c(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    b->setText(QString());
    b->setStyleSheet(
        QStringLiteral("QToolButton { background-color: %1; border: 1px solid gray; }").arg(c.name()));
}

// Writes only a differing text, since setText puts the cursor at the end and drops the selection
// even when the text is the same. That would disturb someone typing while the view is refreshed.
void setTextIfOther(QLineEdit *e, const QString &t)
{
    if (e->text() != t)
        e->setText(t);
}

// For editable boxes only: setEditText writes to the box's line edit and does not need the text to
// be in the list.
void setComboText(QComboBox *c, const QString &t)
{
    if (c->currentText() != t)
        c->setEditText(t);
}

// A caption written for two places ("times           seconds" beside two
// boxes): the words before the first run of blanks and those after it; a
// caption without such a run is one part.
std::pair<QString, QString> captionParts(const QString &t)
{
    // Two blanks in a row mark the gap, so single blanks inside a phrase do not split it. The
    // example above gives "times" and "seconds"; a caption that begins with two blanks gives an
    // empty first part.
    const qsizetype gap = t.indexOf(QLatin1String("  "));
    if (gap < 0)
        return {t.trimmed(), QString()};
    return {t.left(gap).trimmed(), t.mid(gap).trimmed()};
}

// The width a control needs to show its caption whole.
int need(const QWidget *w)
{
    return w->sizeHint().width();
}

// A caption that must stay on its button: elided to the button's width when
// it is longer, the whole caption then in the tool tip.
void setFitted(QToolButton *b, const QString &caption, const QString &tip)
{
    // Eight pixels are kept back for the button's border and padding: a button 60 wide leaves 52
    // for text. The width is read here, so the button must have its final geometry before the
    // call.
    const int room = b->width() - 8;
    const QString shown = b->fontMetrics().horizontalAdvance(caption) <= room
                              ? caption
                              : b->fontMetrics().elidedText(caption, Qt::ElideRight, room);
    if (b->text() != shown)
        b->setText(shown);
    // With the caption whole on the button, the caller's tip is shown; once elided, the caption
    // takes the tip's place.
    b->setToolTip(shown == caption ? tip : caption);
}

} // namespace

// The order matters: build() creates the widgets, StatusBarList_Info() fills their texts and
// lists, and PageMode_Show() then selects values in those lists and places the window.
QM_Opt_Mode::QM_Opt_Mode(QWidget *workspace) : QFrame(workspace)
{
    setObjectName(QStringLiteral("QM_Opt_Mode"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    build();
    // Form_Load: texts and lists, the arrangement, the title box's font.
    StatusBarList_Info();
    PageMode_Show();
    if (const QString &name = qm::lang().Sys_FontName; !name.isEmpty())
        textPageNo_->setFont(QFont(name));
    qm::editor::optMode().Win_TextEdited = 0;
    // Two callbacks are registered, one that reloads texts and one that refreshes the values. Both
    // capture this, so the registration must not outlast the object.
    qm::QM_ProPlay_Window_Register(
        this, QStringLiteral("QM_Opt_Mode"), [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
}

QM_Opt_Mode::~QM_Opt_Mode()
{
    // Removes the callbacks that capture this before the members they use are destroyed.
    qm::QM_ProPlay_Window_Unregister(this);
}

// Makes a bare box; the caller names it and connects its signals. The name matters, as texts are
// looked up by the same names.
QComboBox *QM_Opt_Mode::combo(QWidget *parent, const QRect &place, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setEditable(editable);
    c->setMaxVisibleItems(20);
    c->setGeometry(place);
    return c;
}

// The one way from the widgets to the editing code. The index tells apart controls of the same
// kind, and the value carries text, a list position or "1"/"0" where the event has one.
void QM_Opt_Mode::edit(OptCtl c, int16_t i, OptEvent e, const QString &value)
{
    // Signals such as currentTextChanged and timeChanged also fire when code sets a value. Without
    // this test a refresh of the view would come back as user edits.
    if (applying_)
        return;
    qm::editor::OptMode_Edit(c, i, e, value);
}

void QM_Opt_Mode::build()
{
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Caption"));
    // Lets eventFilter() see the mouse on the caption strip, which is a plain label and has no
    // dragging of its own.
    title_->installEventFilter(this);
    title_->setStyleSheet(
        QStringLiteral("QLabel { background: palette(highlight); color: palette(highlighted-text); "
                       "padding-left: 4px; font-weight: bold; }"));
    closeBox_ = new QToolButton(this);
    closeBox_->setObjectName(QStringLiteral("CloseBox"));
    closeBox_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeBox_->setAutoRaise(true);
    // Mode 0 hides the window and keeps the object, so it can be shown again with its widgets
    // intact.
    connect(closeBox_, &QToolButton::clicked, this, [this] { Form_QueryUnload(0); });

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Client"));

    toolbarPlay_ = new QToolBar(client_);
    toolbarPlay_->setObjectName(QStringLiteral("ToolbarPlay"));
    toolbarPlay_->setIconSize(QSize(16, 16));
    // Indexed by button number less one. The fourth entry only keeps the numbering straight,
    // because button 4 becomes a separator.
    const QStyle::StandardPixmap icons[8] = {QStyle::SP_MediaPlay,
                                             QStyle::SP_MediaSeekForward,
                                             QStyle::SP_MediaStop,
                                             QStyle::SP_CustomBase,
                                             QStyle::SP_DialogApplyButton,
                                             QStyle::SP_FileDialogInfoView,
                                             QStyle::SP_FileDialogDetailedView,
                                             QStyle::SP_DialogHelpButton};
    for (int b = 1; b <= 8; ++b) {
        if (b == 4) {
            toolbarPlay_->addSeparator();
            continue;
        }
        QAction *a = toolbarPlay_->addAction(style()->standardIcon(icons[b - 1]), QString());
        // The object name is also the key of the tool tip text, and View_Show finds button 6 by it
        // to change its icon.
        a->setObjectName(QStringLiteral("ToolbarPlay%1").arg(b));
        connect(a, &QAction::triggered, this,
                [this, b] { edit(OptCtl::ToolbarPlay, int16_t(b), OptEvent::Click); });
        if (b == 8) {
            auto *menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("ToolbarPlay8Menu"));
            for (int n = 1; n <= 3; ++n) {
                QAction *m = menu->addAction(QString());
                m->setObjectName(QStringLiteral("ToolbarPlay8_%1").arg(n));
                // Menu entries report 11 to 13, which keeps them apart from the buttons' own
                // numbers 1 to 8 under the same control.
                connect(m, &QAction::triggered, this,
                        [this, n] { edit(OptCtl::ToolbarPlay, int16_t(10 + n), OptEvent::Click); });
            }
            a->setMenu(menu);
            // With MenuButtonPopup a click on the face still triggers the action, and only the
            // arrow beside it opens the menu.
            if (auto *tb = qobject_cast<QToolButton *>(toolbarPlay_->widgetForAction(a)))
                tb->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }

    for (int i = 0; i < 3; ++i) {
        frames_[size_t(i)] = new QGroupBox(client_);
        frames_[size_t(i)]->setObjectName(QStringLiteral("FramePage%1").arg(i));
        frames_[size_t(i)]->setStyleSheet(
            QStringLiteral("QGroupBox { font-weight: bold; } QGroupBox::title { color: #0000C0; }"));
        // A starting place; View_Show sets the geometry and visibility of the frames from the
        // view.
        frames_[size_t(i)]->setGeometry(4, 24, 220, 176);
    }
    // The page builders below fill the slots, each making the labels of its own frame. Until then
    // null marks a label not yet made, which setLabel() tests for.
    for (int i = 0; i < int(labels_.size()); ++i)
        labels_[size_t(i)] = nullptr;
    buildPage(frames_[0]);
    buildWindow(frames_[1]);
    buildMove(frames_[2]);

    sspPage_ = new QWidget(client_);
    sspPage_->setObjectName(QStringLiteral("SspPage"));
    sspPage_->setGeometry(0, 200, 193, 33);
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(sspPage_);
        b->setObjectName(QStringLiteral("OptPage%1").arg(i));
        b->setCheckable(true);
        // Exclusive among the buttons of the same parent, so pressing one releases the others.
        b->setAutoExclusive(true);
        b->setGeometry(4 + i * 63, 4, 60, 25);
        // Unlike toggled, clicked is not emitted by setChecked, so showing the current page does
        // not report a click.
        connect(b, &QPushButton::clicked, this,
                [this, i] { edit(OptCtl::OptPage, int16_t(i), OptEvent::Click); });
        optPage_[size_t(i)] = b;
    }
}

// Fills the first frame. The rectangles here are starting places for the most part:
// Captions_Layout moves the controls once the captions are known.
void QM_Opt_Mode::buildPage(QGroupBox *f)
{
    // The number is both the slot in labels_ and the end of the object name, so setLabel() and the
    // text lookup reach the same label.
    auto label = [&](int n, QWidget *parent, const QRect &r) {
        labels_[size_t(n)] = new QLabel(parent);
        labels_[size_t(n)]->setObjectName(QStringLiteral("LabelNo%1").arg(n));
        labels_[size_t(n)]->setGeometry(r);
        return labels_[size_t(n)];
    };
    label(0, f, QRect(8, 20, 50, 18));
    textPageNo_ = new QLineEdit(f);
    textPageNo_->setObjectName(QStringLiteral("TextPageNo0"));
    textPageNo_->setGeometry(60, 18, 152, 20);
    connect(textPageNo_, &QLineEdit::textChanged, this,
            [this](const QString &t) { edit(OptCtl::TextPageNo, 0, OptEvent::Change, t); });

    // Both boxes lie at the same place, one for the play options and one for the times; View_Show
    // sets which is visible from the view.
    for (int g = 0; g < 2; ++g) {
        auto *box = new QFrame(f);
        box->setObjectName(QStringLiteral("FrameNo%1").arg(g));
        box->setFrameShape(QFrame::StyledPanel);
        box->setGeometry(6, 42, 208, 68);
        frameNo_[size_t(g)] = box;
    }
    QFrame *play = frameNo_[0];
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(play);
        r->setObjectName(QStringLiteral("OptPageNo%1").arg(i));
        r->setGeometry(6 + i * 68, 6, 66, 20);
        // Radio buttons with the same parent exclude each other, so no button group is needed.
        connect(r, &QRadioButton::clicked, this,
                [this, i] { edit(OptCtl::OptPageNo, int16_t(i), OptEvent::Click); });
        optPageNo_[size_t(i)] = r;
    }
    comboPageNo_[0] = combo(play, QRect(6, 32, 56, 22), true);
    comboPageNo_[1] = combo(play, QRect(104, 32, 56, 22), true);
    comboPageNo_[2] = combo(play, comboPageNo_[0]->geometry(), true); // shares the count's place
    label(1, play, QRect(60, 34, 40, 18));
    // Holds the second half of caption 1, split off by setLabel(). It has no geometry yet;
    // Captions_Layout places it behind the seconds box.
    second_[0] = new QLabel(play);
    second_[0]->setObjectName(QStringLiteral("LabelNo1Second"));

    QFrame *insert = frameNo_[1];
    label(10, insert, QRect(6, 6, 70, 18));
    label(11, insert, QRect(6, 32, 70, 18));
    label(2, insert, QRect(6, 58, 70, 18));
    for (int i = 0; i < 2; ++i) {
        auto *t = new QTimeEdit(insert);
        t->setObjectName(QStringLiteral("DTPickerNo%1").arg(i));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        t->setGeometry(80, 4 + i * 26, 100, 22);
        // The time travels as text in the format the control displays, for instance "08:30:00".
        // Setting the time from code fires this signal too, and edit() drops it while applying_ is
        // set.
        connect(t, &QTimeEdit::timeChanged, this, [this, i](QTime v) {
            edit(OptCtl::DTPickerNo, int16_t(i), OptEvent::Change, v.toString(QStringLiteral("HH:mm:ss")));
        });
        dtPicker_[size_t(i)] = t;
    }
    comboPageNo_[3] = combo(insert, QRect(80, 56, 60, 22), true);
    for (int i = 0; i < 4; ++i) {
        comboPageNo_[size_t(i)]->setObjectName(QStringLiteral("ComboPageNo%1").arg(i));
        // One signal covers both typing and a choice from the list, so the editing code receives
        // partly typed numbers as well.
        connect(comboPageNo_[size_t(i)], &QComboBox::currentTextChanged, this,
                [this, i](const QString &t) { edit(OptCtl::ComboPageNo, int16_t(i), OptEvent::Change, t); });
    }

    for (int i = 0; i < 2; ++i) {
        auto *c = new QCheckBox(f);
        c->setObjectName(QStringLiteral("SSCheckPageNo%1").arg(i));
        c->setGeometry(8 + i * 104, 130, 102, 20);
        connect(c, &QCheckBox::clicked, this, [this, i](bool on) {
            edit(OptCtl::SSCheckPageNo, int16_t(i), OptEvent::Click,
                 on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        checkPageNo_[size_t(i)] = c;
    }
    label(9, f, QRect(8, 154, 96, 18));
    comboWin_[2] = combo(f, QRect(110, 152, 100, 22), false);
    comboWin_[2]->setObjectName(QStringLiteral("ComboWin2"));
    // activated fires only when the user chooses, not when the list is refilled or the index set.
    // The position is sent rather than the item's text, which does not tell equal items apart.
    connect(comboWin_[2], &QComboBox::activated, this,
            [this](int pos) { edit(OptCtl::ComboWin, 2, OptEvent::Pick, QString::number(pos)); });
}

// Fills the second frame: four number boxes with arrows, two mode buttons, and the border, colour
// and picture controls. Check box 1 is not made here but in buildMove(), as it lies in that
// frame's bar.
void QM_Opt_Mode::buildWindow(QGroupBox *f)
{
    auto label = [&](int n, const QRect &r) {
        labels_[size_t(n)] = new QLabel(f);
        labels_[size_t(n)]->setObjectName(QStringLiteral("LabelNo%1").arg(n));
        labels_[size_t(n)]->setGeometry(r);
    };
    label(4, QRect(8, 16, 80, 16));
    label(5, QRect(8, 56, 80, 16));
    // The right halves of captions 4 and 5, in slots 1 and 2 of second_; slot 0 belongs to caption
    // 1.
    for (int k = 1; k <= 2; ++k) {
        second_[size_t(k)] = new QLabel(f);
        second_[size_t(k)]->setObjectName(QStringLiteral("LabelNo%1Second").arg(k + 3));
        second_[size_t(k)]->setGeometry(90, k == 1 ? 16 : 56, 92, 16);
    }
    for (int i = 0; i < 4; ++i) {
        // Two columns 82 apart and two rows 40 apart: box 3 lands at x = 8 + 82 = 90 and y = 32 +
        // 40 = 72.
        const int x = 8 + (i % 2) * 82, y = 32 + (i / 2) * 40;
        auto *e = new QLineEdit(f);
        e->setObjectName(QStringLiteral("TextWin%1").arg(i));
        e->setMaxLength(4);
        e->setGeometry(x, y, 52, 20);
        // textEdited reports only what the user types, so values written by code do not arrive as
        // changes.
        connect(e, &QLineEdit::textEdited, this,
                [this, i](const QString &t) { edit(OptCtl::TextWin, int16_t(i), OptEvent::Change, t); });
        // Sent on Return or when the box loses the focus, so the editing code can tell a finished
        // entry from one still being typed.
        connect(e, &QLineEdit::editingFinished, this,
                [this, i] { edit(OptCtl::TextWin, int16_t(i), OptEvent::Commit); });
        textWin_[size_t(i)] = e;
        for (int up = 0; up < 2; ++up) {
            auto *s = new QToolButton(f);
            s->setObjectName(
                QStringLiteral("SpinWin%1%2").arg(i).arg(up ? QStringLiteral("Up") : QStringLiteral("Down")));
            s->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            s->setGeometry(x + 52, y + (up ? 0 : 10), 16, 10);
            connect(s, &QToolButton::clicked, this,
                    [this, i, up] { edit(OptCtl::SpinWin, int16_t(i), up ? OptEvent::Up : OptEvent::Down); });
            // Two slots to a box, down before up: the up arrow of box 2 is at 2 * 2 + 1 = 5.
            // StatusBarList_Info relies on this order for the tips.
            spin_[size_t(i * 2 + up)] = s;
        }
    }
    for (int m = 0; m < 2; ++m) {
        auto *b = new QToolButton(f);
        b->setObjectName(QStringLiteral("CmdMode%1").arg(m + 2));
        b->setIcon(style()->standardIcon(m == 0 ? QStyle::SP_ArrowRight : QStyle::SP_TitleBarMaxButton));
        b->setGeometry(184, 30 + m * 40, 28, 24);
        // The buttons report 2 and 3 although their slots are 0 and 1; the object names and the
        // text keys use 2 and 3 too.
        connect(b, &QToolButton::clicked, this,
                [this, m] { edit(OptCtl::CmdMode, int16_t(m + 2), OptEvent::Click); });
        cmdMode_[size_t(m)] = b;
    }
    // Boxes 0 and 1 hold fixed lists and report a position; boxes 3 and 4 are editable and report
    // their text. Box 2 is on the first page.
    comboWin_[0] = combo(f, QRect(8, 98, 70, 22), false);
    comboWin_[4] = combo(f, QRect(110, 98, 46, 22), true);
    comboWin_[1] = combo(f, QRect(148, 124, 66, 22), false);
    comboWin_[3] = combo(f, QRect(8, 150, 60, 22), true);
    for (int i : {0, 1, 3, 4})
        comboWin_[size_t(i)]->setObjectName(QStringLiteral("ComboWin%1").arg(i));
    for (int i : {0, 1})
        connect(comboWin_[size_t(i)], &QComboBox::activated, this, [this, i](int pos) {
            edit(OptCtl::ComboWin, int16_t(i), OptEvent::Pick, QString::number(pos));
        });
    for (int i : {3, 4})
        connect(comboWin_[size_t(i)], &QComboBox::currentTextChanged, this,
                [this, i](const QString &t) { edit(OptCtl::ComboWin, int16_t(i), OptEvent::Change, t); });
    for (int i = 0; i < 2; ++i) {
        auto *b = new QToolButton(f);
        b->setObjectName(QStringLiteral("CmdWinColor%1").arg(i));
        b->setGeometry(i == 0 ? QRect(82, 98, 24, 22) : QRect(8, 124, 24, 22));
        connect(b, &QToolButton::clicked, this,
                [this, i] { edit(OptCtl::CmdWinColor, int16_t(i), OptEvent::Click); });
        cmdWinColor_[size_t(i)] = b;
    }
    cmdPic_ = new QToolButton(f);
    cmdPic_->setObjectName(QStringLiteral("SSCmdPic"));
    cmdPic_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdPic_->setGeometry(36, 124, 24, 22);
    connect(cmdPic_, &QToolButton::clicked, this, [this] { edit(OptCtl::SSCmdPic, 0, OptEvent::Click); });
    sspWinPic_ = new QLabel(f);
    sspWinPic_->setObjectName(QStringLiteral("SspWinPic"));
    sspWinPic_->setGeometry(64, 126, 82, 18);
    sspWinPic_->setFrameShape(QFrame::StyledPanel);
    checkWin_[2] = new QCheckBox(f);
    checkWin_[2]->setGeometry(162, 100, 52, 20);
    // Made after box 2 and stored by number, so the order of creation does not matter to the loop
    // that connects them.
    checkWin_[0] = new QCheckBox(f);
    checkWin_[0]->setGeometry(74, 152, 140, 20);
    for (int i : {0, 2}) {
        checkWin_[size_t(i)]->setObjectName(QStringLiteral("CheckWin%1").arg(i));
        connect(checkWin_[size_t(i)], &QCheckBox::clicked, this, [this, i](bool on) {
            edit(OptCtl::CheckWin, int16_t(i), OptEvent::Click,
                 on ? QStringLiteral("1") : QStringLiteral("0"));
        });
    }
}

// Fills the third frame: a bar of three captioned buttons, each with a separate arrow, and four
// editable boxes below it.
void QM_Opt_Mode::buildMove(QGroupBox *f)
{
    auto label = [&](int n, const QRect &r) {
        labels_[size_t(n)] = new QLabel(f);
        labels_[size_t(n)]->setObjectName(QStringLiteral("LabelNo%1").arg(n));
        labels_[size_t(n)]->setGeometry(r);
    };
    auto *bar = new QWidget(f);
    moveBar_ = bar;
    bar->setObjectName(QStringLiteral("ToolbarMode_Move"));
    bar->setGeometry(6, 18, 208, 26);
    const int widths[3] = {70, 60, 46};
    int x = 0;
    for (int b = 1; b <= 3; ++b) {
        auto *face = new QToolButton(bar);
        face->setObjectName(QStringLiteral("ToolbarMode_Move%1").arg(b));
        face->setGeometry(x, 0, widths[b - 1], 26);
        auto *arrow = new QToolButton(bar);
        arrow->setObjectName(QStringLiteral("ToolbarMode_Move%1Arrow").arg(b));
        arrow->setArrowType(Qt::DownArrow);
        arrow->setGeometry(x + widths[b - 1], 0, 14, 26);
        x += widths[b - 1] + 14;
        // Face and arrow share the button number and differ only in the event, Click or Arrow.
        connect(face, &QToolButton::clicked, this,
                [this, b] { edit(OptCtl::ToolbarMode_Move, int16_t(b), OptEvent::Click); });
        connect(arrow, &QToolButton::clicked, this,
                [this, b] { edit(OptCtl::ToolbarMode_Move, int16_t(b), OptEvent::Arrow); });
        // Faces take the even slots and arrows the odd ones: button 2 has its face in slot 2 and
        // its arrow in slot 3. The code that enables and places them counts on this.
        move_[size_t((b - 1) * 2)] = face;
        move_[size_t((b - 1) * 2 + 1)] = arrow;
    }
    label(7, QRect(8, 54, 50, 18));
    label(8, QRect(8, 80, 50, 18));
    label(3, QRect(8, 106, 50, 18));
    label(6, QRect(8, 132, 50, 18));
    // Listed by box number, not from top to bottom: box 3 stands in the third row and box 2 in the
    // fourth.
    const QRect places[4] = {QRect(60, 52, 80, 22), QRect(60, 78, 80, 22), QRect(60, 130, 80, 22),
                             QRect(60, 104, 100, 22)};
    for (int i = 0; i < 4; ++i) {
        comboMode_[size_t(i)] = combo(f, places[i], true);
        comboMode_[size_t(i)]->setObjectName(QStringLiteral("ComboMode%1").arg(i));
        connect(comboMode_[size_t(i)], &QComboBox::currentTextChanged, this,
                [this, i](const QString &t) { edit(OptCtl::ComboMode, int16_t(i), OptEvent::Change, t); });
    }
    checkWin_[1] = new QCheckBox(bar); // beside the exit effect (Captions_Layout)
    checkWin_[1]->setObjectName(QStringLiteral("CheckWin1"));
    connect(checkWin_[1], &QCheckBox::clicked, this, [this](bool on) {
        edit(OptCtl::CheckWin, 1, OptEvent::Click, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// Loads texts and fills lists; run once by the constructor and again through the registered
// callback. It must tolerate repeated calls, so lists are either cleared first or filled only
// while empty.
void QM_Opt_Mode::StatusBarList_Info()
{
    using qm::editor::OptMode_List;
    const qm::editor::OptModeTexts t = qm::editor::OptMode_Texts();
    auto text = [&](const char *name) { return t.get(QString::fromLatin1(name)); };
    // The old value is put back at the end rather than false, so a call made while another update
    // is running does not open the gate too early.
    const bool was = applying_;
    applying_ = true;
    qm::editor::OptMode_StatusBarList_Info();
    setWindowTitle(text("Caption"));
    // The separator has no object name and is passed over, since there is no key to look a text up
    // with.
    for (QAction *a : toolbarPlay_->actions())
        if (!a->objectName().isEmpty())
            a->setToolTip(t.get(a->objectName()));
    for (QAction *a : findChild<QMenu *>(QStringLiteral("ToolbarPlay8Menu"))->actions())
        a->setText(t.get(a->objectName()));
    for (int i = 0; i < 3; ++i) {
        optPage_[size_t(i)]->setText(t.get(QStringLiteral("OptPage%1").arg(i)));
        frames_[size_t(i)]->setTitle(t.get(QStringLiteral("FramePage%1").arg(i)));
        optPageNo_[size_t(i)]->setText(t.get(QStringLiteral("OptPageNo%1").arg(i)));
    }
    for (int b = 1; b <= 3; ++b) {
        const QString s = t.get(QStringLiteral("ToolbarMode_Move%1").arg(b));
        // Kept aside because the face may show another caption from the view, or an elided one;
        // Captions_Layout needs the full text again each time.
        moveCaption_[size_t(b - 1)] = s;
        move_[size_t((b - 1) * 2)]->setToolTip(s);
    }
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        setLabel(n, t.get(QStringLiteral("LabelNo%1").arg(n)));
    for (int i = 0; i < 2; ++i) {
        checkPageNo_[size_t(i)]->setText(t.get(QStringLiteral("SSCheckPageNo%1").arg(i)));
        dtPicker_[size_t(i)]->setToolTip(t.get(QStringLiteral("DTPickerNo%1").arg(i)));
        cmdWinColor_[size_t(i)]->setToolTip(t.get(QStringLiteral("CmdWinColor%1").arg(i)));
        comboMode_[size_t(i)]->setToolTip(t.get(QStringLiteral("ComboMode%1").arg(i)));
    }
    frameNo_[0]->setToolTip(text("FrameNo0"));
    comboPageNo_[3]->setToolTip(text("ComboPageNo3"));
    for (int i = 0; i < 4; ++i) {
        textWin_[size_t(i)]->setToolTip(t.get(QStringLiteral("TextWin%1").arg(i)));
        // Both arrows take the tip of the number box they belong to.
        spin_[size_t(i * 2)]->setToolTip(t.get(QStringLiteral("TextWin%1").arg(i)));
        spin_[size_t(i * 2 + 1)]->setToolTip(t.get(QStringLiteral("TextWin%1").arg(i)));
    }
    for (int i = 0; i < 5; ++i)
        comboWin_[size_t(i)]->setToolTip(t.get(QStringLiteral("ComboWin%1").arg(i)));
    cmdPic_->setToolTip(text("SSCmdPic"));
    checkWin_[0]->setText(text("CheckWin0"));
    checkWin_[1]->setText(text("CheckWin1"));
    checkWin_[2]->setToolTip(text("CheckWin2"));
    cmdMode_[0]->setToolTip(text("CmdMode2"));
    cmdMode_[1]->setToolTip(text("CmdMode3"));
    // The two fixed lists in the new language; the others are numbers and
    // are filled once.
    for (int i : {0, 1}) {
        // Clearing drops the selection, and refilling a box of this kind selects its first item.
        // The proper index comes from View_Show, which the constructor reaches through
        // PageMode_Show.
        comboWin_[size_t(i)]->clear();
        comboWin_[size_t(i)]->addItems(OptMode_List(OptCtl::ComboWin, int16_t(i)));
    }
    // One box stands for all the number lists, as they are filled together. Without this test each
    // reload of the texts would append the entries again.
    if (comboMode_[0]->count() == 0) {
        for (int i = 0; i < 4; ++i) {
            comboMode_[size_t(i)]->addItems(OptMode_List(OptCtl::ComboMode, int16_t(i)));
            comboPageNo_[size_t(i)]->addItems(OptMode_List(OptCtl::ComboPageNo, int16_t(i)));
        }
        comboWin_[3]->addItems(OptMode_List(OptCtl::ComboWin, 3));
        comboWin_[4]->addItems(OptMode_List(OptCtl::ComboWin, 4));
    }
    Captions_Layout();
    applying_ = was;
}

// Captions 1, 4 and 5 are spread over two labels; the rest go into one label unchanged. A caption
// without a gap leaves the second label empty.
void QM_Opt_Mode::setLabel(int n, const QString &text)
{
    QLabel *l = labels_.at(size_t(n));
    if (!l)
        return;
    QLabel *second = n == 1 ? second_[0] : n == 4 ? second_[1] : n == 5 ? second_[2] : nullptr;
    if (!second) {
        l->setText(text);
        return;
    }
    const auto [first, rest] = captionParts(text);
    l->setText(first);
    second->setText(rest);
}

// Measures captions with need() and places the controls from the results. It changes no values in
// the view, but it reads captions and visibility that must be up to date, so the callers run it
// last.
void QM_Opt_Mode::Captions_Layout()
{
    // The controls beside a caption follow its width in the current
    // language, so that every caption shows whole inside its frame.
    constexpr int gap = 4;
    constexpr int right = 212; // the frames' inner right edge, 220 wide
    // Page frame: the title box behind its caption.
    QLabel *title = labels_[0];
    title->setGeometry(8, 20, need(title), 18);
    // The box starts at 60 unless the caption needs more: a caption 70 wide gives 8 + 70 + 4 = 82
    // and leaves 212 - 82 = 130 for the box.
    const int boxLeft = std::max(60, 8 + need(title) + gap);
    textPageNo_->setGeometry(boxLeft, 18, right - boxLeft, 20);
    // The play mode: the options side by side, then count, its caption, the
    // disappear seconds and theirs (or the seconds and their caption).
    int x = 4;
    for (QRadioButton *r : optPageNo_) {
        r->setGeometry(x, 4, need(r), 20);
        x += need(r) + 2;
    }
    comboPageNo_[0]->setGeometry(6, 30, 50, 22);
    // Boxes 0 and 2 occupy the same place, and their visibility is set separately from the view.
    comboPageNo_[2]->setGeometry(comboPageNo_[0]->geometry());
    QLabel *count = labels_[1];
    QLabel *hold = second_[0];
    count->setGeometry(60, 32, need(count), 18);
    // With a caption 30 wide the seconds box starts at 60 + 30 + 4 = 94 and its own caption at 94
    // + 50 + 4 = 148.
    const int holdBox = 60 + need(count) + gap;
    comboPageNo_[1]->setGeometry(holdBox, 30, 50, 22);
    hold->setGeometry(holdBox + 50 + gap, 32, need(hold), 18);
    // isVisibleTo asks whether the control would show if the frame did. isVisible would be false
    // whenever the dialog or page is hidden, and the caption would then be hidden with it.
    hold->setVisible(count->isVisibleTo(frameNo_[0]) && !hold->text().isEmpty() &&
                     comboPageNo_[1]->isVisibleTo(frameNo_[0]));
    // The insert area's timing: three captions, their boxes behind the widest.
    int widest = 0;
    for (int n : {10, 11, 2})
        widest = std::max(widest, need(labels_[size_t(n)]));
    for (int i = 0; i < 3; ++i) {
        QLabel *l = labels_[size_t(i == 0 ? 10 : i == 1 ? 11 : 2)];
        l->setGeometry(6, 4 + i * 22, need(l), 18);
    }
    // The boxes line up behind the widest caption and shrink if need be: with a caption 110 wide
    // they start at 120 and get min(100, 206 - 120) = 86.
    const int timeLeft = 6 + widest + gap;
    dtPicker_[0]->setGeometry(timeLeft, 2, std::min(100, 206 - timeLeft), 20);
    dtPicker_[1]->setGeometry(timeLeft, 24, std::min(100, 206 - timeLeft), 20);
    comboPageNo_[3]->setGeometry(timeLeft, 46, 60, 20);
    // The area switches side by side when both fit, else one under the other.
    QCheckBox *top = checkPageNo_[0], *back = checkPageNo_[1];
    top->setGeometry(8, 112, need(top), 19);
    // Widths of 90 and 100 make 8 + 90 + 8 + 100 = 206, which fits within 212, so the second
    // switch goes to x = 106. Widths of 100 and 100 make 216, and it moves down a row.
    if (8 + need(top) + gap * 2 + need(back) <= right)
        back->setGeometry(8 + need(top) + gap * 2, 112, need(back), 19);
    else
        back->setGeometry(8, 131, need(back), 19);
    QLabel *mainCaption = labels_[9];
    mainCaption->setGeometry(8, 154, need(mainCaption), 18);
    const int mainLeft = std::max(110, 8 + need(mainCaption) + gap);
    comboWin_[2]->setGeometry(mainLeft, 152, right - mainLeft, 22);

    // Window frame: each caption's words over their boxes.
    for (int k = 0; k < 2; ++k) {
        QLabel *l = labels_[size_t(4 + k)];
        QLabel *r = second_[size_t(1 + k)];
        const int y = 16 + k * 40;
        l->setGeometry(8, y, need(l), 16);
        r->setGeometry(90, y, need(r), 16);
    }
    checkWin_[0]->setGeometry(74, 152, std::min(need(checkWin_[0]), right - 74), 20);
    // The tip holds the full name, put there by View_Show. Reading it from the label's text would
    // elide an already shortened name further with each call.
    const QString pic = sspWinPic_->toolTip();
    // Elided until the label's own measure of it fits (its margins and the
    // font's overhang differ from one font to another).
    for (int room = sspWinPic_->width() - 6; room > 0; --room) {
        sspWinPic_->setText(sspWinPic_->fontMetrics().elidedText(pic, Qt::ElideRight, room));
        if (sspWinPic_->sizeHint().width() <= sspWinPic_->width())
            break;
    }

    // Animation frame: the entry effect and the display mode in the first
    // row, the exit effect and "clear first" in the second, the numbers below.
    constexpr int arrow = 14;
    const OptModeView &v = qm::editor::optMode().view;
    std::array<QString, 3> shown;
    for (int b = 0; b < 3; ++b)
        shown[size_t(b)] =
            v.Move_Caption[size_t(b)].isEmpty() ? moveCaption_[size_t(b)] : v.Move_Caption[size_t(b)];
    // The size hint less the width of the present text is the button's border and padding; adding
    // the wanted caption's width gives the full need. The caption is thus measured without being
    // set, and an elided text on the button does not spoil the result.
    auto capNeed = [&](int b) {
        QToolButton *face = move_[size_t(b * 2)];
        return face->fontMetrics().horizontalAdvance(shown[size_t(b)]) + need(face) -
               face->fontMetrics().horizontalAdvance(face->text());
    };
    // The display button gets 40 to 90 pixels and the entry button what is left of 208 after two
    // arrows: a display width of 60 leaves 208 - 28 - 60 = 120.
    const int display = std::clamp(capNeed(1), 40, 90);
    const int entry = 208 - 2 * arrow - display;
    QCheckBox *clear = checkWin_[1];
    // The upper limit leaves room for the check box: 70 wide, it allows 208 - 14 - 4 - 70 = 120.
    // The inner max keeps that limit from falling below 60, as std::clamp is undefined when its
    // bounds are reversed.
    const int exit = std::clamp(capNeed(2), 60, std::max(60, 208 - arrow - gap - need(clear)));
    const QRect faces[3] = {QRect(0, 0, entry, 24), QRect(entry + arrow, 0, display, 24),
                            QRect(0, 26, exit, 24)};
    for (int b = 0; b < 3; ++b) {
        move_[size_t(b * 2)]->setGeometry(faces[b]);
        // QRect::right() is the last pixel inside the rectangle, so one more is needed for the
        // arrow to start just behind the face.
        move_[size_t(b * 2 + 1)]->setGeometry(faces[b].right() + 1, faces[b].top(), arrow, 24);
        // Comes after setGeometry because the elision depends on the button's new width.
        setFitted(move_[size_t(b * 2)], shown[size_t(b)], moveCaption_[size_t(b)]);
    }
    moveBar_->setGeometry(6, 18, 208, 50);
    clear->setGeometry(exit + arrow + gap, 28, need(clear), 20); // in the tool bar's second row
    int labelWidth = 0;
    for (int n : {7, 8, 3, 6})
        labelWidth = std::max(labelWidth, need(labels_[size_t(n)]));
    const int comboLeft = std::max(60, 8 + labelWidth + gap);
    for (int row = 0; row < 4; ++row) {
        // Speed, pixels, stay seconds, play count, from the top.
        const int n = row == 0 ? 7 : row == 1 ? 8 : row == 2 ? 3 : 6;
        const int box = row == 0 ? 0 : row == 1 ? 1 : row == 2 ? 3 : 2;
        const int y = 74 + row * 24;
        labels_[size_t(n)]->setGeometry(8, y + 2, need(labels_[size_t(n)]), 18);
        comboMode_[size_t(box)]->setGeometry(comboLeft, y, box == 3 ? 100 : 80, 22);
    }
}

// Brings the shared state up to date first and then shows it, since View_Show only copies what the
// view holds.
void QM_Opt_Mode::LIST_UpDn()
{
    qm::editor::OptMode_LIST_UpDn();
    View_Show();
    // Canvases made after the dialog lie above it.
    if (!isHidden())
        raise();
}

void QM_Opt_Mode::PageMode_Show()
{
    QWidget *w = parentWidget();
    // The workspace size in twips, the unit of the view: 800 pixels are passed as 12000. Without a
    // parent both sizes are 0.
    const int32_t mainW = w ? w->width() * 15 : 0, mainH = w ? w->height() * 15 : 0;
    qm::editor::OptMode_PageMode_Show(mainW, mainH);
    View_Show();
}

// Copies the whole view onto the widgets in one pass, and can be called again at any time after
// the lists are filled. A new field of the view needs its line here, before the layout at the end.
void QM_Opt_Mode::View_Show()
{
    const OptModeView &v = qm::editor::optMode().view;
    const bool was = applying_;
    applying_ = true;

    // Place, frames and the switch panel.
    const QRect place(pixels(v.LeftTw), pixels(v.TopTw), pixels(v.WidthTw), pixels(v.HeightTw));
    // Leaves the window alone when the view already matches it, as after a drag that stored its
    // position.
    if (geometry() != place)
        setGeometry(place);
    title_->setGeometry(1, 1, width() - 2, kCaptionHeight);
    closeBox_->setGeometry(width() - kCaptionHeight - 1, 1, kCaptionHeight, kCaptionHeight);
    // One pixel is left on each side for the frame line, and the caption strip's 20 come off the
    // top, so the height shrinks by 22.
    client_->setGeometry(1, 1 + kCaptionHeight, width() - 2, height() - kCaptionHeight - 2);
    toolbarPlay_->setGeometry(0, 0, client_->width(), 24);
    title_->setText(v.Caption);
    setWindowTitle(v.Caption);
    for (int i = 0; i < 3; ++i) {
        frames_[size_t(i)]->setGeometry(v.FramePage[size_t(i)]);
        frames_[size_t(i)]->setVisible(v.FramePage_Visible[size_t(i)]);
        // A checked button of an exclusive set ignores setChecked(false). Going from page 0 to 2,
        // the first call does nothing and the last one checks button 2, which releases button 0.
        optPage_[size_t(i)]->setChecked(v.OptPage == i);
    }
    sspPage_->setVisible(v.SspPage_Visible);
    static const QStyle::StandardPixmap timing[3] = {
        QStyle::SP_DialogNoButton, QStyle::SP_MessageBoxInformation, QStyle::SP_BrowserStop};
    if (QAction *b6 = toolbarPlay_->findChild<QAction *>(QStringLiteral("ToolbarPlay6")))
        b6->setIcon(style()->standardIcon(timing[std::clamp(v.TimingImage - 8, 0, 2)]));

    // Page.
    setTextIfOther(textPageNo_, v.TextPageNo);
    textPageNo_->setReadOnly(v.TextPageNo_Locked);
    // Clamped so that a number outside 0 to 2 cannot index past the array. Checking one radio
    // button clears the other two.
    optPageNo_[size_t(std::clamp<int>(v.OptPageNo, 0, 2))]->setChecked(true);
    labels_[1]->setVisible(v.LabelNo1_Visible);
    // Goes through setLabel() because this caption has two halves, and it replaces the general
    // text loaded with the language.
    setLabel(1, v.LabelNo1);
    for (int i = 0; i < 4; ++i)
        setComboText(comboPageNo_[size_t(i)], v.ComboPageNo[size_t(i)]);
    for (int i = 0; i < 3; ++i)
        comboPageNo_[size_t(i)]->setVisible(v.ComboPageNo_Visible[size_t(i)]);
    for (int i = 0; i < 2; ++i) {
        checkPageNo_[size_t(i)]->setChecked(v.SSCheckPageNo[size_t(i)]);
        checkPageNo_[size_t(i)]->setEnabled(v.SSCheckPageNo_Enabled[size_t(i)]);
        // Sets only a different time, so a refresh leaves a control that already agrees untouched.
        if (dtPicker_[size_t(i)]->time() != v.DTPickerNo[size_t(i)])
            dtPicker_[size_t(i)]->setTime(v.DTPickerNo[size_t(i)]);
    }
    dtPicker_[1]->setEnabled(v.DTPickerNo1_Enabled);
    frameNo_[0]->setVisible(v.FrameNo0_Visible);
    frameNo_[1]->setVisible(v.FrameNo1_Visible);
    QComboBox *mainList = comboWin_[2];
    QStringList shown;
    for (int i = 0; i < mainList->count(); ++i)
        shown << mainList->itemText(i);
    // The items are compared as a whole and the list is rebuilt only when they differ.
    if (shown != v.ComboWin2_List) {
        mainList->clear();
        mainList->addItems(v.ComboWin2_List);
    }
    // Must follow the refill, because clear() loses the index. An index of -1 leaves nothing
    // selected.
    mainList->setCurrentIndex(v.ComboWin2);

    // Window.
    for (int i = 0; i < 4; ++i)
        setTextIfOther(textWin_[size_t(i)], v.TextWin[size_t(i)]);
    for (int i = 0; i < 3; ++i)
        checkWin_[size_t(i)]->setChecked(v.CheckWin[size_t(i)]);
    comboWin_[0]->setCurrentIndex(v.ComboWin0);
    // The border's colour button, check box and width box come and go together.
    cmdWinColor_[0]->setVisible(v.Border_Visible);
    checkWin_[2]->setVisible(v.Border_Visible);
    comboWin_[4]->setVisible(v.Border_Visible);
    setFace(cmdWinColor_[0], v.CmdWinColor[0]);
    setFace(cmdWinColor_[1], v.CmdWinColor[1]);
    setComboText(comboWin_[3], v.ComboWin3);
    setComboText(comboWin_[4], v.ComboWin4);
    comboWin_[1]->setCurrentIndex(v.ComboWin1);
    comboWin_[1]->setEnabled(v.ComboWin1_Enabled);
    // Replaces the general tip that StatusBarList_Info set for this button.
    cmdPic_->setToolTip(v.SSCmdPic_Tip);
    sspWinPic_->setToolTip(v.SspWinPic); // the name shown elided to the panel (Captions_Layout)

    // Animation.
    for (int i = 0; i < 4; ++i) {
        setComboText(comboMode_[size_t(i)], v.ComboMode[size_t(i)]);
        comboMode_[size_t(i)]->setEnabled(v.ComboMode_Enabled[size_t(i)]);
    }
    for (int b = 0; b < 3; ++b) {
        move_[size_t(b * 2)]->setEnabled(v.Move_Enabled[size_t(b)]);
        // An arrow is enabled or disabled with its face, so a locked effect cannot be changed
        // through the arrow either.
        move_[size_t(b * 2 + 1)]->setEnabled(v.Move_Enabled[size_t(b)]);
    }
    checkWin_[1]->setEnabled(v.CheckWin1_Enabled);
    // Needs the captions, tips and visibility set above: it elides the picture name from its tip
    // and hides the seconds caption when its box is hidden.
    Captions_Layout();
    applying_ = was;
}

// Mode 0 only hides the window; other modes really close it. closing_ has to be set before
// close(), because closeEvent() runs inside that call and would otherwise refuse.
void QM_Opt_Mode::Form_QueryUnload(int16_t mode)
{
    if (mode == 0) {
        hide();
        return;
    }
    closing_ = true;
    close();
}

void QM_Opt_Mode::closeEvent(QCloseEvent *e)
{
    // A close that did not come through Form_QueryUnload is turned into hiding, so the object and
    // its registration stay in place.
    if (!closing_) {
        e->ignore();
        hide();
        return;
    }
    QFrame::closeEvent(e);
}

bool QM_Opt_Mode::eventFilter(QObject *watched, QEvent *e)
{
    // The caption strip moves the window inside the workspace.
    if (watched == title_) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(e);
            if (m->button() == Qt::LeftButton) {
                // Kept in the strip's own coordinates, as the grip point that should stay under
                // the mouse.
                dragFrom_ = m->position().toPoint();
                raise();
                return true;
            }
        } else if (e->type() == QEvent::MouseMove) {
            auto *m = static_cast<QMouseEvent *>(e);
            if (m->buttons() & Qt::LeftButton) {
                // The strip moves with the window, so the distance from the grip point is the step
                // still to go. At (100, 50), gripped at (30, 8) with the mouse now at (35, 10),
                // the window goes to (105, 52).
                const QPoint to = pos() + m->position().toPoint() - dragFrom_;
                move(to);
                OptModeView &v = qm::editor::optMode().view;
                // Stored in the view as well, or the next View_Show would put the window back. A
                // left edge of 105 is kept as 1575, which pixels() turns back into 105.
                v.LeftTw = to.x() * 15;
                v.TopTw = to.y() * 15;
                return true;
            }
        }
    }
    // Events not handled above, such as painting the strip, go on their normal way.
    return QFrame::eventFilter(watched, e);
}

void QM_Opt_Mode::mousePressEvent(QMouseEvent *e)
{
    // A press on the dialog stays with it (the workspace behind it has a
    // press handler of its own).
    e->accept();
}
