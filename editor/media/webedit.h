#pragma once
// The web page item editor QM_Opt_ToolsIEWeb (kind "13"), headless, and the
// mechanics it shares with the external program editor (orderedit.h) and
// the capture editor (captureedit.h): the position boxes, the stay seconds,
// the preview and redraw of a hosted item, and the hooks to the windows
// above the editors.
//
// Every handler addresses the current item anew (Current_Item) and writes
// in place; the change handlers of boxes and check boxes return at once
// while Sys_Loading is 0, the spin button, keys, file button and tool bar
// act whatever it holds. WebShow is what the controls show; the window
// (webedit_ui) puts it on its widgets after every call.
//
// Preview and redraw of a hosted item: the preview empties FileTitle, so the
// kind's handler opens the item afresh in the canvas; a redraw keeps it.
// While the kind's handler is not installed (an empty slot of the renderer's
// kind table) the item is left alone (nothing emptied, nothing drawn) and
// the status line says that the kind cannot be shown until its player is
// installed.

#include "render/itemdraw.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm::editor::hostedit {

// Texts of our own.
enum : int32_t {
    Text_WebNotInstalled = 30520,     // the web page player is not installed
    Text_ProgramNotInstalled = 30521, // the program handler is not installed
    Text_CaptureNotInstalled = 30522, // the capture player is not installed
    Text_NoGrabber = 30523,           // the window has no capture device
};

// What the editors reach above themselves; an empty hook leaves its step out
// (the file dialog then counts as cancelled).
struct HostEditHooks {
    // The platform's open-file dialog: filter pairs separated by "|", title,
    // start file name; the chosen full path, or nothing on cancel.
    std::function<std::optional<QString>(const QString &filter, const QString &title, const QString &start)>
        File_Open;
    // The help window with a help text by number.
    std::function<void(int32_t textNumber)> Help_Info;
    // The main window's play control (SSCmdPlay_Click; 1 stops).
    std::function<void(int16_t code)> Play_Click;
    // A text on the main window's status line.
    std::function<void(const QString &text)> Status_Text;
    // The colour picker on the hand-over values (true: a colour was chosen).
    std::function<bool(int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag)>
        Color_Pick;
};

struct HostEditState {
    HostEditHooks hooks;
};
HostEditState &hostEdit();

// ---- shared mechanics -------------------------------------------------------------

// Whether the kind's handler is installed.
bool Hosted_Installed(ItemHook hook);
// The status text of a kind whose handler is not installed.
void Hosted_NotInstalled(int32_t textNumber);
// The preview: FileTitle emptied, the item drawn (mode 0). With the handler
// missing: the status text instead. Does not mark modified.
void Hosted_Preview(ItemHook hook, int32_t notInstalledText);
// A redraw with FileTitle kept (mode 0); the status text when missing.
void Hosted_Redraw(ItemHook hook, int32_t notInstalledText);

// A position number: held within -9999 .. 99999 and written as five columns
// ("00120", "-0012"). Throws the overflow error beyond 32 bits.
void Position_Write(QString &fileInfo, int col, const QString &boxText);
// The stay box's change: nothing while the current window holds no item;
// otherwise the number held within 0 .. 999999 into FileMove 21-26, marked
// modified, not redrawn. True when it wrote.
bool Stay_Write(const QString &boxText);
// The spin arrows on the stored stay seconds: the box text they give, or
// nothing (a spin down from 0).
std::optional<QString> Stay_SpinDown();
QString Stay_SpinUp();
// The stored stay seconds as the stay box shows them.
QString Stay_Text();

} // namespace qm::editor::hostedit

namespace qm::editor::web {

// Columns of the web page item.
inline constexpr std::array<int, 6> Xy_Column{31, 36, 41, 46, 53, 58};
inline constexpr int Col_Whole = 51;
inline constexpr int Col_Lock = 52;

// What the dialog's controls show.
struct WebShow {
    QString address;                    // TextFilePlay(0)
    QString stay = QStringLiteral("0"); // TextMode(0)
    std::array<QString, 6> xy{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    bool whole = false;        // CheckList(0)
    bool lock = false;         // CheckList(1)
    bool rectEnabled = true;   // TextXY(0) .. (3)
    bool offsetsShown = false; // Frame2
};

struct WebEditState {
    WebShow show;
};
WebEditState &webEdit();

// Text numbers of the dialog.
enum : int32_t {
    Text_Caption = 951,
    Text_Internet = 954,
    Text_LeftTop = 952,
    Text_WidthHeight = 953,
    Text_Window = 955,
    Text_Lock = 956,
    Text_ShowPosition = 957,
    Text_ShowProperty = 804,
    Text_Browse = 802,
    Text_Preview = 531,
    Text_Stop = 533,
    Text_Help = 303,
    Text_Seconds = 550,
    Text_HelpText = 10016,
};

// LIST_UpDn: loads the current item (Sys_Loading 0 throughout, -1 after,
// errors trapped); writes nothing.
void LIST_UpDn();
// LIST_UpDn_Show: the preview.
void LIST_UpDn_Show();

void Address_Change(const QString &text);     // TextFilePlay(0) Change
void Address_Enter();                         // KeyPress 13
void Browse_Click();                          // SSCmdFilePlay
void Xy_Change(int box, const QString &text); // TextXY(box) Change
void Check_Click(int box, bool ticked);       // CheckList(box) Click
void Stay_Change(const QString &text);        // TextMode(0) Change
void Spin_Down();                             // SpinMode(0)
void Spin_Up();
void Toolbar_Click(int button); // ToolbarOpt 1 preview, 2 stop, 6 help

} // namespace qm::editor::web
