/*
 * Holds an exclusive, non-blocking flock on a lock file for as long as this object lives. The
 * constructor only builds the path. TryAcquire opens the file and locks it. Closing the descriptor
 * in the destructor releases the lock.
 */
#include "app/singleinstance.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kirvo::app {

SingleInstance::SingleInstance(const QString& folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path_ = QDir(dir).filePath(QStringLiteral("kirvo-%1.lock").arg(QLatin1String(kInstanceName)));
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_); // closing drops the lock; the file itself stays harmlessly
}

bool SingleInstance::TryAcquire()
{
    if (fd_ >= 0)
        return true;
    const QByteArray p = QFile::encodeName(path_);
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // cannot tell: never keep the station from starting
    // When another process already holds the lock, LOCK_NB makes flock fail at once instead of
    // waiting, so the start is refused.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

QString AlreadyRunningMessage()
{
    const QString frame(15, QLatin1Char(' '));
    return frame + QStringLiteral("Программа уже запущена") + frame + QLatin1Char('\r');
}

} // namespace kirvo::app
