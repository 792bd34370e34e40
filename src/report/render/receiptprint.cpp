/*
 * Produces the receipt of a paid order either on the receipt printer or as a PDF file. Both paths
 * build the same report through FillReceiptReport and differ in how the template is loaded and
 * where the output goes. PrintReceipt hands the report to OutputReport and logs only a printed
 * result. ReceiptToPdf lays the report out itself and exports the prepared pages.
 */
#include "report/render/receiptprint.h"

#include "report/render/reportlayout.h"
#include "report/render/reportrender.h"
#include "report/reportoutput.h"
#include "report/reporttemplate.h"

#include "i18n/texts.h"
#include "records/actionlog.h"
#include "records/history.h"
#include "records/settings.h"

namespace kirvo::report {

namespace {

// Action and table codes recorded in the log when a receipt is printed.
constexpr int kReceiptPrintedAction = 65;
constexpr int kReceiptPrintedTable = 15;

} // namespace

void FillReceiptReport(Report& report, ReceiptDataSet& lines, const records::AListOplIIgri& order,
                       const records::Settings& settings)
{
    report.name = QString::fromLatin1(kReceiptReport);
    report.title = GetTextN(165);
    // The payment day is passed as both ends of the report's period.
    SetCommonReportVariables(report, settings, order.DT_Opl, order.DT_Opl);
    SetReceiptVariables(report, order, settings);
    // Only a pointer to `lines` is kept, which is why it must outlive the report.
    report.setDataSet(QString::fromLatin1(kReceiptDataSet), &lines);
}

OutputResult PrintReceipt(const records::AListOplIIgri& order, const records::Settings& settings, QString* error,
                          const ReceiptPrintHooks& hooks)
{
    Report report;
    LoadReportInUse(QString::fromLatin1(kReceiptReport), report);
    ReceiptDataSet lines(order);
    FillReceiptReport(report, lines, order, settings);
    OutputSettings out;
    out.toPrinter = true;
    out.printerName = settings.ReceiptPrinter;
    // At least one copy: a copies setting of 0 or below still prints once.
    out.copies = std::max(1, int(settings.SpinEdit_KolCopChek));
    const OutputResult r
        = OutputReport(report, out, hooks.previewer ? hooks.previewer : CurrentReportPreviewer(), error);
    // Any other output result is returned without a log entry.
    if (r == OutputResult::Printed) {
        if (hooks.logAction)
            hooks.logAction(kReceiptPrintedAction, kReceiptPrintedTable, order.ID, QString());
        else
            records::LogAction(kReceiptPrintedAction, kReceiptPrintedTable, order.ID);
    }
    return r;
}

bool ReceiptToPdf(const records::AListOplIIgri& order, const records::Settings& settings, const QString& dataFolder,
                  const QString& path, QString* error, QString* templateNote)
{
    Report report;
    TemplateError why;
    // On a template that does not load, the report is reset to a blank one before the built-in
    // layout is loaded, so nothing from the failed load remains.
    if (!LoadReportWithSetting(settings.EditF_Chek, dataFolder, QString::fromLatin1(kReceiptReport), report, &why)) {
        // The setting names a file that does not read: the built-in layout.
        if (templateNote)
            *templateNote = why.toString();
        report = Report();
        LoadBuiltInReport(QString::fromLatin1(kReceiptReport), report);
    }
    ReceiptDataSet lines(order);
    FillReceiptReport(report, lines, order, settings);
    PreparedReport prepared;
    QString layoutError;
    // The layouter's own message is kept after a fixed prefix; ExportPdf below fills `error` by
    // itself.
    if (!PrepareReport(report, &prepared, &layoutError)) {
        if (error)
            *error = QStringLiteral("the receipt could not be laid out: ") + layoutError;
        return false;
    }
    return ExportPdf(prepared, path, error);
}

} // namespace kirvo::report
