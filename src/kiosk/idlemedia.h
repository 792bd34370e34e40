#pragma once
// Choices of the idle media: files of a folder by mask, the random pick,
// and when the advertising window closes.
#include <QPoint>
#include <QString>

namespace kirvo::kiosk {

// The number of files (not folders) in `folder` whose names match `mask`
// ("*.avi"), without regard to letter case.
int CountFiles(const QString& folder, const QString& mask);
// The (index + 1)-th matching file in listing order (by name, letter case
// ignored), as a full path; empty when there is none.
QString NthFile(const QString& folder, const QString& mask, int index);
// A random matching file (each choice reseeds from the clock); empty when
// the folder has none.
QString RandomFile(const QString& folder, const QString& mask);

// The folder a music or advertising folder setting names: a setting
// without a folder part is a folder of the data folder (as file settings
// are), never of the process's current folder; empty stays empty.
QString MediaFolder(const QString& setting, const QString& dataFolder);

// The advertising window closes when the mouse moved more than 50 pixels
// away from where it was on either axis.
bool AdvertMouseMovedAway(QPoint start, QPoint now);
inline constexpr int kAdvertMoveLimit = 50;

} // namespace kirvo::kiosk
