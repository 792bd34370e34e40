/*
 * Sends each action log entry to the server LOG table through the link and, when the link does not
 * store it, appends the same entry to log.k17 in the data folder. The two Attach functions put
 * hooks into the log's configuration that call this store, the link's connection check and its
 * retention, each holding the link by pointer.
 */
#include "db/dblog.h"

#include "db/dblink.h"
#include "records/codepage.h"

#include <QDir>

namespace kirvo::db {

bool StoreServerLogEntry(DbLink& link, const QString& dataFolder, const records::LogEntry& entry)
{
    // LogToServer returns false both when DbMode is not 2 and when the insert fails, so either
    // case falls through to the file.
    if (link.LogToServer(entry.time, entry.action, entry.table, entry.recordId, entry.note))
        return true;
    if (dataFolder.isEmpty())
        return false;
    // The same text the file branch of LogAction writes: the context
    // (establishment, card holder, cash day, staff name) and the note.
    const QByteArray text = records::ToCodePage1251(records::LogText(entry.table, entry.context, entry.note));
    return records::AppendLogRecord(QDir(dataFolder).filePath(QString::fromLatin1(records::kLogFileName)), entry.time,
                                    entry.action, text);
}

void AttachActionLog(records::ActionLogConfig& config, DbLink& link)
{
    const QString folder = config.dataFolder;
    DbLink* l = &link;
    config.serverInsert = [l, folder](const records::LogEntry& entry) { StoreServerLogEntry(*l, folder, entry); };
    config.ensureConnection = [l] { l->EnsureConnection(); };
}

void AttachLogRetention(records::LogRetentionOptions& options, DbLink& link)
{
    DbLink* l = &link;
    options.serverRetention = [l](double serverNow, int days) { l->PruneServerLog(serverNow, days); };
}

} // namespace kirvo::db
