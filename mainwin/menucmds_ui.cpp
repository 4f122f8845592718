/*
 * Connects the menu arrays to the command functions in both directions: choices reach the commands
 * through handlers stored in Menus, and the commands reach the menus and the canvas through the
 * shared MenuCmdHooks. Menu_ForNotice_Popup relies on the same handlers and only raises a flag in
 * editMenus() around them, so MenuCmds_Install has to run before a choice in that pop-up has any
 * effect.
 */
#include "mainwin/menucmds_ui.h"

#include "mainwin/editmenus.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menucmds.h"
#include "mainwin/placemenus.h"
#include "mainwin/tablemenus.h"
#include "render/itemdraw.h"
#include "services/msgbox.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <exception>

namespace qm::mainwin {

namespace {

// The current caption of an entry ("" when the window is gone).
QString caption(const QPointer<Menus> &m, const QString &array, int index)
{
    return m ? m->entry(array, index)->text() : QString();
}

} // namespace

void MenuCmds_Install(Menus &menus, std::function<void(const char *array, int16_t index)> notYet)
{
    // The hooks can outlive the menus, so the lambdas hold a QPointer, which turns null once the
    // Menus object is destroyed, instead of the bare reference.
    const QPointer<Menus> m(&menus);
    MenuCmdHooks &h = menuCmdHooks();
    h.Command_NotYet = std::move(notYet);
    h.Menu_Check = [m](const char *array, int16_t index, bool on) {
        if (m)
            m->setChecked(QString::fromLatin1(array), index, on);
    };
    h.Item_Draw = [](int16_t s, int16_t p, int16_t w, int16_t f) {
        int16_t mode = 0;
        QM_Program_Item_Draw(s, p, w, f, mode);
        MDI_StatusBar_Refresh();
    };

    // Entry effects: the caption is the family's caption followed directly
    // by the entry's ("Move " and "Up ").
    for (const char *arr : {"I_EDIT_IN0", "I_EDIT_IN1", "I_EDIT_IN2", "I_EDIT_IN3", "I_EDIT_IN4",
                            "I_EDIT_IN5", "I_EDIT_IN6", "I_EDIT_IN7", "I_EDIT_IN0_IN0"}) {
        const QString name = QString::fromLatin1(arr);
        menus.setHandler(name, [m, name](int16_t i) {
            // An exception must not leave a slot called by Qt, so a failed lookup or command, such
            // as the std::out_of_range from entry(), ends in an error box.
            try {
                const int16_t code = Effect_Code(name, i);
                if (code < 0)
                    return;
                QM__MDI_Item_InMode_Set(code, caption(m, QStringLiteral("I_EDIT_IN"), Effect_Family(name)) +
                                                  caption(m, name, i));
            } catch (const std::exception &e) {
                QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
            }
        });
    }
    menus.setHandler(QStringLiteral("I_EDIT_ADD"), [m](int16_t i) {
        try {
            // The entry number is itself the mode code here, without the translation that
            // Effect_Code does for the entry effects.
            QM__MDI_Item_DemoMode_Set(i, caption(m, QStringLiteral("I_EDIT_ADD"), i));
        } catch (const std::exception &e) {
            QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
        }
    });

    menus.setHandler(QStringLiteral("I_WIN_Place"), [](int16_t i) { I_WIN_Place_Click(i); });
    menus.setHandler(QStringLiteral("I_WIN_Size"), [](int16_t i) { I_WIN_Size_Click(i); });
    // However the position submenu opens (window tool bar, window menu,
    // property tool window), "Lock Move" shows the current window's lock.
    if (QMenu *place = menus.menu(QStringLiteral("I_WIN_Place"))) {
        QObject::connect(place, &QMenu::aboutToShow, &menus, [m] {
            if (m)
                m->setChecked(QStringLiteral("I_WIN_Place"), 0, Win_Locked());
        });
    }

    menus.setHandler(QStringLiteral("IDD_FILE_TABLE"), [](int16_t i) { IDD_FILE_TABLE_Click(i); });
    menus.setHandler(QStringLiteral("IDD_FILE_TABLE_List"), [](int16_t i) { IDD_FILE_TABLE_List_Click(i); });
    menus.setHandler(QStringLiteral("IDD_FILE_TABLE_Mode"), [](int16_t i) { IDD_FILE_TABLE_Mode_Click(i); });
    menus.setHandler(QStringLiteral("IDD_FILE_TABLE_Show"), [](int16_t i) { IDD_FILE_TABLE_Show_Click(i); });
}

void Menu_ForNotice_Popup(Menus &menus, const QString &array, const QPoint &at)
{
    QMenu *menu = menus.menu(array);
    if (!menu)
        return;
    // Raised only after the null test, so an unknown array leaves the flag alone. exec() runs its
    // own event loop, and the chosen entry's handler is called inside it, while the flag is still
    // 1.
    editMenus().Menu_ForNotice = 1;
    menu->exec(at);
    Menu_ForNotice_Closed();
}

} // namespace qm::mainwin
