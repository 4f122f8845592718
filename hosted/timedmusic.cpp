/*
 * Matches the schedule text of music items against the present moment and opens or closes them
 * through the media handler. The slot test keeps no state; the walk over screens, windows and
 * items acts on its answer. What is open is remembered between calls by Screen_MusicItem together
 * with Win_MusicOwner, so further calls inside the slot open nothing again. The walk has to be run
 * repeatedly, because an item's end is noticed only by a later call.
 */
#include "hosted/timedmusic.h"

#include "engine/playstate.h"
#include "engine/schedule.h"
#include "layout/layoutmodel.h"
#include "mainwin/timers.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "mainwin/playcmd.h"
#include "services/textproc.h"

#include <algorithm>
#include <utility>

namespace qm::hosted {

int16_t Music_SlotAt(const QString &info, const QDateTime &now)
{
    using play::Schedule_Field;
    const QDate d = now.date();
    const QTime t = now.time();
    const int32_t mask = play::Column_Number(info, 107, 3);
    // Qt counts Monday as day 1, hence the shift by one less: mask 31 on a Friday gives 31 >> 4,
    // which is 1, and on a Saturday 31 >> 5, which is 0.
    const bool weekday = mask == 0 || mask == 127 || ((mask >> (d.dayOfWeek() - 1)) & 1) != 0;
    const int32_t time = t.hour() * 3600 + t.minute() * 60;
    using Day = std::pair<int32_t, int32_t>; // (month, day)
    const Day today{d.month(), d.day()};
    const Day first{Schedule_Field(info, 110, d.month()), Schedule_Field(info, 113, d.day())};
    const Day last{Schedule_Field(info, 115, d.month()), Schedule_Field(info, 118, d.day())};
    for (int16_t k = 0; k < 5; ++k) {
        const int c = 120 + 10 * k;
        const int32_t start =
            Schedule_Field(info, c, t.hour()) * 3600 + Schedule_Field(info, c + 3, t.minute()) * 60;
        // The end minute itself is outside the slot.
        const int32_t end =
            Schedule_Field(info, c + 5, t.hour()) * 3600 + Schedule_Field(info, c + 8, t.minute()) * 60 - 60;
        // A slot of one minute never plays; a blank start (the present
        // minute) is no such slot.
        const bool startGiven =
            columns(info, c, 2) >= QStringLiteral("0") && columns(info, c + 3, 2) >= QStringLiteral("0");
        // 08:00 to 08:01 gives 28800 for both and is skipped. A blank start at 17:59 with the end
        // 18:00 is equal too, at 64740, but must still play its last minute.
        if (start == end && startGiven)
            continue;
        if (weekday && start <= time && time <= end && play::Schedule_InRange(today, first, last))
            return k;
    }
    return -1;
}

} // namespace qm::hosted

using namespace qm;

void QM_Program_Timed_Music()
{
    if (sys().Play_State != 1)
        return;
    // Checked before any state is written, so no item is noted as playing without a handler to
    // open it.
    const ItemHandler media = itemDraw().kinds[ItemHook::Media];
    if (!media)
        return;
    const QDateTime now = play::Schedule_Now();
    const auto [first, last] = mainwin::Timers_PlayRange();
    for (int16_t s = first; s <= last; ++s) {
        if (Screen_Disabled(s))
            continue;
        const int16_t p = play::Layer_Page(s, 0);
        const int16_t windows = play::Page_Windows(p, s);
        bool visited = false;
        for (int16_t w = 0; w < windows && !visited; ++w) {
            const int16_t items =
                std::clamp<int16_t>(std::as_const(layout()).Win_FileCount(w, p, s), 0, ItemsPerWin);
            for (int16_t k = 0; k < items; ++k) {
                const PageRecord &rec = std::as_const(layout()).Page_Rec(p, s);
                const QString info = rec.FileInfo(itemSlot(k, w));
                if (columns(info, 1, 2) != u"09" || columns(info, 30, 1) != u"1")
                    continue;
                if (hosted::Music_SlotAt(info, now) >= 0) {
                    // The first item in order that holds its slot ends the
                    // screen's visit, whether it is started now or plays.
                    if (play::Screen_MusicItem(s) == -1) {
                        // Item, owner, kind and state are set before the call, so that the handler
                        // can read them.
                        play::Screen_MusicItem(s) = k;
                        play::Win_MusicOwner(w, 0, s) = 1;
                        play::Win_Kind(w, 0, s) = QStringLiteral("09");
                        QString &state = play::Win_State(w, 0, s);
                        fillTo(state, 100);
                        setColumns(state, 28, 3, QStringLiteral("001"));
                        int16_t mode = 0;
                        media(s, 0, p, w, k, mode);
                    }
                    visited = true;
                    break;
                }
                // Item numbers repeat from window to window, so the owner must match too;
                // otherwise item 0 of this window could close item 0 of another.
                if (k == play::Screen_MusicItem(s) && play::Win_MusicOwner(w, 0, s) == 1) {
                    // Out of its slots: closed for good, its play list
                    // taken as played to its last file.
                    const int32_t files =
                        std::max<int32_t>(QM_Program_List_Count(rec.FilePath(itemSlot(k, w))), 1);
                    play::Win_MusicOwner(w, 0, s) = 0;
                    play::Win_Kind(w, 0, s) = QStringLiteral("09");
                    QString &state = play::Win_State(w, 0, s);
                    fillTo(state, 100);
                    // Capped at 999 to fit three columns; a list of three files gives 003.
                    setColumns(state, 28, 3, zeroPadded(std::min<int32_t>(files, 999), 3));
                    int16_t mode = -1;
                    media(s, 0, p, w, k, mode);
                    // Frees the screen within the walk, so a later item whose slot holds now can
                    // open in this same call.
                    play::Screen_MusicItem(s) = -1;
                }
            }
        }
    }
}
