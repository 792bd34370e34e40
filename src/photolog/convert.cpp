#include "photolog/convert.h"

#include <QVideoFrameFormat>

#include <algorithm>
#include <cstring>

namespace kirvo::photolog {

namespace {

// Y'CbCr to R'G'B' in 16.16 fixed point: BT.601 or BT.709, limited range
// (Y' 16–235) or full range.
struct Yuv {
    int yOffset, yScale, rv, gu, gv, bu;

    static Yuv For(const QVideoFrameFormat& f)
    {
        const bool bt709 = f.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
        const bool full = f.colorRange() == QVideoFrameFormat::ColorRange_Full;
        // Coefficients × 65536 for limited range (chroma scaled by 255/224).
        if (bt709)
            return full ? Yuv{0, 65536, 103206, 12277, 30679, 121608} : Yuv{16, 76309, 117489, 13975, 34925, 138438};
        return full ? Yuv{0, 65536, 91881, 22554, 46802, 116130} : Yuv{16, 76309, 104597, 25675, 53279, 132201};
    }

    static uchar Clamp(int v) { return uchar(std::clamp(v >> 16, 0, 255)); }

    // Two pixels sharing one chroma pair (or one pixel at an odd end).
    void pair(QRgb* dst, int n, const uchar* ys, int yStep, int u, int v) const
    {
        const int d = u - 128;
        const int e = v - 128;
        const int r = rv * e;
        const int g = -gu * d - gv * e;
        const int b = bu * d;
        for (int i = 0; i < n; ++i) {
            const int c = (ys[i * yStep] - yOffset) * yScale + 32768;
            dst[i] = qRgb(Clamp(c + r), Clamp(c + g), Clamp(c + b));
        }
    }
};

// Byte positions of R, G and B in a 32-bit pixel as stored.
QImage FromRgb32(const QVideoFrame& f, int r, int g, int b)
{
    QImage out(f.width(), f.height(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < f.height(); ++y) {
        const uchar* src = f.bits(0) + qsizetype(y) * f.bytesPerLine(0);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < f.width(); ++x, src += 4)
            dst[x] = qRgb(src[r], src[g], src[b]);
    }
    return out;
}

// Packed 4:2:2: two pixels in four bytes; `y0` the position of the first
// luma byte, `u` and `v` of the chroma bytes.
QImage FromPacked422(const QVideoFrame& f, const Yuv& k, int y0, int u, int v)
{
    QImage out(f.width(), f.height(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < f.height(); ++y) {
        const uchar* src = f.bits(0) + qsizetype(y) * f.bytesPerLine(0);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < f.width(); x += 2) {
            const uchar* pair = src + (x / 2) * 4;
            k.pair(dst + x, std::min(2, f.width() - x), pair + y0, 2, pair[u], pair[v]);
        }
    }
    return out;
}

// Planar and semi-planar 4:2:0. `uPlane`/`vPlane` the planes of the chroma
// (the same plane for NV12/NV21, with `uOffset`/`vOffset` inside a pair).
QImage From420(const QVideoFrame& f, const Yuv& k, int uPlane, int vPlane, int step, int uOffset, int vOffset)
{
    QImage out(f.width(), f.height(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < f.height(); ++y) {
        const uchar* luma = f.bits(0) + qsizetype(y) * f.bytesPerLine(0);
        const uchar* us = f.bits(uPlane) + qsizetype(y / 2) * f.bytesPerLine(uPlane);
        const uchar* vs = f.bits(vPlane) + qsizetype(y / 2) * f.bytesPerLine(vPlane);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < f.width(); x += 2) {
            const int c = (x / 2) * step;
            k.pair(dst + x, std::min(2, f.width() - x), luma + x, 1, us[c + uOffset], vs[c + vOffset]);
        }
    }
    return out;
}

QImage Convert(const QVideoFrame& f)
{
    using F = QVideoFrameFormat;
    const Yuv k = Yuv::For(f.surfaceFormat());
    switch (f.pixelFormat()) {
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
    case F::Format_BGRX8888: return FromRgb32(f, 2, 1, 0);
    case F::Format_ARGB8888:
    case F::Format_ARGB8888_Premultiplied:
    case F::Format_XRGB8888: return FromRgb32(f, 1, 2, 3);
    case F::Format_RGBA8888:
    case F::Format_RGBX8888: return FromRgb32(f, 0, 1, 2);
    case F::Format_ABGR8888:
    case F::Format_XBGR8888: return FromRgb32(f, 3, 2, 1);
    case F::Format_YUYV: return FromPacked422(f, k, 0, 1, 3);
    case F::Format_UYVY: return FromPacked422(f, k, 1, 0, 2);
    case F::Format_NV12: return From420(f, k, 1, 1, 2, 0, 1);
    case F::Format_NV21: return From420(f, k, 1, 1, 2, 1, 0);
    case F::Format_YUV420P: return From420(f, k, 1, 2, 1, 0, 0);
    case F::Format_YV12: return From420(f, k, 2, 1, 1, 0, 0);
    case F::Format_Jpeg: {
        QImage img;
        img.loadFromData(f.bits(0), int(f.mappedBytes(0)), "JPEG");
        return img;
    }
    default: return QImage();
    }
}

} // namespace

QImage CameraFrameToImage(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return {};
    QVideoFrame f = frame; // map() is not const; the copy shares the buffer
    QImage img;
    if (f.map(QVideoFrame::ReadOnly)) {
        img = Convert(f);
        f.unmap();
    }
    if (img.isNull())
        img = frame.toImage(); // a format the camera rarely gives
    if (img.isNull() || img.format() == QImage::Format_RGB32)
        return img;
    // Qt's conversion marks 32-bit camera pictures as having alpha; the
    // fourth byte is padding.
    if (img.format() == QImage::Format_ARGB32 || img.format() == QImage::Format_ARGB32_Premultiplied)
        img.reinterpretAsFormat(QImage::Format_RGB32);
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace kirvo::photolog
