#pragma once
// The page timer's serial output of the LED controller variants (18 serial
// link, 20 USB bridge): four poll slots over the external devices' settings
// (slots 0 and 1 JOB1, slot 2 JOB2, slot 3 JOB3). A due slot opens its port;
// in variant 18 slots 0 and 1 also ask the controller for its status and
// warn (text 2431) when no valid reply comes within 3 s. The port is closed
// at the end of every call. The device is the LED controller link's own, so
// a call while an exchange waits is refused (run-log line) and retried at
// the next tick.

#include <array>
#include <cstdint>

namespace qm::system {

struct ComOutState {
    std::array<int16_t, 4> ComPoll_Countdown{};
    bool Com_Running = false; // a call is in progress
};

ComOutState &comOut();

// The baud rate of index; 9600 for an index outside the list.
int32_t ComOut_BaudOfIndex(int index);
// The parity code of a settings digit (0 none, 1 odd, 2 even, 3 mark, 4 space).
int ComOut_Parity(int digit);

void QM_Program_Com_Output();

// The page timer's call, the play start's countdowns and the closes of the
// play stop and the exit.
void Sys_ComOut_Install();

} // namespace qm::system
