// One station writing its action log into the shared LOG table, for the
// two-stations test: started with KIRVO_TEST_FB_* (the server) and
// KIRVO_DB_STATION_TAG, _DIR, _ROWS, _ZAV; prints "ready", waits for "go" on
// its input, writes its entries through LogAction in server mode and prints
// "done". Exit code 0 when every entry went to the server with no message.
#include "db/dblink.h"
#include "db/dblog.h"
#include "db/dbtestutil.h"
#include "records/actionlog.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

using namespace kirvo;
using namespace kirvo::db;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<test::FbEnv> env = test::ReadFbEnv();
    if (!env || qEnvironmentVariableIsEmpty("KIRVO_DB_STATION_TAG")) {
        std::fprintf(stderr, "kirvo_test_dbstation: started by the two-stations test only\n");
        return 2;
    }
    const QString tag = qEnvironmentVariable("KIRVO_DB_STATION_TAG");
    const QString folder = qEnvironmentVariable("KIRVO_DB_STATION_DIR");
    const int rows = qEnvironmentVariableIntValue("KIRVO_DB_STATION_ROWS");
    test::NumberedTexts texts;
    DbSettings s;
    s.dbMode = kDbServer;
    s.fileBD = env->db;
    s.ipServer = env->host;
    s.port = env->port;
    s.zavedId = qEnvironmentVariableIntValue("KIRVO_DB_STATION_ZAV");
    DbConfig config;
    config.user = env->user;
    config.password = env->password;
    test::OrderedDialogs dialogs;
    DbLink link(s, config, &dialogs, nullptr, folder);
    if (link.OpenForSettings() != DbLink::OpenResult::Connected) {
        std::fprintf(stderr, "kirvo_test_dbstation: no connection\n");
        return 1;
    }

    records::ActionLogConfig c;
    c.dataFolder = folder;
    c.CheckBox_VestiLog = true;
    c.DbMode = kDbServer;
    AttachActionLog(c, link);
    records::SetActionLogConfig(c);

    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    if (line != "go")
        return 1;
    for (int i = 0; i < rows; ++i)
        records::LogAction(104, 0, 0, test::StationNote(tag, i));
    records::SetActionLogConfig({});
    const bool clean = dialogs.events.isEmpty() && s.dbMode == kDbServer;
    std::printf("done\n");
    std::fflush(stdout);
    return clean ? 0 : 1;
}
