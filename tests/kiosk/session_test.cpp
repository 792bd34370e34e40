// The launch and supervision rules with a stand-in for the process list.
#include "kiosk/gamesession.h"
#include "kiosk/payment.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::kiosk;
using platform::ProcessInfo;

namespace {

// Start never runs anything. It records the call and appends a running entry with the next pid
// (1000, then 1001, and so on), named runningNameForStart. Tests then edit running by hand to make
// processes appear or end.
class FakeProcesses : public platform::ProcessControl {
public:
    int64_t Start(const QString& program, const QStringList& args, const QString& folder) override
    {
        started.append({program, args, folder});
        const int64_t pid = nextPid++;
        running.append({pid, 1, pid, false, runningNameForStart, runningNameForStart});
        return pid;
    }
    // Always succeeds and copies the current list, so the session sees every manual change at its
    // next check.
    bool List(QList<ProcessInfo>* out) override
    {
        *out = running;
        return true;
    }
    // Each listed pid that is found is removed once and recorded in terminated. Pids not in the
    // list are ignored and not counted, so the return value is the number actually removed.
    int Terminate(const QList<int64_t>& pids) override
    {
        int n = 0;
        for (int64_t pid : pids) {
            for (qsizetype i = 0; i < running.size(); ++i) {
                if (running[i].pid == pid) {
                    running.removeAt(i);
                    ++n;
                    terminated.append(pid);
                    break;
                }
            }
        }
        return n;
    }
    // Matches the "kirvo" entry (pid 10) in running, which the close tests expect never to be
    // ended.
    int64_t OwnPid() const override { return 10; }

    struct Started {
        QString program;
        QStringList args;
        QString folder;
    };
    QList<Started> started;
    // The kiosk itself and an unrelated program. Close tests check that both survive.
    QList<ProcessInfo> running = {{10, 1, 10, false, "kirvo", "kirvo"}, {20, 1, 20, false, "bystander", "bystander"}};
    QList<int64_t> terminated;
    QString runningNameForStart = QStringLiteral("game");
    // The first started game gets pid 1000, which the close tests expect in terminated.
    int64_t nextPid = 1000;
};

struct Events {
    QStringList log;
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        st.DataFolder = dir.path();
        st.Settings.Radio_ProizvOpl = 2;
        st.Settings.CheckBox_IstorZakz = 1;
        st.dialogs = &dialogs;
        QStringList table;
        for (int i = 0; i < kTextTableLines; ++i)
            table << QString();
        table[1309] = QStringLiteral("Запущена Игра");
        SetCurrentTextTable(table);
    }

    // An empty .txt file is written so the program-file existence check passes. key goes to
    // GorKlv, the number HotKeyStart looks games up by.
    records::AListIgri& AddGame(const QString& name, int vremIgr, double cenaVrem, double cenaIgri, int key = 0)
    {
        records::AListIgri g;
        g.Name = name;
        g.Ispolz = true;
        g.VremIgr = vremIgr;
        g.CenaVrem = cenaVrem;
        g.CenaIgri = cenaIgri;
        g.GorKlv = uint8_t(key);
        // A document: opened with the desktop's program.
        g.PutEXE = dir.filePath(name + QStringLiteral(".txt"));
        QFile doc(g.PutEXE);
        if (doc.open(QIODevice::WriteOnly))
            doc.close();
        return st.Games.append(g);
    }

    std::unique_ptr<GameSession> Make()
    {
        SessionHooks h;
        h.logAction = [this](int a, const QString& n) { ev.log << QStringLiteral("log %1 %2").arg(a).arg(n); };
        // The clock counts days as a double, so one second is 1/86400. Tests move now forward, for
        // example by 90.0 / 86400 for 90 s.
        h.now = [this] { return now; };
        // Moves the clock forward by pauseSeconds, which models a start step that takes time on
        // the clock.
        h.pauseTileVideos = [this] {
            ev.log << QStringLiteral("pause");
            now += pauseSeconds / 86400;
        };
        h.resumeTileVideos = [this] { ev.log << QStringLiteral("resume"); };
        h.setStayOnTop = [this](bool on) { ev.log << (on ? QStringLiteral("top") : QStringLiteral("normal")); };
        h.bringToFront = [this] { ev.log << QStringLiteral("front"); };
        h.inGameWindowMode = [this] { return gameMode; };
        h.startPasswordRefuses = [this] { return refusePassword; };
        // Whether a pay hook exists is fixed when Make runs, so withPayment must be set before
        // that. payAnswer is read when payment is asked for, so it can change later.
        if (withPayment)
            h.pay = [this] {
                // On success it appends an order with one game line to the history. That order is
                // dated 0, because the hook sets no date.
                ev.log << QStringLiteral("pay");
                if (!payAnswer)
                    return false;
                records::AListOplIIgri o;
                o.PLKIgri.push_back({});
                st.History.appendOrder(o);
                return true;
            };
        // The hook chooses nothing, so a start that must choose between both prices is left
        // unchosen.
        h.choosePrice = [this] {
            if (chooseTime) {
            }
        };
        return std::make_unique<GameSession>(st, procs, h);
    }

    QTemporaryDir dir;
    app::Station st;
    RecordingDialogs dialogs;
    FakeProcesses procs;
    Events ev;
    double now = 45000.5;
    double pauseSeconds = 0; // how long pausing the tiles takes on the clock
    bool gameMode = true;
    bool refusePassword = false;
    bool withPayment = true;
    bool payAnswer = true;
    bool chooseTime = false;
};

} // namespace

TEST_F(SessionTest, PriceModeAndAmount)
{
    struct Case {
        int vremIgr;
        double cenaVrem, cenaIgri;
        int mode;
        double due;
    } cases[] = {
        {300, 150, 0, 0, 150}, // price of time without a choice
        {0, 150, 0, 1, 0},     // no play time: the price of game
        {0, 0, 200, 1, 200},
        {300, 0, 200, 1, 200},
    };
    // One session serves all cases, and each case adds a fresh game "g" to the catalogue.
    auto s = Make();
    for (const Case& c : cases) {
        // Traced from the cases: play time with only a time price gives mode 0 and the time price
        // as due (150). Without play time the mode is 1 and the game price is due, even when only
        // a time price exists (0 due). Play time with only a game price also gives mode 1 and 200
        // due.
        records::AListIgri& g = AddGame(QStringLiteral("g"), c.vremIgr, c.cenaVrem, c.cenaIgri);
        ASSERT_TRUE(s->StartDecision(g));
        EXPECT_EQ(s->PriceMode, c.mode) << c.vremIgr << " " << c.cenaVrem << " " << c.cenaIgri;
        EXPECT_DOUBLE_EQ(s->AmountDue, c.due);
    }
}

TEST_F(SessionTest, BothPricesAskAndAClosedChoiceStops)
{
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("g"), 300, 150, 200);
    // Play time with both prices needs a choice, and the hook makes none. The start stops with
    // nothing counted and no start timer armed.
    EXPECT_FALSE(s->StartDecision(g));
    EXPECT_EQ(g.KolZap, 0);
    EXPECT_FALSE(s->timer("TimerZapuskIgr")->isActive());
}

TEST_F(SessionTest, PaymentBeforeTheGame)
{
    // With value 1 the payment is asked at the start, so a refused payment stops the start.
    st.Settings.Radio_ProizvOpl = 1;
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("g"), 300, 150, 0);
    payAnswer = false;
    EXPECT_FALSE(s->StartDecision(g)); // cancelled: nothing counted
    EXPECT_EQ(g.KolZap, 0);
    EXPECT_DOUBLE_EQ(g.Oplach, 0);
    payAnswer = true;
    // Once paid, the start is counted, dated now, credited with the 150 time price, and written to
    // Igri.k17. The start timer gets the 500 ms default delay.
    ASSERT_TRUE(s->StartDecision(g));
    EXPECT_EQ(g.KolZap, 1);
    EXPECT_DOUBLE_EQ(g.DT_PosIgr, now);
    EXPECT_DOUBLE_EQ(g.Oplach, 150);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Igri.k17"))));
    EXPECT_EQ(s->timer("TimerZapuskIgr")->interval(), 500);
}

TEST_F(SessionTest, PaidOrderReachesTheHistoryFileAndAFailedWriteIsNoted)
{
    st.Settings.Radio_ProizvOpl = 1;
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("g"), 300, 150, 0);
    ASSERT_TRUE(s->StartDecision(g));
    // Writes the in-memory history to the data folder. The last argument of LoadHistory is 0.0 so
    // orders dated 0 are kept.
    s->FlushHistory();
    records::History stored;
    int32_t number = 0;
    records::HistoryOptions o;
    // The stand-in payment makes orders dated 0: read them back without dropping old ones.
    ASSERT_EQ(records::LoadHistory(dir.path(), o, stored, number, 0.0), records::HistoryLoadResult::Loaded);
    EXPECT_EQ(stored.OrderHistory.size(), 1u);
    EXPECT_FALSE(st.Notices.pending());

    // The data folder is gone: the write fails and the operator is told.
    st.DataFolder = dir.filePath(QStringLiteral("missing/folder"));
    ASSERT_TRUE(s->StartDecision(g));
    s->FlushHistory();
    const QStringList notices = st.Notices.take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("Istr.k17"))) << notices[0].toStdString();
}

TEST_F(SessionTest, ConnectedPaymentRecordsTheOrderAndItsPlayedTime)
{
    // Card, payment-method choice, fiscal receipt and mail are all turned off, so Payment records
    // the order with no further dialogs.
    withPayment = false;
    st.Settings.CheckBox_IspDK = 0;
    st.Settings.CheckBox_IspSposOpl = 0;
    st.Settings.Check_IspFisReg = 0;
    st.Settings.Check_OtprEmailVV = 0;
    auto s = Make();
    Payment payment(st);
    payment.hooks().now = [this] { return now; };
    // Payment takes the place of a pay hook, since withPayment is false.
    ConnectPayment(*s, payment);
    records::AListIgri& g = AddGame(QStringLiteral("g"), 0, 0, 150);
    // 1 records the order at StartDecision and 0 records it at CloseRunningGame. The check that
    // follows expects exactly one new order after each close.
    for (int timing : {1, 0}) {
        st.Settings.Radio_ProizvOpl = uint8_t(timing);
        const size_t before = st.History.OrderHistory.size();
        now = 45000.5;
        ASSERT_TRUE(s->StartDecision(g)) << timing;
        EXPECT_EQ(st.History.OrderHistory.size(), before + (timing == 1 ? 1 : 0)) << timing;
        s->StartProgram();
        ASSERT_TRUE(s->GameRunning());
        // 90 s of play, which the order's line must record as VremIgr 90.
        now += 90.0 / 86400;
        s->CloseRunningGame();
        ASSERT_EQ(st.History.OrderHistory.size(), before + 1) << timing;
        const records::AListOplIIgri& o = *st.History.OrderHistory.back();
        EXPECT_DOUBLE_EQ(o.StoimItg, 150) << timing;
        ASSERT_EQ(o.PLKIgri.size(), 1u);
        EXPECT_EQ(o.PLKIgri[0].VremIgr, 90) << timing;
        // Paid after the game: the line starts when the game did.
        EXPECT_DOUBLE_EQ(o.PLKIgri[0].DT_Zap, timing == 0 ? 45000.5 : o.DT_Opl) << timing;
    }
    // Two paid starts of 150 each give 300, both on the game and in the till total.
    EXPECT_DOUBLE_EQ(g.Oplach, 300);
    EXPECT_DOUBLE_EQ(st.History.KassaSumma, 300);
}

// The fiscal receipt, the paper receipt and the mail of a paid order go
// out only once the order and its receipt number are in Istr.k17: each of
// them reads the file when it runs. The window does not wait for the disk:
// the start decision returns before the receipts.
TEST_F(SessionTest, ReceiptsLeaveOnlyOnceTheOrderIsOnDisk)
{
    withPayment = false;
    st.Settings.CheckBox_IspDK = 0;
    st.Settings.CheckBox_IspSposOpl = 0;
    // The fiscal receipt is on with one copy. The counter starts at 70, so the two orders carry 71
    // and 72.
    st.Settings.Check_IspFisReg = 1;
    st.Settings.SpinEdit_KolCopChek = 1;
    st.Settings.SpinEdit_NomCheta = 70;
    auto s = Make();
    Payment payment(st);
    payment.hooks().now = [this] { return now; };
    // What each receipt finds on disk: the receipt number it carries, and
    // the stored order and counter.
    QStringList seen;
    // Reloads Istr.k17 at the moment a receipt hook runs. It records the receipt's number, whether
    // an order with that number is stored, and whether the stored counter has reached it; the last
    // two are 1 or 0.
    const auto onDisk = [this, &seen](const char* what, const records::AListOplIIgri& o) {
        records::History stored;
        int32_t number = 0;
        records::HistoryOptions ho;
        records::LoadHistory(dir.path(), ho, stored, number, 0.0);
        bool found = false;
        for (const auto& r : stored.OrderHistory)
            found = found || r->NChet == o.NChet;
        // The stored counter has gone past the receipt's number: a restart
        // would not hand it out again.
        seen << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(what)).arg(o.NChet).arg(found).arg(number >= o.NChet);
    };
    payment.hooks().printFiscalReceipt = [&](const records::AListOplIIgri& o) { onDisk("fiscal", o); };
    payment.hooks().printReceipt = [&](const records::AListOplIIgri& o) { onDisk("paper", o); };
    ConnectPayment(*s, payment);
    records::AListIgri& g = AddGame(QStringLiteral("g"), 0, 0, 150);
    for (int timing : {1, 0}) {
        st.Settings.Radio_ProizvOpl = uint8_t(timing);
        ASSERT_TRUE(s->StartDecision(g)) << timing;
        s->StartProgram();
        s->CloseRunningGame();
    }
    // The loop has already returned, yet nothing was seen. The receipts run later from the event
    // loop, not inside StartDecision or CloseRunningGame.
    EXPECT_TRUE(seen.isEmpty()) << "a receipt left before the disk had the order: " << seen.join(' ').toStdString();
    // Runs the event loop for up to 10 s until both receipts of both orders have run.
    ASSERT_TRUE(test::WaitUntil([&seen] { return seen.size() == 4; }, 10000)) << seen.join(' ').toStdString();
    // For each order the fiscal receipt comes before the paper one, and the orders come in the
    // order they were made.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("fiscal 71 1 1"), QStringLiteral("paper 71 1 1"),
                           QStringLiteral("fiscal 72 1 1"), QStringLiteral("paper 72 1 1")}))
        << seen.join(QLatin1Char(' ')).toStdString();
}

// Paid after the game wholly from a card's advance: nothing is left to pay
// and no time is written, yet the order reaches the disk.
TEST_F(SessionTest, OrderPaidFromTheAdvanceAfterTheGameIsWritten)
{
    withPayment = false;
    st.Settings.Radio_ProizvOpl = 0;
    // The card is on and the holder has an advance of 500. The card dialog enters code 777, which
    // picks that holder.
    st.Settings.CheckBox_IspDK = 1;
    st.Settings.Check_IgrpoDK = 0;
    st.Settings.Check_ZapIgrMenAvans = 0;
    st.Settings.CheckBox_IspSposOpl = 1;
    st.Settings.Check_IspFisReg = 0;
    records::AListKlSkid holder;
    holder.ID = 3;
    holder.Kod = QStringLiteral("777");
    holder.Avans = 500;
    st.Settings.CardHolderList = {holder};
    auto s = Make();
    Payment payment(st);
    payment.hooks().now = [this] { return now; };
    payment.hooks().cardDialog = [](records::AListOplIIgri& o) {
        o.Kod = QStringLiteral("777");
        return true;
    };
    ConnectPayment(*s, payment);
    records::AListIgri& g = AddGame(QStringLiteral("g"), 0, 0, 150);
    ASSERT_TRUE(s->StartDecision(g));
    s->StartProgram();
    s->CloseRunningGame();
    ASSERT_EQ(st.History.OrderHistory.size(), 1u);
    // The 150 game price is taken from the advance, so the total left to pay is 0.
    EXPECT_DOUBLE_EQ(st.History.OrderHistory.back()->StoimItg, 0);
    s->FlushHistory();
    records::History stored;
    int32_t number = 0;
    records::HistoryOptions o;
    ASSERT_EQ(records::LoadHistory(dir.path(), o, stored, number, 0.0), records::HistoryLoadResult::Loaded);
    ASSERT_EQ(stored.OrderHistory.size(), 1u);
    // Stored advance 500 − 150 = 350, which shows the order reached the disk even with nothing to
    // pay.
    EXPECT_DOUBLE_EQ(stored.OrderHistory[0]->Avans, 350);
}

TEST_F(SessionTest, WithoutThePaymentRoutineOnlyFreeStartsGoOn)
{
    withPayment = false;
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("g"), 0, 0, 100);
    // Without a pay hook, a paid game is refused with value 0 or 1, and the payment-missing text
    // is shown once each time.
    for (int timing : {0, 1}) {
        st.Settings.Radio_ProizvOpl = uint8_t(timing);
        dialogs.shown.clear();
        EXPECT_FALSE(s->StartDecision(g)) << timing;
        EXPECT_EQ(dialogs.shown, QStringList{GameSession::PaymentMissingText()});
    }
    // Value 2 starts the paid game without taking any money.
    st.Settings.Radio_ProizvOpl = 2;
    EXPECT_TRUE(s->StartDecision(g));
    EXPECT_DOUBLE_EQ(g.Oplach, 0);
    // A free game needs no payment.
    st.Settings.Radio_ProizvOpl = 1;
    records::AListIgri& free = AddGame(QStringLiteral("free"), 0, 0, 0);
    EXPECT_TRUE(s->StartDecision(free));
}

TEST_F(SessionTest, StartDelaysAndTestStart)
{
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("g"), 0, 0, 10);
    // VremZad of 5 gives a start delay of 5 × 1000 = 5000 ms.
    g.VremZad = 5;
    ASSERT_TRUE(s->StartDecision(g));
    EXPECT_EQ(s->timer("TimerZapuskIgr")->interval(), 5000);
    g.VremZad = 0;
    // TestStart uses a fixed 100 ms delay and leaves KolZap at the 1 counted by the StartDecision
    // above. Its price mode still follows VremIgr: 0 play time gives 1, 60 gives 0.
    ASSERT_TRUE(s->TestStart(g));
    EXPECT_EQ(s->timer("TimerZapuskIgr")->interval(), 100);
    EXPECT_EQ(s->PriceMode, 1);
    EXPECT_EQ(g.KolZap, 1); // the test start counts nothing
    g.VremIgr = 60;
    ASSERT_TRUE(s->TestStart(g));
    EXPECT_EQ(s->PriceMode, 0);
    // A missing program file stops silently.
    g.PutEXE = dir.filePath(QStringLiteral("missing.exe"));
    EXPECT_FALSE(s->StartDecision(g));
    EXPECT_FALSE(s->TestStart(g));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // A refused game-start password.
    g.PutEXE = dir.filePath(QStringLiteral("g.txt"));
    // With a start password required and refused, the start stops.
    st.Settings.CheckBox_ParolZapIgr = 1;
    refusePassword = true;
    EXPECT_FALSE(s->StartDecision(g));
}

// The extension does not tell a program: a start of any path that names no
// file stops before anything is counted, logged or armed.
TEST_F(SessionTest, AStartWhoseProgramIsMissingCountsAndLogsNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    // A script name, a name with no extension, an upper-case .EXE, a folder and an empty path.
    // None of them is an existing regular file.
    const QString missing[]
        = {dir.filePath(QStringLiteral("race.sh")), dir.filePath(QStringLiteral("race")),
           dir.filePath(QStringLiteral("GONE.EXE")), dir.filePath(QStringLiteral("folder")), QString()};
    auto s = Make();
    for (const QString& path : missing) {
        SCOPED_TRACE(path.toStdString());
        // Key 1 lets HotKeyStart(1) find this game.
        records::AListIgri& g = AddGame(QStringLiteral("g"), 0, 0, 10, 1);
        g.PutEXE = path;
        EXPECT_FALSE(s->StartDecision(g));
        EXPECT_FALSE(s->TestStart(g));
        EXPECT_FALSE(s->HotKeyStart(1));
        EXPECT_EQ(g.KolZap, 0);
        EXPECT_EQ(g.DT_PosIgr, 0);
        EXPECT_FALSE(s->timer("TimerZapuskIgr")->isActive());
        // Clearing the catalogue leaves only the next iteration's game for HotKeyStart(1) to find.
        st.Games.clear();
    }
    EXPECT_TRUE(ev.log.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // Igri.k17 is never written, so no start was counted on disk.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Igri.k17"))));
    EXPECT_TRUE(procs.started.isEmpty());
}

TEST_F(SessionTest, HotKeyRules)
{
    auto s = Make();
    AddGame(QStringLiteral("a"), 0, 0, 10, 1);
    records::AListIgri& b = AddGame(QStringLiteral("b"), 0, 0, 10, 2);
    // Game c has key 3 but is not in use, and no game has key 4.
    AddGame(QStringLiteral("c"), 0, 0, 10, 3).Ispolz = false;
    EXPECT_FALSE(s->HotKeyStart(3)); // not in use
    EXPECT_FALSE(s->HotKeyStart(4)); // no game
    // inGameWindowMode returns false, so the hot key is refused.
    gameMode = false;
    EXPECT_FALSE(s->HotKeyStart(2));
    gameMode = true;
    ASSERT_TRUE(s->HotKeyStart(2));
    EXPECT_EQ(s->CurrentGame(), &b);
    // The hold-back is the 500 ms start delay plus 15000 ms.
    EXPECT_EQ(s->timer("Timer_NeZapIgr")->interval(), 500 + 15000);
    EXPECT_TRUE(s->timer("Timer_NeZapIgr")->isActive());
    // Held back for the delay plus 15 s; a tile double click is not.
    EXPECT_FALSE(s->HotKeyStart(1));
    EXPECT_TRUE(s->StartDecision(st.Games.at(0)));
    // Stopping the hold-back timer by hand frees the hot keys again.
    s->timer("Timer_NeZapIgr")->stop();
    EXPECT_TRUE(s->HotKeyStart(1));
    s->timer("Timer_NeZapIgr")->stop();
    // An earlier game whose program file is missing stops every later key.
    st.Games.at(0).PutEXE = dir.filePath(QStringLiteral("gone.exe"));
    EXPECT_FALSE(s->HotKeyStart(2));
}

TEST_F(SessionTest, StartSupervisionAndEndByItself)
{
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("g"), 0, 0, 10);
    ASSERT_TRUE(s->StartDecision(g));
    // Called directly instead of waiting for TimerZapuskIgr to fire.
    s->StartProgram();
    ASSERT_EQ(procs.started.size(), 1);
    // A .txt file is not a program, so it is opened with xdg-open.
    EXPECT_EQ(procs.started[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(s->RunningProgram, g.PutEXE);
    EXPECT_DOUBLE_EQ(s->GameStartTime, now);
    EXPECT_FALSE(s->timer("TimerZakrIgr")->isActive()); // price of game: no closing timer
    EXPECT_TRUE(s->timer("TimerProvZapIgra")->isActive());
    // Hook order at the start: the tiles pause, start action 104 is logged, and stay-on-top is
    // switched off.
    EXPECT_EQ(ev.log, (QStringList{"pause", "log 104 g", "normal"}));
    ev.log.clear();
    s->SupervisionCheck(); // still running
    EXPECT_TRUE(ev.log.isEmpty());
    // The game's entry (pid 1000) was appended last by Start, so this removes it.
    procs.running.removeLast(); // the game ends by itself
    s->SupervisionCheck();
    EXPECT_TRUE(s->RunningProgram.isEmpty());
    // At the end the window goes back on top, the tiles resume and stop action 105 is logged. The
    // front request is left to Timer_ActivGlForm.
    EXPECT_EQ(ev.log, (QStringList{"top", "resume", "log 105 g"}));
    EXPECT_TRUE(s->timer("Timer_ActivGlForm")->isActive());
    EXPECT_DOUBLE_EQ(s->GameStartTime, 0);
}

TEST_F(SessionTest, TimePriceClosesAfterPlayTimeAndRecordsIt)
{
    st.Settings.Radio_ProizvOpl = 1;
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("g"), 300, 150, 0);
    ASSERT_TRUE(s->StartDecision(g));
    s->StartProgram();
    QTimer* zakr = s->timer("TimerZakrIgr");
    EXPECT_TRUE(zakr->isActive());
    // VremIgr of 300 arms the closing timer with 300 × 1000 ms.
    EXPECT_EQ(zakr->interval(), 300 * 1000);
    // An order made meanwhile by someone else (a cash withdrawal).
    records::AListOplIIgri other;
    other.PLKIgri.push_back({});
    st.History.appendOrder(other);
    // 125 s after the start, the game is closed by hand before its timer fires.
    now += 125.0 / 86400;
    const int ended = s->CloseRunningGame();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(zakr->isActive());
    // Only the game's own pid 1000 is ended. The kiosk (10) and bystander (20) stay.
    EXPECT_EQ(procs.terminated, (QList<int64_t>{1000}));
    // The played seconds go into the order paid for this game only.
    ASSERT_EQ(st.History.OrderHistory.size(), 2u);
    // The played 125 s go to the first order, the one paid for this game. The later order keeps 0.
    EXPECT_EQ(st.History.OrderHistory[0]->PLKIgri.back().VremIgr, 125);
    EXPECT_EQ(st.History.OrderHistory[1]->PLKIgri.back().VremIgr, 0);
    EXPECT_DOUBLE_EQ(s->AmountDue, 0);
}

// The paid time is counted from the closing timer's start: a slow step of
// the start (here pausing the tiles takes 2 s) does not cut it short when
// the timer closes the game after its 300 s.
TEST_F(SessionTest, PlayedTimeCountsFromTheClosingTimersStart)
{
    st.Settings.Radio_ProizvOpl = 1;
    pauseSeconds = 2;
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("g"), 300, 150, 0);
    ASSERT_TRUE(s->StartDecision(g));
    // The clock is read before StartProgram, whose tile pause adds 2 s. Closing at timerStart +
    // 300 s must still record 300, so those 2 s are not taken off the paid time.
    const double timerStart = now;
    s->StartProgram();
    ASSERT_TRUE(s->timer("TimerZakrIgr")->isActive());
    now = timerStart + 300.0 / 86400;
    EXPECT_EQ(s->CloseRunningGame(), 1);
    ASSERT_EQ(st.History.OrderHistory.size(), 1u);
    EXPECT_EQ(st.History.OrderHistory[0]->PLKIgri.back().VremIgr, 300);
}

TEST_F(SessionTest, CloseEndsTheTreeAndCatalogueNamesButNotBystanders)
{
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("g"), 0, 0, 10);
    // Another catalogue game given as a program, running outside the kiosk.
    records::AListIgri& other = AddGame(QStringLiteral("other"), 0, 0, 10);
    QFile exe(dir.filePath(QStringLiteral("other.exe")));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    other.PutEXE = exe.fileName();
    // Named in upper case while the catalogue file is other.exe. Matching by name ignores case
    // (see ProcessesNamed in GameProcessNames), so this process is ended too.
    procs.running.append({30, 1, 30, false, "OTHER.EXE", "wine64-preloader"});
    ASSERT_TRUE(s->StartDecision(g));
    s->StartProgram();
    // The game starts a child and a process outside its session appears.
    procs.running.append({1001, 1000, 1000, false, "child", "child"});
    // The grandchild has a session of its own but is still ended, because its parent chain leads
    // to the game's pid 1000.
    procs.running.append({1002, 1001, 1002, false, "grandchild", "grandchild"});
    procs.running.append({40, 1, 40, false, "newcomer", "newcomer"});
    ev.log.clear();
    // Four processes end: 30 by its name, and 1000, 1001 and 1002 as the game's tree. The newcomer
    // (40), the bystander (20) and the kiosk (10) remain.
    EXPECT_EQ(s->CloseRunningGame(), 4);
    std::sort(procs.terminated.begin(), procs.terminated.end());
    EXPECT_EQ(procs.terminated, (QList<int64_t>{30, 1000, 1001, 1002}));
    QList<int64_t> left;
    for (const auto& p : procs.running)
        left.append(p.pid);
    EXPECT_EQ(left, (QList<int64_t>{10, 20, 40}));
    // Only the game that ran is reported stopped, once.
    EXPECT_EQ(ev.log.filter(QStringLiteral("log 105")), QStringList{QStringLiteral("log 105 g")});
    // A second request finds nothing: no state changes, the window still
    // comes back.
    ev.log.clear();
    // Nothing is left to end, so the result is 0. Only "top" is logged and Timer_ActivGlForm is
    // armed again.
    EXPECT_EQ(s->CloseRunningGame(), 0);
    EXPECT_EQ(ev.log, (QStringList{"top"}));
    EXPECT_TRUE(s->timer("Timer_ActivGlForm")->isActive());
}

// Delete while no game of the kiosk runs still ends processes named like a
// catalogue game, but logs no stop and finishes nothing (with payment after
// the game, nothing is asked to be paid).
TEST_F(SessionTest, EndingProcessesOfAGameThatNeverRanLogsNoStop)
{
    st.Settings.Radio_ProizvOpl = 0;
    auto s = Make();
    records::AListIgri& other = AddGame(QStringLiteral("other"), 0, 0, 10);
    QFile exe(dir.filePath(QStringLiteral("other.exe")));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    other.PutEXE = exe.fileName();
    procs.running.append({30, 1, 30, false, "other.exe", "wine64-preloader"});
    // No kiosk game runs, but pid 30 is named like the catalogue game "other" and is ended. The
    // log shows only "top", with no stop action.
    EXPECT_EQ(s->CloseRunningGame(), 1);
    EXPECT_EQ(procs.terminated, (QList<int64_t>{30}));
    EXPECT_EQ(ev.log, (QStringList{"top"}));
    EXPECT_TRUE(s->timer("Timer_ActivGlForm")->isActive());
}

TEST_F(SessionTest, LauncherHandsOverToItsGame)
{
    auto s = Make();
    records::AListIgri& g = AddGame(QStringLiteral("vr"), 0, 0, 10);
    QFile exe(dir.filePath(QStringLiteral("Game_DirectToRift.exe")));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    g.PutEXE = exe.fileName();
    // The launcher text is split into the program "wine" and its leading argument "--x", and the
    // game's path is added after them.
    st.Config.WindowsLauncher = QStringLiteral("wine --x");
    // Makes Start's running entry carry the .exe name, so the session finds the launcher as the
    // running game.
    procs.runningNameForStart = QStringLiteral("Game_DirectToRift.exe");
    ASSERT_TRUE(s->StartDecision(g));
    s->StartProgram();
    EXPECT_EQ(procs.started[0].program, QStringLiteral("wine"));
    EXPECT_EQ(procs.started[0].args, (QStringList{"--x", exe.fileName()}));
    EXPECT_EQ(s->RunningProgram, QStringLiteral("Game_DirectToRift.exe"));
    // The launcher leaves, in a session of its own the game runs on.
    procs.running.removeLast();
    // The game runs on as "Game.exe" in a new session. It is still found because the name is
    // matched with "_DirectToRift" removed, as GameProcessNames shows for Racer.
    procs.running.append({2000, 1, 2000, false, "Game.exe", "wine64-preloader"});
    s->SupervisionCheck();
    EXPECT_TRUE(s->GameRunning());
    // With that entry gone too, the next check finds the game ended.
    procs.running.removeLast();
    s->SupervisionCheck();
    EXPECT_FALSE(s->GameRunning());
}

TEST(GameProcessNames, FindAndNamedRules)
{
    const QList<ProcessInfo> all = {
        {5, 1, 5, false, "game.exe", "wine64-preloader"},
        {6, 1, 6, false, "Racer.exe", "wine64-preloader"},
        {7, 1, 7, true, "zombie", "zombie"},
        {8, 1, 8, false, "GAME.EXE", "x"},
    };
    // FindGameProcess compares case exactly and skips the zombie. A "_DirectToRift" suffix on the
    // wanted name is dropped in any case, so "Racer_directtorift.EXE" still finds Racer.exe.
    EXPECT_EQ(FindGameProcess(all, QStringLiteral("game.exe")), 5);
    EXPECT_EQ(FindGameProcess(all, QStringLiteral("Game.exe")), 0); // exact case
    EXPECT_EQ(FindGameProcess(all, QStringLiteral("Racer_DirectToRift.exe")), 6);
    EXPECT_EQ(FindGameProcess(all, QStringLiteral("Racer_directtorift.EXE")), 6);
    EXPECT_EQ(FindGameProcess(all, QStringLiteral("zombie")), 0);
    // ProcessesNamed ignores case and matches either name of an entry, so "game.exe" finds 5 and 8
    // and "wine64-preloader" finds 5 and 6. A non-zero last argument leaves that pid out, and an
    // empty name finds nothing.
    EXPECT_EQ(ProcessesNamed(all, QStringLiteral("game.exe"), 0), (QList<int64_t>{5, 8}));
    EXPECT_EQ(ProcessesNamed(all, QStringLiteral("game.exe"), 5), (QList<int64_t>{8}));
    EXPECT_EQ(ProcessesNamed(all, QStringLiteral("wine64-preloader"), 0), (QList<int64_t>{5, 6}));
    EXPECT_TRUE(ProcessesNamed(all, QString(), 0).isEmpty());
}

TEST(GameLaunchCommand, NativeWindowsAndDocuments)
{
    QTemporaryDir dir;
    // A file with a shell header and the owner's execute bit runs as itself, with no arguments, in
    // its own folder, and under its own file name.
    const QString native = dir.filePath(QStringLiteral("racer"));
    QFile f(native);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LaunchCommand c = MakeLaunchCommand(native, QStringLiteral("wine"));
    EXPECT_TRUE(c.executable);
    EXPECT_EQ(c.program, native);
    EXPECT_TRUE(c.args.isEmpty());
    EXPECT_EQ(c.folder, dir.path());
    EXPECT_EQ(c.runningName, QStringLiteral("racer"));

    // Run.bat is never created, so the Windows route is chosen from the name alone. The runner
    // becomes the program and the path its only argument.
    const QString win = dir.filePath(QStringLiteral("Run.bat"));
    c = MakeLaunchCommand(win, QStringLiteral("/opt/wine/bin/wine64"));
    EXPECT_EQ(c.program, QStringLiteral("/opt/wine/bin/wine64"));
    EXPECT_EQ(c.args, QStringList{win});
    EXPECT_EQ(c.runningName, QStringLiteral("Run.bat"));
    c = MakeLaunchCommand(win, QString());
    EXPECT_TRUE(c.program.isEmpty()); // no runner: the start fails

    // Any other file goes to xdg-open, and the full path serves as the running name.
    const QString doc = dir.filePath(QStringLiteral("manual.pdf"));
    c = MakeLaunchCommand(doc, QStringLiteral("wine"));
    EXPECT_FALSE(c.executable);
    EXPECT_EQ(c.program, QStringLiteral("xdg-open"));
    EXPECT_EQ(c.args, QStringList{doc});
    EXPECT_EQ(c.runningName, doc);
    // The runner text is trimmed of surrounding spaces.
    EXPECT_EQ(ResolveWindowsRunner(QStringLiteral(" wine64 ")), QStringLiteral("wine64"));
}
