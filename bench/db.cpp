// The database link against a real Firebird server: the action log entry in
// server mode (rows per second) and the connection probe that runs before
// every database operation (its cost per operation).
//
// The server: KIRVO_TEST_FB_* when set (as scripts/test sets them), else a
// private one started with scripts/firebird-test-server for the run and
// stopped afterwards. Without a server nothing is measured.
#include "db/dblink.h"
#include "db/dblog.h"
#include "records/actionlog.h"
#include "records/datetime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace kirvo;
using namespace kirvo::db;

namespace {

struct Server {
    QString host;
    int port = 3050;
    QString db;
    QString user;
    QString password;
};

// A private server for the run (scripts/firebird-test-server).
class OwnServer {
public:
    bool Start(Server& s)
    {
        if (!parent_.isValid())
            return false;
        dir_ = QDir(parent_.path()).filePath(QStringLiteral("fb"));
        QProcess p;
        p.start(QStringLiteral("bash"), {Script(), QStringLiteral("start"), dir_});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::fprintf(stderr, "bench_db: the private server did not start: %s\n",
                         p.readAllStandardError().constData());
            return false;
        }
        started_ = true;
        // The script prints shell assignments: export NAME=value.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const int eq = line.indexOf('=');
            if (!line.startsWith("export ") || eq < 0)
                continue;
            const QByteArray name = line.mid(7, eq - 7);
            const QString value = QString::fromLocal8Bit(line.mid(eq + 1));
            if (name == "KIRVO_TEST_FB_PORT")
                s.port = value.toInt();
        }
        s.host = QStringLiteral("127.0.0.1");
        s.db = QDir(dir_).filePath(QStringLiteral("kirvo.fdb"));
        s.user = QStringLiteral("SYSDBA");
        s.password = QStringLiteral("masterkey");
        return true;
    }
    ~OwnServer()
    {
        if (!started_)
            return;
        QProcess p;
        p.start(QStringLiteral("bash"), {Script(), QStringLiteral("stop"), dir_});
        p.waitForFinished(60000);
    }

private:
    static QString Script() { return QStringLiteral(KIRVO_SOURCE_DIR "/scripts/firebird-test-server"); }
    QTemporaryDir parent_;
    QString dir_;
    bool started_ = false;
};

constexpr int kBenchZav = 987654; // the establishment of the measured rows

DbSettings g_settings;
DbLink* g_link = nullptr;
QString g_folder;

void UseActionLog()
{
    records::ActionLogConfig c;
    c.dataFolder = g_folder;
    c.CheckBox_VestiLog = true;
    c.DbMode = kDbServer;
    AttachActionLog(c, *g_link);
    records::SetActionLogConfig(c);
}

// The probe alone: "select ID from STOL where SKIDKA=222".
void BM_Probe(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_link->Probe()) {
            state.SkipWithError("probe failed");
            break;
        }
    }
}
BENCHMARK(BM_Probe)->UseRealTime()->Unit(benchmark::kMicrosecond);

// EnsureConnection on a working connection: what every database operation
// pays before its own statement.
void BM_EnsureConnection(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_link->EnsureConnection()) {
            state.SkipWithError("connection lost");
            break;
        }
    }
}
BENCHMARK(BM_EnsureConnection)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The LOG insert alone, without the probe.
void BM_InsertLog(benchmark::State& state)
{
    const double t = ToDayNumber(QDateTime::currentDateTime());
    const QString note = QStringLiteral("Игра «Вершина»");
    for (auto _ : state) {
        if (!g_link->InsertLog(t, 104, 0, 0, note)) {
            state.SkipWithError("insert failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertLog)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One action log entry in server mode: ServerNow, EnsureConnection (probe),
// the LOG insert. Argument 0: server "127.0.0.1" (the station clock);
// 1: another name of the server, so ServerNow asks the server's clock too.
void BM_LogActionServer(benchmark::State& state)
{
    g_settings.ipServer = state.range(0) ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1");
    UseActionLog();
    for (auto _ : state)
        records::LogAction(104, 0, 0, QStringLiteral("Игра «Вершина»"));
    state.SetItemsProcessed(state.iterations());
    g_settings.ipServer = QStringLiteral("127.0.0.1");
    if (g_settings.dbMode != kDbServer)
        state.SkipWithError("the server was lost; entries went to log.k17");
}
BENCHMARK(BM_LogActionServer)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The server clock alone ("select current_timestamp from RDB$DATABASE").
void BM_ServerNowFromServer(benchmark::State& state)
{
    g_settings.ipServer = QStringLiteral("localhost");
    for (auto _ : state)
        benchmark::DoNotOptimize(g_link->ServerNow());
    g_settings.ipServer = QStringLiteral("127.0.0.1");
}
BENCHMARK(BM_ServerNowFromServer)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Server server;
    std::unique_ptr<OwnServer> own;
    if (!qEnvironmentVariableIsEmpty("KIRVO_TEST_FB_HOST") && !qEnvironmentVariableIsEmpty("KIRVO_TEST_FB_DB")) {
        server.host = qEnvironmentVariable("KIRVO_TEST_FB_HOST");
        server.port = qEnvironmentVariable("KIRVO_TEST_FB_PORT", QStringLiteral("3050")).toInt();
        server.db = qEnvironmentVariable("KIRVO_TEST_FB_DB");
        server.user = qEnvironmentVariable("KIRVO_TEST_FB_USER", QStringLiteral("SYSDBA"));
        server.password = qEnvironmentVariable("KIRVO_TEST_FB_PASSWORD", QStringLiteral("masterkey"));
    } else {
        own = std::make_unique<OwnServer>();
        if (!own->Start(server)) {
            std::fprintf(stderr, "bench_db: no Firebird server, nothing measured\n");
            return 0;
        }
    }

    QTemporaryDir folder;
    g_folder = folder.path();
    g_settings.dbMode = kDbServer;
    g_settings.fileBD = server.db;
    g_settings.ipServer = QStringLiteral("127.0.0.1");
    g_settings.port = server.port;
    g_settings.zavedId = kBenchZav;
    DbConfig config;
    config.user = server.user;
    config.password = server.password;
    int status = 0;
    {
        DbLink link(g_settings, config, nullptr, nullptr, g_folder);
        g_link = &link;
        link.InstallServerNowSource();
        if (link.OpenForSettings() != DbLink::OpenResult::Connected) {
            std::fprintf(stderr, "bench_db: cannot connect to %s:%d\n", qPrintable(server.host), server.port);
            status = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
            // The measured rows go again.
            QSqlQuery q(QSqlDatabase::database(link.connectionName(), false));
            if (q.prepare(QStringLiteral("delete from LOG where ID_ZAV=?"))) {
                q.addBindValue(kBenchZav);
                q.exec();
            }
        }
        g_link = nullptr;
    }
    benchmark::Shutdown();
    return status;
}
