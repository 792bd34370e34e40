#pragma once
// The cameras of the machine (the video inputs of Qt Multimedia; on Linux
// the V4L2 devices) and the frames of a running one.
#include "photolog/frame.h"

#include <QObject>
#include <QStringList>
#include <QVideoFrame>

#include <memory>
#include <mutex>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace kirvo::photolog {

// Position of the camera called `stored` among `names` (the device list);
// −1 when the name is empty or no device has it.
int FindCamera(const QStringList& names, const QString& stored);

// The cameras the photo log can use: their names in device order and a
// running camera by its position. Tests give frames from video files.
class CameraProvider {
public:
    virtual ~CameraProvider() = default;
    virtual QStringList names() const = 0;
    // The camera at `index` of names(), started; null when it cannot be
    // opened.
    virtual std::shared_ptr<FrameSource> open(int index) = 0;
};

// The latest frame of a QVideoSink. The sink's signal may come on the
// thread of the camera's media pipeline; receiving a frame only keeps a
// reference to it (replacing the one before, so at most one of the
// camera's buffers is held here), and it is converted when a reader asks.
class SinkFrames : public FrameSource {
public:
    explicit SinkFrames(QVideoSink* sink);
    ~SinkFrames() override;
    SinkFrames(const SinkFrames&) = delete;
    SinkFrames& operator=(const SinkFrames&) = delete;

    Frame latestFrame() const override;
    quint64 received() const;

private:
    void take(const QVideoFrame& frame);

    mutable std::mutex mutex_;
    QVideoFrame latest_;
    quint64 received_ = 0;
    QMetaObject::Connection connection_;
};

// A running camera: QCamera, a capture session and a video sink.
class Camera : public FrameSource {
public:
    // Starts the video input at `index` of QMediaDevices::videoInputs().
    explicit Camera(int index);
    ~Camera() override;

    bool isActive() const;
    QString errorString() const;
    Frame latestFrame() const override;

private:
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<SinkFrames> frames_;
};

// The machine's cameras through Qt Multimedia.
class SystemCameras : public CameraProvider {
public:
    QStringList names() const override;
    std::shared_ptr<FrameSource> open(int index) override;
};

} // namespace kirvo::photolog
