// Common main of every test program: a Qt application object (offscreen
// platform; a QApplication for window tests, built with QM_TEST_WIDGETS),
// shared-memory names of the process's own, and a clean process-wide context
// before every test. The context is cleared once more before the application
// ends, so that windows it holds are deleted while the application exists.
//
// Built with QM_TEST_XVFB the program first starts a virtual X display of its
// own (Xvfb, 1920 x 1080 x 24) and runs its windows on it through X11; without
// Xvfb it fails, it never falls back to the offscreen platform.
#ifdef QM_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

#include "platform/context.h"
#include "tests/support/testsupport.h"

#ifdef QM_TEST_XVFB
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
#ifdef QM_TEST_XVFB
// The display's server, started before the application and ended after it.
struct OwnDisplay {
    pid_t pid = -1;
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            close(fds[0]);
            // The server ends with this program, however it ends (a crash,
            // ctest's kill at the time-out), and never holds ctest's output
            // pipe: its own output goes nowhere.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() == 1)
                _exit(0);
            const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        for (;;) {
            const ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
        if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
            setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
        return true;
    }
    ~OwnDisplay()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};
#endif

class ResetContext : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { qm::ctx().reset(); }
};
} // namespace

int main(int argc, char **argv)
{
#ifdef QM_TEST_XVFB
    OwnDisplay display;
    if (!display.start()) {
        std::fprintf(stderr, "no virtual display: Xvfb did not start (the set-up installs it)\n");
        return 1;
    }
#else
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    const bool ownBlocks = qm::test::isolateProcess();
    const QString ownTemp = qm::test::isolateTemporaryFolder();
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetContext);
    const int rc = RUN_ALL_TESTS();
    qm::ctx().reset();
    if (ownBlocks)
        qm::test::removeIsolatedBlocks();
    qm::test::removeTemporaryFolder(ownTemp);
    return rc;
}
