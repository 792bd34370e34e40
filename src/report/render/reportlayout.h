#pragma once
// Laying a report out into pages: every band is placed with its variables
// and data set fields filled in, stretched texts measured, hidden objects
// left out, and the page broken where a band no longer fits. The result is a
// list of drawing items per page, in report pixels (1/96 inch) from the
// sheet's top left corner; reportrender.h draws them.
#include "report/report.h"

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <vector>

namespace kirvo::report {

// The bars of one chart.
struct ChartData {
    QString title;
    QStringList labels;
    QList<double> values;
    uint32_t barColor = 0xff3b6eb5;
};

struct DrawItem {
    enum Kind : uint8_t { Text, Box, Line, Image, Chart };
    Kind kind = Text;
    uint8_t frame = FrameNone; // Box: the sides to draw
    bool totalPages = false;   // Text: holds [TotalPages]
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = true;
    bool keepAspect = true; // Image
    float padding = 0;
    float lineWidth = 1;         // Box frame and Line
    int font = -1;               // Text: index into PreparedReport::fonts
    int index = -1;              // Image / Chart: index into images / charts
    uint32_t color = 0xff000000; // text, line or frame colour
    uint32_t fill = 0;           // Box background
    QRectF rect;                 // Line: from top left to bottom right
    QString text;
};

struct PreparedPage {
    QSizeF size; // report pixels
    std::vector<DrawItem> items;
};

struct PreparedReport {
    QString title;
    std::vector<PreparedPage> pages;
    std::vector<QFont> fonts; // point sizes, for a 96-dpi surface
    std::vector<QImage> images;
    std::vector<ChartData> charts;
    bool complete = false; // every page is laid out
};

// Report pixels per millimetre.
constexpr double kPixelsPerMm = 96.0 / 25.4;

// Lays a report out page by page, so that a preview can show the first
// pages before the whole report is done. The report and its data sets must
// stay alive and unchanged until the layout is complete.
class ReportLayouter {
public:
    explicit ReportLayouter(Report& report);
    ~ReportLayouter();
    ReportLayouter(const ReportLayouter&) = delete;
    ReportLayouter& operator=(const ReportLayouter&) = delete;

    // Lays out at least `pages` more pages (or up to the end). False on an
    // error in the layout (error() tells it); the pages so far stay.
    bool layoutPages(int pages);
    bool layoutAll() { return layoutPages(1 << 30); }
    bool done() const;
    // Pages that are finished (the last one may still be filling).
    int readyPages() const;
    const QString& error() const;

    const PreparedReport& result() const;
    PreparedReport takeResult();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The whole layout in one go; false with `error` on a layout error.
bool PrepareReport(Report& report, PreparedReport* out, QString* error = nullptr);

// The text of a page's items with [TotalPages] filled in (for tests and
// tools): every text item in drawing order, one per line.
QString PageText(const PreparedReport& report, int page);

// Reads a number from a data set field for a chart: point or comma as the
// decimal mark, blanks and a trailing currency ignored; 0 when none.
double ChartNumber(const QString& text);

} // namespace kirvo::report
