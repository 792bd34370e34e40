#pragma once
// The report preview window: pages, zoom, printing with the print dialog and
// saving as PDF. The report is laid out a few pages at a time, so its first
// page shows before a long report is done.
//
// Entry points:
//   InstallReportWindows();      // once at start: the preview for
//                                // report::OutputReport/PreviewReport and
//                                // the Qt Charts painter for chart pages
//   ReportPreview preview(report, parent); preview.exec();
#include "report/render/reportlayout.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QComboBox;
class QTimer;

namespace kirvo::ui {

void InstallReportWindows();

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // The report and its data sets must live as long as the window.
    // `printError`, when given, is why the report was not printed; the
    // window shows it above the page.
    explicit ReportPreview(report::Report& report, QWidget* parent = nullptr, const QString& printError = QString());
    ~ReportPreview() override;

    int pageCount() const; // pages laid out so far
    bool layoutDone() const;
    int currentPage() const { return page_; }
    void showPage(int page); // 0-based
    // Zoom factor (1 = 100 %); 0 fits the page width, -1 the whole page.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    // Lays out the rest of the report now.
    bool finishLayout();
    const report::PreparedReport& prepared() const;
    QString layoutError() const;

    bool savePdf(const QString& path, QString* error = nullptr);
    // "Печать": the print dialog, then the pages it asks for, each at its
    // own size and orientation whatever paper the dialog shows. A job the
    // queue does not take is reported in a message with the reason.
    void printWithDialog();
    // Prints as the dialog left `printer` (its queue or file, copies, range,
    // order, duplex and job options). False with the reason; `jobId` gets
    // the queue's job number.
    bool printTo(QPrinter& printer, QString* error = nullptr, int* jobId = nullptr);
    // The warning line above the page (empty when none).
    QString notice() const;
    // The queue's number of the last job "Печать" sent (0: none taken).
    int lastJob() const { return lastJob_; }
    void saveWithDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void continueLayout();
    void refresh();
    double effectiveZoom() const;

    std::unique_ptr<report::ReportLayouter> layouter_;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
    QSpinBox* pageSpin_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QLabel* notice_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QTimer* timer_ = nullptr;
    int page_ = 0;
    double zoom_ = 0;
    int lastJob_ = 0;
};

} // namespace kirvo::ui
