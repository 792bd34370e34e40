#pragma once
// Sub-commands of kirvo-records. Each returns the process exit code:
// 0 success, 1 the operation failed (unreadable file, codec result 1),
// 2 usage error (a message has been printed).
#include "records/history.h"

#include <QByteArray>
#include <QStringList>

namespace kirvo::records {
struct Settings;
}

namespace kirvo::tool {

int CmdLzss(const QStringList& args);  // lzss compress|decompress ...
int CmdDump(const QStringList& args);  // dump FILE
int CmdPack(const QStringList& args);  // pack --kind K JSON OUT
int CmdCheck(const QStringList& args); // check DIR
int CmdTexts(const QStringList& args); // texts check FILE.lng
// receipt DATA_DIR NUMBER --pdf OUT (needs a QGuiApplication)
int CmdReceipt(const QStringList& args);
// report DATA_DIR NAME --from D --to D [--group G] --pdf OUT, report --list
// (needs a QGuiApplication)
int CmdReport(const QStringList& args);

// closing DATA_DIR YYYY-MM-DD (--pdf OUT | --xlsx OUT) (needs a
// QGuiApplication)
int CmdClosing(const QStringList& args);

// Prints to standard error and returns 2.
int UsageError(const QString& message);
// Prints "kirvo-records: message" to standard error and returns 1.
int Failed(const QString& message);
// The image of a compressed record file, or empty with the reason.
QByteArray ReadRecordFile(const QString& path, QString* error);

// The settings of a data folder as the station reads them (the defaults
// without Posl.k17, and where it does not read, said on standard error),
// with the station's amount options and text table put into effect.
void LoadStationSettings(const QString& dataDir, records::Settings& settings);
// The folder's order history as stored (no retention). False with the
// reason when Istr.k17 does not read.
bool LoadStationHistory(const QString& dataDir, records::History& history, QString* error);

} // namespace kirvo::tool
