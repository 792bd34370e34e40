/*
 * Builds the photo-log picture. StampText and StampFontSize give the stamp's text and size,
 * StampedPhoto draws them on an RGB32 copy of the frame, PhotoFileName names the file from the
 * time, and JpegBytes encodes the result in memory.
 */
#include "photolog/stamp.h"

#include "records/datetime.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kirvo::photolog {

QString StampText(double time, int cameraIndex, const QString& cameraName)
{
    return QLatin1Char(' ') + FormatDateTime(time) + QStringLiteral(" - ") + QString::number(cameraIndex)
        + QLatin1Char('-') + cameraName + QLatin1Char(' ');
}

int StampFontSize(int frameWidth, const QString& cameraName)
{
    // Example: a 640-pixel frame and a 3-character name give 640 ÷ 43 = 14, since integer division
    // truncates; the floor of 8 applies only to very narrow frames or long names.
    const int size = frameWidth / (int(cameraName.size()) + 40);
    return std::max(8, size);
}

QImage StampedPhoto(const QImage& frame, double time, int cameraIndex, const QString& cameraName)
{
    // A copy: the frame's pixels are shared with the camera's buffers.
    QImage photo = frame.format() == QImage::Format_RGB32 ? frame.copy() : frame.convertToFormat(QImage::Format_RGB32);
    // A null frame comes back null and unstamped, with no painter opened on it.
    if (photo.isNull())
        return photo;
    const QString text = StampText(time, cameraIndex, cameraName);
    QFont font;
    // Points become pixels at 96 per 72, so 14 points gives lround(18.67) = 19 pixels.
    font.setPixelSize(int(std::lround(StampFontSize(photo.width(), cameraName) * 96.0 / 72.0)));
    QPainter painter(&photo);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // The text's cell is filled white, like text drawn on an opaque brush.
    const QRect cell(1, 1, metrics.horizontalAdvance(text), metrics.height());
    painter.fillRect(cell, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(1, 1 + metrics.ascent()), text);
    painter.end();
    return photo;
}

QString PhotoFileName(double time)
{
    return FileStamp(time) + QStringLiteral(".jpg");
}

QByteArray JpegBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // When encoding fails the result is an empty array, which callers can test with isEmpty.
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace kirvo::photolog
