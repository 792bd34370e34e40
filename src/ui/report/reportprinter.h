#pragma once
// The choice of the report and receipt printers (Button_PrinterOtchet,
// Button_PrinterChek).
#include <QString>

class QWidget;

namespace kirvo::ui {

// Opens the print dialog on the printer `name` (on the system default when
// the name is empty or no installed printer has it). Confirmed: the printer
// then chosen; cancelled: `name`, or the default printer's name when `name`
// is empty. The result is what the setting stores (at most 250 characters,
// report::ChosenPrinterSetting).
QString ChoosePrinter(const QString& name, QWidget* parent);

} // namespace kirvo::ui
