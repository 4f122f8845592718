#include "hosted/capture/captureitem.h"

#include "engine/playstate.h"
#include "engine/playstep.h"
#include "hosted/capture/grabber.h"
#include "hosted/hostframe.h"
#include "layout/layoutmodel.h"
#include "platform/clock.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/textproc.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

using namespace qm;
using namespace qm::play;

namespace qm::hosted::capture {

namespace {

enum : int32_t {
    Text_NoGrabber = 30761,
    Text_NoPicture = 30754,
};
constexpr int StartPollMs = 20; // how often the devices being started are looked at

QString infoColumns(const HostCall &c, int col, int len)
{
    return columns(std::as_const(layout()).Page_Rec(c.page, c.screen).FileInfo(c.slot), col, len);
}

int32_t infoNumber(const HostCall &c, int col, int len)
{
    return Column_Number(std::as_const(layout()).Page_Rec(c.page, c.screen).FileInfo(c.slot), col, len);
}

HostSlot *slotOf(const HostCall &c)
{
    return Win_Controls(c.window, c.layer, c.screen).WinTVBox;
}

using Key = std::tuple<int16_t, int16_t, int16_t>; // screen, layer, window

// What a failure of an item is reported by: the same failure of the same
// device of the same window is reported once, until the device shows.
QString reportKey(const HostCall &c, const QString &path, const QString &why)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(c.screen)
        .arg(c.window)
        .arg(infoNumber(c, 41, 2))
        .arg(path, why);
}

// The item fails with why (its box the first time) and is closed.
void failShow(HostCall &c, const QString &why, const QString &path)
{
    if (captureState().reported.insert(reportKey(c, path, why)).second)
        Host_Trap(c, why, path);
    else
        Item_LoadError() = 1;
    *c.mode = Host_Close;
}

void closeItem(const HostCall &c)
{
    Host_Ended(c);
    if (HostSlot *slot = slotOf(c)) {
        slot->setVisible(false);
        if (auto *p = dynamic_cast<CapturePreview *>(slot->existing())) {
            p->onLost(nullptr);
            p->stopPreview();
        }
    }
}

void firstShow(HostCall &c)
{
    int16_t frame = 3;
    QM_Program_Item_Draw(c.screen, c.page, c.window, c.item, frame);
    Host_ReadRect(c);
    HostSlot *slot = slotOf(c);
    if (!slot) {
        Host_Fail(c, Text_NoGrabber, c.path);
        *c.mode = Host_Close;
        return;
    }
    slot->setVisible(true);
    const QRect place = Host_PlaceFor(c, QSize(c.W, c.H));
    slot->move(place.left(), place.top(), place.width(), place.height());
    bool ok = false;
    const uint32_t colour = infoColumns(c, 4, 8).trimmed().toUInt(&ok, 16);
    slot->setBackColor(ok ? ColorRef(colour) : 0);

    HostedControl *control = slot->control();
    VideoGrabber *g = dynamic_cast<VideoGrabber *>(control);
    CapturePreview *p = dynamic_cast<CapturePreview *>(control);
    if (!g || !p) {
        Host_Fail(c, Text_NoGrabber, c.path);
        *c.mode = Host_Close;
        return;
    }
    g->setVideoDevice(infoNumber(c, 41, 2));
    g->setAudioDevice(infoNumber(c, 43, 2));
    g->setVideoInput(infoNumber(c, 45, 2));
    g->setTVChannel(infoNumber(c, 47, 3));
    g->setAnalogVideoStandard(infoNumber(c, 50, 2));

    QString why;
    const QString list = g->VideoDevices();
    QString path = c.path;
    if (!list.isEmpty())
        path = QM_Program_Text_Field(list, QStringLiteral("\r\n"), g->VideoDevice());
    if (!p->startPreview(&why)) {
        if (why.isEmpty())
            why = p->lastError().isEmpty() ? QM_ProPlay_Lang_Text(Text_NoPicture) : p->lastError();
        failShow(c, why, path.isEmpty() ? c.path : path);
        return;
    }
    // The first picture comes later: nothing waits for it. The show goes on
    // (Capture_Settle) once it is there, or fails when it is not in time;
    // nothing of the window is live meanwhile.
    Win_TimeStart(c.window, c.layer, c.screen) = -1;
    CaptureState &st = captureState();
    st.starting[{c.screen, c.layer, c.window}] = CaptureStart{c.page, c.item, path, clock::tick64(), {}};
    st.starting[{c.screen, c.layer, c.window}].wall.start();
    if (!st.poll && QCoreApplication::instance()) {
        st.poll = std::make_unique<QTimer>();
        st.poll->setInterval(StartPollMs);
        QObject::connect(st.poll.get(), &QTimer::timeout, [] { Capture_Settle(); });
    }
    if (st.poll && !st.poll->isActive())
        st.poll->start();
}

// The second half of a first show, once the device's first picture is there.
void pictureShown(HostCall &c, CapturePreview *p, const QString &path)
{
    captureState().reported.erase(reportKey(c, path, QString()));
    // A device that stops later is reported once and its item closed.
    p->onLost([s = c.screen, L = c.layer, pg = c.page, w = c.window, it = c.item, path](const QString &e) {
        int16_t m = Host_Close;
        HostCall call = Host_Entry(s, L, pg, w, it, m);
        Host_Trap(call, e, path);
        m = Host_Close;
        QM_Program_Item_Capture(s, L, pg, w, it, m);
    });

    Win_TimeStart(c.window, c.layer, c.screen) = 0;
    layout().Page_Rec(c.page, c.screen).FilePath(c.slot) = path;
    Host_Shown(c, path);
}

} // namespace

void QM_Program_Item_Capture(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                             int16_t &mode)
{
    HostCall c;
    try {
        c = Host_Entry(screen, layer, page, window, item, mode);
        switch (mode) {
        case Host_Show:
            firstShow(c);
            if (*c.mode == Host_Close)
                closeItem(c);
            return;
        case Host_Close:
            captureState().starting.erase({c.screen, c.layer, c.window});
            closeItem(c);
            return;
        case Host_Label:
            Host_PrintLabel(c, Host_KindColour(QStringLiteral("12")), c.path);
            return;
        default:
            return;
        }
    } catch (const std::exception &e) {
        if (!Host_EntryTrap(c, window, mode, e, c.path))
            return;
        try {
            closeItem(c);
        } catch (...) {
        }
    }
}

int Capture_Starting()
{
    return int(captureState().starting.size());
}

void Capture_Settle()
{
    // The rest of a first show is part of the play: it never runs the event loop.
    const play::PlayPath path("a capture device's first show");
    CaptureState &st = captureState();
    const uint64_t now = clock::tick64();
    const auto limit = uint64_t(std::max<int32_t>(0, st.pictureWaitMs));
    // A copy: a show that fails closes (and may so change the list).
    const auto starting = st.starting;
    for (const auto &[key, start] : starting) {
        auto it = st.starting.find(key);
        if (it == st.starting.end() || it->second.from != start.from)
            continue; // let go meanwhile
        const auto [screen, layer, window] = key;
        HostSlot *slot = Win_Controls(window, layer, screen).WinTVBox;
        CapturePreview *p = slot ? dynamic_cast<CapturePreview *>(slot->existing()) : nullptr;
        const bool shows = p && p->frames() > 0;
        const bool failed = !p || !p->lastError().isEmpty() || !p->running();
        const bool late = now - start.from >= limit || it->second.wall.elapsed() >= int64_t(limit);
        if (!shows && !failed && !late)
            continue;
        st.starting.erase(it);
        int16_t mode = Host_Show;
        HostCall c;
        try {
            c = Host_Entry(screen, layer, start.page, window, start.item, mode);
            if (shows) {
                pictureShown(c, p, start.path);
                continue;
            }
            QString why = p ? p->lastError() : QString();
            if (why.isEmpty())
                why = QM_ProPlay_Lang_Text(Text_NoPicture);
            failShow(c, why, start.path.isEmpty() ? c.path : start.path);
            closeItem(c);
        } catch (const std::exception &e) {
            Host_EntryTrap(c, window, mode, e, start.path);
            try {
                closeItem(c);
            } catch (...) {
            }
        }
    }
    if (st.starting.empty() && st.poll)
        st.poll->stop();
}

} // namespace qm::hosted::capture
