/*
 * Loads the current page's timing columns into a shared record of shown values, fills a dialog
 * from it and writes each choice back at once. ModeTime_Load fills the record and showValues
 * copies it into the controls. Their signals come back through ModeTime_Click, whose handlers for
 * the lists and boxes write the page, mark the screen modified and update the record. Sys_Loading
 * is 0 during a fill, so signals raised by the fill write nothing. IDD_ModeTime makes the window
 * on first use and runs LIST_UpDn at each showing, because the weekday handler builds on the
 * record and not on the page.
 */
#include "editor/tree/modetime.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace qm::editor {

namespace {

using mainwin::view;

// Some ids start a run that is reached by adding an offset, such as Text_Heads + 3 = 2016 for the
// week label, so these runs must stay consecutive.
enum : int32_t {
    Text_ErrorTitle = 1,
    Text_OpenRegulateTime = 121,
    Text_Help = 303,
    Text_None = 534,
    Text_State = 2012,
    Text_Heads = 2013,     // "month   day   hour   minute", 2014 start, 2015 end, 2016 week
    Text_Monday = 2017,    // 2017 .. 2023 Monday .. Sunday
    Text_Stop = 2024,      // 2024 stop, 2025 play, 2026 not play
    Text_WeekWord = 2173,  // " Week "
    Text_WeekChars = 2181, // the seven weekday characters, Sunday first
};

// States of the list that are not a page.
inline constexpr int ModeTime_FixedStates = 4; // none, stop, play, not play

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The standard modal message box; the program's own where the window
// installed none.
void showError(const QString &what)
{
    // The two message calls take title and flags in opposite order.
    if (auto &h = mainwin::fileHooks().Message)
        h(what, text(Text_ErrorTitle), MB_Warning);
    else
        QM_ProPlay_MsgBox_Info(what, MB_Warning, text(Text_ErrorTitle));
}

// The current page's text, padded to its width so that every write lands.
QString &currentPageInfo()
{
    LayoutState &st = layout();
    // The selection is checked before Page_Rec uses it as an index. The reference returned below
    // is to the page's own text, so a write through it changes the layout directly.
    checkScreen(st.Cur_Screen);
    checkPage(st.Cur_Page);
    QString &info = st.Page_Rec(st.Cur_Page, st.Cur_Screen).PageInfo;
    fillTo(info, st.Page_InfoWidth[0]);
    return info;
}

void markModified()
{
    LayoutState &st = layout();
    // The flag belongs to the whole screen, not to the page; at() throws for a screen number
    // outside the array.
    st.Screen_Modified.at(size_t(st.Cur_Screen)) = 1;
}

bool chineseUi()
{
    const int32_t l = lang().Sys_Lang[0];
    return l == 1028 || l == 2052 || l == 3076;
}

// The first four entries are stored as their own index. A page entry is stored as 10 plus the
// number read from its text: index 6 is "03", which gives state 13, and ModeTime_StateIndex turns
// 13 back into 6.
void comboModeClick(int index)
{
    ModeTimeShown &sh = modeTime().shown;
    if (index < 0 || index >= sh.modeEntries.size())
        return;
    const int32_t state = index < ModeTime_FixedStates
                              ? index
                              : 10 + int32_t(roundHalfEven(textValue(sh.modeEntries.at(index))));
    // The page is fetched before the shown values change, so a throw for a bad selection leaves
    // them as they were.
    QString &info = currentPageInfo();
    writeField(info, PageInfoCol::Timing, state);
    markModified();
    sh.modeIndex = index;
    sh.frameVisible = index == 2 || index == 3;
}

// Stores the entry's two characters as they are, so entry 0 blanks the field. List 5 with index 9
// writes "09" into columns 37 and 38, the end day.
void comboNoClick(int list, int index)
{
    if (list < 0 || list >= ModeTime_ListCount)
        return;
    const QStringList entries = ModeTime_ListEntries(list);
    if (index < 0 || index >= entries.size())
        return;
    QString &info = currentPageInfo();
    setColumns(info, ModeTime_ListColumn(list), 2, entries.at(index));
    markModified();
    modeTime().shown.listIndex.at(size_t(list)) = index;
}

// Rebuilds the whole mask from the shown ticks with this one box changed; Monday and Wednesday
// give 1 + 4 = 5. The ticks must therefore have been loaded from the page that is now current.
void checkNoClick(int box, bool ticked)
{
    if (box < 0 || box >= ModeTime_DayCount)
        return;
    ModeTimeShown &sh = modeTime().shown;
    // Works on a copy, which replaces the shown ticks only after the page has been written.
    std::array<bool, ModeTime_DayCount> now = sh.ticked;
    now.at(size_t(box)) = ticked;
    int32_t mask = 0;
    for (int i = 0; i < ModeTime_DayCount; ++i)
        if (now.at(size_t(i)))
            mask += 1 << i;
    QString &info = currentPageInfo();
    writeField(info, PageInfoCol::Weekdays, mask);
    markModified();
    sh.ticked = now;
}

void toolbarClick(int button)
{
    const ModeTimeHooks &h = modeTime().hooks;
    if (button == 3) {
        if (h.Tools_DateTime)
            h.Tools_DateTime();
    } else if (button == 4) {
        if (h.Help_Info)
            h.Help_Info(Text_ModeTimeHelp);
    }
    // Buttons 1 and 2 lie under the state panel and do nothing.
}

} // namespace

ModeTimeState &modeTime()
{
    return ctx().get<ModeTimeState>();
}

// The QPointer is already null when a parent has deleted the window, so it is not deleted a second
// time.
ModeTimeState::~ModeTimeState()
{
    // A window with a parent goes with it; one without goes with the state.
    if (window && !window->parent())
        delete window.data();
}

// ---- Presenter ------------------------------------------------------------------------

QStringList ModeTime_ListEntries(int list)
{
    int from = 0, to = 59;
    // The start row (0 to 3) and the end row (4 to 7) share their ranges through the remainder:
    // list 6 gives 2, the hours. Minutes keep the preset 0 to 59.
    switch (list % 4) {
    case 0:
        from = 1, to = 12;
        break;
    case 1:
        from = 1, to = 31;
        break;
    case 2:
        from = 0, to = 23;
        break;
    default:
        break;
    }
    // The blank entry shifts the numbers: month 5 is at index 5, but hour 5 is at index 6, because
    // hours start at "00".
    QStringList out{QStringLiteral("  ")};
    for (int v = from; v <= to; ++v)
        out << QString::number(v).rightJustified(2, u'0');
    return out;
}

int ModeTime_ListColumn(int list)
{
    // In the page each start field is followed by its end field, month 31 then 33, while the lists
    // run through the whole start row first. The table maps one order to the other.
    static constexpr int cols[ModeTime_ListCount] = {31, 35, 39, 43, 33, 37, 41, 45};
    if (list < 0 || list >= ModeTime_ListCount)
        throw std::out_of_range("ComboNo index out of range");
    return cols[list];
}

QStringList ModeTime_ModeEntries(int16_t pageCount)
{
    QStringList out{text(Text_None), text(Text_Stop), text(Text_Stop + 1), text(Text_Stop + 2)};
    // comboModeClick reads the page number back from this text, so the entries must stay plain
    // numbers.
    for (int p = 1; p <= pageCount; ++p)
        out << QString::number(p).rightJustified(2, u'0');
    return out;
}

// With 5 pages, state 13 gives index 6, while 16 would be page 6 and gives -1.
int ModeTime_StateIndex(int32_t state, int16_t pageCount)
{
    if (state >= 0 && state < ModeTime_FixedStates)
        return state;
    // 10 + N for play page N shows at index 3 + N; 4 to 10 and pages beyond
    // the count name no entry.
    if (state > 10 && state <= 10 + int32_t(pageCount))
        return state - 7;
    return -1;
}

void ModeTime_Load()
{
    ModeTimeState &mt = modeTime();
    ModeTimeShown &sh = mt.shown;
    LayoutState &st = layout();
    checkScreen(st.Cur_Screen);
    // A damaged count gives no more entries than a screen has play pages.
    const int16_t count = std::clamp<int16_t>(st.Screen_PageCount(st.Cur_Screen), 0, Max_Page);
    // The list is rebuilt only when the count differs from the cached one or when there is no list
    // yet.
    if (mt.ModeTime_ListPages != count || sh.modeEntries.isEmpty()) {
        mt.ModeTime_ListPages = count;
        sh.modeEntries = ModeTime_ModeEntries(count);
    }

    checkPage(st.Cur_Page);
    const QString &info = std::as_const(st).Page_Rec(st.Cur_Page, st.Cur_Screen).PageInfo;
    int index = ModeTime_StateIndex(readField(info, PageInfoCol::Timing), count);
    if (index < 0) {
        // A state that no entry shows plays like none of them: it becomes none.
        index = 0;
        // Only this repair makes loading change the page; a page with a valid state stays
        // unmodified.
        writeField(currentPageInfo(), PageInfoCol::Timing, 0);
        markModified();
    }
    sh.modeIndex = index;
    sh.frameVisible = index == 2 || index == 3;

    // Fields are matched as text, not as numbers: two blanks find entry 0, while " 5" finds
    // nothing and gives -1.
    for (int i = 0; i < ModeTime_ListCount; ++i)
        sh.listIndex.at(size_t(i)) =
            int(ModeTime_ListEntries(i).indexOf(columns(info, ModeTime_ListColumn(i), 2)));

    // A negative value would have its high bits set and could tick boxes by accident, so it counts
    // as no days.
    const int32_t mask = std::max<int32_t>(readField(info, PageInfoCol::Weekdays), 0);
    for (int i = 0; i < ModeTime_DayCount; ++i)
        sh.ticked.at(size_t(i)) = ((mask >> i) & 1) != 0;
}

// Tool bar buttons are handled before the loading test, since they do not write to the page.
void ModeTime_Click(ModeTimeControl control, int16_t index, int32_t value)
{
    try {
        if (control == ModeTimeControl::ToolbarPlay) {
            toolbarClick(value);
            return;
        }
        // Without this return, filling the controls would send their values back as clicks and
        // mark the screen modified.
        if (sys().Sys_Loading == 0)
            return;
        switch (control) {
        case ModeTimeControl::ComboMode:
            comboModeClick(value);
            break;
        case ModeTimeControl::ComboNo:
            comboNoClick(index, value);
            break;
        case ModeTimeControl::CheckNo:
            checkNoClick(index, value != 0);
            break;
        case ModeTimeControl::ToolbarPlay:
            break;
        }
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

QString ModeTime_Caption(const QDateTime &now)
{
    const QLocale loc;
    const QString when = loc.toString(now.date(), QLocale::ShortFormat) + u' ' +
                         now.time().toString(QStringLiteral("HH:mm:ss"));
    QString day;
    if (chineseUi()) {
        const QString chars = text(Text_WeekChars);
        // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to 0 and leaves
        // Wednesday at 3.
        const int at = now.date().dayOfWeek() % 7; // Sunday first
        day = text(Text_WeekWord) + chars.mid(at, 1);
    } else {
        day = loc.dayName(now.date().dayOfWeek(), QLocale::ShortFormat);
    }
    return text(Text_ModeTimeCaption) + QStringLiteral("  ") + when + u' ' + day;
}

// ---- Window commands ----------------------------------------------------------------

void IDD_ModeTime(int16_t mode)
{
    ModeTimeState &mt = modeTime();
    QM_Opt_ModeTime *w = mt.window;
    // With mode 1 a visible dialog is not closed but raised and loaded again for the current page.
    if (w && w->isVisible() && mode != 1) {
        bool cancel = false;
        w->Form_QueryUnload(cancel, 0);
        return;
    }
    if (!w) {
        // Without a parent the window belongs to ModeTimeState, whose destructor deletes it.
        QWidget *parent = mt.hooks.Parent_Window ? mt.hooks.Parent_Window() : nullptr;
        w = new QM_Opt_ModeTime(parent);
        mt.window = w;
    }
    w->show();
    w->raise();
    w->LIST_UpDn();
}

void ModeTime_Close()
{
    mainwin::ViewState &v = view();
    if (v.ModeTime_Shown != 1)
        return;
    if (QM_Opt_ModeTime *w = modeTime().window) {
        bool cancel = false;
        w->Form_QueryUnload(cancel, 0);
    } else {
        // The flag says shown but there is no window, so only the flag is cleared.
        v.ModeTime_Shown = 0;
    }
}

void ModeTime_Caches_Reset()
{
    // ModeTime_Load clamps the count to 0 or more, so -1 never matches and forces a rebuild. A
    // dialog on screen keeps its old list until it is loaded again.
    modeTime().ModeTime_ListPages = -1;
}

// ---- The window ---------------------------------------------------------------------

QM_Opt_ModeTime::QM_Opt_ModeTime(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("QM_Opt_ModeTime"));
    setModal(false);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 0, 4, 4);
    root->setSpacing(2);

    // The tool bar: the state panel and list on its left, then buttons 3 and 4.
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarPlay"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ssPNo_ = new QLabel(toolbar_);
    ssPNo_->setObjectName(QStringLiteral("SsPNo0"));
    ssPNo_->setFrameShape(QFrame::Panel);
    ssPNo_->setFrameShadow(QFrame::Sunken);
    ssPNo_->setMargin(2);
    comboMode_ = new QComboBox(toolbar_);
    comboMode_->setObjectName(QStringLiteral("ComboMode0"));
    comboMode_->setEditable(false);
    comboMode_->setMinimumContentsLength(8);
    toolbar_->addWidget(ssPNo_);
    toolbar_->addWidget(comboMode_);
    toolbar_->addSeparator();
    dateTime_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QString());
    dateTime_->setObjectName(QStringLiteral("ToolbarPlay3"));
    help_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), QString());
    help_->setObjectName(QStringLiteral("ToolbarPlay4"));
    root->addWidget(toolbar_);

    // The frame of the range: column heads, start row, end row, weekdays.
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("FrameNo0"));
    frame_->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frame_);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    for (int i = 0; i < 4; ++i) {
        labNo_.at(size_t(i)) = new QLabel(frame_);
        labNo_.at(size_t(i))->setObjectName(QStringLiteral("LabNo%1").arg(i));
    }
    grid->addWidget(labNo_[0], 0, 1, 1, 4);
    grid->addWidget(labNo_[1], 1, 0);
    grid->addWidget(labNo_[2], 2, 0);
    for (int i = 0; i < ModeTime_ListCount; ++i) {
        auto *c = new QComboBox(frame_);
        c->setObjectName(QStringLiteral("ComboNo%1").arg(i));
        c->setEditable(false);
        // The list is filled before its signal is connected, because adding the first item selects
        // it and would otherwise arrive as a click.
        c->addItems(ModeTime_ListEntries(i));
        comboNo_.at(size_t(i)) = c;
        // Four lists to a row, after the label column and the head row: list 6 goes to row 2,
        // column 3.
        grid->addWidget(c, 1 + i / 4, 1 + i % 4);
        connect(c, &QComboBox::currentIndexChanged, this, [this, i](int k) {
            if (k >= 0)
                ModeTime_Click(ModeTimeControl::ComboNo, int16_t(i), k);
        });
    }
    auto *days = new QHBoxLayout;
    days->setSpacing(6);
    days->addWidget(labNo_[3]);
    for (int i = 0; i < ModeTime_DayCount; ++i) {
        auto *b = new QCheckBox(frame_);
        b->setObjectName(QStringLiteral("CheckNo%1").arg(i));
        checkNo_.at(size_t(i)) = b;
        days->addWidget(b);
        connect(b, &QCheckBox::toggled, this,
                [i](bool on) { ModeTime_Click(ModeTimeControl::CheckNo, int16_t(i), on ? 1 : 0); });
    }
    days->addStretch(1);
    grid->addLayout(days, 3, 0, 1, 5);
    root->addWidget(frame_);
    root->addStretch(1);

    // Index -1 comes from clearing the list and is no choice. During a fill showValues sets the
    // frame itself, so it is left alone here.
    connect(comboMode_, &QComboBox::currentIndexChanged, this, [this](int k) {
        if (k < 0)
            return;
        ModeTime_Click(ModeTimeControl::ComboMode, 0, k);
        if (sys().Sys_Loading != 0)
            frame_->setVisible(modeTime().shown.frameVisible);
    });
    connect(dateTime_, &QAction::triggered, this, [] { ModeTime_Click(ModeTimeControl::ToolbarPlay, 0, 3); });
    connect(help_, &QAction::triggered, this, [] { ModeTime_Click(ModeTimeControl::ToolbarPlay, 0, 4); });

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerMode"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &QM_Opt_ModeTime::TimerMode_Timer);

    // 6615 x 2220 twips, or what the texts of the language need.
    const QSize want(6615 / 15, 2220 / 15);
    // The texts go in before measuring, as the size hint depends on them. The frame is not hidden
    // yet, so the fixed size has room for it; the minimum is 441 x 148 pixels at 15 twips each.
    StatusBarList_Info();
    adjustSize();
    setFixedSize(sizeHint().expandedTo(want));

    // Both callbacks capture this window, so the destructor has to unregister it.
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM_Opt_ModeTime"), [this] { StatusBarList_Info(); },
        [this] {
            // Reloaded by a language switch only while it is shown; the next
            // showing reloads it anyway.
            if (view().ModeTime_Shown == 1 && isVisible())
                LIST_UpDn();
        });
}

QM_Opt_ModeTime::~QM_Opt_ModeTime()
{
    QM_ProPlay_Window_Unregister(this);
    view().ModeTime_Shown = 0;
}

QAction *QM_Opt_ModeTime::ToolbarPlay_Button(int button) const
{
    if (button == 3)
        return dateTime_;
    if (button == 4)
        return help_;
    return nullptr;
}

void QM_Opt_ModeTime::StatusBarList_Info()
{
    // Sets the caption without the time; while the clock runs, its next tick puts the date and
    // time back.
    setWindowTitle(text(Text_ModeTimeCaption));
    ssPNo_->setText(text(Text_State));
    for (int i = 0; i < 4; ++i)
        labNo_.at(size_t(i))->setText(text(Text_Heads + i));
    for (int i = 0; i < ModeTime_DayCount; ++i)
        checkNo_.at(size_t(i))->setText(text(Text_Monday + i));
    dateTime_->setToolTip(text(Text_OpenRegulateTime));
    dateTime_->setText(text(Text_OpenRegulateTime));
    help_->setToolTip(text(Text_Help));
    help_->setText(text(Text_Help));
    const QString font = lang().Sys_FontName;
    if (!font.isEmpty()) {
        QFont f = comboMode_->font();
        f.setFamily(font);
        comboMode_->setFont(f);
    }
}

void QM_Opt_ModeTime::LIST_UpDn()
{
    SysGlobals &g = sys();
    // From here until the -1 below, ModeTime_Click ignores the lists and boxes.
    g.Sys_Loading = 0;
    view().ModeTime_Shown = 1;
    timer_->start();
    try {
        if (!placed_)
            placeFirst();
        ModeTime_Load();
        showValues();
        TimerMode_Timer();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    // Reached after a caught error too; otherwise the controls would stay dead.
    g.Sys_Loading = -1;
}

void QM_Opt_ModeTime::showValues()
{
    const ModeTimeShown &sh = modeTime().shown;
    QStringList now;
    for (int i = 0; i < comboMode_->count(); ++i)
        now << comboMode_->itemText(i);
    // An unchanged list is not refilled. A refill loses the selection, so the index is set after
    // it.
    if (now != sh.modeEntries) {
        comboMode_->clear();
        comboMode_->addItems(sh.modeEntries);
    }
    comboMode_->setCurrentIndex(sh.modeIndex);
    frame_->setVisible(sh.frameVisible);
    for (int i = 0; i < ModeTime_ListCount; ++i)
        comboNo_.at(size_t(i))->setCurrentIndex(sh.listIndex.at(size_t(i)));
    for (int i = 0; i < ModeTime_DayCount; ++i)
        checkNo_.at(size_t(i))->setChecked(sh.ticked.at(size_t(i)));
}

void QM_Opt_ModeTime::placeFirst()
{
    // Centred across the desktop, 3000 twips below the top of the main window.
    placed_ = true;
    // The place is chosen once, so a dialog that the operator has moved comes back where it was
    // left. On a desktop 1920 wide, a dialog 441 wide gets (1920 - 441) / 2 = 739 from the left
    // edge.
    const QWidget *main = parentWidget();
    const QScreen *scr = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!scr)
        return;
    const QRect desk = scr->geometry();
    const int top = (main ? main->geometry().top() : desk.top()) + 3000 / 15;
    move(desk.left() + (desk.width() - width()) / 2, top);
}

// Hiding instead of closing keeps the window object, its position and its filled lists for the
// next showing.
void QM_Opt_ModeTime::Form_QueryUnload(bool &cancel, int16_t reason)
{
    if (reason == 0) {
        cancel = true;
        hide();
    }
    view().ModeTime_Shown = 0;
    timer_->stop();
}

void QM_Opt_ModeTime::TimerMode_Timer()
{
    // LIST_UpDn also calls this directly, so the time shows at once and not only after the first
    // second.
    setWindowTitle(ModeTime_Caption(clock::wallNow()));
}

void QM_Opt_ModeTime::closeEvent(QCloseEvent *e)
{
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
    // Reason 0 sets cancel, so Qt's own close is refused; the dialog is hidden by then.
    if (cancel)
        e->ignore();
    else
        e->accept();
}

// Does not pass on to QDialog::reject, so Esc also clears ModeTime_Shown and stops the clock.
void QM_Opt_ModeTime::reject()
{
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
}

} // namespace qm::editor
