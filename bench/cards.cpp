// The card holder register with 50 000 holders: sorting by a column (a
// header click), one search step, and the settings file that stores them.
#include "app/settingswriter.h"
#include "app/startup.h"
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

// What the window's thread spends on one save after a card payment (one
// holder's counters changed), with 50 000 holders: the direct save that
// encodes and writes the file, and the background save that only hands a
// copy to the writer. Argument 1: the writer is done with the previous
// copy (payments seconds apart); 0: it still holds it, so the change that
// follows makes the window copy the register's array.
void BM_SaveChangedSettingsDirect50k(benchmark::State& state)
{
    QTemporaryDir dir;
    app::Station st;
    app::StationRuntime rt(st);
    rt.SetUpFolders(dir.path());
    st.Settings.CardHolderList = Holders();
    int i = 0;
    for (auto _ : state) {
        st.Settings.CardHolderList[i++ % kHolders].Avans += 1;
        benchmark::DoNotOptimize(rt.Save(false, false));
    }
}
BENCHMARK(BM_SaveChangedSettingsDirect50k)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SaveChangedSettingsBackground50k(benchmark::State& state)
{
    const bool writerIdle = state.range(0) != 0;
    QTemporaryDir dir;
    app::Station st;
    app::StationRuntime rt(st);
    rt.SetUpFolders(dir.path());
    st.Settings.CardHolderList = Holders();
    if (!writerIdle)
        rt.BackgroundWriter().SetWriteDelayForTesting(5);
    int i = 0;
    for (auto _ : state) {
        st.Settings.CardHolderList[i++ % kHolders].Avans += 1;
        benchmark::DoNotOptimize(rt.SaveInBackground());
        if (writerIdle) {
            state.PauseTiming();
            rt.FinishBackgroundSaves();
            state.ResumeTiming();
        }
    }
    rt.FinishBackgroundSaves();
}
// A fixed count: with the writer idle, each iteration waits (untimed) for
// a whole write.
BENCHMARK(BM_SaveChangedSettingsBackground50k)->Arg(1)->Arg(0)->Iterations(30)->Unit(benchmark::kMicrosecond);

// The copy of the settings record the background save takes: the lists
// and texts are shared, not copied.
void BM_CopySettingsRecord50k(benchmark::State& state)
{
    records::Settings s;
    s.CardHolderList = Holders();
    for (auto _ : state) {
        records::Settings copy = s;
        benchmark::DoNotOptimize(copy.CardHolderList.constData());
    }
}
BENCHMARK(BM_CopySettingsRecord50k)->Unit(benchmark::kMicrosecond);

// A deep copy of the register, for comparison: what a change costs the
// window while the writer still holds the previous copy.
void BM_DetachRegister50k(benchmark::State& state)
{
    const QList<records::AListKlSkid> holders = Holders();
    for (auto _ : state) {
        QList<records::AListKlSkid> copy = holders;
        copy.detach();
        benchmark::DoNotOptimize(copy.constData());
    }
}
BENCHMARK(BM_DetachRegister50k)->Unit(benchmark::kMillisecond);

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
