#include "programs/qmplay/testhooks.h"

#include "services/msgbox.h"
#include "mainwin/playcmd.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace qmplay {

namespace {

// The write end of the self-pipe: a signal handler reaches plain data only.
int playKeyWriteFd = -1;

void onPlayKey(int)
{
    const char c = 1;
    if (playKeyWriteFd >= 0) {
        const ssize_t r = ::write(playKeyWriteFd, &c, 1);
        (void)r; // a full pipe already holds a pending request
    }
}

} // namespace

void TestHooks_Install()
{
    const QStringList parts = qEnvironmentVariable("QM_TEST_PLAYKEY").split(u',');
    if (parts.size() != 2)
        return;
    bool okCode = false, okScreen = false;
    const int code = parts[0].trimmed().toInt(&okCode);
    const int screen = parts[1].trimmed().toInt(&okScreen);
    if (!okCode || !okScreen || code < 0 || code > 99 || screen < 0 || screen > 100)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    playKeyWriteFd = fds[1];
    auto *notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd = fds[0], code, screen] {
        char buf[16];
        while (::read(fd, buf, sizeof buf) > 0) {
        }
        try {
            QM_ProPlay_Screen_Play_Key(int16_t(code), int16_t(screen));
        } catch (const std::exception &e) {
            QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
        }
    });
    struct sigaction sa {};
    sa.sa_handler = onPlayKey;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
}

} // namespace qmplay
