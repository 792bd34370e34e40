#include "recorder/probe.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace kirvo::recorder {

namespace {

// The standard output of a program that ended well; empty otherwise.
QString Output(const QString& program, const QStringList& args)
{
    if (QStandardPaths::findExecutable(program).isEmpty() && !program.contains(QLatin1Char('/')))
        return {};
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

QList<VideoCodec> QueryAviCodecs(const QString& ffmpeg)
{
    static QHash<QString, QList<VideoCodec>> cache;
    const auto it = cache.constFind(ffmpeg);
    if (it != cache.constEnd())
        return *it;
    const QList<VideoCodec> codecs
        = AviCodecsFromEncoderList(Output(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")}));
    if (!codecs.isEmpty())
        cache.insert(ffmpeg, codecs);
    return codecs;
}

QList<AudioInput> QueryAudioInputs()
{
    QList<AudioInput> inputs = PulseInputsFromList(
        Output(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}));
    if (inputs.isEmpty())
        inputs = AlsaInputsFromList(Output(QStringLiteral("arecord"), {QStringLiteral("-L")}));
    return inputs;
}

RecordingSetup SetupFromSettings(const records::RecorderOptions& options, const QString& ffmpeg)
{
    RecordingSetup s;
    s.options = options;
    s.ffmpeg = ffmpeg;
    s.codecs = QueryAviCodecs(ffmpeg);
    if (options.FAudioRecord)
        s.audioInputs = QueryAudioInputs();
    s.display = qEnvironmentVariable("DISPLAY");
    return s;
}

} // namespace kirvo::recorder
