#pragma once
// The action log's server side: entries of DbMode 2 go to the LOG table,
// and an entry the server cannot take is kept in log.k17 instead of being
// lost.
#include "records/actionlog.h"

namespace kirvo::db {

class DbLink;

// Stores one entry: the LOG insert while DbMode is 2 (the caller checked
// the connection before it took the entry's time). When the server is unreachable (or DbMode fell to 0 on the way) the
// entry is appended to log.k17 of `dataFolder` with the text its note gives. Returns true when the entry was kept
// somewhere.
bool StoreServerLogEntry(DbLink& link, const QString& dataFolder, const records::LogEntry& entry);

// Sets the connection check and the LOG insert hook (with the log.k17
// fall-back) of the action log configuration. `link` must outlive the configuration's use.
void AttachActionLog(records::ActionLogConfig& config, DbLink& link);

// Sets the start-up retention hook for the LOG rows.
void AttachLogRetention(records::LogRetentionOptions& options, DbLink& link);

} // namespace kirvo::db
