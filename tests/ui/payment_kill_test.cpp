// Paid games survive kill -9 at any moment: the station's window pays one
// game after another (kirvo_test_paymentburst: cash with change, the
// fiscal simulator, the paper receipt) and is killed at random moments,
// then started again on the same data folder. Afterwards every fiscal
// receipt the registrar closed, and every paper receipt, has its order in
// Istr.k17, and no receipt number was used twice.
//
// The short form kills 6 times; KIRVO_KILL_ROUNDS=100 runs the long one
// (scripts/kill-payments). KIRVO_KILL_HISTORY sets the orders already in
// the history (default 5000: a history of a busy month makes each write
// take long enough for a kill to fall inside it).
#include "records/games.h"
#include "records/history.h"
#include "records/settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "testutil.h"
#include "ui/childprocess.h"

#include <csignal>
#include <map>
#include <random>

using namespace kirvo;

namespace {

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

class PaymentKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && home.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
        s.Radio_ProizvOpl = 1;
        s.CheckBox_IspSposOpl = 1;
        s.CheckBox_IspDK = 0;
        s.SpinEdit_KolCopChek = 1;
        s.CheckBox_IstorZakz = 1;
        s.SpinEdit_IstorZakz = 180;
        s.SpinEdit_NomCheta = 40;
        s.CheckBox_NNomChetaB = 0;
        s.Check_IspFisReg = 1;
        s.Radio_VibFisReg = 0;
        s.Check_OtprEmailVV = 0;
        records::SettingsEnv senv;
        senv.dataFolder = data.path();
        ASSERT_TRUE(records::SaveSettings(s, senv, false, false));

        records::GameCatalogue games;
        records::AListIgri g;
        g.Ispolz = true;
        g.Name = QStringLiteral("Гонки VR");
        g.PutEXE = data.filePath(QStringLiteral("race.sh"));
        ASSERT_TRUE(test::WriteFile(g.PutEXE, "#!/bin/sh\n"));
        g.CenaIgri = 150;
        games.append(g);
        ASSERT_EQ(records::SaveGameCatalogue(data.path(), games, nullptr), records::GameSaveResult::Written);
        ASSERT_TRUE(test::WriteFile(data.filePath(QStringLiteral("kirvo.ini")), "[fiscal]\ndriver=simulator\n"));

        // The orders of the weeks before, dated today.
        records::History h;
        const int old = EnvInt("KIRVO_KILL_HISTORY", 5000);
        const double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
        for (int i = 0; i < old; ++i) {
            records::AListOplIIgri o;
            o.NChet = 100000 + i;
            o.DT_Opl = today + 0.001;
            o.Naim_Adm = QStringLiteral("Оператор Кравцова Е.");
            o.Stoim = o.StoimItg = o.Nalich = 150;
            o.PLKIgri.push_back({o.DT_Opl, QStringLiteral("Beat Saber"), 300, 1, 150});
            h.appendOrder(std::move(o));
        }
        records::HistoryOptions ho;
        ho.SpinEdit_IstorZakz = 180;
        ASSERT_EQ(records::SaveHistory(data.path(), ho, h, 40), records::HistorySaveResult::Written);
        oldOrders = old;
    }

    // Starts the burst; true once its window stands.
    bool StartBurst(QProcess& p, int count)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        test::DieWithParent(p);
        p.setStandardErrorFile(home.filePath(QStringLiteral("burst-stderr.txt")), QIODevice::Append);
        p.start(QStringLiteral(KIRVO_TEST_PAYMENTBURST), {data.path(), QString::number(count)});
        if (!p.waitForStarted(10000))
            return false;
        QByteArray out;
        while (!out.contains("burst: ready")) {
            if (!p.waitForReadyRead(30000))
                return false;
            out += p.readAllStandardOutput();
        }
        return true;
    }

    // The receipt numbers of the receipts the registrar closed, in order.
    QList<int> ClosedFiscalReceipts()
    {
        const QStringList lines = QString::fromUtf8(test::ReadFile(data.filePath(QStringLiteral("fiscal-journal.txt"))))
                                      .split(QLatin1Char('\n'));
        static const QRegularExpression number(QStringLiteral("^\\s+\\| .*Счёт № (\\d+)"));
        QList<int> closed;
        bool open = false;
        int current = -1;
        for (const QString& l : lines) {
            if (l.contains(QLatin1String("] OpenCheck() -> 0"))) {
                open = true;
                current = -1;
            } else if (open && current < 0) {
                if (const QRegularExpressionMatch m = number.match(l); m.hasMatch())
                    current = m.captured(1).toInt();
            }
            if (open && l.contains(QLatin1String("] CloseCheck() -> 0"))) {
                closed << current;
                open = false;
            }
        }
        return closed;
    }

    QTemporaryDir data, home, runtime;
    int oldOrders = 0;
};

} // namespace

TEST_F(PaymentKill, EveryClosedReceiptHasItsOrderAfterKillsAtRandomMoments)
{
    const int rounds = EnvInt("KIRVO_KILL_ROUNDS", 6);
    std::mt19937 rng(std::random_device{}());
    for (int r = 0; r < rounds; ++r) {
        QProcess p;
        ASSERT_TRUE(StartBurst(p, 100000)) << "round " << r << ": the burst did not start";
        QThread::msleep(150 + rng() % 900);
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));
    }
    // One more start that ends by itself: it reads what the kills left and
    // pays on from there.
    {
        QProcess p;
        ASSERT_TRUE(StartBurst(p, 20));
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        ASSERT_EQ(p.exitCode(), 0) << out.toStdString();
        if (const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("burst: done .*")).match(out);
            m.hasMatch())
            std::printf("[ figures  ] %s\n", qPrintable(m.captured(0)));
    }

    records::History h;
    records::HistoryOptions ho;
    ho.SpinEdit_IstorZakz = 180;
    int32_t counter = 0;
    ASSERT_EQ(
        records::LoadHistory(data.path(), ho, h, counter, double(QDate(1899, 12, 30).daysTo(QDate::currentDate()))),
        records::HistoryLoadResult::Loaded);
    std::map<int, int> stored; // receipt number -> orders with it
    for (const auto& o : h.OrderHistory)
        if (o->NChet < 100000)
            ++stored[o->NChet];
    const QList<int> fiscal = ClosedFiscalReceipts();
    ASSERT_GE(fiscal.size(), 20) << "too few receipts were closed to tell anything";
    QSet<int> seen;
    for (int n : fiscal) {
        EXPECT_TRUE(stored.count(n)) << "fiscal receipt " << n << " was closed, its order is not in the history";
        EXPECT_FALSE(seen.contains(n)) << "receipt number " << n << " was used twice on the registrar";
        seen.insert(n);
    }
    for (const QByteArray& line : test::ReadFile(data.filePath(QStringLiteral("printed.txt"))).split('\n'))
        if (!line.isEmpty())
            EXPECT_TRUE(stored.count(line.toInt())) << "paper receipt " << line.toStdString() << " has no order";
    for (const auto& [n, orders] : stored)
        EXPECT_EQ(orders, 1) << "receipt number " << n << " is on " << orders << " orders";
    // The till agrees with the orders kept.
    double summa = 0;
    for (const auto& o : h.OrderHistory)
        summa += o->StoimItg;
    EXPECT_NEAR(h.KassaSumma, summa, 0.001);
    std::printf("[ figures  ] %d kills, %zu orders paid, %lld fiscal receipts closed\n", rounds, stored.size(),
                static_cast<long long>(fiscal.size()));
}
