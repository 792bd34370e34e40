// The day closing in server mode against a Firebird server of the test's
// own (scripts/firebird-test-server): the cash day checked with the bound
// ZAKDEN queries of this station, the proposal of day 0, sums of 0, and a
// server that went away. A server that does not start fails the test.
#include "cashdesktestutil.h"
#include "db/dbtestutil.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace kirvo::cashdesk {
namespace {

using test::CashStation;
using test::kNoon;

class ClosingServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << "the Firebird test server does not start: " << error.toStdString();
        dbs.dbMode = db::kDbServer;
        dbs.fileBD = server.env.db;
        dbs.ipServer = server.env.host;
        dbs.port = server.env.port;
        db::DbConfig config;
        config.user = server.env.user;
        config.password = server.env.password;
        link = std::make_unique<db::DbLink>(dbs, config, &linkDialogs, [] {});
        ASSERT_EQ(link->OpenForSettings(), db::DbLink::OpenResult::Connected);
        t.st.Settings.DbMode = db::kDbServer;
        UseServerClosings(t.hooks, *link);
    }

    void TearDown() override { link.reset(); }

    void Run(const QString& sql, const QVariantList& values)
    {
        QSqlQuery q(QSqlDatabase::database(link->connectionName(), false));
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    db::test::PrivateServer server;
    db::test::OrderedDialogs linkDialogs{true};
    db::DbSettings dbs;
    std::unique_ptr<db::DbLink> link;
    CashStation t;
};

TEST_F(ClosingServer, CashDayCheckedAgainstThisStationsClosings)
{
    // This station closed 45700; another station closed 45800.
    Run("insert into ZAKDEN (COMP, KASDEN) values (?, ?)", {kStationNumber, 45700});
    Run("insert into ZAKDEN (COMP, KASDEN) values (?, ?)", {kStationNumber + 5, 45800});
    // Sales held in memory: the server database holds no orders of this
    // station, so the closing counts none of them.
    t.Sale(kNoon - 0.1, 100, 100, 100);
    t.closingInputs = {{45700, QStringLiteral("Anna")},
                       {45699, QStringLiteral("Anna")},
                       {45750, QString()},
                       {45750, QStringLiteral("Anna")}};
    CashDesk desk(t.st, t.hooks);
    DayClosing closing(desk);
    const ClosingResult r = closing.CloseCashDay(ClosingMode::Interactive);
    ASSERT_TRUE(r.closed());
    EXPECT_EQ(t.proposedDays, std::vector<int32_t>{0});
    EXPECT_EQ(t.dialogs.messages(), (QStringList{"text 509", "text 510", "text 499"}));
    ASSERT_EQ(t.st.History.ClosingList.size(), 1u);
    const records::AListZDen& z = *t.st.History.ClosingList[0];
    EXPECT_EQ(z.KasDen, 45750);
    EXPECT_EQ(z.Chekov, 0);
    EXPECT_EQ(z.SummaZkr, 0);
    EXPECT_EQ(z.Nalich, 0);
    EXPECT_EQ(t.st.History.KassaSumma, 0);
    EXPECT_FALSE(QFile::exists(QDir(t.st.DataFolder).filePath("Istr.k17"))) << "nothing written in server mode";
    EXPECT_TRUE(linkDialogs.events.isEmpty());
}

TEST_F(ClosingServer, ServerGoneLeavesTheDialogOpen)
{
    t.Sale(kNoon - 0.1, 100, 100, 100);
    server.Stop();
    ClosingForm::Verdict verdict = ClosingForm::Verdict::Confirmed;
    t.hooks.closingDialog = [&verdict](ClosingForm& form) {
        verdict = form.Confirm(45750, QStringLiteral("Anna"));
        return verdict == ClosingForm::Verdict::Confirmed;
    };
    CashDesk desk(t.st, t.hooks);
    DayClosing closing(desk);
    EXPECT_FALSE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    EXPECT_EQ(verdict, ClosingForm::Verdict::NotChecked);
    ASSERT_FALSE(t.dialogs.messages().isEmpty());
    EXPECT_TRUE(t.dialogs.messages().last().startsWith("text 335"));
    EXPECT_TRUE(t.st.History.ClosingList.empty());
    EXPECT_EQ(t.st.History.KassaSumma, 100);
}

} // namespace
} // namespace kirvo::cashdesk
