// A local page's show in a web item (through the handler and the loopback
// server, until its colour is on the display) against the same page opened
// from a file: address in a bare QWebEngineView at the same place, in every
// iteration of the same run; reported as the ratio of the two (target: at
// most 1.5). Both views stay and go blank between iterations, as the
// window's control stays between items. Needs an X display: without one
// the program runs itself again under xvfb-run.
#include "engine/tests/engine_fixture.h"
#include "hosted/web/webitem.h"
#include "hosted/web/webview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <chrono>
#include <memory>
#include <unistd.h>

namespace {

using namespace qm;
using namespace qm::hosted::web;
using Clock = std::chrono::steady_clock;

const QRect Win(100, 50, 320, 180);

bool red(const QPoint &at)
{
    const QImage img = QGuiApplication::primaryScreen()
                           ->grabWindow(0, at.x(), at.y(), 2, 2)
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    if (img.isNull())
        return false;
    const QRgb p = img.pixel(0, 0);
    return qRed(p) > 240 && qGreen(p) < 16 && qBlue(p) < 16;
}

template <class F> bool waitFor(F &&cond, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return cond();
}

// The engine fixture's set-up, outside a test.
class Scene : public test::EngineTest {
public:
    void TestBody() override {}
    QTemporaryDir dir;
    std::unique_ptr<QWidget> host;

    void build()
    {
        SetUp();
        Web_View_Install();
        screens(1, 1);
        layout().Screen_Path[1] = dir.path() + u'/';
        window(1, 0, 1);
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinLeft(0) = int16_t(Win.left());
        rec.WinTop(0) = int16_t(Win.top());
        rec.WinWidth(0) = int16_t(Win.width());
        rec.WinHeight(0) = int16_t(Win.height());
        QM_Program_Screen_Controls(1, 0);
        host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        host->setGeometry(0, 0, 640, 480);
        host->show();
        Screen_Form(1, Form_PlayOut).widget = host.get();
        Win_Controls(0, 1, 1).WinBox->setVisible(true);
        play::Screen_Playing(1) = 1;
        QFile f(dir.path() + QStringLiteral("/red.html"));
        f.open(QIODevice::WriteOnly);
        f.write("<html><body style='margin:0;background:#ff0000'></body></html>");
        f.close();
        ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
        it.FileInfo = test::cols(200, {{1, QStringLiteral("13")}, {51, QStringLiteral("1")}});
        it.FileMove = test::moveText(test::MoveParams());
        it.FilePath = QStringLiteral("red.html");
        play::Win_Kind(0, 1, 1) = QStringLiteral("13");
        waitFor([&] { return host->isVisible(); }, 2000);
    }
    void call(int16_t mode)
    {
        int16_t m = mode;
        QM_Program_Item_Web(1, 1, 1, 0, 0, m);
    }
};

void BM_WebItemAgainstFile(benchmark::State &state)
{
    Scene scene;
    scene.build();
    // The bare view at the same place on the display.
    QWebEngineView bare;
    bare.setWindowFlags(Qt::FramelessWindowHint);
    bare.setGeometry(Win.left() + 700, Win.top(), Win.width() + 20, Win.height() + 20);
    bare.show();
    const QUrl file = QUrl::fromLocalFile(scene.dir.path() + QStringLiteral("/red.html"));
    const QPoint itemSpot = Win.center(), bareSpot = Win.center() + QPoint(700, 0);

    const auto blank = [&] {
        scene.call(-1);
        bare.setUrl(QUrl(QStringLiteral("about:blank")));
        return waitFor([&] { return !red(itemSpot) && !red(bareSpot); });
    };
    const auto showItem = [&] {
        const auto t0 = Clock::now();
        scene.call(0);
        const bool ok = waitFor([&] { return red(itemSpot); });
        return ok ? std::chrono::duration<double>(Clock::now() - t0).count() : -1.0;
    };
    const auto showBare = [&] {
        const auto t0 = Clock::now();
        bare.setUrl(file);
        const bool ok = waitFor([&] { return red(bareSpot); });
        return ok ? std::chrono::duration<double>(Clock::now() - t0).count() : -1.0;
    };
    // Warm: the engine, the profile and the server started once.
    showItem();
    showBare();
    double item = 0, plain = 0;
    int turn = 0;
    for (auto _ : state) {
        if (!blank()) {
            state.SkipWithError("the views did not go blank");
            break;
        }
        double a = 0, b = 0;
        if (++turn % 2) {
            a = showItem();
            b = showBare();
        } else {
            b = showBare();
            a = showItem();
        }
        if (a < 0 || b < 0) {
            state.SkipWithError("a page was not painted");
            break;
        }
        item += a;
        plain += b;
        state.SetIterationTime(a);
    }
    const double n = double(state.iterations());
    state.counters["item_ms"] = item / n * 1000;
    state.counters["file_ms"] = plain / n * 1000;
    state.counters["item_to_file"] = plain > 0 ? item / plain : 0;
    scene.call(-1);
    ctx().reset();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QM_WEB_BENCH_XVFB")) {
        // Again, on a virtual display of its own.
        qputenv("QM_WEB_BENCH_XVFB", "1");
        std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                                 const_cast<char *>("-s"), const_cast<char *>("-screen 0 1920x1080x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        return 127;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    WebEngine_Startup();
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_WebItemAgainstFile", BM_WebItemAgainstFile)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
