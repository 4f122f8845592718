#pragma once
// The external program item editor QM_Opt_ToolsOrder (kind "17"), headless:
// the command line, the rectangle of the program's window (FileInfo 31-50),
// the whole-window and lock boxes (51, 52), the placement (73) and size (74)
// lists and the stay seconds. It only stores what the program handler reads:
// the process number in 63-72 belongs to the handler, which starts the
// command itself (argument list, no shell) and ends only what it started.
// The mechanics are those of the web page editor (webedit.h).

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace qm::editor::order {

inline constexpr std::array<int, 4> Xy_Column{31, 36, 41, 46};
inline constexpr int Col_Whole = 51;
inline constexpr int Col_Lock = 52;
inline constexpr int Col_Place = 73;
inline constexpr int Col_Size = 74;

struct OrderShow {
    QString command;                    // TextFilePlay(0)
    QString stay = QStringLiteral("0"); // TextMode(0)
    std::array<QString, 4> xy{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("0")};
    bool whole = false;
    bool lock = false;
    bool rectEnabled = true;
    QStringList places; // ComboNo(0): 964 .. 967
    QStringList sizes;  // ComboNo(1): 539, 523
    int place = -1;     // selected index, -1 none
    int size = -1;
};

struct OrderEditState {
    OrderShow show;
};
OrderEditState &orderEdit();

enum : int32_t {
    Text_Caption = 961,
    Text_Place = 958,
    Text_Size = 959,
    Text_Process = 962,
    Text_FoldFile = 430,
    Text_HelpText = 10063,
};

// Captions' lists: both emptied and filled again in the current language
// (no selection until the next load).
void StatusBarList_Info();
void LIST_UpDn();
void LIST_UpDn_Show();

void Command_Change(const QString &text);
void Command_Enter();
void Browse_Click();
void Xy_Change(int box, const QString &text);
void Check_Click(int box, bool ticked);
void Combo_Click(int list, int index); // ComboNo(list) selected index
void Stay_Change(const QString &text);
void Spin_Down();
void Spin_Up();
void Toolbar_Click(int button);

} // namespace qm::editor::order
