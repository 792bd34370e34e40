// The card holder register with 50 000 holders: sorting by a column (a
// header click), one search step, and the settings file that stores them.
#include "cards/register.h"
#include "i18n/dialogs.h"
#include "records/settings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace kirvo;
using namespace kirvo::cards;

namespace {

constexpr int kHolders = 50000;

QList<records::AListKlSkid> Holders()
{
    QList<records::AListKlSkid> list;
    list.reserve(kHolders);
    for (int i = 0; i < kHolders; ++i) {
        records::AListKlSkid k;
        // Names not in order, so the sort has work to do.
        const int n = int((i * 7919LL) % kHolders);
        k.DatS = 44000 + i * 0.37;
        k.FIO = QStringLiteral("Посетитель %1 Иванович").arg(n);
        k.Adres = QStringLiteral("ул. Садовая, д. %1, кв. %2").arg(n % 200).arg(n % 97);
        k.Foto = QStringLiteral("foto_%1.jpg").arg(n);
        k.Tel = QStringLiteral("+7 900 %1").arg(1000000 + n);
        k.Email = QStringLiteral("guest%1@example.org").arg(n);
        k.Kod = QString::number(10000000 + n * 7);
        k.Avans = (n % 13) * 50.0;
        k.Skidka = uint8_t(n % 15);
        k.SmSkid = n * 1.25;
        k.DR = 25000 + n % 12000;
        k.Summa = n * 10.5;
        k.UtogSm = n * 21.0;
        list.append(k);
    }
    return list;
}

// A header click: the register sorted by one column from the unsorted
// order (putting the unsorted list back is outside the timing).
void BM_SortByColumn(benchmark::State& state)
{
    const QList<records::AListKlSkid> original = Holders();
    QList<records::AListKlSkid> holders;
    RecordingDialogs dialogs;
    CardRegister reg(holders, dialogs, {});
    for (auto _ : state) {
        state.PauseTiming();
        holders = original;
        holders.detach();
        state.ResumeTiming();
        benchmark::DoNotOptimize(reg.SortByColumn(int(state.range(0)), 100));
    }
}
BENCHMARK(BM_SortByColumn)
    ->Arg(kColFio)
    ->Arg(kColBirthday)
    ->Arg(kColCode)
    ->Arg(kColAdvance)
    ->Unit(benchmark::kMillisecond);

// One press of the search button that scans the whole register: a text
// found in no holder (the longest step; it ends with the notice).
void BM_SearchStepWholeRegister(benchmark::State& state)
{
    QList<records::AListKlSkid> holders = Holders();
    RecordingDialogs dialogs;
    CardRegister reg(holders, dialogs, {});
    const auto ask = [](const QString&) { return std::optional<QString>(QStringLiteral("петров")); };
    for (auto _ : state) {
        reg.RestartSearch();
        benchmark::DoNotOptimize(reg.Search(ask));
    }
}
BENCHMARK(BM_SearchStepWholeRegister)->Unit(benchmark::kMillisecond);

// The settings file with 50 000 holders: what every register change costs
// now that a change is saved at once, and the load at start.
void BM_SaveSettings50k(benchmark::State& state)
{
    QTemporaryDir dir;
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    records::Settings s;
    s.CardHolderList = Holders();
    for (auto _ : state)
        benchmark::DoNotOptimize(records::SaveSettings(s, env, false, false));
}
BENCHMARK(BM_SaveSettings50k)->Unit(benchmark::kMillisecond);

void BM_LoadSettings50k(benchmark::State& state)
{
    QTemporaryDir dir;
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    records::Settings s;
    s.CardHolderList = Holders();
    records::SaveSettings(s, env, false, false);
    for (auto _ : state) {
        records::Settings t;
        records::LoadSettings(t, env);
        benchmark::DoNotOptimize(t.CardHolderList.size());
    }
}
BENCHMARK(BM_LoadSettings50k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
