/*
 * Builds the games list report: the data set turns each catalogue entry into field texts,
 * PrepareGamesListReport loads the built-in layout and binds that set, and ShowGamesList checks
 * the catalogue and previews the result. The data set keeps a reference to the catalogue and the
 * report a pointer to the data set, so both must outlive the preview.
 */
#include "app/gameslist.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "records/games.h"
#include "records/settings.h"
#include "report/reportoutput.h"
#include "report/reporttemplate.h"

namespace kirvo::app {

using namespace kirvo::report;

int GamesListDataSet::rowCount() const
{
    return int(games_.size());
}

QString GamesListDataSet::value(int row, const QString& field)
{
    // A row outside the catalogue reads as empty for every field.
    if (row < 0 || row >= games_.size())
        return {};
    const records::AListIgri& g = games_.at(row);
    // Counts of 0 or less print blank, and amounts under 0.01 print blank, so a report line shows
    // gaps rather than zeros.
    auto count = [](int32_t v) { return v > 0 ? QString::number(v) : QString(); };
    auto money = [](double v) { return v >= 0.01 ? money::FormatMoney(v) : QString(); };
    // Date values of 9999 or less count as unset (e.g. 0) and print blank.
    if (field == QLatin1String("DT_Dob"))
        return g.DT_Dob > 9999 ? FormatDate(g.DT_Dob) : QString();
    if (field == QLatin1String("DT_PosIgr"))
        return g.DT_PosIgr > 9999 ? FormatDateTime(g.DT_PosIgr) : QString();
    if (field == QLatin1String("KolZap"))
        return count(g.KolZap);
    if (field == QLatin1String("Name"))
        return g.Name;
    if (field == QLatin1String("VremIgr"))
        return count(g.VremIgr);
    if (field == QLatin1String("CenaVrem"))
        return money(g.CenaVrem);
    if (field == QLatin1String("CenaIgri"))
        return money(g.CenaIgri);
    if (field == QLatin1String("Oplach"))
        return money(g.Oplach);
    if (field == QLatin1String("VremZad"))
        return count(g.VremZad);
    if (field == QLatin1String("Prim"))
        return g.Prim;
    return {};
}

void PrepareGamesListReport(Report& report, GamesListDataSet& dataSet, const records::Settings& settings, double now)
{
    LoadBuiltInReport(QLatin1String(kGamesListReport), report);
    report.title = GetTextN(1336);
    SetCommonReportVariables(report, settings, now, now);
    report.setVariable(QStringLiteral("DatZ"), FormatDateTime(now));
    report.setDataSet(QLatin1String(kGamesListDataSet), &dataSet);
}

bool ShowGamesList(const records::GameCatalogue& games, const records::Settings& settings, Dialogs& dialogs)
{
    if (games.empty()) {
        dialogs.ShowMsg(GetTextN(674));
        return false;
    }
    Report report;
    // Local objects suffice because PreviewReport finishes before they go out of scope.
    GamesListDataSet dataSet(games);
    PrepareGamesListReport(report, dataSet, settings, ServerNow());
    return PreviewReport(report);
}

} // namespace kirvo::app
