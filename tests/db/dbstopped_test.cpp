// A server that really stops while the stations work: the test starts a
// Firebird server of its own (scripts/firebird-test-server in a folder of
// its own), connects several links to it, stops the server process and
// checks what the next database operation of each link does. Runs when the
// database tests are enabled (KIRVO_TEST_FB_* set); skipped otherwise.
#include "db/dblink.h"
#include "db/dblog.h"
#include "dbtestutil.h"
#include "records/actionlog.h"
#include "records/codepage.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <memory>
#include <thread>

namespace kirvo::db {
namespace {

using test::FbEnv;
using test::kLostServerEvents;
using test::NumberedTexts;
using test::OrderedDialogs;
using test::PrivateServer;

// Listens on a loopback port where the stopped server was, accepts every
// connection and closes it at once, counting them: a dead end that tells how
// often a link tries to reconnect.
class DroppingListener {
public:
    explicit DroppingListener(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 16) == 0;
        if (listening_)
            thread_ = std::thread([this] { Loop(); });
    }
    ~DroppingListener()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    bool listening() const { return listening_; }
    int accepted() const { return accepted_; }

private:
    void Loop()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c >= 0) {
                    ++accepted_;
                    ::close(c);
                }
            }
        }
    }

    int fd_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

// One station working with the server.
struct Station {
    Station(const FbEnv& env, bool zaprRabProg, bool answer)
        : dialogs(answer)
    {
        settings.dbMode = kDbServer;
        settings.fileBD = env.db;
        settings.ipServer = env.host;
        settings.port = env.port;
        settings.zavedId = test::UniqueNumber();
        settings.zaprRabProg = zaprRabProg;
        config.user = env.user;
        config.password = env.password;
        link = std::make_unique<DbLink>(
            settings, config, &dialogs, [this] { ++ended; }, folder.path());
    }
    // The action log of this station, entries at time `t`, through the link.
    void UseActionLog(double t)
    {
        records::ActionLogConfig c;
        c.dataFolder = folder.path();
        c.CheckBox_VestiLog = true;
        c.DbMode = kDbServer;
        c.now = [t] { return t; };
        AttachActionLog(c, *link);
        records::SetActionLogConfig(c);
    }
    records::LogReadResult FileLog() const
    {
        QFile f(QDir(folder.path()).filePath("log.k17"));
        return records::ReadLogRecords(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }

    QTemporaryDir folder;
    DbSettings settings;
    DbConfig config;
    OrderedDialogs dialogs;
    std::unique_ptr<DbLink> link;
    int ended = 0;
};

class StoppedServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::ReadFbEnv())
            GTEST_SKIP() << "KIRVO_TEST_FB_* not set: database tests are off";
        QString error;
        ASSERT_TRUE(server.Start(&error)) << error.toStdString();
        savedLog = records::CurrentActionLogConfig();
    }
    void TearDown() override { records::SetActionLogConfig(savedLog); }

    // LOG rows of establishment `zav` on the private server (a connection of
    // its own, closed again).
    int LogRows(int zav)
    {
        const QString name = QStringLiteral("stopped_admin_%1").arg(zav);
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", name);
            db.setHostName(server.env.host);
            db.setPort(server.env.port);
            db.setDatabaseName(server.env.db);
            db.setUserName(server.env.user);
            db.setPassword(server.env.password);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.prepare("select count(*) from LOG where ID_ZAV=?")) {
                    q.addBindValue(zav);
                    if (q.exec() && q.next())
                        n = q.value(0).toInt();
                }
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    }

    NumberedTexts texts;
    PrivateServer server;
    records::ActionLogConfig savedLog;
};

TEST_F(StoppedServer, NextOperationReconnectsOnceThenFallsBackToTheOwnFiles)
{
    // The stations: logging through the action log, and three that just run
    // their next operation, with the choices of CheckBox_ZaprRabProg and the
    // answer to text 333.
    Station logging(server.env, false, true);
    struct Case {
        bool zaprRabProg;
        bool answer;
        bool ends;
    };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    std::vector<std::unique_ptr<Station>> others;
    for (const Case& c : cases)
        others.push_back(std::make_unique<Station>(server.env, c.zaprRabProg, c.answer));
    // A station whose reconnection attempts are counted.
    Station counted(server.env, false, true);

    ASSERT_EQ(logging.link->OpenForSettings(), DbLink::OpenResult::Connected);
    for (auto& s : others)
        ASSERT_EQ(s->link->OpenForSettings(), DbLink::OpenResult::Connected);
    ASSERT_EQ(counted.link->OpenForSettings(), DbLink::OpenResult::Connected);
    ASSERT_TRUE(counted.link->EnsureConnection());

    // The database file's folder holds a blank and an apostrophe.
    ASSERT_TRUE(server.env.db.contains("o'hara"));
    logging.UseActionLog(45200.25);
    records::LogAction(1);
    EXPECT_EQ(LogRows(logging.settings.zavedId), 1);
    EXPECT_EQ(logging.FileLog().records.size(), 0u);

    server.Stop();

    // The entry that meets the stopped server is kept in log.k17 with its
    // file text, after texts 335 and 333; DbMode falls to 0.
    const QString zaved = QStringLiteral("Зал 'Север' \"VIP\"");
    records::LogAction(20, 12, 7, {}, zaved);
    EXPECT_EQ(logging.dialogs.events, kLostServerEvents);
    EXPECT_EQ(logging.settings.dbMode, kDbOwnFiles);
    EXPECT_EQ(logging.ended, 0);
    // Later entries go to the file without asking again.
    records::LogAction(104, 0, 0, QStringLiteral("Game"));
    EXPECT_EQ(logging.dialogs.events, kLostServerEvents);
    const records::LogReadResult file = logging.FileLog();
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[0].action, 20);
    EXPECT_EQ(file.records[0].time, 45200.25);
    EXPECT_EQ(file.records[0].text, records::ToCodePage1251(zaved));
    EXPECT_EQ(file.records[1].action, 104);
    EXPECT_EQ(file.records[1].text, QByteArray(" - Game"));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Station& s = *others[i];
        SCOPED_TRACE(testing::Message() << "ZaprRabProg " << c.zaprRabProg << " answer " << c.answer);
        EXPECT_FALSE(s.link->EnsureConnection());
        EXPECT_EQ(s.dialogs.events, kLostServerEvents);
        EXPECT_EQ(s.settings.dbMode, kDbOwnFiles);
        EXPECT_EQ(s.ended, c.ends ? 1 : 0);
        EXPECT_EQ(s.link->endRequested(), c.ends);
        EXPECT_TRUE(s.link->WorkLockedWithoutServer() == c.zaprRabProg);
        // Nothing more is asked, nothing more ends.
        EXPECT_FALSE(s.link->EnsureConnection());
        EXPECT_EQ(s.dialogs.events.size(), 2);
        EXPECT_EQ(s.ended, c.ends ? 1 : 0);
    }

    // Something else answers on the port now and drops every connection: the
    // next operation tries the server exactly once, and after the fall-back
    // no operation tries again.
    DroppingListener listener(server.env.port);
    ASSERT_TRUE(listener.listening());
    EXPECT_FALSE(counted.link->EnsureConnection());
    EXPECT_EQ(listener.accepted(), 1);
    EXPECT_EQ(counted.dialogs.events, kLostServerEvents);
    EXPECT_EQ(counted.settings.dbMode, kDbOwnFiles);
    EXPECT_FALSE(counted.link->EnsureConnection());
    EXPECT_GT(counted.link->ServerNow(), 0.0); // the station clock, no attempt
    EXPECT_EQ(listener.accepted(), 1);
}

} // namespace
} // namespace kirvo::db
