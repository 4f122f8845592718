// A program that ignores SIGTERM and waits a minute: only SIGKILL ends it.
#include <csignal>
#include <unistd.h>

int main()
{
    std::signal(SIGTERM, SIG_IGN);
    for (int i = 0; i < 60; ++i)
        sleep(1);
    return 0;
}
