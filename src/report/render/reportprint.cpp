/*
 * Sends a report to the screen or to a named printer. The screen path hands the report to the
 * previewer as it is. The printer path lays it out with PrepareReport and prints it with
 * PrintPrepared; on any failure it shows the previewer with the reason.
 */
#include "report/render/reportprint.h"

#include "report/render/reportlayout.h"
#include "report/render/reportrender.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace kirvo::report {

OutputResult OutputReport(Report& report, const OutputSettings& settings, QString* error)
{
    return OutputReport(report, settings, CurrentReportPreviewer(), error);
}

OutputResult OutputReport(Report& report, const OutputSettings& settings, const ReportPreviewer& previewer,
                          QString* error)
{
    if (!settings.toPrinter) {
        if (!previewer) {
            if (error)
                *error = QStringLiteral("there is no preview window");
            return OutputResult::Failed;
        }
        // An empty reason is passed here, unlike the fallback below, which passes why printing
        // failed.
        previewer(report, QString());
        return OutputResult::Previewed;
    }
    PreparedReport prepared;
    QString why;
    if (PrepareReport(report, &prepared, &why)) {
        if (PrintPrepared(prepared, settings.printerName, settings.copies, &why))
            return OutputResult::Printed;
    } else {
        // The prefix sets a layout failure apart from a printer failure, whose text comes from
        // PrintPrepared unchanged.
        why = QStringLiteral("the report could not be laid out: ") + why;
    }
    if (error)
        *error = why;
    if (!previewer)
        return OutputResult::Failed;
    previewer(report, why);
    return OutputResult::PrintFailed;
}

void InstallReportFontFamilies()
{
    // The lambda runs at each later call rather than now, so the GUI check is made then.
    SetReportFontFamilies([] {
        // The font database needs the GUI application.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return QStringList();
        return QFontDatabase::families();
    });
}

} // namespace kirvo::report
