#pragma once
// The program-wide state of one station: everything the subsystems of the
// program share while it runs. The main window owns one Station; the logic receives
// it by reference. Add members here as subsystems arrive.
#include "app/appconfig.h"
#include "app/filenotices.h"
#include "records/games.h"
#include "records/history.h"
#include "records/settings.h"

#include <QString>
#include <memory>

namespace kirvo {
class Dialogs;
namespace db {
class DbLink;
}
} // namespace kirvo

namespace kirvo::app {

enum WorkModeValue : uint8_t { kModeWelcome = 0, kModeGameWindow = 1, kModeCashDesk = 3, kModeSettings = 4 };

struct CurrentOperatorInfo {
    int32_t ID = 0;
    QString Naim;
};

struct Station {
    QString DataFolder;     // no trailing separator
    QString PhotoFolder;    // DataFolder/foto
    QString PhotoLogFolder; // DataFolder/fotolog
    AppConfig Config;       // kirvo.ini

    records::Settings Settings;
    records::GameCatalogue Games;
    records::History History;

    double StartTime = 0;  // ServerNow at start
    double TodayStart = 0; // whole day of StartTime
    double TodayEnd = 0;   // next whole day - 0.00001
    CurrentOperatorInfo CurrentOperator;
    FileNotices Notices; // record-file trouble the operator is told of

    Dialogs* dialogs = nullptr;
    db::DbLink* Db = nullptr; // null until the database link is set up
};

} // namespace kirvo::app
