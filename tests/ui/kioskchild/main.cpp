// The kiosk window of the X11 kiosk tests: a full-screen window with the
// lockdown (the guard program named by KIRVO_KIOSK_GUARD), until "quit"
// arrives on standard input. Prints "kiosk: ready <window> holds=<0|1>
// failed=<grabs>" once it holds the keyboard (or gave up). With
// KIRVO_KIOSK_NOLOCK the lockdown is left off, to show what the tests catch
// without it.
#include "ui/access/kiosklockdown.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("Kirvo 2.17"));
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w.setGeometry(0, 0, 1280, 800);
    w.show();
    w.activateWindow();
    kirvo::ui::KioskLockdown lock(&w);
    lock.SetGuardProgram(qEnvironmentVariable("KIRVO_KIOSK_GUARD"));
    const bool noLock = !qEnvironmentVariableIsEmpty("KIRVO_KIOSK_NOLOCK");
    if (!noLock)
        lock.Start(true, true);
    QDeadlineTimer d(noLock ? 1000 : 10000);
    while (!lock.HoldsKeyboard() && !d.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        w.activateWindow();
        QThread::msleep(20);
    }
    std::printf("kiosk: ready %lx holds=%d failed=%s\n", static_cast<unsigned long>(w.winId()),
                int(lock.HoldsKeyboard()), qPrintable(lock.Guard().FailedGrabs().join(QLatin1Char(','))));
    std::fflush(stdout);
    QSocketNotifier in(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&in, &QSocketNotifier::activated, [&] {
        char buf[64];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0 || QByteArray(buf, int(n)).contains("quit")) {
            lock.Release();
            QCoreApplication::quit();
        }
    });
    return QApplication::exec();
}
