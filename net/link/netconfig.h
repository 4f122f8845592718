#pragma once
// The network configuration dialog QM_ZNet_Sys without its widgets: what
// each control shows of the settings text Net_Setting (settings.h) and what
// each edit writes back into its columns and the derived values, at once.
// The dialog (netconfig_ui.h) only shows this and passes the edits on.
//
// The dialog keeps its own link mode (the option chosen, taken from column
// 10 on opening) and a changed mark for the relay account. Close hands a
// changed link mode or account to the open network window; nothing is
// written to a file here (the programs save their settings at exit), but a
// newly typed relay password goes to the credential store at Close. The
// password is never shown back: the box stays empty with a note that one is
// stored.
//
// Every handler returns at once while sys().Sys_Loading is 0 (the filling).

#include "net/link/groups.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::net {

// List contents of the dialog's combo boxes.
inline constexpr int kNetCfgChunkCount = 6;      // "256 Byte" ... "6 KB", list position = chunk code
inline constexpr int kNetCfgTimeOutCount = 50;   // 1 to 50 seconds, list position = seconds minus 1
inline constexpr int kNetCfgRetriesMax = 10;     // 0 to 10
inline constexpr int kNetCfgRefreshListMax = 60; // the list 1 to 60; other numbers can be typed
QString NetConfig_ChunkText(int position);

// The five relay boxes in their order on the dialog.
enum class RelayBox : int { Server = 0, Port = 1, User = 2, Password = 3, Folder = 4 };
Column NetConfig_RelayColumn(RelayBox box);

// What the dialog shows after the filling.
struct NetConfigView {
    int chunk = 0;                // list position of bytes per send
    int timeOut = 0;              // list position of the time-out
    int retries = 0;              // 0-10
    int copyRule = 0;             // option 0-2
    int16_t linkMode = 0;         // option 0-2 (3-5 on the dialog)
    bool relayShown = false;      // the FTP frame: only in link mode 2
    std::array<QString, 5> relay; // the boxes; the password box always empty
    bool passwordStored = false;  // a password is there: the box shows a note instead
    int refresh = 2;
};

struct NetConfigHooks {
    // The Default question (Yes/No, No the default); true for Yes.
    std::function<bool(const QString &text, const QString &title)> Confirm;
    // An error of a handler (a seam for tests); unset: the system's message
    // box shows it under text 1 with the warning icon.
    std::function<void(const QString &text)> Error;
    // The open network window applies the link mode now in force (Close).
    std::function<void(int16_t linkMode)> Mode_Apply;
    // The FTP relay client: closes its control connection; connects with the
    // account of the settings (entry argument 1), true on success with the
    // text in netLink().Net_Result, else the failure text there; uploads a
    // file of the network folder, false with the reason in sys().Net_Message.
    std::function<void()> Ftp_Close;
    std::function<bool(int entry)> Ftp_Connect;
    std::function<bool(const QString &fileName)> Ftp_Upload;
    // The relay poll of the FTP relay client, stopped (false) before the
    // dialog opens and started (true) when Close applies the relay mode.
    std::function<void(bool on)> Relay_Poll;
    // The help window with a text.
    std::function<void(const QString &text)> Help_Show;
};

struct NetConfigState {
    int16_t Dlg_LinkMode = 0;                          // the option chosen in the dialog
    bool Relay_Changed = false;                        // an edit of a relay box or of the refresh seconds
    bool Password_Typed = false;                       // the password box was edited since opening
    QString Caption;                                   // the dialog caption (text 2950, the FTP test's texts)
    NetConfigHooks hooks;
};

NetConfigState &netConfig();

// Opening: the mark cleared, the dialog's link mode from the settings'
// link mode in force, the caption reset.
void NetConfig_Open();
// The filling (with Sys_Loading at 0): the view of Net_Setting and the
// derived values; an empty or zero refresh column is written "0002".
NetConfigView NetConfig_Fill();

// Handlers (nothing while Sys_Loading is 0; positions out of their list are ignored).
void NetConfig_Chunk(int position);
void NetConfig_TimeOut(int position);
void NetConfig_Refresh(const QString &text);
void NetConfig_Retries(int retries);
void NetConfig_CopyRule(int option);
void NetConfig_LinkMode(int mode);
void NetConfig_Relay(RelayBox box, const QString &text);

// Close (button and close box): the changed link mode or account reaches
// the link and the open network window; in the relay mode a changed account
// closes the FTP control connection; a typed password goes to the
// credential store. Returns the status text set (empty when none).
QString NetConfig_Close();
// Default: the question; on Yes 1 KB per send and, in the relay mode, a
// blank relay account and 5 s, else 3 s. True when applied (refill the dialog).
bool NetConfig_Default();
// The FTP test: the result text, also the caption.
QString NetConfig_FtpTest();
// Fills the FTP hooks left empty with the relay client (the test logs in
// with the dialog's account, the password from the credential store when its
// column is blank, and uploads the file from the network folder).
void NetConfig_FtpInstall();
// Help text 10046.
void NetConfig_Help();

} // namespace qm::net
