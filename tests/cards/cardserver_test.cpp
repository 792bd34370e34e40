// Card lookup and counter reset in server mode against the real Firebird
// test server (KIRVO_TEST_FB_* from scripts/test; skipped without them,
// failed when they are set and the server does not answer).
#include "cards/carddb.h"
#include "cards/cardentry.h"
#include "cards/resets.h"
#include "cardstestutil.h"
#include "db/dbtestutil.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace kirvo::cards {
namespace {

// Fixture that connects to the Firebird test server. It skips when the KIRVO_TEST_FB_* variables
// are missing and fails when they are set but the connection is refused.
class CardServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto e = db::test::ReadFbEnv();
        if (!e)
            GTEST_SKIP() << "KIRVO_TEST_FB_* not set: no test server";
        dbs.dbMode = db::kDbServer;
        dbs.fileBD = e->db;
        dbs.ipServer = e->host;
        dbs.port = e->port;
        // A fresh establishment number for each run, so the rows this run inserts and resets carry
        // their own ID_ZAVED.
        dbs.zavedId = db::test::UniqueNumber();
        db::DbConfig config;
        config.user = e->user;
        config.password = e->password;
        link = std::make_unique<db::DbLink>(dbs, config, &dialogs, [] {});
        ASSERT_EQ(link->OpenForSettings(), db::DbLink::OpenResult::Connected)
            << "test server " << e->host.toStdString() << ":" << e->port << " does not answer";
        // Built on *link, so TearDown releases it before the link.
        database = std::make_unique<LinkCardDatabase>(*link);
        // Server mode with cards on: CardEntry and the reset functions then go to the database.
        s.DbMode = db::kDbServer;
        s.CheckBox_IspDK = 1;
    }

    void TearDown() override
    {
        database.reset();
        link.reset();
    }

    QSqlQuery Run(const QString& sql, const QVariantList& values = {})
    {
        // Uses the link's existing connection without opening it again, since the second argument
        // is false.
        QSqlQuery q(QSqlDatabase::database(link->connectionName(), false));
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }

    // First column of the first row, or an empty QVariant when no row matches.
    QVariant Value(const QString& sql, const QVariantList& values)
    {
        QSqlQuery q = Run(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    test::CardTexts texts;
    db::test::OrderedDialogs dialogs;
    db::DbSettings dbs;
    std::unique_ptr<db::DbLink> link;
    std::unique_ptr<LinkCardDatabase> database;
    records::Settings s;
};

TEST_F(CardServer, LookupWithQuotesAndTheSiblingProgramsPercent)
{
    // A unique number plus "42" keeps the code all digits and unused by other runs.
    const QString code = QString::number(db::test::UniqueNumber()) + "42";
    // Single and double quotes in the stored values show that they make the round trip through
    // bound parameters unchanged.
    const QString name = QStringLiteral("O'Brien \"Big\" Иванов");
    Run("insert into KLSKID (KOD, FIO, FOTO, TEL, EMAIL, SKIDKA, AVANS, SUMMA, ID_ZAVED)"
        " values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {code, name, "o'brien.jpg", "+7 '900'", "ob@example.org", 15, 250.5, 1000.0, dbs.zavedId});
    const int id = Value("select ID from KLSKID where KOD=?", {code}).toInt();
    ASSERT_GT(id, 0);

    QList<records::AListKlSkid> none;
    records::AListOplIIgri order;
    CardEntryEnv env;
    // The holder list is empty, so any holder found comes from the server through env.db.
    env.db = database.get();
    {
        CardEntry e(s, kUsePayment, none, order, dialogs, env);
        e.CodeChanged(code);
        e.Confirm();
        EXPECT_TRUE(e.confirmed());
        EXPECT_EQ(order.IDKL, id);
        EXPECT_EQ(order.FIO, name);
        EXPECT_EQ(order.Tel, "+7 '900'");
        EXPECT_EQ(order.Skidka, 15);
        EXPECT_EQ(order.Avans, 250.5);
        EXPECT_EQ(e.nameText(), name);
        EXPECT_TRUE(e.holderFieldsReadOnly());
    }
    // A code that would change the statement if it were joined into it.
    {
        records::AListOplIIgri other;
        CardEntry e(s, kUsePayment, none, other, dialogs, env);
        // Only digits survive, so the code looked up is the real code plus "11", which matches no
        // row.
        e.CodeChanged(code + "' or '1'='1");
        e.Confirm();
        EXPECT_EQ(other.IDKL, 0) << "the code's digits only, and bound: no row";
    }
    // Payments handed to the sibling program: its active visit's percent.
    s.Check_RabAntiKafe = 1;
    Run("insert into KLIENTI (SKIDKA, IDKL, DATPRIH) values (?, ?, ?)", {30, id, 45000.5});
    {
        records::AListOplIIgri visit;
        CardEntry e(s, kUsePayment, none, visit, dialogs, env);
        e.CodeChanged(code);
        e.Confirm();
        EXPECT_EQ(visit.Skidka, 30);
        EXPECT_EQ(e.percentShown(), 30);
    }
    // Removes this test's rows so that later runs on the shared server start clean.
    Run("delete from KLIENTI where IDKL=?", {id});
    Run("delete from KLSKID where ID=?", {id});
}

TEST_F(CardServer, ResetClearsTheEstablishmentsCounters)
{
    const QString code = QString::number(db::test::UniqueNumber()) + "7";
    // A second establishment whose card must survive a reset without one card base.
    const int otherZaved = dbs.zavedId + 1;
    Run("insert into KLSKID (KOD, FIO, SKIDKA, AVANS, SUMMA, ID_ZAVED) values (?, ?, ?, ?, ?, ?)",
        {code, "D'Artagnan", 10, 40.0, 5000.0, dbs.zavedId});
    Run("insert into KLSKID (KOD, FIO, SKIDKA, AVANS, SUMMA, ID_ZAVED) values (?, ?, ?, ?, ?, ?)",
        {code + "1", "Other hall", 7, 0.0, 900.0, otherZaved});
    const int id = Value("select ID from KLSKID where KOD=?", {code}).toInt();
    const int otherId = Value("select ID from KLSKID where KOD=?", {code + "1"}).toInt();

    records::AListKlSkid k;
    k.Kod = "1234";
    k.Skidka = 5;
    k.Summa = 100;
    s.CardHolderList = {k};
    ResetEnv env;
    env.db = database.get();
    env.now = [] { return 45500.25; };
    RecordingDialogs yes(true);
    // A dialog that answers yes lets the manual reset run on both the local register and the
    // server table.
    const ResetResult r = ResetCountersByHand(s, yes, env);
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.dbReset) << r.dbError.toStdString();
    EXPECT_EQ(Value("select SKIDKA from KLSKID where ID=?", {id}).toInt(), 0);
    EXPECT_EQ(Value("select SUMMA from KLSKID where ID=?", {id}).toDouble(), 0.0);
    // SKIDKA and SUMMA are zeroed, while AVANS keeps its 40.
    EXPECT_EQ(Value("select AVANS from KLSKID where ID=?", {id}).toDouble(), 40.0);
    EXPECT_EQ(Value("select SKIDKA from KLSKID where ID=?", {otherId}).toInt(), 7)
        << "another establishment's card is kept without one card base";
    // The local register's sum is zeroed too, and the reset time comes from env.now.
    EXPECT_EQ(s.CardHolderList[0].Summa, 0);
    EXPECT_EQ(s.LastResetDate, 45500.25);

    // With one card base for all establishments, ResetCardCounters, which does not ask, also
    // zeroes the other establishment's sum.
    dbs.edinBDDK = true;
    EXPECT_TRUE(ResetCardCounters(s, env).dbReset);
    EXPECT_EQ(Value("select SUMMA from KLSKID where ID=?", {otherId}).toDouble(), 0.0);
    Run("delete from KLSKID where ID in (?, ?)", {id, otherId});
}

} // namespace
} // namespace kirvo::cards
