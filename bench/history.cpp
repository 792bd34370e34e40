// Saving and loading the order history at its expected size: 20 000 orders
// of two lines each and 60 day closings. Also the heap the history takes in
// memory (malloc statistics before and after building or loading it) and
// the steps of a save on their own.
#include "records/history.h"
#include "records/lzss.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <malloc.h>
#include <random>

using namespace kirvo::records;

namespace {

constexpr int kOrders = 20000;
constexpr int kClosings = 60;
// Together with kNow this gives a 60-day span, and Fill spreads all orders inside it.
constexpr double kStart = 45400.0; // the first order's day
constexpr double kNow = 45460.0;   // 60 days of orders, all kept

const QStringList kNames
    = {QStringLiteral("Иванов Александр"), QStringLiteral("Смирнова Мария"),  QStringLiteral("Кузнецов Дмитрий"),
       QStringLiteral("Попова Екатерина"), QStringLiteral("Васильев Сергей"), QStringLiteral("Петрова Ольга")};
const QStringList kGames = {
    QStringLiteral("Beat Saber"),         QStringLiteral("Half-Life: Alyx"),   QStringLiteral("Гонки на выживание VR"),
    QStringLiteral("Космический десант"), QStringLiteral("Зомби-апокалипсис"), QStringLiteral("Тир: Дикий Запад")};
const QStringList kStaff = {QStringLiteral("Оператор Кравцова Е."), QStringLiteral("Администратор Лебедев")};

void Fill(History& h)
{
    // A fixed seed makes every run build the same history, so timings and byte counts can be
    // compared between runs.
    std::mt19937 rng(17);
    // Reserving the full count up front means the vector is allocated once at its final capacity
    // rather than regrown during the fill.
    h.OrderHistory.reserve(kOrders);
    for (int i = 0; i < kOrders; ++i) {
        AListOplIIgri o;
        o.NChet = i + 1;
        // About one order in three gets the card fields. The others keep their defaults, so both
        // shapes of order are in the saved image.
        const bool card = rng() % 3 == 0;
        if (card) {
            o.Kod = QString::number(100000 + rng() % 900000);
            o.IDKL = int32_t(rng() % 5000);
            o.FIO = kNames[int(rng() % kNames.size())];
            o.Tel = QStringLiteral("+7 (900) 123-45-67");
            o.Email = QStringLiteral("guest@example.org");
            o.Skidka = 10;
        }
        // Orders are spread evenly over 60 days. Order 10000 falls at 45430.0, and the last
        // (19999) at about 45459.997, which is still before kNow.
        o.DT_Opl = kStart + 60.0 * i / kOrders;
        o.Stoim = 300;
        o.SumSk = card ? 30 : 0;
        o.StoimItg = o.Stoim - o.SumSk;
        o.Nalich = rng() % 2 ? 500 : 0;
        // With a card and cash the change is 500 - 270 = 230. Without a card it is 500 - 300 =
        // 200. With no cash it is 0.
        o.Sdacha = o.Nalich > 0 ? o.Nalich - o.StoimItg : 0;
        // The result is 0 or 1, which is always a valid index into the two-entry kStaff.
        o.ID_Adm = int32_t(rng() % 2);
        o.Naim_Adm = kStaff[o.ID_Adm];
        // Each order gets exactly two lines, each dated at the order's own payment time.
        for (int k = 0; k < 2; ++k)
            o.PLKIgri.push_back(AListKIgri{o.DT_Opl, kGames[int(rng() % kGames.size())], int32_t(rng() % 900), 1, 150});
        h.appendOrder(std::move(o));
    }
    for (int i = 0; i < kClosings; ++i) {
        AListZDen z;
        // Closing i covers day 45400 + i, opening at the start of the day and closing 0.99 of a
        // day later.
        z.KasDen = int32_t(kStart) + i;
        z.VremNach = kStart + i;
        z.VremZkr = kStart + i + 0.99;
        // Integer division: 20000 / 60 = 333, so each closing holds 333 receipts and a sum of 300
        // * 333 = 99900.
        z.Chekov = z.Gostey = kOrders / kClosings;
        z.Summa = z.SummaZkr = 300.0 * z.Chekov;
        z.Zakril = kStaff[i % 2];
        h.appendClosing(std::move(z));
    }
}

// malloc_trim(0) first hands freed memory back, so uordblks (bytes in allocated chunks) reflects
// live data. A difference of two calls therefore gives the growth in between.
size_t HeapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

HistoryOptions Options()
{
    HistoryOptions o;
    // Set to 60, the same number of days Fill spreads the orders over.
    o.SpinEdit_IstorZakz = 60;
    return o;
}

// The history is built once outside the loop, and every iteration writes the whole file to the
// same folder. 20001 is one past the last NChet that Fill assigns.
void BM_SaveHistory(benchmark::State& state)
{
    QTemporaryDir dir;
    History h;
    Fill(h);
    for (auto _ : state) {
        // A failed save marks the run as errored; the loop still finishes its iterations.
        if (SaveHistory(dir.path(), Options(), h, 20001) != HistorySaveResult::Written)
            state.SkipWithError("save failed");
    }
    // file_bytes is the size of the encoded file on disk and image_bytes the size of the raw
    // image, so their ratio shows what EncodeForFile saves.
    state.counters["file_bytes"] = double(QFile(dir.filePath(kHistoryFileName)).size());
    state.counters["image_bytes"] = double(BuildHistoryImage(h, 20001).size());
}
BENCHMARK(BM_SaveHistory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BuildHistoryImage(benchmark::State& state)
{
    History h;
    Fill(h);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildHistoryImage(h, 20001));
}
BENCHMARK(BM_BuildHistoryImage)->Unit(benchmark::kMillisecond);

void BM_EncodeHistoryImage(benchmark::State& state)
{
    History h;
    Fill(h);
    // The image is built once, so only the encoding is timed.
    const QByteArray image = BuildHistoryImage(h, 20001);
    for (auto _ : state)
        benchmark::DoNotOptimize(kirvo::lzss::EncodeForFile(image));
}
BENCHMARK(BM_EncodeHistoryImage)->Unit(benchmark::kMillisecond);

void BM_LoadHistory(benchmark::State& state)
{
    // The file is written in an inner scope, so the source history is freed before any heap is
    // measured.
    QTemporaryDir dir;
    {
        History h;
        Fill(h);
        SaveHistory(dir.path(), Options(), h, 20001);
    }
    size_t heap = 0;
    for (auto _ : state) {
        // Heap readings run with the clock paused, so malloc_trim does not count as load time.
        state.PauseTiming();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        History h;
        int32_t number = 1;
        // The load counts as failed unless it reports Loaded and returns all 20000 orders.
        if (LoadHistory(dir.path(), Options(), h, number, kNow) != HistoryLoadResult::Loaded
            || h.OrderHistory.size() != size_t(kOrders))
            state.SkipWithError("load failed");
        state.PauseTiming();
        // Taken before clear(), so the value is the heap held by the loaded history. Only the last
        // iteration's value is reported.
        heap = HeapInUse() - before;
        // Freeing happens while paused, so tearing down 20000 orders is not added to the load
        // time.
        h.clear();
        state.ResumeTiming();
    }
    state.counters["history_heap_MB"] = double(heap) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DecodeHistoryFile(benchmark::State& state)
{
    History h;
    Fill(h);
    // Encoding happens once outside the loop; only DecodeFile is timed.
    const QByteArray file = kirvo::lzss::EncodeForFile(BuildHistoryImage(h, 20001));
    for (auto _ : state) {
        QByteArray image;
        benchmark::DoNotOptimize(kirvo::lzss::DecodeFile(file, image));
    }
}
BENCHMARK(BM_DecodeHistoryFile)->Unit(benchmark::kMillisecond);

void BM_ReadHistoryImage(benchmark::State& state)
{
    History filled;
    Fill(filled);
    const QByteArray image = BuildHistoryImage(filled, 20001);
    for (auto _ : state) {
        History h;
        int32_t number = 0;
        benchmark::DoNotOptimize(ReadHistoryImage(image, h, number));
    }
}
BENCHMARK(BM_ReadHistoryImage)->Unit(benchmark::kMillisecond);

// Timing is not paused here, so the reported time includes both malloc_trim calls. Only the heap
// counter matters, hence the fixed three iterations.
void BM_HistoryMemory(benchmark::State& state)
{
    size_t heap = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        History h;
        Fill(h);
        heap = HeapInUse() - before;
        // Keeps the filled history from being optimised away before the second reading.
        benchmark::DoNotOptimize(h.OrderHistory.data());
    }
    state.counters["history_heap_MB"] = double(heap) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
