#include "recorder/options.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace kirvo::recorder {

namespace {

struct KnownCodec {
    const char* name;
    QualityKind quality;
    bool interFrames;
};

// Encoders whose output the AVI muxer takes and that cope with any screen
// size and frame rate (mpeg1video, mpeg2video, h263p and dvvideo are left out:
// they refuse many sizes or rates).
constexpr KnownCodec kAviCodecs[] = {
    {"mpeg4", QualityKind::QScale, true},     {"mjpeg", QualityKind::QScale, false},
    {"msmpeg4v2", QualityKind::QScale, true}, {"msmpeg4", QualityKind::QScale, true},
    {"libxvid", QualityKind::QScale, true},   {"wmv1", QualityKind::QScale, true},
    {"wmv2", QualityKind::QScale, true},      {"libx264", QualityKind::Crf, true},
    {"ffv1", QualityKind::None, false},       {"utvideo", QualityKind::None, false},
    {"magicyuv", QualityKind::None, false},   {"huffyuv", QualityKind::None, false},
    {"ffvhuff", QualityKind::None, false},    {"zlib", QualityKind::None, false},
    {"png", QualityKind::None, false},        {"msvideo1", QualityKind::None, true},
    {"cinepak", QualityKind::None, true},     {"rawvideo", QualityKind::None, false},
};

int Clamp(int v, int lo, int hi)
{
    return std::clamp(v, lo, hi);
}

QString Num(int v)
{
    return QString::number(v);
}

} // namespace

QList<VideoCodec> AviCodecsFromEncoderList(const QString& encodersOutput)
{
    // Lines after " ------": " V....D mpeg4                MPEG-4 part 2".
    QHash<QString, QString> video;
    bool inList = false;
    static const QRegularExpression line(QStringLiteral("^\\s*([VAS][A-Z.]{5})\\s+(\\S+)\\s*(.*)$"));
    for (const QString& l : encodersOutput.split(QLatin1Char('\n'))) {
        if (l.trimmed().startsWith(QStringLiteral("------"))) {
            inList = true;
            continue;
        }
        if (!inList)
            continue;
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch() && m.captured(1).startsWith(QLatin1Char('V')))
            video.insert(m.captured(2), m.captured(3).trimmed());
    }
    QList<VideoCodec> out;
    for (const KnownCodec& k : kAviCodecs) {
        const QString name = QString::fromLatin1(k.name);
        if (!video.contains(name))
            continue;
        out.append({name, video.value(name), k.quality, k.interFrames});
    }
    return out;
}

int DefaultCodecIndex(const QList<VideoCodec>& codecs)
{
    for (qsizetype i = 0; i < codecs.size(); ++i)
        if (codecs[i].name == QLatin1String("mpeg4"))
            return int(i);
    return codecs.isEmpty() ? -1 : 0;
}

QString AudioFormat::Text() const
{
    return QStringLiteral("%1 Hz, %2 bit, %3")
        .arg(rate)
        .arg(bits)
        .arg(channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
}

const QList<AudioFormat>& AudioFormats()
{
    static const QList<AudioFormat> formats = {
        {8000, 8, 1}, {11025, 8, 1}, {22050, 16, 1}, {22050, 16, 2}, {44100, 16, 1}, {44100, 16, 2}, {48000, 16, 2},
    };
    return formats;
}

QList<AudioInput> PulseInputsFromList(const QString& pactlOutput)
{
    // "1\talsa_input.pci-0000_00_1b.0.analog-stereo\tmodule-alsa-card.c\ts16le 2ch 44100Hz\tSUSPENDED"
    QList<AudioInput> out;
    for (const QString& l : pactlOutput.split(QLatin1Char('\n'))) {
        const QStringList f = l.split(QLatin1Char('\t'));
        if (f.size() < 2 || f[1].trimmed().isEmpty())
            continue;
        const QString name = f[1].trimmed();
        out.append({QStringLiteral("pulse"), name, name});
    }
    return out;
}

QList<AudioInput> AlsaInputsFromList(const QString& arecordOutput)
{
    // A device name at the start of a line, its description indented below.
    QList<AudioInput> out;
    for (const QString& l : arecordOutput.split(QLatin1Char('\n'))) {
        if (l.trimmed().isEmpty())
            continue;
        if (l.at(0).isSpace()) {
            if (!out.isEmpty() && out.last().label == out.last().device)
                out.last().label = out.last().device + QStringLiteral(" (") + l.trimmed() + QLatin1Char(')');
            continue;
        }
        const QString name = l.trimmed();
        if (name == QLatin1String("null"))
            continue;
        out.append({QStringLiteral("alsa"), name, name});
    }
    return out;
}

int PlaybackForInterval(int intervalMs)
{
    const int ms = Clamp(intervalMs, kMinFrameIntervalMs, kMaxFrameIntervalMs);
    return Clamp(1000 / ms, kMinPlaybackFps, kMaxPlaybackFps);
}

int IntervalForPlayback(int fps)
{
    const int f = Clamp(fps, kMinPlaybackFps, kMaxPlaybackFps);
    return Clamp(1000 / f, kMinFrameIntervalMs, kMaxFrameIntervalMs);
}

int KeyFramesFromText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 1 ? n : kDefaultKeyFrames;
}

QStringList PriorityNames()
{
    return {QStringLiteral("Idle"),        QStringLiteral("Lowest"), QStringLiteral("Lower"),
            QStringLiteral("Normal"),      QStringLiteral("Higher"), QStringLiteral("Highest"),
            QStringLiteral("TimeCritical")};
}

int NiceForPriority(int priorityIndex)
{
    static constexpr int kNice[] = {19, 15, 10, 0, -5, -10, -15};
    return kNice[Clamp(priorityIndex, 0, 6)];
}

records::RecorderOptions Sanitized(const records::RecorderOptions& in)
{
    records::RecorderOptions o = in;
    o.FPriority = Clamp(o.FPriority, 0, 6);
    o.FFilterCopy = Clamp(o.FFilterCopy, 0, 1);
    o.FCompressionQuality = Clamp(o.FCompressionQuality, 0, 10000);
    if (o.FKeyFramesEvery < 1)
        o.FKeyFramesEvery = kDefaultKeyFrames;
    o.FmspFRecord = Clamp(o.FmspFRecord, kMinFrameIntervalMs, kMaxFrameIntervalMs);
    o.FPlaybackFPS = Clamp(o.FPlaybackFPS, kMinPlaybackFps, kMaxPlaybackFps);
    if (o.AudioInputVolume < -1 || o.AudioInputVolume > 100)
        o.AudioInputVolume = -1;
    return o;
}

const VideoCodec* ChosenCodec(const RecordingSetup& s)
{
    int i = s.options.FSelectedCompressor;
    if (i < 0 || i >= s.codecs.size())
        i = DefaultCodecIndex(s.codecs);
    return i < 0 ? nullptr : &s.codecs[i];
}

AudioInput ChosenAudioInput(const RecordingSetup& s)
{
    const int i = s.options.AudioInputIndex;
    if (i >= 0 && i < s.audioInputs.size())
        return s.audioInputs[i];
    AudioInput in{QStringLiteral("pulse"), QStringLiteral("default"), QString()};
    if (!s.audioInputs.isEmpty())
        in.backend = s.audioInputs.first().backend;
    return in;
}

Command RecordCommand(const RecordingSetup& setup, const QString& file)
{
    const records::RecorderOptions o = Sanitized(setup.options);
    QStringList a;
    a << QStringLiteral("-hide_banner") << QStringLiteral("-nostats") << QStringLiteral("-loglevel")
      << QStringLiteral("warning");

    // The screen: the whole of the display, one frame per interval.
    const QString captureRate = QStringLiteral("1000/%1").arg(o.FmspFRecord);
    a << QStringLiteral("-f") << QStringLiteral("x11grab") << QStringLiteral("-thread_queue_size")
      << QStringLiteral("64") << QStringLiteral("-draw_mouse") << Num(o.FRecordCursor ? 1 : 0)
      << QStringLiteral("-framerate") << captureRate << QStringLiteral("-i")
      << (setup.display.isEmpty() ? QStringLiteral(":0") : setup.display);

    // Sound from the chosen input (the default source of PulseAudio when
    // the stored index names none).
    const bool audio = o.FAudioRecord != 0;
    if (audio) {
        const AudioInput in = ChosenAudioInput(setup);
        a << QStringLiteral("-f") << in.backend << QStringLiteral("-thread_queue_size") << QStringLiteral("1024")
          << QStringLiteral("-i") << in.device;
    }

    // Video filters: the colour filter, even sizes (4:2:0 codecs need them)
    // and, when the playback rate differs from the capture rate, frames
    // re-timed to the playback rate (the video then plays faster or slower
    // than it was taken, as chosen).
    QStringList vf;
    if (o.FFilterCopy == 1)
        vf << QStringLiteral("negate");
    vf << QStringLiteral("crop=trunc(iw/2)*2:trunc(ih/2)*2");
    const bool retimed = o.FPlaybackFPS * o.FmspFRecord != 1000;
    if (retimed)
        vf << QStringLiteral("setpts=N/(%1*TB)").arg(o.FPlaybackFPS);
    a << QStringLiteral("-map") << QStringLiteral("0:v");
    a << QStringLiteral("-vf") << vf.join(QLatin1Char(','));
    a << QStringLiteral("-r") << Num(o.FPlaybackFPS);

    if (const VideoCodec* c = ChosenCodec(setup)) {
        a << QStringLiteral("-c:v") << c->name;
        const int q = o.FCompressionQuality; // 0..10000
        if (c->quality == QualityKind::QScale)
            a << QStringLiteral("-q:v") << Num(31 - int(std::lround(q * 30.0 / 10000.0)));
        else if (c->quality == QualityKind::Crf)
            a << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-crf")
              << Num(51 - int(std::lround(q * 33.0 / 10000.0)));
        if (c->interFrames)
            a << QStringLiteral("-g") << Num(o.FKeyFramesEvery);
    }

    if (audio) {
        const QList<AudioFormat>& formats = AudioFormats();
        const int fi = o.FAudioFormatsDefaultItemIndex >= 0 && o.FAudioFormatsDefaultItemIndex < formats.size()
            ? o.FAudioFormatsDefaultItemIndex
            : 2;
        const AudioFormat& f = formats[fi];
        a << QStringLiteral("-map") << QStringLiteral("1:a");
        if (o.AudioInputVolume >= 0 && o.AudioInputVolume != 100)
            a << QStringLiteral("-af") << QStringLiteral("volume=%1").arg(o.AudioInputVolume / 100.0);
        a << QStringLiteral("-c:a") << (f.bits == 8 ? QStringLiteral("pcm_u8") : QStringLiteral("pcm_s16le"))
          << QStringLiteral("-ar") << Num(f.rate) << QStringLiteral("-ac") << Num(f.channels);
    }

    a << QStringLiteral("-f") << QStringLiteral("avi") << QStringLiteral("-y") << file;

    // The capture priority: every thread of ffmpeg inherits the nice value
    // it starts with (a priority set on a running process reaches only its
    // main thread).
    const int nice = NiceForPriority(o.FPriority);
    if (nice == 0)
        return {setup.ffmpeg, a};
    QStringList n{QStringLiteral("-n"), Num(nice), setup.ffmpeg};
    return {setup.nice, n + a};
}

Command RecompressCommand(const RecordingSetup& setup, const QString& in, const QString& out)
{
    const records::RecorderOptions o = Sanitized(setup.options);
    bool x264 = false;
    for (const VideoCodec& c : setup.codecs)
        x264 = x264 || c.name == QLatin1String("libx264");
    const int q = o.FCompressionQuality;
    QStringList a{QStringLiteral("-n"),
                  QStringLiteral("19"),
                  setup.ffmpeg,
                  QStringLiteral("-hide_banner"),
                  QStringLiteral("-nostdin"),
                  QStringLiteral("-nostats"),
                  QStringLiteral("-loglevel"),
                  QStringLiteral("warning"),
                  QStringLiteral("-i"),
                  in,
                  QStringLiteral("-map"),
                  QStringLiteral("0")};
    if (x264)
        a << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
          << QStringLiteral("veryfast") << QStringLiteral("-crf") << Num(51 - int(std::lround(q * 33.0 / 10000.0)));
    else
        a << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-q:v")
          << Num(31 - int(std::lround(q * 30.0 / 10000.0)));
    a << QStringLiteral("-g") << Num(o.FKeyFramesEvery) << QStringLiteral("-c:a") << QStringLiteral("copy")
      << QStringLiteral("-f") << QStringLiteral("avi") << QStringLiteral("-y") << out;
    return {setup.nice, a};
}

QString DefaultRecordingFolder()
{
    QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (movies.isEmpty())
        movies = QDir::homePath() + QStringLiteral("/Videos");
    return QDir(movies).filePath(QStringLiteral("Kirvo"));
}

namespace {
bool WindowsDrivePath(const QString& s)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    return drive.match(s).hasMatch();
}
} // namespace

QString RecordingFolder(const QString& stored)
{
    const QString s = stored.trimmed();
    if (s.isEmpty() || WindowsDrivePath(s))
        return DefaultRecordingFolder();
    QString f = s;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(f);
}

QString ResolveRecordingFile(const QString& file)
{
    const qsizetype cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    const QString name = file.mid(cut + 1);
    const QString folder = cut < 0 ? QString() : file.left(cut + 1);
    return QDir(RecordingFolder(folder)).filePath(name);
}

} // namespace kirvo::recorder
