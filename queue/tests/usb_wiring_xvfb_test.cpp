// The package key as the editor program wires it: the export dialog's entry
// lands in the credential store under "UdiskKey" and the export reads it
// from there; clearing removes it.
#include "net/link/secrets.h"
#include "programs/qmplay/tests/inprocess.h"
#include "queue/udisk.h"
#include "queue/udisk_ui.h"
#include "services/lang.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm;

TEST(UsbKeyWiring, TheDialogsKeyGoesToTheCredentialStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto store = net::makeMemorySecretStore();
    net::Net_SetSecretStore(store);
    std::unique_ptr<QM__MDI> mdi = test::editorWindow(dir.path() + u'/');

    queue::QM_FileUdisk d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.LabelKeyState->text(), QM_ProPlay_Lang_Text(31422));
    QTest::keyClicks(d.TextKey, QStringLiteral("stick key"));
    QTest::mouseClick(d.ButtonKeyStore, Qt::LeftButton);
    EXPECT_EQ(store->read(QStringLiteral("UdiskKey")), std::optional<QByteArray>("stick key"));
    EXPECT_EQ(queue::udiskHooks().Udisk_Key(), QByteArray("stick key")) << "the export signs with it";
    EXPECT_EQ(d.LabelKeyState->text(), QM_ProPlay_Lang_Text(31421));

    QTest::mouseClick(d.ButtonKeyClear, Qt::LeftButton);
    EXPECT_EQ(store->read(QStringLiteral("UdiskKey")), std::nullopt);
    EXPECT_TRUE(queue::udiskHooks().Udisk_Key().isEmpty());
    EXPECT_EQ(d.LabelKeyState->text(), QM_ProPlay_Lang_Text(31422));
    mdi.reset();
}
