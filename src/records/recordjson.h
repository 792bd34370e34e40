#pragma once
// Record files as JSON for the support tool: dump gives the stored fields
// under the names the program uses, pack writes them back so that a file
// written by the program is reproduced byte for byte. Both work on the file
// bytes (compressed for settings, games and history; plain for the log).
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kirvo::records {

enum class RecordKind { Settings, Games, History, Log };

bool DumpSettingsFile(const QByteArray& file, QJsonObject& out, QString* error);
bool PackSettingsFile(const QJsonObject& in, QByteArray& file, QString* error);
bool DumpGamesFile(const QByteArray& file, QJsonObject& out, QString* error);
bool PackGamesFile(const QJsonObject& in, QByteArray& file, QString* error);
bool DumpHistoryFile(const QByteArray& file, QJsonObject& out, QString* error);
bool PackHistoryFile(const QJsonObject& in, QByteArray& file, QString* error);
bool DumpLogFile(const QByteArray& file, QJsonObject& out, QString* error);
bool PackLogFile(const QJsonObject& in, QByteArray& file, QString* error);

} // namespace kirvo::records
