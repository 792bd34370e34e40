// The station's settings and order history as the subcommands that work on
// a copy of a data folder read them. Nothing in the folder is written.
#include "commands.h"

#include "app/settingsapply.h"

#include "i18n/texts.h"
#include "records/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace kirvo::tool {

// Fills settings from Posl.k17 in dataDir if that file exists, otherwise leaves them as passed in;
// an empty or partly read file only prints a warning, so callers never see a failure.
void LoadStationSettings(const QString& dataDir, records::Settings& settings)
{
    records::SettingsEnv env;
    env.dataFolder = dataDir;
    QString why;
    const QString settingsPath = QDir(dataDir).filePath(QStringLiteral("Posl.k17"));
    if (QFileInfo::exists(settingsPath)) {
        const QByteArray image = ReadRecordFile(settingsPath, &why);
        if (image.isEmpty()
            || records::LoadSettingsFromImage(image, settings, env).state != records::SettingsFileState::Read)
            QTextStream(stderr) << "kirvo-records: Posl.k17 does not read whole; the defaults are used where it "
                                   "fails\n";
    }
    // Runs whether or not the file was read, so amount options follow whatever settings now holds.
    app::UseAmountOptions(settings);
    // Falls back to built-in table 0 when LanguageIndex names no built-in table.
    SetCurrentTextTable(BuiltInTable(HasBuiltInTable(settings.LanguageIndex) ? settings.LanguageIndex : 0));
}

bool LoadStationHistory(const QString& dataDir, records::History& history, QString* error)
{
    const QString historyPath = QDir(dataDir).filePath(QStringLiteral("Istr.k17"));
    const QByteArray historyImage = ReadRecordFile(historyPath, error);
    // An empty image counts as failure, with error left as ReadRecordFile set it.
    if (historyImage.isEmpty())
        return false;
    // The counter ReadHistoryImage fills is not returned to the caller.
    int32_t counter = 0;
    // error must be non-null on this path, since it is written without a check.
    if (!records::ReadHistoryImage(historyImage, history, counter)) {
        *error = QStringLiteral("%1: not a readable order history").arg(QDir::toNativeSeparators(historyPath));
        return false;
    }
    return true;
}

} // namespace kirvo::tool
