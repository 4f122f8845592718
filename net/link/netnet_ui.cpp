/*
 * Runs the receiver's small window with its menu, status label and tray icon. The menu is built
 * once from Receiver_MenuItems, and its clicks go to the Receiver_ functions, except the language
 * choice, which is applied here. State comes back on two ways: a timer puts the text of
 * Receiver_StateTick into the label, and the hooks set by NetNet_Ui_Install let the receiver and
 * the network log act on the window. After construction, Form_Start places the window, creates the
 * tray icon where possible and starts the timer.
 */
#include "net/link/netnet_ui.h"

#include "admin/help.h"
#include "net/link/netlog.h"
#include "net/link/receiver.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::net {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

} // namespace

QM_ZNetNet::QM_ZNetNet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QM_ZNetNet"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("CM_FILE"));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lay->addWidget(menuButton_, 0, Qt::AlignLeft);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("LabInfo"));
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lay->addWidget(label_, 1);
    buildMenu();
    menuButton_->setMenu(menu_);
    timer_ = new QTimer(this);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, [this] { TimerList_Timer(); });
    // Must follow buildMenu: it writes to the play and language actions without a null test, so
    // the item list has to contain both submenus.
    StatusBarList_Info();
    // The registered callback captures this window, which is why the destructor takes the
    // registration back.
    QM_ProPlay_Window_Register(this, QStringLiteral("QM_ZNetNet"), [this] { StatusBarList_Info(); }, {});
}

QM_ZNetNet::~QM_ZNetNet()
{
    QM_ProPlay_Window_Unregister(this);
}

// Each action, separators included, is stored in items_ under the index of its list entry, the
// number IDD_FILE and the object name use. The two submenus are recognised by their index; other
// entries become plain actions.
void QM_ZNetNet::buildMenu()
{
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("CM_FILE_0"));
    for (const ReceiverMenuItem &it : Receiver_MenuItems()) {
        QAction *a = nullptr;
        if (it.separator) {
            a = menu_->addSeparator();
        } else if (it.index == receiver_item::PlayProperty) {
            playMenu_ = new QMenu(menu_);
            for (int16_t i = 0; i < 2; ++i) {
                play_[i] = playMenu_->addAction(QString());
                play_[i]->setCheckable(true);
                connect(play_[i], &QAction::triggered, this, [i] { Receiver_PlayClick(i); });
            }
            a = menu_->addMenu(playMenu_);
        } else if (it.index == receiver_item::Language) {
            langMenu_ = new QMenu(menu_);
            for (int16_t i = 0; i < 4; ++i) {
                lang_[i] = langMenu_->addAction(QString());
                lang_[i]->setCheckable(true);
                connect(lang_[i], &QAction::triggered, this, [this, i] {
                    // A click toggles only the action clicked, and no action group clears the
                    // others. The refresh after the change sets all four ticks from Sys_LangNo,
                    // and also ticks the current language again if it was the one clicked.
                    QM_ProPlay_Lang_Set(i);
                    StatusBarList_Info();
                });
            }
            a = menu_->addMenu(langMenu_);
        } else {
            a = menu_->addAction(QString());
            // Copied so that the click handler does not keep the loop's reference to the list
            // entry.
            const int16_t index = it.index;
            // Through the event loop: the menu closes before a dialog opens.
            connect(a, &QAction::triggered, this,
                    [index] { QTimer::singleShot(0, qApp, [index] { Receiver_MenuClick(index); }); });
        }
        a->setVisible(it.visible);
        a->setObjectName(QStringLiteral("IDD_FILE_%1").arg(it.index));
        items_[it.index] = a;
    }
}

QAction *QM_ZNetNet::IDD_FILE(int16_t index) const
{
    return index >= 0 && index < 13 ? items_[index] : nullptr;
}

QAction *QM_ZNetNet::IDD_FILE_Play(int16_t index) const
{
    return index >= 0 && index < 2 ? play_[index] : nullptr;
}

QAction *QM_ZNetNet::I_HELP_Language(int16_t index) const
{
    return index >= 0 && index < 4 ? lang_[index] : nullptr;
}

// Sets texts, ticks and font together; called at construction, on a language change and through
// the Captions_Refresh hook.
void QM_ZNetNet::StatusBarList_Info()
{
    const QString caption = Receiver_Caption();
    setWindowTitle(caption);
    // There is no icon before Form_Start, after Tray_Remove or on a system without a notification
    // area.
    if (tray_)
        tray_->setToolTip(caption);
    menuButton_->setText(text(2892));
    menu_->setTitle(text(2892));
    for (const ReceiverMenuItem &it : Receiver_MenuItems())
        if (!it.separator && items_[it.index])
            items_[it.index]->setText(text(it.text));
    for (int i = 0; i < 2; ++i) {
        play_[i]->setText(text(kReceiverPlayTexts[i]));
        play_[i]->setChecked(receiver().Play_Ticks[i] != 0);
    }
    for (int i = 0; i < 4; ++i) {
        lang_[i]->setText(text(kReceiverLanguageTexts[i]));
        lang_[i]->setChecked(lang().Sys_LangNo == i);
    }
    if (!lang().Sys_FontName.isEmpty()) {
        QFont f = label_->font();
        f.setFamily(lang().Sys_FontName);
        label_->setFont(f);
    }
}

void QM_ZNetNet::Form_Start()
{
    // 300 x 133 pixels at the right edge, its bottom 67 pixels above the
    // bottom of the screen.
    resize(300, 133);
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        // The available area leaves out the task bar. QRect::right() is the last pixel inside,
        // hence the + 1: with an area of 1920 x 1040 at (0, 0) and a frame of 300 x 133, the
        // window goes to (1620, 839).
        const QRect g = s->availableGeometry();
        move(g.right() - frameGeometry().width() + 1, g.bottom() - 67 - frameGeometry().height());
    }
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(this);
        QIcon icon = windowIcon();
        // A tray icon needs an image to be seen, so a standard one stands in when the window has
        // none.
        if (icon.isNull())
            icon = style()->standardIcon(QStyle::SP_ComputerIcon);
        tray_->setIcon(icon);
        tray_->setToolTip(windowTitle());
        tray_->setContextMenu(menu_);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            // Only a plain click is passed on; the context menu set above opens without this
            // handler.
            if (r == QSystemTrayIcon::Trigger)
                Receiver_TrayMessage(513);
        });
        tray_->show();
        hide();
    } else {
        // No notification area: the window is the way in.
        show();
    }
    // Started in both cases, so Receiver_StateTick keeps being called while the window is hidden.
    timer_->start();
}

void QM_ZNetNet::Tray_Remove()
{
    if (tray_) {
        // The icon disappears at once, but its deletion waits for the event loop, since the call
        // may come from the icon's own menu. The null pointer makes a second call do nothing.
        tray_->hide();
        tray_->deleteLater();
        tray_ = nullptr;
    }
}

void QM_ZNetNet::TimerList_Timer()
{
    label_->setText(Receiver_StateTick());
}

void QM_ZNetNet::closeEvent(QCloseEvent *e)
{
    // The close box only hides the window; the program ends by its exit.
    if (!receiver().Exited) {
        // Ignoring the event keeps Qt from closing the window. Once Exited is set, the base class
        // handles it and the window can close.
        e->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(e);
}

void NetNet_Ui_Install(QM_ZNetNet &window)
{
    ReceiverHooks &h = receiver().hooks;
    // The hooks are stored in the receiver's and the log's state and can outlive the window. Each
    // one that uses it tests this pointer first, and Window_Visible reports false once the window
    // is gone.
    QPointer<QM_ZNetNet> w(&window);
    h.Window_SetVisible = [w](bool visible) {
        if (!w)
            return;
        w->setVisible(visible);
        if (visible) {
            // Showing alone could leave the window behind others, so it is also raised and given
            // the focus.
            w->raise();
            w->activateWindow();
        }
    };
    h.Window_Visible = [w] { return w && w->isVisible(); };
    h.Captions_Refresh = [w] {
        if (w)
            w->StatusBarList_Info();
    };
    h.Tray_Remove = [w] {
        if (w)
            w->Tray_Remove();
    };
    h.Help_Show = [](const QString &t) { admin::Help_Info(t); };
    // The relay poll shows its status line in the caption.
    h.Caption_Set = [w](const QString &caption) {
        // This caption stays until StatusBarList_Info next writes the one from Receiver_Caption.
        if (w)
            w->setWindowTitle(caption);
    };
    // The network log's lines show in the status label at once.
    netLog().hooks.Receiver_Info = [w](const QString &t) {
        // While the timer runs, its next tick, at most about half a second later, replaces this
        // line with the text of Receiver_StateTick.
        if (w)
            w->LabInfo()->setText(t);
    };
}

} // namespace qm::net
