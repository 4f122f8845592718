#pragma once
// One screen with one play page whose window 0 holds a capture item, its
// controls built on the play-out form, and the test switch's devices.
#include "engine/tests/engine_fixture.h"

#include "hosted/capture/captureitem.h"
#include "hosted/capture/grabber.h"
#include "hosted/install.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace qm::test {

class CaptureTest : public EngineTest {
protected:
    std::shared_ptr<hosted::capture::TestOps> ops = std::make_shared<hosted::capture::TestOps>();

    void SetUp() override
    {
        EngineTest::SetUp();
        hosted::capture::CaptureState &st = hosted::capture::captureState();
        st.testSource = true;
        st.testOps = ops;
        hosted::Hosted_Install();
        screens(1, 1);
        window(1, 0, 1);
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinLeft(0) = 100;
        rec.WinTop(0) = 50;
        rec.WinWidth(0) = 320;
        rec.WinHeight(0) = 180;
        QM_Program_Screen_Controls(1, 0);
        Win_Controls(0, 1, 1).WinBox->setVisible(true);
        int16_t frame = 3;
        QM_Program_Item_Draw(1, 1, 0, 0, frame);
    }

    // The item of window 0: its device indexes, display mode and stay.
    ItemTexts &capture(int device, int audio = 0, int input = 0, int channel = 0, int standard = 0,
                       const QString &displayMode = QStringLiteral("1"), int stay = 0,
                       const QString &colour = QStringLiteral("00FF0000"))
    {
        ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
        auto two = [](int v, int w) { return QStringLiteral("%1").arg(v, w, 10, QLatin1Char('0')); };
        it.FileInfo = cols(200, {{1, QStringLiteral("12")},
                                 {4, colour},
                                 {41, two(device, 2)},
                                 {43, two(audio, 2)},
                                 {45, two(input, 2)},
                                 {47, two(channel, 3)},
                                 {50, two(standard, 2)},
                                 {60, displayMode}});
        MoveParams m;
        m.seconds = stay;
        it.FileMove = moveText(m);
        it.FilePath = QStringLiteral("Stored device");
        it.FileTitle.clear();
        play::Win_Kind(0, 1, 1) = QStringLiteral("12");
        return it;
    }

    void playing(bool on)
    {
        play::Screen_Playing(1) = on ? 1 : 0;
        sys().Play_State = on ? 1 : 0;
    }

    // The handler, then (events running) the looks at its device until its
    // first picture came or the start failed; -1 when the show failed then
    // (the item closed after the call, as the handler's mode says at once
    // for a failure within it).
    int16_t call(int16_t mode)
    {
        int16_t m = mode;
        hosted::capture::QM_Program_Item_Capture(1, 1, 1, 0, 0, m);
        settle();
        return m == 0 && play::Win_FileState(0, 1, 1) == -1 ? int16_t(-1) : m;
    }
    void settle()
    {
        QElapsedTimer t;
        t.start();
        while (hosted::capture::Capture_Starting() > 0 && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
            hosted::capture::Capture_Settle();
        }
    }

    HostSlot &slot() { return *Win_Controls(0, 1, 1).WinTVBox; }
    hosted::capture::CaptureGrabber *grabber()
    {
        return dynamic_cast<hosted::capture::CaptureGrabber *>(slot().existing());
    }
    const ItemTexts &item() { return layout().Page_Rec(1, 1).item(itemSlot(0, 0)); }
    QRect drawRect() const
    {
        return QRect(play::Win_DrawLeft(0, 1, 1), play::Win_DrawTop(0, 1, 1), play::Win_DrawWidth(0, 1, 1),
                     play::Win_DrawHeight(0, 1, 1));
    }
    int errorBoxes() const
    {
        int n = 0;
        for (const QString &b : boxes)
            n += b.startsWith(QM_ProPlay_Lang_Text(1005) + u'1');
        return n;
    }
};

} // namespace qm::test
