// The capture item's picture on an X display: the test source's colour in
// the window's centred 4:3 box, seen in a screenshot of the display, and the
// format dialog's choice in the capture status.
#include "hosted/capture/tests/capture_fixture.h"

#include "hosted/capture/capwindow.h"
#include "hosted/hostwindow.h"
#include "hosted/media/videoview.h"
#include "platform/clock.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstring>

using namespace qm;
using namespace qm::test;
using namespace qm::hosted::capture;

namespace {

// Lets events run for up to ms real milliseconds or until done.
template <class F> bool until(F done, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The condition is tested before the clock, so it is looked at once even when ms is 0.
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // The pause leaves the processor to the threads that deliver the pictures.
        QThread::msleep(5);
    }
    return true;
}

// Runs the screenshot program and loads the file it wrote. A timeout, a non-zero exit code or an
// unreadable file all give a null image, so callers need only test isNull().
QImage shot(const QString &file)
{
    QProcess grab;
    grab.start(QStringLiteral(QM_XSHOT), {file});
    if (!grab.waitForFinished(20000) || grab.exitCode() != 0)
        return QImage();
    // One fixed pixel format lets the pixel reads below work alike whatever format the file has.
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QColor b)
{
    // Each channel may differ by up to 12 in either direction, so a red of 200 accepts 188 to 212.
    // All three must fit.
    return std::abs(qRed(a) - b.red()) <= 12 && std::abs(qGreen(a) - b.green()) <= 12 &&
           std::abs(qBlue(a) - b.blue()) <= 12;
}

// Gives the form of window 0 a real top-level widget, so that the capture view has a parent on the
// display. The widget belongs to the fixture; the form only points to it.
class CaptureXvfb : public CaptureTest {
protected:
    QWidget top;

    void SetUp() override
    {
        // The base set-up comes first because it creates the window controls whose form gets the
        // widget below.
        CaptureTest::SetUp();
        top.setWindowFlags(Qt::FramelessWindowHint);
        top.setGeometry(0, 0, 640, 480);
        QPalette p = top.palette();
        // A black ground around the picture makes the points outside the box differ from the test
        // source's colour.
        p.setColor(QPalette::Window, Qt::black);
        top.setPalette(p);
        top.setAutoFillBackground(true);
        Win_Controls(0, 1, 1).WinBox->form->widget = &top;
        top.show();
        // A fatal failure here keeps the test body from running without a visible window.
        ASSERT_TRUE(until([&] { return top.isVisible(); }));
    }
    void TearDown() override
    {
        // The item closes while its parent widget is still attached. The pointer is then cleared
        // before the base tears down, because the widget itself is destroyed only after this
        // method.
        call(-1);
        Win_Controls(0, 1, 1).WinBox->form->widget = nullptr;
        CaptureTest::TearDown();
    }
};

TEST_F(CaptureXvfb, TestSourceColourInItsFourByThreeBox)
{
    playing(true);
    capture(0, 0, 0, 0, 0, QStringLiteral("5"));
    ASSERT_EQ(call(0), 0);
    CaptureGrabber *g = grabber();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->host(), nullptr);
    const QRect box = slot().place();
    ASSERT_EQ(box.size(), QSize(240, 180));
    // A visible host alone may still be empty, so a few pictures must have come through as well
    // before the screen is looked at.
    ASSERT_TRUE(until([&] { return g->host()->isVisible() && g->frames() > 3; }));
    // The screenshot covers the whole display, so the box is taken in global coordinates and its
    // points index the image directly.
    const QRect onScreen(g->host()->mapToGlobal(QPoint(0, 0)), g->host()->size());
    ASSERT_EQ(onScreen.size(), box.size());
    QApplication::processEvents();
    // The counted pictures still have to reach the display. The pause gives them time, with events
    // handled before and after it.
    QThread::msleep(200);
    QApplication::processEvents();

    QTemporaryDir dir;
    const QImage img = shot(dir.filePath(QStringLiteral("capture.png")));
    ASSERT_FALSE(img.isNull()) << "qm_xshot gave no picture";
    const QColor colour = ops->devices[0].colour;
    struct Point {
        const char *name;
        QPoint at;
        bool inside;
    };
    // The outer points lie 8 pixels beyond the box, still within the 40 pixel strips that mode 5
    // leaves free in the window. They show that the picture is not stretched over the full 320
    // pixels.
    const Point points[] = {
        {"centre", onScreen.center(), true},
        {"inside the left edge", QPoint(onScreen.left() + 4, onScreen.center().y()), true},
        {"inside the right edge", QPoint(onScreen.right() - 4, onScreen.center().y()), true},
        {"left of the box", QPoint(onScreen.left() - 8, onScreen.center().y()), false},
        {"right of the box", QPoint(onScreen.right() + 8, onScreen.center().y()), false},
    };
    for (const Point &p : points) {
        SCOPED_TRACE(p.name);
        const QRgb px = img.pixel(p.at);
        // Compares two truth values, so a point outside fails when it does show the colour.
        EXPECT_EQ(near(px, colour), p.inside) << std::hex << px;
    }
}

// On X11 the sink puts the pictures into the view's own window, scaled by
// the pipeline to the view: when the place grows while the device runs, the
// picture fills the new place to its edges.
TEST_F(CaptureXvfb, PicturesGoStraightToTheViewAndFollowItsPlace)
{
    playing(true);
    capture(0, 0, 0, 0, 0, QStringLiteral("5"));
    ASSERT_EQ(call(0), 0);
    CaptureGrabber *g = grabber();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->host(), nullptr);
    auto *view = media::VideoView::of(g->host());
    EXPECT_TRUE(view->direct());
    ASSERT_NE(view->windowHandle(), nullptr);
    EXPECT_TRUE(view->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput)) << "clicks reach the form";
    ASSERT_TRUE(until([&] { return g->host()->isVisible() && g->frames() > 3; }));
    ASSERT_EQ(g->host()->size(), QSize(240, 180));

    // Pictures smaller than the place to come: unscaled they would not
    // reach its corners.
    g->setFormatSize(QSize(320, 240));
    ASSERT_TRUE(g->running());
    // The new place ends at 420 across and 310 down, inside the 640 x 480 widget, so the points 8
    // pixels beyond its edges fall on the black ground.
    g->setPlace(QRect(20, 10, 400, 300));
    // Read after the place has changed, so the pictures waited for below are newer than the
    // change.
    const qint64 before = g->frames();
    ASSERT_TRUE(until([&] { return g->host()->size() == QSize(400, 300) && g->frames() > before + 10; }))
        << "pictures " << before << " -> " << g->frames() << ", place " << g->host()->width() << "x"
        << g->host()->height() << ", running " << g->running() << ", error " << g->lastError().toStdString();
    QApplication::processEvents();
    QThread::msleep(200);
    QApplication::processEvents();
    EXPECT_EQ(view->size(), QSize(400, 300));
    const QRect onScreen(g->host()->mapToGlobal(QPoint(0, 0)), g->host()->size());

    QTemporaryDir dir;
    const QImage img = shot(dir.filePath(QStringLiteral("grown.png")));
    ASSERT_FALSE(img.isNull()) << "qm_xshot gave no picture";
    const QColor colour = ops->devices[0].colour;
    struct Point {
        const char *name;
        QPoint at;
        bool inside;
    };
    // A 320 x 240 picture left unscaled in 400 x 300 would miss a corner wherever it sat: centred
    // it leaves 40 and 30 pixels free at the sides, and from the top left it ends 80 and 60 pixels
    // short.
    const Point points[] = {
        {"centre", onScreen.center(), true},
        {"top left corner", onScreen.topLeft() + QPoint(3, 3), true},
        {"bottom right corner", onScreen.bottomRight() - QPoint(3, 3), true},
        {"right of the place", QPoint(onScreen.right() + 8, onScreen.center().y()), false},
        {"below the place", QPoint(onScreen.center().x(), onScreen.bottom() + 8), false},
    };
    for (const Point &p : points) {
        SCOPED_TRACE(p.name);
        const QRgb px = img.pixel(p.at);
        EXPECT_EQ(near(px, colour), p.inside) << std::hex << px;
    }
    // The device's own picture is still at the device's size.
    EXPECT_TRUE(until([&] { return g->lastFrame().size() == QSize(320, 240); }));
    EXPECT_TRUE(near(g->lastFrame().pixel(10, 10), colour));
}

TEST_F(CaptureXvfb, FormatDialogSizeInTheStatus)
{
    playing(true);
    capture(0);
    ASSERT_EQ(call(0), 0);
    const hosted::HostHandle h = hosted::Host_WindowHandle(Win_Controls(0, 1, 1).WinBox);
    CapDriverCaps caps;
    ASSERT_TRUE(QM_Cap_Driver_Caps(h, &caps, sizeof caps));
    ASSERT_EQ(caps.hasFormatDialog, 1);

    // The dialog runs modal over the running picture; the user picks 320 x 240.
    bool picked = false;
    // The dialog call below does not return until the dialog closes. The timer fires inside the
    // dialog's own event loop and plays the user; a tick that finds the dialog not ready simply
    // leaves it to the next.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QStringLiteral("captureFormat"))
            return;
        auto *combo = d->findChild<QComboBox *>(QStringLiteral("size"));
        if (!combo)
            return;
        // The entry is found by its QSize data and not by its text, so the wording and order of
        // the list do not matter. The size must be on offer, since accepting it is what ends the
        // dialog.
        const int i = combo->findData(QSize(320, 240));
        if (i < 0)
            return;
        combo->setCurrentIndex(i);
        picked = true;
        d->accept();
    });
    // The timer has to run before the modal call starts, as nothing after that call executes while
    // the dialog is open.
    poll.start(50);
    EXPECT_TRUE(QM_Cap_Dlg_VideoFormat(h));
    poll.stop();
    ASSERT_TRUE(picked);

    CapStatus st;
    // The new size takes effect some pictures later, so the status is asked again on each round,
    // and only once a picture of 320 x 240 has arrived.
    ASSERT_TRUE(until([&] {
        return grabber()->lastFrame().size() == QSize(320, 240) && QM_Cap_Get_Status(h, &st, sizeof st) &&
               st.imageWidth == 320 && st.imageHeight == 240;
    })) << st.imageWidth << "x" << st.imageHeight;
    EXPECT_EQ(st.liveWindow, 1);
    EXPECT_TRUE(grabber()->running());
}

TEST_F(CaptureXvfb, SourceDialogChoosesTheInputOfTheRunningCard)
{
    playing(true);
    capture(1, 0, 0, 0, 0);
    ASSERT_EQ(call(0), 0);
    const hosted::HostHandle h = hosted::Host_WindowHandle(Win_Controls(0, 1, 1).WinBox);
    // Drops the calls of the first start, so the list compared below holds only what the dialog
    // caused.
    ops->calls.clear();
    QStringList offered;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QStringLiteral("captureSource"))
            return;
        auto *input = d->findChild<QComboBox *>(QStringLiteral("input"));
        auto *standard = d->findChild<QComboBox *>(QStringLiteral("standard"));
        if (!input || !standard)
            return;
        // Filled only on the tick that also accepts the dialog, because the early returns come
        // before it. The names therefore cannot be gathered twice.
        for (int i = 0; i < input->count(); ++i)
            offered << input->itemText(i);
        input->setCurrentIndex(1);
        standard->setCurrentIndex(2);
        d->accept();
    });
    poll.start(50);
    EXPECT_TRUE(QM_Cap_Dlg_VideoSource(h));
    poll.stop();
    EXPECT_EQ(offered, QStringList({QStringLiteral("Television"), QStringLiteral("Composite")}));
    EXPECT_EQ(grabber()->VideoInput(), 1);
    EXPECT_EQ(grabber()->AnalogVideoStandard(), 2);
    // Choosing Composite sets input and standard but asks for no tuner and no frequency, since it
    // is not a tuner input.
    EXPECT_EQ(ops->calls, QStringList({QStringLiteral("S_INPUT 1"), QStringLiteral("S_STD SECAM")}));
    // The new settings restart the device, so running and a first picture are waited for.
    EXPECT_TRUE(until([&] { return grabber()->running() && grabber()->frames() > 0; }));
}

} // namespace
