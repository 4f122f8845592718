#pragma once
// User texts by number and the language switch.

#include "services/texttable.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// The text with that number in the current language: from the loaded language
// library, else from the program's own table. A number that neither has gives
// an empty text and is reported once in the run log.
QString QM_ProPlay_Lang_Text(int32_t number);
// Switches the language (0 automatic, 1 English, 2 Simplified Chinese,
// 3 Traditional Chinese, 4 Japanese).
void QM_ProPlay_Lang_Set(int16_t number);

namespace qm {

// A window that the language switch re-captions.
struct LangWindow {
    const void *window = nullptr;             // identity (the window object)
    QString name;                             // window name ("Form_Play" and so on)
    std::function<void()> StatusBarList_Info; // puts the current language's texts in
    std::function<void()> LIST_UpDn;          // reloads it from the shared data
};

struct LangState {
    int32_t Sys_Lang[2] = {0, 0}; // (0) current locale number; (1) the system's default locale (start-up)
    int32_t Sys_LangNo = 0;       // language number of the last successful switch (menu check mark)
    int32_t Sys_LangDll = 0;      // 1 while the language library is loaded, 0 when none is
    QString Sys_LangKey;          // two digits put in front of language-dependent names
    QString Sys_FontName;         // default font of the current language
    QString Sys_NetDll;  // language library path; empty: program folder + "qmnet/qmplay.lang" (".dll" reads
                         // ".lang")
    QString Sys_IniPlay; // settings INI path; empty: program folder + "qmplay.ini"
    int32_t Lang_ThreadUi = 0; // user-interface language last chosen for the thread

    std::shared_ptr<const texts::Table> library; // the loaded language library
    std::shared_ptr<const texts::Table> own;     // the program's own table (loaded on first use)
    std::set<int32_t> reported;                  // missing numbers already written to the run log

    std::vector<LangWindow> windows; // loaded windows, in the order they were loaded

    // The plain warning box of a failed library load (text, title; warning icon).
    // Installed by the window layer; headless: not shown.
    std::function<void(const QString &text, const QString &title)> warn;
    // The main window's part of the re-captioning, run before the windows are
    // re-captioned: hides a shown item editor, resets the property editor's
    // list caches and rebuilds the name and title texts (SYS_NameQM_List).
    std::function<void()> beforeRecaption;
};

inline LangState &lang();

// Paths in force (the defaults beside the program when not set).
QString Lang_LibraryPath();
QString Lang_IniPlayPath();

// Windows register when they are loaded and unregister when they are unloaded.
// Registering a window again replaces its entry.
void QM_ProPlay_Window_Register(const void *window, const QString &name,
                                std::function<void()> statusBarListInfo, std::function<void()> listUpDn);
void QM_ProPlay_Window_Unregister(const void *window);

// Replaces the program's own table by the given table data (tests, tools).
void Lang_SetOwnTable(const QByteArray &tsv);
// The Windows locale number of this machine's system locale (2052, 1028,
// 3076, 1041, 1033...), for Sys_Lang(1).
int32_t Lang_SystemLocale();

} // namespace qm

#include "platform/context.h"
inline qm::LangState &qm::lang()
{
    return qm::ctx().get<qm::LangState>();
}
