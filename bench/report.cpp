// The report engine on a long order list: 20 000 orders in the full order
// list layout (frxReport_KlPoln), laid out and written to PDF, and the time
// until the preview has its first page.
#include "report/render/reportlayout.h"
#include "report/render/reportrender.h"
#include "report/reporttemplate.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace kirvo::report;

namespace {

// With the full order list layout this gives a long, many-page report.
constexpr int kOrders = 20000;

// One order row as the order list data set answers it.
class Orders : public ReportDataSet {
public:
    // Every field is computed from the row number, so the data set holds no stored rows.
    int rowCount() const override { return kOrders; }
    QString value(int row, const QString& f) override
    {
        // Only rows where row % 3 == 0 carry Kod, FIO and SkidkaP. Row 3 gives "100003", while row
        // 4 gives an empty string.
        if (f == QLatin1String("Kod"))
            return row % 3 ? QString() : QString::number(100000 + row);
        if (f == QLatin1String("DT_Opl"))
            return QStringLiteral("05.03.2024  %1:%2:00").arg(10 + row % 12).arg(row % 60, 2, 10, QLatin1Char('0'));
        if (f == QLatin1String("FIO"))
            return row % 3 ? QString() : QStringLiteral("Посетитель %1").arg(row);
        if (f == QLatin1String("SkidkaP"))
            return row % 3 ? QString() : QStringLiteral("15.00 (5%)");
        if (f == QLatin1String("Stoim") || f == QLatin1String("StoimItg"))
            return QString::number(150 + row % 7 * 50) + QStringLiteral(".00");
        if (f == QLatin1String("Kol"))
            return QStringLiteral("1");
        if (f == QLatin1String("NChet"))
            return QStringLiteral("%1").arg(row + 1, 6, 10, QLatin1Char('0'));
        if (f == QLatin1String("NameIgri"))
            return row % 5 ? QStringLiteral("Beat Saber") : QStringLiteral("Half-Life: Alyx, Космический рейс");
        // Any field not listed answers with an empty string.
        return {};
    }
};

// The report keeps a pointer to orders, so orders must outlive r. The callers declare it before
// the loop.
void Load(Report& r, Orders& orders)
{
    LoadBuiltInReport(QStringLiteral("frxReport_KlPoln"), r);
    r.setDataSet(QStringLiteral("frxUserDataSet_Kl"), &orders);
    r.setVisible(QStringLiteral("Charts"), false); // the chart page is measured apart
    // Every listed variable gets a non-empty value.
    for (const char* v : {"Name_Zavd", "Zakr", "DatZ", "srrrr"})
        r.setVariable(QLatin1String(v), QStringLiteral("x"));
}

// ru_maxrss is the peak for the whole process in kilobytes. It never decreases, so it also
// reflects earlier benchmarks in the same run.
long MaxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_FirstPage(benchmark::State& state)
{
    Orders orders;
    for (auto _ : state) {
        Report r;
        Load(r, orders);
        ReportLayouter layouter(r);
        // Only one page is requested, which is what the preview waits for before showing anything.
        layouter.layoutPages(1);
        benchmark::DoNotOptimize(layouter.readyPages());
    }
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond);

void BM_LayoutAll(benchmark::State& state)
{
    Orders orders;
    size_t pages = 0;
    for (auto _ : state) {
        Report r;
        Load(r, orders);
        PreparedReport p;
        PrepareReport(r, &p);
        // The page count from the last iteration is the one reported.
        pages = p.pages.size();
    }
    state.counters["pages"] = double(pages);
    state.counters["maxrss_MB"] = MaxRssKb() / 1024.0;
}
BENCHMARK(BM_LayoutAll)->Unit(benchmark::kMillisecond);

void BM_LayoutAndPdf(benchmark::State& state)
{
    Orders orders;
    QTemporaryDir dir;
    qint64 bytes = 0;
    for (auto _ : state) {
        Report r;
        Load(r, orders);
        PreparedReport p;
        PrepareReport(r, &p);
        // Each iteration overwrites the same PDF path, so bytes is the size of the last export.
        ExportPdf(p, dir.filePath(QStringLiteral("orders.pdf")));
        bytes = QFileInfo(dir.filePath(QStringLiteral("orders.pdf"))).size();
    }
    state.counters["pdf_MB"] = bytes / 1048576.0;
    state.counters["maxrss_MB"] = MaxRssKb() / 1024.0;
}
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // An existing platform choice is kept. Otherwise offscreen is used, so the run needs no
    // display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
