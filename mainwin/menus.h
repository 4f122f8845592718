#pragma once
// The menus of the main window as arrays of entries, addressed by array name
// and entry number (numbered from 0), one handler per array receiving the
// number. Entries that are never shown stay in their arrays, hidden, so that
// the numbers of the others do not move. A submenu is the array of its own
// name hanging on one entry of its parent array.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace qm::mainwin {

inline constexpr int32_t Text_Separator = -1;

// States an entry has when the window is built (not re-applied later).
enum : uint8_t { Init_Hidden = 1, Init_Disabled = 2, Init_Checked = 4 };

// One entry of the menu tree.
struct MenuEntryDef {
    const char *array;   // array name ("I_FILE")
    int16_t index;       // entry number in the array
    int32_t text;        // text number; 0 none (the caption stays empty), Text_Separator
    const char *submenu; // array opened by this entry, or nullptr
    uint8_t init;        // Init_* flags
};

// The entries in menu order (the tree below CM_MENU and CM_TABLE).
std::span<const MenuEntryDef> Menu_Tree();

// What every captioning hides or disables.
struct MenuFixedState {
    const char *array;
    int16_t first, last; // entries first .. last
    bool hide;           // true hide, false disable
};
std::span<const MenuFixedState> Menu_Fixed();

// What the menus start outside the program; the window installs the real
// ones, tests their fakes.
struct MenuHooks {
    // Starts a program detached with an argument list (never a shell); the
    // process id, 0 when it did not start. Unset: qm::process::start.
    std::function<int64_t(const QString &program, const QStringList &arguments)> Program_Start;
    // Opens an existing local file in the desktop's program for it; false
    // when nothing opened it. Unset: the desktop's URL handler.
    std::function<bool(const QString &path)> File_Open;
    // Told of every command that reached the "not yet" list (array, index).
    // Unset: nothing is told; such a command does nothing (tests listen here).
    std::function<void(const char *array, int16_t index)> NotYet_Seen;
};
MenuHooks &menuHooks();

// The program that "Open regulate time" runs: key "DateTimeTool" of section
// "Linux" of the settings INI (program and arguments, split without a
// shell), else the first date and time tool of the desktop found on PATH.
// Empty when there is none.
QStringList Menu_DateTimeTool();

class Menus : public QObject {
    Q_OBJECT
public:
    // Builds every array below the menu bar of `owner`.
    Menus(QMenuBar *bar, QWidget *owner);

    // The entry `index` of array `array`; throws std::out_of_range for an
    // unknown array or an entry outside it.
    QAction *entry(const QString &array, int index) const;
    // Number of entries of an array (0 for an unknown array).
    int count(const QString &array) const;
    // The pop-up menu that holds the entries of `array` (nullptr when unknown).
    QMenu *menu(const QString &array) const;
    // The handler of an array; a triggered entry calls it with its number.
    void setHandler(const QString &array, std::function<void(int16_t)> handler);
    // Calls the handler of an array as a click on the entry would.
    void click(const QString &array, int16_t index);

    // State of one entry (std::out_of_range like entry()).
    void setVisible(const QString &array, int index, bool on);
    void setEnabled(const QString &array, int index, bool on);
    // Check marks are set by the program only: a click never turns them.
    void setChecked(const QString &array, int index, bool on);
    bool isChecked(const QString &array, int index) const;
    bool isVisible(const QString &array, int index) const; // the entry's own state
    bool isEnabled(const QString &array, int index) const;
    // The name of the array that hangs on an entry, empty when none.
    QString submenuOf(const QString &array, int index) const;

    // Steps 3 to 5 of the captioning: every numbered text, the fixed hides
    // and disables, the language check mark (langNo outside 0 .. 6 throws
    // std::out_of_range after the texts and hides are in).
    void Texts_Apply(int32_t langNo);

private:
    QHash<QString, QList<QAction *>> arrays_;
    QHash<QString, QMenu *> menus_;
    QHash<QString, std::function<void(int16_t)>> handlers_;
};

} // namespace qm::mainwin
