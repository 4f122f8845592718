/*
 * Keeps the serial items' settings as fixed columns of one shared mode text: the show function
 * decodes an item's columns into values fit for the boxes, and the setters encode one box each
 * back into them. A stored baud or parity is a position in the lists given here, so both
 * directions check positions against the list sizes. The setters first test the loading flag and,
 * where they take one, the item number, so filling the boxes or passing a bad item leaves the text
 * untouched.
 */
#include "system/serialitems.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "services/globals.h"
#include "services/lang.h"
#include "system/serialport.h"
#include "system/settings.h"

namespace qm::system {
namespace {

// Handed out by reference, so col::put through it changes the configuration's own text.
QString &mode() { return mainwin::cfg().Opt_ModeString; }
// Items lie ten columns apart: item 2 starts at 221 and has its on flag at 228.
int base(int item) { return 201 + 10 * item; }
bool valid(int item) { return item >= 0 && item < Sys_ItemCount; }
// The flag reads inverted: 0 means loading, any other value lets the setters write.
bool loading() { return sys().Sys_Loading == 0; }

// The number after "COM"; -1 when the entry has none.
int portNumber(const QString &entry)
{
    // Skips three characters without checking them; a marked entry still gives its number because
    // the digits come before the mark.
    const QString rest = entry.mid(3);
    if (rest.isEmpty() || !rest.front().isDigit())
        return -1;
    return static_cast<int>(Sys_LeadingNumber(rest));
}

} // namespace

QStringList Sys_BaudList()
{
    return {QStringLiteral("2400"),   QStringLiteral("4800"),   QStringLiteral("9600"),
            QStringLiteral("19200"),  QStringLiteral("28800"),  QStringLiteral("38400"),
            QStringLiteral("57600"),  QStringLiteral("115200"), QStringLiteral("128000"),
            QStringLiteral("256000")};
}

QStringList Sys_ParityList()
{
    return {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"), QStringLiteral("Mark"),
            QStringLiteral("Space")};
}

QStringList Sys_IntervalList()
{
    QStringList l;
    for (int i = 1; i <= 99; ++i)
        l << QString::number(i);
    return l;
}

SerialItemView Sys_ListMode_Show(int item, const QStringList &offered)
{
    SerialItemView v;
    v.ports = offered;
    if (!valid(item))
        return v;
    const QString &m = mode();
    const int b = base(item);
    const int n = col::num(m, b, 2);
    v.interval = (n <= 0 || n >= 100) ? 1 : n;

    const int p = col::num(m, b + 2, 2);
    const QString want = QStringLiteral("COM") + QString::number(p);
    v.portIndex = static_cast<int>(v.ports.indexOf(want));
    if (v.portIndex < 0) {
        // With COM7 stored and COM1, COM3 offered, the marked COM7 goes in front and entry 0 is
        // selected; a stored number outside 1..99 just selects entry 0, unmarked.
        if (p >= 1 && p <= Com_PortMax) {
            // Not offered now: shown marked, still stored.
            v.ports.prepend(want + QM_ProPlay_Lang_Text(32532));
            v.portAbsent = true;
        }
        v.portIndex = 0;
    }
    const int baud = col::num(m, b + 4, 2);
    v.baud = (baud >= 0 && baud < Sys_BaudList().size()) ? baud : 0;
    const int par = col::num(m, b + 6, 1);
    v.parity = (par >= 0 && par < Sys_ParityList().size()) ? par : 0;
    return v;
}

bool Sys_HardwareLink() { return col::get(mode(), 200, 1) == QStringLiteral("1"); }

void Sys_HardwareLink_Set(bool on)
{
    if (loading())
        return;
    col::put(mode(), 200, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
    mainwin::cfg().Opt_HardwareLink = on ? 1 : 0;
}

bool Sys_ItemOn(int item) { return valid(item) && col::get(mode(), base(item) + 7, 1) == QStringLiteral("1"); }

void Sys_ItemOn_Set(int item, bool on)
{
    if (loading() || !valid(item))
        return;
    col::put(mode(), base(item) + 7, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void Sys_Item_Interval(int item, const QString &text)
{
    if (loading() || !valid(item))
        return;
    // Text "250" is stored as 99, the most that two columns hold.
    const int64_t n = Sys_LeadingNumber(text.trimmed());
    col::put(mode(), base(item), 2, col::digits(std::min<int64_t>(n, 99), 2));
}

bool Sys_Item_Port(int item, const QString &entry)
{
    if (loading() || !valid(item))
        return false;
    const int p = portNumber(entry);
    if (p < 0 || p > Com_PortMax)
        return false;
    col::put(mode(), base(item) + 2, 2, col::digits(p, 2));
    return true;
}

void Sys_Item_Baud(int item, int position)
{
    if (loading() || !valid(item) || position < 0 || position >= Sys_BaudList().size())
        return;
    col::put(mode(), base(item) + 4, 2, col::digits(position, 2));
}

void Sys_Item_Parity(int item, int position)
{
    if (loading() || !valid(item) || position < 0 || position >= Sys_ParityList().size())
        return;
    col::put(mode(), base(item) + 6, 1, QString::number(position));
}

} // namespace qm::system
