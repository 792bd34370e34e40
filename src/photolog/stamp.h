#pragma once
// The photo of the photo log: the frame stamped with the time and the
// camera, as JPEG, in a file named by the time.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace kirvo::photolog {

// The stamp: a blank, the time as "dd.mm.yyyy  hh:nn:ss", " - ", the camera
// index, "-", the camera's name and a blank.
QString StampText(double time, int cameraIndex, const QString& cameraName);

// The stamp's font size (points): the frame width ÷ (the length of the
// camera's name + 40), truncated, at least 8.
int StampFontSize(int frameWidth, const QString& cameraName);

// A copy of `frame` with the stamp drawn at 1, 1 in black on white. The
// point size is taken at 96 dots per inch, as on the station's screen.
QImage StampedPhoto(const QImage& frame, double time, int cameraIndex, const QString& cameraName);

// The file name of a photo taken at `time`: "yyyy_mm_dd__hh_nn_ss.jpg".
QString PhotoFileName(double time);

// JPEG quality of the photos.
inline constexpr int kJpegQuality = 90;
// `image` as a JPEG file; empty when it cannot be encoded.
QByteArray JpegBytes(const QImage& image, int quality = kJpegQuality);

} // namespace kirvo::photolog
