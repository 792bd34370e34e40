#pragma once
// The play length of a video file, read with the media player. The folder
// search of the games page uses it for the videos it finds.
#include <QString>

namespace kirvo::ui {

// Chooses the FFmpeg media backend unless QT_MEDIA_BACKEND already names
// one: Debian's Qt 6.4 defaults to GStreamer, whose demuxer and decoder
// plugins are not installed with the program. Takes effect only before the
// first media object of the process is created, so main() calls it at
// start; VideoLengthSeconds calls it too.
void PrepareMediaBackend();

// Play length of the video in whole seconds (milliseconds / 1000,
// truncated); 0 when the file cannot be opened, is no video, or gives no
// length within `timeoutMs`. Waits in a local event loop that does not take
// user input, so the window stays painted but cannot be clicked meanwhile.
int VideoLengthSeconds(const QString& path, int timeoutMs = 5000);

} // namespace kirvo::ui
