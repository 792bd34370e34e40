// The cash desk's reports over 20 000 orders: the period list, the rows and
// the layout of the first page of each report of the two link bars, and the
// closing spreadsheet (built and written as .xlsx, and laid out for the
// printer).
#include "cashdesk/closingsheet.h"
#include "cashdesk/reportdata.h"
#include "i18n/texts.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <random>

using namespace kirvo;
using namespace kirvo::cashdesk;

namespace {

constexpr int kOrders = 20000;
constexpr double kStart = 45717.0;

// Built on the first call and kept as a function-local static, so every benchmark reads the same
// orders and only the first call pays for building them.
records::History& History()
{
    static records::History h = [] {
        records::History h;
        std::mt19937 rng(17);
        const QStringList games = {QStringLiteral("Beat Saber"), QStringLiteral("Half-Life: Alyx"),
                                   QStringLiteral("Гонки на выживание VR"), QStringLiteral("Космический десант")};
        for (int i = 0; i < kOrders; ++i) {
            records::AListOplIIgri o;
            o.NChet = i + 1;
            // The orders are spread over 30 days: order i is at kStart + 30·i/20000, so order
            // 10000 lands on kStart + 15 and each day holds about 667 orders.
            o.DT_Opl = kStart + 30.0 * i / kOrders;
            o.Stoim = 300;
            o.Skidka = rng() % 3 == 0 ? 10 : 0;
            o.SumSk = o.Skidka ? 30 : 0;
            o.StoimItg = o.Stoim - o.SumSk;
            o.Nalich = rng() % 2 ? 500 : 0;
            o.Sdacha = o.Nalich > 0 ? o.Nalich - o.StoimItg : 0;
            // About one order in four carries a card code.
            o.Kod = rng() % 4 == 0 ? QStringLiteral("1234") : QString();
            o.Naim_Adm = rng() % 2 ? QStringLiteral("Оператор") : QStringLiteral("Администратор");
            o.PLKIgri.push_back({o.DT_Opl, games[int(rng() % games.size())], 600, 1, 300});
            h.appendOrder(std::move(o));
        }
        return h;
    }();
    return h;
}

// The argument selects the report kind. Each iteration loads the period list, builds the report
// and lays out its first page only.
void BM_FirstPage(benchmark::State& state)
{
    const auto kind = CashReportKind(state.range(0));
    records::Settings settings;
    settings.CheckBox_IspSposOpl = 1;
    ReportContext ctx;
    ctx.settings = &settings;
    ctx.history = &History();
    // The period runs past the last order (about kStart + 30), so every order is inside it.
    ctx.period = {kStart, kStart + 31};
    ctx.now = ctx.localNow = kStart + 30;
    QTemporaryDir dir;
    for (auto _ : state) {
        // The list is loaded inside the loop because most builders take it by move and consume it.
        PeriodList list = LoadPeriodList(History(), ctx.period, 0);
        std::unique_ptr<CashReport> r;
        switch (kind) {
        case CashReportKind::Visitors:
            r = BuildVisitorsReport(ctx, PeriodChoice{GroupDays, false, std::move(list)});
            break;
        case CashReportKind::Hourly: r = BuildHourlyReport(ctx); break;
        case CashReportKind::Games: r = BuildGamesReport(ctx, std::move(list)); break;
        case CashReportKind::Cards: r = BuildCardsReport(ctx, std::move(list)); break;
        case CashReportKind::ShortList: r = BuildOrderListReport(ctx, std::move(list), false); break;
        case CashReportKind::MediumList: r = BuildOrderListReport(ctx, std::move(list), true); break;
        case CashReportKind::FullOutput: r = BuildFullOutputReport(ctx, std::move(list)); break;
        // A kind without a case here marks the benchmark as skipped and leaves it. DenseRange(0,
        // 7) runs all eight indices.
        default: state.SkipWithError("not measured here"); return;
        }
        report::ReportLayouter layout(r->report);
        if (!layout.layoutPages(1))
            state.SkipWithError("layout failed");
        benchmark::DoNotOptimize(layout.readyPages());
    }
    // The label takes the report's key from CashReportList at the same index as the enum value.
    state.SetLabel(CashReportList()[size_t(state.range(0))].key);
}
BENCHMARK(BM_FirstPage)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_ClosingSheetXlsx(benchmark::State& state)
{
    // One day from kStart: about 20000/30 ≈ 667 orders. The counter reports the exact count.
    const PeriodList list = LoadPeriodList(History(), {kStart, kStart + 1}, 0);
    records::AListZDen z;
    z.KasDen = int(kStart);
    z.VremNach = kStart;
    z.VremZkr = kStart + 1;
    QTemporaryDir dir;
    for (auto _ : state) {
        const ClosingSheet sheet = BuildClosingSheet(z, list, QStringLiteral("VR"), true);
        // Each iteration writes the same file again, so both the build and the write are timed.
        if (!WriteClosingSheet(sheet, QDir(dir.path()).filePath(QStringLiteral("c.xlsx"))))
            state.SkipWithError("not written");
    }
    state.counters["orders"] = double(list.size());
}
BENCHMARK(BM_ClosingSheetXlsx)->Unit(benchmark::kMillisecond);

void BM_ClosingSheetPrintLayout(benchmark::State& state)
{
    const PeriodList list = LoadPeriodList(History(), {kStart, kStart + 1}, 0);
    records::AListZDen z;
    z.KasDen = int(kStart);
    for (auto _ : state) {
        report::Report r;
        // The sheet is rebuilt on every iteration, so PrepareReport measures the conversion plus
        // the layout.
        BuildClosingSheetReport(BuildClosingSheet(z, list, QStringLiteral("VR"), true), r);
        report::PreparedReport p;
        if (!report::PrepareReport(r, &p))
            state.SkipWithError("layout failed");
    }
}
BENCHMARK(BM_ClosingSheetPrintLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // An explicit QT_QPA_PLATFORM is kept. Otherwise the offscreen platform lets the run work
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object lives for the whole run and exists before any benchmark lays out a
    // report.
    QGuiApplication app(argc, argv);
    // Set before any report is built, so report texts come from built-in table 0.
    SetCurrentTextTable(BuiltInTable(0));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Returns 0 even when a benchmark was skipped with an error.
    return 0;
}
