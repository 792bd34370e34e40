#pragma once
// The closing report of a cash day in its two forms: the report engine's
// frxReport_ZakitKassi (title, summary, the games band and the staff band)
// on screen or on the report printer, and the closing spreadsheet saved
// under the documents folder, then opened with the desktop's program for
// it or printed through the report engine.
#include "cashdesk/dayclosing.h"
#include "report/render/reportprint.h"
#include "ui/shell/dialogs.h"

#include <QString>
#include <memory>
#include <optional>

namespace kirvo::records {
struct Settings;
}

namespace kirvo::ui {

// The engine's closing report with its two data sets, which live as long
// as it does.
struct ClosingReportDocument {
    report::Report report;
    std::unique_ptr<report::ReportDataSet> games; // frxUserDataSet_ZakitKassi
    std::unique_ptr<report::ReportDataSet> staff; // frxUserDataSet_Rabotn
};

// The layout in use (the template file of EditF_ZK, else the built-in
// one), the report name text 501, the common variables over the closing's
// period, the closing's own variables ("DatZ" replacing the common one) and
// one band row per game and per staff member.
std::unique_ptr<ClosingReportDocument> BuildClosingReport(const cashdesk::ClosingReport& closing,
                                                          const records::Settings& settings);

// Shows the closing report (Print_N) or prints one copy on the report
// printer (Print_Y; the preview with the reason when that fails).
report::OutputResult ShowClosingReport(const cashdesk::ClosingReport& closing, const records::Settings& settings,
                                       QString* error = nullptr);

// What became of the closing spreadsheet.
struct ClosingSheetOutput {
    bool saved = false;
    QString path;
    bool opened = false;  // handed to the desktop's program
    bool printed = false; // the printer took it
};

// Saves the spreadsheet of `closing` in the closings folder under
// `documentsFolder` (empty: the user's documents folder). With Print_N the
// file is handed to `open` (empty: the desktop's handler); without a program
// for it the operator is told where the file is. With Print_Y the sheet is
// printed through the report engine on the report printer with the receipt
// copies setting. A file that cannot be saved is told with the reason.
ClosingSheetOutput OutputClosingSheet(const cashdesk::ClosingReport& closing, const records::Settings& settings,
                                      Dialogs& dialogs, const DocumentHandler& open = {},
                                      const QString& documentsFolder = {});

} // namespace kirvo::ui
