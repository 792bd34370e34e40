/*
 * Picks idle media files: Matching lists the plain, hidden and system files of a folder that fit a
 * name mask, sorted by name with letter case ignored, and the counting, indexed and random picks
 * all use that listing. RandomFile lists the folder twice, once to count and once to pick, so a
 * file removed in between can give an empty result.
 */
#include "idlemedia.h"

#include "gamegrid.h"
#include "records/settings.h"

#include <QDir>
#include <cstdlib>

namespace kirvo::kiosk {

QString MediaFolder(const QString& setting, const QString& dataFolder)
{
    return records::ResolveFileSetting(setting, dataFolder);
}

namespace {

QStringList Matching(const QString& folder, const QString& mask)
{
    // An empty folder gives no files, rather than letting QDir list the current folder.
    if (folder.isEmpty())
        return {};
    QDir d(folder);
    d.setNameFilters({mask});
    d.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    return d.entryList();
}

} // namespace

int CountFiles(const QString& folder, const QString& mask)
{
    return int(Matching(folder, mask).size());
}

QString NthFile(const QString& folder, const QString& mask, int index)
{
    const QStringList files = Matching(folder, mask);
    if (index < 0 || index >= files.size())
        return {};
    return QDir(folder).absoluteFilePath(files.at(index));
}

QString RandomFile(const QString& folder, const QString& mask)
{
    const int n = CountFiles(folder, mask);
    if (n == 0)
        return {};
    return NthFile(folder, mask, ClockSeededRandomBelow(n));
}

bool AdvertMouseMovedAway(QPoint start, QPoint now)
{
    // Exactly 50 pixels on both axes keeps the window open; 51 on either axis closes it.
    return std::abs(now.x() - start.x()) > kAdvertMoveLimit || std::abs(now.y() - start.y()) > kAdvertMoveLimit;
}

} // namespace kirvo::kiosk
