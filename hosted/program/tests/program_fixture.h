#pragma once
// One screen with one play page whose window 0 holds a program item, its
// controls built on the play-out form, and a desktop that records what the
// handler asks of it.
#include "engine/tests/engine_fixture.h"
#include "hosted/tests/onewindow_fixture.h"

#include "hosted/install.h"
#include "hosted/program/programitem.h"
#include "platform/process.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace qm::test {

struct DesktopLog {
    std::vector<int64_t> searched; // pids asked for
    std::vector<hosted::ProgramPlacement> placed;
    int released = 0;
    uint64_t window = 77; // what the search finds (0: nothing)
};

class RecordingDesktop final : public hosted::ProgramDesktop {
public:
    explicit RecordingDesktop(DesktopLog &log) : log_(log) {}
    uint64_t Process_Window(int64_t pid) override
    {
        log_.searched.push_back(pid);
        return log_.window;
    }
    void place(uint64_t, const hosted::ProgramPlacement &p, std::unique_ptr<QWidget> &) override
    {
        log_.placed.push_back(p);
    }
    void release(uint64_t, QWidget *) override { ++log_.released; }

private:
    DesktopLog &log_;
};

class ProgramTest : public OneWindowTest {
protected:
    DesktopLog desk;

    void SetUp() override
    {
        EngineTest::SetUp();
        hosted::Hosted_Install();
        oneWindow();
        drawItem();
        hosted::Program_SetDesktop(std::make_unique<RecordingDesktop>(desk));
    }

    // The item of window 0: its command and FileInfo columns.
    ItemTexts &program(const QString &command, std::initializer_list<std::pair<int, QString>> fields = {},
                       int stay = 0)
    {
        return windowItem(QStringLiteral("17"), cols(200, {{1, QStringLiteral("17")}}), fields, command, stay);
    }

    void playing(bool on)
    {
        play::Screen_Playing(1) = on ? 1 : 0;
        sys().Play_State = on ? 1 : 0;
    }

    int16_t call(int16_t mode)
    {
        int16_t m = mode;
        hosted::QM_Program_Item_Program(1, 1, 1, 0, 0, m);
        return m;
    }

    // The first show and its second half: the window looked for and placed
    // half a second later, by the timer (events run meanwhile).
    int16_t show()
    {
        const int16_t m = call(0);
        QElapsedTimer t;
        t.start();
        while (hosted::Program_Placing() > 0 && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return m;
    }

    QString info(int col, int len) const
    {
        return columns(std::as_const(layout()).Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), col, len);
    }
    int64_t storedPid() const { return info(63, 10).toLongLong(); }

    int errorBoxes() const
    {
        int n = 0;
        for (const QString &b : boxes)
            n += b.startsWith(QM_ProPlay_Lang_Text(1005) + u'1');
        return n;
    }

    // Waits (real time, events running) until the process has gone; false
    // when it still runs after ms.
    static bool gone(int64_t pid, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (process::startTimeOf(pid) == 0)
                return true;
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return process::startTimeOf(pid) == 0;
    }
};

} // namespace qm::test
