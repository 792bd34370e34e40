#pragma once
// The paper receipt of a paid order (frxReport_Chek): laid out from the
// receipt template in use, printed on the receipt printer with the copies
// setting and no dialog (the preview with the reason when printing fails),
// or written to a PDF file (a copy asked for later).
#include "report/render/reportprint.h"
#include "report/reportreceipt.h"

#include <functional>

namespace kirvo::records {
struct AListOplIIgri;
struct Settings;
} // namespace kirvo::records

namespace kirvo::report {

// The receipt report for `order`: its name, its title (text 165 "Чек"), the
// common variables, the receipt's variables and `lines` as its data set.
// The layout is left to the caller. `lines` must outlive the report's use.
void FillReceiptReport(Report& report, ReceiptDataSet& lines, const records::AListOplIIgri& order,
                       const records::Settings& settings);

// Prints the receipt of `order` with the layout in use (the template file of
// the settings, else the built-in one): the receipt printer, the copies
// SpinEdit_KolCopChek, no dialog. When the print fails the preview shows it
// with the reason (through `previewer`, the installed one when unset).
// A printed receipt is logged (action 65, table 15, the order's ID) through
// `logAction` (records::LogAction when unset).
struct ReceiptPrintHooks {
    ReportPreviewer previewer;
    std::function<void(int action, int table, int id, const QString& note)> logAction;
};
OutputResult PrintReceipt(const records::AListOplIIgri& order, const records::Settings& settings,
                          QString* error = nullptr, const ReceiptPrintHooks& hooks = {});

// Writes the receipt of `order` into the PDF file `path`, with the template
// file the settings name (a bare name is a file of `dataFolder`) or the
// built-in layout. `templateNote` (may be null) says when the settings name
// a template file that does not read and the built-in layout was used.
bool ReceiptToPdf(const records::AListOplIIgri& order, const records::Settings& settings, const QString& dataFolder,
                  const QString& path, QString* error = nullptr, QString* templateNote = nullptr);

} // namespace kirvo::report
