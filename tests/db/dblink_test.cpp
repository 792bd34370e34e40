// The database link without a server: configuration, texts, the own-files
// mode and the way an unreachable server is handled.
#include "db/dbconfig.h"
#include "db/dblink.h"
#include "db/dblog.h"
#include "dbtestutil.h"
#include "records/actionlog.h"
#include "records/codepage.h"
#include "records/datetime.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kirvo::db {
namespace {

using test::kDeadPort;
using test::kLostServerEvents;
using test::NumberedTexts;
using test::OrderedDialogs;

// With no kirvo.ini in the folder, LoadDbConfig is expected to return its built-in user and
// password instead of failing.
TEST(DbConfig, MissingFileGivesDefaults)
{
    // QTemporaryDir makes an empty folder that is deleted when dir leaves scope, so no kirvo.ini
    // can be found in it.
    QTemporaryDir dir;
    const DbConfig c = LoadDbConfig(dir.path());
    EXPECT_EQ(c.user, "sysdba");
    EXPECT_EQ(c.password, "masterkey");
}

TEST(DbConfig, ReadsDatabaseSection)
{
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("kirvo.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The [other] section also sets a password and comes before [database], so only keys under
    // [database] must be read.
    f.write("[other]\npassword=nope\n[database]\nuser=owner\npassword=s3cret-Pass\n");
    f.close();
    const DbConfig c = LoadDbConfig(dir.path());
    EXPECT_EQ(c.user, "owner");
    EXPECT_EQ(c.password, "s3cret-Pass");
}

TEST(DbConfig, OtherSectionsDoNotCount)
{
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("kirvo.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has only a [mail] section, so its user and password must be ignored and the
    // defaults kept.
    f.write("[mail]\nuser=x\npassword=y\n");
    f.close();
    const DbConfig c = LoadDbConfig(dir.path());
    EXPECT_EQ(c.user, "sysdba");
    EXPECT_EQ(c.password, "masterkey");
}

// The cases show SqlDateTime cutting the text to twelve characters rather than rounding.
// 45678.123456789 gives 45678.123456, where rounding would end in 7. Trailing zeros and a bare
// point are dropped.
TEST(DbTexts, SqlDateTime)
{
    struct Case {
        double day;
        const char* text;
    };
    const Case cases[] = {
        {45678.123456789, "45678.123456"}, // five digits, point, six decimals
        {45678.5, "45678.5"},
        {45678.0, "45678"}, // a whole day has no point to place
        {0.25, "0.25"},
        {123456.987654321, "123456.98765"}, // six integer digits keep twelve characters
        {-1.5, "-1.5"},
    };
    // The day is streamed after the check so a failure names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(SqlDateTime(c.day), QString::fromLatin1(c.text)) << c.day;

    // The decimal point does not depend on the locale.
    const QLocale saved;
    // German writes a decimal comma, so locale-aware formatting would turn 45678.25 into 45678,25
    // here.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(SqlDateTime(45678.25), "45678.25");
    // saved copied the default locale before it changed, so restoring it keeps other tests from
    // running under German.
    QLocale::setDefault(saved);
}

// ZavedFilter follows changes made to s after the link is built, so the link keeps using that same
// DbSettings object. With edinBDDK set, the id is ignored, even when it is negative.
TEST(DbTexts, ZavedFilter)
{
    DbSettings s;
    s.zavedId = 7;
    // Empty second argument, no dialogs and no end callback: building the filter text needs none
    // of them.
    DbLink link(s, {}, nullptr, nullptr);
    EXPECT_EQ(link.ZavedFilter(), " ID_ZAVED=7");
    s.edinBDDK = true;
    EXPECT_EQ(link.ZavedFilter(), " ID_ZAVED>=0");
    s.zavedId = -3;
    EXPECT_EQ(link.ZavedFilter(), " ID_ZAVED>=0");
}

TEST(DbTexts, ResolveDbFile)
{
    struct Case {
        const char* setting;
        const char* server;
        QString expected;
    };
    const QString data = QStringLiteral("/srv/kirvo");
    const Case cases[] = {
        {"", "127.0.0.1", QString()},
        {"   ", "127.0.0.1", QString()},
        {"kirvo.fdb", "127.0.0.1", "/srv/kirvo/kirvo.fdb"},
        {" kirvo.fdb ", "localhost", "/srv/kirvo/kirvo.fdb"},
        {"/var/db/kirvo.fdb", "127.0.0.1", "/var/db/kirvo.fdb"},
        {"C:\\Base\\KIRVO.GDB", "10.0.0.5", "C:\\Base\\KIRVO.GDB"},
        {"kirvo", "10.0.0.5", "kirvo"}, // an alias the server resolves
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDbFile(c.setting, data, c.server), c.expected) << c.setting << " @ " << c.server;
}

TEST(DbTexts, ClearBDAllowed)
{
    // now is 45678.75, so the whole day is 45678 and the cases are counted back from it.
    const double now = 45678.75; // today is 45678
    struct Case {
        std::optional<double> date;
        bool allowed;
    };
    // A date is allowed only if its day is at least four days back. 45674.9 passes and 45675
    // fails. A missing date, NaN, or a day of 10 or below counts as not allowed.
    const Case cases[] = {
        {45678 - 3, false},
        {45678 - 4, true},
        {45678 - 4 + 0.9, true},
        {45678, false},
        {std::nullopt, false},
        {10, false},
        {11, true},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    // A missing date prints as -1 in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(ClearBDAllowed(c.date, now), c.allowed) << (c.date ? *c.date : -1);
}

TEST(DbTexts, UpdateCurrentEstablishmentChangesOnlyThatRow)
{
    // Each row is matched on its first field against the id argument. The next four fields are the
    // ones replaced.
    QList<AListZav> list = {{1, "Firm A", "Hall A", "1", "Addr A"}, {2, "Firm B", "Hall B", "2", "Addr B"}};
    EXPECT_TRUE(UpdateCurrentEstablishment(list, 2, "New firm", "New hall", "77", "New address"));
    EXPECT_EQ(list[1].PREDPR, "New firm");
    EXPECT_EQ(list[1].ZAVED, "New hall");
    EXPECT_EQ(list[1].INN, "77");
    EXPECT_EQ(list[1].ADR, "New address");
    EXPECT_EQ(list[0].ZAVED, "Hall A");
    // No row has id 9, so the call returns false.
    EXPECT_FALSE(UpdateCurrentEstablishment(list, 9, "x", "y", "z", "w"));
}

// Default settings are own-files mode. Every server call must fail or use local values, show no
// dialog and never call the end callback.
TEST(DbLinkOwnFiles, TouchesNoDatabase)
{
    NumberedTexts texts;
    DbSettings s; // DbMode 0
    // Even with a port where nothing answers, own-files mode must not try to connect, so no dialog
    // appears.
    s.port = kDeadPort;
    OrderedDialogs dialogs;
    bool ended = false;
    DbLink link(s, {}, &dialogs, [&] { ended = true; });
    // A fixed local clock lets the fallback value of ServerNow be compared exactly.
    link.SetLocalClock([] { return 45000.5; });

    EXPECT_FALSE(link.EnsureConnection());
    EXPECT_EQ(link.OpenForSettings(), DbLink::OpenResult::NotServerMode);
    EXPECT_EQ(link.ServerNow(), 45000.5);
    EXPECT_FALSE(link.LogToServer(45000.5, 1, 0, 0, {}));
    EXPECT_FALSE(link.PruneServerLog(45000.5, 30));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_TRUE(dialogs.events.isEmpty());
    EXPECT_FALSE(ended);
}

// With default settings nothing is connected, so each statement is expected to report ok false or
// return false.
TEST(DbLinkOwnFiles, StatementsWithoutConnectionFailCleanly)
{
    DbSettings s;
    DbLink link(s, {}, nullptr, nullptr);
    EXPECT_FALSE(link.FindCardByCode("1234").ok);
    EXPECT_FALSE(link.CardPhoto(1).ok);
    EXPECT_FALSE(link.ResetCardCounters().ok);
    EXPECT_FALSE(link.ActiveVisit(1).ok);
    EXPECT_FALSE(link.FindClosingOn(0, 45000).ok);
    EXPECT_FALSE(link.FindClosingAfter(0, 45000).ok);
    EXPECT_FALSE(link.StationCount(1).ok);
    EXPECT_FALSE(link.InsertLog(45000, 1, 0, 0, {}));
    EXPECT_FALSE(link.DeleteLogBefore(45000, 0).ok);
    EXPECT_FALSE(link.DeleteLogBeforeAllStations(45000).ok);
    EXPECT_FALSE(link.LoadEstablishments());
    EXPECT_FALSE(link.Probe());
}

// QIBASE is Qt's InterBase/Firebird driver plugin. Without it the link could open no database at
// all.
TEST(DbLinkDriver, FirebirdDriverIsAvailable)
{
    EXPECT_TRUE(QSqlDatabase::isDriverAvailable("QIBASE"));
}

// A server that cannot be reached: DbMode falls to 0, text 335 is shown
// before text 333 is asked, and No ends the program.
TEST(DbLinkUnreachable, OpeningAtStart)
{
    // For each answer to the question, the case gives the expected OpenResult and whether the
    // program is asked to end.
    struct Case {
        bool answer;
        DbLink::OpenResult result;
        bool ended;
    };
    const Case cases[] = {
        {true, DbLink::OpenResult::WithoutDatabase, false},
        {false, DbLink::OpenResult::EndProgram, true},
    };
    NumberedTexts texts;
    for (const Case& c : cases) {
        DbSettings s;
        s.dbMode = kDbServer;
        s.fileBD = "/nowhere/kirvo.fdb";
        s.port = kDeadPort;
        // The answer given is what the dialog returns to the yes/no question.
        OrderedDialogs dialogs(c.answer);
        int ended = 0;
        DbLink link(s, {}, &dialogs, [&] { ++ended; });
        EXPECT_EQ(link.OpenForSettings(), c.result);
        // OpenForSettings writes own-files mode back into the caller's settings object.
        EXPECT_EQ(s.dbMode, kDbOwnFiles);
        EXPECT_EQ(dialogs.events, kLostServerEvents);
        // ended is a counter, not a flag, so calling the end callback twice would fail the check.
        EXPECT_EQ(ended, c.ended ? 1 : 0);
        EXPECT_EQ(link.endRequested(), c.ended);
    }
}

TEST(DbLinkUnreachable, EnsureConnection)
{
    // zaprRabProg decides whether a No answer ends the program. answeredNo records the answer
    // either way.
    struct Case {
        bool zaprRabProg;
        bool answer;
        bool ended;
    };
    const Case cases[] = {
        {true, false, true}, // refusing work without the server, and No: the end
        {true, true, false},
        {false, false, false}, // without that setting the program goes on whatever the answer
        {false, true, false},
    };
    NumberedTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ZaprRabProg " << c.zaprRabProg << " answer " << c.answer);
        DbSettings s;
        s.dbMode = kDbServer;
        s.fileBD = "/nowhere/kirvo.fdb";
        s.port = kDeadPort;
        s.zaprRabProg = c.zaprRabProg;
        OrderedDialogs dialogs(c.answer);
        int ended = 0;
        DbLink link(s, {}, &dialogs, [&] { ++ended; });
        EXPECT_FALSE(link.EnsureConnection());
        EXPECT_EQ(s.dbMode, kDbOwnFiles);
        EXPECT_EQ(dialogs.events, kLostServerEvents);
        EXPECT_EQ(link.answeredNo(), !c.answer);
        EXPECT_EQ(ended, c.ended ? 1 : 0);
        // Once fallen back, later calls ask nothing more.
        EXPECT_FALSE(link.EnsureConnection());
        EXPECT_EQ(dialogs.events.size(), 2);
    }
}

TEST(DbLinkApplyPage, OwnFilesSwitchTheServerOptionOff)
{
    NumberedTexts texts;
    DbSettings s;
    s.dbMode = kDbServer;
    OrderedDialogs dialogs;
    DbLink link(s, {}, &dialogs, nullptr);
    // The page values carry spaces and zaprRabProg true, to show what ApplyPage trims and what it
    // overrides.
    DbLink::PageValues page;
    page.seti = false;
    page.fileBD = " kirvo.fdb ";
    page.ipServer = " 10.0.0.5 ";
    page.port = 3051;
    page.zaprRabProg = true;
    // seti false selects own files. ApplyPage then stores the trimmed path and address and the
    // port, and clears zaprRabProg even though the page asked for it.
    EXPECT_EQ(link.ApplyPage(page), DbLink::OpenResult::NotServerMode);
    EXPECT_EQ(s.dbMode, kDbOwnFiles);
    EXPECT_FALSE(s.zaprRabProg);
    EXPECT_EQ(s.fileBD, "kirvo.fdb");
    EXPECT_EQ(s.ipServer, "10.0.0.5");
    EXPECT_EQ(s.port, 3051);
    EXPECT_FALSE(link.WorkLockedWithoutServer());
    EXPECT_TRUE(dialogs.events.isEmpty());
}

TEST(DbLinkApplyPage, UnreachableServer)
{
    struct Case {
        bool answer;
        DbLink::OpenResult result;
    };
    const Case cases[] = {{true, DbLink::OpenResult::WithoutDatabase}, {false, DbLink::OpenResult::EndProgram}};
    NumberedTexts texts;
    for (const Case& c : cases) {
        // s starts in own-files mode. It is seti true on the page that makes ApplyPage try the
        // server.
        DbSettings s;
        OrderedDialogs dialogs(c.answer);
        int ended = 0;
        DbLink link(s, {}, &dialogs, [&] { ++ended; });
        DbLink::PageValues page;
        page.seti = true;
        page.fileBD = "/nowhere/kirvo.fdb";
        page.ipServer = "127.0.0.1";
        page.port = kDeadPort;
        page.zaprRabProg = true;
        EXPECT_EQ(link.ApplyPage(page), c.result);
        EXPECT_EQ(s.dbMode, kDbOwnFiles);
        EXPECT_EQ(dialogs.events, kLostServerEvents);
        EXPECT_EQ(ended, c.answer ? 0 : 1);
        // The work stays locked until the server is back.
        EXPECT_TRUE(s.zaprRabProg);
        EXPECT_TRUE(link.WorkLockedWithoutServer());
    }
}

// With no dialogs and an unreachable server, ServerNow returns the local clock.
// InstallServerNowSource routes the free kirvo::ServerNow through the link as well.
TEST(DbLinkUnreachable, ServerNowFallsBackToTheStationClock)
{
    DbSettings s;
    s.dbMode = kDbServer;
    s.ipServer = "localhost";
    s.port = kDeadPort;
    DbLink link(s, {}, nullptr, nullptr);
    link.SetLocalClock([] { return 44444.25; });
    EXPECT_EQ(link.ServerNow(), 44444.25);
    link.InstallServerNowSource();
    EXPECT_EQ(kirvo::ServerNow(), 44444.25);
}

TEST(DbLinkUnreachable, ConnectionTestShowsItsResultOnly)
{
    NumberedTexts texts;
    DbSettings s;
    s.dbMode = kDbServer;
    s.port = kDeadPort;
    OrderedDialogs dialogs;
    DbLink link(s, {}, &dialogs, nullptr);
    // A failed test connection shows only message 335 and asks nothing.
    EXPECT_FALSE(link.TestConnection(" /nowhere/kirvo.fdb ", " 127.0.0.1 "));
    EXPECT_EQ(dialogs.events, QStringList{"msg:text 335"});
    // The settings keep server mode after the failed test.
    EXPECT_EQ(s.dbMode, kDbServer); // the result is not stored
}

// An entry the server cannot take is kept in log.k17.
TEST(DbLog, EntryForAnUnreachableServerGoesToTheFile)
{
    // The first logged action tries the server, shows the lost-server dialogs and falls back. Both
    // entries then go to log.k17 with the configured clock time.
    NumberedTexts texts;
    QTemporaryDir dir;
    DbSettings s;
    s.dbMode = kDbServer;
    s.fileBD = "/nowhere/kirvo.fdb";
    s.port = kDeadPort;
    OrderedDialogs dialogs;
    DbLink link(s, {}, &dialogs, nullptr);

    // The global action-log config is saved and restored before the checks, so a failing assertion
    // cannot leave this test's config active.
    const records::ActionLogConfig saved = records::CurrentActionLogConfig();
    records::ActionLogConfig config;
    config.dataFolder = dir.path();
    config.CheckBox_VestiLog = true;
    config.DbMode = kDbServer;
    config.now = [] { return 45000.25; };
    // The link is attached to config before it is installed, so the installed config already sends
    // entries to the link.
    AttachActionLog(config, link);
    records::SetActionLogConfig(config);
    records::LogAction(104, 0, 0, QStringLiteral("Game"));
    records::LogAction(2);
    records::SetActionLogConfig(saved);

    EXPECT_EQ(dialogs.events, kLostServerEvents);
    QFile f(QDir(dir.path()).filePath("log.k17"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const records::LogReadResult read = records::ReadLogRecords(f.readAll());
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.records[0].time, 45000.25);
    EXPECT_EQ(read.records[0].action, 104);
    // A note with no context is written with a leading " - ".
    EXPECT_EQ(read.records[0].text, QByteArray(" - Game"));
    EXPECT_EQ(read.records[1].action, 2);
    EXPECT_EQ(read.records[1].text, QByteArray());
}

// An entry that the server cannot take is written to log.k17 with the same
// text the file branch writes: the context and the note.
TEST(DbLog, FallBackEntryHasTheFileBranchText)
{
    struct Case {
        int action;
        int table;
        int recordId;
        QString note;
        QString context;
    };
    // The cases cover Cyrillic text that needs code page 1251, quotes that must pass unescaped, a
    // card-holder context, a cash-day context with a note, and 300 two-byte characters cut to 255
    // bytes.
    const Case cases[] = {
        {1, 0, 0, {}, {}},
        {20, 12, 7, {}, QStringLiteral("Зал 'Север' \"VIP\"")},
        {29, 3, 15, {}, records::LogContextCardHolder(QStringLiteral("O'Brien"), "0042")},
        {45, 11, 9, QStringLiteral("1 500,00"), records::LogContextCashDay(45000)},
        {47, 11, 9, {}, records::LogContextCashDay(45000)},
        {93, 6, 3, {}, QStringLiteral("Анна")},
        {86, 9, 4, QStringLiteral("declined"), {}}, // table code without a context
        {104, 0, 0, QStringLiteral("Game \"X\""), {}},
        {71, 0, 0, QString(300, QChar(0x0416)), {}}, // cut to 255 bytes either way
    };
    const records::ActionLogConfig saved = records::CurrentActionLogConfig();
    // writeAll returns an empty array when no log.k17 exists, so a missing file shows up as a
    // mismatch.
    auto writeAll = [&](const QString& folder, DbLink* link) {
        records::ActionLogConfig config;
        config.dataFolder = folder;
        config.CheckBox_VestiLog = true;
        config.now = [] { return 45000.25; };
        // A null link leaves DbMode at its default, which is the file branch.
        if (link) {
            config.DbMode = kDbServer;
            AttachActionLog(config, *link);
        }
        records::SetActionLogConfig(config);
        for (const Case& c : cases)
            records::LogAction(c.action, c.table, c.recordId, c.note, c.context);
        records::SetActionLogConfig(saved);
        QFile f(QDir(folder).filePath("log.k17"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    NumberedTexts texts;
    QTemporaryDir fileDir;
    QTemporaryDir serverDir;
    const QByteArray fileBranch = writeAll(fileDir.path(), nullptr);

    DbSettings s;
    s.dbMode = kDbServer;
    s.fileBD = "/nowhere/kirvo.fdb";
    s.port = kDeadPort;
    OrderedDialogs dialogs;
    DbLink link(s, {}, &dialogs, nullptr);
    const QByteArray fallBack = writeAll(serverDir.path(), &link);

    // Nine entries produce only one pair of dialog events, because the first failure switches the
    // link to own files.
    EXPECT_EQ(dialogs.events, kLostServerEvents); // asked once, then own files
    const records::LogReadResult read = records::ReadLogRecords(fallBack);
    ASSERT_EQ(read.records.size(), std::size(cases));
    EXPECT_EQ(read.records[1].text, records::ToCodePage1251(QStringLiteral("Зал 'Север' \"VIP\"")));
    EXPECT_EQ(read.records[2].text, QByteArray("O'Brien - 0042"));
    // The bytes are compared as hex so a failure prints readable output.
    EXPECT_EQ(fallBack.toHex(), fileBranch.toHex());
}

} // namespace
} // namespace kirvo::db
