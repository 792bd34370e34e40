#pragma once
// The two report link bars of the cash desk page, LinkBar_FasReport
// ("История посетителей": visitors by period, by hour over the last day
// and a half, by game, by discount card, the event log) and LinkBar_Kas
// ("Закрытие Кассы": the two order lists and the order list with every
// receipt), and the card holder's report of the discount card tab
// (Button_OtchetDK). Each click chooses the period with the period dialog
// AForm9 as the settings ask, builds the report (cashdesk/reportdata.h)
// and shows it in the preview or prints it on the report printer; a report
// without rows is not shown.
//
//   reportLinks_ = AttachCashReports(*this);   // after the cash desk page
#include "cashdesk/reportdata.h"

#include <QObject>
#include <functional>

class QAction;
class QToolBar;
class QWidget;

namespace kirvo {
class Dialogs;
}
namespace kirvo::app {
struct Station;
}
namespace kirvo::records {
struct AListKlSkid;
}

namespace kirvo::ui {

class MainWindow;

class CashReportLinks : public QObject {
    Q_OBJECT
public:
    // Puts the two bars on the cash desk `page`; `window` parents the
    // dialogs.
    CashReportLinks(QWidget* page, app::Station& station, Dialogs& dialogs, QWidget* window);

    QToolBar* LinkBar_FasReport() const { return fas_; }
    QToolBar* LinkBar_Kas() const { return kas_; }
    // The link of a report.
    QAction* Item(cashdesk::CashReportKind kind) const;

    // A link's click: true when the report was shown or printed (false:
    // cancelled, or nothing in the period).
    bool Run(cashdesk::CashReportKind kind);
    // Button_OtchetDK: the report of the holder's orders (a holder without
    // a card code has none).
    bool RunCardHolder(const records::AListKlSkid& holder);

    // The period shared by the reports for the whole run, and what the
    // period dialog remembers.
    cashdesk::ReportState& state() { return state_; }

    // Replaceable for tests: the period dialog (default: AForm9) and the
    // output step (default: the preview or the report printer as the
    // settings say).
    std::function<bool(cashdesk::PeriodDialog& dialog)> runDialog;
    std::function<void(report::Report& report)> output;

private:
    cashdesk::ReportRunEnv Env();
    void Output(report::Report& report);

    app::Station& station_;
    Dialogs& dialogs_;
    QWidget* window_;
    QToolBar* fas_ = nullptr;
    QToolBar* kas_ = nullptr;
    std::vector<std::pair<cashdesk::CashReportKind, QAction*>> items_;
    cashdesk::ReportState state_;
};

// Builds the bars on the window's cash desk page and attaches the card
// report to the discount card tab's Button_OtchetDK.
CashReportLinks* AttachCashReports(MainWindow& window);

} // namespace kirvo::ui
