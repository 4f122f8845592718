#pragma once
// The page timing dialog QM_Opt_ModeTime: whether the current page of the
// current screen plays always, never, only inside a range of dates, times of
// day and weekdays, only outside it, or by the timing of another play page.
//
// It writes PageInfo columns 28-49 (layout/attrcols.h: PageInfoCol::Timing ..
// Weekdays) straight into the page as each control changes and marks the
// screen modified; the play engine's page schedule reads the same columns.
// There is no OK or Cancel: closing keeps every change.
//
// Headless part: the presenter below reads the page into ModeTimeShown (what
// the controls show) and turns each click (control, index, value) into its
// write. The window is thin over it: it copies ModeTimeShown into its
// controls and hands every click to ModeTime_Click.
//
// The state list (ComboMode(0)): 0 "none", 1 "stop", 2 "play", 3 "not play",
// then one entry per play page ("01" ..); timing state 10 + N shows as the
// entry of page N (index 3 + N). A stored state that names no entry (4 to 10,
// 10 + N beyond the page count, negative) is repaired to "000" when the page
// is loaded. A start or end field whose two characters are no entry of its
// list shows no entry at all and stays as it is until the operator picks one.

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QTimer;
class QToolBar;
class QAction;

namespace qm::editor {

inline constexpr int ModeTime_ListCount = 8; // ComboNo(0) .. ComboNo(7)
inline constexpr int ModeTime_DayCount = 7;  // CheckNo(0) .. CheckNo(6), Monday .. Sunday

// Texts of the dialog.
enum : int32_t {
    Text_ModeTimeCaption = 2010, // "Page Time Set"
    Text_ModeTimeHelp = 10023,   // the help text of button 4
};

// What the controls show (filled by ModeTime_Load and the click handlers).
struct ModeTimeShown {
    QStringList modeEntries;                         // ComboMode(0): none, stop, play, not play, "01" ..
    int modeIndex = 0;                               // selected entry of ComboMode(0)
    bool frameVisible = false;                       // FrameNo(0): only for play (2) and not play (3)
    std::array<int, ModeTime_ListCount> listIndex{}; // ComboNo(i): entry, -1 for a field that is no entry
    std::array<bool, ModeTime_DayCount> ticked{};    // CheckNo(i): bit i of the weekday mask
};

// What the dialog reaches outside itself; a hook left empty is skipped.
struct ModeTimeHooks {
    std::function<void()> Tools_DateTime;            // button 3: the main window's tools command 13
    std::function<void(int32_t helpText)> Help_Info; // button 4: the help window with a help text
    std::function<QWidget *()> Parent_Window;        // the main window, parent of the dialog
};

class QM_Opt_ModeTime;

// The page timing dialog's state (reached through qm::ctx()). Whether it is
// shown is mainwin::view().ModeTime_Shown.
struct ModeTimeState {
    int16_t ModeTime_ListPages = -1; // play-page count the state list was filled for; -1 refills
    ModeTimeShown shown;             // the controls' values
    ModeTimeHooks hooks;
    QPointer<QM_Opt_ModeTime> window; // made on first use, then only hidden and shown

    ModeTimeState() = default;
    ModeTimeState(const ModeTimeState &) = delete;
    ModeTimeState &operator=(const ModeTimeState &) = delete;
    ~ModeTimeState(); // deletes a window that no parent owns
};

ModeTimeState &modeTime();

// ---- Presenter (headless) ------------------------------------------------------------

// The entries of ComboNo(list): two blanks, then months "01".."12" (lists 0
// and 4), days "01".."31" (1, 5), hours "00".."23" (2, 6) or minutes
// "00".."59" (3, 7).
QStringList ModeTime_ListEntries(int list);
// The first column of the PageInfo field of ComboNo(list): 31, 35, 39, 43,
// then the end fields 33, 37, 41, 45.
int ModeTime_ListColumn(int list);
// The state list for a screen with pageCount play pages.
QStringList ModeTime_ModeEntries(int16_t pageCount);
// The list index that shows timing state s with pageCount play pages; -1 when
// no entry shows it.
int ModeTime_StateIndex(int32_t state, int16_t pageCount);

// Loads the current page's timing into modeTime().shown, refilling the state
// list when the page count changed, and repairs a state outside the list to
// "000" (the screen is then modified). Throws std::out_of_range for a
// selection outside the layout.
void ModeTime_Load();

// The controls the operator uses.
enum class ModeTimeControl : int16_t {
    ComboMode,   // index 0, value the chosen entry
    ComboNo,     // index 0 .. 7, value the chosen entry
    CheckNo,     // index 0 .. 6, value 1 ticked, 0 not
    ToolbarPlay, // value the button (1 .. 4)
};
// A click: writes into the current page and marks its screen modified. It
// returns at once while a window fills its controls (Sys_Loading 0); a fault
// is shown in the standard message box (text 1 as title) and ends the click.
void ModeTime_Click(ModeTimeControl control, int16_t index, int32_t value);

// The caption at the moment now: text 2010, two blanks, the date and time,
// one blank and the weekday (the locale's short day name; in the Chinese
// languages text 2173 and today's character of text 2181).
QString ModeTime_Caption(const QDateTime &now);

// ---- Window commands --------------------------------------------------------------

// Closes the dialog when it is visible and mode is not 1; else shows it
// (made on first use) and loads the current page.
void IDD_ModeTime(int16_t mode);
// The main window's close request (play starts, another page is shown, an
// item is added): hides the dialog while it is shown.
void ModeTime_Close();
// The page count or the language changed: the next load refills the state list.
void ModeTime_Caches_Reset();

// ---- The window ------------------------------------------------------------------

class QM_Opt_ModeTime : public QDialog {
    Q_OBJECT
public:
    explicit QM_Opt_ModeTime(QWidget *parent = nullptr);
    ~QM_Opt_ModeTime() override;

    // The current language's texts into caption, labels, boxes and tool tips.
    void StatusBarList_Info();
    // Loads the current page into the controls and starts the caption clock.
    void LIST_UpDn();
    // Reason 0 (the user or the main window): cancels and hides. Any reason
    // clears ModeTime_Shown and stops the clock.
    void Form_QueryUnload(bool &cancel, int16_t reason);
    // The caption clock.
    void TimerMode_Timer();

    // The controls (tests drive them as the operator does).
    QToolBar *ToolbarPlay() const { return toolbar_; }
    QAction *ToolbarPlay_Button(int button) const; // 3 date and time, 4 help
    QLabel *SsPNo() const { return ssPNo_; }
    QComboBox *ComboMode() const { return comboMode_; }
    QFrame *FrameNo() const { return frame_; }
    QLabel *LabNo(int i) const { return labNo_.at(size_t(i)); }
    QComboBox *ComboNo(int i) const { return comboNo_.at(size_t(i)); }
    QCheckBox *CheckNo(int i) const { return checkNo_.at(size_t(i)); }
    QTimer *TimerMode() const { return timer_; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override; // Esc: as the close box

private:
    void showValues();
    void placeFirst();

    QToolBar *toolbar_ = nullptr;
    QAction *dateTime_ = nullptr;
    QAction *help_ = nullptr;
    QLabel *ssPNo_ = nullptr;
    QComboBox *comboMode_ = nullptr;
    QFrame *frame_ = nullptr;
    std::array<QLabel *, 4> labNo_{};
    std::array<QComboBox *, ModeTime_ListCount> comboNo_{};
    std::array<QCheckBox *, ModeTime_DayCount> checkNo_{};
    QTimer *timer_ = nullptr;
    bool placed_ = false;
};

} // namespace qm::editor
