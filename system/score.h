#pragma once
// The serial score exchange: up to three external devices (JOB1 to JOB3 of
// the system settings, blocks at columns 201 + 10n of Opt_ModeString) on
// serial slots 1 to 3, polled by the page timer.
//   score console (work mode 7): score frames 00 hhh s ggg x 0D into items
//     0 of windows 1, 2 and 11 of the current page, each acknowledged;
//   variant 23: a meter's three signed readings into entries A to C;
//   variant 24: counting devices 0 .. Com_SlotMax asked for their counts,
//     which feed Counter_Text and the shift counters;
//   otherwise: entry A = the text the device sent.
// Passes never overlap: a pass that comes while one waits does nothing.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::system {

inline constexpr int Score_FrameLen = 10;
inline constexpr int Score_KeepMax = Score_FrameLen - 1; // bytes of a cut frame kept for the next pass

struct ScoreState {
    std::array<uint64_t, 3> Job_LastPoll{}; // clock reading of each device's last poll (0: due at once)
    std::array<bool, 3> Job_Polled{};       // the device was polled at least once
    std::array<int32_t, 3> Job_Stale{};     // variant 23: due polls left before the entries empty
    std::array<int16_t, 101> Counter_Miss{}; // devices with 3 or more are not polled
    std::array<QByteArray, 3> Job_Pending;  // the start of a score frame cut by the end of a read
    bool Score_Busy = false;                // a pass is running
    int32_t Counter_WaitMs = 50;            // how long a counting device's reply is awaited
    // The first panel of the status bar (the counting devices' report).
    std::function<void(const QString &text)> Status_Show;
};

ScoreState &scoreState();

// ---- frames ----
struct ScoreFrame {
    int home = 0, guest = 0;
    QChar set; // a digit
};
// Finds the first valid score frame in bytes (00, three digit-or-blank
// characters, a digit, three digit-or-blank characters, any byte, 0D) and
// takes it. The bytes after it stay; when there is none, only a tail that
// may start a frame stays (at most Score_KeepMax bytes).
bool Score_TakeFrame(QByteArray &bytes, ScoreFrame &frame);
// The three readings of a meter frame (19 bytes or more, byte 0 7E or byte 1 E7).
bool Meter_Parse(const QByteArray &bytes, std::array<QString, 3> &readings);
// 15 bytes: the read (F5) or clear (F2) request for a counting device.
QByteArray Counter_Request(uint8_t device, bool clear);
// The count of a reply (AF 01 ..., 15 bytes or more).
bool Counter_Parse(const QByteArray &bytes, int32_t &count);
// The baud rate of the settings dialog's list; 19200 for other indexes.
int32_t Score_BaudOfIndex(int index);

// Mode 1: the value of tag (digit, letter); mode 0: one poll pass.
QString QM_Program_Score_Com(int16_t mode, const QString &tag);

// The page timer's pass, the stop and the play start (Counter_Miss cleared).
void Sys_Score_Install();

} // namespace qm::system
