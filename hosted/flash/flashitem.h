#pragma once
// The Flash item (kind "08"): a list of Flash movies played one after the
// other in the window's Flash control (its WinFlashBox slot), through the
// Ruffle emulator on a page of ours that the loopback server serves. Movies
// are outside input: only files of the screen's data folder are played,
// and only inside the emulator, with script access, URL opening and
// networking off.
//
// The emulator tells size, frame rate, frame count and when a movie has
// loaded; it plays and pauses, but shows no frame number and cannot jump or
// step. So the frame shown is counted on the platform clock (flashclock.h);
// a speed n plays the movie at 100 / (n + 1) frames a second, held by the
// 10 ms timer at its end frame - 1; a jump to the first frame reloads the
// movie, and a start frame above 0 plays from the first frame all the same.

#include "hosted/flash/flashclock.h"
#include "render/controls.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

class QTimer;

namespace qm::hosted::flash {

// What the emulator told of the loaded movie (kept by the control, read
// without asking the page).
struct FlashMeta {
    bool ready = false; // loaded: the values below hold
    int32_t width = 0, height = 0;
    double rate = 0; // frames a second
    int32_t frames = 0;
    bool shown = false; // its first picture has been drawn
};

// The Flash control behind a WinFlashBox slot: the emulator's page in a
// browser view in the programs, a stand-in in tests. Its place and
// visibility come through HostedControl; it follows its container's place,
// visibility and input switch at resync().
class FlashControl : public HostedControl {
public:
    // Opens our page for a movie (Flash_PageUrl); the cached state is empty
    // until the movie's values arrive.
    virtual void load(const QUrl &page) = 0;
    // Drops the movie. Its last picture stays over the control until the
    // next movie has drawn its first one, or the control is hidden.
    virtual void unload() = 0;
    // Loads the same movie again from its first frame, playing.
    virtual void reload() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Pauses the movie in ms (at its last frame); -1 cancels.
    virtual void stopIn(int64_t ms) = 0;
    virtual FlashMeta meta() const = 0;
    virtual void resync() = 0;
};

// The folder of the emulator's files and our page (flash.html): the
// "ruffle" folder next to the program, else the one the build made; empty
// when neither holds them.
QString Flash_RuffleDir();
// The address of our page for a movie: movie is the movie's address on
// the loopback server, background "#rrggbb" or empty for the
// movie's own, rate > 0 the frame rate to play at (0 its own).
QUrl Flash_PageUrl(const QUrl &page, const QUrl &movie, const QString &background, double rate);
// The item's background colour (FileInfo 4-11, hexadecimal &H00BBGGRR) as
// "#rrggbb"; empty when the columns hold no colour.
QString Flash_Background(const QString &fileInfo);

// One window's movie while it is shown.
struct FlashRun {
    FlashClock clock;
    int32_t end = 0;      // the end frame (Win_State 47-54)
    bool stepped = false; // a speed of its own: held at end - 1
};

// A window's movie being loaded: its first show goes on once the movie's
// values are there.
struct FlashLoad {
    int16_t page = 0, item = 0;
    int32_t n = 1;     // the movie of the list
    uint64_t from = 0; // clock reading of the load
    QString shown;     // the file shown (the item's FileTitle once shown)
};

// The module's state (reached through qm::ctx()).
struct FlashState {
    std::map<std::tuple<int16_t, int16_t, int16_t>, FlashRun> runs;     // (screen, layer, window)
    std::map<std::tuple<int16_t, int16_t, int16_t>, FlashLoad> loading; // first shows waiting for values
    std::unique_ptr<QTimer> poll; // looks at the loads (Flash_Settle) while there are any
    int32_t loadWaitMs = 5000;    // a first show fails when the movie's values take longer
};
FlashState &flashState();

// The handler of kind "08" (modes -1, 0, 1, 2, 3 and 4).
void QM_Program_Item_Flash(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                           int16_t &mode);
// Movies being loaded (first shows not complete).
int Flash_Loading();
// Looks at them: a movie whose values are there is placed and shown (the
// rest of its first show); one whose values did not come within loadWaitMs
// fails (its box) and the window's list goes on. The module's timer calls it
// every 20 ms while there are any; the tests call it.
void Flash_Settle();

// The 10 ms timer's step of a window whose Flash item has a speed: the
// movie held at its end frame - 1.
void Flash_Step(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item);
// The refresh timer's reading of a window's movie: loaded, and the frame
// counted now (cached state only).
struct FlashProgress {
    bool running = false;
    int32_t frame = 0;
};
FlashProgress Flash_Progress(int16_t screen, int16_t layer, int16_t window);

// Puts the reader into the refresh checks and the step into the 10 ms
// timer (the handler goes into the item kinds with the others).
void Flash_Install();
// Every Flash control follows its container.
void Flash_Resync();

} // namespace qm::hosted::flash
