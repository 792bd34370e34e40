#pragma once
// Card holder photos as pictures: the copy into the photo folder and the
// reading of a photo for display.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace kirvo::cards {

// The greatest height of a stored photo.
inline constexpr int kPhotoMaxHeight = 600;

// The size a picture of `width` x `height` is stored at: higher than 600
// pixels, it is redrawn at height 600 and width ÷ (height ÷ 600) rounded to
// the nearest pixel; else at its own size.
QSize StoredPhotoSize(int width, int height);

// Reads `source` in any picture format the photo chooser offers (BMP, JPEG;
// the format is told by the content, not the name), scales it as above and
// writes it as JPEG to `target`, replacing the file only when the whole
// picture was written. False when the source cannot be read or the target
// cannot be written; the target is then as it was.
bool StorePhotoScaled(const QString& source, const QString& target);

// A photo from the database blob (JPEG). A null picture when it cannot be
// read; one of 10 pixels wide or less counts as empty.
QImage PhotoFromBlob(const QByteArray& jpeg);

} // namespace kirvo::cards
