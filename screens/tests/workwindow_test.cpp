/*
 * Drives the timed message box of the work window inside a live Qt event loop and checks when each
 * box opens, closes and lets its caller go on. Outside a play the call blocks until its box is
 * gone, so a test that must look at an open box queues a probe first, which then runs while the
 * call waits. During a play the call returns at once and the test turns the event loop itself. The
 * tests share one window, one closing timer and the global play and box settings, so each play
 * test sets its flags and count before opening a box.
 */
#include "screens/screens.h"
#include "screens/workwindow.h"

#include "services/globals.h"
#include "services/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qm::screens;

namespace {

// The message boxes shown on the screen now, oldest first as Qt lists them.
QList<QMessageBox *> shownBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Qt also lists hidden top-level widgets, so a box that has closed but is not yet deleted
        // has to be left out here.
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            boxes.append(b);
    }
    return boxes;
}

// Gives the oldest visible box with exactly this text, or null. The polling test below reads null
// as "this box has closed".
QMessageBox *shownBox(const QString &text)
{
    for (QMessageBox *b : shownBoxes()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Queue the probe before opening a blocking box, because nothing after that call runs until the
// box has gone. The lambdas capture locals by reference, so those locals must still exist when the
// time comes.
void at(int ms, std::function<void()> fn)
{
    QTimer::singleShot(ms, qApp, std::move(fn));
}

// Keeps events flowing instead of sleeping, since the timers that close the boxes fire only while
// the loop turns.
void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Gives each test the shared work window and a watchdog, and checks at the end that no box is left
// on the screen.
class WorkWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = workWindow();
        ASSERT_NE(work, nullptr);
        qm::sys().Sys_WorkMode = 1;
        // A test that goes wrong must not leave a box waiting for a press.
        watchdog = std::make_unique<QTimer>();
        watchdog->setSingleShot(true);
        // This fires even while a test is stuck in a box's call, because that call turns the event
        // loop. Ending the visible boxes lets the test go on and fail through hung instead of
        // waiting for ever.
        QObject::connect(watchdog.get(), &QTimer::timeout, [this] {
            hung = true;
            for (QMessageBox *b : shownBoxes())
                b->done(0);
        });
        // Must outlast the longest polling loop below, which gives up at 4000 ms.
        watchdog->start(8000);
    }
    void TearDown() override
    {
        // Destroyed first, which also drops the connection whose lambda captures this fixture.
        watchdog.reset();
        EXPECT_FALSE(hung) << "a box stayed open until the test's watchdog closed it";
        EXPECT_TRUE(shownBoxes().isEmpty());
    }
    QTimer *timer() const { return work->TimerMsgBox(); }

    Form_Play_Use *work = nullptr;
    std::unique_ptr<QTimer> watchdog;
    bool hung = false;
};

} // namespace

TEST_F(WorkWindowTest, HiddenWindowOwnsTheClosingTimer)
{
    EXPECT_EQ(workWindow(), work) << "one work window";
    EXPECT_FALSE(work->isVisible());
    EXPECT_TRUE(work->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Holds only if the tick of any earlier box has already come and stopped the timer.
    EXPECT_FALSE(timer()->isActive()) << "off until a box arms it";
    ASSERT_TRUE(qm::msgBox().show);
    ASSERT_TRUE(qm::msgBox().close);
    ASSERT_TRUE(qm::msgBox().armTimer);
}

TEST_F(WorkWindowTest, TimerClosesTheBoxAfterItsSeconds)
{
    // Turns null by itself when the box is deleted, so the probe's pointer cannot dangle after the
    // call.
    QPointer<QMessageBox> seen;
    bool openAtHalf = false, ownedByWork = false, modal = false;
    QMessageBox::StandardButton pressed = QMessageBox::NoButton;
    at(500, [&] {
        seen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        openAtHalf = seen && seen->isVisible();
        if (!seen)
            return;
        ownedByWork = seen->parentWidget() == work;
        modal = seen->isModal();
        // The signal tells a press from a plain close: a box ended without its button would leave
        // pressed at NoButton.
        QObject::connect(seen, &QMessageBox::buttonClicked,
                         [&](QAbstractButton *b) { pressed = seen->standardButton(b); });
    });
    QElapsedTimer clock;
    clock.start();
    QString title = QStringLiteral("Prompt");
    QM_ProPlay_MsgBox_Info(QStringLiteral("Disk <b>full</b>"), MB_Warning, title);
    const qint64 elapsed = clock.elapsed();

    EXPECT_TRUE(openAtHalf) << "the box stays open before its second is up";
    EXPECT_TRUE(ownedByWork);
    EXPECT_TRUE(modal);
    // The box is due at 1000 ms. The lower limit allows for a slightly early timer, the upper one
    // for a slow machine.
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 4000);
    EXPECT_EQ(pressed, QMessageBox::Ok) << "closed as if its button were pressed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(shownBoxes().isEmpty());
    EXPECT_FALSE(timer()->isActive()) << "the tick stops its timer";
    EXPECT_EQ(qm::msgBox().MsgBox_Off, 0);
}

TEST_F(WorkWindowTest, BoxShowsTextTitleAndIconOfItsStyle)
{
    struct Case {
        const char *name;
        int32_t style;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"warning", MB_Warning, QMessageBox::Warning},
        {"information", MB_Information, QMessageBox::Information},
        {"stop", MB_Stop, QMessageBox::Critical},
        {"none", MB_Plain, QMessageBox::NoIcon},
    };
    for (const Case &c : cases) {
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        // Copies the values out while the box is open, then presses OK to end the call long before
        // the second is up. If no box were found, the empty text would fail the checks below, even
        // in the case that expects NoIcon.
        at(50, [&] {
            auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!b)
                return;
            text = b->text();
            title = b->windowTitle();
            icon = b->icon();
            format = b->textFormat();
            b->button(QMessageBox::Ok)->click(); // the operator presses OK
        });
        QM_ProPlay_MsgBox_Info(QStringLiteral("<i>%1</i>").arg(QLatin1String(c.name)), c.style,
                               QStringLiteral("Title ") + QLatin1String(c.name));
        EXPECT_EQ(text, QStringLiteral("<i>%1</i>").arg(QLatin1String(c.name))) << c.name;
        EXPECT_EQ(title, QStringLiteral("Title ") + QLatin1String(c.name)) << c.name;
        EXPECT_EQ(icon, c.icon) << c.name;
        EXPECT_EQ(format, Qt::PlainText) << c.name << ": a text is never read as markup";
        EXPECT_EQ(MsgBox_Icon(c.style), c.icon) << c.name;
    }
    // A box the operator closed leaves the tick nothing to close; it still stops.
    EXPECT_TRUE(timer()->isActive());
    // Longer than the timer's 1000 ms, so the tick left over from the last box has come by then.
    waitMs(1200);
    EXPECT_FALSE(timer()->isActive());
}

// A handler under an open box opens another one on top of it: each closes
// at its own time, the older one first (it does not wait for the newer), and
// the older call returns once the newer box has closed.
TEST_F(WorkWindowTest, EveryBoxClosesAtItsOwnTime)
{
    struct Case {
        const char *name;
        QString first, second;
    };
    const Case cases[] = {
        {"different titles", QStringLiteral("Error Prompt"), QStringLiteral("Prompt Window")},
        {"equal titles", QStringLiteral("Error Prompt"), QStringLiteral("Error Prompt")},
    };
    for (const Case &c : cases) {
        QElapsedTimer clock;
        // -1 stands for "not seen yet", so each time is recorded once and a missing event fails
        // the lower limits.
        qint64 firstGoneAt = -1, secondGoneAt = -1, secondReturnedAt = -1;
        int openWhileBoth = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (firstGoneAt < 0 && !shownBox(QStringLiteral("first")))
                firstGoneAt = clock.elapsed();
            if (secondReturnedAt < 0 && secondGoneAt < 0 && firstGoneAt < 0 &&
                shownBox(QStringLiteral("second")))
                openWhileBoth = int(shownBoxes().size());
            // The second box opens only at 300 ms. Without the 400 ms gate its absence before that
            // would count as its closing.
            if (secondGoneAt < 0 && secondReturnedAt < 0 && clock.elapsed() > 400 &&
                !shownBox(QStringLiteral("second")))
                secondGoneAt = clock.elapsed();
        });
        // Runs from inside the first box's call, so the second call sits above it on the stack and
        // has to return first.
        at(300, [&] {
            QM_ProPlay_MsgBox_Info(QStringLiteral("second"), MB_Information, c.second);
            secondReturnedAt = clock.elapsed();
        });
        clock.start();
        poll.start(20);
        QM_ProPlay_MsgBox_Info(QStringLiteral("first"), MB_Warning, c.first);
        const qint64 firstReturnedAt = clock.elapsed();
        poll.stop();

        EXPECT_EQ(openWhileBoth, 2) << c.name;
        EXPECT_GE(firstGoneAt, 900) << c.name;
        // The second box opens at 300 ms and is due at about 1300. A first box gone before 1250
        // therefore did not wait for it.
        EXPECT_LT(firstGoneAt, 1250) << c.name
                                     << ": the older box closed at its own time, under the newer one";
        EXPECT_GE(secondReturnedAt, 1200) << c.name;
        EXPECT_LT(secondReturnedAt, 2500) << c.name;
        EXPECT_GE(firstReturnedAt, secondReturnedAt) << c.name;
        EXPECT_LT(firstReturnedAt, 2600) << c.name;
        EXPECT_TRUE(shownBoxes().isEmpty()) << c.name;
    }
}

// While the screens play a box never holds the play back: the call returns
// at once, and every box, shown or dropped, leaves by itself at its time.
TEST_F(WorkWindowTest, WhilePlayingBoxesReturnAtOnceAndCloseByThemselves)
{
    qm::sys().Play_State = 1;
    qm::sys().Play_Showing = 1;
    qm::msgBox().MsgBox_Count = 0;
    QElapsedTimer clock;
    clock.start();
    QStringList titles;
    for (int i = 0; i < 4; ++i) {
        // A fresh title for each call, because the call writes the box's number back into it.
        QString title = QStringLiteral("Error Prompt");
        QM_ProPlay_MsgBox_Info(QStringLiteral("box %1").arg(i + 1), MB_Warning, title);
        titles << title;
    }
    EXPECT_LT(clock.elapsed(), 500) << "a box held the caller back";
    EXPECT_EQ(titles.last(), QStringLiteral("Error Prompt (4)"));
    EXPECT_EQ(shownBoxes().size(), 3) << "the fourth box of a play is dropped";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    qint64 goneAt = -1;
    // The calls returned at once, so only this loop lets the timer run. If the boxes never close,
    // goneAt stays -1 and the check below fails.
    while (clock.elapsed() < 4000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (shownBoxes().isEmpty()) {
            goneAt = clock.elapsed();
            break;
        }
    }
    EXPECT_GE(goneAt, 900);
    EXPECT_LT(goneAt, 1600);
    waitMs(100); // their deletion
    EXPECT_FALSE(timer()->isActive());
}

TEST_F(WorkWindowTest, DroppedBoxesStillArmTheTimer)
{
    qm::sys().Play_State = 1;
    qm::sys().Play_Showing = 1;
    qm::msgBox().MsgBox_Count = 2; // two boxes shown since the play started

    QElapsedTimer clock;
    clock.start();
    QString title = QStringLiteral("Error Prompt");
    QM_ProPlay_MsgBox_Info(QStringLiteral("third"), MB_Warning, title);
    EXPECT_EQ(title, QStringLiteral("Error Prompt (3)"));
    EXPECT_EQ(shownBoxes().size(), 1);
    waitMs(400);
    // The fourth box of the play is not shown, but it re-arms the timer; the
    // third still closes at its own time.
    QString droppedTitle = QStringLiteral("Error Prompt");
    QM_ProPlay_MsgBox_Info(QStringLiteral("fourth"), MB_Warning, droppedTitle);
    EXPECT_EQ(droppedTitle, QStringLiteral("Error Prompt (4)"));
    EXPECT_EQ(shownBoxes().size(), 1);
    // Without re-arming, about 600 ms of the third box's second would be left after the 400 ms
    // wait.
    EXPECT_GT(timer()->remainingTime(), 900);
    while (!shownBoxes().isEmpty() && clock.elapsed() < 4000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 1300) << "closed at its own second, not a second after the dropped box";
    // The third box closed at about 1000 ms, while the timer re-armed at about 400 is due at about
    // 1400.
    EXPECT_TRUE(timer()->isActive()) << "the dropped box's tick is still to come";

    // With no box open a dropped box still arms the timer; its tick stops it.
    QM_ProPlay_MsgBox_Info(QStringLiteral("fifth"), MB_Warning, QStringLiteral("Error Prompt"));
    EXPECT_TRUE(shownBoxes().isEmpty());
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 1000);
    waitMs(1200);
    EXPECT_FALSE(timer()->isActive());
    // Dropped boxes count too: 2 at the start, then the third, fourth and fifth.
    EXPECT_EQ(qm::msgBox().MsgBox_Count, 5);
}
