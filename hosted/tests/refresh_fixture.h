#pragma once
// What the refresh and timed-music tests share: the hosted handlers, the
// refresh checks and the timed music installed over the play fixture of the
// main window's timers, the scripted media back-end, and music files of a
// folder of their own.
#include "hosted/install.h"
#include "hosted/media/fake.h"
#include "hosted/refresh.h"
#include "mainwin/tests/play_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace qm::test {

class HostedPlayTest : public PlayTest {
protected:
    QTemporaryDir dir;
    media::FakeBackend *fake = nullptr;

    void SetUp() override
    {
        PlayTest::SetUp();
        fake = &media::installFakeBackend();
        hosted::Hosted_Install();
        QM_Hosted_Timers_Install();
    }
    // The screens, with the folder as the data folder of screen 1.
    void hostedScreens(int16_t count, int16_t pages)
    {
        screens(count, pages);
        layout().Screen_Path[1] = dir.path() + u'/';
    }
    // A music file of `ms` milliseconds in the folder (an empty file that
    // the fake plays by its script).
    QString musicFile(const QString &name, int64_t ms)
    {
        const QString path = dir.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        media::FakeScript script;
        script.duration = ms;
        script.videoSize = QSize();
        fake->setScript(path, script);
        return path;
    }
};

} // namespace qm::test
