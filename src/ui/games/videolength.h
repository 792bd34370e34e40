#pragma once
// The play length of a video file, read with the media player. The folder
// search of the games page uses it for the videos it finds.
#include <QString>
#include <QUrl>

namespace kirvo::ui {

// Chooses the FFmpeg media backend unless QT_MEDIA_BACKEND already names
// one: Debian's Qt 6.4 defaults to GStreamer, whose demuxer and decoder
// plugins are not installed with the program. Takes effect only before the
// first media object of the process is created, so main() calls it at
// start; VideoLengthSeconds calls it too.
void PrepareMediaBackend();

// The source to give a media player for a local file. The FFmpeg backend
// of Qt 6.4 hands the path to FFmpeg converted to Latin-1, so a path with
// any other letter (a folder «Гонки», "Café") does not open. Such a file is
// given through a link with a plain ASCII name to it, in a private folder
// of this process that is removed when the program ends. A link that cannot
// be made leaves the path as it is (the player then reports the failure).
QUrl MediaSourceUrl(const QString& path);

// Play length of the video in whole seconds (milliseconds / 1000,
// truncated); 0 when the file cannot be opened, is no video, or gives no
// length within `timeoutMs`. Waits in a local event loop that does not take
// user input, so the window stays painted but cannot be clicked meanwhile.
int VideoLengthSeconds(const QString& path, int timeoutMs = 5000);

} // namespace kirvo::ui
