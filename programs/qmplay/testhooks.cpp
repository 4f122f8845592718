#include "programs/qmplay/testhooks.h"

#include "layout/layoutmodel.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcmd.h"
#include "mainwin/startup.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace qmplay {

namespace {

// The write end of the self-pipe: a signal handler reaches plain data only.
// Each signal writes its own number as one byte.
int signalWriteFd = -1;

void onSignal(int sig)
{
    const char c = char(sig);
    if (signalWriteFd >= 0) {
        const ssize_t r = ::write(signalWriteFd, &c, 1);
        (void)r; // a full pipe already holds a pending request
    }
}

QString place(const QRect &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void writeState(const QString &path)
{
    QStringList out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *mdi = qobject_cast<QM__MDI *>(top))
            out << QStringLiteral("main %1 ").arg(int(mdi->isVisible())) + place(mdi->geometry());
    }
    const qm::SysGlobals &g = qm::sys();
    out << QStringLiteral("play %1 %2 %3 %4")
               .arg(g.Play_State)
               .arg(g.Play_Showing)
               .arg(qm::layout().Cur_Screen)
               .arg(qm::mainwin::startup().Play_BarScreen);
    for (int16_t s = 1; s <= qm::layout().Screen_Count; ++s) {
        if (const qm::screens::Form_Playing *w = qm::screens::Screen_FormPlaying_Find(s))
            out << QStringLiteral("playout %1 %2 ").arg(s).arg(int(w->isVisible())) + place(w->geometry());
    }
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        out << QStringLiteral("popup %1 ").arg(menu->objectName()) + place(menu->geometry());
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QRect r = menu->actionGeometry(a);
            out << QStringLiteral("entry %1 %2 %3 ")
                           .arg(a->objectName())
                           .arg(int(a->isVisible()))
                           .arg(int(a->isEnabled())) +
                       place(QRect(menu->mapToGlobal(r.topLeft()), r.size()));
        }
    }
    out << QStringLiteral("end");
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write((out.join(u'\n') + u'\n').toUtf8());
        f.commit();
    }
}

} // namespace

void TestHooks_Install()
{
    bool playKey = false;
    int code = 0, screen = 0;
    const QStringList parts = qEnvironmentVariable("QM_TEST_PLAYKEY").split(u',');
    if (parts.size() == 2) {
        bool okCode = false, okScreen = false;
        code = parts[0].trimmed().toInt(&okCode);
        screen = parts[1].trimmed().toInt(&okScreen);
        playKey = okCode && okScreen && code >= 0 && code <= 99 && screen >= 0 && screen <= 100;
    }
    const QString statePath = qEnvironmentVariable("QM_TEST_STATE");
    if (!playKey && statePath.isEmpty())
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalWriteFd = fds[1];
    auto *notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd = fds[0], code, screen, statePath] {
        char buf[16];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                try {
                    if (buf[i] == char(SIGUSR1))
                        QM_ProPlay_Screen_Play_Key(int16_t(code), int16_t(screen));
                    else if (buf[i] == char(SIGUSR2))
                        writeState(statePath);
                } catch (const std::exception &e) {
                    QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
                }
            }
        }
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (playKey)
        sigaction(SIGUSR1, &sa, nullptr);
    if (!statePath.isEmpty())
        sigaction(SIGUSR2, &sa, nullptr);
}

} // namespace qmplay
