/*
 * Reads kirvo.ini in the data folder with QSettings in INI format. Each key falls back to the
 * default already held by its AppConfig field. When the file did not exist, it is written with
 * those values so the owner finds every key to edit.
 */
#include "app/appconfig.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace kirvo::app {

QString AppConfigPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("kirvo.ini"));
}

AppConfig LoadAppConfig(const QString& dataFolder)
{
    AppConfig c;
    const QString path = AppConfigPath(dataFolder);
    // Checked before QSettings touches the path; only a missing file gets the defaults written, so
    // an existing file keeps its own values.
    const bool existed = QFile::exists(path);
    QSettings ini(path, QSettings::IniFormat);
    c.MasterAccessCode = ini.value(QStringLiteral("access/master_code"), c.MasterAccessCode).toString();
    c.DbUser = ini.value(QStringLiteral("database/user"), c.DbUser).toString();
    c.DbPassword = ini.value(QStringLiteral("database/password"), c.DbPassword).toString();
    c.TlsTrustStore = ini.value(QStringLiteral("mail/tls_trust_store"), c.TlsTrustStore).toString();
    c.WindowsLauncher = ini.value(QStringLiteral("games/windows_launcher"), c.WindowsLauncher).toString();
    c.CardReaderLibrary = ini.value(QStringLiteral("cards/reader_library"), c.CardReaderLibrary).toString();
    // An unquoted value with commas ("mail, phone") is read as a list: it is
    // the one text the owner wrote.
    const QVariant address = ini.value(QStringLiteral("support/address"), c.InquiryAddress);
    // QSettings splits an unquoted value at commas. For example, "mail, phone" comes back as two
    // items and is joined to "mail, phone" again. Surrounding spaces are trimmed.
    c.InquiryAddress = (address.typeId() == QMetaType::QStringList ? address.toStringList().join(QStringLiteral(", "))
                                                                   : address.toString())
                           .trimmed();
    if (!existed) {
        ini.setValue(QStringLiteral("access/master_code"), c.MasterAccessCode);
        ini.setValue(QStringLiteral("database/user"), c.DbUser);
        ini.setValue(QStringLiteral("database/password"), c.DbPassword);
        ini.setValue(QStringLiteral("mail/tls_trust_store"), c.TlsTrustStore);
        ini.setValue(QStringLiteral("games/windows_launcher"), c.WindowsLauncher);
        ini.setValue(QStringLiteral("cards/reader_library"), c.CardReaderLibrary);
        ini.setValue(QStringLiteral("support/address"), c.InquiryAddress);
        ini.sync();
        // Only the owner may read or write the new file, as it holds the access code and database
        // login.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    return c;
}

} // namespace kirvo::app
