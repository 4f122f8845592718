/*
 * Turns the static menu table into the controller window's menu bar, pop-up menus and tool-bar
 * wiring. Each entry becomes an action registered under its array name and number; a click passes
 * that pair to the command code, and the outcome comes back through hooks that tick marks, switch
 * tabs or resize panels. Installation builds the menus first, then the hooks, captions and marks,
 * because the later steps look the actions up by key. The window's tool-bar buttons and controls
 * must exist before installation, since missing ones are skipped and stay unconnected.
 */
#include "net/controller/menus_ui.h"

#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "net/controller/netwin.h"
#include "net/controller/panels.h"
#include "net/controller/taskpanel.h"
#include "net/controller/taskpanel_ui.h"
#include "net/controller/trees.h"
#include "net/link/grouplist.h"
#include "net/link/grouplist_ui.h"
#include "net/link/netconfig.h"
#include "net/link/netconfig_ui.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace qm::netctl {

namespace {

// Entry 3 of "CM_MENU" gives "CM_MENU_3". The same string serves as map key and as object name,
// and applyView spells it out by hand, so the format has to stay the same in all these places.
QString key(const QString &array, int index)
{
    return array + QLatin1Char('_') + QString::number(index);
}

// Only a checkable action displays a mark, so an array whose entries are ticked through Check_Set
// or by NetMenus_Captions has to be named here.
bool checkable(const QString &array, int index)
{
    static const char *const kTicked[] = {"IDD_EDIT_Play_Scale", "IDD_LOOK_Show_Win", "IDD_LOOK_Show_Color",
                                          "IDD_LOOK_Show_Pic", "I_HELP_Language"};
    for (const char *a : kTicked)
        if (array == QLatin1String(a))
            return true;
    // In these two arrays only some entries carry a mark: 0 and 1 of the first, 2 of the second.
    return (array == QLatin1String("IDD_LOOK_Show") && index <= 1) ||
           (array == QLatin1String("IDD_EDIT_Page") && index == 2);
}

// Line breaks are removed wherever they stand and without a space in their place, so "Play\r\n"
// becomes "Play" and "A\nB" becomes "AB". A caption of nothing but white space is returned
// unchanged.
QString caption(const NetMenuEntry &e)
{
    QString t = e.text > 0 ? QM_ProPlay_Lang_Text(e.text) : QString::fromUtf8(e.label ? e.label : "");
    if (e.suffix)
        t += QM_ProPlay_Lang_Text(e.suffix);
    // Some captions end in a line break of their design; a menu shows one line.
    return t.trimmed().isEmpty() ? t : QString(t).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

// Builds the entries of one array into `menu` (submenus recursively).
void build(QMenu *menu, const QString &array, QWidget *owner)
{
    NetMenuView &v = netMenuView();
    // Registered by array name, so that pop-ups and drop-down arrows can open the same menu object
    // the menu bar shows.
    v.menus.insert(array, menu);
    // The whole table is scanned for each array, so entries appear in table order and an array's
    // rows need not be adjacent. The recursion ends only because no array opens itself, directly
    // or through a submenu; keep that true when adding rows.
    for (const NetMenuEntry &e : NetMenu_Tree()) {
        if (array != QLatin1String(e.array))
            continue;
        QAction *a = nullptr;
        if (e.text == NetMenu_Separator) {
            a = menu->addSeparator();
        } else if (e.submenu) {
            // The window owns the submenu: adding its menuAction to the parent menu does not
            // transfer ownership.
            auto *sub = new QMenu(owner);
            sub->setObjectName(QString::fromLatin1(e.submenu));
            build(sub, QString::fromLatin1(e.submenu), owner);
            // The submenu's own action stands for the holder entry, so the visibility, enabling
            // and caption set for the entry act on the submenu's title.
            a = sub->menuAction();
            menu->addAction(a);
        } else {
            // Created without text; NetMenus_Captions fills it in, at installation and again on a
            // language change.
            a = menu->addAction(QString());
            if (checkable(array, e.index)) {
                // Qt has already flipped the mark when triggered arrives, so flipping it again
                // restores the old state. Slots run in the order they were connected, so this
                // connection must stay ahead of the command's.
                a->setCheckable(true);
                // A click never turns a mark (this runs before the command,
                // which sets the marks itself).
                QObject::connect(a, &QAction::triggered, a, [a] { a->setChecked(!a->isChecked()); });
            }
            const QString arr = array;
            const int16_t index = e.index;
            QObject::connect(a, &QAction::triggered, a, [arr, index] {
                NetMenu_Click(arr.toStdString(), index);
            });
        }
        // Separators are named and registered too, so they can be found by number like other
        // entries.
        a->setObjectName(key(array, e.index));
        a->setVisible(!(e.init & NetMenu_Hidden));
        a->setEnabled(!(e.init & NetMenu_Disabled));
        v.entries.insert(key(array, e.index), a);
    }
}

// Copies the panel view state to the widgets; it runs whenever the View_Apply hook is called.
// Controls that do not exist are passed over.
void applyView(QM_ZNet &w)
{
    const NetPanelView &v = netPanels().view;
    // The four title flags belong to the tab menus, so flag 0 drives CM_MENU_2 and flag 3 drives
    // CM_MENU_5.
    for (int i = 0; i < 4; ++i)
        if (QMenu *m = NetMenu_Menu(QStringLiteral("CM_MENU_%1").arg(i + 2)))
            m->menuAction()->setVisible(v.Menu_TitleVisible[size_t(i)]);
    // Buttons count from 1 and the flags from 0: button 2 reads Toolbar_Enabled[1].
    for (int b = 1; b <= 2; ++b)
        if (QAction *a = w.ToolbarMenu_Button[size_t(b)])
            a->setEnabled(v.Toolbar_Enabled[size_t(b - 1)]);
    if (w.ComboScreenShow) {
        w.ComboScreenShow->setVisible(v.ScreenBox_Visible);
        // An entry outside the box's current items leaves the selection alone.
        if (v.ScreenBox_Entry >= 0 && v.ScreenBox_Entry < w.ComboScreenShow->count() &&
            w.ComboScreenShow->currentIndex() != v.ScreenBox_Entry) {
            // Without the blocker, setting the entry from state would emit the box's change
            // signals as if the user had picked it.
            const QSignalBlocker block(w.ComboScreenShow);
            w.ComboScreenShow->setCurrentIndex(v.ScreenBox_Entry);
        }
    }
    if (w.TextLook_0)
        w.TextLook_0->setVisible(v.TextLook0_Visible);
    for (int tab = 0; tab < 2; ++tab) {
        QTreeWidget *tree = w.treeView(tab);
        QListWidget *list = w.netList(tab);
        if (!tree || !list)
            continue;
        // Panel measures count 15 units to the pixel, so a height of 3000 becomes 200 pixels. A
        // height of zero or less keeps the present size.
        const NetPanelGeometry &g = v.Panel[size_t(tab)];
        tree->setVisible(g.treeVisible);
        list->setVisible(g.listVisible);
        if (g.treeVisible && g.treeHeight > 0)
            tree->resize(tree->width(), g.treeHeight / 15);
        if (g.listVisible && g.listHeight > 0)
            list->setGeometry(list->x(), g.listTop / 15, list->width(), g.listHeight / 15);
    }
}

// Presses on labels (status panels, clock) and right presses on controls
// with a pop-up menu.
class PressFilter : public QObject {
public:
    PressFilter(QObject *parent, std::function<void(Qt::MouseButton, QPoint)> onPress)
        : QObject(parent), press_(std::move(onPress))
    {
    }

protected:
    // The handler runs before the control sees the press, and the base result lets the press go on
    // to it. The second press of a double click is a different event type and does not call the
    // handler.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(e);
            press_(m->button(), m->globalPosition().toPoint());
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void(Qt::MouseButton, QPoint)> press_;
};

void onPress(QWidget *wgt, std::function<void(Qt::MouseButton, QPoint)> f)
{
    if (!wgt)
        return;
    // The control is the filter's parent, so the filter and its captured handler go when the
    // control does.
    auto *filter = new PressFilter(wgt, std::move(f));
    wgt->installEventFilter(filter);
    // Item views take their presses in the viewport.
    if (auto *view = qobject_cast<QAbstractScrollArea *>(wgt))
        view->viewport()->installEventFilter(filter);
}

// The menu is looked up by name at each press, and an unknown name opens nothing. `before` runs
// ahead of the pop-up, so its effects are in place before an entry can be chosen.
void popupOnRight(QWidget *wgt, const QString &array, std::function<void()> before = {})
{
    onPress(wgt, [array, before](Qt::MouseButton b, QPoint at) {
        if (b != Qt::RightButton)
            return;
        if (before)
            before();
        if (QMenu *m = NetMenu_Menu(array))
            m->popup(at);
    });
}

void installHooks(QM_ZNet &w)
{
    // The hooks are held outside the window and can outlive it. The guarded pointer turns null
    // when the window is destroyed, and the lambdas that use widgets test it first.
    QPointer<QM_ZNet> win(&w);
    NetMenuHooks &h = netMenuHooks();
    // Holds the dialog between calls: made on first use, then reused, and made anew if it has been
    // destroyed. The shared holder is needed because a const lambda could not assign to its own
    // copy, and copies of the hook must see the same dialog.
    auto groups = std::make_shared<QPointer<net::QM_ZNetList>>();
    h.Groups_Show = [win, groups] {
        if (!*groups)
            *groups = new net::QM_ZNetList(win);
        (*groups)->LIST_UpDn_ShowForm();
    };
    // The groups dialog's questions (delete and the like), No the default.
    net::GroupListHooks &gh = net::groupList().hooks;
    // A question hook that is already set is kept.
    if (!gh.Confirm)
        gh.Confirm = [win](const QString &text, const QString &title) {
            return QMessageBox::question(win, title, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes;
        };
    h.Config_Show = net::NetConfig_Ui_Opener(&w);
    // The help window is the logs room's; the link's configuration fills its
    // hook with it (the program may put its own first).
    if (!h.Help_Info)
        h.Help_Info = [](int32_t text) {
            // Read at the time of the call, so a Help_Show set after installation still takes
            // effect; while it is unset, help does nothing.
            if (const auto &show = net::netConfig().hooks.Help_Show)
                show(QM_ProPlay_Lang_Text(text));
        };
    h.Tab_Select = [win](int16_t tab) {
        // A real change of tab raises currentChanged, which leads to SSTabMode_Click; selecting
        // the tab already shown raises nothing.
        if (win && win->SSTabMode)
            win->SSTabMode->setCurrentIndex(tab);
    };
    h.TaskPanel_Toggle = [] {
        TaskPanel_Toggle();
        ZNet_TaskPanelShow();
    };
    h.TextNet_Clear = [win] {
        if (win && win->TextNet)
            win->TextNet->clear();
    };
    h.TextNet_Copy = [win] {
        if (!win || !win->TextNet)
            return;
        // Qt separates paragraphs in a selection with U+2029, which would reach the clipboard as
        // an odd character instead of a line break.
        const QString sel = win->TextNet->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
        QClipboard *c = QApplication::clipboard();
        c->clear();
        c->setText(sel.isEmpty() ? win->TextNet->toPlainText() : sel);
    };
    h.Check_Set = [](const char *array, int16_t index, bool on) {
        if (QAction *a = NetMenu_Action(QString::fromLatin1(array), index))
            a->setChecked(on);
    };
    // Fills only the hooks still unset, so it comes after the window's own.
    NetMenus_DefaultHooks();

    NetPanelHooks &p = netPanelHooks();
    p.Form_Resize = [win] {
        if (win)
            win->Form_Resize();
    };
    p.View_Apply = [win] {
        if (win)
            applyView(*win);
    };
    // The height the tree and the list share: their page's, below the tab heads.
    p.Tab_Height = [win] {
        if (!win || !win->SSTabMode)
            return 0;
        const QWidget *page = win->SSTabMode->currentWidget();
        // Before the page has been laid out its height can be zero; the tab widget's full height
        // stands in. This answer is in pixels, while the hooks below use 15 units to the pixel.
        return page && page->height() > 0 ? page->height() : win->SSTabMode->height();
    };
    p.Tree_Top = [win](int16_t tab) {
        QTreeWidget *t = win ? win->treeView(tab) : nullptr;
        return t ? t->y() * 15 : 0;
    };
    // Applies the height and reports what the list really took, which can differ through
    // whole-pixel rounding or the widget's size limits: 3010 becomes 200 pixels and is reported as
    // 3000. Without a list the requested value is returned.
    p.List_Reported = [win](int16_t tab, int32_t set) {
        QListWidget *l = win ? win->netList(tab) : nullptr;
        if (!l)
            return set;
        l->resize(l->width(), set / 15);
        return l->height() * 15;
    };
    p.Tree_Reported = [win](int16_t tab, int32_t set) {
        QTreeWidget *t = win ? win->treeView(tab) : nullptr;
        if (!t)
            return set;
        t->resize(t->width(), set / 15);
        return t->height() * 15;
    };
}

} // namespace

NetMenuView &netMenuView()
{
    return ctx().get<NetMenuView>();
}

QAction *NetMenu_Action(const QString &array, int index)
{
    // An unknown key yields nullptr, so callers test the result.
    return netMenuView().entries.value(key(array, index));
}

QMenu *NetMenu_Menu(const QString &array)
{
    return netMenuView().menus.value(array);
}

// Changes texts, tips and the language marks only, never the structure, so it can be repeated
// after each language switch.
void NetMenus_Captions(QM_ZNet &w)
{
    for (const NetMenuEntry &e : NetMenu_Tree()) {
        if (e.text == NetMenu_Separator)
            continue;
        const QString arr = QString::fromLatin1(e.array);
        // Menu-bar titles are registered as menus, not as entries, and so take their caption
        // through setTitle.
        if (arr == QLatin1String("CM_MENU")) {
            if (QMenu *m = NetMenu_Menu(key(arr, e.index)))
                m->setTitle(caption(e));
        } else if (QAction *a = NetMenu_Action(arr, e.index)) {
            a->setText(caption(e));
        }
    }
    const int lang = qm::lang().Sys_LangNo;
    // Exactly the entry whose number equals the current language is ticked; a language outside 0
    // to 6 clears them all.
    for (int i = 0; i <= 6; ++i)
        if (QAction *a = NetMenu_Action(QStringLiteral("I_HELP_Language"), i))
            a->setChecked(i == lang);
    struct Tip {
        int button;
        int32_t text;
    };
    static const Tip kMenuTips[] = {{1, 2862},  {2, 2747},  {4, 2716},  {5, 2717},  {7, 185},   {8, 2719},
                                    {10, 2710}, {12, 2711}, {14, 2712}, {16, 2713}, {18, 2731}, {19, 2720}};
    // Its buttons show pictures (toolicons.h); the caption is the tool tip
    // and the action's text.
    for (const Tip &t : kMenuTips)
        if (QAction *a = w.ToolbarMenu_Button[size_t(t.button)]) {
            QString caption = QM_ProPlay_Lang_Text(t.text);
            // Only trailing line breaks go; one inside the caption stays.
            while (caption.endsWith(u'\n') || caption.endsWith(u'\r'))
                caption.chop(1);
            a->setText(caption);
            a->setToolTip(caption);
        }
    static const Tip kLookTips[] = {{1, 2790}, {2, 2791}, {3, 2792}, {5, 2793},  {6, 2794},
                                    {7, 2795}, {9, 1751}, {10, 1752}, {11, 2796}, {13, 2731}};
    for (const Tip &t : kLookTips)
        if (QAction *a = w.ToolbarLook_Button[size_t(t.button)])
            a->setText(QM_ProPlay_Lang_Text(t.text));
}

void ZNet_InstallMenus(QM_ZNet &w)
{
    NetMenuView &v = netMenuView();
    // Emptied first so that a repeated installation does not leave keys from the earlier menus.
    v.menus.clear();
    v.entries.clear();
    QMenuBar *bar = w.menuBar();
    for (const NetMenuEntry &e : NetMenu_Tree()) {
        if (QLatin1String(e.array) != QLatin1String("CM_MENU"))
            continue;
        auto *m = bar->addMenu(QString());
        m->setObjectName(key(QStringLiteral("CM_MENU"), e.index));
        // A top menu is registered twice: here by its place in the bar, for titles and tab
        // visibility, and in build by the name of the array it opens.
        v.menus.insert(key(QStringLiteral("CM_MENU"), e.index), m);
        m->menuAction()->setObjectName(key(QStringLiteral("CM_MENU"), e.index));
        m->menuAction()->setVisible(!(e.init & NetMenu_Hidden));
        if (e.submenu)
            build(m, QString::fromLatin1(e.submenu), &w);
    }

    // Tool bars.
    for (int b = 1; b <= 19; ++b)
        if (QAction *a = w.ToolbarMenu_Button[size_t(b)]; a && !a->isSeparator())
            QObject::connect(a, &QAction::triggered, a, [b] { ToolbarMenu_ButtonClick(int16_t(b)); });
    QPointer<QM_ZNet> win(&w);
    for (int b = 1; b <= 13; ++b) {
        QAction *a = w.ToolbarLook_Button[size_t(b)];
        if (!a || a->isSeparator())
            continue;
        // Covers the button's main part; where there is a drop-down, the arrow is handled
        // separately below.
        QObject::connect(a, &QAction::triggered, a, [b] { ToolbarLook_ButtonClick(int16_t(b)); });
        const NetDropDown *drop = ToolbarLook_DropDown(int16_t(b));
        auto *button = qobject_cast<QToolButton *>(w.ToolbarLook->widgetForAction(a));
        if (!drop || !button)
            continue;
        // The arrow opens the menu at its own place below the tool bar.
        auto *arrow = new QMenu(button);
        // This menu stays empty. It exists to give the button an arrow and to signal when the
        // arrow is pressed.
        arrow->setObjectName(QStringLiteral("ToolbarLook_%1_Arrow").arg(b));
        button->setMenu(arrow);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        const QString array = QString::fromLatin1(drop->array);
        const QPoint offset(drop->dx, drop->dy);
        QObject::connect(arrow, &QMenu::aboutToShow, arrow, [win, arrow, array, offset] {
            // aboutToShow comes before the empty menu is on screen, so closing it and opening the
            // real one waits for the next turn of the event loop. Using the arrow menu as context
            // cancels the call if it is destroyed meanwhile.
            QTimer::singleShot(0, arrow, [win, arrow, array, offset] {
                arrow->close();
                QMenu *m = NetMenu_Menu(array);
                if (win && m)
                    m->popup(win->ToolbarLook->mapToGlobal(offset));
            });
        });
    }

    // The task tool bar's help (its other buttons are the task panel's).
    if (QAction *a = w.ToolbarNet_Button[18])
        QObject::connect(a, &QAction::triggered, a,
                         [] { NetMenu_Run(NetCmd{NetAct::Help, 10044}, "ToolbarNet", 18); });

    // Pop-up menus.
    popupOnRight(w.GridNet, QStringLiteral("IDD_NET_Play"));
    popupOnRight(w.TextNet, QStringLiteral("IDD_NET_Play"));
    popupOnRight(w.PicLook, QStringLiteral("IDD_LOOK_Show"));
    // Net_ListPress gets 0 from both trees and 1 from the list, before the shared menu opens.
    popupOnRight(w.TreeViewPage_0, QStringLiteral("IDD_EDIT_Page"), [] { Net_ListPress(0); });
    popupOnRight(w.TreeViewPage_1, QStringLiteral("IDD_EDIT_Page"), [] { Net_ListPress(0); });
    popupOnRight(w.NetList_1, QStringLiteral("IDD_EDIT_Page"), [] { Net_ListPress(1); });
    // Keeps the text box's built-in context menu from appearing along with the pop-up.
    if (w.TextNet)
        w.TextNet->setContextMenuPolicy(Qt::NoContextMenu);

    // Status panels and the clock.
    for (int panel = 2; panel <= 3; ++panel)
        onPress(w.StatusBarList_Panel[size_t(panel)], [panel](Qt::MouseButton b, QPoint) {
            if (b != Qt::LeftButton)
                return;
            // The hook is read at each press, so it can be set or cleared after installation.
            if (const auto &press = netMenuHooks().StatusPanel_Press)
                press(int16_t(panel));
            else
                StatusBar_PanelRun(int16_t(panel));
        });
    onPress(w.LabTime, [](Qt::MouseButton b, QPoint) {
        if (b == Qt::LeftButton)
            LabTime_Click();
    });

    // The tab change.
    if (w.SSTabMode)
        QObject::connect(w.SSTabMode, &QTabWidget::currentChanged, &w,
                         [](int tab) { SSTabMode_Click(int16_t(tab)); });

    // The hooks go in before the marks are restored, because Check_Set is the way a mark reaches
    // its action.
    installHooks(w);
    NetMenus_Captions(w);
    NetMenus_TicksFromState();
    auto &windows = qm::lang().windows;
    const QString name = QStringLiteral("QM_ZNet_Menus");
    // Dropping an earlier registration of the same name keeps a repeated installation from leaving
    // two, one of them tied to the previous window.
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [&name](const LangWindow &lw) { return lw.name == name; }),
                  windows.end());
    windows.push_back(LangWindow{&v, name, [win] {
                                     if (win)
                                         NetMenus_Captions(*win);
                                 },
                                 {}});
}

} // namespace qm::netctl
