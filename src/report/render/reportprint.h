#pragma once
// The output step of every report: the preview on screen, or laid out and
// printed on a printer by name, falling back to the preview with the reason.
#include "report/reportoutput.h"

namespace kirvo::report {

struct OutputSettings {
    bool toPrinter = false; // Print_Y down; Print_N (screen) is the default
    QString printerName;    // empty: the system default
    int copies = 1;
};

enum class OutputResult {
    Previewed,
    Printed,     // the printer's queue took the job
    PrintFailed, // not printed (error says why); the preview was shown instead
    Failed,      // not printed and no preview to show it in (error says why)
};

// The screen: the preview. The printer: laid out and printed by name with
// no dialog; when that fails for any reason (the layout, no such printer, a
// queue that refuses the job), the preview is shown instead with the
// reason.
OutputResult OutputReport(Report& report, const OutputSettings& settings, QString* error = nullptr);
// The same with a given previewer (tests).
OutputResult OutputReport(Report& report, const OutputSettings& settings, const ReportPreviewer& previewer,
                          QString* error);

// Gives the common report variables the installed font families (the
// report font setting is an index into them), once a GUI application
// exists; without one the report font stays "MS Sans Serif".
void InstallReportFontFamilies();

} // namespace kirvo::report
