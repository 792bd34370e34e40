#pragma once
// A private X server for the recorder tests (Xvfb on a display it picks
// itself), something moving on it (ffplay showing a test pattern), and
// ffprobe's view of a recorded file.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/prctl.h>

namespace kirvo::test {

// The programs a recorder test needs; the first missing one, or empty.
inline QString MissingProgram(const QStringList& programs)
{
    for (const QString& p : programs)
        if (QStandardPaths::findExecutable(p).isEmpty())
            return p + QStringLiteral(" is not installed");
    return QString();
}

class XScreen {
public:
    ~XScreen()
    {
        for (QProcess* p : {&motion_, &xvfb_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(1000);
                }
            }
    }

    // Starts Xvfb with one screen of the size; false with the reason.
    bool Start(int width, int height, QString* why)
    {
        if (const QString m = MissingProgram({QStringLiteral("Xvfb")}); !m.isEmpty()) {
            *why = m;
            return false;
        }
        xvfb_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        xvfb_.setStandardErrorFile(QProcess::nullDevice());
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted(5000) || !xvfb_.waitForReadyRead(10000)) {
            *why = QStringLiteral("Xvfb did not start");
            return false;
        }
        display_ = QStringLiteral(":") + QString::fromLatin1(xvfb_.readLine().trimmed());
        return true;
    }

    // A moving test pattern in the top left corner (of the size given, else
    // 320x240) until the end.
    bool StartMotion(QString* why, const QString& size = QStringLiteral("320x240"))
    {
        if (const QString m = MissingProgram({QStringLiteral("ffplay")}); !m.isEmpty()) {
            *why = m;
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        motion_.setProcessEnvironment(env);
        motion_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        motion_.setStandardOutputFile(QProcess::nullDevice());
        motion_.setStandardErrorFile(QProcess::nullDevice());
        motion_.setStandardInputFile(QProcess::nullDevice());
        motion_.start(QStringLiteral("ffplay"),
                      {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                       QStringLiteral("-an"), QStringLiteral("-noborder"), QStringLiteral("-left"), QStringLiteral("0"),
                       QStringLiteral("-top"), QStringLiteral("0"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                       QStringLiteral("testsrc2=size=%1:rate=10").arg(size)});
        if (!motion_.waitForStarted(5000)) {
            *why = QStringLiteral("ffplay did not start");
            return false;
        }
        return true;
    }

    QString display() const { return display_; }
    qint64 serverPid() const { return xvfb_.processId(); }

private:
    QProcess xvfb_;
    QProcess motion_;
    QString display_;
};

// What ffprobe says of a video file's first video stream after reading it
// to the end.
struct VideoInfo {
    bool ok = false;
    QString codec;
    int width = 0;
    int height = 0;
    double duration = 0; // seconds
    int frames = 0;      // frames read
    QString formatName;
    QString decodeErrors; // what a full decode complained about
};

inline VideoInfo Probe(const QString& file)
{
    VideoInfo v;
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,width,height,nb_read_frames:format=duration,format_name"),
             QStringLiteral("-of"), QStringLiteral("json"), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return v;
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject s = o.value(QStringLiteral("streams")).toArray().at(0).toObject();
    v.codec = s.value(QStringLiteral("codec_name")).toString();
    v.width = s.value(QStringLiteral("width")).toInt();
    v.height = s.value(QStringLiteral("height")).toInt();
    v.frames = s.value(QStringLiteral("nb_read_frames")).toString().toInt();
    const QJsonObject f = o.value(QStringLiteral("format")).toObject();
    v.duration = f.value(QStringLiteral("duration")).toString().toDouble();
    v.formatName = f.value(QStringLiteral("format_name")).toString();
    // Every frame decodes.
    QProcess d;
    d.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-f"),
             QStringLiteral("null"), QStringLiteral("-")});
    d.waitForFinished(60000);
    v.decodeErrors = QString::fromLocal8Bit(d.readAllStandardError()).trimmed();
    v.ok = d.exitCode() == 0 && !v.codec.isEmpty();
    return v;
}

} // namespace kirvo::test
