// The system room's hooks in the program as it starts (its modules installed
// as the program installs them, on a virtual X display): the counting
// devices' report on the main window's status bar, the match console's
// hardware switch closing its serial slot, and the display-function dialog
// opened from the system menu against a controller peer on a
// pseudo-terminal, photographed, and captioned again by the language switch.
#include "consoles/matchmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "programs/qmplay/tests/inprocess.h"
#include "screens/screens.h"
#include "services/lang.h"
#include "system/ledlink.h"
#include "system/score.h"
#include "system/screentable.h"
#include "system/screentest.h"
#include "system/serialport.h"
#include "system/tests/ptypeer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::system;
using qm::test::hex;

namespace {

class SystemInTheProgram : public test::EditorByHandTest {
protected:
    // The operator check passes; COM5 is the test peer's pseudo-terminal.
    void answers() override
    {
        ASSERT_TRUE(peer.ok());
        msgBox().PassUser_Ask = [](int16_t, int16_t) -> int16_t { return 1; };
        ASSERT_TRUE(test::writeFile(
            folder + QStringLiteral("qmplay.ini"),
            QStringLiteral("[About]\r\nAbout Show=1\r\n[Linux]\r\nCOM5=%1\r\n").arg(peer.path()).toUtf8()));
    }
    void TearDown() override
    {
        peer.stop();
        QM_ProPlay_Com_CloseAll();
        test::EditorByHandTest::TearDown();
    }
    static QString &modeString() { return mainwin::cfg().Opt_ModeString; }
    static bool open(int slot)
    {
        const auto &h = comState().Com_Handle[size_t(slot)];
        return h && h->isOpen();
    }
    test::PtyPeer peer;
};

// A serial reply of the controller: 01 10 F0, 1 + data length, command, data, sum.
QByteArray reply(uint8_t command, const QByteArray &data)
{
    QByteArray r = Led_SerialPacket(command, data);
    r[0] = 0x01;
    r[1] = 0x10;
    return r;
}

QByteArray statusData()
{
    QByteArray d(19, '\0');
    d[6] = char(0xAA); // automatic
    d[7] = char(128);
    d[13] = 23;
    d[14] = 5;
    return d;
}

QWidget *shownTopLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// The pixels of a label's area as shown that are darker than its background.
int inked(QWidget *w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += qGray(shot.pixel(x, y)) < 96;
    return n;
}

} // namespace

TEST_F(SystemInTheProgram, CountingReportReachesTheStatusPanel)
{
    sys().Sys_Variant = 24;
    sys().Play_Showing = 0;
    mainwin::startup().Com_SlotMax = 2;
    // JOB1: due at once, COM5, 9600, no parity, in use.
    col::put(modeString(), 201, 8, QStringLiteral("00050201"));
    peer.start([](const QByteArray &b) { return b.size() >= 15 ? 15 : 0; },
               [](const QByteArray &) { return QByteArray(); });
    scoreState().Counter_WaitMs = 20;
    QM_Program_Score_Com(0, QString());
    EXPECT_EQ(peer.packets().size(), 3u);
    EXPECT_EQ(mdi->StatusPanel(1)->text(), QStringLiteral("(0/3) 0 1 2 "));
}

TEST_F(SystemInTheProgram, MatchConsoleSwitchClosesItsSerialSlot)
{
    for (bool on : {true, false}) {
        ASSERT_EQ(QM_ProPlay_Com_Open(1, 5, 9600, 0), 0);
        ASSERT_TRUE(open(1));
        sys().Sys_Loading = -1;
        consoles::CheckSet_Click(1, on);
        EXPECT_FALSE(open(1)) << on;
    }
}

TEST_F(SystemInTheProgram, DisplayFunctionsFromTheSystemMenuOnAControllerPeer)
{
    sys().Sys_Variant = 18;
    mdi->Variant_Menus(); // as the load shows the entry in this variant
    col::put(modeString(), 1, 14, QStringLiteral("0502      1   "));
    ledLink().LED_Reload = 1;
    peer.start(test::serialFraming, [](const QByteArray &p) {
        return uint8_t(p.at(4)) == 8 ? reply(8, statusData()) : QByteArray();
    });
    const QString english = QM_ProPlay_Lang_Text(2401);

    bool seen = false, polled = false;
    QString panel, title, tab, titleBack;
    int ink = 0;
    QTimer::singleShot(0, [&] {
        QWidget *d = nullptr;
        for (int i = 0; i < 500 && !d; ++i) {
            QTest::qWait(10);
            d = shownTopLevel("QM_SysInfo");
        }
        if (!d || !QTest::qWaitForWindowExposed(d))
            return;
        seen = true;
        // The status over the serial link: answered, so polled from then on.
        d->findChild<QAction *>(QStringLiteral("ToolbarShow_1"))->trigger();
        auto *show = d->findChild<QLabel *>(QStringLiteral("SspShow"));
        panel = show->text();
        polled = d->findChild<QTimer *>(QStringLiteral("TimerShow"))->isActive();
        QTest::qWait(100);
        const QPoint at = d->mapToGlobal(QPoint(0, 0));
        QDir().mkpath(QStringLiteral(QM_SHOT_DIR));
        QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), d->width(), d->height())
            .save(QStringLiteral(QM_SHOT_DIR "/display_functions_status.png"));
        ink = inked(show);
        // The language switch captions the open dialog again.
        QM_ProPlay_Lang_Set(2);
        title = d->windowTitle();
        tab = d->findChild<QTabWidget *>(QStringLiteral("SSTabInfo"))->tabText(1);
        QM_ProPlay_Lang_Set(1);
        titleBack = d->windowTitle();
        d->findChild<QPushButton *>(QStringLiteral("SSCmdOk_0"))->click();
    });
    menu("I_SYS", 14);
    ASSERT_TRUE(seen);
    EXPECT_EQ(peer.packets().at(0).bytes, hex("10 01 F0 01 08 08"));
    const QString deg = QString(QChar(0xB0));
    EXPECT_TRUE(panel.contains(QStringLiteral("Brightness Mode: Auto"))) << panel.toStdString();
    EXPECT_TRUE(panel.contains(QStringLiteral("Current temp:23.5") + deg + QStringLiteral("C (74.3") + deg))
        << panel.toStdString();
    EXPECT_TRUE(polled);
    EXPECT_GT(ink, 50) << "the report is drawn on the panel";
    EXPECT_NE(title, english);
    EXPECT_EQ(title, QStringLiteral("显示屏功能"));
    EXPECT_EQ(tab, QStringLiteral("显示屏亮度"));
    EXPECT_EQ(titleBack, english);
    // Closed: polling ended, the brightness mode taken from the mode string.
    EXPECT_EQ(mainwin::cfg().Opt_BrightMode, 1);
    EXPECT_EQ(shownTopLevel("QM_SysInfo"), nullptr);
}

// The screen test's frames take a copy of the screen table, but leave the
// settings dialog's copy alone while that dialog is open with its edits.
TEST_F(SystemInTheProgram, ScreenTestTakesTheScreenTableUnlessTheSettingsAreOpen)
{
    ASSERT_TRUE(bool(screenTestHooks().RecEdit_Take));
    const int stored = mainwin::cfg().Screen_Rec[1].Left;
    for (int16_t settingsOpen : {int16_t(1), int16_t(0)}) {
        SCOPED_TRACE(settingsOpen);
        ScreenTableState &st = screenTable();
        st.Screen_CountEdit = 1;
        st.Screen_RecEdit = mainwin::cfg().Screen_Rec;
        st.Screen_RecEdit[1].Left = stored + 77; // an edit not yet saved
        mainwin::timers().Sys_SettingsOpen = settingsOpen;
        screenTestHooks().RecEdit_Take();
        EXPECT_EQ(st.Screen_RecEdit[1].Left, settingsOpen ? stored + 77 : stored);
        if (!settingsOpen) {
            // What the play-out windows' frames read.
            QRect place;
            QString info;
            ASSERT_TRUE(screens::screens().setting.RecEdit_Get);
            ASSERT_TRUE(screens::screens().setting.RecEdit_Get(1, place, info));
            EXPECT_EQ(place.x(), stored);
        }
    }
    mainwin::timers().Sys_SettingsOpen = 0;
}
