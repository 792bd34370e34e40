/*
 * Picks the folder that holds the station's files. A --data-dir argument comes first. Without one,
 * the program folder is used when a file can really be created there, and the user data location
 * otherwise. The choice is made absolute and cleaned of trailing slashes, then created.
 */
#include "app/datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kirvo::app {

namespace {

bool WritableFolder(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    // The permission bits lie on some file systems; try a real file.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".kirvo-probe-XXXXXX")));
    // The probe file is removed when it goes out of scope, so the test leaves nothing behind.
    return probe.open();
}

QString Clean(const QString& path)
{
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    // Strips trailing slashes but keeps a lone "/" for the root.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

} // namespace

QString DataDirArgument(const QStringList& arguments)
{
    // This scan starts at index 0 and takes the first match. A "--data-dir" with nothing after it
    // is passed over, and the "=" form may return an empty string.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(QLatin1String("--data-dir=")))
            return a.mid(11);
    }
    return {};
}

QString ResolveDataFolder(const QStringList& arguments, const QString& programFolder, const QString& userDataLocation)
{
    QString chosen = DataDirArgument(arguments);
    if (chosen.isEmpty())
        chosen = WritableFolder(programFolder) ? programFolder : userDataLocation;
    chosen = Clean(chosen);
    QDir().mkpath(chosen);
    return chosen;
}

QString WithTrailingBackslash(const QString& path)
{
    // The path is unchanged when it is empty or already ends in either slash; "data" becomes
    // "data/".
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

} // namespace kirvo::app
