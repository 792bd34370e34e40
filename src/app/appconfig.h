#pragma once
// kirvo.ini in the data folder: values the record files have no field for.
#include <QString>

namespace kirvo::app {

struct AppConfig {
    // Accepted by the operator identification and at the settings entry.
    QString MasterAccessCode = QStringLiteral("4182093657120");
    QString DbUser = QStringLiteral("sysdba");
    QString DbPassword = QStringLiteral("masterkey");
    QString TlsTrustStore;   // CA bundle for mail; empty = the system's
    QString WindowsLauncher; // how Windows programs (.exe) are started, e.g. "wine"
    // The card reader library exporting UL_Request; a bare name is a file
    // of the data folder. A missing file means no reader.
    QString CardReaderLibrary = QStringLiteral("function.so");
    // The address for inquiries the status bar shows after text 277
    // ("Справки и поддержка"), filled in by the installer or the owner;
    // empty: the status bar shows nothing there.
    QString InquiryAddress;
};

// Missing file or keys give the defaults above. A new file is written with
// the defaults so the owner can find and change them.
AppConfig LoadAppConfig(const QString& dataFolder);
QString AppConfigPath(const QString& dataFolder);

} // namespace kirvo::app
