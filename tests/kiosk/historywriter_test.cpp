// The order history written off the user-interface thread: the last state
// reaches the disk, the end of the program waits for it, a full disk is
// reported with the system's reason and leaves the old file whole. Also the
// measured stall of a payment with a long history.
#include "kiosk/historywriter.h"
#include "kiosk/payment.h"

#include "fulldisk.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "testutil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace kirvo;
using namespace kirvo::kiosk;
using records::AListOplIIgri;
using records::History;

namespace {

void AddOrders(History& h, int n)
{
    for (int i = 0; i < n; ++i) {
        AListOplIIgri o;
        o.NChet = int32_t(h.OrderHistory.size()) + 1;
        o.DT_Opl = 46000 + i * 0.001;
        o.Kod = QStringLiteral("123456");
        o.FIO = QStringLiteral("Смирнова Мария");
        o.Naim_Adm = QStringLiteral("Оператор Кравцова Е.");
        o.Stoim = o.StoimItg = o.Nalich = 300;
        o.PLKIgri.push_back({o.DT_Opl, QStringLiteral("Гонки на выживание VR"), 600, 1, 300});
        o.PLKIgri.push_back({o.DT_Opl, QStringLiteral("Beat Saber"), 300, 1, 150});
        h.appendOrder(std::move(o));
    }
}

struct Stored {
    records::HistoryLoadResult result;
    History history;
    int32_t number = -1;
};

Stored Load(const QString& folder)
{
    Stored s;
    records::HistoryOptions o;
    o.SpinEdit_IstorZakz = 180;
    s.result = records::LoadHistory(folder, o, s.history, s.number, 46001);
    return s;
}

TEST(HistoryWriter, TheLastStateReachesTheDiskAndFinishWaitsForIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    History h;
    AddOrders(h, 2000);
    records::HistoryOptions options;
    int saves = 0;
    {
        HistoryWriter w;
        QStringList failures;
        w.failed = [&failures](const QString& why) { failures << why; };
        for (int32_t n = 1; n <= 30; ++n) {
            AddOrders(h, 1);
            h.KassaSumma = n * 10;
            w.Save(dir.path(), options, h, n);
            ++saves;
        }
        w.Finish();
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        // Copies that waited behind a newer one were not written.
        EXPECT_GE(w.attempts(), 1);
        EXPECT_LE(w.attempts(), saves);
        EXPECT_EQ(w.written(), w.attempts());
        // Right after Finish the file holds the last state.
        const Stored s = Load(dir.path());
        ASSERT_EQ(s.result, records::HistoryLoadResult::Loaded);
        EXPECT_EQ(s.number, 30);
        EXPECT_EQ(s.history.OrderHistory.size(), 2030u);
        EXPECT_DOUBLE_EQ(s.history.KassaSumma, 300);
    }
    // The destructor waits as well: one more save, no Finish.
    {
        HistoryWriter w;
        AddOrders(h, 1);
        w.Save(dir.path(), options, h, 31);
    }
    EXPECT_EQ(Load(dir.path()).number, 31);
}

TEST(HistoryWriter, WritesNothingWhenTheHistoryIsNotKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray old = "kept as it is";
    ASSERT_TRUE(test::WriteFile(dir.filePath(QStringLiteral("Istr.k17")), old));
    History h;
    AddOrders(h, 3);
    for (auto [db, keep] : {std::pair{2, true}, std::pair{0, false}}) {
        records::HistoryOptions o;
        o.DbMode = db;
        o.CheckBox_IstorZakz = keep;
        HistoryWriter w;
        w.Save(dir.path(), o, h, 4);
        w.Finish();
        EXPECT_EQ(w.attempts(), 0);
    }
    EXPECT_EQ(test::ReadFile(dir.filePath(QStringLiteral("Istr.k17"))), old);
}

TEST(HistoryWriter, CutsTextsToTheirStoredLengthsInMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    History h;
    AddOrders(h, 1);
    h.OrderHistory[0]->FIO = QString(200, QLatin1Char('x'));
    h.OrderHistory[0]->PLKIgri[0].NameIgri = QString(300, QLatin1Char('y'));
    HistoryWriter w;
    w.Save(dir.path(), records::HistoryOptions{}, h, 2);
    EXPECT_EQ(h.OrderHistory[0]->FIO.size(), 149);
    EXPECT_EQ(h.OrderHistory[0]->PLKIgri[0].NameIgri.size(), 149);
    w.Finish();
    EXPECT_EQ(Load(dir.path()).history.OrderHistory[0]->FIO, QString(149, QLatin1Char('x')));
}

TEST(HistoryWriter, FullDiskIsReportedAndKeepsTheOldFile)
{
    test::SmallDisk disk;
    ASSERT_FALSE(disk.path().isEmpty());
    History h;
    AddOrders(h, 40);
    records::HistoryOptions options;
    HistoryWriter w;
    QStringList failures;
    w.failed = [&failures](const QString& why) { failures << why; };
    w.Save(disk.path(), options, h, 41);
    w.Finish();
    ASSERT_TRUE(failures.isEmpty());
    const QByteArray before = test::ReadFile(disk.filePath(QStringLiteral("Istr.k17")));
    ASSERT_FALSE(before.isEmpty());

    disk.Fill();
    AddOrders(h, 1);
    w.Save(disk.path(), options, h, 42);
    // Reported from the event loop, without waiting for the end.
    EXPECT_TRUE(test::WaitUntil([&failures] { return !failures.isEmpty(); }, 10000));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("No space left on device"))) << failures[0].toStdString();
    EXPECT_EQ(test::ReadFile(disk.filePath(QStringLiteral("Istr.k17"))), before);

    // A failure found while the program ends is reported by Finish.
    AddOrders(h, 1);
    w.Save(disk.path(), options, h, 43);
    w.Finish();
    EXPECT_EQ(failures.size(), 2);
    EXPECT_EQ(test::ReadFile(disk.filePath(QStringLiteral("Istr.k17"))), before);

    disk.Free();
    w.Save(disk.path(), options, h, 44);
    w.Finish();
    EXPECT_EQ(failures.size(), 2);
    const Stored s = Load(disk.path());
    EXPECT_EQ(s.number, 44);
    EXPECT_EQ(s.history.OrderHistory.size(), 42u);
}

// What waits for the disk (a receipt) runs only once a copy holding the
// state it was handed with is on disk: every action, also of copies that a
// newer one replaced, finds its orders in the file when it runs.
TEST(HistoryWriter, OnDiskActionsRunOnceTheirStateIsOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    History h;
    AddOrders(h, 3000);
    records::HistoryOptions options;
    HistoryWriter w;
    std::vector<size_t> onDiskWhenRun;
    const int saves = 20;
    for (int n = 1; n <= saves; ++n) {
        AddOrders(h, 1);
        const size_t orders = h.OrderHistory.size();
        w.Save(dir.path(), options, h, n, [&onDiskWhenRun, &dir, orders] {
            // The file already holds this action's order.
            const size_t stored = Load(dir.path()).history.OrderHistory.size();
            onDiskWhenRun.push_back(stored >= orders ? stored : 0);
        });
    }
    // They run from the event loop of the writer's thread.
    ASSERT_TRUE(test::WaitUntil([&] { return onDiskWhenRun.size() == size_t(saves); }, 20000))
        << onDiskWhenRun.size() << " of " << saves;
    for (size_t i = 0; i < onDiskWhenRun.size(); ++i)
        EXPECT_NE(onDiskWhenRun[i], 0u) << "action " << i << " ran before its order was on disk";
    EXPECT_EQ(w.waiting(), 0);

    // With the history not kept there is nothing to wait for.
    records::HistoryOptions off;
    off.CheckBox_IstorZakz = false;
    bool ran = false;
    w.Save(dir.path(), off, h, 99, [&ran] { ran = true; });
    EXPECT_FALSE(ran) << "not inside the caller's step";
    EXPECT_TRUE(test::WaitUntil([&] { return ran; }, 5000));
}

// A full disk: the action waits (nothing is released for an order that is
// not on disk), the copy is written again once there is room, and then the
// action runs.
TEST(HistoryWriter, OnDiskActionWaitsThroughAFullDiskAndRunsOnceWritten)
{
    test::SmallDisk disk;
    ASSERT_FALSE(disk.path().isEmpty());
    History h;
    AddOrders(h, 40);
    records::HistoryOptions options;
    HistoryWriter w;
    w.SetRetryInterval(100);
    QStringList failures;
    w.failed = [&failures](const QString& why) { failures << why; };
    w.Save(disk.path(), options, h, 41);
    w.Finish();
    ASSERT_TRUE(failures.isEmpty());

    disk.Fill();
    AddOrders(h, 1);
    int ran = 0;
    size_t storedWhenRun = 0;
    w.Save(disk.path(), options, h, 42, [&] {
        ++ran;
        storedWhenRun = Load(disk.path()).history.OrderHistory.size();
    });
    ASSERT_TRUE(test::WaitUntil([&failures] { return !failures.isEmpty(); }, 10000));
    // Several tries while the disk stays full: the action still waits.
    test::WaitUntil([] { return false; }, 400);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(w.waiting(), 1);
    EXPECT_GT(w.attempts(), 2) << "the failed copy is tried again";

    disk.Free();
    ASSERT_TRUE(test::WaitUntil([&ran] { return ran > 0; }, 10000)) << "the copy was not written again";
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(storedWhenRun, 41u);
    EXPECT_EQ(w.waiting(), 0);
    EXPECT_EQ(Load(disk.path()).number, 42);
}

// A failed copy's action is carried by the next copy; Finish (which the
// cash desk calls before it writes the file itself) stops the writer from
// writing the failed copy again behind it.
TEST(HistoryWriter, AFailedCopysActionGoesWithTheNextCopy)
{
    test::SmallDisk disk;
    ASSERT_FALSE(disk.path().isEmpty());
    History h;
    AddOrders(h, 40);
    records::HistoryOptions options;
    HistoryWriter w;
    w.SetRetryInterval(60000);
    w.Save(disk.path(), options, h, 41);
    w.Finish();
    disk.Fill();
    AddOrders(h, 1);
    int ran = 0;
    w.Save(disk.path(), options, h, 42, [&ran] { ++ran; });
    w.Finish();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(w.waiting(), 1);

    disk.Free();
    AddOrders(h, 1);
    w.Save(disk.path(), options, h, 43);
    w.Finish();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(w.waiting(), 0);
    EXPECT_EQ(Load(disk.path()).history.OrderHistory.size(), 42u);
}

// Measures (does not assert) the longest time a payment holds the
// user-interface thread with 20 000 orders in the history: the payment
// itself and handing the history to the writer, as the game session does.
TEST(HistoryWriterMeasure, PaymentStallWith20000Orders)
{
    QStringList table;
    for (int i = 0; i < kTextTableLines; ++i)
        table << QString();
    SetCurrentTextTable(table);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    app::Station st;
    st.DataFolder = dir.path();
    st.Settings.CheckBox_IspDK = 0;
    st.Settings.CheckBox_IspSposOpl = 0;
    st.Settings.Check_IspFisReg = 0;
    st.Settings.Check_OtprEmailVV = 0;
    AddOrders(st.History, 20000);
    records::AListIgri game;
    game.Name = QStringLiteral("Beat Saber");
    game.PutEXE = dir.filePath(QStringLiteral("game.sh"));
    ASSERT_TRUE(test::WriteFile(game.PutEXE, "#!/bin/sh\n"));
    Payment pay(st);
    pay.hooks().now = [] { return 46001.0; };
    HistoryWriter w;
    // As at the start: room for the copies is made while the station starts.
    w.Prepare(st.History.OrderHistory.size());
    w.Finish();
    records::HistoryOptions options;
    // As the game session connects it: the order goes to the writer, the
    // receipts wait for the disk.
    int receipts = 0;
    pay.hooks().printReceipt = [&receipts](const records::AListOplIIgri&) { ++receipts; };
    pay.hooks().recordOrder = [&](std::function<void()> then) {
        w.Save(st.DataFolder, options, st.History, st.Settings.SpinEdit_NomCheta, std::move(then));
    };
    // Wall time is what the operator sees; the thread's own processor time
    // tells the work of the payment from time the machine gave to others.
    qint64 longest = 0, total = 0, longestCpu = 0;
    const auto cpuNow = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    };
    const int payments = 40;
    for (int i = 0; i < payments; ++i) {
        QElapsedTimer t;
        t.start();
        const qint64 cpu0 = cpuNow();
        double due = 300;
        ASSERT_TRUE(pay.PayForGame(game, due, 0));
        const qint64 ns = t.nsecsElapsed();
        longestCpu = std::max(longestCpu, cpuNow() - cpu0);
        longest = std::max(longest, ns);
        total += ns;
        // Half the payments come while the writer still writes the one
        // before; the others find it done (payments are minutes apart).
        if (i % 2 == 1)
            w.Finish();
    }
    w.Finish();
    EXPECT_EQ(Load(dir.path()).history.OrderHistory.size(), 20000u + payments);
    EXPECT_EQ(receipts, payments);
    std::printf("payment stall with 20000 orders: longest %.2f ms (its own processor time at most %.2f ms), "
                "mean %.2f ms over %d payments; %d writes\n",
                longest / 1e6, longestCpu / 1e6, total / 1e6 / payments, payments, w.attempts());
    RecordProperty("longest_stall_us", int(longest / 1000));
    RecordProperty("longest_cpu_us", int(longestCpu / 1000));
}

} // namespace
