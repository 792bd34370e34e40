/*
 * Builds a cash day's closing report and sends it out. BuildClosingReport loads the
 * frxReport_ZakitKassi layout, sets its title and variables, and attaches two FunctionDataSets
 * that answer each row and field from copies of the closing's game and staff rows.
 * ShowClosingReport sends that report to the screen or the report printer depending on Print_N.
 * OutputClosingSheet saves the spreadsheet first. If the save fails it stops. If it succeeds, it
 * either opens the file or prints the saved sheet, again chosen by Print_N.
 */
#include "ui/cashdesk/closingoutput.h"

#include "cashdesk/closingsheet.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/settings.h"
#include "report/reporttemplate.h"

#include <QDir>

#include <algorithm>

namespace kirvo::ui {

namespace {

const char kClosingReport[] = "frxReport_ZakitKassi";
const char kGamesSet[] = "frxUserDataSet_ZakitKassi";
const char kStaffSet[] = "frxUserDataSet_Rabotn";

} // namespace

std::unique_ptr<ClosingReportDocument> BuildClosingReport(const cashdesk::ClosingReport& closing,
                                                          const records::Settings& settings)
{
    auto doc = std::make_unique<ClosingReportDocument>();
    report::Report& r = doc->report;
    report::LoadReportInUse(QString::fromLatin1(kClosingReport), r);
    // The name is assigned after loading, so it is the fixed report name whatever the loaded
    // layout carried.
    r.name = QString::fromLatin1(kClosingReport);
    // "Системный балансовый отчёт"
    r.title = GetTextN(501);
    const records::AListZDen& z = closing.closing;
    // The closing's own variables are set after the common ones, so a variable with the same name
    // overwrites the common value.
    report::SetCommonReportVariables(r, settings, z.VremNach, z.VremZkr);
    for (const auto& [name, value] : cashdesk::ClosingReportVariables(z))
        r.setVariable(name, value);

    // The rows are copied: the report may outlive the closing it shows.
    const std::vector<cashdesk::ClosingGameRow> games = closing.games;
    // The row count is fixed here from the copy's size and does not follow later changes to the
    // closing.
    doc->games = std::make_unique<report::FunctionDataSet>(int(games.size()),
                                                           [games](int row, const QString& field) -> QString {
                                                               // An out-of-range row or an unknown field gives an
                                                               // empty string rather than failing; with three
                                                               // games, row 3 returns empty.
                                                               if (row < 0 || row >= int(games.size()))
                                                                   return {};
                                                               const cashdesk::ClosingGameRow& g = games[size_t(row)];
                                                               if (field == QLatin1String("Name"))
                                                                   return g.Dat;
                                                               if (field == QLatin1String("Kol"))
                                                                   return money::FormatQuantity(g.KolTU);
                                                               if (field == QLatin1String("Stoim"))
                                                                   return money::FormatMoney(g.Stoim);
                                                               return {};
                                                           });
    const std::vector<cashdesk::ClosingStaffRow> staff = closing.staff;
    doc->staff = std::make_unique<report::FunctionDataSet>(int(staff.size()),
                                                           [staff](int row, const QString& field) -> QString {
                                                               if (row < 0 || row >= int(staff.size()))
                                                                   return {};
                                                               const cashdesk::ClosingStaffRow& p = staff[size_t(row)];
                                                               if (field == QLatin1String("Naim"))
                                                                   return p.Naim;
                                                               // Kol and Klient are plain integers, while Cena goes
                                                               // through the money format.
                                                               if (field == QLatin1String("Kol"))
                                                                   return QString::number(p.Kol);
                                                               if (field == QLatin1String("Klient"))
                                                                   return QString::number(p.Klient);
                                                               if (field == QLatin1String("Cena"))
                                                                   return money::FormatMoney(p.Cena);
                                                               return {};
                                                           });
    // The report gets plain pointers; ownership stays with doc.
    r.setDataSet(QString::fromLatin1(kGamesSet), doc->games.get());
    r.setDataSet(QString::fromLatin1(kStaffSet), doc->staff.get());
    return doc;
}

report::OutputResult ShowClosingReport(const cashdesk::ClosingReport& closing, const records::Settings& settings,
                                       QString* error)
{
    // doc is destroyed when this function returns, so the data sets exist only during
    // OutputReport.
    std::unique_ptr<ClosingReportDocument> doc = BuildClosingReport(closing, settings);
    report::OutputSettings out;
    // A Print_N of 0 prints; any other value shows the report on screen.
    out.toPrinter = settings.Print_N == 0;
    out.printerName = settings.ReportPrinter;
    out.copies = 1;
    return report::OutputReport(doc->report, out, error);
}

ClosingSheetOutput OutputClosingSheet(const cashdesk::ClosingReport& closing, const records::Settings& settings,
                                      Dialogs& dialogs, const DocumentHandler& open, const QString& documentsFolder)
{
    ClosingSheetOutput out;
    cashdesk::PeriodList list;
    list.reserve(closing.orders.size());
    // Every entry of closing.orders is dereferenced, so none may be null.
    for (const records::AListOplIIgri* o : closing.orders)
        list.push_back(*o);
    const cashdesk::ClosingSheetResult saved
        = cashdesk::SaveClosingSheet(closing.closing, list, settings, closing.copy, documentsFolder);
    out.path = saved.path;
    // Native separators are used only in messages; out.path keeps the form SaveClosingSheet
    // returned.
    const QString where = QDir::toNativeSeparators(saved.path);
    if (!saved.saved) {
        // "Ошибка сохранения данных. Данные не сохранены."
        dialogs.ShowMsg(GetTextN(66) + QLatin1Char('\n') + where + QLatin1Char('\n') + saved.error);
        // Returns with saved, opened and printed all false but with the attempted path filled in.
        return out;
    }
    out.saved = true;

    if (settings.Print_N) {
        // The caller's handler is used when one is given; otherwise the desktop's handler opens
        // the file.
        out.opened = open ? open(saved.path) : OpenWithDesktopHandler(saved.path);
        // No program for spreadsheets on this station: the file is there,
        // and the operator learns where.
        if (!out.opened)
            dialogs.ShowMsg(GetTextN(496) + QLatin1Char('\n') + where);
        return out;
    }

    // The very sheet that was saved.
    report::Report r;
    // The printout is built from saved.sheet, so paper and file match.
    cashdesk::BuildClosingSheetReport(saved.sheet, r);
    r.title = GetTextN(496);
    report::OutputSettings print;
    print.toPrinter = true;
    print.printerName = settings.ReportPrinter;
    print.copies = cashdesk::ClosingSheetCopies(settings);
    // Only a Printed result counts; any other outcome leaves printed false, and no error text is
    // requested.
    out.printed = report::OutputReport(r, print) == report::OutputResult::Printed;
    return out;
}

} // namespace kirvo::ui
