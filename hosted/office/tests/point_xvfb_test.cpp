// A PowerPoint item on a virtual X display: the presentation converted by
// our real LibreOffice, its slides shown in turn in the browser control (read
// back with qm_xshot), and the keyboard focus left on the screen's window.
#include "engine/tests/engine_fixture.h"

#include "hosted/office/officebridge_real.h"
#include "hosted/office/officecache.h"
#include "hosted/office/pointplay.h"
#include "hosted/office/tests/point_fixture.h"
#include "hosted/web/webitem.h"
#include "hosted/web/webview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

namespace {

// Runs while the program's statics are set up, before main can make the application object. Qt
// WebEngine needs its preparation done that early, so SetUp would be too late.
const bool startupDone = [] {
    qm::hosted::web::WebEngine_Startup();
    return true;
}();

} // namespace

namespace qm::test {

using namespace qm::hosted::office;

class PointXvfbTest : public EngineTest {
protected:
    // Declared first and so removed last, after the widget and the bridge that work with files in
    // it.
    QTemporaryDir dir;
    std::unique_ptr<QWidget> host;
    std::shared_ptr<RealOfficeBridge> real;
    // 320 by 180 has the 16:9 shape of the slides, so a slide can fill the window to its edges.
    const QRect win{100, 50, 320, 180};

    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(startupDone);
        hosted::web::Web_View_Install();
        RealBridgeOptions o;
        o.script = QStringLiteral(QM_OFFICEBRIDGE_SCRIPT);
        o.profileDir = dir.filePath(QStringLiteral("temp/office/profile"));
        o.timeoutMs = 120000;
        real = std::make_shared<RealOfficeBridge>(o);
        Office_SetBridge(real);
        // A cache of its own, so nothing converted in an earlier run can stand in for this
        // conversion.
        officeCache().folder = dir.filePath(QStringLiteral("cache"));
        screens(1, 1);
        // The item names deck.pptx without a folder, and this is the folder that holds it.
        layout().Screen_Path[1] = dir.path() + u'/';
        window(1, 0, 1);
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinLeft(0) = int16_t(win.left());
        rec.WinTop(0) = int16_t(win.top());
        rec.WinWidth(0) = int16_t(win.width());
        rec.WinHeight(0) = int16_t(win.height());
        QM_Program_Screen_Controls(1, 0);
        // Without a frame and placed at 0,0, the widget's coordinates are also those of the
        // screenshot, so win can be used for both.
        host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        host->setFocusPolicy(Qt::StrongFocus);
        QPalette pal = host->palette();
        // Black is none of the slide colours, so the end of the test can tell a hidden browser
        // from a slide that stayed.
        pal.setColor(QPalette::Window, Qt::black);
        host->setPalette(pal);
        host->setAutoFillBackground(true);
        host->setGeometry(QRect(0, 0, 640, 480));
        host->show();
        Screen_Form(1, Form_PlayOut).widget = host.get();
        Win_Controls(0, 1, 1).WinBox->setVisible(true);
        play::Screen_Playing(1) = 1;
        sys().Play_Showing = 1;
        waitFor([&] { return host->windowHandle() && host->windowHandle()->isExposed(); });
    }
    void TearDown() override
    {
        if (real)
            real->Quit();
        // The context goes before the widget, because the form set in SetUp holds a plain pointer
        // to it.
        ctx().reset();
        host.reset();
    }

    // Runs the event loop between checks, without which neither the browser nor the slide timer
    // would move on. The condition is checked once more at the end, so one that comes true just at
    // the limit still counts.
    template <class F> static bool waitFor(F &&cond, int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return cond();
    }
    QImage shot()
    {
        const QString file = dir.filePath(QStringLiteral("shot.png"));
        // An old picture is removed first; if the tool fails, the result is then a null image and
        // not the previous screen.
        QFile::remove(file);
        QProcess p;
        p.start(QStringLiteral(QM_XSHOT), {file});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    static bool near(QRgb p, QColor c)
    {
        return std::abs(qRed(p) - c.red()) < 24 && std::abs(qGreen(p) - c.green()) < 24 &&
               std::abs(qBlue(p) - c.blue()) < 24;
    }
    // The window's inside (a few pixels in from its edges) is all of colour c.
    bool shows(QColor c)
    {
        const QImage img = shot();
        if (img.isNull())
            return false;
        // Samples x from 104 to 412 and y from 54 to 222 in steps of 7, which makes 45 by 25
        // points. One wrong point is enough to fail, so a half-painted change of slides does not
        // count as shown.
        const QRect r = win.adjusted(4, 4, -4, -4);
        for (int y = r.top(); y <= r.bottom(); y += 7)
            for (int x = r.left(); x <= r.right(); x += 7)
                if (!near(img.pixel(x, y), c))
                    return false;
        return true;
    }
};

TEST_F(PointXvfbTest, SlidesTakeTurnsAndTheScreenKeepsTheFocus)
{
    const QString pptx = threeSlidePptx(dir);
    ASSERT_FALSE(pptx.isEmpty()) << "soffice made no .pptx";
    ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
    // Column 38 is 0, so the browser is not widened and must cover exactly the window, as checked
    // below.
    it.FileInfo = cols(200, {{1, QStringLiteral("15")}, {37, QStringLiteral("0")}, {38, QStringLiteral("0")}});
    it.FileMove = moveText(MoveParams());
    it.FilePath = QStringLiteral("deck.pptx");
    it.FileTitle.clear();
    play::Win_Kind(0, 1, 1) = QStringLiteral("15");
    int16_t m = 0;
    QM_Program_Item_PowerPoint(1, 1, 1, 0, 0, m);
    ASSERT_EQ(m, 0) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    HostSlot *browser = Win_Controls(0, 1, 1).WinIEWebBox;
    EXPECT_FALSE(browser->tabStop());
    EXPECT_EQ(browser->place(), QRect(0, 0, win.width(), win.height()));

    ASSERT_TRUE(waitFor([&] { return shows(QColor(255, 0, 0)); })) << "slide 1 not shown";
    QElapsedTimer onRed;
    onRed.start();
    ASSERT_TRUE(waitFor([&] { return shows(QColor(0, 255, 0)); })) << "slide 2 not shown";
    // Slide 2 comes after the slide time (5 s by default), never at once.
    EXPECT_GE(onRed.elapsed(), 3000);
    ASSERT_TRUE(waitFor([&] { return shows(QColor(0, 0, 255)); })) << "slide 3 not shown";
    QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
    shot().save(QStringLiteral(QM_XVFB_SHOT_DIR) + QStringLiteral("/point_slide3.png"));
    ASSERT_TRUE(waitFor([&] { return shows(QColor(255, 0, 0)); })) << "no loop back to slide 1";
    // The loading ended long ago: the focus is on the play-out window.
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == host.get(); }, 5000))
        << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(host->focusWidget(), host.get());

    m = -1;
    // Closing hides the browser, and the host's black background must then show through in the
    // whole window.
    QM_Program_Item_PowerPoint(1, 1, 1, 0, 0, m);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_FALSE(browser->visible());
    EXPECT_TRUE(waitFor([&] { return shows(Qt::black); }));
}

} // namespace qm::test
