#pragma once
// The network programs' one log writer: the status line Net_Message, the
// windows' log boxes (through hooks the windows fill) and the run log
// "qmdata/" + work-mode name + year + ".txt" while the run-log option is on.
// Also the progress caption and bar, and the file time of received files.

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>

namespace qm::net {

struct NetLogHooks {
    // Controller window: the line with its colour into the log boxes; kind 0
    // also into the distribution log. statusText is what its status bar shows.
    std::function<void(int16_t kind, const QColor &colour, const QString &line, const QString &statusText)> Controller_Line;
    // Receiver window: its status label shows the text.
    std::function<void(const QString &text)> Receiver_Info;
    // Progress caption and bar (fraction 0 hides the bar).
    std::function<void(float fraction, const QString &text)> Progress;
};

struct NetLogState {
    int16_t Net_LogSkip = 0; // one-shot: the next line is not written to the run log
    NetLogHooks hooks;
};

NetLogState &netLog();

// Colour by code: 1 green, 2 red, 3 blue, any other black.
QColor Net_InfoColour(int16_t colour);
// The run-log path of a work mode for a year.
QString Net_RunLogPath(int32_t workMode, int year);
// Shows and logs one line as its caller built it (time or label at its start,
// CR LF at its end); nothing is added.
void Net_Info(int16_t kind, int16_t colour, const QString &text);
// Fills LaterHooks::Net_Info with Net_Info.
void NetLog_Install();

void QM_Net_Progress(float fraction, const QString &text);
// Width of the bar for a fraction of the caption's width; 0 hides it.
int Net_ProgressBarWidth(float fraction, int captionWidth);
// Sets the last-write time of a file from "YYYY-MM-DD HH:MM:SS" local time;
// false when the text is no date or the file cannot be changed.
bool QM_Net_SetFileTime(const QString &path, const QString &dateText);

} // namespace qm::net
