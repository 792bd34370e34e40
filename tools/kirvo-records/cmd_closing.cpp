// closing DATA_DIR YYYY-MM-DD (--pdf OUT | --xlsx OUT): the closing of a
// recorded cash day from a copy of a station's data folder, as the cash
// desk's closing sheet: the spreadsheet file itself, or the same sheet laid
// out by the report engine as PDF. Nothing in the data folder is written.
#include "commands.h"

#include "cashdesk/closingsheet.h"
#include "cashdesk/dayclosing.h"
#include "records/datetime.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/render/reportprint.h"
#include "report/render/reportrender.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace kirvo::tool {

int CmdClosing(const QStringList& args)
{
    const QString usage = QStringLiteral("closing: expected DATA_DIR YYYY-MM-DD (--pdf OUT | --xlsx OUT)");
    if (args.size() != 4)
        return UsageError(usage);
    const bool pdf = args[2] == QLatin1String("--pdf");
    if (!pdf && args[2] != QLatin1String("--xlsx"))
        return UsageError(usage);
    const QDate date = QDate::fromString(args[1], QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return UsageError(QStringLiteral("closing: the cash day must be a date as YYYY-MM-DD, not %1").arg(args[1]));
    const QString out = args[3];
    const QString dataDir = QDir(args[0]).absolutePath();
    if (!QFileInfo(dataDir).isDir())
        return Failed(QStringLiteral("%1: no such folder").arg(QDir::toNativeSeparators(dataDir)));

    records::Settings settings;
    LoadStationSettings(dataDir, settings);
    QString why;
    records::History history;
    if (!LoadStationHistory(dataDir, history, &why))
        return Failed(why);

    // The closing as the cash desk shows an old one: the first of that
    // cash day, over the orders of its period.
    const int32_t day = int32_t(ToDayNumber(date));
    bool exclusive = false;
    const records::AListZDen* closing = cashdesk::FindClosing(history, day, &exclusive);
    if (!closing)
        return Failed(
            QStringLiteral("no closing of cash day %1 in %2").arg(FormatDate(day), QDir::toNativeSeparators(dataDir)));
    cashdesk::PeriodList list;
    for (const records::AListOplIIgri* o :
         cashdesk::PeriodOrders(history, closing->VremNach, exclusive, closing->VremZkr))
        list.push_back(*o);
    const cashdesk::ClosingSheet sheet = cashdesk::ClosingSheetOf(*closing, list, settings);

    if (!pdf) {
        if (!cashdesk::WriteClosingSheet(sheet, out, &why))
            return Failed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out), why));
        return 0;
    }
    report::InstallReportFontFamilies();
    report::Report r;
    cashdesk::BuildClosingSheetReport(sheet, r);
    report::PreparedReport prepared;
    if (!report::PrepareReport(r, &prepared, &why))
        return Failed(QStringLiteral("the closing could not be laid out: ") + why);
    if (!report::ExportPdf(prepared, out, &why))
        return Failed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out), why));
    return 0;
}

} // namespace kirvo::tool
