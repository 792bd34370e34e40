#pragma once
// Drawing laid-out report pages: onto any painter, into images for the
// preview, into a PDF file and onto a printer chosen by name.
#include "report/render/reportlayout.h"
#include "report/render/reportqueue.h"

#include <QImage>
#include <QString>
#include <functional>

class QPainter;

namespace kirvo::report {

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

// What to print and where: a printer by name with a number of copies, or
// what the print dialog was given.
struct PrintRequest {
    QString printer;     // the queue; empty: the system default
    QString outputFile;  // when set, a PDF file is written instead
    int copies = 1;      // printed as repeated pages of one job
    bool collate = true; // 1 2 3 1 2 3 rather than 1 1 2 2 3 3
    int fromPage = 0;    // first page, from 0
    int toPage = -1;     // last page; -1: the report's last
    bool lastPageFirst = false;
    JobOptions options; // further job options (sides, colour, ...)
};

// The pages a request prints, in printing order (copies included).
QList<int> PrintedPages(const PreparedReport& report, const PrintRequest& request);

// The paper a page of that size (report pixels) asks the printer for: the
// standard size's name in either orientation ("A4" for A4 across), else
// "Custom.WxHmm" with the short side first. A page across is printed
// turned on the sheet, so it keeps its orientation whatever the printer's
// default paper is.
QByteArray MediaName(const QSizeF& pageSize);

// Prints the report: every page at its own size and orientation, as one
// PDF job on the queue. True only when the queue took the job (`jobId`
// gets its number); otherwise `error` gives the reason (no such printer,
// the queue does not accept jobs, the server's own message).
bool PrintReport(const PreparedReport& report, const PrintRequest& request, QString* error = nullptr,
                 int* jobId = nullptr);

// Prints on the printer of that name (the system default when empty)
// without any dialog. False with a reason when there is no such printer or
// the queue did not take the job.
bool PrintPrepared(const PreparedReport& report, const QString& printerName, int copies, QString* error = nullptr);

} // namespace kirvo::report
