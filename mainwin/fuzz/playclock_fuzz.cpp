// Fuzzes the play clock's decision over arbitrary play-control blocks, times
// of day and play states, and carries what it decides out through the
// command records on fake screens. Whatever the bytes: no crash and no
// hang; a state written back is one the block's table knows, and only byte
// 10 and bytes 200-299 are written; a new screen table holds 1 to 15 screens
// of at least one pixel; the records never address a screen beyond the
// screen count.
//
// Input: bytes 0-1000 the block (missing bytes 0), then 4 bytes the time of
// day in ms, 1 the screen count, 1 the disabled screens (a bit each for 1-8),
// 1 flags (limit kept, passes played, queue running), 1 the play state, 8 the
// millisecond clock and 8 the deadline of a limited play.
#include "layout/layoutmodel.h"
#include "mainwin/playclock.h"
#include "platform/context.h"
#include "services/cmdrecord.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "services/netblock.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace qm;
using namespace qm::mainwin;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "play clock: %s\n", what);
    std::abort();
}

struct Reader {
    const uint8_t *data;
    size_t size, pos;
    uint64_t take(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(pos < size ? data[pos++] : 0) << (8 * i);
        return v;
    }
};

int16_t Count = 1;
uint8_t Disabled = 0;

void checkScreen(int16_t s)
{
    if (s < 1 || s > Count)
        fail("a screen beyond the screen count");
}

void fakeScreens()
{
    CommandHooks &h = commandHooks();
    h.Screen_Count = [] { return Count; };
    h.Screen_Disabled = [](int16_t s) {
        checkScreen(s);
        return s <= 8 && (Disabled >> (s - 1) & 1) != 0;
    };
    h.Screen_Playing = [](int16_t s) {
        checkScreen(s);
        return int32_t(s % 2);
    };
    h.Play_Request = [](int16_t s, int32_t r, int32_t m) {
        checkScreen(s);
        if (r < 0 || r > 2 || (r == 2 && m != 2) || (r != 2 && m != 0))
            fail("a request the engine does not know");
    };
    for (auto *f : {&h.Playing_Front, &h.Cover_Hide, &h.Screen_Start, &h.Screen_Stop, &h.Screen_Black,
                    &h.Page_Back, &h.Page_Forward, &h.Monitor_On, &h.Monitor_LowPower})
        *f = [](int16_t s) { checkScreen(s); };
    h.Layout_Read = [](int16_t s, const QString &) {
        checkScreen(s);
        return true;
    };
    h.QM_Playing = [](int16_t mode, int16_t) {
        if (mode != 0)
            fail("a play control mode other than start");
    };
    h.Exit_Cause = [](int16_t cause) {
        if (cause != 2 && cause != 10 && cause != 12)
            fail("an exit cause the shut-down does not know");
    };
    h.Main_Exit = [] {};
    h.Opt_Log = [] { return true; };
    h.PlayLog_Add = [](int16_t mode, const QString &entry) {
        if ((mode != 0 && mode != 2) || (mode == 0 && entry.size() != 150))
            fail("a log call the log does not know");
    };
}

void checkDecision(const QByteArray &image, const ClockDecision &d)
{
    if (d.image.size() != kNetBlockSize)
        fail("the image changed its size");
    for (int i = 0; i < kNetBlockSize; ++i) {
        if (i == netblock::State || (i >= netblock::Saved && i < netblock::Saved + netblock::SavedLen))
            continue;
        if (d.image.at(i) != image.at(i))
            fail("a byte beyond 10 and 200-299 was changed");
    }
    if (!d.write) {
        if (d.act != ClockAct::None || d.image != image)
            fail("the block changed without a write");
        return;
    }
    if (d.act == ClockAct::None)
        fail("a write with nothing to do");
    if (d.next != 0 && d.next != 31 && d.next != 40 && d.next != 41)
        fail("a state written back that the table does not know");
    if (uint8_t(d.image.at(netblock::State)) != d.next)
        fail("byte 10 is not the next state");
    switch (d.act) {
    case ClockAct::Entry:
    case ClockAct::LimitEnd:
        if (d.record.size() != 150)
            fail("a record that is not 150 columns");
        if (d.command && d.next != 0)
            fail("a command that keeps a limit");
        break;
    case ClockAct::ScreenTable: {
        const int count = uint8_t(image.at(netblock::ScreenCount));
        if (d.screens.size() != size_t(count) || count > netblock::MaxScreens)
            fail("a screen table of another count");
        for (const ClockScreen &s : d.screens)
            if (s.rect.width() < 1 || s.rect.height() < 1 || s.info.size() != netblock::ScreenCols)
                fail("a screen of no size");
        break;
    }
    case ClockAct::Refuse:
        if (d.status < 30040 || d.status > 30043 || d.next != 0)
            fail("a refusal without its text");
        (void)PlayClock_StatusText(d);
        break;
    case ClockAct::Answer:
        if (d.next != 31 || d.state != 30)
            fail("an answer that is not 31");
        break;
    case ClockAct::None:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qm::fuzz::Fuzz_ResetContext();
    msgBox().MsgBox_Off = 1;
    QByteArray image(kNetBlockSize, '\0');
    std::memcpy(image.data(), data, std::min<size_t>(size, kNetBlockSize));
    Reader r{data, size, kNetBlockSize};

    ClockInput in;
    in.time = QTime::fromMSecsSinceStartOfDay(int(r.take(4) % 86400000u));
    Count = int16_t(r.take(1) % (Max_Screen + 1));
    Disabled = uint8_t(r.take(1));
    const uint64_t flags = r.take(1);
    sys().Play_State = int16_t(r.take(1) % 4);
    in.tick = r.take(8);
    in.endTime = r.take(8);
    in.Screen_Count = Count;
    in.limitOn = (flags & 1) != 0;
    in.passesUsedUp = (flags & 2) != 0;
    in.Queue_Running = (flags & 4) != 0 ? 1 : 0;
    in.Sys_PathCopy = QStringLiteral("/nonexistent/copy/");
    in.Sys_FileName = QStringLiteral("/nonexistent/current.zpp");
    in.Screen_File.assign(size_t(Count) + 1, QStringLiteral("/nonexistent/screen.zpp"));
    in.savedLayout = QStringLiteral("/nonexistent/before.zpp");
    sys().Sys_WorkMode = int32_t(flags >> 3 & 7);

    ClockDecision d = PlayClock_Decide(image, in);
    checkDecision(image, d);
    // A timed entry once answered: the next tick decides on 31.
    if (d.act == ClockAct::Answer) {
        const QByteArray answered = d.image;
        d = PlayClock_Decide(answered, in);
        checkDecision(answered, d);
    }
    if (d.act == ClockAct::Entry || d.act == ClockAct::LimitEnd) {
        if (CommandRecord_Screen(d.record, Count) < 0 || CommandRecord_Screen(d.record, Count) > Count)
            fail("a record screen beyond the screen count");
        fakeScreens();
        // The file test finds nothing under /nonexistent; a command runs on the fakes.
        (void)QM_ProPlay_Play_Command_Do(1, d.path, d.record);
    }
    return 0;
}
