// The program item on a virtual X display: a test window program in each
// placement, at its rectangle or in its own size, locked (a click at it is
// not logged), ended by the close; a process whose number only stands in the
// item survives the close.
#include "hosted/program/tests/program_fixture.h"

#include "mainwin/config.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace qm;
using namespace qm::hosted;

namespace {

// Runs the program item against a real X server and checks the outcome from outside the player.
// Each row starts a test window program through the item's handler; that program writes its window
// id and the clicks it receives to a log file, which the fixture polls. Geometry comes from a
// separate xcb connection, colours and clicks from helper processes. The order matters: the item
// is shown and its window found before anything is measured, and the close comes last because it
// ends the program.
struct Geometry {
    xcb_window_t parent = 0;
    QRect inParent;
    QPoint onRoot;
    bool mapped = false;
};

class ProgramX11Test : public qm::test::ProgramTest {
protected:
    QTemporaryDir dir;
    QWidget form;
    xcb_connection_t *x = nullptr;
    xcb_window_t root = 0;

    // The base set-up installs the recording desktop, so the X11 one must be set after it. A
    // failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb");
        std::unique_ptr<ProgramDesktop> d = Program_X11Desktop();
        ASSERT_TRUE(d);
        Program_SetDesktop(std::move(d));
        // The play-out window at the desktop's top left.
        form.setGeometry(0, 0, 800, 600);
        form.show();
        // Gives the container a real widget to resolve to; with no form widget nothing is
        // re-parented.
        Win_Controls(0, 1, 1).WinBox->form->widget = &form;
        // With the screen and the form both at zero, a place on the desktop is just the window's
        // place plus the program rectangle: 100 + 10 and 50 + 20 give (110, 70).
        mainwin::cfg().Screen_Rec[1].Left = 0;
        mainwin::cfg().Screen_Rec[1].Top = 0;
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        // A connection apart from Qt's, so the answers are the server's own state and not what Qt
        // has cached.
        x = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        // Marks the screen as playing; otherwise the handler would record the run as one started
        // by the editor's canvas.
        playing(true);
    }
    void TearDown() override
    {
        // Still null when SetUp stopped before connecting. A connection that reports an error must
        // be disconnected as well.
        if (x)
            xcb_disconnect(x);
        ProgramTest::TearDown();
    }

    QString logPath() const { return dir.path() + QStringLiteral("/clicks.log"); }
    QString log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The test window's id, once it has been mapped.
    xcb_window_t testWindow(int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString text = log();
            const qsizetype at = text.indexOf(QStringLiteral("window "));
            // Skips the 7 characters of "window " and reads up to the line's end, so "window
            // 4194305" gives 4194305.
            if (at >= 0)
                return xcb_window_t(text.mid(at + 7).section(u'\n', 0, 0).toUInt());
            QThread::msleep(20);
        }
        return 0;
    }
    Geometry geometry(xcb_window_t w)
    {
        Geometry g;
        xcb_query_tree_reply_t *t = xcb_query_tree_reply(x, xcb_query_tree(x, w), nullptr);
        xcb_get_geometry_reply_t *r = xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr);
        // The geometry reply is relative to the parent, which is the host for an inside window;
        // translating (0, 0) to the root gives the place on the desktop.
        xcb_translate_coordinates_reply_t *tr =
            xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, w, root, 0, 0), nullptr);
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr);
        // A reply is null when its request failed, for instance because the window has gone; the
        // field then keeps its default.
        if (t)
            g.parent = t->parent;
        if (r)
            g.inParent = QRect(r->x, r->y, r->width, r->height);
        if (tr)
            g.onRoot = QPoint(tr->dst_x, tr->dst_y);
        // Viewable means that the window and all its ancestors are mapped, so a window in a hidden
        // host counts as not mapped.
        if (a)
            g.mapped = a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(t);
        std::free(r);
        std::free(tr);
        std::free(a);
        return g;
    }
    // Lets the server and our windows settle.
    static void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }
    void click(const QPoint &at)
    {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is not installed (the set-up installs it)";
        QProcess p;
        // The server delivers this click to whatever window is under the pointer, so it also shows
        // whether a lock holds.
        p.start(xdotool, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                          QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0);
    }
    // The mean colour of a small square of the display, by qm_xshot.
    QColor colourAt(const QPoint &at)
    {
        QProcess p;
        // The 8 x 8 square starts 4 pixels left of and above the point: (209, 119) reads from
        // (205, 115).
        p.start(QStringLiteral(QM_XSHOT),
                {QStringLiteral("--watch"), QString::number(at.x() - 4), QString::number(at.y() - 4),
                 QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("1")});
        if (!p.waitForFinished(15000) || p.exitCode() != 0)
            return QColor();
        const QStringList f =
            QString::fromUtf8(p.readAllStandardOutput()).section(u'\n', 0, 0).split(u' ', Qt::SkipEmptyParts);
        // An invalid colour equals no expected one, so a failed capture fails the comparison.
        if (f.size() < 4)
            return QColor();
        return QColor(qRound(f[1].toDouble()), qRound(f[2].toDouble()), qRound(f[3].toDouble()));
    }
    bool clicked(int ms)
    {
        QElapsedTimer t;
        t.start();
        // Returns at the first logged click; when none is expected, the whole time has to pass
        // before the answer is false.
        do {
            settle(50);
            if (log().contains(QStringLiteral("click ")))
                return true;
        } while (t.elapsed() < ms);
        return false;
    }
    QString command(int w, int h, bool netpid) const
    {
        // The quotes keep paths with blanks whole when the item splits the command. The last part
        // brings its own blank, so without netpid nothing trails.
        return QStringLiteral("\"%1\" \"%2\" %3 %4%5")
            .arg(QStringLiteral(QM_TESTWIN), logPath())
            .arg(w)
            .arg(h)
            .arg(netpid ? QStringLiteral(" netpid") : QString());
    }
};

struct X11Case {
    const char *name;
    const char *placement; // 73
    bool ownSize;          // 74
    bool lock;             // 52
    bool netpid;           // the window names its process itself
    bool inside;           // re-parented into the play-out window
    // Compared only when mapped is true; the hidden row's rectangle is never checked.
    QRect expected;        // on the desktop; own size: the window's 150 x 120
    bool mapped;
    bool takesClicks;
};

// The window at (100, 50), the program rectangle (10, 20) 200 x 100.
const X11Case X11Cases[] = {
    {"inside", "0", false, false, false, true, QRect(110, 70, 200, 100), true, true},
    {"inside_netpid", "0", false, false, true, true, QRect(110, 70, 200, 100), true, true},
    {"inside_locked", "0", false, true, false, true, QRect(110, 70, 200, 100), true, false},
    {"inside_own_size", "0", true, false, false, true, QRect(110, 70, 150, 120), true, true},
    {"outside", "1", false, false, false, false, QRect(110, 70, 200, 100), true, true},
    {"front_own_size", "2", true, false, true, false, QRect(110, 70, 150, 120), true, true},
    {"hidden", "3", false, false, false, false, QRect(0, 0, 150, 120), false, false},
};

class ProgramX11Placements : public ProgramX11Test, public ::testing::WithParamInterface<X11Case> {};

TEST_P(ProgramX11Placements, PlacedLockedAndEnded)
{
    const X11Case &k = GetParam();
    // Columns 31 to 50 hold four numbers of five digits: 00010, 00020, 00200, 00100 are left 10,
    // top 20, width 200, height 100. The program asks for 150 x 120 itself, so the size found
    // tells whether ownSize was kept.
    program(command(150, 120, k.netpid), {{31, QStringLiteral("00010000200020000100")},
                                          {52, k.lock ? QStringLiteral("1") : QStringLiteral("0")},
                                          {73, QString::fromLatin1(k.placement)},
                                          {74, k.ownSize ? QStringLiteral("1") : QStringLiteral("0")}});
    // A program that could not be started would turn the mode into -1. On return the window has
    // been looked for, or five seconds have passed.
    ASSERT_EQ(show(), 0);
    // Kept now, because the column is overwritten further down.
    const int64_t pid = storedPid();
    ASSERT_GT(pid, 0);
    const xcb_window_t w = testWindow();
    ASSERT_NE(w, 0u);
    settle(300);

    const Geometry g = geometry(w);
    EXPECT_EQ(g.mapped, k.mapped);
    if (k.inside) {
        EXPECT_NE(g.parent, root);
        // The host is a native child at the container's place in the form.
        const Geometry host = geometry(g.parent);
        EXPECT_EQ(host.inParent, QRect(100, 50, 320, 180));
        EXPECT_EQ(g.inParent, QRect(QPoint(10, 20), k.expected.size()));
    } else {
        EXPECT_EQ(g.parent, root);
    }
    if (k.mapped) {
        EXPECT_EQ(QRect(g.onRoot, g.inParent.size()), k.expected);
        // Seen on the display, over the play-out window.
        EXPECT_EQ(colourAt(k.expected.center()), QColor(0, 0xC0, 0));
    }

    // A click in the middle of the program's window.
    if (k.mapped) {
        click(k.expected.center());
        EXPECT_EQ(clicked(k.takesClicks ? 5000 : 1500), k.takesClicks) << qPrintable(log());
    }

    // Inside, the program follows its container.
    if (k.inside) {
        WinContainer &box = *Win_Controls(0, 1, 1).WinBox;
        box.setPlace(box.left() + 30, box.top() + 10, box.width(), box.height());
        Hosted_Resync();
        settle(200);
        // Only the place is read anew; the size is the one measured before the move.
        EXPECT_EQ(QRect(geometry(w).onRoot, g.inParent.size()), k.expected.translated(30, 10));
    }

    // A process whose number is put in the item's column survives the close.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted(10000));
    // The close must go by the runs the handler recorded, not by this column; if it trusted the
    // number, it would end the sleep process.
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 63, 10, zeroPadded(other.processId(), 10));

    EXPECT_EQ(call(-1), -1);
    // SIGKILL follows SIGTERM after two seconds by a timer, which fires only because gone() runs
    // events while it waits.
    EXPECT_TRUE(gone(pid, 10000));
    // QProcess notices an exit through events, so they must run before its state means anything.
    settle(200);
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(5000);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramX11Placements, ::testing::ValuesIn(X11Cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
