// A keystroke in a 2,000-character notice text to its preview (the text
// box's change handler storing the text and redrawing the preview box)
// against the drawing of the same item alone. The keystroke should stay
// within 1.5 times the drawing.
#include "consoles/noticemodel.h"
#include "consoles/noticetext_ui.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTextCursor>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace qm;
using namespace qm::consoles;

QString notice2000()
{
    QString s;
    while (s.size() < 2000)
        s += QStringLiteral("Notice: the hall opens at nine, please keep the exits clear. ");
    s.truncate(2000);
    return s;
}

struct Setup {
    std::unique_ptr<QWidget> host;
    NoticeTextPanel *panel = nullptr;
    NoticePreview *box = nullptr;

    Setup()
    {
        ctx().reset();
        QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
        LayoutState &lay = layout();
        lay.Screen_Count = 1;
        lay.Cur_Screen = 1;
        QM_Global_Screen_Redim();
        mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec[1];
        r.Width = 1920;
        r.Height = 1080;
        layoutHooks().Screen_Size = [](int16_t) { return QSize(1920, 1080); };
        lay.Screen_PageCount(1) = 1;
        lay.Screen_CurPage[1] = 1;
        sys().Sys_Loading = -1;
        sys().Play_State = 0;
        Notice_Build();
        notice().Live_Page.WinWidth(0) = 1920;
        notice().Live_Page.WinHeight(0) = 64;
        QM_Program_Screen_Controls(1, 0);
        host = std::make_unique<QWidget>();
        panel = new NoticeTextPanel(host.get());
        box = new NoticePreview(host.get());
        box->resize(160, 91);
        panel->setPreview(box);
        panel->fill();
        panel->TextWord_SetText(notice2000());
    }
    ~Setup()
    {
        host.reset();
        ctx().reset();
    }
};

// One character typed at the end (and taken away again every other turn),
// through the text box's change handler to the preview.
void BM_KeystrokeToPreview(benchmark::State &state)
{
    Setup s;
    QTextEdit *edit = s.panel->TextWord();
    QTextCursor cur(edit->document());
    bool add = true;
    for (auto _ : state) {
        cur.movePosition(QTextCursor::End);
        if (add)
            cur.insertText(QStringLiteral("x"));
        else
            cur.deletePreviousChar();
        add = !add;
        benchmark::DoNotOptimize(s.box->drawCount());
    }
    state.counters["previews"] = s.box->drawCount();
}
BENCHMARK(BM_KeystrokeToPreview)->Unit(benchmark::kMicrosecond);

double medianOf(std::vector<double> &v)
{
    if (v.empty())
        return 0;
    const size_t m = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(m), v.end());
    return v[m];
}

// The target's measure, robust on a loaded machine: each turn types one
// character (through the change handler to the preview) and then draws the
// item alone, each timed on its own, so that a load spike hits both alike.
// Counters: the median keystroke and drawing (us) and their ratio; the
// repetitions' median ratio is the figure to read.
void BM_KeystrokeAgainstDrawing(benchmark::State &state)
{
    Setup s;
    QTextEdit *edit = s.panel->TextWord();
    QTextCursor cur(edit->document());
    const NoticeState &n = notice();
    bool add = true;
    std::vector<double> keys, draws;
    keys.reserve(size_t(state.max_iterations));
    draws.reserve(size_t(state.max_iterations));
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        cur.movePosition(QTextCursor::End);
        if (add)
            cur.insertText(QStringLiteral("x"));
        else
            cur.deletePreviousChar();
        add = !add;
        benchmark::DoNotOptimize(s.box->drawCount());
        const auto t1 = Clock::now();
        int16_t mode = 0;
        QM_Program_Item_Draw(n.Live_Screen, n.Live_NoticePage, n.Live_Win, n.Live_File, mode);
        const auto t2 = Clock::now();
        keys.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        draws.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double k = medianOf(keys), d = medianOf(draws);
    state.counters["keystroke_us"] = k;
    state.counters["draw_us"] = d;
    state.counters["ratio"] = d > 0 ? k / d : 0;
    state.counters["previews"] = s.box->drawCount();
}
BENCHMARK(BM_KeystrokeAgainstDrawing)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);

// Where the keystroke's time goes: the preview alone ...
void BM_PreviewAlone(benchmark::State &state)
{
    Setup s;
    for (auto _ : state)
        s.box->LIST_UpDn_Print();
}
BENCHMARK(BM_PreviewAlone)->Unit(benchmark::kMicrosecond);

// ... and the text box alone (the change handler not running).
void BM_KeystrokeInTheBoxAlone(benchmark::State &state)
{
    Setup s;
    QTextEdit *edit = s.panel->TextWord();
    QTextCursor cur(edit->document());
    bool add = true;
    sys().Sys_Loading = 0;
    for (auto _ : state) {
        cur.movePosition(QTextCursor::End);
        if (add)
            cur.insertText(QStringLiteral("x"));
        else
            cur.deletePreviousChar();
        add = !add;
        benchmark::DoNotOptimize(s.panel->TextWord_Text());
    }
    sys().Sys_Loading = -1;
}
BENCHMARK(BM_KeystrokeInTheBoxAlone)->Unit(benchmark::kMicrosecond);

// The baseline: the renderer's drawing of the same item on its notice page.
void BM_ItemDrawAlone(benchmark::State &state)
{
    Setup s;
    s.box->LIST_UpDn_Print();
    const NoticeState &n = notice();
    for (auto _ : state) {
        int16_t mode = 0;
        QM_Program_Item_Draw(n.Live_Screen, n.Live_NoticePage, n.Live_Win, n.Live_File, mode);
    }
}
BENCHMARK(BM_ItemDrawAlone)->Unit(benchmark::kMicrosecond);

// A second reference: the drawing of the item whose text changed by one
// character each time (the renderer lays a changed text out anew).
void BM_ItemDrawOfAChangedText(benchmark::State &state)
{
    Setup s;
    s.box->LIST_UpDn_Print();
    const NoticeState &n = notice();
    bool add = true;
    for (auto _ : state) {
        QString &t = layout().Page_Rec(n.Live_NoticePage, 1).FileText(itemSlot(n.Live_File, n.Live_Win));
        if (add)
            t += u'x';
        else
            t.chop(1);
        add = !add;
        int16_t mode = 0;
        QM_Program_Item_Draw(n.Live_Screen, n.Live_NoticePage, n.Live_Win, n.Live_File, mode);
    }
}
BENCHMARK(BM_ItemDrawOfAChangedText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
