#pragma once
// The sports-match console without its window: the settings file
// "qmscore.cfg", the settings string Score_Text, the scores of teams A and B
// and the round in item 0 of fixed window slots of the current page of the
// current screen, the swap of sides, the match clock and its 500 ms tick,
// and the console's play toggle.
//
// Score_Text (100 columns, 1-based) lives in ScoreClockState of the shared
// text fields (services/textfields.h), beside the clock that the "#V1".."#V3"
// fields read; the console's frozen flag and elapsed time are that state's
// Score_ClockEnded and Score_ClockValue:
//   1-2 match kind (00 general, 01 table tennis, 02 basketball, 03 volleyball)
//   3-4 round index          5 password lock "1"      6 "1" count down
//   7 "1" the serial score console in use            11-15, 16-20 window left, top
//   21-28 match time, 29-36 restart time, 37-44 automatic start ("HH:MM:SS",
//   blanks: none)            45-47, 48-50 the scores of A and B (three digits)
//
// The template's window slots on the current page: 1 team A, 2 team B, 11
// the round; the swap trades the pairs (1, 2), (3, 4) .. (9, 10) of which
// both windows exist on the page. The windows are swapped in the page record
// itself: the editor's window clipboard is never touched.
//
// "qmscore.cfg" in the program folder, three lines of quoted fields:
//   1 product line + ", PlayScore", version text, date and time of writing
//   2 Score_Text (100 columns), the current layout document Sys_FileName
//   3 Score_Rounds (lines split by CR LF), an empty field
// A file that is missing, short or not one of ours gives one error and blank
// settings; the rounds are cut to 999 lines. It is written whole, beside its
// target and renamed over it.
//
// All handlers run on the user-interface thread and trap their errors into
// the warning box (MatchHooks::Error_Box).

#include <QByteArray>
#include <QDateTime>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <optional>

namespace qm::consoles {

inline constexpr int Score_TextWidth = 100;
inline constexpr int Score_RoundsMax = 999; // lines kept of the rounds text
inline constexpr int Score_Max = 999;       // a score stops here
inline constexpr qsizetype ScoreCfg_MaxBytes = 1024 * 1024;

// ---- the settings file ------------------------------------------------------------

struct ScoreCfg {
    QString scoreText = QString(Score_TextWidth, u' '); // Score_Text, 100 columns
    QString fileName;                                    // Sys_FileName
    QString rounds;                                      // Score_Rounds
};

struct ScoreCfgRead {
    bool ok = false;      // all three lines read
    bool missing = false; // no file at all
    ScoreCfg cfg;         // blank settings unless ok
    QString errText;      // why it was not read
};

// The rounds text cut after its 999th line (CR LF separated).
QString Score_Rounds_Cap(const QString &rounds);

ScoreCfgRead ScoreCfg_Parse(const QByteArray &bytes);
QByteArray ScoreCfg_Write(const ScoreCfg &cfg, const QString &productLine, const QString &versionText,
                          const QDateTime &when);
// Reads a regular file of at most ScoreCfg_MaxBytes.
ScoreCfgRead ScoreCfg_Read(const QString &path);
// Empty when saved, else the reason.
QString ScoreCfg_Save(const QString &path, const ScoreCfg &cfg, const QDateTime &when);
// "qmscore.cfg" in the program folder.
QString ScoreCfg_Path();

// ---- the console ------------------------------------------------------------------

// What the console asks of its neighbours; an unset hook takes the real one.
struct MatchHooks {
    // Redraw of item 0 of a window of a page (QM_Program_Item_Draw).
    std::function<void(int16_t screen, int16_t page, int16_t window, int16_t mode)> Item_Draw;
    // The screen shown again after a swap (the main window's screen show).
    std::function<void(int16_t screen)> Screen_Show;
    // The per-screen play command, a seam for tests; unset:
    // QM_ProPlay_Screen_Play_Key.
    std::function<void(int16_t code, int16_t screen)> Screen_Key;
    // Every enabled screen starts, a seam for tests; unset: the main
    // window's QM_Playing 0.
    std::function<void()> Play_All;
    // The play bar's close command, a seam for tests; unset: ImageKey_Click 5.
    std::function<void()> Play_Close;
    // The clear's question (yes/no, no preselected); unset: the main
    // window's question box.
    std::function<bool(const QString &text, const QString &title)> Ask_YesNo;
    // The warning box of a trapped error (text, title); unset: the main
    // window's plain box.
    std::function<void(const QString &text, const QString &title)> Error_Box;
    // The settings file's read error (text, title), a seam for tests;
    // unset: the program's message box with the error icon.
    std::function<void(const QString &text, const QString &title)> Cfg_Box;
    // Serial port slot 1 closed when the score console is switched (the
    // serial services fill it); unset: nothing to close.
    std::function<void()> Com_Close;
    // The help window with a help text (admin lies above: the program's
    // wiring fills it); unset: no help.
    std::function<void(const QString &text)> Help_Info;
};

// What the controls show of Score_Text (LIST_UpDn).
struct MatchView {
    int16_t kind = 0;         // 0 .. 3
    bool plusShown = false;   // the +2 and +3 buttons (basketball, volleyball)
    QTime matchTime{0, 0, 0}; // picker 0
    QTime restartTime{0, 0, 0};
    std::optional<QTime> autoStart; // picker 2; none: unticked
    int16_t round = 0;              // index into the round list
    bool lock = false;
    bool countDown = false;
    bool useConsole = false;
};

// The buttons that follow the clock state.
struct MatchButtons {
    bool start = true;   // tool bar button 1
    bool pause = false;  // button 2
    bool stop = false;   // button 3
    bool paused = false; // button 2 reads "continue" with image 3
    bool scores = false; // the eight score buttons
};

// What a tick hands the window.
struct MatchTick {
    QString caption;
    int16_t icon = -1; // image 1 or 2 of the tool images to show, -1 leave the icon
    bool started = false;
};

// The console's state (qm::ctx()).
struct MatchState {
    MatchHooks hooks;
    QString Score_Rounds;          // the rounds, one a line, CR LF between
    QStringList Round_Entries;     // the round list, from Score_Rounds
    int16_t Round_Choice = -1;     // its selected entry
    int16_t Score_Kind = 0;        // the match kind in force (columns 1-2)
    int16_t Score_Playing = 0;     // 1 after the console started playing
    int16_t Icon_Phase = 0;        // which of images 1 and 2 the next blink shows
    QString Score_Document;        // the layout document the settings name (empty: none)
    bool Match_Loaded = false;     // the settings were read: every exit writes them
    bool Settings_Shown = false;   // the settings panel
    QString Panel_Score = QStringLiteral("0:0"); // SSpPageNo: the scores now
    QString Panel_Last = QStringLiteral("0:0");  // SSpMode(0): before the last change
    QDateTime Tick_Last;           // the previous tick's moment (automatic start)
};

MatchState &match();

// The numeric value of a text as the score items hold it: leading blanks,
// a sign, digits and a fraction; anything else ends it (no number: 0).
double Score_Value(const QString &text);

// The window place: a stored left below 1 or beyond the display's width
// centres the window across, a top likewise down.
QPoint Match_Place(QPoint stored, QSize display, QSize window);

// The controls' values from Score_Text; Score_Kind follows.
MatchView Match_View();
MatchButtons Match_Buttons();

// Loads the settings: "qmscore.cfg" read (its error box once, blank settings
// then), the rounds listed, the clock stopped and frozen. Score_Document
// takes the stored layout document; the window reads it into the current
// screen. False when the file was not read.
bool Match_Load();
// The exit: the window's place into columns 11-20 and the file written.
// Empty when written, else the reason (already shown in the error box).
QString IDD_EXIT_Click(QPoint place);

// Settings handlers; each returns at once while Sys_Loading is 0.
void ComboSet_Click(int16_t index); // match kind
void CheckSet_Click(int16_t box, bool on); // 0 lock, 1 the serial score console
void OptSet_Click(int16_t index); // 0 count up, 1 count down
void DTPickerNo_Change(int16_t picker, std::optional<QTime> value); // none: unticked
// Tool bar button 10: the settings panel shown or hidden (a locked console
// asks the password first). Returns whether it is shown.
bool Settings_Toggle();
// Tool bar button 11.
void Help_Click();
// The score panel: the desktop's date and time tool, started with its
// argument list (no shell); nothing when the desktop has none.
void SSpPageNo_Click();

// Score buttons 0 A-, 1 A+, 2 +2, 3 +3, 4 B-, 5 B+, 6 +2, 7 +3.
void CmdMode_Click(int16_t index);
// 1 swap sides, 2 clear the scores (asks first), 3 restart timing.
void CmdNoNo_Click(int16_t index);

// The round list from a rounds text; an empty text takes the five default
// rounds first (the caller's text receives them).
QStringList QM__PlayScore_Round_List(QString &rounds);
// The rounds editor saved: Score_Rounds (at most 999 lines) and the list anew.
void Rounds_Save(const QString &text);
// A round chosen from the list.
void ComboNo_Click(int16_t index);

// The clock: 1 start, 2 pause or continue, 3 stop.
void QM__PlayScore_Clock_Do(int16_t command);
// The 500 ms tick: the clock computed, the caption, the automatic start
// (when its time was crossed since the previous tick), the icon blink.
MatchTick TimerList_Timer();

// The play toggle: starts every enabled screen when the system does not
// play, else (after the password of a locked console) the play bar's close.
void QM_Playing_Score();

} // namespace qm::consoles
