/*
 * Builds the two vertical link bars on the cash desk page and routes each link, and the card tab's
 * report button, into cashdesk report runs. Each action carries its CashReportKind. Run checks the
 * kind against the settings and calls cashdesk::RunCashReport with the shared state_ and an
 * environment that Env builds fresh. Env supplies the clocks, the connection check, the period
 * dialog (runDialog when set, else AForm9), the folders and the output step. The output step uses
 * the `output` hook when set, otherwise report::OutputReport. state_ carries the period from one
 * run to the next.
 */
#include "ui/reports/reportlinks.h"

#include "ui/cards/cardtab.h"
#include "ui/reports/perioddialog.h"
#include "ui/shell/mainwindow.h"

#include "app/station.h"
#include "cards/register.h"
#include "db/dblink.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/settings.h"
#include "report/render/reportprint.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QToolBar>

namespace kirvo::ui {

namespace {

using cashdesk::CashReportKind;

// One link: the report it runs, the object name its action gets, and its initial text.
struct Link {
    CashReportKind kind;
    const char* name;
    const char* text; // until the caption pass writes the table's text
};

// The items in the order the caption table numbers them (after the
// header); the window hides the card and log items by the settings.
const Link kFasLinks[] = {
    {CashReportKind::Visitors, "LinkBar_FasReportItems1", "Посетители по"},
    {CashReportKind::Hourly, "LinkBar_FasReportItems2", "Посетителей в час за последние полтора суток"},
    {CashReportKind::Games, "LinkBar_FasReportItems3", "По Играм"},
    {CashReportKind::Cards, "LinkBar_FasReportItems4", "По Дисконтным Картам"},
    {CashReportKind::Log, "LinkBar_FasReportItems5", "Журнал событий"},
};
const Link kKasLinks[] = {
    {CashReportKind::ShortList, "LinkBar_KasItems1", "Краткое (основная информация)"},
    {CashReportKind::MediumList, "LinkBar_KasItems2", "Среднее (полная информация)"},
    {CashReportKind::FullOutput, "LinkBar_KasItems3", "Полное (вывод чеков)"},
};

// A vertical, text-only bar whose first item is a disabled bold header, so the links added later
// follow it in table order.
QToolBar* MakeBar(QWidget* parent, const char* name, const char* header)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setOrientation(Qt::Vertical);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setFocusPolicy(Qt::StrongFocus);
    // The header is the bar's first item (its caption comes from the text
    // table like the links'); it does nothing.
    QAction* head = bar->addAction(QString::fromUtf8(header));
    head->setObjectName(QString::fromLatin1(name) + QStringLiteral("Header"));
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    head->setEnabled(false);
    return bar;
}

} // namespace

CashReportLinks::CashReportLinks(QWidget* page, app::Station& station, Dialogs& dialogs, QWidget* window)
    : QObject(page)
    , station_(station)
    , dialogs_(dialogs)
    , window_(window)
{
    // The first period comes from the server clock at construction.
    state_.period = cashdesk::InitialReportPeriod(ServerNow());

    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("Panel_Otchet"));
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    fas_ = MakeBar(panel, "LinkBar_FasReport", "История посетителей");
    kas_ = MakeBar(panel, "LinkBar_Kas", "Закрытие Кассы");
    // Each action captures its kind by value, so a click runs that report; items_ keeps the pairs
    // in bar order for Item.
    auto addLinks = [this](QToolBar* bar, const auto& links) {
        for (const Link& l : links) {
            QAction* a = bar->addAction(QString::fromUtf8(l.text));
            a->setObjectName(QString::fromLatin1(l.name));
            const CashReportKind kind = l.kind;
            connect(a, &QAction::triggered, this, [this, kind] { Run(kind); });
            items_.emplace_back(kind, a);
        }
    };
    addLinks(fas_, kFasLinks);
    addLinks(kas_, kKasLinks);
    h->addWidget(fas_, 0, Qt::AlignTop);
    h->addWidget(kas_, 0, Qt::AlignTop);
    h->addStretch(1);

    // Below what the page already shows, above its closing stretch.
    if (auto* v = qobject_cast<QBoxLayout*>(page->layout())) {
        // For example, a layout of three items whose last is a spacer gets the panel at index 2,
        // before the spacer; without a trailing spacer it goes at the end. A page without a box
        // layout gets no placement.
        int at = v->count();
        if (at > 0 && v->itemAt(at - 1)->spacerItem())
            --at;
        v->insertWidget(at, panel);
    }
}

// Linear search; a kind without a link gives nullptr.
QAction* CashReportLinks::Item(CashReportKind kind) const
{
    for (const auto& [k, a] : items_)
        if (k == kind)
            return a;
    return nullptr;
}

void CashReportLinks::Output(report::Report& report)
{
    // A test hook replaces the whole output step.
    if (output) {
        output(report);
        return;
    }
    const records::Settings& s = station_.Settings;
    report::OutputSettings o;
    // Print_N equal to 0 sends the report to the printer named in the settings, one copy.
    o.toPrinter = s.Print_N == 0;
    o.printerName = s.ReportPrinter;
    o.copies = 1;
    // A failed print opens the preview with the reason itself.
    report::OutputReport(report, o);
}

cashdesk::ReportRunEnv CashReportLinks::Env()
{
    cashdesk::ReportRunEnv env;
    records::Settings& s = station_.Settings;
    // The clock is read at each call, not once when the environment is built.
    env.period.now = [] { return ServerNow(); };
    db::DbLink* db = station_.Db;
    if (db)
        env.period.ensureConnection = [db] { db->EnsureConnection(); };
    // In server mode "Показать все" also shows when several stations of
    // this establishment have recorded orders.
    if (s.DbMode == 2 && db && db->EnsureConnection()) {
        const db::DbResult<int> n = db->StationCount(s.CurrentEstablishmentID);
        // A failed count, or a count of 1, leaves the flag false.
        env.period.severalStations = n.ok && n.value > 1;
    }
    env.period.runDialog = [this](cashdesk::PeriodDialog& d) {
        // runDialog is checked at each call, so a test may set it after the links are built.
        return runDialog ? runDialog(d) : RunPeriodDialog(d, station_.Settings, dialogs_, window_);
    };
    env.dataFolder = station_.DataFolder;
    env.photoFolder = records::PhotoLogFolderFor(station_.DataFolder, s.Edit_FotoLogMesto);
    // The local clock as a day number, while the period uses the server clock.
    env.localNow = [] { return ToDayNumber(QDateTime::currentDateTime()); };
    env.output = [this](report::Report& r) { Output(r); };
    return env;
}

bool CashReportLinks::Run(CashReportKind kind)
{
    // A report the settings disable returns false before any dialog opens.
    if (!cashdesk::CashReportEnabled(kind, station_.Settings))
        return false;
    return cashdesk::RunCashReport(kind, state_, station_.Settings, station_.History, Env());
}

bool CashReportLinks::RunCardHolder(const records::AListKlSkid& holder)
{
    return cashdesk::RunCardHolderReport(holder.Kod, holder.ID, state_, station_.Settings, station_.History, Env());
}

CashReportLinks* AttachCashReports(MainWindow& w)
{
    // The links object is parented to the cash desk page, so it lives as long as the page.
    auto* links = new CashReportLinks(w.Page(kPageCashDesk), w.station(), w.dialogs(), &w);
    // The card tab's "Отчёт": the selected holder's orders.
    MainWindow* win = &w;
    if (auto* button = w.findChild<QAbstractButton*>(QStringLiteral("Button_OtchetDK"))) {
        QObject::connect(button, &QAbstractButton::clicked, links, [win, links] {
            CardTab* tab = win->cardTab();
            // Nothing happens without an attached card tab, or when the selected row is missing or
            // outside the register, e.g. row -1 or row 5 of five holders.
            if (!tab || !tab->Attached())
                return;
            const int row = tab->SelectedHolder();
            const QList<records::AListKlSkid>& holders = tab->Register().holders();
            if (row < 0 || row >= holders.size())
                return;
            links->RunCardHolder(holders[row]);
        });
        // A double click on a holder's row does the same.
        if (CardTab* tab = w.cardTab(); tab && tab->List())
            QObject::connect(tab->List(), &QAbstractItemView::doubleClicked, button, [button] {
                // Clicking only an enabled button keeps a disabled one blocking the report on
                // double click too.
                if (button->isEnabled())
                    button->click();
            });
    }
    return links;
}

} // namespace kirvo::ui
