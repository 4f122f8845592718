// The export dialog on a virtual X display: its play-mode choice lasts in
// the screen text, "all" stays disabled, and "save" exports and shows the log.
#include "queue/tests/usb_fixture.h"

#include "queue/udisk_ui.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace qm;
using namespace qm::queue;
using qm::test::UsbFixture;

struct UsbDialog : UsbFixture {
    void SetUp() override
    {
        UsbFixture::SetUp();
        test::oneScreenPage();
        mounted({QStringLiteral("S")});
        udiskHooks().Save_Dialog = [](const QString &start, const QString &, const QString &) {
            return start;
        };
    }
};

TEST_F(UsbDialog, PlayModeAndExport)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    mainwin::cfg().Opt_ScreenText = QString(100, u' ');
    {
        QM_FileUdisk d;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.windowTitle(), QM_ProPlay_Lang_Text(3320));
        EXPECT_FALSE(d.ButtonAll->isEnabled());
        EXPECT_TRUE(d.OptNo[0]->isChecked()) << "a blank column means copy play";
        QTest::mouseClick(d.OptNo[1], Qt::LeftButton, {}, QPoint(5, d.OptNo[1]->height() / 2));
        EXPECT_EQ(mainwin::cfg().Opt_ScreenText.at(10), u'1');
        for (int round = 0; round < 2; ++round) {
            d.ButtonSave->trigger();
            const QString log = d.TextList->toPlainText();
            EXPECT_TRUE(log.startsWith(package(QStringLiteral("S")) + QStringLiteral("qmudisk.zpp\n")))
                << log.toStdString();
            EXPECT_TRUE(log.contains(QM_ProPlay_Lang_Text(31151))) << log.toStdString();
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(test::readFile(package(QStringLiteral("S")) + QStringLiteral("qm_udisk.ini"))
                        .contains("Play Copy=1"));
    }
    QM_FileUdisk again;
    EXPECT_TRUE(again.OptNo[1]->isChecked());
    EXPECT_FALSE(again.ButtonAll->isEnabled());
}

TEST(UsbDialogFilter, QtFilterFromStoredForm)
{
    EXPECT_EQ(Udisk_QtFilter(QStringLiteral("makeup file(*.zpp)|*.zpp;|all files|*.zpp;*.zp?")),
              QStringLiteral("makeup file (*.zpp);;all files (*.zpp *.zp?)"));
}
