#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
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

// The whole file; empty when it does not exist or cannot be read.
inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` as the whole file (created or replaced); false when it
// could not be written whole.
inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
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
