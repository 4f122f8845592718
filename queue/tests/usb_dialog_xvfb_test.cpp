// The export dialog on a virtual X display: its play-mode choice lasts in
// the screen text, "all" stays disabled, and "save" exports and shows the log;
// the package key is typed masked, stored through the hook, never shown
// back, and cleared.
#include "queue/tests/usb_fixture.h"

#include "queue/udisk_ui.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>

using namespace qm;
using namespace qm::queue;
using qm::test::UsbFixture;

// Drives the QM_FileUdisk dialog with simulated clicks and keys and checks what reaches the
// settings text, the stick and the key hooks. SetUp runs the base fixture first, then gives it a
// layout of one page, a mounted stick "S" and a save dialog that answers at once with its start
// path, so an export never waits for a user. The key tests put their own hooks in place before
// they build a dialog, since its widgets are checked against them. The filter test at the end
// needs none of this and runs without the fixture.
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
    // With index 10 blank no play mode is chosen, and the dialog must open on OptNo[0]. The click
    // on OptNo[1] below writes '1' to that index.
    mainwin::cfg().Opt_ScreenText = QString(100, u' ');
    {
        QM_FileUdisk d;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.windowTitle(), QM_ProPlay_Lang_Text(3320));
        EXPECT_FALSE(d.ButtonAll->isEnabled());
        EXPECT_TRUE(d.OptNo[0]->isChecked()) << "a blank column means copy play";
        // A radio button reacts on its indicator and label, and the middle of a wide one can lie
        // beyond both, so the click goes 5 pixels from the left edge.
        QTest::mouseClick(d.OptNo[1], Qt::LeftButton, {}, QPoint(5, d.OptNo[1]->height() / 2));
        EXPECT_EQ(mainwin::cfg().Opt_ScreenText.at(10), u'1');
        // The second round saves to a stick that already holds the package, and must log its path
        // first just the same.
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
    // The first dialog died with its block, so the choice has to come from state kept outside it.
    QM_FileUdisk again;
    EXPECT_TRUE(again.OptNo[1]->isChecked());
    EXPECT_FALSE(again.ButtonAll->isEnabled());
}

TEST_F(UsbDialog, PackageKeyIsStoredMaskedAndCleared)
{
    std::optional<QByteArray> stored; // the credential store's "UdiskKey"
    bool refuse = false;
    udiskHooks().Udisk_Key = [&] { return stored.value_or(QByteArray()); };
    udiskHooks().Udisk_Key_Store = [&](const QByteArray &key) {
        if (refuse)
            return false;
        // An empty key removes the entry. The Clear step below can get back to std::nullopt only
        // through this branch.
        stored = key.isEmpty() ? std::nullopt : std::optional<QByteArray>(key);
        return true;
    };
    const QString set = QM_ProPlay_Lang_Text(31421), notSet = QM_ProPlay_Lang_Text(31422);
    QM_FileUdisk d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.TextKey->echoMode(), QLineEdit::Password);

    struct Step {
        const char *name;
        const char *typed; // nullptr: press Clear
        bool refused;
        std::optional<QByteArray> after;
        bool shownSet;
        int messages;
    };
    // The steps build on each other: each starts from the key the one before left, and the message
    // count is a running total, so the 1 of the refused store still stands after the clear.
    const Step steps[] = {
        {"nothing yet", "", false, std::nullopt, false, 0},
        {"a key typed and stored", "s3cret key", false, QByteArray("s3cret key"), true, 0},
        {"another key replaces it", "other", false, QByteArray("other"), true, 0},
        {"an empty entry stores nothing", "", false, QByteArray("other"), true, 0},
        {"a refused store keeps the old key and says so", "third", true, QByteArray("other"), true, 1},
        {"clear removes it", nullptr, false, std::nullopt, false, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        refuse = s.refused;
        if (s.typed) {
            QTest::keyClicks(d.TextKey, QString::fromUtf8(s.typed));
            QTest::mouseClick(d.ButtonKeyStore, Qt::LeftButton);
        } else {
            QTest::mouseClick(d.ButtonKeyClear, Qt::LeftButton);
        }
        EXPECT_EQ(stored, s.after);
        // This holds after a refused store too: the entry is emptied although the key was not
        // taken.
        EXPECT_TRUE(d.TextKey->text().isEmpty()) << "the typed key stays in the entry";
        EXPECT_EQ(d.LabelKeyState->text(), s.shownSet ? set : notSet);
        EXPECT_EQ(d.ButtonKeyClear->isEnabled(), s.shownSet);
        EXPECT_EQ(messages.size(), s.messages);
    }
    // Opened again: only whether a key is set, never the key.
    stored = QByteArray("again");
    QM_FileUdisk again;
    EXPECT_TRUE(again.TextKey->text().isEmpty());
    EXPECT_EQ(again.LabelKeyState->text(), set);
}

TEST_F(UsbDialog, WithoutAStoreTheKeyCannotBeSet)
{
    udiskHooks().Udisk_Key = {};
    udiskHooks().Udisk_Key_Store = {};
    QM_FileUdisk d;
    EXPECT_FALSE(d.TextKey->isEnabled());
    EXPECT_FALSE(d.ButtonKeyStore->isEnabled());
    EXPECT_FALSE(d.ButtonKeyClear->isEnabled());
    EXPECT_EQ(d.LabelKeyState->text(), QM_ProPlay_Lang_Text(31422));
}

TEST(UsbDialogFilter, QtFilterFromStoredForm)
{
    // The "(*.zpp)" in the first label gives way to the patterns that follow it, the closing ";"
    // adds no empty pattern, and the second label, which has no brackets, gets them from its own
    // patterns.
    EXPECT_EQ(Udisk_QtFilter(QStringLiteral("makeup file(*.zpp)|*.zpp;|all files|*.zpp;*.zp?")),
              QStringLiteral("makeup file (*.zpp);;all files (*.zpp *.zp?)"));
}
