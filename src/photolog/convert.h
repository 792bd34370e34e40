#pragma once
// A camera frame read as RGB32 without the GPU: the formats cameras give
// (YUYV, UYVY, NV12, NV21, I420, YV12, MJPEG and the 32-bit RGB orders) are
// converted here, on the thread that reads the frame. Qt's own conversion
// may set up a graphics context for the calling thread, which the photo
// log's worker thread must not do; it is used only for other formats.
#include <QImage>
#include <QVideoFrame>

namespace kirvo::photolog {

// The frame as Format_RGB32 (the fourth byte of a camera's RGB formats is
// padding and becomes 0xFF); a null image when it cannot be read.
QImage CameraFrameToImage(const QVideoFrame& frame);

} // namespace kirvo::photolog
