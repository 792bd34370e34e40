#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <string>

namespace kirvo::test {

// Hex text of bytes, "4C 5A 53 ..." — readable in failure output.
inline std::string hex(const QByteArray& b)
{
    return b.toHex(' ').toUpper().toStdString();
}

inline QByteArray fromHex(const char* s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

// Runs the event loop until `done` holds or `ms` milliseconds have passed.
inline bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace kirvo::test
