// Drives the colour picker as a user would (QTest events) on the display it
// runs on, one scenario a run: sets the hand-over values, calls LIST_Show and
// acts on the picker once it is the active window. Prints what it saw, one
// fact a line ("result 1", "value 255", ...), for colorpick_xvfb_test.
//
//   qm_colorpick_drive SCENARIO [SCREENSHOT_FILE]

#include "editor/text/colorpick.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstdio>

using namespace qm;
using namespace qm::editor::color;

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Flushed line by line because another process may be waiting for it: the "front" run prints its
// window id and then keeps running, and its reader needs the line at once.
void say(const QString &line)
{
    out() << line << '\n';
    out().flush();
}

// Searches at every depth below the picker and gives null for an unknown name; the callers use the
// result without a test.
QWidget *child(QDialog *w, const char *name)
{
    return w->findChild<QWidget *>(QString::fromLatin1(name));
}

// Real activation depends on the display's window handling and comes late, so events are processed
// for up to 15 seconds until it happens.
bool waitActive(QWidget *w)
{
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 15000);
}

// Waits for the picker to close by itself (up to `ms`); true when it did.
bool waitClosed(QDialog *w, int ms)
{
    return QTest::qWaitFor([w] { return !w->isVisible(); }, ms);
}

void clickSwatch(QDialog *w, int16_t n)
{
    // The pointer moves onto the swatch before the click, as a real mouse would. The coordinates
    // are those of PicList, not of the dialog.
    QWidget *list = child(w, "PicList");
    QTest::mouseMove(list, Swatch_Rect(n).center());
    QTest::mouseClick(list, Qt::LeftButton, {}, Swatch_Rect(n).center());
}

void showEffectPage(QDialog *w)
{
    auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("SSTabCol"));
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    // A page that does not turn is only reported; the scenario goes on, and the printed line tells
    // the test why later facts are missing.
    if (!QTest::qWaitFor([tabs] { return tabs->currentIndex() == 1; }, 5000))
        say(QStringLiteral("no effect page"));
}

// A screenshot of the picker's place on the display.
bool shoot(QDialog *w, const QString &file)
{
    // Window 0 means the whole screen, so the picture holds what the display really shows at that
    // place, including anything lying over the picker.
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).save(file);
}

// The custom colour dialog, once it is up: its colour set and OK, or Cancel.
void answerColorDialog(bool ok)
{
    // Queued, not run at once: the caller has yet to make the click that opens the dialog.
    QTimer::singleShot(0, [ok] {
        QColorDialog *d = nullptr;
        (void)QTest::qWaitFor(
            [&d] {
                // The cast gives null while some other modal window, such as the picker itself, is
                // the active one, so the wait goes on.
                d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
                return d != nullptr && d->isVisible();
            },
            15000);
        if (!d) {
            say(QStringLiteral("no colour dialog"));
            return;
        }
        say(QStringLiteral("colour dialog"));
        QTest::qWait(800); // the watch ticks meanwhile: it must rest
        // The colour is set before Cancel too, so the cancelled run has a change that must not
        // show up in the printed value.
        d->setCurrentColor(QColor(0x12, 0x34, 0x56));
        if (ok)
            d->accept();
        else
            d->reject();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Exit code 2 means no scenario and 3 a front window that never appeared. Otherwise the code
    // is 0 even if a scenario went badly, as its outcome is in the printed facts.
    if (argc < 2)
        return 2;
    const QString scenario = QString::fromLocal8Bit(argv[1]);
    if (scenario == QLatin1String("front")) {
        // The window of another program: shown, its X window id printed.
        QWidget front;
        front.setGeometry(1200, 500, 300, 200);
        front.show();
        if (!QTest::qWaitForWindowExposed(&front, 10000))
            return 3;
        say(QString::number(front.winId()));
        // Ends the helper process after a minute if the run that started it did not kill it.
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    const QString shotFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    EditColorState &s = editColor();
    // Known start values make a change visible: 0x0000FF prints as "value 255", next to mode 1,
    // show 2, check 0 and flag 0.
    s.Color_Value = 0x0000FF;
    s.Color_Mode = 1;
    s.Color_Show = 2;
    s.Color_Check = 0;
    s.Color_Flag = 0;

    // A window of the program behind the picker, and a timer that keeps ticking.
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    other.setGeometry(1200, 100, 300, 200);
    other.show();
    if (!QTest::qWaitForWindowExposed(&other, 10000))
        say(QStringLiteral("other not exposed"));
    // Counts whether the program's timers go on while the picker is open. At 50 ms a tick, the 700
    // ms wait below alone should bring about 14.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);

    if (scenario == QLatin1String("swatch52")) {
        s.Color_Flag = 1;
        QCursor::setPos(400, 300);
    } else if (scenario == QLatin1String("edge")) {
        // On a display of 1920 x 1080 this is 20 pixels from the right edge and 10 from the
        // bottom, so a picker opened at the pointer would not fit there.
        QCursor::setPos(1900, 1070);
    } else {
        QCursor::setPos(600, 400);
    }
    (void)QTest::qWaitFor([] { return QCursor::pos() != QPoint(0, 0); }, 2000);

    int ticksOpen = 0;
    // Queued before the picker is opened, because the call that opens it returns only after it has
    // closed. The whole scenario runs inside that call's event loop.
    QTimer::singleShot(0, [&] {
        QDialog *w = QM_Edit_Color_Window();
        if (!w || !waitActive(w)) {
            say(QStringLiteral("never active"));
            if (w)
                w->close();
            return;
        }
        // The base for ticks-open, so ticks from before the picker became active do not count.
        const int ticksAtOpen = ticks;
        say(QStringLiteral("place %1 %2").arg(w->x()).arg(w->y()));
        say(QStringLiteral("modal %1").arg(w->isModal() ? 1 : 0));
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("SSTabCol"));
        say(QStringLiteral("effect-enabled %1").arg(tabs->isTabEnabled(1) ? 1 : 0));
        QTest::qWait(700); // two turns of the watch while the picker is active

        if (scenario == QLatin1String("swatch52")) {
            QWidget *list = child(w, "PicList");
            QTest::mouseMove(list, Swatch_Rect(17).center());
            (void)QTest::qWaitFor([&s] { return s.Hover_Index == 17; }, 5000);
            // The value is printed while the pointer only rests on swatch 17, which tells whether
            // hovering alone changes it from 255.
            say(QStringLiteral("hover %1 value %2").arg(s.Hover_Index).arg(s.Color_Value));
            QTest::qWait(200);
            if (!shotFile.isEmpty()) {
                // The list's offset inside the dialog goes out with the file name, so the test can
                // find the swatches in the picture.
                const QPoint list0 = child(w, "PicList")->mapTo(w, QPoint(0, 0));
                say(QStringLiteral("shot %1 list %2 %3 saved %4")
                        .arg(shotFile)
                        .arg(list0.x())
                        .arg(list0.y())
                        .arg(shoot(w, shotFile) ? 1 : 0));
            }
            clickSwatch(w, 52);
        } else if (scenario == QLatin1String("shape4")) {
            showEffectPage(w);
            QTest::qWait(200);
            if (!shotFile.isEmpty()) {
                const QPoint mode = child(w, "ShapeMode")->mapTo(w, QPoint(0, 0));
                const QPoint show = child(w, "ShapeShow")->mapTo(w, QPoint(0, 0));
                say(QStringLiteral("shot %1 markers %2 %3 %4 %5 saved %6")
                        .arg(shotFile)
                        .arg(mode.x())
                        .arg(mode.y())
                        .arg(show.x())
                        .arg(show.y())
                        .arg(shoot(w, shotFile) ? 1 : 0));
            }
            QTest::mouseClick(child(w, "OptMode_4"), Qt::LeftButton);
        } else if (scenario == QLatin1String("esc")) {
            QTest::keyClick(w, Qt::Key_Escape);
        } else if (scenario == QLatin1String("enter")) {
            QTest::keyClick(w, Qt::Key_Return);
        } else if (scenario == QLatin1String("other")) {
            // Another program comes to the front: its window takes the focus.
            QProcess front;
            // The driver starts itself with the scenario "front", which gives a window of a truly
            // separate process.
            front.start(QCoreApplication::applicationFilePath(), {QStringLiteral("front")});
            QByteArray line;
            QElapsedTimer t;
            t.start();
            // The id may arrive in pieces, so they are joined until the line end or for 20
            // seconds. Waiting on a QProcess does not run the event loop, so the picker's timers
            // rest until waitClosed().
            while (!line.contains('\n') && t.elapsed() < 20000) {
                front.waitForReadyRead(200);
                line += front.readAllStandardOutput();
            }
            const QString id = QString::fromLatin1(line.trimmed());
            QProcess xdo;
            xdo.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
            // A missing xdotool gives an empty program name, the start fails and "focused 0" is
            // printed. The exit code is looked at only once the process has finished.
            const bool focused = xdo.waitForFinished(20000) && xdo.exitCode() == 0;
            say(QStringLiteral("front %1 focused %2").arg(id).arg(focused ? 1 : 0));
            say(QStringLiteral("closed-by-watch %1").arg(waitClosed(w, 10000) ? 1 : 0));
            front.kill();
            front.waitForFinished(5000);
        } else if (scenario == QLatin1String("custom") || scenario == QLatin1String("custom-cancel")) {
            // The answer must be queued before the click, or nobody would be there to close the
            // colour dialog.
            answerColorDialog(scenario == QLatin1String("custom"));
            QTest::mouseClick(child(w, "CmdOk_0"), Qt::LeftButton);
        } else if (scenario == QLatin1String("edge")) {
            QTest::keyClick(w, Qt::Key_Return);
        } else if (scenario == QLatin1String("lang")) {
            // The language switch re-captions the windows it knows.
            lang().Sys_Lang[0] = 2052;
            // Calls the registered callbacks directly, and the printed names show whether the
            // picker is among them. The captions are read only afterwards.
            for (const LangWindow &lw : lang().windows) {
                say(QStringLiteral("registered %1").arg(lw.name));
                if (lw.StatusBarList_Info)
                    lw.StatusBarList_Info();
            }
            say(QStringLiteral("tabs %1|%2|%3")
                    .arg(tabs->tabText(0), tabs->tabText(1), child(w, "CheckMode_0")->toolTip()));
            QTest::keyClick(w, Qt::Key_Return);
        } else if (scenario == QLatin1String("hook")) {
            showEffectPage(w);
            QTest::mouseClick(child(w, "OptShow_3"), Qt::LeftButton);
        } else if (scenario == QLatin1String("nested")) {
            // A second pick is asked for while the first is open, with values unlike the start
            // values. Swatch 17 is clicked afterwards to end the outer pick.
            int32_t value = 0x00FF00, mode = 3, show = 4, check = 1;
            const bool nested = QM_Edit_Color_Pick(value, mode, show, check, 1);
            say(QStringLiteral("nested %1 open %2").arg(nested ? 1 : 0).arg(w->isVisible() ? 1 : 0));
            clickSwatch(w, 17);
        }
        ticksOpen = ticks - ticksAtOpen;
        // A picker that does not close within 5 seconds is closed by force, or the call that
        // opened it would never return.
        if (w->isVisible() && !waitClosed(w, 5000)) {
            say(QStringLiteral("still open"));
            w->close();
        }
    });
    // A window below the editors reaches the picker through a hook over a
    // struct of its own.
    struct Pick {
        int32_t Color_Value = 0;
        int16_t Color_Mode = 0, Color_Show = 0, Color_Check = 0, Color_Flag = 0;
    };
    // Starts as a copy of the hand-over values, 255, 1, 2, 0 and 0. The casts are written out
    // because braces do not allow silent narrowing to int16_t.
    Pick own{s.Color_Value, int16_t(s.Color_Mode), int16_t(s.Color_Show), int16_t(s.Color_Check),
             int16_t(s.Color_Flag)};
    std::function<bool(Pick &)> hook;
    QM_Edit_Color_Install(hook);
    const bool viaHook = scenario == QLatin1String("hook");
    // Both ways block until the picker is closed. The "hook" run goes through the struct and
    // prints it as well as the shared state, so the two can be compared.
    const bool result = viaHook ? hook(own) : LIST_Show();
    if (viaHook)
        say(QStringLiteral("own %1 %2 %3 %4 %5")
                .arg(own.Color_Value)
                .arg(own.Color_Mode)
                .arg(own.Color_Show)
                .arg(own.Color_Check)
                .arg(own.Color_Flag));
    say(QStringLiteral("result %1").arg(result ? 1 : 0));
    say(QStringLiteral("value %1").arg(s.Color_Value));
    say(QStringLiteral("mode %1").arg(s.Color_Mode));
    say(QStringLiteral("show %1").arg(s.Color_Show));
    say(QStringLiteral("check %1").arg(s.Color_Check));
    say(QStringLiteral("flag %1").arg(s.Color_Flag));
    say(QStringLiteral("ticks-open %1").arg(ticksOpen));
    // The context is reset while the QApplication still exists; app is destroyed only when main
    // returns.
    ctx().reset();
    return 0;
}
