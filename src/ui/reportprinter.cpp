/*
 * Opens the print dialog on a stored printer name and returns the name to store: the confirmed
 * printer, or else the old name, or the system default when it was empty.
 */
#include "reportprinter.h"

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
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    QString result;
    if (dialog.exec() == QDialog::Accepted)
        result = printer.printerName();
    else
        result = name.isEmpty() ? QPrinterInfo::defaultPrinterName() : name;
    // Cut to 250 characters.
    return result.left(250);
}

} // namespace kirvo::ui
