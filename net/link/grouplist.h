#pragma once
// The groups and players dialog QM_ZNetList without its widgets: the
// dialog's current group and entry, the save and listen marks, the tree's
// nodes, the fields of the current group and entry, and the tool bar's
// commands on the player-group table (net/link/groups.h). Every edit goes
// straight into the table; closing saves the list file when something
// changed and, in the receiver, listens again when an address, a port or
// the order of the entries changed.
//
// In the receiver an entry is a controller it accepts. Pairing makes a new
// secret of 32 random bytes for the current entry, keeps it in the
// credential store under the entry's pair ID and gives its text form once,
// for the operator to copy to the controller.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qm::net {

// The text boxes of the dialog (TextPath index) and the columns they edit.
namespace list_box {
inline constexpr int GroupName = 0, EntryName = 1, Address = 2, Port = 3, User = 4, Password = 5,
                     CopyFolder = 6, GroupAddress = 7, Mac = 8, RelayId = 9, Count = 10;
} // namespace list_box

struct ListNode {
    QString key;       // "p001" group, "p001000" entry
    QString label;
    QString parentKey; // empty for a group
    bool group = false;
};

// What the fields show and which rows are there.
struct ListFields {
    QString box[list_box::Count];
    int stateIndex = 0;    // 0 empty, 1 "stop"
    bool macCheck = false;
    bool macEnabled = true;
    // Rows by work mode and link mode.
    bool relayRows = false, addressRows = true, groupAddressRow = false, copyRow = false, screenRows = false,
         addGroupButton = false, macEditable = false;
};

// Where an entry of the table was when the dialog opened and where it is
// now; toGroup 0: deleted.
struct StationMove {
    int16_t fromGroup, fromEntry, toGroup, toEntry;
    bool operator==(const StationMove &) const = default;
};

struct GroupListHooks {
    // Message box (text, style, title); without it QM_ProPlay_MsgBox_Info.
    std::function<void(const QString &text, int32_t style, const QString &title)> Message;
    // Yes or no (text, title): the group delete's question.
    std::function<bool(const QString &text, const QString &title)> Confirm;
    // Saves the table (path); default QM_Net_ListSave.
    std::function<bool(const QString &path)> Save;
    // Listens again on the entries of a group (the receiver).
    std::function<void(int16_t group)> Listen;
    // At a close after changes: the entries the dialog moved or deleted, so
    // that what names players by position follows them.
    std::function<void(const std::vector<StationMove> &moves)> Moved;
};

struct GroupListState {
    int16_t curGroup = 1;
    int16_t curEntry = 0;
    int16_t groupCount = 1;
    bool saveMark = false;
    bool listenMark = false;
    int16_t nodeKind = 0;  // 0 a group node was taken last, 1 a player node
    bool running = false;  // a connection test waits
    bool loaded = false;
    QString caption;       // what the dialog's caption shows after a test
    GroupListHooks hooks;
    // Per group and entry of the table: where it was at the load ({0, 0}
    // for one added since); and the entry counts at the load.
    std::vector<std::vector<std::pair<int16_t, int16_t>>> origin;
    std::vector<int16_t> originCount;
};

GroupListState &groupList();

// The work mode the dialog works for: 4 controller, anything else receiver.
bool GroupList_Controller();

// Load: the dialog's group count from the table, group 1 entry 0, marks cleared.
void GroupList_Load();
// The tree: each group node followed by its entry nodes.
std::vector<ListNode> GroupList_Tree();
// Key of the node to select: the current group's, or its current entry's
// when entry is true.
QString GroupList_CurrentKey(bool entry);
// The fields of the current group and entry (LIST_UpDn); in the receiver an
// entry without relay ID gets one (save mark).
ListFields GroupList_Fields();

// Edits (the handlers of the boxes, the state list and the check box).
void GroupList_SetText(int box, const QString &text);
void GroupList_SetState(int index);
void GroupList_SetMacCheck(bool on);

// A node of the tree was clicked (key, and whether it is a group node).
void GroupList_NodeClick(const QString &key, bool groupNode);

// Tool bar commands. Add group and add entry refuse above 50 groups or 100
// entries with their message and change nothing (false).
bool GroupList_AddGroup();
bool GroupList_AddEntry();
void GroupList_Delete();
void GroupList_Move(int mark);
// The test button. The receiver checks the entry's parameters (the text
// returned, also Net_Message); the controller connects and verifies, done
// running when it ends.
QString GroupList_Test(std::function<void()> done = {});
// The PC's own network information (text) and the address put on the clipboard.
QString GroupList_Info(QString *address = nullptr);

// Pairing of the current entry: a new secret in the store; its text (64 hex
// digits) to show once, empty when the store refused it (message shown).
QString GroupList_Pair();
// True when the current entry is paired.
bool GroupList_Paired();
// The controller's side of the pairing: the secret the receiver showed for
// this controller's entry there, typed or pasted into the current entry.
// A text that is no secret (64 hex digits) changes nothing (Invalid); a
// secret goes to the credential store under the entry's pair ID (made when
// it has none) and is never shown again (Stored); Failed when the store
// refused it (the entry then stays as it was).
enum class PairEntry { Invalid, Stored, Failed };
PairEntry GroupList_PairWith(const QString &secretText);

// Closing: the table's group count, the save when marked, the listening
// again when marked (receiver), current entry of the link back to 0.
void GroupList_Close();
// The entries moved or deleted since the load, each once.
std::vector<StationMove> GroupList_Moves();

// The receiver's relay ID of an entry: entry number in two digits and eight
// digits of a digest of this machine's identity and adapter address.
QString GroupList_RelayId(int entry);

} // namespace qm::net
