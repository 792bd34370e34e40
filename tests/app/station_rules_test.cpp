// Station rules that span the record files, the amounts and the database
// link: the receipt-number width kept in the settings, the start number of
// the order numbering, the catalogue failing while the settings save, the
// fallback to the own files and the clock that follows the link.
#include "app/startup.h"
#include "db/dbtestutil.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/history.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace kirvo;
using namespace kirvo::app;

namespace {

struct StationFolder {
    StationFolder()
    {
        ResetTextState();
        station.dialogs = &dialogs;
    }
    ~StationFolder()
    {
        records::SetActionLogConfig({});
        SetServerNowSource({});
        ResetTextState();
    }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void Save(records::Settings s)
    {
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        ASSERT_TRUE(records::SaveSettings(s, env, false, false));
    }
    StartReport Start(StationRuntime& rt)
    {
        rt.SetUpFolders(dir.path());
        return rt.LoadAll(rt.ReadStartLanguage(nullptr, File("none")), nullptr);
    }
    records::Settings Reload() const
    {
        records::Settings s;
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        records::LoadSettings(s, env);
        return s;
    }
    QTemporaryDir dir;
    RecordingDialogs dialogs{true};
    Station station;
};

} // namespace

// The width grown by a long receipt number is the setting the settings file
// keeps, not a copy that the next save or «Применить» loses.
TEST(StationRules, GrownReceiptWidthIsSaved)
{
    StationFolder f;
    records::Settings s;
    s.Check_Kol_SchetB = 1;
    s.SpinEdit_Kol_Schet = 4;
    f.Save(s);
    {
        StationRuntime rt(f.station);
        f.Start(rt);
        money::CurrentMoneyOptions().Check_Kol_SchetB = true;
        EXPECT_EQ(money::FormatReceiptNumber(QStringLiteral("1234567")), QStringLiteral("1234567"));
        EXPECT_EQ(f.station.Settings.SpinEdit_Kol_Schet, 7);
        ASSERT_TRUE(rt.Save(false, false));
    }
    EXPECT_EQ(f.Reload().SpinEdit_Kol_Schet, 7);
    EXPECT_EQ(money::CurrentMoneyOptions().widthSetting, nullptr) << "detached with the station";
}

// With "При запуске программы автоматически устанавливать номер счёта" the
// start value wins over the running number that the history kept.
TEST(StationRules, StartNumberWinsOverTheHistory)
{
    struct Case {
        bool option;
        int startValue;
        int expected;
    };
    const Case cases[] = {{false, 1, 57}, {true, 1, 1}, {true, 500, 500}, {true, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.startValue);
        StationFolder f;
        records::Settings s;
        s.CheckBox_NNomChetaB = c.option;
        s.SpinEdit_NNomCheta = c.startValue;
        s.SpinEdit_NomCheta = 12;
        s.CheckBox_IstorZakz = 1;
        f.Save(s);
        records::History h;
        h.appendOrder(records::AListOplIIgri{});
        records::HistoryOptions ho;
        ASSERT_EQ(records::SaveHistory(f.dir.path(), ho, h, 57), records::HistorySaveResult::Written);
        StationRuntime rt(f.station);
        f.Start(rt);
        EXPECT_EQ(f.station.Settings.SpinEdit_NomCheta, c.expected);
    }
}

// A catalogue that cannot be written does not stop the settings file's own
// steps: entry 19 and the probe follow, and the error names Igri.k17.
TEST(StationRules, CatalogueFailureIsNamedAndTheSettingsStepsFinish)
{
    QTemporaryDir dir;
    int logged = 0;
    int probes = 0;
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    env.saveGameCatalogue = [](QString* error) {
        *error = QStringLiteral("Igri.k17: No space left on device");
        return false;
    };
    env.logAction = [&](int action, int, int, const QString&) { logged += action == 19; };
    env.ensureConnection = [&] { ++probes; };
    records::Settings s;
    QString error;
    EXPECT_FALSE(records::SaveSettings(s, env, true, true, &error));
    EXPECT_EQ(error, QStringLiteral("Igri.k17: No space left on device"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Posl.k17"))));
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(probes, 1);
}

// A server lost during work: DbMode becomes 0 in the record too, so the
// shut-down writes 0 and the pages show the own files.
TEST(StationRules, LostServerLeavesDbModeZeroInTheRecord)
{
    StationFolder f;
    StationRuntime rt(f.station);
    f.Start(rt);
    f.station.Settings.DbMode = db::kDbServer;
    rt.DbValues().dbMode = db::kDbServer;
    rt.DbValues().ipServer = QStringLiteral("127.0.0.1");
    rt.DbValues().port = db::test::kDeadPort;
    rt.DbValues().fileBD = QStringLiteral("/nowhere/kirvo.fdb");
    EXPECT_FALSE(rt.Db()->EnsureConnection());
    EXPECT_EQ(f.station.Settings.DbMode, db::kDbOwnFiles);
    ASSERT_TRUE(rt.ShutDown());
    EXPECT_EQ(f.Reload().DbMode, db::kDbOwnFiles);
}

// An action log entry takes its time after the connection check, so an
// entry written right after a reconnection is stamped by the server it
// goes to.
TEST(StationRules, LogEntryTimeIsTakenAfterTheConnectionCheck)
{
    std::vector<std::string> order;
    records::ActionLogConfig c;
    c.CheckBox_VestiLog = true;
    c.DbMode = 2;
    c.ensureConnection = [&] { order.push_back("check"); };
    c.now = [&] {
        order.push_back("time");
        return 45500.0;
    };
    c.serverInsert = [&](const records::LogEntry&) { order.push_back("insert"); };
    records::SetActionLogConfig(c);
    records::LogAction(1);
    records::SetActionLogConfig({});
    EXPECT_EQ(order, (std::vector<std::string>{"check", "time", "insert"}));
}

// A station switched to the server after start stamps with the server's
// clock from then on (a server named other than 127.0.0.1).
TEST(StationRules, ServerClockFollowsAConnectionOpenedLater)
{
    const auto fb = db::test::ReadFbEnv();
    if (!fb)
        GTEST_SKIP() << "no test server (KIRVO_TEST_FB_*)";
    StationFolder f;
    {
        QFile ini(f.File("kirvo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[database]\nuser=%1\npassword=%2\n").arg(fb->user, fb->password).toUtf8());
    }
    StationRuntime rt(f.station);
    f.Start(rt);
    // The station's own clock, far from the server's.
    SetServerNowSource([] { return 40000.0; });
    rt.Db()->SetLocalClock([] { return 40000.0; });
    ASSERT_EQ(ServerNow(), 40000.0);

    db::DbLink::PageValues pv;
    pv.seti = true;
    pv.fileBD = fb->db;
    pv.ipServer = QStringLiteral("localhost");
    pv.port = fb->port;
    ASSERT_EQ(rt.Db()->ApplyPage(pv), db::DbLink::OpenResult::Connected);
    const double today = ToDayNumber(QDateTime::currentDateTime());
    EXPECT_LT(std::abs(ServerNow() - today), 1.0) << "the server's clock, not the station's";

    rt.Db()->Close();
    EXPECT_EQ(ServerNow(), 40000.0) << "closed: the station's clock again";
}

// The server stops while the station runs, and the program is closed: the
// close's own log entry is the next database operation, so it finds the
// server gone. Texts 335 and 333 are shown, entry 2 goes to log.k17 on the
// station's clock, and DbMode 0 is what the settings file keeps.
TEST(StationRules, CloseAfterTheServerStoppedFindsItGone)
{
    if (!db::test::ReadFbEnv())
        GTEST_SKIP() << "no test server (KIRVO_TEST_FB_*)";
    db::test::PrivateServer server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    StationFolder f;
    {
        // The private server's password holds quotes: written as the
        // settings class writes it.
        QSettings ini(f.File("kirvo.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("database/user"), server.env.user);
        ini.setValue(QStringLiteral("database/password"), server.env.password);
    }
    records::Settings s;
    s.DbMode = db::kDbServer;
    s.Edit_FileBD = server.env.db;
    s.Edit_IPServer = server.env.host;
    s.SpinEdit_Portt = server.env.port;
    s.CheckBox_VestiLog = 1;
    f.Save(s);
    {
        StationRuntime rt(f.station);
        f.Start(rt);
        ASSERT_TRUE(rt.Db()->IsOpen());
        ASSERT_EQ(f.station.Settings.DbMode, db::kDbServer);
        rt.Db()->SetLocalClock([] { return 45300.25; });
        // Only the missing game catalogue was told at the start.
        ASSERT_FALSE(f.dialogs.shown.contains(GetTextN(335)));
        f.dialogs.shown.clear();

        server.Stop();
        ASSERT_TRUE(rt.ShutDown());
        EXPECT_EQ(f.dialogs.shown, QStringList{GetTextN(335)});
        EXPECT_EQ(f.dialogs.asked, QStringList{GetTextN(333)});
        EXPECT_EQ(f.station.Settings.DbMode, db::kDbOwnFiles);
    }
    QFile log(f.File("log.k17"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const records::LogReadResult read = records::ReadLogRecords(log.readAll());
    ASSERT_FALSE(read.records.empty());
    EXPECT_EQ(read.records.back().action, 2);
    EXPECT_EQ(read.records.back().time, 45300.25);
    EXPECT_EQ(f.Reload().DbMode, db::kDbOwnFiles);
}
