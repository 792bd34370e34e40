#include "photolog/frame.h"

#include "photolog/convert.h"

#include <cstring>

namespace kirvo::photolog {

QImage Frame::toImage() const
{
    QImage img = image_;
    if (img.isNull() && video_.isValid())
        return CameraFrameToImage(video_);
    if (img.isNull() || img.format() == QImage::Format_RGB32)
        return img;
    return img.convertToFormat(QImage::Format_RGB32);
}

LatestFrame::LatestFrame(int buffers)
    : pool_(size_t(std::max(2, buffers)))
{
}

QImage* LatestFrame::beginWrite(int width, int height)
{
    std::lock_guard lock(mutex_);
    writing_ = -1;
    for (int i = 0; i < int(pool_.size()); ++i) {
        if (i == latest_)
            continue;
        QImage& b = pool_[size_t(i)];
        // A buffer that no reader holds any more. Readers only ever take
        // the latest one, under the lock, so this one gains no new holder.
        if (!b.isNull() && !b.isDetached())
            continue;
        // Pairs with the release of the last reader's copy, so its reads
        // of the pixels are over before they are written again.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (b.width() != width || b.height() != height || b.format() != QImage::Format_RGB32)
            b = QImage(width, height, QImage::Format_RGB32);
        if (b.isNull())
            break; // no memory for it: dropped
        writing_ = i;
        return &b;
    }
    ++dropped_;
    return nullptr;
}

void LatestFrame::commit()
{
    std::lock_guard lock(mutex_);
    if (writing_ < 0)
        return;
    latest_ = writing_;
    writing_ = -1;
    ++published_;
}

bool LatestFrame::put(const QImage& image)
{
    const QImage src = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage* b = beginWrite(src.width(), src.height());
    if (!b)
        return false;
    const qsizetype row = qsizetype(src.width()) * 4;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(b->scanLine(y), src.constScanLine(y), size_t(row));
    commit();
    return true;
}

Frame LatestFrame::latestFrame() const
{
    std::lock_guard lock(mutex_);
    if (latest_ < 0)
        return Frame();
    return Frame(pool_[size_t(latest_)]);
}

qsizetype LatestFrame::bufferBytes() const
{
    std::lock_guard lock(mutex_);
    qsizetype n = 0;
    for (const QImage& b : pool_)
        n += b.sizeInBytes();
    return n;
}

} // namespace kirvo::photolog
