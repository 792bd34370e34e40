#pragma once
// Values of kirvo.ini in the data folder that the record files have no field
// for: the credentials of the database server.
//
//   [database]
//   user=sysdba
//   password=masterkey
//
// The password is never written to a log or shown on a page.
#include <QString>

namespace kirvo::db {

struct DbConfig {
    QString user = QStringLiteral("sysdba");
    QString password = QStringLiteral("masterkey");
};

// Reads kirvo.ini of `dataFolder`; a missing file or key keeps the default.
DbConfig LoadDbConfig(const QString& dataFolder);

} // namespace kirvo::db
