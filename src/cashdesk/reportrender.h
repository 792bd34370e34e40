#pragma once
// Drawing laid-out report pages: onto any painter, into images for the
// preview, into a PDF file and onto a printer chosen by name.
#include "cashdesk/reportlayout.h"

#include <QImage>
#include <QString>
#include <functional>

class QPainter;

namespace kirvo::cashdesk {

// Draws one chart into a rectangle given in device pixels. The program puts
// in a painter made with Qt Charts (ui); the plain one draws simple bars.
using ChartPainter = std::function<void(QPainter& painter, const QRectF& rect, const ChartData& chart)>;
void SetChartPainter(ChartPainter painter);
void PaintPlainChart(QPainter& painter, const QRectF& rect, const ChartData& chart);

// Draws page `page` with its top left corner at the painter's origin;
// `scale` is device pixels per report pixel and `deviceDpi` the painter
// device's resolution (fonts are given in points). `totalPages` fills
// [TotalPages] (the known page count while a layout is still going on).
void PaintPage(QPainter& painter, const PreparedReport& report, int page, double deviceDpi, int totalPages = -1);

// The page as an image at `zoom` (1 = 96 dpi), on white.
QImage RenderPageImage(const PreparedReport& report, int page, double zoom);

// Writes every page into a PDF file (written whole or not at all).
bool ExportPdf(const PreparedReport& report, const QString& path, QString* error = nullptr);

// Prints on the printer of that name (the system default when empty)
// without any dialog. False with a reason when there is no such printer or
// printing fails.
bool PrintPrepared(const PreparedReport& report, const QString& printerName, int copies, QString* error = nullptr);

} // namespace kirvo::cashdesk
