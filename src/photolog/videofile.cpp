/*
 * Feeds decoded video frames into a LatestFrame buffer, so that a video file can act as a camera.
 * ProbeVideoSize asks ffprobe for the frame size first, because raw frames carry no size. open
 * then starts ffmpeg with the arguments from ffmpegArguments: Stepped keeps the process for
 * readNext, and the other paces run a reader thread that repeats readFrameFrom until stop_ is set
 * or the stream ends. close sets stop_, joins that thread and kills any stepped process; open and
 * the destructor both call it first, and VideoFileCameras opens one such source per entry.
 */
#include "photolog/videofile.h"

#include <QProcess>
#include <QStandardPaths>

namespace kirvo::photolog {

namespace {

QString Tool(const char* name, QString* error)
{
    // An empty path means the tool was not found on PATH; the error is set only when the caller
    // gave a place for it.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty() && error)
        *error = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(name));
    return path;
}

} // namespace

QSize ProbeVideoSize(const QString& path, QString* error)
{
    const QString ffprobe = Tool("ffprobe", error);
    if (ffprobe.isEmpty())
        return {};
    QProcess p;
    p.start(ffprobe,
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=width,height"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0:s=x"), QStringLiteral("--"), path});
    // ffprobe gets 30 seconds. On a timeout, a crash or a nonzero exit, the child is killed and
    // reaped, so no process outlives the call.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("ffprobe could not read %1: %2")
                         .arg(path, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    // With csv=p=0:s=x ffprobe prints WIDTHxHEIGHT, so "1920x1080" splits into 1920 and 1080; a
    // missing part makes toInt fail.
    const QStringList wh = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    const QSize size(wh.value(0).toInt(&okW), wh.value(1).toInt(&okH));
    // Any side above 16384 is rejected, which bounds the frame buffers allocated later from size_.
    if (!okW || !okH || size.width() <= 0 || size.height() <= 0 || size.width() > 16384 || size.height() > 16384) {
        if (error)
            *error = QStringLiteral("%1 has no video stream").arg(path);
        return {};
    }
    return size;
}

VideoFileFrames::VideoFileFrames() = default;

VideoFileFrames::~VideoFileFrames()
{
    close();
}

QStringList VideoFileFrames::ffmpegArguments() const
{
    QStringList a{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin")};
    if (options_.pace == Pace::RealTime)
        a << QStringLiteral("-re");
    // Stepped never loops, so its readNext returns false at the end of the file.
    if (options_.loop && options_.pace != Pace::Stepped)
        a << QStringLiteral("-stream_loop") << QStringLiteral("-1");
    // "bgra" is the byte order of Format_RGB32 on a little-endian machine,
    // with the alpha byte 255.
    a << QStringLiteral("-i") << path_ << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-f")
      << QStringLiteral("rawvideo") << QStringLiteral("-pix_fmt")
      << QString::fromLatin1(Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "bgra" : "argb") << QStringLiteral("pipe:1");
    return a;
}

bool VideoFileFrames::open(const QString& path, Options options, QString* error)
{
    close();
    const QString ffmpeg = Tool("ffmpeg", error);
    if (ffmpeg.isEmpty())
        return false;
    size_ = ProbeVideoSize(path, error);
    if (size_.isEmpty())
        return false;
    path_ = path;
    options_ = options;
    stop_ = false;
    finished_ = false;
    read_ = 0;
    if (options.pace == Pace::Stepped) {
        stepped_ = std::make_unique<QProcess>();
        stepped_->setStandardErrorFile(QProcess::nullDevice());
        stepped_->start(ffmpeg, ffmpegArguments());
        if (!stepped_->waitForStarted(10000)) {
            if (error)
                *error = QStringLiteral("ffmpeg could not be started: %1").arg(stepped_->errorString());
            stepped_.reset();
            return false;
        }
        return true;
    }
    // The thread captures this, so close must join it before the members it reads are destroyed,
    // and the destructor calls close for that.
    thread_ = std::thread([this, ffmpeg] {
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(ffmpeg, ffmpegArguments());
        if (p.waitForStarted(10000)) {
            while (!stop_ && readFrameFrom(p)) {
            }
        }
        // finished_ is set however the loop ended, including a stop by close or an ffmpeg that
        // never started.
        finished_ = true;
        p.kill();
        p.waitForFinished(5000);
    });
    return true;
}

bool VideoFileFrames::readFrameFrom(QProcess& p)
{
    // Four bytes per pixel: a 640×480 frame has 2560-byte rows and 1,228,800 bytes in all.
    const qsizetype row = qsizetype(size_.width()) * 4;
    const qsizetype total = row * size_.height();
    QImage* b = latest_.beginWrite(size_.width(), size_.height());
    QImage spare;
    if (!b) {
        // Every buffer is held by readers: the frame is read and dropped.
        spare = QImage(size_, QImage::Format_RGB32);
        b = &spare;
    }
    // The buffer's rows are 32-bit aligned and RGB32 rows need no padding,
    // so the frame is read straight into it.
    char* dst = reinterpret_cast<char*>(b->bits());
    qsizetype got = 0;
    int waited = 0;
    while (got < total) {
        if (stop_)
            return false;
        if (p.bytesAvailable() == 0) {
            // Short waits, so that close() is answered at once.
            if (!p.waitForReadyRead(100)) {
                // Gives up when ffmpeg has exited with nothing left to read, or after 30 seconds
                // without data, counted in 100 ms waits; waited goes back to zero whenever data
                // arrives.
                if ((p.state() == QProcess::NotRunning && p.bytesAvailable() == 0) || (waited += 100) > 30000)
                    return false;
                continue;
            }
            waited = 0;
        }
        const qint64 n = p.read(dst + got, total - got);
        if (n < 0)
            return false;
        got += n;
    }
    // A frame read into the spare image is dropped, but it is still counted in read_.
    if (b != &spare)
        latest_.commit();
    ++read_;
    return true;
}

bool VideoFileFrames::readNext()
{
    if (!stepped_)
        return false;
    return readFrameFrom(*stepped_);
}

void VideoFileFrames::close()
{
    // The reader sees stop_ within about 100 ms and then kills ffmpeg itself, so the join does not
    // wait for the video to end.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (stepped_) {
        stepped_->kill();
        stepped_->waitForFinished(5000);
        stepped_.reset();
    }
}

VideoFileCameras::VideoFileCameras(QList<Entry> entries, VideoFileFrames::Options options)
    : entries_(std::move(entries))
    , options_(options)
{
}

QStringList VideoFileCameras::names() const
{
    QStringList out;
    for (const Entry& e : entries_)
        out << e.name;
    return out;
}

std::shared_ptr<FrameSource> VideoFileCameras::open(int index)
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    auto src = std::make_shared<VideoFileFrames>();
    // A failed open leaves its reason in error_ for lastError; a successful open does not clear an
    // earlier reason.
    if (!src->open(entries_.at(index).path, options_, &error_))
        return nullptr;
    return src;
}

} // namespace kirvo::photolog
