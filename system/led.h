#pragma once
// The LED controller's display functions and its two brightness tables,
// without a window: what the dialog QM_SysInfo shows and what each of its
// controls writes. Everything lives in Opt_ModeString, edited in place:
//   1-2 port ("03" = COM3), 3-4 baud index, 11 brightness mode (0 by
//   schedule, 1 automatic, 2 fixed), 12-14 the fixed level,
//   15-89 five time rows of 15 columns: start "HH:MM", end "HH:MM" ("00:00"
//   the end of the day), level, "1" ticked, a blank;
//   90-189 ten light-sensor rows of 10 columns: reading, level, two blanks.
// The link (system/ledlink.h) does the exchanges and shows its own boxes.
//
// Held values: a reading typed into the table is kept in 0..65535 (the link
// sends it as two bytes), a level entered from the table shows the nearest
// entry of the 5 % steps while the stored level stays until one is picked.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace qm::system {

inline constexpr int Led_TimeRows = 5;
inline constexpr int Led_SensorRows = 10;
inline constexpr int Led_ReadingMax = 65535;

// ---- the tables ----

struct LedTimeRow {
    QString start, end; // as stored
    int level = 0;
    bool ticked = false;
};
struct LedSensorRow {
    int reading = 0;
    int level = 0;
};

LedTimeRow Led_TimeRow(const QString &modeString, int index);
LedSensorRow Led_SensorRow(const QString &modeString, int index);
// True when the row is ticked and covers the minute hhmm ("HH:MM"): start <=
// now < end as text, "00:00" at the end read as "24:00"; a row whose start is
// not earlier than its end (22:00-02:00) never applies.
bool Led_TimeRowApplies(const LedTimeRow &row, const QString &hhmm);
void Led_TimeDefaults(QString &modeString);
void Led_SensorDefaults(QString &modeString);

// "0%" .. "100%", the 21 entries of the level lists.
QStringList Led_LevelEntries();
// The entry of the level: the nearest 5 % step (a level from the controller
// may lie between), held in 0..20.
int Led_LevelEntry(int level);
// The leading number of typed text, held in 0..65535 (no digits: 0).
int Led_ReadingOfText(const QString &text);

// ---- the dialog ----

// What the dialog asks of the world: seams for tests, which stand in for the
// controller, the ports and the time with them.
struct LedDialogHooks {
    // unset: the exchanges of the LED controller link (QM_ProPlay_LedCard_Usb_Do).
    std::function<bool(int16_t mode)> Link_Do;
    // unset: the serial port list of this PC (QM_ProPlay_Com_List).
    std::function<QStringList()> Com_List;
    // unset: the platform's wall clock (clock::wallNow).
    std::function<QDateTime()> Now;
    // Yes (true) or No to text 2957 (No the default button).
    std::function<bool(const QString &text, const QString &title)> Ask_YesNo;
};

LedDialogHooks &ledDialogHooks();

// The dialog's state; one per opening.
class LedDialog {
public:
    // Form_Load: lists and the mode string's values.
    void load();

    // ---- what is shown ----
    int tab = 0;
    bool powerButtons = false; // ON and OFF on the tool bar (not over the serial link)
    bool commFrame = false;    // the communication frame
    bool timeGrid = false;     // the time grid and the help button
    bool setButton = false;    // SSCmdOk(1)
    bool baudEnabled = true;
    bool polling = false;  // Led_PollOn
    bool pollImage = false; // tool bar button 1 shows image 2
    QStringList ports, bauds, modes;
    int port = 0, baud = 0, mode = 0; // selected entries
    QString panel;                    // the status panel's caption
    int editRow = 0;
    bool closed = false;

    // ---- the controls ----
    void chooseMode(int entry);
    // False when the device of the entry (a USB adapter) could not be kept
    // for its number; the number is stored all the same.
    bool choosePort(int entry);
    void chooseBaud(int entry);
    void chooseTab(int newTab);
    void statusButton(); // tool bar button 1
    void power(bool on); // tool bar buttons 3 and 4
    void timerTick();    // TimerShow
    void sendBrightness();
    bool getTable();
    void setTable();
    void timeDefault();   // SSCmdOk(6), after the question
    void sensorDefault(); // SSCmdOk(2), after the question
    void close();         // SSCmdOk(0) and the close box

    // The grids' cells (row 0..4 / 0..9, column as in the grids).
    QString timeCell(int row, int column) const;
    QString sensorCell(int row, int column) const;
    // Entering a level cell: the entry that the list shows.
    int enterTimeLevel(int row);
    int enterSensorLevel(int row);
    // The editors' writes, to the edit row.
    void tick(bool on);
    void setStart(const QString &hhmm);
    void setEnd(const QString &hhmm);
    void setTimeLevel(int entry);
    void typeReading(const QString &text);
    void setSensorLevel(int entry);
    // Enter in a level or reading editor: the next row, or false on the last.
    bool enterNext(bool timeGridRow);

private:
    void showStatus();
    void stopPolling();
    bool loading() const;
};

} // namespace qm::system
