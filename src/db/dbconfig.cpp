/*
 * Fills a DbConfig from the [database] group of kirvo.ini, leaving the defaults wherever the file
 * or a key is absent.
 */
#include "db/dbconfig.h"

#include <QDir>
#include <QSettings>

namespace kirvo::db {

DbConfig LoadDbConfig(const QString& dataFolder)
{
    DbConfig config;
    const QString path = QDir(dataFolder).filePath(QStringLiteral("kirvo.ini"));
    if (!QFile::exists(path))
        return config;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    const QString user = ini.value(QStringLiteral("user")).toString().trimmed();
    if (!user.isEmpty())
        config.user = user;
    // A password key that is present replaces the default even when empty; a blank user does not.
    if (ini.contains(QStringLiteral("password")))
        config.password = ini.value(QStringLiteral("password")).toString();
    ini.endGroup();
    return config;
}

} // namespace kirvo::db
