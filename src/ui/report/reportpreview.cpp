/*
 * Shows a laid-out report page by page with paging, zoom, printing and PDF export, and registers
 * itself as the report engine's previewer. The constructor lays out the first page at once; a
 * zero-interval timer then calls continueLayout, which lays out twenty pages per tick so the
 * window stays responsive. refresh renders the current page at the effective zoom into a label
 * inside a scroll area. Going to the last page, printing and PDF export each call finishLayout
 * first, because they need every page.
 */
#include "ui/report/reportpreview.h"

#include "i18n/texts.h"
#include "report/render/reportprint.h"
#include "report/render/reportrender.h"
#include "report/reportoutput.h"
#include "ui/report/reportcharts.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kirvo::ui {

using namespace kirvo::report;

namespace {

// Pages laid out per step while the window is open.
constexpr int kPagesPerStep = 20;

// "Не напечатано: " and the printer's reason.
QString NotPrinted(const QString& reason)
{
    return GetTextOr(749, "Не напечатано") + QStringLiteral(": ") + reason;
}

} // namespace

void InstallReportWindows()
{
    InstallChartPainter();
    InstallReportFontFamilies();
    // Each preview request opens a modal preview over the active window; a non-empty print error
    // is shown as a notice at the top.
    SetReportPreviewer([](Report& report, const QString& printError) {
        ReportPreview preview(report, QApplication::activeWindow(), printError);
        preview.exec();
    });
}

ReportPreview::ReportPreview(Report& report, QWidget* parent, const QString& printError)
    : QDialog(parent)
    , layouter_(std::make_unique<ReportLayouter>(report))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report.title.isEmpty() ? report.name : report.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 1000);

    auto* bar = new QHBoxLayout;
    // This helper makes an auto-raised tool button with a standard icon and a tooltip, and appends
    // it to the toolbar.
    auto tool = [this, bar](const char* name, QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    auto* first = tool("Button_First", QStyle::SP_MediaSkipBackward, GetTextOr(741, "Первая страница"));
    auto* prev = tool("Button_Prev", QStyle::SP_MediaSeekBackward, GetTextOr(742, "Предыдущая страница"));
    pageSpin_ = new QSpinBox(this);
    pageSpin_->setObjectName(QStringLiteral("SpinEdit_Page"));
    // The range starts at 1..1 and grows as pages are laid out.
    pageSpin_->setRange(1, 1);
    bar->addWidget(pageSpin_);
    pageTotal_ = new QLabel(this);
    bar->addWidget(pageTotal_);
    auto* next = tool("Button_Next", QStyle::SP_MediaSeekForward, GetTextOr(743, "Следующая страница"));
    auto* last = tool("Button_Last", QStyle::SP_MediaSkipForward, GetTextOr(744, "Последняя страница"));
    bar->addSpacing(16);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("ComboBox_Zoom"));
    // The item data holds the zoom mode: 0 fits the width, -1 fits the whole page, and a positive
    // value is a fixed factor such as 1.5 for 150 %.
    zoomBox_->addItem(GetTextOr(745, "По ширине"), 0.0);
    zoomBox_->addItem(GetTextOr(746, "Страница целиком"), -1.0);
    for (int z : {50, 75, 100, 150, 200, 300})
        zoomBox_->addItem(QStringLiteral("%1 %").arg(z), z / 100.0);
    bar->addWidget(zoomBox_);
    bar->addStretch(1);
    auto* print = new QPushButton(GetTextOr(747, "Печать"), this);
    print->setObjectName(QStringLiteral("Button_Print"));
    auto* pdf = new QPushButton(QStringLiteral("PDF"), this);
    pdf->setObjectName(QStringLiteral("Button_Pdf"));
    auto* close = new QPushButton(GetTextOr(748, "Закрыть"), this);
    close->setObjectName(QStringLiteral("Button_Close"));
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addWidget(close);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("PageView"));
    scroll_->setWidget(pageView_);
    scroll_->setWidgetResizable(false);
    // The filter sees the viewport's resizes so that the fitted zooms can be recomputed.
    scroll_->viewport()->installEventFilter(this);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("Label_PrintError"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    notice_->setVisible(!printError.isEmpty());
    if (!printError.isEmpty())
        notice_->setText(NotPrinted(printError));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(notice_);
    layout->addWidget(scroll_, 1);

    connect(first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(prev, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last, &QToolButton::clicked, this, [this] {
        // The last page is unknown until every page is laid out.
        finishLayout();
        showPage(pageCount() - 1);
    });
    connect(pageSpin_, &QSpinBox::valueChanged, this, [this](int v) {
        // The check skips a redraw when the spin box already shows the current page.
        if (v - 1 != page_)
            showPage(v - 1);
    });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });
    connect(print, &QPushButton::clicked, this, &ReportPreview::printWithDialog);
    connect(pdf, &QPushButton::clicked, this, &ReportPreview::saveWithDialog);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, [this] { showPage(page_ + 1); });
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, [this] { showPage(page_ - 1); });
    // Zooming in or out starts from the effective factor, so a fitted zoom becomes a fixed one.
    // For example, a fitted 0.8 becomes 1.0.
    new QShortcut(QKeySequence::ZoomIn, this, [this] { setZoom(effectiveZoom() * 1.25); });
    new QShortcut(QKeySequence::ZoomOut, this, [this] { setZoom(effectiveZoom() / 1.25); });

    // The first page now, the rest a step at a time.
    layouter_->layoutPages(1);
    timer_ = new QTimer(this);
    // An interval of 0 fires whenever the event loop is idle, so layout proceeds between user
    // events.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &ReportPreview::continueLayout);
    if (!layouter_->done())
        timer_->start();
    refresh();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    return layouter_->readyPages();
}

bool ReportPreview::layoutDone() const
{
    return layouter_->done();
}

const PreparedReport& ReportPreview::prepared() const
{
    return layouter_->result();
}

QString ReportPreview::layoutError() const
{
    return layouter_->error();
}

void ReportPreview::continueLayout()
{
    // When this is called from finishLayout, layout is already done; wasDone is then true, no
    // refresh happens here, and finishLayout refreshes itself.
    const bool wasDone = layouter_->done();
    layouter_->layoutPages(kPagesPerStep);
    if (layouter_->done()) {
        timer_->stop();
        // The page on show may count the pages ([TotalPages]).
        if (!wasDone)
            refresh();
    }
    const int n = std::max(1, pageCount());
    pageSpin_->setMaximum(n);
    // The ellipsis marks a page total that may still grow.
    pageTotal_->setText(layouter_->done() ? QStringLiteral("/ %1").arg(n) : QStringLiteral("/ %1 …").arg(n));
}

bool ReportPreview::finishLayout()
{
    // The result is kept before the timer stops and the counts update, so callers learn whether
    // layout succeeded.
    const bool ok = layouter_->layoutAll();
    timer_->stop();
    continueLayout();
    refresh();
    return ok;
}

double ReportPreview::effectiveZoom() const
{
    const PreparedReport& p = prepared();
    // A fixed zoom is used as it stands; with no pages a fitted zoom falls back to 1.0.
    if (zoom_ > 0 || p.pages.empty())
        return zoom_ > 0 ? zoom_ : 1.0;
    // The page index is clamped because the fit is measured on the current page, whose size may
    // differ from other pages.
    const QSizeF size = p.pages[size_t(std::clamp(page_, 0, int(p.pages.size()) - 1))].size;
    QSize room = scroll_->viewport()->size() - QSize(24, 24);
    if (room.width() < 100 || room.height() < 100)
        room = QSize(860, 900); // before the window is laid out
    const double byWidth = room.width() / size.width();
    if (zoom_ == 0)
        return std::max(0.1, byWidth);
    // The whole-page mode takes the smaller of the two fits. For example, a page of 800 x 1100 in
    // a room of 860 x 900 gives a width fit of 1.075 and a height fit of 0.818, so 0.818.
    return std::max(0.1, std::min(byWidth, room.height() / size.height()));
}

void ReportPreview::showPage(int page)
{
    const int n = pageCount();
    // With no pages, refresh shows the layout error instead of a page.
    if (n == 0) {
        refresh();
        return;
    }
    // Out-of-range requests, such as Page Up on the first page, stop at the first or last ready
    // page.
    page_ = std::clamp(page, 0, n - 1);
    refresh();
}

void ReportPreview::setZoom(double zoom)
{
    // Fixed factors are kept between 0.1 and 8, so 10 becomes 8; zero and negative values pass
    // through as fit modes.
    zoom_ = zoom > 0 ? std::clamp(zoom, 0.1, 8.0) : zoom;
    refresh();
}

void ReportPreview::refresh()
{
    const int n = pageCount();
    // Signals are blocked so that setValue does not re-enter showPage through valueChanged.
    pageSpin_->blockSignals(true);
    pageSpin_->setMaximum(std::max(1, n));
    pageSpin_->setValue(page_ + 1);
    pageSpin_->blockSignals(false);
    pageTotal_->setText(layouter_->done() ? QStringLiteral("/ %1").arg(n) : QStringLiteral("/ %1 …").arg(n));
    if (n == 0) {
        pageView_->setText(layouter_->error());
        pageView_->adjustSize();
        return;
    }
    // The page is rendered at the zoom times the device pixel ratio and then tagged with that
    // ratio, so on a 2x screen it is drawn with twice the pixels but at the same on-screen size.
    const double z = effectiveZoom() * devicePixelRatioF();
    QImage image = RenderPageImage(prepared(), page_, z);
    image.setDevicePixelRatio(devicePixelRatioF());
    pageView_->setPixmap(QPixmap::fromImage(image));
    pageView_->adjustSize();
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Fitted zooms follow the size of the page area.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ <= 0)
        refresh();
    return QDialog::eventFilter(watched, event);
}

bool ReportPreview::savePdf(const QString& path, QString* error)
{
    // A PDF needs every page, so the layout is finished first and its error is reported if it
    // fails.
    if (!finishLayout()) {
        if (error)
            *error = layoutError();
        return false;
    }
    return ExportPdf(prepared(), path, error);
}

void ReportPreview::saveWithDialog()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("PDF"), windowTitle() + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!savePdf(path, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

QString ReportPreview::notice() const
{
    return notice_->isHidden() ? QString() : notice_->text();
}

void ReportPreview::printWithDialog()
{
    // A layout failure ends the print without a message.
    if (!finishLayout())
        return;
    const PreparedReport& p = prepared();
    if (p.pages.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(p.title);
    printer.setFullPage(true);
    // The dialog shows the first page's paper; what it is left at does not
    // change the pages, which keep their own size and orientation.
    const QSizeF first = p.pages[0].size / kPixelsPerMm;
    printer.setPageLayout(
        QPageLayout(QPageSize(first, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch),
                    first.width() > first.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPrintDialog dialog(&printer, this);
    // The dialog's page range covers all pages, and choosing the current page is allowed; printTo
    // reads back what the user chose.
    dialog.setMinMax(1, int(p.pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // A failed print keeps the window open and shows the reason both in the red notice and in a
    // message box; lastJob_ receives the job id.
    if (!printTo(printer, &error, &lastJob_)) {
        notice_->setText(NotPrinted(error));
        notice_->setVisible(true);
        QMessageBox::warning(this, windowTitle(), NotPrinted(error));
    }
}

bool ReportPreview::printTo(QPrinter& printer, QString* error, int* jobId)
{
    if (!finishLayout()) {
        if (error)
            *error = layoutError();
        return false;
    }
    const PreparedReport& p = prepared();
    PrintRequest request;
    request.copies = printer.copyCount();
    request.collate = printer.collateCopies();
    request.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    // The dialog's 1-based range becomes 0-based, and an inverted range shrinks to its first page.
    // For example, 3 to 5 gives pages 2 to 4, and 5 to 3 gives page 4 only. A fromPage of 0 means
    // no range, so every page is printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        request.fromPage = printer.fromPage() - 1;
        request.toPage = std::max(request.fromPage, printer.toPage() - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        request.fromPage = request.toPage = page_;
    }
    // PDF output or a named output file goes to that file, and no printer options are set.
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        request.outputFile = printer.outputFileName();
    } else {
        request.printer = printer.printerName();
        auto option = [&request](const char* name, const char* value) {
            request.options.append(qMakePair(QByteArray(name), QByteArray(value)));
        };
        switch (printer.duplex()) {
        case QPrinter::DuplexNone: option("sides", "one-sided"); break;
        case QPrinter::DuplexLongSide: option("sides", "two-sided-long-edge"); break;
        case QPrinter::DuplexShortSide: option("sides", "two-sided-short-edge"); break;
        // Automatic duplex adds no "sides" option.
        case QPrinter::DuplexAuto: break;
        }
        if (printer.colorMode() == QPrinter::GrayScale)
            option("print-color-mode", "monochrome");
        // The job options of the dialog's printer properties, as the
        // platform's print engine keeps them: name, value, name, value...
        // Paper and orientation stay those of the pages.
        static const QStringList pageOptions
            = {QStringLiteral("media"), QStringLiteral("PageSize"), QStringLiteral("PageRegion"),
               QStringLiteral("landscape"), QStringLiteral("orientation-requested")};
        const QStringList job
            = printer.printEngine()->property(QPrintEngine::PrintEnginePropertyKey(0xfe00)).toStringList();
        // The list is read in name and value pairs; an unpaired last entry is skipped.
        for (qsizetype i = 0; i + 1 < job.size(); i += 2)
            if (!pageOptions.contains(job[i], Qt::CaseInsensitive))
                request.options.append(qMakePair(job[i].toUtf8(), job[i + 1].toUtf8()));
    }
    return PrintReport(p, request, error, jobId);
}

} // namespace kirvo::ui
