#pragma once
// Camera frames: one picture as the photo log reads it, the buffer of the
// latest frame that a producer thread fills, and the interface every frame
// source offers.
#include <QImage>
#include <QVideoFrame>

#include <atomic>
#include <mutex>
#include <vector>

namespace kirvo::photolog {

// One picture of the camera. Either an RGB32 image (0xffRRGGBB per pixel)
// or a frame as the camera delivered it (YUV, JPEG...), converted only when
// read: converting a large frame costs milliseconds, so it is done by the
// thread that uses the picture, never by the one that receives it. Copies
// share the pixels; nothing writes them once the frame is made.
class Frame {
public:
    Frame() = default;
    explicit Frame(QImage rgb)
        : image_(std::move(rgb))
    {
    }
    explicit Frame(QVideoFrame video)
        : video_(std::move(video))
    {
    }

    bool isNull() const { return image_.isNull() && !video_.isValid(); }
    // The picture as Format_RGB32; a null image when the frame cannot be
    // read. A camera frame is converted on the calling thread.
    QImage toImage() const;

private:
    QImage image_;
    QVideoFrame video_;
};

// What the photo log needs of a camera: its latest frame, from any thread.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Cheap (no pixel is copied or converted); a null frame before the
    // first one arrives.
    virtual Frame latestFrame() const = 0;
};

// The latest frame of a producer thread, kept in a fixed set of buffers so
// that memory does not grow however long it runs: the producer fills a
// buffer that no reader holds and publishes it; readers get the published
// buffer without copying it. When every other buffer is still held by
// readers the new frame is dropped (the previous one stays the latest).
// One producer thread; any number of reader threads.
class LatestFrame : public FrameSource {
public:
    explicit LatestFrame(int buffers = 4);

    // A buffer of `width` x `height` RGB32 pixels to fill, or null when no
    // buffer is free (the frame is dropped). A buffer is allocated again
    // only when the frame size changes.
    QImage* beginWrite(int width, int height);
    // Publishes the buffer of the last beginWrite.
    void commit();
    // Copies `image` into a buffer and publishes it; false when dropped.
    bool put(const QImage& image);

    Frame latestFrame() const override;

    quint64 published() const { return published_.load(); }
    quint64 dropped() const { return dropped_.load(); }
    // Bytes of pixel memory the buffers hold now.
    qsizetype bufferBytes() const;

private:
    mutable std::mutex mutex_;
    std::vector<QImage> pool_;
    int latest_ = -1;
    int writing_ = -1;
    std::atomic<quint64> published_{0};
    std::atomic<quint64> dropped_{0};
};

} // namespace kirvo::photolog
