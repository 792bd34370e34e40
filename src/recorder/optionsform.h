#pragma once
// The logic of the recorder's options dialog (frmOption), without a window:
// what its controls show and allow, the synchronised frame sliders, and the
// values "OK" copies into the settings. The window side only shows this
// state and passes the operator's changes in.
#include "recorder/options.h"

namespace kirvo::recorder {

class OptionsForm {
public:
    // On showing: the lists the recorder offers and the stored options.
    OptionsForm(const records::RecorderOptions& stored, const QList<VideoCodec>& codecs,
                const QList<AudioInput>& inputs);

    // ---- what the controls hold ----
    QStringList codecItems() const;       // "mpeg4 - MPEG-4 part 2"
    QStringList audioFormatItems() const; // "22050 Hz, 16 bit, mono"
    QStringList audioInputItems() const;
    QStringList priorityItems() const { return PriorityNames(); }
    QStringList filterItems() const { return {QStringLiteral("Original Colors"), QStringLiteral("Reverse Colors")}; }

    int codec = -1; // selected row (-1 none)
    int priority = 3;
    int filter = 0;
    int audioFormat = 2;
    int audioInput = -1;
    bool audioRecord = false;
    bool recompress = false;
    bool recordCursor = false;
    bool synchronise = true; // "Full Auto Mode ON (Synchronize  f/s)"
    int quality = 90;        // 0..100
    QString keyFrames = QStringLiteral("8");
    int intervalMs = 100;
    int playbackFps = 10;

    // ---- what is enabled and what the labels say ----
    // ffmpeg's codecs have neither an about box nor a configuration dialog
    // of their own: "About" shows the codec's description, "Configure" stays
    // off.
    bool aboutEnabled() const { return codec >= 0; }
    QString aboutText() const;
    bool configureEnabled() const { return false; }
    // The quality slider and its labels: a codec is selected (and it has a
    // quality scale).
    bool qualityEnabled() const;
    bool audioControlsEnabled() const { return audioRecord; }
    // The volume: a gain applied to the input while recording, so every
    // input has one; the slider is live while sound is recorded.
    bool volumeEnabled() const { return audioRecord; }
    int volumeShown() const { return volumeEnabled() ? volume_ : 0; }
    QString intervalText() const { return QStringLiteral("%1 Milisecond").arg(intervalMs); }
    QString playbackText() const { return QStringLiteral("%1 fps").arg(playbackFps); }

    // ---- the operator's changes ----
    void SetInterval(int ms);  // keeps the playback rate in step when synchronised
    void SetPlayback(int fps); // keeps the interval in step when synchronised
    void SetVolume(int v);     // 0..100

    // "OK": the values for the settings (quality ×100; key frames 8 when the
    // field is no number). "Cancel" takes nothing.
    records::RecorderOptions Accepted() const;

private:
    records::RecorderOptions stored_;
    QList<VideoCodec> codecs_;
    QList<AudioInput> inputs_;
    int volume_ = 100;
};

} // namespace kirvo::recorder
