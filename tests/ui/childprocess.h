#pragma once
// Helpers of the tests that start programs of their own (X servers, window
// managers, the station program).
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>
#include <sys/prctl.h>

namespace kirvo::test {

// Processes a test starts end with the test program, even when it is killed.
inline void DieWithParent(QProcess& p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Polls `cond` (without running the event loop) until it holds or `ms`
// milliseconds have passed; its last answer.
inline bool WaitFor(const std::function<bool()>& cond, int ms)
{
    QDeadlineTimer d(ms);
    while (!d.hasExpired()) {
        if (cond())
            return true;
        QThread::msleep(50);
    }
    return cond();
}

} // namespace kirvo::test
