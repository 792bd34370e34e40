// receipt DATA_DIR NUMBER --pdf OUT: the receipt of a stored order as PDF,
// with the data folder's receipt template and settings (a copy asked for
// later, or a template checked on an office PC). Nothing in the data folder
// is written.
#include "commands.h"

#include "app/settingsapply.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/history.h"
#include "records/lzss.h"
#include "records/recordjson.h"
#include "records/settings.h"
#include "report/render/receiptprint.h"
#include "report/render/reportprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

namespace kirvo::tool {

int CmdReceipt(const QStringList& args)
{
    if (args.size() != 4 || args[2] != QLatin1String("--pdf"))
        return UsageError(QStringLiteral("receipt: expected DATA_DIR NUMBER --pdf OUT"));
    const QString dataDir = QDir(args[0]).absolutePath();
    bool numberOk = false;
    const int number = args[1].toInt(&numberOk);
    if (!numberOk || number < 1 || number > 999999)
        return UsageError(QStringLiteral("receipt: the receipt number must be 1 to 999999, not %1").arg(args[1]));
    const QString out = args[3];
    if (!QFileInfo(dataDir).isDir())
        return Failed(QStringLiteral("%1: no such folder").arg(QDir::toNativeSeparators(dataDir)));

    // The settings as the station reads them; a missing or unreadable file
    // leaves the defaults (the receipt still shows the order).
    records::Settings settings;
    records::SettingsEnv env;
    env.dataFolder = dataDir;
    QString why;
    QString storedTemplate; // EditF_Chek as stored, before a missing file clears it
    const QString settingsPath = QDir(dataDir).filePath(QStringLiteral("Posl.k17"));
    if (QFileInfo::exists(settingsPath)) {
        QFile f(settingsPath);
        QJsonObject fields;
        if (f.open(QIODevice::ReadOnly) && records::DumpSettingsFile(f.readAll(), fields, nullptr))
            storedTemplate = fields.value(QStringLiteral("EditF_Chek")).toString();
        const QByteArray image = ReadRecordFile(settingsPath, &why);
        if (image.isEmpty()
            || records::LoadSettingsFromImage(image, settings, env).state != records::SettingsFileState::Read)
            QTextStream(stderr) << "kirvo-records: Posl.k17 does not read whole; the defaults are used where it "
                                   "fails\n";
    }
    app::UseAmountOptions(settings);
    if (HasBuiltInTable(settings.LanguageIndex))
        SetCurrentTextTable(BuiltInTable(settings.LanguageIndex));
    else
        SetCurrentTextTable(BuiltInTable(0));

    // The order: the newest one with that receipt number (the numbers start
    // again after 999999 and at a day closing).
    const QString historyPath = QDir(dataDir).filePath(QStringLiteral("Istr.k17"));
    const QByteArray historyImage = ReadRecordFile(historyPath, &why);
    if (historyImage.isEmpty())
        return Failed(why);
    records::History history;
    int32_t counter = 0;
    if (!records::ReadHistoryImage(historyImage, history, counter))
        return Failed(QStringLiteral("%1: not a readable order history").arg(QDir::toNativeSeparators(historyPath)));
    const records::AListOplIIgri* order = nullptr;
    for (const auto& o : history.OrderHistory)
        if (o->NChet == number && (!order || o->DT_Opl >= order->DT_Opl))
            order = o.get();
    if (!order)
        return Failed(QStringLiteral("no order with receipt number %1 in %2")
                          .arg(number)
                          .arg(QDir::toNativeSeparators(historyPath)));

    report::InstallReportFontFamilies();
    QString note;
    if (!storedTemplate.trimmed().isEmpty() && settings.EditF_Chek.isEmpty())
        note = QStringLiteral("the template file %1 does not exist")
                   .arg(QDir::toNativeSeparators(records::ResolveFileSetting(storedTemplate, dataDir)));
    if (!report::ReceiptToPdf(*order, settings, dataDir, out, &why, &note))
        return Failed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out), why));
    if (!note.isEmpty())
        QTextStream(stderr) << "kirvo-records: the receipt template of the settings does not read (" << note
                            << "); the built-in one is used\n";
    return 0;
}

} // namespace kirvo::tool
