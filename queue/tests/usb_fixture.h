#pragma once
// A program folder, a "media" folder whose mounts count as removable
// ("UdiskMounts"), and a mountinfo file the test rewrites as sticks come
// and go. Messages are caught instead of shown.
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "platform/paths.h"
#include "queue/tests/usb_folder.h"
#include "queue/udisk.h"
#include "services/msgbox.h"
#include "services/netblock.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace qm::test {

struct UsbFixture : ::testing::Test {
    QTemporaryDir dir;
    QString app, media, info;
    QStringList messages;
    std::map<QString, int64_t> ids;
    int64_t nextId = 100;

    void SetUp() override
    {
        app = dir.path() + QStringLiteral("/app/");
        media = dir.path() + QStringLiteral("/media");
        QDir().mkpath(app);
        QDir().mkpath(media);
        test::usbProgramFolder(app);
        writeFile(mainwin::startup().Sys_IniPlay, "[Linux]\nUdiskMounts=" + media.toUtf8() + "\n");
        info = dir.path() + QStringLiteral("/mountinfo");
        writeFile(info, QByteArray());
        qputenv("QM_MOUNTINFO", info.toLocal8Bit());
        qputenv("QM_SYSFS_ROOT", (dir.path() + QStringLiteral("/nosys")).toLocal8Bit());
        msgBox().show = [this](const QString &text, const QString &, int32_t) { messages << text; };
        layout().Screen_Count = 1;
    }
    void TearDown() override
    {
        qunsetenv("QM_MOUNTINFO");
        qunsetenv("QM_SYSFS_ROOT");
    }

    QString stick(const QString &name) const { return media + u'/' + name; }
    QString package(const QString &name) const { return stick(name) + QStringLiteral("/QMPLAY_Udisk/"); }

    // The sticks mounted now; a stick named in `again` gets a new mount ID
    // (taken out and put in between two checks).
    void mounted(const QStringList &names, const QStringList &again = {})
    {
        QByteArray text = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        std::map<QString, int64_t> now;
        for (const QString &n : names) {
            auto it = ids.find(n);
            const int64_t id = (it == ids.end() || again.contains(n)) ? nextId++ : it->second;
            now[n] = id;
            QDir().mkpath(stick(n));
            text += QByteArray::number(id) + " 22 0:" + QByteArray::number(40 + id) + " / " +
                    stick(n).toUtf8() + " rw - tmpfs tmpfs rw\n";
        }
        ids = now;
        writeFile(info, text);
    }

    bool check()
    {
        const int32_t before = queue::udisk().Udisk_Played;
        QM_ProPlay_Udisk_Play_Do(5, 1);
        return queue::udisk().Udisk_Played > before;
    }

    QString blockPath() const
    {
        return NetBlock_Text(netBlock().Net_Block, netblock::Path, netblock::PathLen);
    }
    int blockByte(int at) const { return uchar(netBlock().Net_Block.at(at)); }
};

} // namespace qm::test
