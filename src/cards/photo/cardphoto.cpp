/*
 * Turns a chosen picture file into a stored JPEG photo no higher than kPhotoMaxHeight, and reads
 * stored JPEG blobs back for display. StorePhotoScaled takes its target size from StoredPhotoSize,
 * flattens any transparency onto white, and writes through a QSaveFile so the target changes only
 * after a complete write.
 */
#include "cards/photo/cardphoto.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <cmath>

namespace kirvo::cards {

QSize StoredPhotoSize(int width, int height)
{
    if (height <= kPhotoMaxHeight)
        return {width, height};
    // The width is divided by the same factor as the height: 800 x 1200 gives 800 / (1200 / 600) =
    // 400, so the photo is stored at 400 x 600. The max with 1 keeps a very tall, thin picture
    // from getting a width of 0.
    const double w = width / (height / double(kPhotoMaxHeight));
    return {std::max(1, int(std::lround(w))), kPhotoMaxHeight};
}

bool StorePhotoScaled(const QString& source, const QString& target)
{
    QImageReader reader(source);
    // The content decides the format: a bitmap named .jpg reads too.
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return false;
    const QSize size = StoredPhotoSize(picture.width(), picture.height());
    if (size != picture.size())
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha channel: draw transparent parts on white.
    if (picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // Each pixel is blended over white by its alpha: black at alpha 0.5 gives 0 * 0.5
                // + 0.5 = 0.5 in every channel, a middle grey.
                const QColor c = picture.pixelColor(x, y);
                const double a = c.alphaF();
                flat.setPixelColor(
                    x, y, QColor::fromRgbF(c.redF() * a + (1 - a), c.greenF() * a + (1 - a), c.blueF() * a + (1 - a)));
            }
        picture = flat;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    if (!writer.write(picture)) {
        // Dropping the unfinished temporary file leaves any earlier target untouched.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QImage PhotoFromBlob(const QByteArray& jpeg)
{
    QImage picture;
    // A picture 10 pixels wide or narrower is returned null, the same as unreadable data.
    if (!picture.loadFromData(jpeg, "JPEG") || picture.width() <= 10)
        return {};
    return picture;
}

} // namespace kirvo::cards
