#include "hosted/capture/captureitem.h"

#include "engine/playstate.h"
#include "hosted/capture/grabber.h"
#include "hosted/hostframe.h"
#include "layout/layoutmodel.h"
#include "platform/clock.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/textproc.h"

#include <QElapsedTimer>
#include <QThread>

#include <exception>

using namespace qm;
using namespace qm::play;

namespace qm::hosted::capture {

namespace {

enum : int32_t {
    Text_NoGrabber = 30761,
    Text_NoPicture = 30754,
};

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

// Waits, letting events run, until the first picture or an error, at most
// the wait of the module state by the platform clock (and never longer by
// the wall clock, so that a clock that tests hold still cannot hang it).
bool waitPicture(CapturePreview &p)
{
    const int32_t limit = captureState().pictureWaitMs;
    const uint64_t start = clock::tick64();
    QElapsedTimer wall;
    wall.start();
    while (p.frames() == 0 && p.lastError().isEmpty() && p.running()) {
        if (clock::tick64() - start >= uint64_t(limit) || wall.elapsed() >= limit)
            return false;
        clock::yieldEvents();
        QThread::msleep(2);
    }
    return p.frames() > 0;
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
    clock::yieldEvents();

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
    if (!p->startPreview(&why) || !waitPicture(*p)) {
        if (why.isEmpty())
            why = p->lastError().isEmpty() ? QM_ProPlay_Lang_Text(Text_NoPicture) : p->lastError();
        Host_Trap(c, why, path.isEmpty() ? c.path : path);
        *c.mode = Host_Close;
        return;
    }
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

} // namespace qm::hosted::capture
