/*
 * Reads the play length of a video by loading it into a short-lived QMediaPlayer and waiting in a
 * local event loop for a load, an error or a timeout. Paths with non-ASCII or control characters
 * reach the player through a symlink with a hashed ASCII name, kept in a per-process temporary
 * folder that is made once on first use; MediaSourceUrl chooses between the real path and such a
 * link. PrepareMediaBackend runs again before each read, so the backend variable is set even if
 * main() skipped it.
 */
#include "ui/games/videolength.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace kirvo::ui {

void PrepareMediaBackend()
{
    // A value already set, even naming another backend, is kept.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

namespace {

// Whether FFmpeg gets the path unchanged: printable ASCII only.
bool PlainAscii(const QString& path)
{
    // Only 0x20..0x7E pass: control characters and any non-ASCII letter fail, e.g. é (0xE9).
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

// The folder of the links: in the runtime folder when that has a plain
// name, else in the temporary folder.
const QTemporaryDir& LinkFolder()
{
    // Made once, on the first call that needs a link; QTemporaryDir fills in XXXXXX with random
    // characters and removes the folder when the process ends. A base that is not plain ASCII
    // would make every link fall back to the real path.
    static const QTemporaryDir dir([] {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QFileInfo fi(base);
        if (base.isEmpty() || !PlainAscii(base) || !fi.isDir() || !fi.isWritable())
            base = QDir::tempPath();
        if (!PlainAscii(base))
            base = QStringLiteral("/tmp");
        return base + QStringLiteral("/kirvo-media-XXXXXX");
    }());
    return dir;
}

} // namespace

QUrl MediaSourceUrl(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Empty and plain paths go straight to the player.
    if (absolute.isEmpty() || PlainAscii(absolute))
        return QUrl::fromLocalFile(absolute);
    const QTemporaryDir& dir = LinkFolder();
    if (!dir.isValid() || !PlainAscii(dir.path()))
        return QUrl::fromLocalFile(absolute);
    // One link per file, named after the path; the suffix is kept when it
    // is plain, as FFmpeg also looks at it.
    QString name
        = QString::fromLatin1(QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
    const QString suffix = QFileInfo(absolute).suffix();
    // Suffixes longer than 8 characters or not plain ASCII are dropped from the link name.
    if (!suffix.isEmpty() && suffix.size() <= 8 && PlainAscii(suffix) && !suffix.contains(QLatin1Char('/')))
        name += QLatin1Char('.') + suffix;
    const QString link = dir.filePath(name);
    const QFileInfo existing(link);
    // A link with this name already pointing at the file is reused; anything else under the name
    // is removed and linked anew, and a failed link falls back to the real path.
    if (existing.isSymLink() && existing.symLinkTarget() == absolute)
        return QUrl::fromLocalFile(link);
    QFile::remove(link);
    if (!QFile::link(absolute, link))
        return QUrl::fromLocalFile(absolute);
    return QUrl::fromLocalFile(link);
}

int VideoLengthSeconds(const QString& path, int timeoutMs)
{
    // A missing path or one that is not a regular file gives 0 without creating a player.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    PrepareMediaBackend();

    QMediaPlayer player;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Loaded, buffered, invalid or ended media end the wait; loading states keep it going.
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus s) {
        switch (s) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::InvalidMedia:
        case QMediaPlayer::EndOfMedia: loop.quit(); break;
        default: break;
        }
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });

    player.setSource(MediaSourceUrl(path));
    // The player may have finished loading while the source was set.
    const auto status = player.mediaStatus();
    if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::InvalidMedia
        && player.error() == QMediaPlayer::NoError) {
        // Waits at most timeoutMs, with user input held back meanwhile.
        timeout.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (player.error() != QMediaPlayer::NoError || player.mediaStatus() == QMediaPlayer::InvalidMedia)
        return 0;
    const qint64 ms = player.duration();
    // An unknown or zero length gives 0; 125400 ms gives 125 s, capped at INT32_MAX.
    if (ms <= 0)
        return 0;
    const qint64 seconds = ms / 1000;
    return seconds > INT32_MAX ? INT32_MAX : int(seconds);
}

} // namespace kirvo::ui
