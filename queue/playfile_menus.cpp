// The queue manager window's menus, tool bars, status bar, clock and tray
// icon, their captions, and the hooks through which the queue's core and
// life reach the window.
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "platform/context.h"
#include "queue/entryedit.h"
#include "queue/life.h"
#include "queue/playfile_entries.h"
#include "queue/playfile_parts.h"
#include "queue/playfile_ui.h"
#include "queue/scheduler.h"
#include "queue/zeefile.h"
#include "services/cmdrecord.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace qm::queue {

namespace {

// The text is looked up at each call, so captions set again after a language change come out in
// the new language.
QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The operator's password of a level for an action; without the password
// window only a system without passwords passes.
bool passed(int16_t level, int16_t action)
{
    auto &mb = msgBox();
    // Without a password window the fixed answer PassUser_NoPassword decides and the level plays
    // no part.
    if (!mb.PassUser_Ask)
        return mb.PassUser_NoPassword;
    // The copy keeps the callable alive should the hook be replaced while the question is open.
    auto ask = mb.PassUser_Ask;
    return ask(level, action) != 0;
}

// Runs a hook if it is filled and does nothing if it is empty, so the click handlers need no test
// of their own. The hook is copied first: a call that replaces or clears the hook cannot destroy
// the function still running. Results are dropped, so a hook whose answer matters is called
// directly instead.
template <typename F, typename... A> void call(const F &hook, A... args)
{
    if (hook) {
        auto h = hook;
        h(args...);
    }
}

// Menu layouts: entry index -> text number, 0 a separator, -1 no entry.
struct MenuDef {
    // The name serves as the key in both menus and actions, as the object name, and in Menus_Build
    // to pick the click handler.
    const char *name;
    // The position in this list is the index the click handlers switch on. A -1 therefore holds a
    // place: in I_FILE the two at 6 and 7 keep text 109 at index 9, which I_FILE_Click takes as
    // the exit. Removing or inserting an entry shifts the later cases.
    std::vector<int32_t> texts;
};

const std::vector<MenuDef> &menuDefs()
{
    static const std::vector<MenuDef> defs = {
        {"I_FILE", {106, 107, 108, 254, 0, 3320, -1, -1, 0, 109}},
        {"I_EDIT", {2146, 2147, 2149, 2150, 0, 2719, 2720}},
        {"I_TOOLS", {1302, 1303, 1304}},
        {"I_SYS", {1305, 1308, 0, 133, 2401, 77}},
        {"I_SYS_Play", {125, 126, 128, 241, 0, 1306, 1580, 1307, 0, 129}},
        {"I_HELP", {135, 136, 0, 81, 82, 134}},
        {"I_HELP_Language", {85, 86, 87, 88}},
    };
    return defs;
}

// ToolbarMenu buttons: caption text, tip text (0 none); positions without a
// command are separators.
struct ButtonDef {
    // Counted from 1, with separators included in the count; ToolbarMenu_Click switches on the
    // same number.
    int16_t button;
    int32_t caption;
    int32_t tip;
};

const std::vector<ButtonDef> &buttonDefs()
{
    // The rows must stay in ascending button order, because Menus_Build walks them once beside a
    // counter from 1 to 27. A row out of order would never match, and each later position would
    // become a separator. The gaps 4, 8, 11, 12, 17, 21 and 26 are the separators wanted.
    static const std::vector<ButtonDef> defs = {
        {1, 2715, 2715}, {2, 2716, 2716},  {3, 2718, 2717}, {5, 284, 185},    {6, 2732, 2719},
        {7, 2704, 2720}, {9, 288, 189},    {10, 289, 190},  {13, 2744, 1302}, {14, 1309, 1303},
        {15, 291, 1305}, {16, 1310, 1304}, {18, 2843, 0},   {19, 2844, 0},    {20, 2845, 0},
        {22, 2846, 0},   {23, 2847, 0},    {24, 2848, 0},   {25, 2849, 0},    {27, 2731, 2731},
    };
    return defs;
}

} // namespace

// Builds the actions with empty texts; StatusBarList_Info captions them afterwards and may run
// again on each language change. The menus come before the tool bar because button 15 borrows the
// I_SYS_Play menu. Code that indexes the actions or buttons, or uses the clock or the tray icon,
// needs this to have run first.
void QM__PlayFile::Menus_Build()
{
    Parts &p = *m_parts;
    for (const MenuDef &d : menuDefs()) {
        const QString name = QString::fromLatin1(d.name);
        auto *menu = new QMenu(this);
        menu->setObjectName(name);
        p.menus.insert(name, menu);
        QList<QAction *> list;
        for (int i = 0; i < int(d.texts.size()); ++i) {
            if (d.texts[i] == 0) {
                // Separators go into the list too, so that a list index equals the table position.
                list << menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(QString());
            a->setObjectName(name + u'_' + QString::number(i));
            // The hidden action only keeps the indexes in step; its negative text number also
            // keeps StatusBarList_Info from giving it a caption.
            if (d.texts[i] < 0)
                a->setVisible(false);
            list << a;
            const int16_t index = int16_t(i);
            if (name == u"I_FILE")
                connect(a, &QAction::triggered, this, [this, index] { I_FILE_Click(index); });
            else if (name == u"I_EDIT")
                connect(a, &QAction::triggered, this, [this, index] { I_EDIT_Click(index); });
            else if (name == u"I_TOOLS")
                connect(a, &QAction::triggered, this, [this, index] { I_TOOLS_Click(index); });
            else if (name == u"I_SYS")
                connect(a, &QAction::triggered, this, [this, index] { I_SYS_Click(index); });
            else if (name == u"I_SYS_Play") {
                // Entries 0 to 7 are play properties with a check mark, while entry 9 is a plain
                // command that blacks the screens.
                if (index != 9)
                    a->setCheckable(true);
                connect(a, &QAction::triggered, this, [this, index] { I_SYS_Play_Click(index); });
            } else if (name == u"I_HELP")
                connect(a, &QAction::triggered, this, [this, index] { I_HELP_Click(index); });
            else if (name == u"I_HELP_Language") {
                a->setCheckable(true);
                connect(a, &QAction::triggered, this, [this, index] { I_HELP_Language_Click(index); });
            }
        }
        p.actions.insert(name, list);
    }
    // Submenus are attached only after the loop, when both menus exist. These two menus are left
    // out of the menu bar below and are reached through their parent entries: index 1 of I_SYS and
    // index 3 of I_HELP.
    p.actions[QStringLiteral("I_SYS")][1]->setMenu(p.menus[QStringLiteral("I_SYS_Play")]);
    p.actions[QStringLiteral("I_HELP")][3]->setMenu(p.menus[QStringLiteral("I_HELP_Language")]);
    p.actions[QStringLiteral("I_SYS")][4]->setVisible(false); // shown by the start for its variant
    p.actions[QStringLiteral("I_SYS")][5]->setVisible(false);
    for (const char *name : {"I_FILE", "I_EDIT", "I_TOOLS", "I_SYS", "I_HELP"})
        menuBar()->addMenu(p.menus[QString::fromLatin1(name)]);

    // The command tool bar with the page counter and the clock panel.
    p.toolbarMenu = addToolBar(QStringLiteral("ToolbarMenu"));
    p.toolbarMenu->setObjectName(QStringLiteral("ToolbarMenu"));
    p.toolbarMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    p.toolbarMenu->setMovable(false);
    const auto &defs = buttonDefs();
    auto it = defs.begin();
    for (int16_t b = 1; b <= 27; ++b) {
        // A position the table does not name becomes a separator and the iterator stays put. At b
        // = 4, for example, it already points at button 5, so a separator is added and the row is
        // matched on the next turn.
        if (it == defs.end() || it->button != b) {
            p.toolbarMenu->addSeparator();
            // The page counter takes the place right after the separator at position 4, between
            // buttons 3 and 5.
            if (b == 4) {
                p.pageNo = new QLabel(QStringLiteral("1/1"), p.toolbarMenu);
                p.pageNo->setObjectName(QStringLiteral("SSpPageNo"));
                p.pageNo->setFrameShape(QFrame::Panel);
                p.toolbarMenu->addWidget(p.pageNo);
            }
            continue;
        }
        QAction *a = p.toolbarMenu->addAction(QString());
        a->setObjectName(QStringLiteral("ToolbarMenu%1").arg(b));
        p.buttons[b] = a;
        connect(a, &QAction::triggered, this, [this, b] { ToolbarMenu_Click(b); });
        // The button is split: its face still triggers ToolbarMenu_Click(15), and only the arrow
        // beside it opens the play property menu.
        if (b == 15) {
            a->setMenu(p.menus[QStringLiteral("I_SYS_Play")]);
            if (auto *tb = qobject_cast<QToolButton *>(p.toolbarMenu->widgetForAction(a)))
                tb->setPopupMode(QToolButton::MenuButtonPopup);
        }
        ++it;
    }
    for (int16_t b : {1, 2, 3})
        p.buttons[b]->setEnabled(false);
    // The clock stays in sight at the menu bar's right whatever the tool bar holds.
    m_clock = new QLabel(QStringLiteral("00:00:00"), menuBar());
    m_clock->setObjectName(QStringLiteral("LabTime"));
    m_clock->setAlignment(Qt::AlignCenter);
    m_clock->setMinimumWidth(207); // 3105 twips
    m_clock->setFrameShape(QFrame::Panel);
    m_clock->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter turns the mouse release on the clock into
    // LabTime_Click.
    m_clock->installEventFilter(this);
    menuBar()->setCornerWidget(m_clock, Qt::TopRightCorner);

    // A new tray icon is invisible; it appears only when Tray_Set(true) is called.
    m_tray = new QSystemTrayIcon(this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    m_tray->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    setWindowIcon(m_tray->icon());
    // Only two activation reasons are passed on, as the numbers 513 and 517 that Tray_Message
    // tells apart; a double click or middle click has no effect here.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            Tray_Message(513);
        else if (r == QSystemTrayIcon::Context)
            Tray_Message(517);
    });
}

// Answers nullptr for an unknown menu or an index outside its list, so callers must test the
// result. Separators and hidden entries do count and are returned. The constant lookup avoids
// adding an empty list under a mistyped name.
QAction *QM__PlayFile::menuAction(const QString &menu, int16_t index) const
{
    const auto it = m_parts->actions.constFind(menu);
    if (it == m_parts->actions.cend() || index < 0 || index >= it->size())
        return nullptr;
    return it->at(index);
}

// Answers nullptr for a number outside 1 to 27, which the hooks rely on when they are given a
// button number from elsewhere.
QAction *QM__PlayFile::toolButton(int16_t button) const
{
    return button >= 1 && button <= 27 ? m_parts->buttons[button] : nullptr;
}

// ---- captions -----------------------------------------------------------------

void QM__PlayFile::StatusBarList_Info()
{
    Parts &p = *m_parts;
    // The order must match the menu names in the loop below: 101 goes to I_FILE and 105 to I_HELP.
    static const int32_t bar[] = {101, 102, 103, 104, 105};
    int k = 0;
    for (const char *name : {"I_FILE", "I_EDIT", "I_TOOLS", "I_SYS", "I_HELP"})
        p.menus[QString::fromLatin1(name)]->setTitle(T(bar[k++]));
    for (const MenuDef &d : menuDefs()) {
        const auto &list = p.actions[QString::fromLatin1(d.name)];
        for (int i = 0; i < int(d.texts.size()); ++i)
            if (d.texts[i] > 0)
                list[i]->setText(T(d.texts[i]).trimmed());
    }
    for (const ButtonDef &b : buttonDefs()) {
        p.buttons[b.button]->setText(T(b.caption));
        // With an empty tip Qt falls back on the action's text, so buttons 18 to 25 show their
        // caption as the tip.
        p.buttons[b.button]->setToolTip(b.tip ? T(b.tip) : QString());
    }
    p.pageNo->setToolTip(T(2133));
    static const int32_t modeTips[] = {802, 1303, 1305};
    for (int i = 0; i < 3; ++i) {
        p.modeButtons[i]->setText(T(modeTips[i]));
        p.modeButtons[i]->setToolTip(T(modeTips[i]));
    }
    m_panel[0]->setToolTip(T(3300));
    m_panel[1]->setToolTip(T(199));
    m_panel[2]->setToolTip(T(811) + QStringLiteral(" - ") + mainwin::startup().Sys_VersionShort);
    m_files[0]->setToolTip(T(2165));
    m_files[1]->setToolTip(T(2139));
    m_screens->setToolTip(T(270));
    // One number for each of the grid's ten columns, from left to right; the order is the column
    // order.
    static const int32_t heads[] = {2760, 2752, 2761, 2762, 2763, 2764, 2766, 2765, 2768, 2769};
    QStringList headings;
    for (int32_t h : heads)
        headings << T(h);
    m_grid->setHorizontalHeaderLabels(headings);
    static const int32_t labs[] = {2761, 2765, 2762, 2766, 2770, 2769};
    for (int i = 0; i < 6; ++i)
        p.labMode[i]->setText(T(labs[i]));
    p.modeFrame->setTitle(T(2759));
    static const int32_t opts[] = {2787, 2788, 2789};
    for (int i = 0; i < 3; ++i)
        p.opt[i]->setText(T(opts[i]));
    p.date->setToolTip(T(2757));
    for (auto *t : p.time)
        t->setToolTip(T(2758));
    static const int32_t cmdTips[] = {2772, 2773, 2774};
    for (int i = 0; i < 3; ++i)
        p.cmdMode[i]->setToolTip(T(cmdTips[i]));
    m_combo[4]->setToolTip(T(2767));
    m_combo[6]->setToolTip(T(2775));
    p.cmdNo[0]->setText(T(306));
    p.cmdNo[1]->setText(T(305));
    p.cmdNo[0]->setToolTip(T(306));
    p.cmdNo[1]->setToolTip(T(305));

    // Clearing and refilling the boxes makes them report changes. The flag is held at 0 for that
    // time and then put back to its former value, so a call made during the load does not end or
    // start the loading state.
    const int16_t loading = sys().Sys_Loading;
    sys().Sys_Loading = 0;
    auto refill = [](QComboBox *c, const QStringList &items) {
        // Clearing loses the selection, so it is kept by position, not by text, since the text
        // changes with the language. Index 2 of a three-item box stays 2; no selection (-1), or an
        // index past the new end, becomes 0.
        const int keep = c->currentIndex();
        c->clear();
        c->addItems(items);
        c->setCurrentIndex(keep >= 0 && keep < items.size() ? keep : 0);
    };
    refill(m_combo[0], {T(2793), T(2776), T(2777)});
    refill(m_combo[2], {T(2793), T(2779)});
    refill(m_combo[4], {T(2780)});
    refill(m_combo[5], Entry_CommandItems());
    // The counts are filled in only once. Adding items to an empty box makes Qt select the first
    // one and overwrite the edit text, so the text already there is saved and set again.
    if (m_combo[6]->count() == 0) {
        const QString keep = m_combo[6]->currentText();
        m_combo[6]->addItems(Entry_CountItems());
        m_combo[6]->setEditText(keep);
    }
    sys().Sys_Loading = loading;

    // The customer variant's switches of help and about.
    const auto &help = p.actions[QStringLiteral("I_HELP")];
    help[0]->setEnabled(mainwin::variant().Sys_NoHelp != 1);
    help[1]->setEnabled(mainwin::variant().Sys_NoAbout != 1);
    // Button 27 runs I_HELP_Click(0), so it is switched together with that menu entry.
    p.buttons[27]->setEnabled(mainwin::variant().Sys_NoHelp != 1);

    const auto &langs = p.actions[QStringLiteral("I_HELP_Language")];
    // Setting every entry from Sys_LangNo also clears the mark that Qt itself put on a clicked
    // entry if the language did not change.
    for (int i = 0; i < langs.size(); ++i)
        langs[i]->setChecked(i == qm::lang().Sys_LangNo);
    for (int32_t n = 1; n <= entry::count(); ++n)
        QM__PlayFile_Queue_Grid_Row(n);
}

// The free function of the same name answers which entries carry a mark; without the qualification
// this method would call itself. The answers index the action list directly, so they must be valid
// positions. Marks are only set here, never cleared.
void QM__PlayFile::QM__PlayFile_Option_Marks()
{
    const auto &list = m_parts->actions[QStringLiteral("I_SYS_Play")];
    for (int item : qm::queue::QM__PlayFile_Option_Marks())
        list[item]->setChecked(true);
}

// ---- menus ----------------------------------------------------------------------

void QM__PlayFile::I_FILE_Click(int16_t index)
{
    auto &h = playFileHooks();
    switch (index) {
    case 0:
        QM__PlayFile_Queue_New();
        break;
    case 1:
        QM__PlayFile_Queue_OpenDialog(0);
        break;
    case 2:
        QM__PlayFile_Queue_SaveCurrent();
        break;
    case 3:
        QM__PlayFile_Queue_SaveAs();
        break;
    case 5:
        call(h.Udisk_Show);
        break;
    case 9:
        call(h.IDD_EXIT_Click);
        break;
    default:
        break;
    }
}

void QM__PlayFile::I_EDIT_Click(int16_t index)
{
    auto &h = playFileHooks();
    switch (index) {
    case 0:
        // When the queue is full the message names the limit Max_Queue, and the grid and buttons
        // stay as they were.
        if (QM__PlayFile_Queue_Add() == AddResult::Full) {
            QM_ProPlay_MsgBox_Info(T(31050) + QStringLiteral(" ") + QString::number(Max_Queue), MB_Warning,
                                   T(7));
            return;
        }
        QM__PlayFile_Queue_Grid_Row(entry::current());
        Grid_Current();
        QM__PlayFile_Queue_Row_Show();
        buttonsUpdate();
        break;
    case 1: {
        // The count is read before the deletion because afterwards it no longer tells which grid
        // row falls empty.
        const int32_t last = entry::count();
        if (!QM__PlayFile_Queue_Delete())
            return;
        // Entries after the deleted one move up, so the remaining rows are all written again.
        for (int32_t n = 1; n <= entry::count(); ++n)
            QM__PlayFile_Queue_Grid_Row(n);
        // The grid keeps at least 15 rows. With 16 rows the last is removed; with 15 it is only
        // blanked. Deleting one of 4 entries rewrites rows 1 to 3 and blanks item row 3, the
        // fourth when counted from 0.
        if (m_grid->rowCount() > 15)
            m_grid->removeRow(m_grid->rowCount() - 1);
        else
            for (int c = 0; c < m_grid->columnCount(); ++c)
                if (auto *item = m_grid->item(last - 1, c))
                    item->setText(QString());
        Grid_Current();
        QM__PlayFile_Queue_Row_Show();
        buttonsUpdate();
        break;
    }
    case 2:
    case 3: {
        // The old position is kept because the move changes the current entry; the rows at the old
        // and the new position are then both redrawn. Index 2 passes direction 0 and index 3
        // passes direction 1.
        const int32_t from = entry::current();
        if (!QM__PlayFile_Queue_Move(index == 2 ? 0 : 1))
            return;
        QM__PlayFile_Queue_Grid_Row(from);
        QM__PlayFile_Queue_Grid_Row(entry::current());
        Grid_Current();
        break;
    }
    case 5:
        for (int16_t s = 1; s <= qm::layout().Screen_Count; ++s)
            call(h.Screen_Window_Show, s);
        break;
    case 6:
        // The switch needs to know the present state, so without the visibility hook nothing is
        // shown or hidden.
        if (h.Screen_Window_Visible) {
            auto visible = h.Screen_Window_Visible;
            call(h.Screen_Windows_Set, !visible());
        }
        break;
    default:
        break;
    }
}

void QM__PlayFile::I_TOOLS_Click(int16_t index)
{
    auto &h = playFileHooks();
    switch (index) {
    case 0:
        // A filled hook replaces the queue's own start; the two never run together.
        if (h.QM_Playing_PlayFile)
            call(h.QM_Playing_PlayFile);
        else
            QM_Playing_PlayFile();
        break;
    case 1:
        // The check must come first, since entry::path and entry::text index the queue without
        // testing the number. With an empty queue, or with no current entry, the click does
        // nothing.
        if (entry::valid(entry::current())) {
            const int32_t n = entry::current();
            qm::layout().Sys_FileName = entry::path(n);
            QM_ProPlay_Play_Command_Do(0, entry::path(n), entry::text(n));
        }
        break;
    case 2:
        // Column 10 of the option string records that the play bar was chosen. It is set before
        // the window hides, and writing it leaves the other columns alone.
        entry::put(entry::optString(), 10, QStringLiteral("1"), 1);
        hide();
        call(h.Play_Bar_Show);
        break;
    default:
        break;
    }
}

void QM__PlayFile::I_SYS_Click(int16_t index)
{
    auto &h = playFileHooks();
    switch (index) {
    case 0:
        // While the queue plays, this entry acts like the queue's own play command; otherwise the
        // key goes to the screens. Tool bar button 15 and mode button 3 arrive here as well.
        if (Queue_Playing() == 1)
            I_TOOLS_Click(0);
        else
            call(h.Screen_Play_Key, int16_t(0), int16_t(99));
        break;
    case 3:
        if (passed(1, 3))
            call(h.IDD_QM_Sys);
        break;
    case 4:
        // The screen functions ask the second level.
        if (passed(2, 4))
            call(h.Main_Sys_Click, int16_t(14));
        break;
    case 5:
        call(h.Main_Sys_Click, int16_t(15));
        break;
    default:
        break;
    }
}

// Entry 9 blacks each screen in turn; the others switch a play property. The index is the table
// position, which is also the property number given to PlayProperty_Toggle.
void QM__PlayFile::I_SYS_Play_Click(int16_t index)
{
    const auto &list = m_parts->actions[QStringLiteral("I_SYS_Play")];
    if (index == 9) {
        auto &h = playFileHooks();
        for (int16_t s = 1; s <= qm::layout().Screen_Count; ++s)
            call(h.Screen_Black, s);
        list[9]->setChecked(false);
        return;
    }
    // Leaves out the separators at 4 and 8 and anything out of range, so that only 0 to 3 and 5 to
    // 7 reach the toggle.
    if (index < 0 || index > 7 || index == 4)
        return;
    // Qt has already flipped the check mark when the click arrives. The mark is set again from the
    // property's real new value, so the two cannot drift apart.
    list[index]->setChecked(PlayProperty_Toggle(index) == 1);
}

// Index 3 has no case because it only opens the language submenu. The system log asks for the
// first password level; the other entries open without a password.
void QM__PlayFile::I_HELP_Click(int16_t index)
{
    auto &h = playFileHooks();
    switch (index) {
    case 0:
        call(h.Help_Info, int32_t(10058));
        break;
    case 1:
        call(h.IDD_QM_About);
        break;
    case 4:
        call(h.IDD_QM_Update);
        break;
    case 5:
        if (passed(1, 5))
            call(h.IDD_QM_SysLog);
        break;
    default:
        break;
    }
}

void QM__PlayFile::I_HELP_Language_Click(int16_t index)
{
    const auto &langs = m_parts->actions[QStringLiteral("I_HELP_Language")];
    // The current number is read before the change, as it names the entry to uncheck. The range
    // test covers a language that has no entry in this menu.
    const int32_t cur = qm::lang().Sys_LangNo;
    if (cur >= 0 && cur < langs.size())
        langs[cur]->setChecked(false);
    if (playFileHooks().Lang_Set)
        call(playFileHooks().Lang_Set, index);
    else
        QM_ProPlay_Lang_Set(index); // re-captions every registered window, this one too
    // Run here in either case, because a filled Lang_Set hook takes the place of the call that
    // re-captions the windows. It also sets the check mark from the language now in force.
    StatusBarList_Info();
}

// The buttons go through the menu handlers, so both ways share the same password questions, checks
// and redraws. The numbers differ: button 20 is I_FILE_Click(3), save as, and button 23 is
// I_EDIT_Click(1), delete.
void QM__PlayFile::ToolbarMenu_Click(int16_t button)
{
    auto &h = playFileHooks();
    switch (button) {
    case 5:
        I_SYS_Click(3);
        break;
    case 6:
        I_EDIT_Click(5);
        break;
    case 7:
        I_EDIT_Click(6);
        break;
    case 9:
    case 10:
        // Both spin buttons share this step: button 9 passes true and button 10 passes false. The
        // page counter is refreshed only after the page has changed.
        call(h.Page_Spin, qm::layout().Cur_Screen, button == 9);
        Show_DemoFile_Page();
        break;
    case 13:
        I_TOOLS_Click(0);
        // The click's own toggle gives way to the queue's state.
        Run_Picture(Queue_Playing() == 1);
        break;
    case 14:
        I_TOOLS_Click(1);
        break;
    case 15:
        I_SYS_Click(0);
        break;
    case 16:
        I_TOOLS_Click(2);
        break;
    case 18:
        I_FILE_Click(0);
        break;
    case 19:
        I_FILE_Click(1);
        break;
    case 20:
        I_FILE_Click(3);
        break;
    case 22:
        I_EDIT_Click(0);
        break;
    case 23:
        I_EDIT_Click(1);
        break;
    case 24:
        I_EDIT_Click(2);
        break;
    case 25:
        I_EDIT_Click(3);
        break;
    case 27:
        I_HELP_Click(0);
        break;
    default:
        break;
    }
}

void QM__PlayFile::ToolbarMode_Click(int16_t button)
{
    auto &h = playFileHooks();
    if (button == 1) {
        QString folder;
        if (h.Folder_Dialog) {
            auto hook = h.Folder_Dialog;
            // A cancelled dialog gives no value, which becomes an empty folder, the same answer as
            // Qt's own dialog; the empty test below then covers both.
            folder = hook(T(814), Folder(1)).value_or(QString());
        } else {
            folder = QFileDialog::getExistingDirectory(this, T(814), Folder(1));
        }
        if (folder.isEmpty())
            return;
        File_List_Show(1, folder);
        m_files[1]->setToolTip(folder);
    } else if (button == 2) {
        const QModelIndex index = m_files[1]->currentIndex();
        // Playing a file from the list needs a selected file and also a valid current entry,
        // because the entry's text is passed along with the file's path.
        if (!index.isValid() || !entry::valid(entry::current()))
            return;
        const QString path = m_models[1]->filePath(index);
        Status_Text(1, path);
        QM_ProPlay_Play_Command_Do(0, path, entry::text(entry::current()));
    } else if (button == 3) {
        I_SYS_Click(0);
    }
}

// ---- status bar, clock, tray --------------------------------------------------

void QM__PlayFile::Status_Move(int panel, const QPoint &pos)
{
    // The hot zone: 100 to 500 twips right of the panel's left edge (15 twips a pixel).
    auto &pf = playFile();
    // The zone is cleared first, so moving out of it also turns it off. A position of 10 pixels
    // gives 150 twips and lies inside; 5 pixels give 75 and lie outside.
    pf.Panel_Hot = 0;
    if (PlayFile_PanelHot(pos.x() * 15.0))
        pf.Panel_Hot = int16_t(panel);
    m_panel[panel - 1]->setCursor(pf.Panel_Hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void QM__PlayFile::StatusBar_Click(int16_t panel)
{
    auto &pf = playFile();
    // Only a click in the hot zone counts, and it uses the zone up: the next click needs a new
    // Status_Move first.
    if (pf.Panel_Hot == 0)
        return;
    pf.Panel_Hot = 0;
    auto &h = playFileHooks();
    switch (panel) {
    case 1:
        call(h.PlayLive_Show);
        break;
    case 2: {
        const QString &opt = mainwin::cfg().OptionString;
        // The demo update appears only for variant 2 with column 37 not set to 1; every other
        // combination starts the queue's play command.
        if (entry::get(opt, 37, 1) == u"1" || sys().Sys_Variant != 2)
            I_TOOLS_Click(0);
        else
            call(h.UpdateDemo_Show);
        break;
    }
    case 3:
        call(h.IDD_QM_About);
        break;
    default:
        break;
    }
}

void QM__PlayFile::LabTime_Click()
{
    // The desktop's date and time settings, as the main window's tools entry runs them.
    call(playFileHooks().Main_Tools_Click, int16_t(13));
}

void QM__PlayFile::Tray_Message(int32_t message)
{
    auto &h = playFileHooks();
    if (h.PassUser_Open) {
        // While this hook answers true, clicks on the tray icon are dropped and neither play nor
        // the menu is reached.
        auto open = h.PassUser_Open;
        if (open())
            return;
    }
    if (message == 513)
        call(h.Main_Play_Click, int16_t(5));
    else if (message == 517)
        call(h.Main_Play_Menu, QCursor::pos());
}

void QM__PlayFile::Tray_Set(bool on, const QString &tip)
{
    // An empty tip leaves the earlier one in place, so the icon can be hidden without losing its
    // text.
    if (!tip.isEmpty())
        m_tray->setToolTip(tip);
    m_tray->setVisible(on);
}

void QM__PlayFile::Run_Picture(bool running)
{
    if (QAction *a = toolButton(13)) {
        // From the first call on, button 13 can be checked and Qt flips it on every click, which
        // is why ToolbarMenu_Click sets it again afterwards. Setting the check from code does not
        // trigger the action, so no loop arises.
        a->setCheckable(true);
        a->setChecked(running);
    }
}

void QM__PlayFile::Exit_Close()
{
    // The flag is set before close(), so whatever handles the close event already sees that this
    // is the real exit.
    m_parts->exiting = true;
    m_tray->hide();
    close();
}

void QM__PlayFile::AppFolder_Set(const QString &folder)
{
    m_parts->appFolder = folder;
}

// Returning true ends the event here; anything not taken goes on to QMainWindow. The watched
// objects are the clock, the three status panels, the two file lists and the name list.
bool QM__PlayFile::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == m_clock && t == QEvent::MouseButtonRelease) {
        LabTime_Click();
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (watched != m_panel[i])
            continue;
        if (t == QEvent::MouseMove) {
            Status_Move(i + 1, static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (t == QEvent::MouseButtonPress) {
            // The hot zone is worked out again from the press itself, so a click counts even if no
            // mouse move came before it.
            Status_Move(i + 1, static_cast<QMouseEvent *>(event)->position().toPoint());
            StatusBar_Click(int16_t(i + 1));
            return true;
        }
    }
    if (t == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        for (int i = 0; i < 2; ++i) {
            if (watched == m_files[i] && key->key() == Qt::Key_Delete) {
                fileDelete(i);
                return true;
            }
        }
        // The name list refuses a typed double quote, as every box of the panel does.
        if (watched == m_parts->names && key->text().contains(u'"'))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- the hooks of the core and the life -----------------------------------------

void QM__PlayFile::Hooks_Fill()
{
    auto &v = queueState().view;
    v.Grid_Row = [this](int32_t row) { QM__PlayFile_Queue_Grid_Row(row); };
    v.Grid_Reset = [this](int32_t rows) { Grid_Reset(rows); };
    v.Run_Cell = [this](int32_t row, const QString &text) { Run_Cell(row, text); };
    v.Row_Show = [this] {
        Grid_Current();
        QM__PlayFile_Queue_Row_Show();
        buttonsUpdate();
    };
    v.Caption = [this](const QString &caption) { setWindowTitle(caption); };
    v.FileList_Show = [this](const QString &folder) { File_List_Show(0, folder); };
    // Switching on does not enable every button: buttonsUpdate decides by the queue's state.
    // Switching off disables all three groups at once.
    v.EditButtons_Enable = [this](bool on) {
        if (on)
            buttonsUpdate();
        else
            Edit_Buttons(false, false, false);
    };
    v.List_UpDn = [this] { LIST_UpDn(); };
    v.Ask_Keep = [this](const QString &text, const QString &title) {
        auto &h = playFileHooks();
        // A filled hook can answer only Yes or No; Cancel comes from the message box alone. There
        // Cancel is the default button, so pressing Enter by accident neither saves nor discards
        // the queue.
        if (h.Ask_YesNo) {
            auto hook = h.Ask_YesNo;
            return hook(text, title) ? KeepAnswer::Yes : KeepAnswer::No;
        }
        const auto b = QMessageBox::question(
            this, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        return b == QMessageBox::Yes  ? KeepAnswer::Yes
               : b == QMessageBox::No ? KeepAnswer::No
                                      : KeepAnswer::Cancel;
    };
    // Builds the open and the save dialog from one body. The flag is captured by value because the
    // inner function outlives this call. Both return an empty path when the user cancels.
    auto dialog = [this](bool save) {
        return [this, save](const QString &title, const QString &filter, const QString &folder,
                            const QString &name) {
            PlayFileAsk ask;
            ask.title = title;
            // The queue's own file where it has a full path, else the name in the folder.
            const QString file = QString(name).replace(u'\\', u'/');
            // Backslashes are turned into slashes first, so a stored name works as a path. With
            // the folder /data, the name sub\x becomes /data/sub/x; /other/x stays as it is; an
            // empty name opens the bare folder.
            ask.folder = file.isEmpty()                 ? folder
                         : QFileInfo(file).isAbsolute() ? file
                                                        : QDir::cleanPath(folder + u'/' + file);
            QString f = filter;
            const QStringList parts = f.split(u'|');
            // Turns the first pair of a bar-separated filter into Qt's form: "Queue (*.a)|*.a;*.b"
            // becomes "Queue (*.a *.b)". Further pairs are dropped, and a filter without a bar is
            // passed on unchanged.
            if (parts.size() >= 2)
                f = parts[0].section(u'(', 0, 0).trimmed() + QStringLiteral(" (") +
                    QString(parts[1]).replace(u';', u' ') + u')';
            ask.filter = f;
            ask.save = save;
            auto &h = playFileHooks();
            if (h.File_Dialog) {
                auto hook = h.File_Dialog;
                return hook(ask).value_or(QString());
            }
            return save ? QFileDialog::getSaveFileName(this, ask.title, ask.folder, ask.filter)
                        : QFileDialog::getOpenFileName(this, ask.title, ask.folder, ask.filter);
        };
    };
    v.Dialog_Open = dialog(false);
    v.Dialog_SaveAs = dialog(true);
    v.Status_Panel = [this](int16_t panel, const QString &text) { Status_Text(panel, text); };
    v.Clock_Label = [this](const QString &text) { Clock_Text(text); };
    // Button 13's picture blinks while the timed queue runs; it stands
    // pressed exactly while the queue runs.
    v.Image_Set = [this](int16_t which, int16_t) {
        if (which == 2)
            Run_Picture(Queue_Playing() == 1);
    };

    LifeWindow &w = ctx().get<LifeState>().window;
    w.Toolbar_Enable = [this](int16_t button, bool enabled) {
        if (QAction *a = toolButton(button))
            a->setEnabled(enabled);
    };
    w.Menu_Visible = [this](const QString &menu, int16_t entryIndex, bool visible) {
        if (QAction *a = menuAction(menu, entryIndex))
            a->setVisible(visible);
    };
    w.Controls_Place = [this] { Grid_Reset(entry::count()); };
    w.Screen_Add = [this](int16_t mode) { Screen_Add(mode); };
    w.StatusBarList_Info = [this] { StatusBarList_Info(); };
    w.CountList_Fill = [this](const QStringList &items) { Combo_Refill(6, items); };
    w.Option_Marks = [this] { QM__PlayFile_Option_Marks(); };
    w.Name_List_Fill = [this] { QM__PlayFile_Name_List_Fill(); };
    // The file is opened first, since the grid is filled from the queue now in memory.
    w.Queue_Open = [this](const QString &path) {
        QM__PlayFile_Queue_Open(path);
        Queue_Grid_Fill();
    };
    w.FileLists_Show = [this](const QString &folder) { Folders_Set(folder, folder); };
    w.LIST_UpDn = [this] { LIST_UpDn(); };
    // Placed, not shown: the load places the window it then hides.
    w.Window_Place = [this](const QRect &r) {
        // Only the minimised and maximised flags are cleared, before the geometry is set, so that
        // the place applies to the normal state.
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        setGeometry(r);
    };
    // Minimised is tested first, because a window minimised from the maximised state can carry
    // both flags and must answer 1.
    w.Window_State = [this]() -> int16_t { return isMinimized() ? 1 : isMaximized() ? 2 : 0; };
    // Where Qt knows no normal place yet, the present geometry stands in, so the caller does not
    // get an invalid rectangle.
    w.Window_NormalRect = [this] { return normalGeometry().isValid() ? normalGeometry() : geometry(); };
    w.Window_Hide = [this] { hide(); };
    w.Window_ShowNormal = [this] {
        // Showing alone can leave the window behind others, so it is also raised and asked to take
        // the focus.
        showNormal();
        raise();
        activateWindow();
    };
    w.Tray_Add = [this](const QString &tip) { Tray_Set(true, tip); };
    w.Tray_Remove = [this] { Tray_Set(false); };
    w.TimerFile_Enable = [this](bool on) {
        if (on)
            m_parts->timerFile->start();
        else
            m_parts->timerFile->stop();
    };
}

} // namespace qm::queue
