// The web item's browser control on a virtual X display: a local page
// through the loopback server at the item's rectangle, what a page may not
// do, and the lock against the pointer (clicks through the X test extension
// with xdotool, the screen read back with qm_xshot).
#include "engine/tests/engine_fixture.h"

#include "hosted/web/webitem.h"
#include "hosted/web/webview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

namespace {

// The program's start-up rule runs before the application object, as in
// the programs.
const bool startupDone = [] {
    // A constant at namespace scope is initialised before main runs, so this comes ahead of any
    // application object that main builds.
    qm::hosted::web::WebEngine_Startup();
    return true;
}();

} // namespace

namespace qm::test {

using namespace qm::hosted::web;

TEST(WebEngineStartup, SandboxOffOnlyAsRootAndUnset)
{
    // root and set are passed in as arguments, so all four combinations can be tried whoever runs
    // the test; off is the expected answer.
    struct Case {
        const char *name;
        bool root, set, off;
    };
    const Case cases[] = {
        {"root", true, false, true},
        {"root_already_set", true, true, false},
        {"user", false, false, false},
        {"user_set", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebEngine_SandboxOff(c.root, c.set), c.off);
    }
    struct Flags {
        const char *name;
        QByteArray given, result;
    };
    // The switch is added after one space, or alone when nothing was given. Text that already
    // mentions PaintHolding is left as it is, even when it enables it.
    const Flags flags[] = {
        {"none", "", "--disable-features=PaintHolding"},
        {"others_kept", "--enable-logging", "--enable-logging --disable-features=PaintHolding"},
        {"said_already", "--enable-features=PaintHolding", "--enable-features=PaintHolding"},
    };
    for (const Flags &f : flags) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(WebEngine_Flags(f.given), f.result);
    }
    EXPECT_TRUE(startupDone);
    // Qt wants this attribute set before the application object exists, so it has to be in place
    // by now.
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
}

// Key presses that the application delivers inside a window, as the
// play-out window's own filter sees them.
class KeysSeen : public QObject {
public:
    // While this is null nothing is recorded, since a widget's window() is not null.
    QWidget *window = nullptr;
    QList<int> keys;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // A key press also passes through the native QWindow, which is no widget, so the type is
        // tested before the cast. A press that a widget ignores goes on to its parent and can be
        // recorded again; look for a key with contains, not by count.
        if (e->type() == QEvent::KeyPress && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == window)
            keys << static_cast<QKeyEvent *>(e)->key();
        // False lets the event go on to its receiver, so watching changes nothing.
        return false;
    }
};

class WebViewXvfbTest : public EngineTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<QWidget> host;
    // The play-out window's place on the display and the window's place in it.
    const QPoint origin{0, 0};
    // Leaves black background on all sides within the 640 by 480 host, which the check for pixels
    // outside the window relies on.
    const QRect win{100, 50, 320, 180};

    void SetUp() override
    {
        EngineTest::SetUp();
        Web_View_Install();
        screens(1, 1);
        // Web_Classify gets this as the data folder, so a bare name such as "red.html" is found
        // here and counts as local.
        layout().Screen_Path[1] = dir.path() + u'/';
        window(1, 0, 1);
        // Page_Rec takes the page before the screen, and Win_Controls takes window, layer, screen,
        // while QM_Program_Item_Web starts with the screen. These tests use screen, layer and page
        // 1 with window and item 0.
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinLeft(0) = int16_t(win.left());
        rec.WinTop(0) = int16_t(win.top());
        rec.WinWidth(0) = int16_t(win.width());
        rec.WinHeight(0) = int16_t(win.height());
        QM_Program_Screen_Controls(1, 0);
        host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        // Black is what the screen shows wherever no page covers the host, and what the tests
        // compare with around the window and after a close.
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, Qt::black);
        host->setPalette(pal);
        host->setAutoFillBackground(true);
        host->setGeometry(QRect(origin, QSize(640, 480)));
        host->show();
        // The form gets a plain pointer; the fixture goes on owning the widget.
        Screen_Form(1, Form_PlayOut).widget = host.get();
        Win_Controls(0, 1, 1).WinBox->setVisible(true);
        play::Screen_Playing(1) = 1;
        // The X server maps the window some time after show(), and a screenshot taken earlier
        // would miss it. windowHandle() is null until the native window exists, hence the order of
        // the tests.
        waitFor(
            [&] { return host->isVisible() && host->windowHandle() && host->windowHandle()->isExposed(); });
    }
    void TearDown() override
    {
        // The controls go with their form, before the window they live on.
        ctx().reset();
        host.reset();
    }

    void page(const QString &name, const QByteArray &html)
    {
        QFile f(dir.path() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    }

    void show(const QString &path, bool locked)
    {
        // Fills the item as a document would: column 51 set to "1" makes the page take the whole
        // window instead of a region of its own, and column 52 is the lock.
        ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
        it.FileInfo = cols(200, {{1, QStringLiteral("13")},
                                 {51, QStringLiteral("1")},
                                 {52, locked ? QStringLiteral("1") : QStringLiteral("0")}});
        it.FileMove = moveText(MoveParams());
        it.FilePath = path;
        it.FileTitle.clear();
        play::Win_Kind(0, 1, 1) = QStringLiteral("13");
        // Mode 0 asks for the show. A failed show changes the mode, so a mode still 0 means
        // success; otherwise the collected message texts are printed.
        int16_t m = 0;
        QM_Program_Item_Web(1, 1, 1, 0, 0, m);
        ASSERT_EQ(m, 0) << boxes.join(u'\n').toStdString();
    }

    QWebEngineView *view()
    {
        // Null when the window has no browser control yet; title() then gives an empty text, so a
        // wait may poll it from the start.
        HostedControl *c = Win_Controls(0, 1, 1).WinIEWebBox->existing();
        return c ? qobject_cast<QWebEngineView *>(c->object()) : nullptr;
    }
    QString title()
    {
        QWebEngineView *v = view();
        return v ? v->page()->title() : QString();
    }

    template <class F> static bool waitFor(F &&cond, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        // The page loads and paints while events are processed. The condition is evaluated once
        // more after the loop, so it must bear repeating.
        while (!cond() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return cond();
    }
    // For showing that something does not happen: there is no condition to wait for, so the time
    // always runs out in full.
    static void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The display as qm_xshot sees it.
    QImage shot()
    {
        const QString file = dir.path() + QStringLiteral("/shot.png");
        // Without this a failed run of the tool would leave the previous picture to be read as the
        // new one; now it gives a null image.
        QFile::remove(file);
        QProcess p;
        p.start(QStringLiteral(QM_XSHOT), {file});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    // The window's rectangle on the display.
    QRect onScreen() const { return win.translated(origin); }
    static bool near(QRgb p, QColor c)
    {
        // Each channel may be off by up to 11: for pure red, a pixel of (244, 11, 0) passes and
        // (243, 0, 0) does not.
        return std::abs(qRed(p) - c.red()) < 12 && std::abs(qGreen(p) - c.green()) < 12 &&
               std::abs(qBlue(p) - c.blue()) < 12;
    }
    // Every pixel of r is of colour c.
    static bool allOf(const QImage &img, const QRect &r, QColor c)
    {
        // QRect's right() and bottom() are the last pixels inside, so both loops include them: x
        // runs from 100 to 419 and y from 50 to 229 for the window.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (!near(img.pixel(x, y), c))
                    return false;
        return true;
    }
    bool showsColour(QColor c)
    {
        // Each round takes a new screenshot, so this waits for the colour to reach the display,
        // not merely for the page to have loaded.
        return waitFor([&] { return allOf(shot(), onScreen(), c); });
    }
    static void click(QPoint at)
    {
        // Returns when xdotool has ended. The click itself is handled later, in the event loop, so
        // callers have to wait for its effect.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("1")});
    }
};

TEST_F(WebViewXvfbTest, OneColourLocalPageFillsTheWindowExactly)
{
    page(QStringLiteral("red.html"),
         "<html><body "
         "style='margin:0;background:#ff0000'><script>document.title='ready'</script></body></html>");
    show(QStringLiteral("red.html"), false);
    ASSERT_TRUE(waitFor([&] { return title() == u"ready"; })) << title().toStdString();
    // The page must come from the loopback server, not from a file: address.
    EXPECT_TRUE(view()->url().toString().startsWith(u"http://127.0.0.1:"));
    ASSERT_TRUE(showsColour(QColor(255, 0, 0)));
    // The control is 20 pixels larger than the window; the window clips it.
    const QImage img = shot();
    const QRect r = onScreen();
    // The strips start at the first pixel outside the window, x = 420 on the right and y = 230 at
    // the bottom. Those two are 24 pixels deep, more than the control's excess of 20, so an
    // unclipped control would colour them.
    const QRect around[] = {
        QRect(r.left() - 4, r.top(), 4, r.height()), QRect(r.left(), r.top() - 4, r.width(), 4),
        QRect(r.right() + 1, r.top(), 24, r.height()), QRect(r.left(), r.bottom() + 1, r.width(), 24)};
    for (const QRect &a : around)
        EXPECT_TRUE(allOf(img, a, Qt::black)) << a.x() << ',' << a.y();
    img.save(QStringLiteral(QM_XVFB_SHOT_DIR) + QStringLiteral("/web_local_page.png"));

    // The close empties the control and hides it.
    int16_t m = -1;
    QM_Program_Item_Web(1, 1, 1, 0, 0, m);
    EXPECT_TRUE(showsColour(Qt::black));
}

TEST_F(WebViewXvfbTest, PopupsDownloadsAndGeolocationDoNothing)
{
    // Lies in the data folder, so the server can deliver it and the link leads to a real download.
    page(QStringLiteral("data.bin"), "0123456789");
    // The title is set last, after the geolocation answer and the click on the download link, so a
    // title that starts with the pop-up result tells that all three attempts have been made.
    page(QStringLiteral("asks.html"), R"(<html><body><script>
var r = [];
var w = window.open('about:blank', '_blank');
r.push(w === null ? 'nopopup' : 'popup');
function done() {
  var a = document.createElement('a');
  a.href = 'data.bin'; a.download = 'data.bin';
  document.body.appendChild(a); a.click();
  document.title = r.join(',');
}
if (navigator.geolocation)
  navigator.geolocation.getCurrentPosition(function () { r.push('geo'); done(); },
                                           function () { r.push('nogeo'); done(); });
else { r.push('nogeo'); done(); }
</script></body></html>)");
    QDir downloads(dir.path() + QStringLiteral("/downloads"));
    ASSERT_TRUE(downloads.mkpath(QStringLiteral(".")));
    // Points downloads at an empty folder of the test, where a saved file would be noticed.
    Web_Profile()->setDownloadPath(downloads.path());
    int asked = 0, cancelled = 0;
    QObject::connect(Web_Profile(), &QWebEngineProfile::downloadRequested, Web_Profile(),
                     [&](QWebEngineDownloadRequest *d) {
                         ++asked;
                         // Qt calls slots in the order they were connected, so a request counts as
                         // cancelled here only when an earlier slot has already cancelled it.
                         cancelled += d->state() == QWebEngineDownloadRequest::DownloadCancelled;
                     });
    // Counted before the page opens, as a pop-up with a window of its own would raise the number.
    const int windows = int(QApplication::topLevelWidgets().size());
    show(QStringLiteral("asks.html"), false);
    // Waits for the first part only, so a wrong geolocation result shows up in the comparison
    // below and not as a time-out.
    ASSERT_TRUE(waitFor([&] { return title().startsWith(u"nopopup"); })) << title().toStdString();
    EXPECT_EQ(title(), u"nopopup,nogeo");
    EXPECT_TRUE(waitFor([&] { return asked > 0; }, 10000));
    // Leaves time for a further request or for a file to be written before the counts and the
    // folder are checked.
    settle(500);
    EXPECT_EQ(cancelled, asked);
    EXPECT_TRUE(downloads.entryList(QDir::Files).isEmpty());
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windows);
}

TEST_F(WebViewXvfbTest, ALockedPageTakesNoClickAndKeysReachTheWindow)
{
    // A mouse press changes both title and colour, so its effect can be seen in the page and on
    // the display.
    page(QStringLiteral("click.html"), R"(<html><body style='margin:0;background:#0000ff'><script>
document.title = 'ready';
document.addEventListener('mousedown', function () {
  document.body.style.background = '#00ff00'; document.title = 'clicked'; });
</script></body></html>)");
    struct Case {
        const char *name;
        bool locked;
        QColor after;
    };
    const Case cases[] = {{"locked", true, QColor(0, 0, 255)}, {"open", false, QColor(0, 255, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(QStringLiteral("click.html"), c.locked);
        ASSERT_TRUE(waitFor([&] { return title() == u"ready"; })) << title().toStdString();
        // The title comes from the script and can be ahead of the painting; the click waits until
        // the page is really on the display.
        ASSERT_TRUE(showsColour(QColor(0, 0, 255)));
        click(onScreen().center());
        if (c.locked) {
            // A click that is held back gives no signal, so it gets 1.5 s in which it could have
            // arrived.
            settle(1500);
            EXPECT_EQ(title(), u"ready");
        } else {
            EXPECT_TRUE(waitFor([&] { return title() == u"clicked"; }, 10000));
        }
        EXPECT_TRUE(showsColour(c.after));
        // A key typed while the page is shown reaches the window it lies on.
        KeysSeen seen;
        seen.window = host.get();
        qApp->installEventFilter(&seen);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F9")});
        // In the open case the page has just taken a click, and the key must still pass through a
        // widget of the host window.
        EXPECT_TRUE(waitFor([&] { return seen.keys.contains(Qt::Key_F9); }, 10000));
        qApp->removeEventFilter(&seen);
        int16_t m = -1;
        QM_Program_Item_Web(1, 1, 1, 0, 0, m);
        // Waits until the blank page has replaced the title; otherwise the old "ready" could
        // satisfy the next case's wait before its page has loaded.
        waitFor([&] { return title() != u"ready" && title() != u"clicked"; }, 5000);
    }
}

} // namespace qm::test
