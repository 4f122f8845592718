#pragma once
// The controller window's status bar, relay poll and layout preview, without
// the window:
// - the status bar panels as a model: each panel's text (panels 1 to 3, the
//   clock tick and the runs write them) and the hot zone of panels 1 to 3,
//   400 twips wide from 100 twips after the panel's left edge, which the
//   pointer must be in for a click to act (panel 2: the network parameters,
//   or the update demo for customer variant 2 without switch 5; panel 3: the
//   about box);
// - the relay poll timer: it ticks at the relay poll seconds in relay mode,
//   and each tick runs the relay poll while a run waits for the players'
//   answers (Net_RelayWait); the poll's last pass ends the run;
// - abandoning the current job before a settings dialog opens;
// - the layout preview: a layout document read into a screen and drawn into
//   a picture for the window.

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace qm::netctl {

inline constexpr int Bar_PanelCount = 3;
inline constexpr int32_t Bar_ZoneOffset = 100; // twips after the panel's left edge
inline constexpr int32_t Bar_ZoneWidth = 400;  // twips
inline constexpr int32_t Bar_TwipsPerPixel = 15;
inline constexpr int16_t Bar_PointerCustom = 99;
inline constexpr int16_t Bar_PointerDefault = 0;
inline constexpr int32_t TimerFTP_DefaultMs = 3000;

// What a panel click does.
enum class BarAction { None, NetParams, UpdateDemo, About };

struct NetStatusHooks {
    std::function<void(int16_t style)> Pointer_Style;  // the status bar's pointer (99 custom, 0 default)
    std::function<void()> Net_Params;                  // network parameters after the password question
    std::function<void()> Update_Demo;                 // the update demo window, not modal
    std::function<void()> About_Show;                  // the main window's about box
    std::function<void()> Panels_Changed;              // a panel's text changed
    // The platform's own message box (warning icon) for a failed relay poll.
    std::function<void(const QString &text, const QString &title)> Warning_Box;
    // Net_Preview was drawn anew. Unset, as in the program: nothing (the
    // preview's screen shows the document on its play-out window; the
    // picture serves the tests).
    std::function<void()> Preview_Changed;
};

struct NetStatusState {
    int16_t Bar_HotPanel = 0;
    std::array<int32_t, Bar_PanelCount + 1> Bar_PanelLeft{}; // left edges in window pixels (element 0 unused)
    int16_t Bar_Pointer = Bar_PointerDefault;
    // The relay poll timer.
    int32_t TimerFTP_Interval = TimerFTP_DefaultMs;
    bool TimerFTP_Enabled = false;
    int32_t TimerFTP_Ticks = 0;  // ticks that ran the poll
    std::unique_ptr<QTimer> timer; // made on first use
    // The layout preview.
    QString Net_PreviewFile;
    QImage Net_Preview;
    NetStatusHooks hooks;

    NetStatusState();
    ~NetStatusState();
};
NetStatusState &netStatus();

// The panel texts (1 to 3; others read empty) and their writer. A panel
// holds one line: the line breaks of a text (a log line's CR LF, a
// message's second line) become blanks, and the trailing blanks go.
QString Bar_PanelText(int panel);
void Bar_PanelSet(int panel, const QString &text);
QString Bar_OneLine(const QString &text);

// Pointer move over the status bar (x in twips): the hot panel (0 none).
int16_t StatusBarList_MouseMove(int16_t button, int16_t shift, int32_t x, int32_t y);
// A panel click: what it did (nothing unless the pointer was in a hot zone).
BarAction StatusBarList_PanelClick(int16_t panel);

// The relay poll timer: interval (left disabled), on and off, one tick.
void TimerFTP_SetInterval(int32_t ms);
void TimerFTP_Enable(bool on);
void TimerFTP_Timer();

// Abandons the current job: the run flag and the slot's busy flag clear; in
// relay mode the poll timer stops and no answer is awaited any more.
void QM_ZNet_NetBusy_Clear();

// The layout preview of a document into screen Net_Screen; true when read.
// Its picture (the screen's size, else 640 x 480) is in Net_Preview.
bool Show_DemoFile(const QString &file);
void Show_DemoFile_Page();

// Installs all of the above into the program: the relay poll's hooks, the
// relay timer's interval from the link-mode switch, the run's status panels.
void NetStatus_Install();

} // namespace qm::netctl
