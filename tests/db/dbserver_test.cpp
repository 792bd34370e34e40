// The database link against a real Firebird server (scripts/test starts one
// with scripts/firebird-test-server and sets KIRVO_TEST_FB_*). Without
// those variables these tests are skipped; with them, a server that does not
// answer fails them.
#include "db/dblink.h"
#include "db/dblog.h"
#include "dbtestutil.h"
#include "records/actionlog.h"
#include "records/datetime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace kirvo::db {
namespace {

using test::FbEnv;
using test::kDeadPort;
using test::kLostServerEvents;
using test::NumberedTexts;
using test::OrderedDialogs;
using test::UniqueNumber;

class DbServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ReadFbEnv yields nothing when the KIRVO_TEST_FB_* variables are absent, and the test is
        // then skipped rather than failed, so runs without a server still pass.
        const std::optional<FbEnv> e = test::ReadFbEnv();
        if (!e)
            GTEST_SKIP() << "KIRVO_TEST_FB_* not set: no test server";
        env = *e;
        settings.dbMode = kDbServer;
        settings.fileBD = env.db;
        settings.ipServer = env.host;
        settings.port = env.port;
        // The establishment ID comes from UniqueNumber, like every seeded key in this file, so
        // that each test's cleanup by ID_ZAV or COMP deletes only the rows that test wrote.
        settings.zavedId = UniqueNumber();
        config.user = env.user;
        config.password = env.password;

        // Each fixture gets its own admin connection name, so addDatabase does not replace a
        // connection still registered under another name, and TearDown can remove exactly this
        // one.
        adminName = QStringLiteral("admin_%1").arg(UniqueNumber());
        QSqlDatabase admin = QSqlDatabase::addDatabase("QIBASE", adminName);
        admin.setHostName(env.host);
        admin.setPort(env.port);
        admin.setDatabaseName(env.db);
        admin.setUserName(env.user);
        admin.setPassword(env.password);
        // UTF8 is set so that the Cyrillic and quote texts seeded here read back equal to the
        // QString values they are compared with.
        admin.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
        // ASSERT here fails the test when the variables are set but the server does not answer.
        // adminName is already set, so TearDown still removes the registered connection.
        ASSERT_TRUE(admin.open()) << "test server " << env.host.toStdString() << ":" << env.port
                                  << " does not answer: " << admin.lastError().text().toStdString();
    }

    void TearDown() override
    {
        // The link is destroyed first, so its own connection is gone before the admin connection
        // is closed and removed.
        link.reset();
        if (!adminName.isEmpty()) {
            {
                QSqlDatabase admin = QSqlDatabase::database(adminName, false);
                admin.close();
            }
            QSqlDatabase::removeDatabase(adminName);
        }
    }

    // Each call replaces both the dialog recorder and the link, so recorded events start empty for
    // every link. The end callback only increments ended, which the tests read to see whether the
    // program would have been ended. answer goes to OrderedDialogs as the reply it gives.
    DbLink& NewLink(bool answer = true)
    {
        dialogs = std::make_unique<OrderedDialogs>(answer);
        // The tests change settings and config after this call and expect the link to act on the
        // new values. They also read settings.dbMode back after the link has changed it.
        link = std::make_unique<DbLink>(settings, config, dialogs.get(), [this] { ++ended; });
        return *link;
    }

    DbLink& OpenLink()
    {
        DbLink& l = NewLink();
        // EXPECT rather than ASSERT, so a failed open is reported but the test carries on with the
        // link as it is.
        EXPECT_EQ(l.OpenForSettings(), DbLink::OpenResult::Connected);
        return l;
    }

    // Runs a statement on the admin connection; fails the test on error.
    QSqlQuery Admin(const QString& sql, const QVariantList& values = {})
    {
        // false means the connection is not reopened: it was opened in SetUp and is only looked up
        // by name here.
        QSqlQuery q(QSqlDatabase::database(adminName, false));
        // Failures are EXPECTs that print the statement and the server's error text, so a bad seed
        // or cleanup is reported without stopping the test. The caller still gets the query.
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }

    QVariant AdminValue(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q = Admin(sql, values);
        // Gives the first column of the first row, or a null QVariant when the statement returns
        // no rows.
        return q.next() ? q.value(0) : QVariant();
    }

    // The server drops the link's attachment (as when the server restarts
    // or the network goes away).
    void DropLinkAttachment()
    {
        // The link's own connection is looked up by name so that the server reports the link's
        // attachment, not the admin one.
        QSqlQuery q(QSqlDatabase::database(link->connectionName(), false));
        ASSERT_TRUE(q.exec("select current_connection from RDB$DATABASE") && q.next());
        const qlonglong id = q.value(0).toLongLong();
        // finish releases this query's result before the admin connection deletes the attachment
        // it was run on.
        q.finish();
        // Deleting a row from Firebird's MON$ATTACHMENTS monitoring table ends that attachment on
        // the server, so the link's next statement fails on a dead connection.
        Admin("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID=?", {id});
    }

    // Returns -1 when the link's connection cannot run the query, for instance right after
    // DropLinkAttachment.
    qlonglong LinkAttachment()
    {
        QSqlQuery q(QSqlDatabase::database(link->connectionName(), false));
        if (!q.exec("select current_connection from RDB$DATABASE") || !q.next())
            return -1;
        return q.value(0).toLongLong();
    }

    FbEnv env;
    DbSettings settings;
    DbConfig config;
    QString adminName;
    NumberedTexts texts;
    std::unique_ptr<OrderedDialogs> dialogs;
    std::unique_ptr<DbLink> link;
    // Counts calls of the link's end callback. It is not reset by NewLink, so loops over cases
    // reset it themselves.
    int ended = 0;
};

TEST_F(DbServer, OpensWithThePortAndProbes)
{
    DbLink& l = OpenLink();
    EXPECT_TRUE(l.IsOpen());
    EXPECT_TRUE(l.Probe());
    EXPECT_TRUE(l.EnsureConnection());
    // A successful open leaves the server mode unchanged, and no dialog is shown.
    EXPECT_EQ(settings.dbMode, kDbServer);
    EXPECT_TRUE(dialogs->events.isEmpty());
}

TEST_F(DbServer, ApplyingThePageConnects)
{
    // The test starts in own-files mode, so only ApplyPage can switch the link to the server.
    settings.dbMode = kDbOwnFiles;
    DbLink& l = NewLink();
    DbLink::PageValues page;
    page.seti = true;
    // The file and host are padded with spaces, and the connection is still expected to succeed,
    // so ApplyPage must trim them.
    page.fileBD = " " + env.db + " ";
    page.ipServer = " " + env.host + " ";
    page.port = env.port;
    page.zaprRabProg = true;
    EXPECT_EQ(l.ApplyPage(page), DbLink::OpenResult::Connected);
    EXPECT_EQ(settings.dbMode, kDbServer);
    EXPECT_TRUE(l.EnsureConnection());
    EXPECT_FALSE(l.WorkLockedWithoutServer());
    EXPECT_TRUE(dialogs->events.isEmpty());
}

TEST_F(DbServer, FailedOpeningsFallBackWithBothMessages)
{
    struct Case {
        const char* what;
        std::function<void(DbSettings&, DbConfig&)> spoil;
    };
    const Case cases[] = {
        {"wrong port", [](DbSettings& s, DbConfig&) { s.port = kDeadPort; }},
        {"wrong password", [](DbSettings&, DbConfig& c) { c.password = "wrong"; }},
        {"missing file", [](DbSettings& s, DbConfig&) { s.fileBD += ".missing"; }},
        {"no file", [](DbSettings& s, DbConfig&) { s.fileBD.clear(); }},
    };
    // Working copies are kept so that each case spoils a fresh copy rather than the result of the
    // previous case.
    const DbSettings good = settings;
    const DbConfig goodConfig = config;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings = good;
        config = goodConfig;
        c.spoil(settings, config);
        DbLink& l = NewLink();
        // Each spoiled setting makes the open fail. The expected outcome is the same every time:
        // WithoutDatabase, a fall-back to own-files mode, the lost-server dialog sequence, and no
        // end of the program, since NewLink's default answer is true.
        EXPECT_EQ(l.OpenForSettings(), DbLink::OpenResult::WithoutDatabase);
        EXPECT_FALSE(l.IsOpen());
        EXPECT_EQ(settings.dbMode, kDbOwnFiles);
        EXPECT_EQ(dialogs->events, kLostServerEvents);
        EXPECT_EQ(ended, 0);
    }
}

TEST_F(DbServer, ReconnectsSilentlyWhenTheConnectionWasDropped)
{
    DbLink& l = OpenLink();
    const qlonglong before = LinkAttachment();
    DropLinkAttachment();
    // After the drop, Probe reports the dead connection without repairing it. EnsureConnection
    // then reconnects without any dialog.
    EXPECT_FALSE(l.Probe());
    EXPECT_TRUE(l.EnsureConnection());
    EXPECT_TRUE(dialogs->events.isEmpty());
    EXPECT_EQ(settings.dbMode, kDbServer);
    const qlonglong after = LinkAttachment();
    EXPECT_GT(after, 0);
    // A different attachment ID shows that a new attachment was made, not the old one reused.
    EXPECT_NE(after, before);
}

TEST_F(DbServer, LostServerAsksAndMayEndTheProgram)
{
    struct Case {
        bool zaprRabProg;
        bool answer;
        bool ends;
    };
    // Trace of the cases: with zaprRabProg set and the answer false, the program ends. With
    // zaprRabProg set and the answer true, it does not. With zaprRabProg clear, it does not end
    // either. All three cases record the same lost-server events.
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    const DbSettings good = settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ZaprRabProg " << c.zaprRabProg << " answer " << c.answer);
        settings = good;
        settings.zaprRabProg = c.zaprRabProg;
        // ended is reset per case because the counter is a fixture field that outlives each link.
        ended = 0;
        DbLink& l = NewLink(c.answer);
        ASSERT_EQ(l.OpenForSettings(), DbLink::OpenResult::Connected);
        DropLinkAttachment();
        settings.port = kDeadPort; // the server is gone for the reconnection
        // The reconnection goes to kDeadPort and fails, so the link falls back to own files and
        // runs the lost-server dialogs.
        EXPECT_FALSE(l.EnsureConnection());
        EXPECT_EQ(dialogs->events, kLostServerEvents);
        EXPECT_EQ(settings.dbMode, kDbOwnFiles);
        EXPECT_EQ(ended, c.ends ? 1 : 0);
    }
}

TEST_F(DbServer, ServerNowAsksTheServerUnlessItIsExactly127001)
{
    // The fake local clock is far from the current day number, so a result equal to it can only
    // have come from the local clock.
    const double fake = 100.5;
    // "localhost" reaches the same server without being "127.0.0.1".
    settings.ipServer = "localhost";
    DbLink& l = OpenLink();
    // [=] copies fake into the clock, so the link returns 100.5 whenever it uses the local clock.
    l.SetLocalClock([=] { return fake; });
    const double now = ToDayNumber(QDateTime::currentDateTime());
    const double server = l.ServerNow();
    EXPECT_NE(server, fake);
    // 60.0 / 86400.0 is one minute expressed in days, the unit of ToDayNumber, so the server time
    // must lie within a minute of the local wall clock.
    EXPECT_LT(std::abs(server - now), 60.0 / 86400.0);

    // After this call, the global kirvo::ServerNow asks this link as well.
    l.InstallServerNowSource();
    EXPECT_LT(std::abs(kirvo::ServerNow() - now), 60.0 / 86400.0);

    settings.ipServer = "127.0.0.1";
    EXPECT_EQ(l.ServerNow(), fake);
    EXPECT_EQ(kirvo::ServerNow(), fake);
    settings.ipServer = "localhost";
    // Outside server mode, the local clock is used even with a host that is not 127.0.0.1.
    settings.dbMode = kDbOwnFiles;
    EXPECT_EQ(l.ServerNow(), fake);

    link.reset(); // the source goes with the link
    // The global source goes back to the current time, not to the fake value, once the link that
    // installed it is gone.
    EXPECT_LT(std::abs(kirvo::ServerNow() - now), 60.0 / 86400.0);
}

TEST_F(DbServer, EstablishmentListAndSwitching)
{
    const int a = UniqueNumber();
    const int b = UniqueNumber();
    Admin("insert into ZAVED (ID, ZAVED, PREDPR, INN, ADR) values (?, ?, ?, ?, ?)",
          {a, QStringLiteral("Зал «Север»"), QStringLiteral("ООО Кирво"), "7701",
           QStringLiteral("Москва, ул. Ленина, 1")});
    Admin("insert into ZAVED (ID, ZAVED, PREDPR, INN, ADR) values (?, ?, ?, ?, ?)",
          {b, "Hall B", "Firm B", QVariant(QMetaType::fromType<QString>()), "Street 2"});
    DbLink& l = OpenLink();
    ASSERT_TRUE(l.LoadEstablishments());
    const AListZav* ra = nullptr;
    const AListZav* rb = nullptr;
    for (const AListZav& z : l.establishments()) {
        if (z.ID == a)
            ra = &z;
        if (z.ID == b)
            rb = &z;
    }
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->ZAVED, QStringLiteral("Зал «Север»"));
    EXPECT_EQ(ra->PREDPR, QStringLiteral("ООО Кирво"));
    EXPECT_EQ(ra->INN, "7701");
    EXPECT_EQ(ra->ADR, QStringLiteral("Москва, ул. Ленина, 1"));
    EXPECT_EQ(rb->INN, QString());

    l.SwitchEstablishment(b);
    EXPECT_EQ(settings.zavedId, b);
    // Switching stores the new establishment in settings and clears the loaded list, so it has to
    // be loaded again.
    EXPECT_TRUE(l.establishments().isEmpty());
    EXPECT_TRUE(dialogs->events.isEmpty());
    // The rows are removed by their own IDs, so other tests' establishments stay.
    Admin("delete from ZAVED where ID in (?, ?)", {a, b});
}

// Card base: look-up by code within the establishment's cards, photos, and
// the reset of the counters.
TEST_F(DbServer, CardBase)
{
    const int zav = settings.zavedId;
    const int other = UniqueNumber();
    // Three zero bytes are appended, so the blob comparison also checks that embedded zeros
    // survive the round trip.
    const QByteArray jpeg = QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFD9") + QByteArray(3, '\0');
    const QString code = QString::number(UniqueNumber()) + "77";
    const QString otherCode = QString::number(UniqueNumber()) + "88";
    Admin("insert into KLSKID (KOD, FIO, FOTO, FOTOB, TEL, EMAIL, SKIDKA, AVANS, SUMMA, ID_ZAVED)"
          " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {code, QStringLiteral("Иванов Иван"), "ivanov.jpg", jpeg, "+7 900", "i@example.org", 15, 250.5, 1000.0, zav});
    Admin("insert into KLSKID (KOD, FIO, SKIDKA, AVANS, SUMMA, ID_ZAVED) values (?, ?, ?, ?, ?, ?)",
          {otherCode, "Other Hall", 7, 0.0, 500.0, other});
    // ID is assigned by the server, so it is read back by the unique code.
    const int id = AdminValue("select ID from KLSKID where KOD=?", {code}).toInt();
    const int otherId = AdminValue("select ID from KLSKID where KOD=?", {otherCode}).toInt();

    DbLink& l = OpenLink();
    {
        const auto r = l.FindCardByCode(code);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_TRUE(r.value.has_value());
        EXPECT_EQ(r.value->ID, id);
        EXPECT_EQ(r.value->FIO, QStringLiteral("Иванов Иван"));
        EXPECT_EQ(r.value->FOTO, "ivanov.jpg");
        EXPECT_EQ(r.value->FOTOB, jpeg);
        EXPECT_EQ(r.value->TEL, "+7 900");
        EXPECT_EQ(r.value->EMAIL, "i@example.org");
        EXPECT_EQ(r.value->SKIDKA, 15);
        EXPECT_EQ(r.value->AVANS, 250.5);
    }
    // The card of another establishment counts only with one card base for all.
    struct Case {
        QString code;
        bool shared;
        int expected; // 0: no row
    };
    // otherCode is found only with one card base for all (edinBDDK). The injection-like codes and
    // the empty code find nothing, yet r.ok stays true, so the code reaches the server as a value
    // and the statement still runs.
    const Case cases[] = {
        {otherCode, false, 0},     {otherCode, true, otherId},    {code, true, id}, {"1' or '1'='1", false, 0},
        {"1' or '1'='1", true, 0}, {code + "' or ''='", true, 0}, {"", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        settings.edinBDDK = c.shared;
        const auto r = l.FindCardByCode(c.code);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.value ? r.value->ID : 0, c.expected);
    }
    // Reset here so that the first counter reset below is limited to this establishment's cards.
    settings.edinBDDK = false;

    // Photos by holder ID.
    {
        // Three outcomes are checked: a stored photo is returned; a row with a NULL photo gives an
        // empty array that is present; an ID with no row gives no value.
        const auto r = l.CardPhoto(id);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.value.has_value());
        EXPECT_EQ(*r.value, jpeg);
        const auto none = l.CardPhoto(otherId); // a row without a photo
        ASSERT_TRUE(none.ok && none.value.has_value());
        EXPECT_TRUE(none.value->isEmpty());
        const auto missing = l.CardPhoto(-5);
        ASSERT_TRUE(missing.ok);
        EXPECT_FALSE(missing.value.has_value());
    }

    // The reset touches only the cards of the establishment...
    {
        const auto r = l.ResetCardCounters();
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Exactly one row changes: only this establishment's card. SKIDKA and SUMMA are zeroed,
        // AVANS is kept, and the other establishment's card still has SKIDKA 7.
        EXPECT_EQ(r.value, 1);
        EXPECT_EQ(AdminValue("select SKIDKA from KLSKID where ID=?", {id}).toInt(), 0);
        EXPECT_EQ(AdminValue("select SUMMA from KLSKID where ID=?", {id}).toDouble(), 0.0);
        EXPECT_EQ(AdminValue("select AVANS from KLSKID where ID=?", {id}).toDouble(), 250.5);
        EXPECT_EQ(AdminValue("select SKIDKA from KLSKID where ID=?", {otherId}).toInt(), 7);
    }
    // ...or every card with one card base.
    {
        settings.edinBDDK = true;
        const auto r = l.ResetCardCounters();
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // At least 2 rather than exactly 2, because KLSKID may hold other tests' cards, which one
        // shared card base resets too.
        EXPECT_GE(r.value, 2);
        EXPECT_EQ(AdminValue("select SKIDKA from KLSKID where ID=?", {otherId}).toInt(), 0);
        EXPECT_EQ(AdminValue("select SUMMA from KLSKID where ID=?", {otherId}).toDouble(), 0.0);
    }
    Admin("delete from KLSKID where ID in (?, ?)", {id, otherId});
}

TEST_F(DbServer, ActiveVisitOfTheSiblingProgram)
{
    const int holder = UniqueNumber();
    // A null variant of type double binds SQL NULL for the date columns.
    const QVariant null = QVariant(QMetaType::fromType<double>());
    // Departed, deleted, arrival not set: none of them counts.
    Admin("insert into KLIENTI (SKIDKA, IDKL, DATPRIH, DATUHOD, UDAL_DT) values (?, ?, ?, ?, ?)",
          {5, holder, 45000.5, 45000.6, null});
    Admin("insert into KLIENTI (SKIDKA, IDKL, DATPRIH, DATUHOD, UDAL_DT) values (?, ?, ?, ?, ?)",
          {6, holder, 45000.5, null, 45000.7});
    Admin("insert into KLIENTI (SKIDKA, IDKL, DATPRIH, DATUHOD, UDAL_DT) values (?, ?, ?, ?, ?)",
          {7, holder, 9999.0, null, null});
    DbLink& l = OpenLink();
    {
        const auto r = l.ActiveVisit(holder);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // None of the three seeded rows counts as an active visit, so no value is returned, and
        // the lookup still succeeds.
        EXPECT_FALSE(r.value.has_value());
    }
    Admin("insert into KLIENTI (SKIDKA, IDKL, DATPRIH, DATUHOD, UDAL_DT) values (?, ?, ?, ?, ?)",
          {25, holder, 45001.25, null, null});
    const auto r = l.ActiveVisit(holder);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.value.has_value());
    EXPECT_GT(r.value->ID, 0);
    EXPECT_EQ(r.value->SKIDKA, 25);
    Admin("delete from KLIENTI where IDKL=?", {holder});
}

TEST_F(DbServer, ClosingChecks)
{
    const int comp = UniqueNumber();
    Admin("insert into ZAKDEN (COMP, KASDEN) values (?, ?)", {comp, 45000});
    Admin("insert into ZAKDEN (COMP, KASDEN) values (?, ?)", {comp, 45010});
    const int on = AdminValue("select ID from ZAKDEN where COMP=? and KASDEN=45000", {comp}).toInt();
    const int later = AdminValue("select ID from ZAKDEN where COMP=? and KASDEN=45010", {comp}).toInt();
    DbLink& l = OpenLink();
    struct Case {
        int comp;
        int day;
        int onId;
        int afterId;
    };
    // FindClosingOn matches the exact day. FindClosingAfter matches a strictly later day. Day
    // 45005 gives no on-closing but finds 45010. Day 45010 finds itself but nothing after. Another
    // station finds nothing. 0 means no row.
    const Case cases[] = {
        {comp, 45000, on, later},
        {comp, 45005, 0, later},
        {comp, 45010, later, 0},
        {comp + 1, 45000, 0, 0}, // another station
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const auto a = l.FindClosingOn(c.comp, c.day);
        const auto b = l.FindClosingAfter(c.comp, c.day);
        ASSERT_TRUE(a.ok && b.ok);
        EXPECT_EQ(a.value, c.onId);
        EXPECT_EQ(b.value, c.afterId);
    }
    Admin("delete from ZAKDEN where COMP=?", {comp});
}

TEST_F(DbServer, StationCountAndProbeRows)
{
    const int zav = UniqueNumber();
    // Four rows over COMP 1, 1, 2, 3 give three distinct stations, which is what StationCount is
    // expected to return.
    for (int comp : {1, 1, 2, 3})
        Admin("insert into STOL (SKIDKA, COMP, ID_ZAV) values (?, ?, ?)", {comp == 3 ? 222 : 0, comp, zav});
    DbLink& l = OpenLink();
    const auto n = l.StationCount(zav);
    ASSERT_TRUE(n.ok) << n.error.toStdString();
    EXPECT_EQ(n.value, 3);
    const auto none = l.StationCount(zav + 1);
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.value, 0);
    EXPECT_TRUE(l.Probe()); // with rows to read as well
    Admin("delete from STOL where ID_ZAV=?", {zav});
}

TEST_F(DbServer, LogInsertStoresNullsForNothing)
{
    DbLink& l = OpenLink();
    const int zav = settings.zavedId;
    // 300 copies of U+0416 plus " end" must come back whole from PRIM.
    const QString longNote = QString(300, QChar(0x0416)) + " end"; // longer than a log.k17 text
    // Zero table and change IDs and an empty note are expected to be stored as NULL. The nonzero
    // values 12 and 34 are stored as given.
    ASSERT_TRUE(l.InsertLog(45000.125, 1, 0, 0, {}));
    ASSERT_TRUE(l.InsertLog(45000.25, 20, 12, 34, {}));
    ASSERT_TRUE(l.InsertLog(45000.5, 104, 0, 0, longNote));
    ASSERT_TRUE(l.InsertLog(45000.75, 45, 11, 9, "it's 'quoted'"));

    QSqlQuery q
        = Admin("select VREM, COMP, VERS, DEYSTV, NTAB, IDIZM, PRIM from LOG where ID_ZAV=? order by VREM", {zav});
    struct Row {
        double vrem;
        int deystv;
        QVariant ntab;
        QVariant idizm;
        QString prim; // null when empty
    };
    const Row expected[] = {
        {45000.125, 1, {}, {}, {}},
        {45000.25, 20, 12, 34, {}},
        {45000.5, 104, {}, {}, longNote},
        {45000.75, 45, 11, 9, "it's 'quoted'"},
    };
    for (const Row& e : expected) {
        SCOPED_TRACE(e.deystv);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDouble(), e.vrem);
        // Every entry is expected with COMP 0 and VERS kLogVersion, whatever the call passed.
        EXPECT_EQ(q.value(1).toInt(), 0);
        EXPECT_EQ(q.value(2).toInt(), kLogVersion);
        EXPECT_EQ(q.value(3).toInt(), e.deystv);
        EXPECT_EQ(q.value(4).isNull(), e.ntab.isNull());
        EXPECT_EQ(q.value(4).toInt(), e.ntab.toInt());
        EXPECT_EQ(q.value(5).isNull(), e.idizm.isNull());
        EXPECT_EQ(q.value(5).toInt(), e.idizm.toInt());
        // PRIM is NULL exactly when the note is empty.
        EXPECT_EQ(q.value(6).isNull(), e.prim.isEmpty());
        if (!e.prim.isEmpty()) {
            const QVariant v = q.value(6);
            // The driver may return the blob as bytes or as text, so both are decoded before
            // comparing.
            const QString text
                = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
            EXPECT_EQ(text, e.prim);
        }
    }
    // No extra rows: each InsertLog call wrote exactly one entry.
    EXPECT_FALSE(q.next());
    q.finish();
    Admin("delete from LOG where ID_ZAV=?", {zav});
}

// Retention: this station's entries older than D days and every station's
// entries older than 60 days go; the entry at the cut-off stays.
TEST_F(DbServer, LogRetention)
{
    // Far in the past so that no other test's entries are near the cut-offs.
    const double t = 20000.5;
    const int zav = settings.zavedId;
    struct Row {
        double age;
        int comp;
        bool stays;
    };
    // Ages are in days before t. For this station (COMP 0) with D = 30: age 31 goes, 30 stays
    // because the cut-off is kept, and 1 stays. For station 5, only age 61 goes. Age 61 on this
    // station goes under either rule.
    const Row rows[] = {
        {31, 0, false}, {30, 0, true}, {1, 0, true},   // this station, D = 30
        {31, 5, true},  {60, 5, true}, {61, 5, false}, // other stations: 60 days
        {61, 0, false},
    };
    for (const Row& r : rows)
        Admin("insert into LOG (ID_ZAV, VREM, COMP, VERS, DEYSTV) values (?, ?, ?, 17, ?)",
              {zav, t - r.age, r.comp, int(r.age)});
    DbLink& l = OpenLink();
    // t is taken as the current time and 30 as this station's retention in days.
    ASSERT_TRUE(l.PruneServerLog(t, 30));
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "age " << r.age << " comp " << r.comp);
        const int n
            = AdminValue("select count(*) from LOG where ID_ZAV=? and COMP=? and VREM=?", {zav, r.comp, t - r.age})
                  .toInt();
        EXPECT_EQ(n, r.stays ? 1 : 0);
    }
    Admin("delete from LOG where ID_ZAV=?", {zav});
}

// The action log in server mode: entries go to LOG; when the server goes
// away they are kept in log.k17 and nothing is lost.
TEST_F(DbServer, ActionLogFallsBackToTheFileWhenTheServerGoes)
{
    QTemporaryDir dir;
    DbLink& l = OpenLink();
    // The global action-log config is saved and restored before any assert that reads the results,
    // so a failing ASSERT cannot leave this test's config installed for later tests.
    const records::ActionLogConfig saved = records::CurrentActionLogConfig();
    records::ActionLogConfig c;
    c.dataFolder = dir.path();
    c.CheckBox_VestiLog = true;
    c.DbMode = kDbServer;
    // A fixed clock lets the record written to the file be compared exactly.
    c.now = [] { return 45100.5; };
    AttachActionLog(c, l);
    records::SetActionLogConfig(c);

    records::LogAction(104, 0, 0, "Game");
    EXPECT_EQ(AdminValue("select count(*) from LOG where ID_ZAV=? and DEYSTV=104", {settings.zavedId}).toInt(), 1);
    // The first entry reached the server, so no fallback file was created.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("log.k17")));

    DropLinkAttachment();
    settings.port = kDeadPort;
    // With the attachment dropped and the port dead, the reconnection fails. The link shows the
    // lost-server dialogs, and this entry goes to log.k17.
    records::LogAction(105, 0, 0, "Game");
    records::SetActionLogConfig(saved);

    EXPECT_EQ(dialogs->events, kLostServerEvents);
    QFile f(QDir(dir.path()).filePath("log.k17"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const records::LogReadResult read = records::ReadLogRecords(f.readAll());
    // Only entry 105 is in the file: 104 went to the server and is not repeated in the file.
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].action, 105);
    EXPECT_EQ(read.records[0].time, 45100.5);
    EXPECT_EQ(read.records[0].text, QByteArray(" - Game"));
    Admin("delete from LOG where ID_ZAV=?", {settings.zavedId});
}

TEST_F(DbServer, ConnectionTestLeavesTheLinkAlone)
{
    DbLink& l = OpenLink();
    const qlonglong attachment = LinkAttachment();
    // Padded names are trimmed and the test succeeds. A missing file fails. Each result shows one
    // message, and the link's own attachment and mode stay untouched.
    EXPECT_TRUE(l.TestConnection(" " + env.db + " ", " " + env.host + " "));
    EXPECT_FALSE(l.TestConnection(env.db + ".missing", env.host));
    EXPECT_EQ(dialogs->events, (QStringList{"msg:text 334", "msg:text 335"}));
    EXPECT_EQ(LinkAttachment(), attachment);
    EXPECT_EQ(settings.dbMode, kDbServer);
}

QString BlobText(const QVariant& v)
{
    // Same conversion as in LogInsertStoresNullsForNothing: PRIM may come back as bytes or as
    // text.
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

// Texts with apostrophes and quotes (and what would end a statement if it
// were pasted into one) pass through every statement unchanged.
TEST_F(DbServer, ApostrophesAndQuotesInEveryStatement)
{
    const QString tricky[] = {
        QStringLiteral("O'Brien \"Big\" d'Artagnan"),
        QStringLiteral("'; delete from LOG; --"),
        QStringLiteral("\"\""),
        QStringLiteral("'"),
    };
    const int zav = settings.zavedId;
    const int holder = UniqueNumber();
    const int comp = UniqueNumber();
    // Rows the program reads: establishments, card holders (the card code
    // itself holds quotes), a visit, a closing, a station.
    QList<int> zavIds;
    for (const QString& t : tricky) {
        const int id = UniqueNumber();
        zavIds.append(id);
        Admin("insert into ZAVED (ID, ZAVED, PREDPR, INN, ADR) values (?, ?, ?, ?, ?)",
              {id, t, t + "firm", t.left(20), t + "addr"});
    }
    for (const QString& t : tricky)
        Admin("insert into KLSKID (KOD, FIO, FOTO, FOTOB, TEL, EMAIL, SKIDKA, AVANS, SUMMA, ID_ZAVED)"
              " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {QString::number(holder) + t, t + "fio", t + ".jpg", t.toUtf8(), t.left(20), t + "@x", 5, 1.5, 9.0, zav});
    Admin("insert into KLIENTI (SKIDKA, IDKL, DATPRIH) values (?, ?, ?)", {3, holder, 45000.5});
    Admin("insert into ZAKDEN (COMP, KASDEN) values (?, ?)", {comp, 45000});
    Admin("insert into STOL (SKIDKA, COMP, ID_ZAV) values (?, ?, ?)", {222, comp, zav});

    DbLink& l = OpenLink();
    EXPECT_TRUE(l.Probe());
    ASSERT_TRUE(l.LoadEstablishments());
    for (int i = 0; i < int(std::size(tricky)); ++i) {
        SCOPED_TRACE(tricky[i].toStdString());
        const QString& t = tricky[i];
        const AListZav* row = nullptr;
        for (const AListZav& z : l.establishments())
            if (z.ID == zavIds[i])
                row = &z;
        ASSERT_TRUE(row);
        EXPECT_EQ(row->ZAVED, t);
        EXPECT_EQ(row->PREDPR, t + "firm");
        EXPECT_EQ(row->INN, t.left(20));
        EXPECT_EQ(row->ADR, t + "addr");

        const auto card = l.FindCardByCode(QString::number(holder) + t);
        ASSERT_TRUE(card.ok) << card.error.toStdString();
        ASSERT_TRUE(card.value.has_value());
        EXPECT_EQ(card.value->FIO, t + "fio");
        EXPECT_EQ(card.value->FOTO, t + ".jpg");
        EXPECT_EQ(card.value->FOTOB, t.toUtf8());
        EXPECT_EQ(card.value->TEL, t.left(20));
        EXPECT_EQ(card.value->EMAIL, t + "@x");
        const auto photo = l.CardPhoto(card.value->ID);
        ASSERT_TRUE(photo.ok && photo.value.has_value());
        EXPECT_EQ(*photo.value, t.toUtf8());
        // The code with the quoted part alone finds nothing.
        const auto none = l.FindCardByCode(t);
        ASSERT_TRUE(none.ok) << none.error.toStdString();
        EXPECT_FALSE(none.value.has_value());
    }
    const auto reset = l.ResetCardCounters();
    ASSERT_TRUE(reset.ok) << reset.error.toStdString();
    // All four seeded cards belong to this establishment, so the reset changes exactly four rows.
    EXPECT_EQ(reset.value, int(std::size(tricky)));
    const auto visit = l.ActiveVisit(holder);
    ASSERT_TRUE(visit.ok && visit.value.has_value());
    EXPECT_EQ(visit.value->SKIDKA, 3);
    const auto on = l.FindClosingOn(comp, 45000);
    // A closing strictly after 44999 is the one on 45000, so both lookups return the same ID.
    const auto after = l.FindClosingAfter(comp, 44999);
    ASSERT_TRUE(on.ok && after.ok);
    EXPECT_GT(on.value, 0);
    EXPECT_EQ(after.value, on.value);
    const auto stations = l.StationCount(zav);
    ASSERT_TRUE(stations.ok);
    EXPECT_EQ(stations.value, 1);

    // LOG: the notes are stored whole. (The entries are at a time no other
    // test deletes; the deletes run with cut-offs that touch nobody's rows.)
    for (const QString& t : tricky)
        ASSERT_TRUE(l.InsertLog(40000.5, 104, 0, 0, t));
    QSqlQuery q = Admin("select PRIM from LOG where ID_ZAV=? order by ID", {zav});
    for (const QString& t : tricky) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(BlobText(q.value(0)), t);
    }
    EXPECT_FALSE(q.next());
    q.finish();
    // Cut-off 1.0 is older than every entry written here, so these deletes must remove nothing,
    // and the four notes remain.
    EXPECT_TRUE(l.DeleteLogBefore(1.0, 0).ok);
    EXPECT_TRUE(l.DeleteLogBeforeAllStations(1.0).ok);
    EXPECT_EQ(AdminValue("select count(*) from LOG where ID_ZAV=?", {zav}).toInt(), int(std::size(tricky)));
    // No dialog at all was recorded during the whole run, so no statement took the lost-server
    // path.
    EXPECT_TRUE(dialogs->events.isEmpty());

    // Cleanup goes by this test's own keys, leaving other tests' rows in the shared tables.
    for (int id : zavIds)
        Admin("delete from ZAVED where ID=?", {id});
    Admin("delete from KLSKID where ID_ZAVED=?", {zav});
    Admin("delete from KLIENTI where IDKL=?", {holder});
    Admin("delete from ZAKDEN where COMP=?", {comp});
    Admin("delete from STOL where COMP=?", {comp});
    Admin("delete from LOG where ID_ZAV=?", {zav});
}

} // namespace
} // namespace kirvo::db
