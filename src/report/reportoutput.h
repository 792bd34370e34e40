#pragma once
// What every report of the program shares: the common variables, the
// preview that the window side supplies and the printer setting. Laying a
// report out and printing it is in the render library (report/render/).
#include "report/report.h"

#include <QStringList>
#include <functional>

namespace kirvo::records {
struct Settings;
}

namespace kirvo::report {

// Shows a report in the preview window; the window side installs it (the
// preview lays the report out itself, so the report and its data sets must
// live until it returns). `printError` is empty for a report that was asked
// for on screen, else why it was not printed (the preview says so). Without
// one a preview does nothing.
using ReportPreviewer = std::function<void(Report& report, const QString& printError)>;
void SetReportPreviewer(ReportPreviewer previewer);
const ReportPreviewer& CurrentReportPreviewer();
// Shows the report with the installed previewer; false when there is none.
bool PreviewReport(Report& report);

// What choosing a printer stores (the report and receipt printer
// settings): the printer chosen in the dialog when it was confirmed; else
// the name given, or the default printer's name when none was given; at
// most 250 characters, the setting's size.
QString ChosenPrinterSetting(const QString& given, bool confirmed, const QString& chosen,
                             const QString& defaultPrinter);

// The name of the report font: entry `index` of the installed font
// families, or "MS Sans Serif" when the index names none.
QString ReportFontName(int index, const QStringList& families);

// The installed font families that the report font setting indexes. The
// font database needs a screen, so the render library installs them
// (InstallReportFontFamilies); without them every report gets
// "MS Sans Serif".
using ReportFontFamilies = std::function<QStringList()>;
void SetReportFontFamilies(ReportFontFamilies families);

// Sets the variables every report receives (the establishment, signatures,
// dates, "Zakr" = the report's title, "DatZ" = the period, the currency,
// the report font and the column titles from the text table). `now` is the
// server time, `localNow` the local clock (the time in "dattimm").
void SetCommonReportVariables(Report& report, const records::Settings& settings, double periodStart, double periodEnd,
                              double now, double localNow);
// The same with the clocks of the program.
void SetCommonReportVariables(Report& report, const records::Settings& settings, double periodStart, double periodEnd);

} // namespace kirvo::report
