#pragma once
// Frames from a video file, decoded by ffmpeg running as a child process
// (argv, no shell) that writes raw RGB32 frames to a pipe. It stands in for
// a camera where there is none (the tests, a demonstration): the frames
// arrive exactly as decoded, in order, in the format the photo log keeps,
// with no display, GPU or media backend involved.
#include "photolog/camera.h"
#include "photolog/frame.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QProcess;

namespace kirvo::photolog {

// Width and height of the first video stream (ffprobe); an empty size with
// the reason in `error` when it cannot be read.
QSize ProbeVideoSize(const QString& path, QString* error = nullptr);

class VideoFileFrames : public FrameSource {
public:
    enum class Pace {
        Stepped,     // a frame each time readNext() is called (tests)
        RealTime,    // a reader thread, at the video's own rate, like a camera
        AsFastAsRead // a reader thread, as fast as ffmpeg decodes
    };
    struct Options {
        Pace pace = Pace::RealTime;
        bool loop = false; // start again at the end (running paces only)
    };

    VideoFileFrames();
    ~VideoFileFrames() override;
    VideoFileFrames(const VideoFileFrames&) = delete;
    VideoFileFrames& operator=(const VideoFileFrames&) = delete;

    // Starts decoding `path`. False with the reason (ffmpeg or ffprobe not
    // installed, not a video) in `error`.
    bool open(const QString& path, Options options, QString* error = nullptr);
    // Stepped: reads the next frame and makes it the latest; false at the
    // end of the video.
    bool readNext();
    // Stops the reader thread and ffmpeg.
    void close();

    QSize frameSize() const { return size_; }
    // Frames read so far.
    quint64 framesRead() const { return read_.load(); }
    // True once a running reader reached the end (without `loop`).
    bool finished() const { return finished_.load(); }

    Frame latestFrame() const override { return latest_.latestFrame(); }
    const LatestFrame& buffer() const { return latest_; }

private:
    QStringList ffmpegArguments() const;
    bool readFrameFrom(QProcess& p);
    void run();

    QString path_;
    Options options_;
    QSize size_;
    LatestFrame latest_;
    std::unique_ptr<QProcess> stepped_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<quint64> read_{0};
};

// Cameras that are video files: the name of each is given with its file.
class VideoFileCameras : public CameraProvider {
public:
    struct Entry {
        QString name;
        QString path;
    };
    explicit VideoFileCameras(QList<Entry> entries, VideoFileFrames::Options options = {});
    QStringList names() const override;
    std::shared_ptr<FrameSource> open(int index) override;
    // The reason the last open failed.
    QString lastError() const { return error_; }

private:
    QList<Entry> entries_;
    VideoFileFrames::Options options_;
    QString error_;
};

} // namespace kirvo::photolog
