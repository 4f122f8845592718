#pragma once
// The function tab of the system settings: start, power and mouse options
// kept in the option text (OptionString) and in the option flags of the main
// configuration. Every change is written at once into its own columns, the
// rest of the text untouched; the front end writes the text at exit.
//
// Loading (Sys_Function_Load) reads the controls' values and stores nothing.
// The store calls return at once while Sys_Loading is 0, so that filling the
// controls never writes anything.

#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>

namespace qm::system {

// The hide-mouse field holds three digits, the password-forget field four; a
// larger typed value is held at the largest the field can keep, so that what
// runs now and what a restart reads back are the same number.
inline constexpr int32_t Sys_HideMouseMax = 999;
inline constexpr int32_t Sys_PassForgetMax = 9999;

// What the function tab shows.
struct SysFunctionView {
    bool autoPlay = false; // CheckNo(0): play at the next start of this work mode
    bool power = false;    // CheckNo(1): timed power on and off (shows the off action and times)
    bool autoRun = false;  // CheckNo(2): start with the session
    bool usbPlay = false;  // CheckNo(3): play from a USB disk
    int offAction = 0;     // OptNo: 0 close the display, 1 shut down
    std::array<QTime, 6> times; // DTPickerNo(0..5): on, off of three pairs
    QString hideMouse;     // ComboMode(5), plain decimal
    QString passForget;    // ComboMode(6), plain decimal
};

// The entries of both seconds boxes.
QStringList Sys_SecondsList();

// The values of the function tab from the option text and flags.
SysFunctionView Sys_Function_Load();

// The check boxes 0 to 3 (5 is the hardware link, serialitems.h). For the
// start-with-session box the entry is written (value 1) or deleted (0); the
// result says whether that worked: false leaves the flag as it was before
// (unticked after a failed write) and the caller shows the box as the flag
// says, with text 32530 (write failed) or 32531 (delete failed).
bool Sys_CheckNo(int index, bool ticked);
// The off action: column 65.
void Sys_OptNo(int index);
// Time picker k (0 .. 5): five columns at 70 + 5k, "HH:mm".
void Sys_Time(int k, const QTime &time);
// Seconds box 5 (hide mouse, 178-180) or 6 (password forget, 181-184): the
// leading number of the text, held at the field's largest value. Returns the
// number stored.
int32_t Sys_Seconds(int index, const QString &text);

// The leading whole number of a text ("60 (1m)" gives 60), 0 without digits;
// digits beyond what an int32 holds give its largest value.
int64_t Sys_LeadingNumber(const QString &text);

} // namespace qm::system
