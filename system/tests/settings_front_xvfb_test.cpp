// The settings dialog opened by the system command of the program (its
// modules installed as qmplay installs them, on a virtual X display) from
// each front end: the front end's window hides while the dialog is open and
// comes back on Close with its system menu's auto-play and power marks; the
// hidden main window of the queue player and the controller stays hidden; a
// top-most play-out window stops being top-most.
#include "mainwin/config.h"
#include "mainwin/menus.h"
#include "mainwin/timers.h"
#include "net/controller/netwin.h"
#include "programs/qmplay/tests/inprocess.h"
#include "queue/playfile_ui.h"
#include "screens/playwindow.h"
#include "system/settings_ui.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qm;

namespace {

class SettingsFrontEnds : public test::EditorByHandTest {
protected:
    void answers() override
    {
        msgBox().PassUser_Ask = [](int16_t, int16_t) -> int16_t { return 1; };
    }
    bool waitFor(const std::function<bool()> &ok, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!ok() && t.elapsed() < ms)
            QTest::qWait(20);
        return ok();
    }
};

TEST_F(SettingsFrontEnds, TheFrontEndHidesWhileTheDialogIsOpen)
{
    struct Case {
        const char *name;
        int workMode;
        std::function<std::unique_ptr<QWidget>()> make; // the front end's window; none: the main window
        const char *marks;                               // where the system menu's marks are
    };
    const Case cases[] = {
        {"editor", 1, nullptr, "main"},
        {"queue player", 3, [] { return std::make_unique<queue::QM__PlayFile>(); }, "queue"},
        {"controller", 4, [] { return std::make_unique<netctl::QM_ZNet>(); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Sys_WorkMode = c.workMode;
        std::unique_ptr<QWidget> own = c.make ? c.make() : nullptr;
        QWidget *front = own ? own.get() : static_cast<QWidget *>(mdi.get());
        if (own)
            mdi->hide(); // the engine behind the front end
        front->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(front));
        auto &cfg = mainwin::cfg();
        cfg.Opt_AutoPlay[size_t(c.workMode)] = 1;
        cfg.Opt_Power = 0;
        // A top-most play-out window steps back for the dialog.
        cfg.Opt_TopMost = 1;
        screens::Form_Playing *out = mdi->Form_Playing(1);
        ASSERT_NE(out, nullptr);
        out->setTopMost(true);

        mdi->IDD_QM_Sys();
        system::QM_Sys *d = system::sysDialog();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(waitFor([&] { return d->isVisible(); }));
        EXPECT_EQ(mainwin::timers().Sys_SettingsOpen, 1);
        EXPECT_TRUE(waitFor([&] { return !front->isVisible(); }));
        EXPECT_FALSE(out->topMost());

        cfg.Opt_Power = 1; // the marks follow the flags as Close finds them
        d->findChild<QPushButton *>(QStringLiteral("SSCmdOk_0"))->click();
        test::settle();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(mainwin::timers().Sys_SettingsOpen, 0);
        EXPECT_TRUE(waitFor([&] { return front->isVisible(); }));
        if (own)
            EXPECT_FALSE(mdi->isVisible()) << "the engine showed itself";
        const QString marks = QString::fromLatin1(c.marks);
        if (marks == u"main") {
            EXPECT_TRUE(mdi->menus().entry(QStringLiteral("I_SYS_Play"), 5)->isChecked());
            EXPECT_TRUE(mdi->menus().entry(QStringLiteral("I_SYS_Play"), 6)->isChecked());
        } else if (marks == u"queue") {
            for (const char *item : {"I_SYS_Play_5", "I_SYS_Play_6"}) {
                auto *a = front->findChild<QAction *>(QString::fromLatin1(item));
                ASSERT_NE(a, nullptr) << item;
                EXPECT_TRUE(a->isChecked()) << item;
            }
        }
        front->hide();
    }
    sys().Sys_WorkMode = 1;
    mainwin::cfg().Opt_TopMost = 0;
}

} // namespace
