// The cash desk at the history's expected size: a day closing over 20 000
// orders of the open day (sums, games and staff rows, the history write),
// its sums alone, and one withdrawal (which writes the whole history).
#include "app/station.h"
#include "cashdesk/cashbook.h"
#include "cashdesk/dayclosing.h"
#include "i18n/dialogs.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <random>

using namespace kirvo;
using namespace kirvo::cashdesk;

namespace {

// Every order falls inside one day: Fill spreads the payment times over the first 0.9 of the day
// that starts at kStart.
constexpr int kOrders = 20000;
constexpr double kStart = 45717.0;

// Uses a fixed seed, so each run builds the same 20 000 orders. Each order adds its final price to
// KassaSumma and the cash it leaves in the till to KassaNalich, keeping both totals consistent
// with the orders.
void Fill(records::History& h)
{
    std::mt19937 rng(17);
    const QStringList games = {QStringLiteral("Beat Saber"), QStringLiteral("Half-Life: Alyx"),
                               QStringLiteral("Гонки на выживание VR"), QStringLiteral("Космический десант")};
    const QStringList staff = {QStringLiteral("Оператор Кравцова Е."), QStringLiteral("Администратор Лебедев")};
    for (int i = 0; i < kOrders; ++i) {
        records::AListOplIIgri o;
        o.NChet = i + 1;
        // For example, order 10000 is paid at kStart + 0.45 and the last at about kStart +
        // 0.89991. All of them come before hooks.now (kStart + 0.95).
        o.DT_Opl = kStart + 0.9 * i / kOrders;
        o.Stoim = 300;
        // About one order in three gets a discount of 10, which takes 30 off the price of 300 and
        // leaves 270.
        o.Skidka = rng() % 3 == 0 ? 10 : 0;
        o.SumSk = o.Skidka ? 30 : 0;
        o.StoimItg = o.Stoim - o.SumSk;
        // A cash order hands over 500, giving change of 200 (no discount) or 230 (discounted).
        // Other orders hand over nothing and get no change.
        o.Nalich = rng() % 2 ? 500 : 0;
        o.Sdacha = o.Nalich > 0 ? o.Nalich - o.StoimItg : 0;
        // Indexes the two-name staff list, so ID_Adm is only 0 or 1.
        o.ID_Adm = int32_t(rng() % 2);
        o.Naim_Adm = staff[o.ID_Adm];
        o.PLKIgri.push_back({o.DT_Opl, games[int(rng() % games.size())], 600, 1, 300});
        h.KassaSumma += o.StoimItg;
        // For a cash order, Nalich minus Sdacha equals StoimItg. For any other order it is 0.
        h.KassaNalich += o.Nalich - o.Sdacha;
        h.appendOrder(std::move(o));
    }
}

// The members are declared in this order so that dir and dialogs are built before st and destroyed
// after it, because st keeps a pointer to dialogs and a path inside dir.
struct Station {
    Station()
    {
        st.DataFolder = dir.path();
        st.dialogs = &dialogs;
        st.Settings.DbMode = 0;
        st.Settings.CheckBox_IstorZakz = 1;
        st.Settings.SpinEdit_IstorZakz = 60;
        st.Settings.CheckBox_ZaprZakPustKas = 0;
        st.Settings.RadioBox_ZK = 0;
        st.Settings.Panel_IspDanAdm = 1;
        st.Settings.StaffList.append(records::AListAdm{1, QStringLiteral("Оператор"), QStringLiteral("1"), false});
        hooks.dialogs = &dialogs;
        // A fixed clock after the last order, so the closing covers the whole filled day.
        hooks.now = [] { return kStart + 0.95; };
        hooks.logAction = [](int, int, int, const QString&, const QString&) {};
        // Confirms the proposed day without a user. It returns true only when Confirm reports
        // Confirmed.
        hooks.closingDialog = [](ClosingForm& f) {
            return f.Confirm(f.proposedDay(), QStringLiteral("Anna")) == ClosingForm::Verdict::Confirmed;
        };
        // Touches the report so building it is not optimised away. It returns a value (an empty
        // text) rather than nullopt and writes no file.
        hooks.writeSpreadsheet = [](const ClosingReport& r) -> std::optional<QString> {
            benchmark::DoNotOptimize(r.games.size());
            return QString();
        };
    }
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    app::Station st;
    CashDeskHooks hooks;
};

void BM_DayClosing(benchmark::State& state)
{
    Station s;
    Fill(s.st.History);
    for (auto _ : state) {
        // This untimed reset clears the closings and sets the till sum again, so every iteration
        // closes the same day from the same starting state.
        state.PauseTiming();
        s.st.History.ClosingList.clear();
        s.st.History.KassaSumma = 1;
        state.ResumeTiming();
        // The desk and the closing are built inside the timed part, so their setup is counted too.
        CashDesk desk(s.st, s.hooks);
        DayClosing closing(desk);
        if (!closing.CloseCashDay(ClosingMode::Interactive).closed())
            state.SkipWithError("closing failed");
    }
    state.counters["orders"] = kOrders;
}
BENCHMARK(BM_DayClosing)->Unit(benchmark::kMillisecond);

// Only the period selection, sums and row building of a closing, without dialogs, history write or
// spreadsheet.
void BM_ClosingSumsAndRows(benchmark::State& state)
{
    records::History h;
    Fill(h);
    for (auto _ : state) {
        const auto orders = PeriodOrders(h, kStart, false, kStart + 1);
        benchmark::DoNotOptimize(SumClosing(orders, 45717, kStart, kStart + 1, QStringLiteral("Anna")));
        benchmark::DoNotOptimize(ClosingGameRows(orders));
        benchmark::DoNotOptimize(ClosingStaffRows(orders));
    }
}
BENCHMARK(BM_ClosingSumsAndRows)->Unit(benchmark::kMillisecond);

void BM_Withdrawal(benchmark::State& state)
{
    Station s;
    Fill(s.st.History);
    // A cash total far above the amount withdrawn in each iteration, however many iterations run.
    s.st.History.KassaNalich = 1e12;
    for (auto _ : state) {
        CashDesk desk(s.st, s.hooks);
        QString error;
        const int32_t before = s.st.Settings.SpinEdit_NomCheta;
        if (!desk.BookCashOperation(MakeCashOperation(CashOperation::Withdrawal, 1, QString(), kStart + 0.95, 1),
                                    before, &error))
            state.SkipWithError("withdrawal not saved");
    }
}
BENCHMARK(BM_Withdrawal)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
