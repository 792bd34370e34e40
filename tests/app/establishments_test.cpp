// The establishment buttons of the database page without a window: the name
// checks of adding and editing, deleting (save, then the connection check)
// and switching (settings, log entry 20, names, message). The switch against
// a real server runs only with KIRVO_TEST_FB_* set.
#include "app/establishments.h"

#include "db/dblink.h"
#include "db/dblog.h"
#include "db/dbtestutil.h"
#include "records/actionlog.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace kirvo;
using db::test::NumberedTexts;
using db::test::OrderedDialogs;

// Under NumberedTexts a notice shows as 'text' followed by its number. The firm name is checked
// first, so with both names empty only its notice shows. Names are cleaned of spaces, tabs and
// quotes before the check, and a name made of nothing else counts as empty.
TEST(Establishments, AddAndEditCheckTheFirmFirstThenTheEstablishment)
{
    NumberedTexts texts;
    const struct Case {
        const char* firm;
        const char* zaved;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"", "Hall", "text 351"},  {" '' \t", "Hall", "text 351"}, // nothing left once cleaned
        {"", "", "text 351"},                                      // one notice only
        {"Firm", "", "text 352"},  {"Firm", "  ' ", "text 352"},
        {"Firm", "Hall", nullptr}, {" 'Кирво' ", "Зал", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.firm) + "|" + c.zaved);
        RecordingDialogs d;
        const bool ok = app::CheckEstablishmentNames(QString::fromUtf8(c.firm), QString::fromUtf8(c.zaved), &d);
        EXPECT_EQ(ok, c.message == nullptr);
        EXPECT_EQ(d.shown, c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    }
    // Without a dialog object the check still refuses.
    EXPECT_FALSE(app::CheckEstablishmentNames(QString(), QStringLiteral("Hall"), nullptr));
}

// Deleting saves first and then checks the connection; a lost server gives
// the usual fall-back after the save.
TEST(Establishments, DeleteSavesThenChecksTheConnection)
{
    // Server mode on a dead port, so the connection check after the save fails.
    NumberedTexts texts;
    db::DbSettings s;
    s.dbMode = db::kDbServer;
    s.ipServer = QStringLiteral("127.0.0.1");
    s.port = db::test::kDeadPort;
    s.fileBD = QStringLiteral("/nowhere/kirvo.fdb");
    OrderedDialogs dialogs;
    // The link works on s itself, so the lost-server fall-back shows up as s.dbMode turning to own
    // files.
    db::DbLink link(s, db::DbConfig(), &dialogs, [] {});

    // The save callback returns false, yet the connection check still follows it, and the result
    // is false.
    EXPECT_FALSE(app::DeleteEstablishment(
        [&] {
            dialogs.events.append(QStringLiteral("save"));
            return false;
        },
        &link));
    const QStringList expected = QStringList{QStringLiteral("save")} + db::test::kLostServerEvents;
    EXPECT_EQ(dialogs.events, expected);
    EXPECT_EQ(s.dbMode, db::kDbOwnFiles);

    // With the own files nothing but the save happens.
    dialogs.events.clear();
    // Now in own-files mode no check runs and the result is the save's true. An empty callback
    // with no link also gives true.
    EXPECT_TRUE(app::DeleteEstablishment(
        [&] {
            dialogs.events.append(QStringLiteral("save"));
            return true;
        },
        &link));
    EXPECT_EQ(dialogs.events, QStringList{QStringLiteral("save")});
    EXPECT_TRUE(app::DeleteEstablishment({}, nullptr));
}

TEST(Establishments, SwitchTakesTheRowWithTheLogEntryAndTheMessage)
{
    NumberedTexts texts;
    db::DbSettings dbs;
    // The settings start on establishment 1. The switch targets row 7, whose firm name has extra
    // spaces and quotes and whose tax number is empty.
    dbs.zavedId = 1;
    OrderedDialogs dialogs;
    db::DbLink link(dbs, db::DbConfig(), &dialogs, [] {});
    link.establishments() = {{1, QStringLiteral("Firm A"), QStringLiteral("Hall A"), "1", "Street 1"},
                             {7, QStringLiteral(" 'Firm' B "), QStringLiteral("Hall B"), QString(), "Street 7"}};
    records::Settings s;
    s.CurrentEstablishmentID = 1;
    s.Edit_Name_Firm = QStringLiteral("Firm A");
    s.Edit_Name_Zavd = QStringLiteral("Hall A");
    s.Edit_INN_Zavd = QStringLiteral("7701");
    s.Edit_Adr_Zavd = QStringLiteral("Street 1");

    struct Logged {
        int action, table, id, zavedIdThen;
        QString context;
    };
    QList<Logged> logged;
    app::SwitchEnv env;
    env.link = &link;
    env.dbSettings = &dbs;
    env.dialogs = &dialogs;
    // The log callback copies dbs.zavedId at the moment of logging, which shows the switch changes
    // it first.
    env.log = [&](int a, int t, int id, const QString& context) { logged.append({a, t, id, dbs.zavedId, context}); };
    app::SwitchEstablishment(link.establishments()[1], s, env);

    EXPECT_EQ(s.CurrentEstablishmentID, 7);
    EXPECT_EQ(dbs.zavedId, 7);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].action, 20);
    EXPECT_EQ(logged[0].table, 12);
    EXPECT_EQ(logged[0].id, 7);
    EXPECT_EQ(logged[0].zavedIdThen, 7); // the entry belongs to the new establishment
    EXPECT_EQ(logged[0].context, QStringLiteral("Hall B"));
    // The switch empties the loaded establishment list.
    EXPECT_TRUE(link.establishments().isEmpty());
    // The names of the settings are the row's, cleaned; the row has no tax
    // number, so the stored one stays.
    EXPECT_EQ(s.Edit_Name_Firm, QStringLiteral("Firm B"));
    EXPECT_EQ(s.Edit_Name_Zavd, QStringLiteral("Hall B"));
    EXPECT_EQ(s.Edit_INN_Zavd, QStringLiteral("7701"));
    EXPECT_EQ(s.Edit_Adr_Zavd, QStringLiteral("Street 7"));
    // Exactly one message is shown: the switch notice with the new hall name.
    EXPECT_EQ(dialogs.events, QStringList{QStringLiteral("msg:text 533: Hall B")});
    EXPECT_EQ(s.DbMode, db::kDbOwnFiles);
}

// Against the test server: the LOG row of the switch carries the new
// establishment in ID_ZAV and IDIZM.
TEST(Establishments, SwitchWritesLogEntry20ToTheServer)
{
    // Runs only when the test server settings are in the environment.
    const std::optional<db::test::FbEnv> e = db::test::ReadFbEnv();
    if (!e)
        GTEST_SKIP() << "KIRVO_TEST_FB_* not set: no test server";
    NumberedTexts texts;
    const QString admin = QStringLiteral("establishments_admin");
    {
        // A separately named admin connection writes and reads the rows, apart from the link's own
        // connection. The UTF8 charset is needed for the Cyrillic names.
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), admin);
        a.setHostName(e->host);
        a.setPort(e->port);
        a.setDatabaseName(e->db);
        a.setUserName(e->user);
        a.setPassword(e->password);
        a.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        ASSERT_TRUE(a.open()) << a.lastError().text().toStdString();
    }
    // Prepares the statement, binds the values in order, runs it and returns the query for
    // reading.
    auto run = [&](const QString& sql, const QVariantList& values) {
        QSqlQuery q(QSqlDatabase::database(admin, false));
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    };
    // Fresh numbers for both establishments keep rows from other runs out of the way. Only the
    // target row is inserted.
    const int from = db::test::UniqueNumber();
    const int to = db::test::UniqueNumber();
    run(QStringLiteral("insert into ZAVED (ID, ZAVED, PREDPR, INN, ADR) values (?, ?, ?, ?, ?)"),
        {to, QStringLiteral("Зал «Юг»"), QStringLiteral("ООО Кирво"), "7702", QStringLiteral("ул. Мира, 2")});

    db::DbSettings dbs;
    dbs.dbMode = db::kDbServer;
    dbs.fileBD = e->db;
    dbs.ipServer = e->host;
    dbs.port = e->port;
    dbs.zavedId = from;
    db::DbConfig config;
    config.user = e->user;
    config.password = e->password;
    OrderedDialogs dialogs;
    {
        // The link and the log live in this block, so they are gone before the checks read LOG
        // through the admin connection.
        db::DbLink link(dbs, config, &dialogs, [] {});
        ASSERT_EQ(link.OpenForSettings(), db::DbLink::OpenResult::Connected);
        ASSERT_TRUE(link.LoadEstablishments());
        db::AListZav row;
        for (const db::AListZav& z : link.establishments())
            if (z.ID == to)
                row = z;
        ASSERT_EQ(row.ID, to);

        QTemporaryDir dir;
        // The global action log settings are saved and put back after the switch, so other tests
        // keep theirs.
        const records::ActionLogConfig saved = records::CurrentActionLogConfig();
        records::ActionLogConfig c;
        c.dataFolder = dir.path();
        c.CheckBox_VestiLog = true;
        c.DbMode = db::kDbServer;
        // Logging is on in server mode and attached to the link, so the entry goes to the server
        // and no local log file appears.
        db::AttachActionLog(c, link);
        records::SetActionLogConfig(c);
        records::Settings s;
        s.CurrentEstablishmentID = from;
        app::SwitchEnv env;
        env.link = &link;
        env.dbSettings = &dbs;
        env.dialogs = &dialogs;
        app::SwitchEstablishment(row, s, env);
        records::SetActionLogConfig(saved);

        EXPECT_EQ(s.CurrentEstablishmentID, to);
        EXPECT_EQ(s.Edit_Name_Zavd, QStringLiteral("Зал «Юг»"));
        EXPECT_EQ(dialogs.events, QStringList{QStringLiteral("msg:text 533: Зал «Юг»")});
        EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("log.k17"))));
    }
    {
        // There must be exactly one LOG row under the new establishment, with action 20, table 12
        // and the new ID, and none under the old one.
        QSqlQuery q = run(QStringLiteral("select DEYSTV, NTAB, IDIZM, VERS from LOG where ID_ZAV=?"), {to});
        EXPECT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 20);
        EXPECT_EQ(q.value(1).toInt(), 12);
        EXPECT_EQ(q.value(2).toInt(), to);
        EXPECT_EQ(q.value(3).toInt(), 17);
        EXPECT_FALSE(q.next());
        QSqlQuery old = run(QStringLiteral("select count(*) from LOG where ID_ZAV=?"), {from});
        EXPECT_TRUE(old.next());
        EXPECT_EQ(old.value(0).toInt(), 0);
    }
    // Removes the test rows of both establishment numbers.
    run(QStringLiteral("delete from LOG where ID_ZAV in (?, ?)"), {from, to});
    run(QStringLiteral("delete from ZAVED where ID=?"), {to});
    {
        // The handle is closed and dropped in its own block, because Qt expects every QSqlDatabase
        // copy to be gone before removeDatabase.
        QSqlDatabase a = QSqlDatabase::database(admin, false);
        a.close();
    }
    QSqlDatabase::removeDatabase(admin);
}
