// A visitor's game end to end, the whole program on a private Xvfb display
// with openbox: a game with a price, a double click on its tile, the price
// choice, the discount card typed by a keyboard reader, cash with change;
// the stand-in game runs and is closed by its timer; the receipt reaches the
// CUPS test queue, the fiscal simulator's journal holds the fiscal receipt,
// the history on disk holds the order with its played time. Then the
// program is killed right after a second payment and started again: both
// orders and the cash counters are there.
#include "records/games.h"
#include "records/history.h"
#include "records/settings.h"
#include "cashdesk/dayclosing.h"
#include "cashdesk/periods.h"
#include "cashdesk/reportdata.h"
#include "drivers/fiscal.h"
#include "drivers/simulator.h"
#include "records/actionlog.h"
#include "records/datetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "report/test_printer.h"
#include "testutil.h"
#include "ui/childprocess.h"

#include <csignal>

using namespace kirvo;

namespace {

using kirvo::test::DieWithParent;
using kirvo::test::WaitFor;

QString ProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/ui/kirvo"));
}

QString TestGamePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kiosk/testgame/kirvo_testgame"));
}

const QString kMain = QStringLiteral(" Kirvo 2.17 - VR Арена");

class PaymentX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* p : {"Xvfb", "openbox", "xdotool", "pdfinfo", "ffmpeg"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty())
                << p << " is needed for this test";
        ASSERT_TRUE(QFileInfo(ProgramPath()).isExecutable()) << "not built: " << ProgramPath().toStdString();
        ASSERT_TRUE(QFileInfo(TestGamePath()).isExecutable()) << "not built: " << TestGamePath().toStdString();
        const test::TestPrinters& printers = test::CupsTestPrinters();
        ASSERT_TRUE(printers.error.isEmpty()) << printers.error.toStdString();
        queue = printers.queue;
        queueOut = printers.out;
        ASSERT_TRUE(home.isValid() && data.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (QProcess* p : {&xvfb, &wm})
            DieWithParent(*p);
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(xvfb.waitForStarted(5000) && xvfb.waitForReadyRead(10000)) << "Xvfb did not start";
        // The CUPS server of the test queue is in this process's environment.
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(xvfb.readLine().trimmed()));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        wm.setProcessEnvironment(env);
        wm.setStandardOutputFile(QProcess::nullDevice());
        wm.setStandardErrorFile(QProcess::nullDevice());
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(wm.waitForStarted(5000));
        QThread::msleep(500);
    }
    void TearDown() override
    {
        if (kirvo) {
            kirvo->kill();
            kirvo->waitForFinished(3000);
        }
        // The endless stand-in game leads a session of its own.
        KillGame();
        for (QProcess* p : {&wm, &xvfb}) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    void WriteStation(const std::function<void(records::Settings&)>& adjust = {},
                      const QByteArray& ini = "[fiscal]\ndriver=simulator\n")
    {
        records::Settings s;
        s.Edit_Name_Zavd = QStringLiteral("VR Арена");
        s.CheckBox_PokPriv = 0;
        s.WorkMode = 1;
        s.Check_AutRasVesEkran = 0;
        s.Check_OtklFunKlWin = 0;
        s.Check_NeOtbrPanPusk = 0;
        s.Check_ZapReklVideo = 0;
        s.Check_IspFonMuzk = 0;
        s.IspolZvuk = 0;
        s.Panel_IspDanAdm = 0;
        s.Check_AutVihRP = 0;
        s.Spin_KolVDpoGor = 1;
        s.Spin_KolVDpoVert = 1;
        s.Radio_ProizvOpl = 1;
        s.CheckBox_IspSposOpl = 1;
        s.SpinEdit_KolCopChek = 1;
        s.ReceiptPrinter = queue;
        s.CheckBox_IstorZakz = 1;
        s.SpinEdit_IstorZakz = 100;
        s.SpinEdit_NomCheta = 40;
        s.CheckBox_IspDK = 1;
        s.Check_IspFisReg = 1;
        s.Radio_VibFisReg = 0;
        records::AListKlSkid holder;
        holder.ID = 9;
        holder.FIO = QStringLiteral("Анна Смирнова");
        holder.Kod = QStringLiteral("12345678");
        holder.Skidka = 10;
        s.CardHolderList = {holder};
        if (adjust)
            adjust(s);
        records::SettingsEnv senv;
        senv.dataFolder = data.path();
        ASSERT_TRUE(records::SaveSettings(s, senv, false, false));

        // The stand-in game, ended only from outside, under a name of its own.
        QDir(data.path()).mkpath(QStringLiteral("games"));
        gameExe = data.filePath(QStringLiteral("games/endless-race"));
        ASSERT_TRUE(QFile::copy(TestGamePath(), gameExe));
        QFile::setPermissions(gameExe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        records::GameCatalogue games;
        records::AListIgri g;
        g.Ispolz = true;
        g.Name = QStringLiteral("Гонки VR");
        g.PutEXE = gameExe;
        // The tile's preview, made by ffmpeg.
        g.PutVideo = data.filePath(QStringLiteral("games/race.avi"));
        QProcess ff;
        ff.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "2", "-c:v", "mpeg4",
                  "-q:v", "5", g.PutVideo});
        ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0 && QFile::exists(g.PutVideo))
            << "ffmpeg did not make the preview";
        g.VremIgr = 3;
        g.CenaVrem = 150;
        g.CenaIgri = 200;
        games.append(g);
        ASSERT_EQ(records::SaveGameCatalogue(data.path(), games, nullptr), records::GameSaveResult::Written);
        ASSERT_TRUE(test::WriteFile(data.filePath(QStringLiteral("kirvo.ini")), ini));
    }

    void StartProgram()
    {
        kirvo = std::make_unique<QProcess>();
        DieWithParent(*kirvo);
        kirvo->setProcessEnvironment(env);
        kirvo->setWorkingDirectory(home.path());
        kirvo->setStandardOutputFile(QProcess::nullDevice());
        kirvo->setStandardErrorFile(home.filePath(QStringLiteral("kirvo-stderr.txt")), QIODevice::Append);
        kirvo->start(ProgramPath(), {QStringLiteral("--data-dir"), data.path()});
        ASSERT_TRUE(kirvo->waitForStarted(10000));
        ASSERT_TRUE(WaitForWindow(kMain, 30000))
            << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
    }

    QString Xdotool(const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(5000);
        QString out = QString::fromUtf8(p.readAllStandardOutput());
        while (out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        return out;
    }
    QStringList WindowIds()
    {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(kirvo->processId()), QStringLiteral("--name"), QStringLiteral(".*")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList WindowNames()
    {
        QStringList names;
        for (const QString& id : WindowIds())
            names << Xdotool({QStringLiteral("getwindowname"), id});
        return names;
    }
    // The window whose name starts with `prefix`.
    QString WindowId(const QString& prefix)
    {
        for (const QString& id : WindowIds())
            if (Xdotool({QStringLiteral("getwindowname"), id}).startsWith(prefix))
                return id;
        return {};
    }
    bool WaitForWindow(const QString& prefix, int ms)
    {
        return WaitFor(
            [&] {
                if (!WindowId(prefix).isEmpty())
                    return true;
                if (!WindowId(QStringLiteral("Внимание")).isEmpty())
                    TypeInto(QStringLiteral("Внимание"), {QStringLiteral("Return")});
                return false;
            },
            ms);
    }
    void TypeInto(const QString& prefix, const QStringList& keys)
    {
        const QString id = WindowId(prefix);
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys);
    }
    void DoubleClickTile()
    {
        const QString id = WindowId(kMain);
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        int w = 0, h = 0;
        for (const QString& line :
             Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("WIDTH=")))
                w = line.mid(6).toInt();
            if (line.startsWith(QLatin1String("HEIGHT=")))
                h = line.mid(7).toInt();
        }
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(w / 2),
                 QString::number(h / 2 - 40), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    }
    // One payment through the windows: the price by its key, the card, the
    // cash typed (or F11 for all in cash).
    void Pay(const QString& priceKey, const QStringList& cashKeys)
    {
        PayWith(priceKey, QStringLiteral("12345678"), cashKeys);
    }
    // `card` empty: the card window is closed without a card. `payKeys`
    // empty: no payment window is expected (nothing is left to pay).
    void PayWith(const QString& priceKey, const QString& card, const QStringList& payKeys)
    {
        QFile::remove(data.filePath(QStringLiteral("games/endless-race.started")));
        DoubleClickTile();
        ASSERT_TRUE(WaitForWindow(QStringLiteral("Выбор стоимости"), 15000))
            << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
        TypeInto(QStringLiteral("Выбор стоимости"), {priceKey});
        ASSERT_TRUE(WaitForWindow(QStringLiteral("Ввод кода"), 15000))
            << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
        // A keyboard card reader types the code and Enter.
        QStringList cardKeys;
        for (const QChar c : card)
            cardKeys << QString(c);
        cardKeys << QString::fromLatin1(card.isEmpty() ? "Escape" : "Return");
        TypeInto(QStringLiteral("Ввод кода"), cardKeys);
        if (payKeys.isEmpty())
            return;
        ASSERT_TRUE(WaitForWindow(QStringLiteral("Способ оплаты"), 15000))
            << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
        TypeInto(QStringLiteral("Способ оплаты"), payKeys + QStringList{QStringLiteral("Return")});
    }
    qint64 GamePid()
    {
        const QList<QByteArray> lines
            = test::ReadFile(data.filePath(QStringLiteral("games/endless-race.started"))).split('\n');
        return lines.size() > 1 ? lines[1].toLongLong() : 0;
    }
    void KillGame()
    {
        if (const qint64 pid = GamePid(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }
    records::History ReadHistory()
    {
        records::History h;
        records::HistoryOptions o;
        o.SpinEdit_IstorZakz = 100000;
        int32_t number = 0;
        records::LoadHistory(data.path(), o, h, number, 0);
        return h;
    }
    static bool Alive(qint64 pid) { return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

    QString queue, queueOut, gameExe;
    QTemporaryDir home, data, runtime;
    QProcessEnvironment env;
    QProcess xvfb, wm;
    std::unique_ptr<QProcess> kirvo;
};

} // namespace

TEST_F(PaymentX11, VisitorPaysPlaysAndGetsAReceiptThenACrashLosesNothing)
{
    WriteStation();
    StartProgram();
    const QStringList before = QDir(queueOut).entryList({QStringLiteral("*.pdf")}, QDir::Files);

    // The price of time (150 for 3 s), the card's 10 %: 135 due; 200 cash.
    Pay(QStringLiteral("t"), {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0")});
    ASSERT_TRUE(WaitFor([&] { return GamePid() > 0; }, 15000))
        << "the game did not start; windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
    const qint64 game = GamePid();
    // Closed by its timer after its 3 seconds.
    EXPECT_TRUE(WaitFor([&] { return !Alive(game); }, 15000)) << "the game was not closed by its timer";

    // The history on disk: the order with the played time.
    ASSERT_TRUE(WaitFor(
        [&] {
            const records::History h = ReadHistory();
            return h.OrderHistory.size() == 1 && h.OrderHistory.back()->PLKIgri.size() == 1
                && h.OrderHistory.back()->PLKIgri[0].VremIgr > 0;
        },
        15000))
        << "the history has no order with its played time";
    {
        const records::History h = ReadHistory();
        const records::AListOplIIgri& o = *h.OrderHistory.back();
        EXPECT_EQ(o.NChet, 41);
        EXPECT_EQ(o.Kod, QStringLiteral("12345678"));
        EXPECT_EQ(o.Stoim, 150);
        EXPECT_EQ(o.StoimItg, 135);
        EXPECT_EQ(o.Nalich, 200);
        EXPECT_EQ(o.Sdacha, 65);
        EXPECT_GE(o.PLKIgri[0].VremIgr, 3);
        EXPECT_LE(o.PLKIgri[0].VremIgr, 10);
        EXPECT_EQ(h.KassaSumma, 135);
        EXPECT_EQ(h.KassaNalich, 135);
    }

    // The receipt in the CUPS queue, and the fiscal receipt in the
    // simulator's journal.
    QString job;
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const QString& f : QDir(queueOut).entryList({QStringLiteral("*.pdf")}, QDir::Files))
                if (!before.contains(f) && f.startsWith(QStringLiteral("320_247_320_265_320_272"))
                    && !test::PdfPageSizes(QDir(queueOut).filePath(f)).isEmpty()) {
                    job = f;
                    return true;
                }
            return false;
        },
        90000))
        << "no receipt reached the queue";
    const QString journal = QString::fromUtf8(test::ReadFile(data.filePath(QStringLiteral("fiscal-journal.txt"))));
    EXPECT_TRUE(journal.contains(QStringLiteral("Гонки VR"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("CloseCheck() -> 0"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QRegularExpression(QStringLiteral("НАЛИЧНЫМИ +=200\\.00")))) << journal.toStdString();
    // The receipt's total is the 135 due after the card's discount, the
    // sale is registered at it, and the 65 change is on the paper.
    EXPECT_TRUE(journal.contains(QRegularExpression(QStringLiteral("ИТОГ +=135\\.00")))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QRegularExpression(QStringLiteral("135\\.00 x 1 +=135\\.00"))))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains(QRegularExpression(QStringLiteral("СДАЧА +=65\\.00")))) << journal.toStdString();

    // A second payment (the price of the game, all in cash), and the
    // program killed as soon as the game is started.
    Pay(QStringLiteral("i"), {QStringLiteral("F11")});
    ASSERT_TRUE(WaitFor([&] { return GamePid() > 0; }, 15000)) << "the second game did not start";
    ::kill(pid_t(kirvo->processId()), SIGKILL);
    kirvo->waitForFinished(5000);
    KillGame();

    // Started again: both orders and the counters.
    StartProgram();
    const records::History h = ReadHistory();
    ASSERT_EQ(h.OrderHistory.size(), 2u);
    EXPECT_EQ(h.OrderHistory[1]->NChet, 42);
    EXPECT_EQ(h.OrderHistory[1]->StoimItg, 180);
    EXPECT_EQ(h.OrderHistory[1]->Nalich, 180);
    EXPECT_EQ(h.KassaSumma, 315);
    EXPECT_EQ(h.KassaNalich, 315);
}

namespace {

// The day's totals by payment type from the last Z report line of a
// simulator's journal, in kopecks.
struct RegistrarTotals {
    qint64 sales = -1, cash = -1, cashless = -1, advance = -1;
    int receipts = -1;
};
RegistrarTotals LastZTotals(const QString& journal)
{
    RegistrarTotals t;
    const auto kopecks = [](const QString& v) { return qRound64(v.toDouble() * 100); };
    for (const QString& line : journal.split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("TOTALS Z")))
            continue;
        for (const QString& pair : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = pair.section(QLatin1Char('='), 0, 0), value = pair.section(QLatin1Char('='), 1);
            if (key == QLatin1String("sales"))
                t.sales = kopecks(value);
            else if (key == QLatin1String("cash"))
                t.cash = kopecks(value);
            else if (key == QLatin1String("cashless"))
                t.cashless = kopecks(value);
            else if (key == QLatin1String("advance"))
                t.advance = kopecks(value);
            else if (key == QLatin1String("receipts"))
                t.receipts = value.toInt();
        }
    }
    return t;
}

qint64 Kopecks(double v) { return qRound64(v * 100); }

class PaymentDayX11 : public PaymentX11, public ::testing::WithParamInterface<int> {
protected:
    // The only titled window the program shows is its main window: no box
    // and no preview stands in front of the visitors (the untitled ones are
    // the toolkit's own helper windows).
    void ExpectOnlyTheMainWindow(const char* when)
    {
        const QStringList names = WindowNames();
        for (const QString& n : names)
            EXPECT_TRUE(n.trimmed().isEmpty() || n == QLatin1String("Openbox") || n.startsWith(kMain))
                << when << ": a window in front of the visitors: " << names.join(QStringLiteral(" | ")).toStdString();
    }
    // The order is on disk within a second of the payment's Enter.
    void ExpectOrdersOnDisk(size_t count, const char* when)
    {
        EXPECT_TRUE(WaitFor([&] { return ReadHistory().OrderHistory.size() == count; }, 1000))
            << when << ": the order is not in the history within a second; orders: "
            << ReadHistory().OrderHistory.size();
    }
    // Waits for the stand-in game to start; a game paid by time is closed by
    // its timer, one paid by the game is ended here as a visitor would.
    void PlayTheGame(const char* when, bool byTime = false)
    {
        ASSERT_TRUE(WaitFor([&] { return GamePid() > 0; }, 15000))
            << when << ": the game did not start; windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
        const qint64 game = GamePid();
        ExpectOnlyTheMainWindow(when);
        if (!byTime)
            KillGame();
        EXPECT_TRUE(WaitFor([&] { return !Alive(game); }, 15000)) << when << ": the game was not closed";
        QThread::msleep(500);
    }
    QByteArray LogNotes(int action)
    {
        QByteArray notes;
        for (const records::LogRecord& r :
             records::ReadLogRecords(test::ReadFile(data.filePath(QLatin1String(records::kLogFileName)))).records)
            if (r.action == action)
                notes += r.text + '\n';
        return notes;
    }
    // The Z report of the simulated registrar the program used, made now
    // from the day totals it keeps in the data folder.
    void MakeZReport(int driver)
    {
        drivers::FiscalPasswords passwords;
        drivers::FiscalRegistrar registrar(passwords, drivers::DriverHooks{});
        const auto make = [this, driver, passwords] {
            drivers::SimulatorOptions o;
            o.kind = QLatin1String(driver == 0 ? drivers::kAtolKind : drivers::kShtrihKind);
            o.journalPath = data.filePath(QLatin1String(drivers::kFiscalJournalName));
            o.dayPath = data.filePath(QLatin1String(drivers::kFiscalDayName));
            o.passwords = passwords;
            return drivers::CreateSimulator(o);
        };
        registrar.SetDriver(drivers::FiscalDriver(driver));
        if (driver == 0)
            registrar.SetAtol(make());
        else
            registrar.SetShtrihFactory(make);
        ASSERT_TRUE(registrar.FiscalZReport().ok());
    }
};

} // namespace

// One paying day on a registrar simulator (first or second driver) and the
// terminal simulator, with the receipt queue refusing every job: a card's
// discount with change, a game paid wholly from a card's advance, cash with
// a card, a card part typed above the amount. Then the registrar's Z report,
// the till, the closing and the report by game agree by payment type to the
// kopeck. Last, with the registrar out of paper, a sale still starts its
// game at once and the log names the receipt that has no fiscal receipt.
TEST_P(PaymentDayX11, RegistrarTillClosingAndReportsAgree)
{
    const int driver = GetParam();
    const test::TestPrinters& printers = test::CupsTestPrinters();
    WriteStation(
        [&](records::Settings& s) {
            s.Radio_VibFisReg = uint8_t(driver);
            s.Check_IspPayCARD = 1;
            s.Edit_KodVal = QStringLiteral("643");
            s.ReceiptPrinter = printers.refusing;
            records::AListKlSkid advance;
            advance.ID = 10;
            advance.FIO = QStringLiteral("Борис Ковалёв");
            advance.Kod = QStringLiteral("87654321");
            advance.Avans = 300;
            s.CardHolderList.append(advance);
        },
        "[fiscal]\ndriver=simulator\n[terminal]\ndriver=simulator\n");
    const double dayStart = ServerNow() - 1.0 / 86400;
    StartProgram();

    // The price of time (150) with the card's 10 %: 135 due, 200 in cash.
    Pay(QStringLiteral("t"), {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0")});
    ExpectOrdersOnDisk(1, "discount and change");
    PlayTheGame("discount and change", true);

    // The price of the game (200) wholly from the card's advance of 300: no
    // payment window, nothing taken.
    PayWith(QStringLiteral("i"), QStringLiteral("87654321"), {});
    ExpectOrdersOnDisk(2, "paid from the advance");
    PlayTheGame("paid from the advance");

    // 200 as 100 in cash and 100 by card.
    PayWith(QStringLiteral("i"), QString(),
            {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Tab"),
             QStringLiteral("ctrl+a"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")});
    ExpectOrdersOnDisk(3, "cash and card");
    PlayTheGame("cash and card");

    // 500 typed as the card part of 200: refused, the window stays open;
    // then all in cash.
    PayWith(QStringLiteral("i"), QString(),
            {QStringLiteral("Tab"), QStringLiteral("ctrl+a"), QStringLiteral("5"), QStringLiteral("0"),
             QStringLiteral("0")});
    QThread::msleep(1500);
    EXPECT_FALSE(WindowId(QStringLiteral("Способ оплаты")).isEmpty()) << "the card part above the amount was taken";
    EXPECT_EQ(ReadHistory().OrderHistory.size(), 3u);
    TypeInto(QStringLiteral("Способ оплаты"), {QStringLiteral("F11"), QStringLiteral("Return")});
    ExpectOrdersOnDisk(4, "after the refused card part");
    PlayTheGame("after the refused card part");

    // Killed: whatever the program took must already be on disk.
    ::kill(pid_t(kirvo->processId()), SIGKILL);
    kirvo->waitForFinished(5000);
    const double dayEnd = ServerNow() + 1.0 / 86400;

    const records::History h = ReadHistory();
    ASSERT_EQ(h.OrderHistory.size(), 4u);
    // The till: 135 + 0 + 200 + 200 taken, 135 + 100 + 200 of it in cash.
    EXPECT_EQ(Kopecks(h.KassaSumma), 53500);
    EXPECT_EQ(Kopecks(h.KassaNalich), 43500);
    qint64 advancePaid = 0;
    for (const auto& o : h.OrderHistory)
        advancePaid += Kopecks(o->Stoim - o->SumSk - o->StoimItg);
    EXPECT_EQ(advancePaid, 20000);

    // The terminal charged the card part only.
    const QString terminal
        = QString::fromUtf8(test::ReadFile(data.filePath(QLatin1String(drivers::kTerminalJournalName))));
    EXPECT_TRUE(terminal.contains(QStringLiteral("100.00"))) << terminal.toStdString();
    EXPECT_FALSE(terminal.contains(QStringLiteral("500.00"))) << terminal.toStdString();

    // The registrar's Z report equals the till by payment type.
    MakeZReport(driver);
    const QString journal
        = QString::fromUtf8(test::ReadFile(data.filePath(QLatin1String(drivers::kFiscalJournalName))));
    const RegistrarTotals z = LastZTotals(journal);
    EXPECT_EQ(z.receipts, 4) << journal.toStdString();
    EXPECT_EQ(z.cash, Kopecks(h.KassaNalich)) << journal.toStdString();
    EXPECT_EQ(z.cashless, Kopecks(h.KassaSumma - h.KassaNalich)) << journal.toStdString();
    EXPECT_EQ(z.advance, advancePaid) << journal.toStdString();
    EXPECT_EQ(z.sales, Kopecks(h.KassaSumma) + advancePaid) << journal.toStdString();

    // The closing of the day and the report by game agree with both.
    const auto orders = cashdesk::PeriodOrders(h, dayStart, false, dayEnd);
    ASSERT_EQ(orders.size(), 4u);
    const records::AListZDen closing
        = cashdesk::SumClosing(orders, int32_t(dayStart), dayStart, dayEnd, QStringLiteral("Ольга"));
    EXPECT_EQ(Kopecks(closing.SummaZkr), Kopecks(h.KassaSumma));
    EXPECT_EQ(Kopecks(closing.Nalich), z.cash);
    EXPECT_EQ(Kopecks(closing.SummaZkr - closing.Nalich), z.cashless);
    EXPECT_EQ(Kopecks(closing.Avans), z.advance);
    cashdesk::PeriodList list;
    for (const auto* o : orders)
        list.push_back(*o);
    double quantity = 0, total = 0, advance = 0;
    cashdesk::GameRows(list, &quantity, &total, &advance);
    EXPECT_EQ(Kopecks(total), Kopecks(h.KassaSumma));
    EXPECT_EQ(Kopecks(advance), z.advance);

    // The registrar runs out of paper: the next sale's game starts at once,
    // its order is on disk and entry 71 names its receipt.
    const QByteArray ini = QByteArray("[fiscal]\ndriver=simulator\nfail_at=CloseCheck\n")
        + QByteArray(driver == 0 ? "fail_code=-3807\n" : "fail_code=107\n")
        + QByteArray("fail_description=Нет бумаги\n[terminal]\ndriver=simulator\n");
    ASSERT_TRUE(test::WriteFile(data.filePath(QStringLiteral("kirvo.ini")), ini));
    StartProgram();
    Pay(QStringLiteral("t"), {QStringLiteral("F11")});
    ExpectOrdersOnDisk(5, "registrar out of paper");
    PlayTheGame("registrar out of paper", true);
    const int32_t number = ReadHistory().OrderHistory.back()->NChet;
    EXPECT_TRUE(WaitFor([&] { return LogNotes(71).contains(QByteArray::number(number)); }, 5000))
        << "no entry 71 names receipt " << number << ": " << LogNotes(71).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drivers, PaymentDayX11, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "First" : "Second");
                         });
