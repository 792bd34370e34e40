#include "recorder/optionsform.h"

#include <algorithm>

namespace kirvo::recorder {

OptionsForm::OptionsForm(const records::RecorderOptions& stored, const QList<VideoCodec>& codecs,
                         const QList<AudioInput>& inputs)
    : stored_(stored)
    , codecs_(codecs)
    , inputs_(inputs)
{
    const records::RecorderOptions o = Sanitized(stored);
    codec = o.FSelectedCompressor >= 0 && o.FSelectedCompressor < codecs.size() ? o.FSelectedCompressor
                                                                                : DefaultCodecIndex(codecs);
    priority = o.FPriority;
    filter = o.FFilterCopy;
    audioFormat = o.FAudioFormatsDefaultItemIndex >= 0 && o.FAudioFormatsDefaultItemIndex < AudioFormats().size()
        ? o.FAudioFormatsDefaultItemIndex
        : 2;
    audioInput = o.AudioInputIndex >= 0 && o.AudioInputIndex < inputs.size() ? o.AudioInputIndex : -1;
    audioRecord = o.FAudioRecord != 0;
    recompress = o.FRecompressAVIAfterCapture != 0;
    recordCursor = o.FRecordCursor != 0;
    quality = o.FCompressionQuality / 100;
    keyFrames = QString::number(o.FKeyFramesEvery);
    intervalMs = o.FmspFRecord;
    playbackFps = o.FPlaybackFPS;
    volume_ = o.AudioInputVolume < 0 ? 100 : o.AudioInputVolume;
}

QStringList OptionsForm::codecItems() const
{
    QStringList l;
    for (const VideoCodec& c : codecs_)
        l << c.name + QStringLiteral(" - ") + c.description;
    return l;
}

QStringList OptionsForm::audioFormatItems() const
{
    QStringList l;
    for (const AudioFormat& f : AudioFormats())
        l << f.Text();
    return l;
}

QStringList OptionsForm::audioInputItems() const
{
    QStringList l;
    for (const AudioInput& i : inputs_)
        l << i.label;
    return l;
}

QString OptionsForm::aboutText() const
{
    return codec >= 0 && codec < codecs_.size()
        ? codecs_[codec].name + QStringLiteral(": ") + codecs_[codec].description
        : QString();
}

bool OptionsForm::qualityEnabled() const
{
    return codec >= 0 && codec < codecs_.size() && codecs_[codec].quality != QualityKind::None;
}

void OptionsForm::SetInterval(int ms)
{
    intervalMs = std::clamp(ms, kMinFrameIntervalMs, kMaxFrameIntervalMs);
    if (synchronise)
        playbackFps = PlaybackForInterval(intervalMs);
}

void OptionsForm::SetPlayback(int fps)
{
    playbackFps = std::clamp(fps, kMinPlaybackFps, kMaxPlaybackFps);
    if (synchronise)
        intervalMs = IntervalForPlayback(playbackFps);
}

void OptionsForm::SetVolume(int v)
{
    volume_ = std::clamp(v, 0, 100);
}

records::RecorderOptions OptionsForm::Accepted() const
{
    records::RecorderOptions o = stored_;
    o.FPriority = priority;
    o.FFilterCopy = filter;
    o.FRecompressAVIAfterCapture = recompress ? 1 : 0;
    o.FRecordCursor = recordCursor ? 1 : 0;
    o.FSelectedCompressor = codec;
    o.FCompressionQuality = std::clamp(quality, 0, 100) * 100;
    o.FKeyFramesEvery = KeyFramesFromText(keyFrames);
    o.FAudioRecord = audioRecord ? 1 : 0;
    o.FAudioFormatsDefaultItemIndex = audioFormat;
    o.AudioInputIndex = audioInput;
    o.AudioInputVolume = volume_;
    o.FmspFRecord = intervalMs;
    o.FPlaybackFPS = playbackFps;
    return o;
}

} // namespace kirvo::recorder
