/*
 * Turns a Report into a PreparedReport: pages of positioned draw items plus the fonts, images and
 * charts they refer to by index. ReportLayouter owns a State that walks the report's pages band by
 * band. State keeps its position (page definition, band, data row) between calls, so layoutPages
 * can stop once enough sheets are finished and later resume. Each band is first arranged (hidden
 * stretches collapsed, stretched texts grown) and then emitted at the current height of the sheet.
 * A band that overflows opens a new sheet and can bring a repeating header with it. Sub-reports
 * lay out embedded pages in place, at most 8 levels deep.
 */
#include "report/render/reportlayout.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace kirvo::report {

namespace {

constexpr int kMaxSubReportDepth = 8;
// Text items whose text still holds this placeholder are flagged, so the final page count can be
// put in once the layout is complete (as PageText does).
const QString kTotalPages = QStringLiteral("[TotalPages]");

// An object's rectangle relative to the band top, moved by collapsing and stretching, plus its
// expanded text.
struct Placed {
    const ReportObject* object;
    QRectF rect;
    QString text;
};

// Converts the report's alignment into Qt flags; used to measure stretched texts.
int QtFlags(HAlign h, VAlign v, bool wrap)
{
    int f = 0;
    switch (h) {
    case HAlign::Left: f |= Qt::AlignLeft; break;
    case HAlign::Center: f |= Qt::AlignHCenter; break;
    case HAlign::Right: f |= Qt::AlignRight; break;
    case HAlign::Justify: f |= Qt::AlignJustify; break;
    }
    switch (v) {
    case VAlign::Top: f |= Qt::AlignTop; break;
    case VAlign::Center: f |= Qt::AlignVCenter; break;
    case VAlign::Bottom: f |= Qt::AlignBottom; break;
    }
    if (wrap)
        f |= Qt::TextWordWrap;
    return f;
}

// Normalized so that a rectangle with negative width or height still gives its real top and
// bottom.
QRectF Extent(const ReportObject& o)
{
    return o.rect.normalized();
}

} // namespace

struct ReportLayouter::State {
    explicit State(Report& r)
        : report(r)
        , measure(1, 1, QImage::Format_RGB32)
    {
        // A 1×1 image set to 96 dpi (96 / 0.0254 ≈ 3779.5, rounded to 3780 dots per metre), so
        // font metrics do not depend on the screen.
        const int dpm = qRound(96.0 / 0.0254);
        measure.setDotsPerMeterX(dpm);
        measure.setDotsPerMeterY(dpm);
        out.title = r.title.isEmpty() ? r.name : r.title;
    }

    Report& report;
    PreparedReport out;
    QString error;
    QImage measure;
    // Parallel to out.fonts: metrics[i] measures out.fonts[i].
    std::vector<QFontMetricsF> metrics;
    QHash<QString, int> fontIndex;
    QHash<QString, int> imageIndex;
    // The current row of each data set by name, handed to expressions through context().
    QMap<QString, int> rows;

    // Where the layout stands.
    size_t pageDef = 0;
    size_t band = 0;
    int row = 0;
    bool finished = false;
    bool failed = false;

    // The sheet being filled.
    bool sheetOpen = false;
    bool sheetHasContent = false;
    const ReportPage* sheetPage = nullptr;
    double y = 0;
    double bottom = 0;
    // A header band marked to repeat, placed again at the top of each sheet opened while its data
    // band runs.
    const ReportBand* repeatHeader = nullptr;
    // The 1-based number of the current data row; 0 outside data bands.
    int line = 0;
    int depth = 0;

    // The sheet still being filled does not count: 3 pages with one open gives 2.
    int readyPages() const { return int(out.pages.size()) - (sheetOpen ? 1 : 0); }

    Report::Context context() const
    {
        Report::Context c;
        // While a sheet is open, the page count is that sheet's 1-based number.
        c.page = int(out.pages.size());
        c.line = line;
        c.rows = &rows;
        return c;
    }

    // The object's font falls back to the page's and then the report's; equal family, size and
    // style flags share one index, and a size of 0 or below becomes 10 points.
    int fontFor(const ReportFont& objectFont, const ReportPage& page)
    {
        ReportFont f = objectFont.inherit(page.font).inherit(report.font);
        QString family = report.expand(f.family, context()).trimmed();
        if (family.isEmpty())
            family = QStringLiteral("MS Sans Serif");
        const QString key
            = QStringLiteral("%1|%2|%3%4%5").arg(family).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
        auto it = fontIndex.constFind(key);
        if (it != fontIndex.constEnd())
            return it.value();
        QFont font(family);
        font.setPointSizeF(f.size > 0 ? f.size : 10);
        font.setBold(f.bold > 0);
        font.setItalic(f.italic > 0);
        font.setUnderline(f.underline > 0);
        out.fonts.push_back(font);
        metrics.emplace_back(font, &measure);
        const int index = int(out.fonts.size()) - 1;
        fontIndex.insert(key, index);
        return index;
    }

    // Embedded picture data is keyed by the object's address and a file by its resolved path; a
    // failed load is cached as -1 so it is not retried. An empty path returns -1 without caching.
    int imageFor(const ReportObject& o)
    {
        QString key;
        QImage image;
        if (!o.data.isEmpty()) {
            key = QStringLiteral("data:%1").arg(quintptr(&o));
            auto it = imageIndex.constFind(key);
            if (it != imageIndex.constEnd())
                return it.value();
            image = QImage::fromData(o.data);
        } else {
            QString path = report.expand(o.source, context()).trimmed();
            if (path.isEmpty())
                return -1;
            if (QFileInfo(path).isRelative() && !report.folder.isEmpty())
                path = report.folder + QLatin1Char('/') + path;
            key = path;
            auto it = imageIndex.constFind(key);
            if (it != imageIndex.constEnd())
                return it.value();
            image.load(path);
        }
        int index = -1;
        if (!image.isNull()) {
            out.images.push_back(image);
            index = int(out.images.size()) - 1;
        }
        imageIndex.insert(key, index);
        return index;
    }

    void openSheet(const ReportPage& page)
    {
        PreparedPage sheet;
        // Sheet size and positions are millimetres times kPixelsPerMm.
        sheet.size = QSizeF(page.widthMm * kPixelsPerMm, page.heightMm * kPixelsPerMm);
        out.pages.push_back(std::move(sheet));
        sheetOpen = true;
        sheetHasContent = false;
        sheetPage = &page;
        y = page.marginTopMm * kPixelsPerMm;
        bottom = (page.heightMm - page.marginBottomMm) * kPixelsPerMm;
        // The height of every page footer is reserved above the bottom margin.
        for (const ReportBand& b : page.bands)
            if (b.type == BandType::PageFooter)
                bottom -= b.height;
        for (const ReportBand& b : page.bands)
            if (b.type == BandType::PageHeader)
                placeBand(b, page, 0, false);
        // Reset after the page headers, so a sheet holding only headers still takes its first body
        // band even when that band is too tall.
        sheetHasContent = false;
    }

    void finishSheet()
    {
        if (!sheetOpen)
            return;
        // Page footers go into the space reserved for them at the bottom.
        y = bottom;
        for (const ReportBand& b : sheetPage->bands)
            if (b.type == BandType::PageFooter)
                placeBand(b, *sheetPage, 0, false);
        sheetOpen = false;
    }

    // Works out where the visible objects of a band go and how high it is.
    double arrange(const ReportBand& b, const ReportPage& page, std::vector<Placed>& placed,
                   std::vector<const ReportObject*>& subs)
    {
        double height = b.height;
        for (const ReportObject& o : b.objects) {
            if (!o.visible)
                continue;
            // Sub-reports are only collected here; placeBand lays them out after the band.
            if (o.kind == ObjectKind::SubReport) {
                subs.push_back(&o);
                continue;
            }
            Placed p{&o, o.rect, QString()};
            if (o.kind == ObjectKind::Text)
                p.text = report.expand(o.text, context());
            placed.push_back(std::move(p));
        }
        // Each hidden object's vertical span minus the parts covered by shown objects is removed.
        // Objects move up by the removed stretches lying wholly above them. Example: band 100
        // high, hidden 20–40, shown 30–50: 20–30 is removed, objects with top ≥ 30 move up 10, and
        // the height becomes 90.
        if (b.collapse) {
            // Vertical stretches covered only by hidden objects are removed.
            std::vector<std::pair<double, double>> hidden, shown;
            for (const ReportObject& o : b.objects) {
                const QRectF e = Extent(o);
                (o.visible ? shown : hidden).push_back({e.top(), e.bottom()});
            }
            std::vector<std::pair<double, double>> removed;
            for (auto [top, bot] : hidden) {
                // Cut the shown intervals out of [top, bot).
                std::vector<std::pair<double, double>> pieces{{top, bot}};
                for (auto [st, sb] : shown) {
                    std::vector<std::pair<double, double>> next;
                    for (auto [pt, pb] : pieces) {
                        // A piece not overlapping the shown span is kept whole; otherwise only its
                        // parts above and below that span are kept.
                        if (sb <= pt || st >= pb) {
                            next.push_back({pt, pb});
                            continue;
                        }
                        if (st > pt)
                            next.push_back({pt, st});
                        if (sb < pb)
                            next.push_back({sb, pb});
                    }
                    pieces.swap(next);
                }
                removed.insert(removed.end(), pieces.begin(), pieces.end());
            }
            // Merge overlapping removed pieces.
            std::sort(removed.begin(), removed.end());
            std::vector<std::pair<double, double>> merged;
            for (auto r : removed) {
                // Zero-length pieces are dropped.
                if (!merged.empty() && r.first <= merged.back().second)
                    merged.back().second = std::max(merged.back().second, r.second);
                else if (r.second > r.first)
                    merged.push_back(r);
            }
            double total = 0;
            for (auto [t, bt] : merged)
                if (t < b.height)
                    total += std::min(bt, b.height) - t;
            for (Placed& p : placed) {
                double up = 0;
                const double top = p.rect.normalized().top();
                for (auto [t, bt] : merged)
                    if (bt <= top + 1e-9)
                        up += bt - t;
                p.rect.translate(0, -up);
            }
            height = std::max(0.0, height - total);
        }
        // Stretched texts grow; objects below them move down.
        std::vector<std::pair<double, double>> grown; // original bottom, growth
        for (Placed& p : placed) {
            const ReportObject& o = *p.object;
            // Only non-empty expanded texts with stretch set are measured.
            if (o.kind != ObjectKind::Text || !o.stretch || p.text.isEmpty())
                continue;
            const int fi = fontFor(o.font, page);
            // Available width less padding on both sides, at least 1; the 1e6 height leaves the
            // measurement unbounded.
            const double w = std::max(1.0, p.rect.width() - 2 * o.padding);
            const QRectF need = metrics[size_t(fi)].boundingRect(QRectF(0, 0, w, 1e6),
                                                                 QtFlags(o.halign, VAlign::Top, o.wrap), p.text);
            const double h = need.height() + 2 * o.padding;
            // Grows only by more than 0.01, recording the original bottom and the growth.
            if (h > p.rect.height() + 0.01) {
                grown.push_back({p.rect.bottom(), h - p.rect.height()});
                p.rect.setHeight(h);
            }
        }
        if (!grown.empty())
            for (Placed& p : placed) {
                double down = 0;
                // The largest growth among texts ending at or above an object's top is taken, not
                // the sum. Two side-by-side texts growing 5 and 12 move the objects below by 12.
                for (auto [ob, g] : grown)
                    if (ob <= p.rect.normalized().top() + 0.01)
                        down = std::max(down, g);
                p.rect.translate(0, down);
            }
        // After the moves the band reaches at least the lowest object, which can exceed its design
        // height.
        for (const Placed& p : placed)
            height = std::max(height, p.rect.normalized().bottom());
        // Objects set to fill the band are stretched down to its final height.
        for (Placed& p : placed)
            if (p.object->fillBand)
                p.rect.setBottom(height);
        return height;
    }

    void emitObject(const Placed& p, const ReportPage& page, double x0, double y0)
    {
        const ReportObject& o = *p.object;
        const QRectF r = p.rect.translated(x0, y0);
        std::vector<DrawItem>& items = out.pages.back().items;
        // The box is pushed first so it is drawn behind the object's content; lines never get one.
        if (o.kind != ObjectKind::Line && (o.fill || o.frame)) {
            DrawItem box;
            box.kind = DrawItem::Box;
            box.rect = r;
            box.fill = o.fill;
            box.frame = o.frame;
            box.lineWidth = float(o.frameWidth);
            box.color = o.frameColor;
            items.push_back(std::move(box));
        }
        switch (o.kind) {
        case ObjectKind::Text: {
            // An empty text adds no text item, though its box has already been added.
            if (p.text.isEmpty())
                break;
            DrawItem t;
            t.kind = DrawItem::Text;
            t.rect = r;
            t.text = p.text;
            t.font = fontFor(o.font, page);
            t.halign = o.halign;
            t.valign = o.valign;
            t.wrap = o.wrap;
            t.padding = float(o.padding);
            t.color = o.color;
            // Flagged only when both the template and the expanded text hold the placeholder.
            t.totalPages = o.text.contains(kTotalPages) && p.text.contains(kTotalPages);
            items.push_back(std::move(t));
            break;
        }
        case ObjectKind::Line: {
            DrawItem l;
            l.kind = DrawItem::Line;
            l.rect = r;
            l.lineWidth = float(o.frameWidth);
            l.color = o.color;
            items.push_back(std::move(l));
            break;
        }
        case ObjectKind::Picture: {
            const int index = imageFor(o);
            // A picture whose image did not load is left out.
            if (index < 0)
                break;
            DrawItem i;
            i.kind = DrawItem::Image;
            i.rect = r;
            i.index = index;
            i.keepAspect = o.keepAspect;
            items.push_back(std::move(i));
            break;
        }
        case ObjectKind::Chart: {
            ChartData chart;
            chart.title = report.expand(o.title, context());
            chart.barColor = o.barColor;
            // Each row gives a label and a value read through ChartNumber; a missing data set
            // gives an empty chart.
            if (ReportDataSet* set = report.dataSet(o.dataSet)) {
                const int n = set->rowCount();
                for (int i = 0; i < n; ++i) {
                    chart.labels << set->value(i, o.labelField);
                    chart.values << ChartNumber(set->value(i, o.valueField));
                }
            }
            out.charts.push_back(std::move(chart));
            DrawItem c;
            c.kind = DrawItem::Chart;
            c.rect = r;
            c.index = int(out.charts.size()) - 1;
            items.push_back(std::move(c));
            break;
        }
        case ObjectKind::SubReport: break;
        }
    }

    void placeBand(const ReportBand& b, const ReportPage& page, double xOffset, bool allowBreak)
    {
        std::vector<Placed> placed;
        std::vector<const ReportObject*> subs;
        double height = arrange(b, page, placed, subs);
        // A band moves to a new sheet only when breaks are allowed, the sheet already has content,
        // and the band overflows by more than 0.01. The same page definition is used for the new
        // sheet.
        if (allowBreak && sheetHasContent && y + height > bottom + 0.01) {
            const ReportPage& sheetDef = *sheetPage;
            finishSheet();
            openSheet(sheetDef);
            // A data band brings the repeating header along; the header itself never repeats
            // through this path.
            if (repeatHeader && b.type == BandType::Data && repeatHeader != &b)
                placeBand(*repeatHeader, sheetDef, 0, false);
            // Page numbers in the band now name the new page.
            placed.clear();
            subs.clear();
            // Arranged again because expanded texts may depend on the page number.
            height = arrange(b, page, placed, subs);
        }
        const double x0 = sheetPage->marginLeftMm * kPixelsPerMm + xOffset;
        const double top = y;
        for (const Placed& p : placed)
            emitObject(p, page, x0, top);
        y = top + height;
        sheetHasContent = true;
        // The page count before the sub-reports, used to tell whether they moved to another sheet.
        const size_t sheetOfBand = out.pages.size();
        bool first = true;
        for (const ReportObject* sub : subs) {
            if (failed)
                return;
            const ReportPage* embedded = report.findPage(sub->page);
            if (!embedded) {
                fail(QStringLiteral("the page \"%1\" of the subreport \"%2\" is missing").arg(sub->page, sub->name));
                return;
            }
            if (depth >= kMaxSubReportDepth) {
                fail(QStringLiteral("subreports are nested more than %1 deep").arg(kMaxSubReportDepth));
                return;
            }
            // The first sub-report starts where it stands in the band, the
            // others below the one before.
            if (first)
                y = top + sub->rect.y();
            first = false;
            ++depth;
            // Embedded data bands overwrite `line`, so the outer row number is restored
            // afterwards.
            const int savedLine = line;
            flowEmbedded(*embedded, xOffset + sub->rect.x());
            line = savedLine;
            --depth;
        }
        // When the sub-reports stayed on this sheet, the next band starts no higher than this
        // band's bottom. After a break, it starts where they ended.
        if (!subs.empty() && out.pages.size() == sheetOfBand)
            y = std::max(y, top + height);
    }

    // The bands of an embedded page, laid out in place.
    void flowEmbedded(const ReportPage& page, double xOffset)
    {
        for (size_t i = 0; i < page.bands.size(); ++i) {
            const ReportBand& b = page.bands[i];
            if (failed)
                return;
            switch (b.type) {
            case BandType::PageHeader:
            case BandType::PageFooter: break;
            case BandType::Header:
                if (!headsEmptyData(page, i))
                    placeBand(b, page, xOffset, true);
                break;
            case BandType::Data: {
                ReportDataSet* set = report.dataSet(b.dataSet);
                const int n = set ? set->rowCount() : 0;
                for (int r = 0; r < n && !failed; ++r) {
                    // The row is recorded and begun before the band is placed, so its expressions
                    // read this row.
                    rows[b.dataSet] = r;
                    set->beginRow(r);
                    line = r + 1;
                    placeBand(b, page, xOffset, true);
                }
                break;
            }
            default: placeBand(b, page, xOffset, true);
            }
        }
    }

    // A header is left out when the data band it heads has no rows.
    bool headsEmptyData(const ReportPage& page, size_t headerIndex) const
    {
        // Scans forward past header and page header/footer bands to the first data band. Any other
        // band in between, or no data band at all, keeps the header.
        for (size_t i = headerIndex + 1; i < page.bands.size(); ++i) {
            const ReportBand& b = page.bands[i];
            if (b.type == BandType::Data) {
                const ReportDataSet* set = report.dataSet(b.dataSet);
                return !set || set->rowCount() == 0;
            }
            if (b.type != BandType::Header && b.type != BandType::PageHeader && b.type != BandType::PageFooter)
                return false;
        }
        return false;
    }

    void fail(const QString& message)
    {
        // Only the first error is kept.
        if (!failed)
            error = message;
        failed = true;
    }

    // Every sub-report must find its page before anything is laid out.
    bool checkSubReports()
    {
        // Checked once before the first layout call; hidden sub-report objects are not checked.
        for (const ReportPage& page : report.pages)
            for (const ReportBand& b : page.bands)
                for (const ReportObject& o : b.objects)
                    if (o.kind == ObjectKind::SubReport && o.visible && !report.findPage(o.page)) {
                        fail(QStringLiteral("the page \"%1\" of the subreport \"%2\" is missing").arg(o.page, o.name));
                        return false;
                    }
        return true;
    }

    bool checked = false;

    bool run(int pages)
    {
        if (!checked) {
            checked = true;
            if (!checkSubReports())
                return false;
        }
        // The call stops once `pages` more sheets (at least 1) are finished. With none ready and
        // pages = 2 it returns after the second sheet is closed.
        const int target = readyPages() + std::max(1, pages);
        while (!finished && !failed) {
            // Past the last page definition the open sheet is closed and the result marked
            // complete.
            if (pageDef >= report.pages.size()) {
                finishSheet();
                finished = true;
                out.complete = true;
                break;
            }
            const ReportPage& page = report.pages[pageDef];
            // Embedded and hidden pages are skipped here; embedded ones appear only through
            // sub-reports.
            if (page.embedded || !page.visible) {
                ++pageDef;
                band = 0;
                row = 0;
                continue;
            }
            if (!sheetOpen)
                openSheet(page);
            // Each report page ends its own sheet, so the next page definition starts a fresh one.
            if (band >= page.bands.size()) {
                finishSheet();
                ++pageDef;
                band = 0;
                row = 0;
                repeatHeader = nullptr;
                if (readyPages() >= target)
                    return true;
                continue;
            }
            const ReportBand& b = page.bands[band];
            switch (b.type) {
            case BandType::PageHeader:
            case BandType::PageFooter: break;
            case BandType::Header:
                if (!headsEmptyData(page, band)) {
                    placeBand(b, page, 0, true);
                    repeatHeader = b.repeat ? &b : nullptr;
                }
                break;
            case BandType::Data: {
                ReportDataSet* set = report.dataSet(b.dataSet);
                const int n = set ? set->rowCount() : 0;
                while (row < n && !failed) {
                    rows[b.dataSet] = row;
                    set->beginRow(row);
                    line = row + 1;
                    placeBand(b, page, 0, true);
                    ++row;
                    // Returns inside a data band only while rows remain, so the next call resumes
                    // at `row`; after the last row the band ends normally.
                    if (readyPages() >= target && row < n)
                        return !failed;
                }
                row = 0;
                line = 0;
                repeatHeader = nullptr;
                break;
            }
            default: placeBand(b, page, 0, true);
            }
            ++band;
            if (readyPages() >= target)
                return !failed;
        }
        return !failed;
    }
};

ReportLayouter::ReportLayouter(Report& report)
    : s_(std::make_unique<State>(report))
{
}
ReportLayouter::~ReportLayouter() = default;

bool ReportLayouter::layoutPages(int pages)
{
    return s_->run(pages);
}

bool ReportLayouter::done() const
{
    return s_->finished || s_->failed;
}

int ReportLayouter::readyPages() const
{
    // Once finished, no sheet is open and every page counts.
    return s_->finished ? int(s_->out.pages.size()) : s_->readyPages();
}

const QString& ReportLayouter::error() const
{
    return s_->error;
}

const PreparedReport& ReportLayouter::result() const
{
    return s_->out;
}

PreparedReport ReportLayouter::takeResult()
{
    // Moves the result out; the layouter keeps no pages afterwards.
    return std::move(s_->out);
}

// Lays the whole report out in one go; `out` receives whatever was laid out even when the layout
// failed.
bool PrepareReport(Report& report, PreparedReport* out, QString* error)
{
    ReportLayouter layouter(report);
    const bool ok = layouter.layoutAll();
    if (!ok && error)
        *error = layouter.error();
    if (out)
        *out = layouter.takeResult();
    return ok;
}

// The texts of one page joined by newlines, with the placeholder replaced by the final page count;
// an out-of-range page gives an empty string.
QString PageText(const PreparedReport& report, int page)
{
    if (page < 0 || page >= int(report.pages.size()))
        return {};
    QStringList lines;
    const QString total = QString::number(report.pages.size());
    for (const DrawItem& item : report.pages[size_t(page)].items)
        if (item.kind == DrawItem::Text)
            lines << (item.totalPages ? QString(item.text).replace(kTotalPages, total) : item.text);
    return lines.join(QLatin1Char('\n'));
}

double ChartNumber(const QString& text)
{
    // Spaces and no-break spaces are removed, then a leading number with optional sign and a point
    // or comma is read. "1 234,5 р" gives 1234.5; text without a leading number gives 0.
    static const QRegularExpression re(QStringLiteral("^[-+]?\\d+(?:[.,]\\d+)?"));
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00a0));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return 0;
    return m.captured(0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

} // namespace kirvo::report
