// report DATA_DIR NAME --from D --to D [--group G] --pdf OUT: a report of
// the cash desk's two link bars over a copy of a station's data folder, as
// PDF, without the window (the owner's office PC, a nightly job).
// report --list names them. Nothing in the data folder is written.
#include "commands.h"

#include "app/settingsapply.h"

#include "cashdesk/reportdata.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/history.h"
#include "records/lzss.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/render/reportprint.h"
#include "report/render/reportrender.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace kirvo::tool {

namespace {

// "2026-03-05" or "2026-03-05T14:30"; `dayOnly` tells which.
std::optional<QDateTime> ParseWhen(const QString& text, bool* dayOnly)
{
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) {
        *dayOnly = true;
        return QDateTime(d, QTime(0, 0));
    }
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm"));
    if (t.isValid()) {
        *dayOnly = false;
        return t;
    }
    return std::nullopt;
}

const cashdesk::CashReportInfo* FindReport(const QString& name)
{
    for (const cashdesk::CashReportInfo& r : cashdesk::CashReportList())
        if (name.compare(QLatin1String(r.key), Qt::CaseInsensitive) == 0
            || name.compare(GetTextN(r.caption), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

} // namespace

int CmdReport(const QStringList& args)
{
    SetCurrentTextTable(BuiltInTable(0));
    if (args == QStringList{QStringLiteral("--list")}) {
        QTextStream out(stdout);
        for (const cashdesk::CashReportInfo& r : cashdesk::CashReportList())
            out << r.key << "\t" << GetTextN(r.caption) << "\n";
        return 0;
    }
    const QString usage
        = QStringLiteral("report: expected DATA_DIR NAME --from YYYY-MM-DD[THH:MM] --to YYYY-MM-DD[THH:MM] "
                         "[--group days|weeks|months|cashdays|hours|weekdays] --pdf OUT, or report --list");
    if (args.size() < 2)
        return UsageError(usage);
    QString from, to, out, group = QStringLiteral("days");
    for (int i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return UsageError(usage);
        const QString& opt = args[i];
        if (opt == QLatin1String("--from"))
            from = args[i + 1];
        else if (opt == QLatin1String("--to"))
            to = args[i + 1];
        else if (opt == QLatin1String("--pdf"))
            out = args[i + 1];
        else if (opt == QLatin1String("--group"))
            group = args[i + 1];
        else
            return UsageError(usage);
    }
    const cashdesk::CashReportInfo* info = FindReport(args[1]);
    if (!info)
        return UsageError(QStringLiteral("report: no report named %1 (report --list names them)").arg(args[1]));
    const QStringList groups = {QStringLiteral("days"),     QStringLiteral("weeks"), QStringLiteral("months"),
                                QStringLiteral("cashdays"), QStringLiteral("hours"), QStringLiteral("weekdays")};
    const int grouping = int(groups.indexOf(group)) + 1;
    if (grouping == 0)
        return UsageError(usage);
    bool fromDay = false, toDay = false;
    const std::optional<QDateTime> start = ParseWhen(from, &fromDay);
    std::optional<QDateTime> end = ParseWhen(to, &toDay);
    if (out.isEmpty() || ((!start || !end) && info->kind != cashdesk::CashReportKind::Hourly))
        return UsageError(usage);
    // A "to" day alone takes the whole day and ends before the next
    // midnight: at its last millisecond, the resolution of the payment
    // times. An order paid at midnight and the next cash day belong to
    // the next day.
    std::optional<double> lastMoment;
    if (end && toDay) {
        lastMoment = ToDayNumber(QDateTime(end->date(), QTime(23, 59, 59, 999)));
        end = end->addDays(1);
    }
    const QString dataDir = QDir(args[0]).absolutePath();
    if (!QFileInfo(dataDir).isDir())
        return Failed(QStringLiteral("%1: no such folder").arg(QDir::toNativeSeparators(dataDir)));

    // The settings as the station reads them (the establishment, the
    // currency, the report font); without the file the defaults.
    records::Settings settings;
    LoadStationSettings(dataDir, settings);
    // The orders are read from the folder's history, whatever mode the
    // station ran in; the period is the one given.
    settings.DbMode = 0;
    settings.CheckBox_DiapVrem = 1;

    QString why;
    records::History history;
    if (!LoadStationHistory(dataDir, history, &why))
        return Failed(why);

    report::InstallReportFontFamilies();
    cashdesk::ReportState state;
    state.period = cashdesk::InitialReportPeriod(ServerNow());
    cashdesk::ReportRunEnv run;
    run.period.now = [] { return ServerNow(); };
    // The period dialog answered with the period given.
    run.period.runDialog = [&](cashdesk::PeriodDialog& d) {
        d.fromDate = start->toString(QStringLiteral("dd.MM.yyyy"));
        d.fromTime = start->toString(QStringLiteral("HH:mm"));
        d.toDate = end->toString(QStringLiteral("dd.MM.yyyy"));
        d.toTime = end->toString(QStringLiteral("HH:mm"));
        if (d.groupingsVisible())
            d.selectGrouping(grouping);
        return true;
    };
    // The dialog speaks in minutes; the whole "to" day is set after it.
    if (lastMoment)
        run.period.confirmedPeriod = [&lastMoment](cashdesk::ReportPeriod& p) { p.end = *lastMoment; };
    run.dataFolder = dataDir;
    run.photoFolder = records::PhotoLogFolderFor(dataDir, settings.Edit_FotoLogMesto);
    run.localNow = [] { return ToDayNumber(QDateTime::currentDateTime()); };
    bool written = false;
    run.output = [&](report::Report& r) {
        report::PreparedReport prepared;
        if (!report::PrepareReport(r, &prepared, &why)) {
            why = QStringLiteral("the report could not be laid out: ") + why;
            return;
        }
        written = report::ExportPdf(prepared, out, &why);
    };
    if (!cashdesk::RunCashReport(info->kind, state, settings, history, run)) {
        QTextStream(stderr) << "kirvo-records: nothing in the period for " << GetTextN(info->caption)
                            << "; no file written\n";
        return 1;
    }
    if (!written)
        return Failed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(out), why));
    return 0;
}

} // namespace kirvo::tool
