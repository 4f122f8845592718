#pragma once
// The media string commands of the music items and the media helpers: one
// call takes a command text and, for the commands that answer, fills a
// reply; it returns 0 on success or one of the error codes below. Each alias
// opened owns one media player (hosted/media/mediaplayer.h) until it is
// closed.
//
// Commands (keywords in any case, words separated by blanks, numbers in
// decimal, A an alias):
//   open <element> type <device> alias A [wait] [shareable] [style child]
//        [parent <handle>]
//       element: a file URI ("file:///..."), or a local path without blanks;
//       a path with blanks may stand in double quotes. Only local files are
//       opened, by URI; nothing of the text reaches a shell or a pipeline.
//       device: "MPEGVideo" or "Sequencer" (both play through the player).
//       With "wait" the open waits until the file is ready or has failed,
//       running the event loop meanwhile (never on the play path). Without
//       it the open starts and the command returns at once: the alias is
//       open, "status A ready" answers "false" until the file is ready to
//       play, and once its open has failed every command of A but close
//       fails with Mci_Err_CannotOpen (Mci_LastError says why). Commands
//       given before the file is ready act on nothing of the file.
//   close A | close all
//   status A mode       -> "playing", "paused" or "stopped" ("not ready"
//                          while the file opens)
//   status A ready      -> "true" once the file is ready to play, else "false"
//   status A length     -> the length in ms ("0" while unknown)
//   status A position   -> the position in ms
//   where A destination -> "0 0 <width> <height>" of the picture ("0 0 0 0"
//                          for sound only)
//   put A window at <left> <top> <width> <height>   (in the parent window)
//   set A time format ms | milliseconds
//   set A speed <n>     (1000 normal speed)
//   setaudio A on | off
//   setaudio A volume to <n>   (0 .. 1000, linear)
//   play A [from <ms>] [repeat]
//       with repeat the file starts again by itself at every end; "from"
//       without repeat plays once; a bare "play A" resumes and keeps what
//       the last play asked.
//   pause A | stop A | resume A | seek A to <ms> | seek A to start
//
// The alias names the window: hosted/mci.h Mci_AliasOf.

#include "hosted/hostwindow.h"
#include "hosted/media/mediaplayer.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace qm::hosted {

// Result codes.
enum : int32_t {
    Mci_Ok = 0,
    Mci_Err_UnknownCommand = 261, // the first word is no command
    Mci_Err_UnknownDevice = 263,  // no device is open under that alias
    Mci_Err_BadKeyword = 259,     // a word the command does not take
    Mci_Err_MissingValue = 273,   // a keyword without its value, or no alias
    Mci_Err_BadNumber = 270,      // a number that does not read as one
    Mci_Err_CannotOpen = 275,     // the file does not exist or cannot be decoded
    Mci_Err_AliasInUse = 289,     // open with an alias that is open already
    Mci_Err_Unsupported = 274,    // a value the device does not support
};

// Longest reply kept (the callers' reply buffers held 128 characters with
// their terminating NUL).
inline constexpr int Mci_ReplyMax = 127;

// One open device.
struct MciDevice {
    QString alias;  // as opened
    QString device; // "MPEGVideo" or "Sequencer"
    QUrl uri;       // the file
    HostHandle parent = 0;
    QRect place; // in the parent container; empty until put
    bool placed = false;
    bool repeat = false;
    HostView view;
    std::unique_ptr<media::MediaPlayer> player;
};

// The media strings' state: the open devices by alias (lower case), and the
// values the handlers share.
struct MciState {
    QHash<QString, std::shared_ptr<MciDevice>> devices;
    QString Mci_Command;    // the last open or put command built
    QString Mci_Return;     // the reply of the last status or where command
    int32_t Mci_Result = 0; // the result of the last command sent
    QString Mci_Alias;      // the alias built last by a helper or a timer
    QString Mci_LastError;  // why the last open failed (for the run log)
};

MciState &mciState();

// Sends one command; the reply (when given) is cleared first and filled by
// the commands that answer.
int32_t mciSendString(const QString &command, QString *reply = nullptr);
// The same, keeping the result in Mci_Result, as the handlers send.
int32_t Mci_Send(const QString &command, QString *reply = nullptr);

// The alias of the music of window w of layer L of screen s: "Moving",
// the screen, the layer and the window numbers in decimal and the digit 0
// (screen 1, layer 1, window 12: "Moving11120"). From screen 10 on a "-"
// follows the screen number, so that no two windows share an alias.
QString Mci_AliasOf(int16_t screen, int16_t layer, int16_t window);

// The device open under an alias (any case), null when none is.
MciDevice *Mci_Device(const QString &alias);

// Closes every open device (play stop of the program, tests).
void Mci_CloseAll();
// Every open device's picture follows its parent container's place and
// visibility.
void Mci_Resync();

} // namespace qm::hosted
