#pragma once
// What this station's ffmpeg and sound system offer the recorder: the video
// codecs for AVI files and the audio inputs. Each asks a program once and
// waits for it (at most a few seconds); call them when the options are
// configured, not while a game starts.
#include "recorder/options.h"

namespace kirvo::recorder {

// `ffmpeg -hide_banner -encoders`, kept for the rest of the run per program.
// Empty when ffmpeg cannot be run.
QList<VideoCodec> QueryAviCodecs(const QString& ffmpeg = QStringLiteral("ffmpeg"));
// The PulseAudio sources (pactl), else the ALSA capture devices (arecord).
QList<AudioInput> QueryAudioInputs();

// A set-up from the stored options: the codecs and inputs queried, the
// display of this process's environment.
RecordingSetup SetupFromSettings(const records::RecorderOptions& options,
                                 const QString& ffmpeg = QStringLiteral("ffmpeg"));

} // namespace kirvo::recorder
