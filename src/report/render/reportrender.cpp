/*
 * Draws prepared report pages with a QPainter, and every output is built on that one routine.
 * PaintPage scales report pixels to the device's resolution and draws each item. RenderPageImage
 * paints a page onto an image for the preview, and WritePdf paints chosen pages into a QPdfWriter
 * at 600 dpi. ExportPdf and PrintReport both go through WritePdf, the latter into a file or into
 * memory that is then sent to a print queue. Charts use a replaceable painter held in one
 * process-wide slot, or plain bars when it is empty.
 */
#include "report/render/reportrender.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

namespace kirvo::report {

namespace {

ChartPainter& CurrentChartPainter()
{
    // A single painter for the whole process, empty until SetChartPainter sets one.
    static ChartPainter painter;
    return painter;
}

QColor Argb(uint32_t c)
{
    return QColor::fromRgba(c);
}

int TextFlags(const DrawItem& item)
{
    int f = 0;
    switch (item.halign) {
    case HAlign::Left: f |= Qt::AlignLeft; break;
    case HAlign::Center: f |= Qt::AlignHCenter; break;
    case HAlign::Right: f |= Qt::AlignRight; break;
    case HAlign::Justify: f |= Qt::AlignJustify; break;
    }
    switch (item.valign) {
    case VAlign::Top: f |= Qt::AlignTop; break;
    case VAlign::Center: f |= Qt::AlignVCenter; break;
    case VAlign::Bottom: f |= Qt::AlignBottom; break;
    }
    if (item.wrap)
        f |= Qt::TextWordWrap;
    return f;
}

// Paints the pages `pages` of the report, each at its own size, onto a
// device whose painting has begun on a first page of pages[0]'s size.
bool PaintPages(QPainter& painter, QPagedPaintDevice& device, const PreparedReport& report, const QList<int>& pages,
                QString* error)
{
    // The device's own resolution drives PaintPage's scale: at the writer's 600 dpi, one report
    // pixel becomes 6.25 device pixels.
    const double dpi = device.logicalDpiY();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const int page = pages[i];
        // The caller sets the first page's size before painting begins, so only later pages set
        // theirs and then start a new page. This lets one document mix sizes and orientations.
        if (i > 0) {
            device.setPageSize(QPageSize(report.pages[size_t(page)].size / kPixelsPerMm, QPageSize::Millimeter));
            if (!device.newPage()) {
                if (error)
                    *error = QStringLiteral("a new page could not be started");
                return false;
            }
        }
        // The full page count is passed even when only some pages are printed, so [TotalPages]
        // shows the report's total.
        PaintPage(painter, report, page, dpi, int(report.pages.size()));
    }
    return true;
}

// The pages as one PDF document written to `device`.
bool WritePdf(QIODevice& device, const PreparedReport& report, const QList<int>& pages, QString* error)
{
    if (pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("the report has no page");
        return false;
    }
    QPdfWriter writer(&device);
    writer.setResolution(600);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Kirvo 2.17"));
    // Zero margins put the painter's origin at the sheet's corner, as the report's coordinates
    // expect. For example, 794 × 1123 report pixels is about 210 × 297 mm.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(report.pages[size_t(pages[0])].size / kPixelsPerMm, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("the PDF could not be started");
        return false;
    }
    const bool ok = PaintPages(painter, writer, report, pages, error);
    painter.end();
    return ok;
}

QList<int> AllPages(const PreparedReport& report)
{
    QList<int> pages;
    for (int i = 0; i < int(report.pages.size()); ++i)
        pages.append(i);
    return pages;
}

} // namespace

void SetChartPainter(ChartPainter painter)
{
    CurrentChartPainter() = std::move(painter);
}

void PaintPlainChart(QPainter& painter, const QRectF& rect, const ChartData& chart)
{
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(rect);
    QFont font = painter.font();
    // Every measure is in units of a fortieth of the height: a 3-unit title strip, and a plot
    // inset 2 units at the sides, 4 at the top and 6 at the bottom for labels. The font is 1.5
    // units but never below 6 pixels.
    const double unit = rect.height() / 40;
    font.setPixelSize(std::max(6, int(unit * 1.5)));
    painter.setFont(font);
    const QRectF titleRect(rect.left(), rect.top(), rect.width(), unit * 3);
    painter.drawText(titleRect, Qt::AlignCenter, chart.title);
    const QRectF plot = rect.adjusted(unit * 2, unit * 4, -unit * 2, -unit * 6);
    // Both ends start at 0, so the axis always includes zero, even when all values share a sign.
    double top = 0, low = 0;
    for (double v : chart.values) {
        top = std::max(top, v);
        low = std::min(low, v);
    }
    const qsizetype n = chart.values.size();
    // With no values, or all of them zero, there is no range to scale by, so only the frame and
    // title are drawn.
    if (n > 0 && top > low) {
        // Zero sits -low/(top-low) of the way up: values -10 and 30 span 40, so zero is a quarter
        // up. The 30 bar rises three quarters of the height and the -10 bar hangs one quarter
        // down.
        const double zeroY = plot.bottom() - (0 - low) / (top - low) * plot.height();
        const double slot = plot.width() / double(n);
        for (qsizetype i = 0; i < n; ++i) {
            const double v = chart.values[i];
            const double h = v / (top - low) * plot.height();
            // A negative h puts the bar's top at the zero line, with height |h|; each bar fills
            // the middle 70% of its slot.
            const QRectF bar(plot.left() + slot * (i + 0.15), std::min(zeroY, zeroY - h), slot * 0.7, std::abs(h));
            painter.fillRect(bar, Argb(chart.barColor));
            // Labels are drawn only when a slot is wider than two units; a value without a label
            // gets an empty one.
            if (slot > unit * 2) {
                const QRectF label(plot.left() + slot * i, plot.bottom() + unit * 0.5, slot, unit * 5);
                painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, chart.labels.value(i));
            }
        }
        painter.drawLine(QPointF(plot.left(), zeroY), QPointF(plot.right(), zeroY));
    }
    painter.restore();
}

void PaintPage(QPainter& painter, const PreparedReport& report, int page, double deviceDpi, int totalPages)
{
    if (page < 0 || page >= int(report.pages.size()))
        return;
    // Report pixels are 1/96 inch, so s is device pixels per report pixel: 1 on a 96-dpi image,
    // 6.25 in the 600-dpi PDF.
    const double s = deviceDpi / 96.0;
    auto map = [s](const QRectF& r) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); };
    // A negative totalPages falls back to the number of pages prepared so far.
    const QString total = QString::number(totalPages >= 0 ? totalPages : int(report.pages.size()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const DrawItem& item : report.pages[size_t(page)].items) {
        switch (item.kind) {
        case DrawItem::Box: {
            const QRectF r = map(item.rect);
            if (item.fill)
                painter.fillRect(r, Argb(item.fill));
            if (item.frame) {
                // Square caps make adjoining sides meet at the corners; a zero fill above is fully
                // transparent and is skipped.
                painter.setPen(QPen(Argb(item.color), std::max(0.0, item.lineWidth * s), Qt::SolidLine, Qt::SquareCap));
                if (item.frame & FrameLeft)
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (item.frame & FrameTop)
                    painter.drawLine(r.topLeft(), r.topRight());
                if (item.frame & FrameRight)
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (item.frame & FrameBottom)
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            break;
        }
        case DrawItem::Text: {
            if (item.font < 0 || item.font >= int(report.fonts.size()))
                break;
            painter.setFont(report.fonts[size_t(item.font)]);
            painter.setPen(Argb(item.color));
            // Padding is taken off all four sides in report pixels before scaling, so it grows
            // with the device like everything else.
            const QRectF r = map(item.rect.adjusted(item.padding, item.padding, -item.padding, -item.padding));
            const QString text
                = item.totalPages ? QString(item.text).replace(QLatin1String("[TotalPages]"), total) : item.text;
            painter.drawText(r, TextFlags(item), text);
            break;
        }
        case DrawItem::Line:
            painter.setPen(QPen(Argb(item.color), std::max(0.0, item.lineWidth * s)));
            // A line runs from the rect's top left to its bottom right, so a zero width or height
            // gives a vertical or horizontal line.
            painter.drawLine(QPointF(item.rect.left() * s, item.rect.top() * s),
                             QPointF(item.rect.right() * s, item.rect.bottom() * s));
            break;
        case DrawItem::Image: {
            if (item.index < 0 || item.index >= int(report.images.size()))
                break;
            const QImage& image = report.images[size_t(item.index)];
            QRectF r = map(item.rect);
            // The image is scaled to the largest size that fits without distortion and is centred;
            // a null image keeps the full box.
            if (item.keepAspect && !image.isNull()) {
                QSizeF fit = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                r = QRectF(r.center().x() - fit.width() / 2, r.center().y() - fit.height() / 2, fit.width(),
                           fit.height());
            }
            painter.drawImage(r, image);
            break;
        }
        case DrawItem::Chart: {
            if (item.index < 0 || item.index >= int(report.charts.size()))
                break;
            const ChartData& chart = report.charts[size_t(item.index)];
            const ChartPainter& custom = CurrentChartPainter();
            if (custom)
                custom(painter, map(item.rect), chart);
            else
                PaintPlainChart(painter, map(item.rect), chart);
            break;
        }
        }
    }
    painter.restore();
}

QImage RenderPageImage(const PreparedReport& report, int page, double zoom)
{
    if (page < 0 || page >= int(report.pages.size()))
        return {};
    // A page of 794 × 1123 report pixels at zoom 1.5 becomes 1191 × 1685 image pixels, and never
    // less than 1 × 1.
    const QSizeF size = report.pages[size_t(page)].size * zoom;
    QImage image(std::max(1, qRound(size.width())), std::max(1, qRound(size.height())), QImage::Format_RGB32);
    // 96 × zoom dpi in dots per metre (3780 at zoom 1), the same resolution passed to PaintPage.
    const int dpm = qRound(96.0 * zoom / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, report, page, 96.0 * zoom);
    return image;
}

bool ExportPdf(const PreparedReport& report, const QString& path, QString* error)
{
    if (report.pages.empty()) {
        if (error)
            *error = QStringLiteral("the report has no page");
        return false;
    }
    // QSaveFile replaces the target only on commit, so a failed export leaves any existing file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!WritePdf(file, report, AllPages(report), error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.flush() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QList<int> PrintedPages(const PreparedReport& report, const PrintRequest& request)
{
    // With no pages, last is -1 and the range is empty; a range that ends before it begins is
    // empty too.
    const int last = int(report.pages.size()) - 1;
    const int from = std::clamp(request.fromPage, 0, std::max(0, last));
    const int to = request.toPage < 0 ? last : std::min(request.toPage, last);
    QList<int> one;
    for (int i = from; i <= to; ++i)
        one.append(i);
    // Reversed before copies are made: 3 pages and 2 copies, last page first, give 2 1 0 2 1 0
    // collated, or 2 2 1 1 0 0 uncollated.
    if (request.lastPageFirst)
        std::reverse(one.begin(), one.end());
    // Copies are clamped to 1–100 and become repeated pages in one document, not a job option.
    const int copies = std::clamp(request.copies, 1, 100);
    QList<int> pages;
    if (request.collate) {
        for (int c = 0; c < copies; ++c)
            pages += one;
    } else {
        for (int p : one)
            for (int c = 0; c < copies; ++c)
                pages.append(p);
    }
    return pages;
}

QByteArray MediaName(const QSizeF& pageSize)
{
    const QSizeF mm = pageSize / kPixelsPerMm;
    const QPageSize size(mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
    if (size.id() != QPageSize::Custom)
        return size.key().toLatin1();
    // Otherwise the short side comes first, each rounded to a tenth of a millimetre: a 150 × 100
    // mm page gives "Custom.100x150mm".
    const double shortSide = std::min(mm.width(), mm.height());
    const double longSide = std::max(mm.width(), mm.height());
    return QStringLiteral("Custom.%1x%2mm")
        .arg(qRound(shortSide * 10) / 10.0)
        .arg(qRound(longSide * 10) / 10.0)
        .toLatin1();
}

bool PrintReport(const PreparedReport& report, const PrintRequest& request, QString* error, int* jobId)
{
    if (jobId)
        *jobId = 0;
    const QList<int> pages = PrintedPages(report, request);
    if (report.pages.empty() || pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("the report has no page");
        return false;
    }
    // With an output file, the same PDF goes to disk instead of a queue, and the job number stays
    // 0.
    if (!request.outputFile.isEmpty()) {
        QSaveFile file(request.outputFile);
        if (!file.open(QIODevice::WriteOnly)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        if (!WritePdf(file, report, pages, error)) {
            file.cancelWriting();
            return false;
        }
        if (!file.flush() || !file.commit()) {
            if (error)
                *error = file.errorString();
            return false;
        }
        return true;
    }
    // The queue is looked up first: no document is made for a printer that
    // is not there.
    if (ResolvePrintQueue(request.printer, error).isEmpty())
        return false;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    if (!WritePdf(pdf, report, pages, error))
        return false;
    pdf.close();
    JobOptions options;
    // The paper comes from the first printed page. The request's options follow it, so a "media"
    // among them replaces this one in SubmitPdfJob.
    options.append({"media", MediaName(report.pages[size_t(pages[0])].size)});
    options += request.options;
    const int job = SubmitPdfJob(request.printer, report.title, pdf.data(), options, error);
    if (jobId)
        *jobId = job;
    return job > 0;
}

// Everything but printer and copies keeps PrintRequest's defaults: all pages, collated, no output
// file.
bool PrintPrepared(const PreparedReport& report, const QString& printerName, int copies, QString* error)
{
    PrintRequest request;
    request.printer = printerName;
    request.copies = copies;
    return PrintReport(report, request, error);
}

} // namespace kirvo::report
