/*
 * Holds the state and actions of the LED controller dialog, whose time and light-sensor tables are
 * fixed-width columns of the shared mode string. load reads the string into the dialog's fields,
 * and the choose and set methods write changes straight back to it. The row setters work on
 * editRow, which an enter method has to set first. Link requests go through the Link_Do hook when
 * one is installed and to QM_ProPlay_LedCard_Usb_Do otherwise.
 */
#include "system/led.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/power.h"
#include "mainwin/variant.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "system/ledlink.h"
#include "system/serialport.h"

#include <QLocale>

#include <algorithm>

namespace qm::system {

namespace {

using mainwin::cfg;

QString &modeString()
{
    return cfg().Opt_ModeString;
}

// Time rows are 15 columns wide from column 15 (row 1 starts at 30), and the five of them end just
// before the sensor rows at column 90.
int timeAt(int i)
{
    return 15 + 15 * i;
}

int sensorAt(int i)
{
    return 90 + 10 * i;
}

QString percent(int level)
{
    return QString::number(level) + u'%';
}

// Start, end, three-digit level, tick and one blank: the second row reads 06:00 to 09:00, 70
// percent, ticked.
const char *const TimeDefaults[Led_TimeRows] = {"00:0006:000501 ", "06:0009:000701 ", "09:0012:000901 ",
                                                "12:0018:001001 ", "18:0000:000501 "};
// Five digits of reading, three of level and two blanks: the second row reads 50 and 35 percent.
const char *const SensorDefaults[Led_SensorRows] = {"00000030  ", "00050035  ", "00150040  ", "00350045  ",
                                                    "00800050  ", "01400060  ", "02500070  ", "04000080  ",
                                                    "07000090  ", "10000100  "};

} // namespace

LedTimeRow Led_TimeRow(const QString &m, int i)
{
    const int c = timeAt(i);
    return {col::get(m, c, 5), col::get(m, c + 5, 5), col::num(m, c + 10, 3), col::get(m, c + 13, 1) == u"1"};
}

LedSensorRow Led_SensorRow(const QString &m, int i)
{
    const int c = sensorAt(i);
    return {col::num(m, c, 5), col::num(m, c + 5, 3)};
}

bool Led_TimeRowApplies(const LedTimeRow &row, const QString &hhmm)
{
    return row.ticked && mainwin::Bright_RowCovers(row.start, row.end, hhmm);
}

void Led_TimeDefaults(QString &m)
{
    for (int i = 0; i < Led_TimeRows; ++i)
        col::put(m, timeAt(i), 15, QString::fromLatin1(TimeDefaults[i]));
}

void Led_SensorDefaults(QString &m)
{
    for (int i = 0; i < Led_SensorRows; ++i)
        col::put(m, sensorAt(i), 10, QString::fromLatin1(SensorDefaults[i]));
}

QStringList Led_LevelEntries()
{
    QStringList l;
    for (int v = 0; v <= 100; v += 5)
        l << percent(v);
    return l;
}

int Led_LevelEntry(int level)
{
    // Rounds to the nearest step of five: 52 gives (52 + 2) / 5 = 10, the 50% entry, and 53 gives
    // 11, the 55% entry.
    return std::clamp((std::clamp(level, 0, 100) + 2) / 5, 0, 20);
}

// Takes the leading digits, so "12a" gives 12 and a text without a leading digit gives 0. The cap
// is applied after each digit, which keeps v from overflowing however long the text is.
int Led_ReadingOfText(const QString &text)
{
    const QString t = text.trimmed();
    int64_t v = 0;
    for (QChar ch : t) {
        if (ch < u'0' || ch > u'9')
            break;
        v = std::min<int64_t>(v * 10 + (ch.unicode() - u'0'), Led_ReadingMax);
    }
    return int(v);
}

LedDialogHooks &ledDialogHooks()
{
    return ctx().get<LedDialogHooks>();
}

// ---- the dialog ----

bool LedDialog::loading() const
{
    // Non-zero means that load has finished: it sets the flag to 0 while it fills the fields and
    // to -1 at its end. The choose and set methods ignore calls while this is false.
    return sys().Sys_Loading != 0;
}

void LedDialog::load()
{
    LedDialogHooks &h = ledDialogHooks();
    bauds.clear();
    for (int i = 0; i <= 10; ++i)
        bauds << QString::number(Led_BaudOfIndex(i));
    ports = h.Com_List ? h.Com_List() : QM_ProPlay_Com_List();
    // Keeps the list from being empty, since ports.first() is read below.
    if (ports.isEmpty())
        ports << QM_ProPlay_Lang_Text(534) + QM_ProPlay_Lang_Text(4423);
    modes = QStringList{QM_ProPlay_Lang_Text(2415), QM_ProPlay_Lang_Text(2416)} + Led_LevelEntries();

    sys().Sys_Loading = 0;
    QString &m = modeString();
    const bool serial = sys().Sys_Variant == 18;
    powerButtons = !serial;
    commFrame = serial;

    const QString want = QStringLiteral("COM") + QString::number(col::num(m, 1, 2));
    port = std::max<int>(0, int(ports.indexOf(want)));
    if (!ports.contains(want)) {
        // A stored port that is gone gives way to the first listed one.
        col::put(m, 1, 2, col::digits(col::num(ports.first(), 4, 9), 2));
        ledLink().LED_Reload = 1;
    }
    const int b = col::num(m, 3, 2);
    baud = b >= 0 && b < bauds.size() ? b : 0;

    const QString bm = col::get(m, 11, 1);
    // Entries from 2 on are levels in steps of five, so a stored 50 becomes 2 + 10 = 12, and
    // chooseMode turns 12 back into 5 * (12 - 2).
    mode = bm == u"0" ? 0 : bm == u"1" ? 1 : 2 + Led_LevelEntry(col::num(m, 12, 3));
    timeGrid = mode == 0;
    setButton = !timeGrid;
    baudEnabled = !serial;
    if (serial)
        baud = 2; // shown only: 9600 is what the serial link runs at
    tab = 0;
    sys().Sys_Loading = -1;
}

void LedDialog::chooseMode(int entry)
{
    if (!loading() || entry < 0 || entry >= modes.size())
        return;
    QString &m = modeString();
    mode = entry;
    if (entry == 0) {
        col::put(m, 11, 1, QStringLiteral("0"));
    } else if (entry == 1) {
        col::put(m, 11, 1, QStringLiteral("1"));
    } else {
        col::put(m, 11, 1, QStringLiteral("2"));
        col::put(m, 12, 3, col::digits(5 * (entry - 2), 3));
    }
    timeGrid = entry == 0;
    setButton = !timeGrid;
}

bool LedDialog::choosePort(int entry)
{
    if (!loading() || entry < 0 || entry >= ports.size())
        return true;
    port = entry;
    // The number is read from behind the "COM" of the label. It is stored even when
    // Com_ChooseLabel then returns false.
    col::put(modeString(), 1, 2, col::digits(std::clamp(col::num(ports[entry], 4, 9), 0, Com_PortMax), 2));
    ledLink().LED_Reload = 1;
    return Com_ChooseLabel(ports[entry]);
}

void LedDialog::chooseBaud(int entry)
{
    if (!loading() || !baudEnabled || entry < 0 || entry >= bauds.size())
        return;
    baud = entry;
    col::put(modeString(), 3, 2, col::digits(entry, 2));
    ledLink().LED_Reload = 1;
}

void LedDialog::chooseTab(int newTab)
{
    if (!loading())
        return;
    tab = newTab;
    if (tab != 0 && polling)
        stopPolling();
    if (sys().Sys_Variant == 20 && (tab == 2 || tab == 3))
        tab = 0; // the bridge serves neither the sensor table nor the port
}

void LedDialog::stopPolling()
{
    polling = false;
    pollImage = false;
}

void LedDialog::showStatus()
{
    LedDialogHooks &h = ledDialogHooks();
    const QDateTime now = h.Now ? h.Now() : clock::wallNow();
    panel = QLocale().toString(now, QLocale::ShortFormat) + QStringLiteral("\n\n") + ledLink().LED_StatusText;
}

void LedDialog::statusButton()
{
    if (polling) {
        stopPolling();
        return;
    }
    LedDialogHooks &h = ledDialogHooks();
    // Set before the request, so the text of an earlier one is not shown again if this one brings
    // none.
    ledLink().LED_StatusText = QStringLiteral("[none]");
    const bool ok = h.Link_Do ? h.Link_Do(0) : QM_ProPlay_LedCard_Usb_Do(0);
    // Variant 18 goes on asking through timerTick; elsewhere a press asks once.
    if (ok && sys().Sys_Variant == 18) {
        polling = true;
        pollImage = true;
    }
    if (!ok)
        ledLink().LED_StatusText = QStringLiteral("[none]");
    showStatus();
}

void LedDialog::timerTick()
{
    if (!polling)
        return;
    LedDialogHooks &h = ledDialogHooks();
    const bool ok = h.Link_Do ? h.Link_Do(0) : QM_ProPlay_LedCard_Usb_Do(0);
    // A failed request changes the text but does not end the polling; the next tick asks again.
    if (!ok)
        ledLink().LED_StatusText = QStringLiteral("[none]");
    showStatus();
}

void LedDialog::power(bool on)
{
    LedDialogHooks &h = ledDialogHooks();
    // Request codes the dialog passes to the link: 0 status, 1 brightness, 3 and 4 getting and
    // setting the table, 5 and 6 power on and off.
    const int16_t m = on ? 5 : 6;
    h.Link_Do ? h.Link_Do(m) : QM_ProPlay_LedCard_Usb_Do(m);
}

void LedDialog::sendBrightness()
{
    LedDialogHooks &h = ledDialogHooks();
    h.Link_Do ? h.Link_Do(1) : QM_ProPlay_LedCard_Usb_Do(1);
}

bool LedDialog::getTable()
{
    LedDialogHooks &h = ledDialogHooks();
    return h.Link_Do ? h.Link_Do(3) : QM_ProPlay_LedCard_Usb_Do(3);
}

void LedDialog::setTable()
{
    LedDialogHooks &h = ledDialogHooks();
    h.Link_Do ? h.Link_Do(4) : QM_ProPlay_LedCard_Usb_Do(4);
}

namespace {
bool askDefault()
{
    const LedDialogHooks &h = ledDialogHooks();
    // Without an Ask_YesNo hook the answer counts as no, so the table stays as it is.
    return h.Ask_YesNo && h.Ask_YesNo(QM_ProPlay_Lang_Text(2957), mainwin::variant().Sys_Title);
}
} // namespace

void LedDialog::timeDefault()
{
    if (askDefault())
        Led_TimeDefaults(modeString());
}

void LedDialog::sensorDefault()
{
    if (askDefault())
        Led_SensorDefaults(modeString());
}

void LedDialog::close()
{
    if (polling)
        stopPolling();
    // chooseMode changes the mode string alone, so Opt_BrightMode is brought in line here.
    cfg().Opt_BrightMode = int16_t(col::num(modeString(), 11, 1));
    closed = true;
}

QString LedDialog::timeCell(int row, int column) const
{
    const LedTimeRow r = Led_TimeRow(modeString(), row);
    switch (column) {
    case 0: return r.ticked ? QM_ProPlay_Lang_Text(2402) : QString();
    case 1: return r.start;
    case 2: return r.end;
    case 3: return percent(r.level);
    default: return {};
    }
}

QString LedDialog::sensorCell(int row, int column) const
{
    const LedSensorRow r = Led_SensorRow(modeString(), row);
    switch (column) {
    case 0: return QString::number(row + 1);
    case 1: return QString::number(r.reading);
    case 2: return percent(r.level);
    default: return {};
    }
}

// Makes the row current for tick, setStart, setEnd and setTimeLevel, and returns its level entry.
// It must come before them, because editRow serves both grids: a 7 left from the sensor grid would
// make timeAt give 120, a column of the sensor table.
int LedDialog::enterTimeLevel(int row)
{
    editRow = std::clamp(row, 0, Led_TimeRows - 1);
    return Led_LevelEntry(Led_TimeRow(modeString(), editRow).level);
}

int LedDialog::enterSensorLevel(int row)
{
    editRow = std::clamp(row, 0, Led_SensorRows - 1);
    return Led_LevelEntry(Led_SensorRow(modeString(), editRow).level);
}

void LedDialog::tick(bool on)
{
    if (loading())
        col::put(modeString(), timeAt(editRow) + 13, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void LedDialog::setStart(const QString &hhmm)
{
    if (loading())
        col::put(modeString(), timeAt(editRow), 5, hhmm);
}

void LedDialog::setEnd(const QString &hhmm)
{
    if (loading())
        col::put(modeString(), timeAt(editRow) + 5, 5, hhmm);
}

void LedDialog::setTimeLevel(int entry)
{
    if (loading() && entry >= 0 && entry <= 20)
        col::put(modeString(), timeAt(editRow) + 10, 3, col::digits(5 * entry, 3));
}

void LedDialog::typeReading(const QString &text)
{
    if (loading())
        col::put(modeString(), sensorAt(editRow), 5, col::digits(Led_ReadingOfText(text), 5));
}

void LedDialog::setSensorLevel(int entry)
{
    if (loading() && entry >= 0 && entry <= 20)
        col::put(modeString(), sensorAt(editRow) + 5, 3, col::digits(5 * entry, 3));
}

// Moves to the next row, or returns false and stays on the last one. The caller names the grid
// because editRow does not tell which one it belongs to.
bool LedDialog::enterNext(bool timeGridRow)
{
    const int last = (timeGridRow ? Led_TimeRows : Led_SensorRows) - 1;
    if (editRow >= last)
        return false;
    ++editRow;
    return true;
}

} // namespace qm::system
