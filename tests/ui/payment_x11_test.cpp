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

    void WriteStation()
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
        ASSERT_TRUE(test::WriteFile(data.filePath(QStringLiteral("kirvo.ini")), "[fiscal]\ndriver=simulator\n"));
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
        QFile::remove(data.filePath(QStringLiteral("games/endless-race.started")));
        DoubleClickTile();
        ASSERT_TRUE(WaitForWindow(QStringLiteral("Выбор стоимости"), 15000))
            << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
        TypeInto(QStringLiteral("Выбор стоимости"), {priceKey});
        ASSERT_TRUE(WaitForWindow(QStringLiteral("Ввод кода"), 15000))
            << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
        // A keyboard card reader types the code and Enter.
        TypeInto(QStringLiteral("Ввод кода"), {"1", "2", "3", "4", "5", "6", "7", "8", "Return"});
        ASSERT_TRUE(WaitForWindow(QStringLiteral("Способ оплаты"), 15000))
            << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
        TypeInto(QStringLiteral("Способ оплаты"), cashKeys + QStringList{QStringLiteral("Return")});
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
