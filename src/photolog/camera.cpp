#include "photolog/camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

namespace kirvo::photolog {

int FindCamera(const QStringList& names, const QString& stored)
{
    if (stored.isEmpty())
        return -1;
    return int(names.indexOf(stored));
}

SinkFrames::SinkFrames(QVideoSink* sink)
{
    // Direct: the frame is only referenced, on whatever thread delivers it.
    connection_ = QObject::connect(
        sink, &QVideoSink::videoFrameChanged, sink, [this](const QVideoFrame& f) { take(f); }, Qt::DirectConnection);
}

SinkFrames::~SinkFrames()
{
    QObject::disconnect(connection_);
}

void SinkFrames::take(const QVideoFrame& frame)
{
    QVideoFrame old;
    {
        std::lock_guard lock(mutex_);
        if (!frame.isValid())
            return;
        old = std::move(latest_);
        latest_ = frame;
        ++received_;
    }
    // `old` is released here, outside the lock: releasing a camera buffer
    // hands it back to the device.
}

Frame SinkFrames::latestFrame() const
{
    std::lock_guard lock(mutex_);
    return latest_.isValid() ? Frame(latest_) : Frame();
}

quint64 SinkFrames::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

Camera::Camera(int index)
{
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (index < 0 || index >= devices.size())
        return;
    camera_ = std::make_unique<QCamera>(devices.at(index));
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = std::make_unique<QVideoSink>();
    frames_ = std::make_unique<SinkFrames>(sink_.get());
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    // Errors while building are not fatal: the camera is started anyway and
    // simply delivers no frame.
    camera_->start();
}

Camera::~Camera()
{
    if (camera_)
        camera_->stop();
    frames_.reset();
    session_.reset();
}

bool Camera::isActive() const
{
    return camera_ && camera_->isActive();
}

QString Camera::errorString() const
{
    return camera_ ? camera_->errorString() : QStringLiteral("no such camera");
}

Frame Camera::latestFrame() const
{
    return frames_ ? frames_->latestFrame() : Frame();
}

QStringList SystemCameras::names() const
{
    QStringList out;
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        out << d.description();
    return out;
}

std::shared_ptr<FrameSource> SystemCameras::open(int index)
{
    if (index < 0 || index >= QMediaDevices::videoInputs().size())
        return nullptr;
    // Started even when the device reports an error: it then gives no frame.
    return std::make_shared<Camera>(index);
}

} // namespace kirvo::photolog
