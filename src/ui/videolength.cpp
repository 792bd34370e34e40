/*
 * Measures a video file's length in whole seconds. It loads the file into a QMediaPlayer and runs
 * a local event loop until the media loads, fails, ends or a single-shot timer expires. Any
 * failure returns 0. PrepareMediaBackend selects a media backend and is called before the player
 * is created.
 */
#include "videolength.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace kirvo::ui {

void PrepareMediaBackend()
{
    // An existing QT_MEDIA_BACKEND choice is kept; only an unset or empty one becomes ffmpeg.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

int VideoLengthSeconds(const QString& path, int timeoutMs)
{
    // An empty path, a missing file or a directory returns 0, the same as unreadable media.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    PrepareMediaBackend();

    QMediaPlayer player;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus s) {
        switch (s) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::InvalidMedia:
        case QMediaPlayer::EndOfMedia:
            loop.quit();
            break;
        default:
            break;
        }
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });

    player.setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    // The player may have finished loading while the source was set.
    const auto status = player.mediaStatus();
    if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::InvalidMedia
        && player.error() == QMediaPlayer::NoError) {
        timeout.start(timeoutMs);
        // ExcludeUserInputEvents keeps clicks and keys from being handled while the call blocks.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (player.error() != QMediaPlayer::NoError || player.mediaStatus() == QMediaPlayer::InvalidMedia)
        return 0;
    const qint64 ms = player.duration();
    if (ms <= 0)
        return 0;
    const qint64 seconds = ms / 1000;
    // Integer division truncates, so 2999 ms gives 2 and 999 ms gives 0.
    return seconds > INT32_MAX ? INT32_MAX : int(seconds);
}

} // namespace kirvo::ui
