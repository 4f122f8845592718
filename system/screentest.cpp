/*
 * Runs the display test without touching a widget: requests go out through the hooks, and the
 * settings live in two context objects, the painter's TestState and the ScreenTestState. Opening
 * prepares the surfaces, the switch starts or stops the timer, and a tick blinks the icon and has
 * the painter draw every screen. While the colour view is on, a successful paint also renews its
 * picture. Closing undoes the opening and stops a running test.
 */
#include "system/screentest.h"

#include "mainwin/timers.h"
#include "platform/context.h"
#include "screens/screens.h"

#include <algorithm>
#include <cmath>

namespace qm::system {

namespace {

template <class F, class... A> void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

int16_t screenCount()
{
    const ScreenTestHooks &h = screenTestHooks();
    return h.Screen_Count ? std::max<int16_t>(0, h.Screen_Count()) : 0;
}

int roundEven(double v)
{
    // Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// The colour view takes a fresh picture of the desktop without the dialog
// and without itself.
void colorViewGrab(bool start)
{
    ScreenTestHooks &h = screenTestHooks();
    const bool normal = h.Dialog_Normal ? h.Dialog_Normal() : true;
    if (normal)
        call(h.Dialog_Show, false);
    if (!start)
        call(h.ColorView_Show, false);
    // The hides must reach the screen before the grab, so the event loop gets a pass here;
    // otherwise the dialog or the old view could end up in the picture.
    call(h.Yield);
    const QImage desktop = h.Desktop_Grab ? h.Desktop_Grab() : QImage();
    if (start)
        call(h.ColorView_Start, h.Primary_Place ? h.Primary_Place() : QRect(), desktop);
    else
        call(h.ColorView_Renew, desktop);
    if (!start)
        call(h.ColorView_Show, true);
    call(h.Dialog_Show, true);
}

} // namespace

ScreenTestHooks &screenTestHooks()
{
    return ctx().get<ScreenTestHooks>();
}

ScreenTestState &screenTest()
{
    return ctx().get<ScreenTestState>();
}

void SysTest_Form_Load()
{
    ScreenTestState &s = screenTest();
    TestState &t = testState();
    t = TestState{};
    t.Test_Color = 255;
    t.Test_Spacing = 16;
    s.Test_Interval = 10;
    s.Test_IconPhase = 0;
    // Marks the settings as loaded, so a later LIST_UpDn_Init keeps the chosen values instead of
    // resetting them.
    s.Test_Loaded = 1;
}

void LIST_UpDn_Init()
{
    ScreenTestHooks &h = screenTestHooks();
    if (screenTest().Test_Loaded != 1)
        SysTest_Form_Load();
    mainwin::timers().Sys_TestOpen = 1;
    call(h.Yield);
    call(h.Screen_Playing);
    // Taken before the surfaces are shown, because showing one draws its identification frame from
    // this copy.
    call(h.RecEdit_Take);
    const int16_t n = screenCount();
    for (int16_t s = 1; s <= n; ++s)
        call(h.Surface_Show, s, true);
    IDD_WORK_Place_Click(1);
}

void SysTest_Repaint()
{
    ScreenTestHooks &h = screenTestHooks();
    const int16_t n = screenCount();
    std::vector<QImage *> pictures;
    // Element 0 belongs to screen 1. A screen without a picture keeps its slot as nullptr, so
    // positions still match screen numbers.
    for (int16_t s = 1; s <= n; ++s)
        pictures.push_back(h.Picture ? h.Picture(s) : nullptr);
    const TestDrawResult r = QM_SysTest_Test_Draw(testState(), pictures);
    if (!r.ran)
        return;
    for (int16_t s = 1; s <= r.painted && s <= n; ++s) {
        call(h.Picture_Refresh, s);
        call(h.Label_Set, s, r.label);
    }
    // A failed run ends here, after the painted screens were refreshed; the colour view keeps its
    // old picture.
    if (!r.error.isEmpty()) {
        call(h.Error_Box, r.error);
        return;
    }
    if (screens::screens().Sys_MouseColor == -1) {
        // The yield may deliver a tick: it finds the run under way and does
        // nothing.
        TestState &t = testState();
        t.Test_Painting = true;
        colorViewGrab(false);
        t.Test_Painting = false;
    }
}

void SysTest_Test_Switch()
{
    ScreenTestHooks &h = screenTestHooks();
    TestState &t = testState();
    QM_SysTest_Test_Switch(t);
    if (t.Test_Running == 1)
        call(h.Timer_Start, screenTest().Test_Interval);
    else {
        call(h.Timer_Stop);
        // The blink may have stopped on image 2, so the icon is set back.
        call(h.Icon_Show, 1);
    }
    call(h.Running_Shown, t.Test_Running == 1);
}

void TimerTest_Timer()
{
    ScreenTestState &s = screenTest();
    call(screenTestHooks().Icon_Show, s.Test_IconPhase + 1);
    s.Test_IconPhase = s.Test_IconPhase >= 1 ? 0 : int16_t(s.Test_IconPhase + 1);
    if (testState().Test_Running == 1)
        SysTest_Repaint();
}

void IDD_WORK_Click(int16_t index)
{
    ScreenTestHooks &h = screenTestHooks();
    switch (index) {
    case 0:
        // Works as a toggle: a normal dialog is minimised, a minimised one gets false and is
        // restored.
        call(h.Dialog_Minimise, h.Dialog_Normal ? h.Dialog_Normal() : true);
        break;
    case 2:
        SysTest_ColorView();
        break;
    case 3:
        SysTest_Test_Switch();
        break;
    case 5:
        SysTest_Form_QueryUnload();
        break;
    default: // 1 opens the place submenu; 4 is a separator
        break;
    }
}

bool SysTest_LabelPlace(int16_t entry, QSize scale, QSize label, QPoint &at)
{
    switch (entry) {
    case 0:
        at = {5, 5};
        return true;
    case 1:
        at = {roundEven(scale.width() - label.width() - 5.0), 5};
        return true;
    case 2:
        // Halves go to the even pixel: a label of 101 x 31 on 1920 x 1080 gives 909.5 and 524.5,
        // so it lands at 910, 524.
        at = {roundEven((scale.width() - label.width()) / 2.0),
              roundEven((scale.height() - label.height()) / 2.0)};
        return true;
    default:
        return false;
    }
}

void IDD_WORK_Place_Click(int16_t index)
{
    ScreenTestHooks &h = screenTestHooks();
    const int16_t n = screenCount();
    for (int16_t s = 1; s <= n; ++s) {
        QPoint at;
        const QSize scale = h.Scale_Size ? h.Scale_Size(s) : QSize();
        const QSize label = h.Label_Size ? h.Label_Size(s) : QSize();
        const bool shown = SysTest_LabelPlace(index, scale, label, at);
        call(h.Label_Place, s, shown, at);
    }
}

void SysTest_ColorView()
{
    screens::screens().Sys_MouseColor = -1;
    colorViewGrab(true);
}

void SysTest_Form_QueryUnload()
{
    ScreenTestHooks &h = screenTestHooks();
    const int16_t n = screenCount();
    for (int16_t s = 1; s <= n; ++s)
        call(h.Surface_Show, s, false);
    mainwin::timers().Sys_TestOpen = 0;
    // The switch both starts and stops, so it is called only for a running test.
    if (testState().Test_Running == 1)
        SysTest_Test_Switch();
    call(h.Dialog_Show, false);
    call(h.I_PLAY_Click, int16_t(6));
}

// The inner clamp keeps the number within int range, since converting a larger double is
// undefined. "0.4" becomes 1 and "70000" becomes 65535; on false the old interval stays.
bool SysTest_Interval_Set(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    // The platform's timers take at most 65535 ms here.
    screenTest().Test_Interval = std::clamp(roundEven(std::clamp(v, -1e9, 1e9)), 1, 65535);
    return true;
}

// Red sits in the low byte: "255", "128" and "0" give 255 + 256 * 128 = 33023. Numbers out of
// range are held at 0 or 255.
int32_t SysTest_ColorOfBoxes(const QString &r, const QString &g, const QString &b)
{
    auto part = [](const QString &text) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return 0;
        return std::clamp(roundEven(std::clamp(v, -1e6, 1e6)), 0, 255);
    };
    return part(r) + 256 * part(g) + 65536 * part(b);
}

} // namespace qm::system
