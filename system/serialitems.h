#pragma once
// The external hardware link and its three serial items, kept in the mode
// text (Opt_ModeString): column 200 the link switch; item k (0 .. 2) at
// b = 201 + 10k: b, b+1 poll seconds "01".."99"; b+2, b+3 the COM number;
// b+4, b+5 the baud position; b+6 the parity position; b+7 "1" on.
//
// Showing an item never writes: a stored port that this PC does not offer
// now (an adapter unplugged) is shown marked as not present and stays
// stored, so that plugging it back brings the item back as it was.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace qm::system {

inline constexpr int Sys_ItemCount = 3;

// The baud and parity boxes' entries; the stored value is the position.
QStringList Sys_BaudList();
QStringList Sys_ParityList();
// "1" .. "99".
QStringList Sys_IntervalList();

// What the four boxes show for one item.
struct SerialItemView {
    int interval = 1;      // 1 .. 99 (a stored 0 or blank shows 1)
    QStringList ports;     // the port box's entries
    int portIndex = 0;     // selected entry of ports
    bool portAbsent = false; // the stored port is not offered: its entry is added, marked
    int baud = 0;          // position in the baud list (outside it: 0)
    int parity = 0;        // position in the parity list (outside it: 0)
};

// Item k's settings for the port list offered (QM_ProPlay_Com_List's labels).
SerialItemView Sys_ListMode_Show(int item, const QStringList &offered);

// The link switch (column 200 and Opt_HardwareLink) and the items' on flags.
bool Sys_HardwareLink();
void Sys_HardwareLink_Set(bool on);
bool Sys_ItemOn(int item);
void Sys_ItemOn_Set(int item, bool on);

// Stores of the four boxes (all return at once while Sys_Loading is 0).
void Sys_Item_Interval(int item, const QString &text);
// The COM number from the port entry's text ("COM12" gives 12; a marked
// absent entry gives its stored number). False, nothing written, for a port
// above 99 or an entry without a number.
bool Sys_Item_Port(int item, const QString &entry);
void Sys_Item_Baud(int item, int position);
void Sys_Item_Parity(int item, int position);

} // namespace qm::system
