#include "ui/report/reportprinter.h"

#include "report/reportoutput.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kirvo::ui {

QString ChoosePrinter(const QString& name, QWidget* parent)
{
    QPrinter printer;
    if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name))
        printer.setPrinterName(name);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ChoosePrinterDialog"));
    // The setting names a printer; printing into a file is no choice here.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    return report::ChosenPrinterSetting(name, confirmed, printer.printerName(), QPrinterInfo::defaultPrinterName());
}

} // namespace kirvo::ui
