#pragma once
// The action log: what happens at the station. Entries go to the file
// log.k17 in the data folder (records appended, oldest first, no header, no
// compression) or, with the server database, to its LOG table through a
// hook that the database link sets.
//
// log.k17 record: F64 date-time, I32 action code, I32 n = text length + 1
// (1..256), then n bytes: the length byte and the text in the Windows-1251
// code page.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kirvo::records {

inline constexpr char kLogFileName[] = "log.k17";
inline constexpr char kLogLeftoverName[] = "log.tmp";
inline constexpr int kLogTextMax = 255;

// One entry as LogAction receives it (what the LOG table stores).
struct LogEntry {
    double time = 0;
    int32_t action = 0;
    int32_t table = 0;    // 0 = none
    int32_t recordId = 0; // 0 = none
    QString note;         // empty = none
    // The text standing for table code and record ID in log.k17 (not stored
    // in LOG); a server hook that keeps the entry in the file uses it.
    QString context;
};

struct ActionLogConfig {
    QString dataFolder;
    bool CheckBox_VestiLog = false; // logging on
    int DbMode = 0;                 // 2: entries go to the server
    bool photoOnAction = false;     // photo logging on with the trigger "by action"
    // DbMode 2: inserts the entry into LOG (the database link sets it).
    std::function<void(const LogEntry&)> serverInsert;
    // Saves the camera's current frame as the photo of the given time.
    std::function<void(double time)> takePhoto;
    // The time stamp of entries; ServerNow when not set.
    std::function<double()> now;
    // DbMode 2: checks the connection (and reconnects) before the entry's
    // time is taken, so the time comes from the server it is stored on.
    std::function<void()> ensureConnection;
};

// The configuration LogAction works with (set at start and when the settings
// are applied).
void SetActionLogConfig(ActionLogConfig config);
const ActionLogConfig& CurrentActionLogConfig();

// The photo log's snapshot of an entry's time, used when the configuration
// has no `takePhoto` of its own. Set once by the owner of the camera and
// kept when the configuration is replaced; an empty function removes it.
void SetLogPhotoHook(std::function<void(double time)> hook);

// Records one entry. `context` is the text that stands for the table code
// and record ID in the file (the establishment's name, the card holder's
// "FIO - Kod", the closing's cash day, the staff member's name); callers
// give it for the actions that have one. Never fails visibly: an entry that
// cannot be written is lost.
void LogAction(int32_t action, int32_t table = 0, int32_t recordId = 0, const QString& note = QString(),
               const QString& context = QString());

// The file text of an entry: with a table code, the context, " - " and the
// note (either alone when the other is empty); without one, " - " and the
// note, or nothing.
QString LogText(int32_t table, const QString& context, const QString& note);

// Context texts of the actions that have one.
QString LogContextCardHolder(const QString& fio, const QString& kod); // 28, 29, 30
QString LogContextCashDay(int32_t kasDen);                            // 45, 46, 47

// One record of log.k17.
struct LogRecord {
    double time = 0;
    int32_t action = 0;
    QByteArray text; // code-page bytes, at most 255
    // The n stored bytes when they are not exactly the length byte and the
    // text (a foreign writer); empty otherwise.
    QByteArray block;
    // Damaged bytes the reader skipped right before this record to find it.
    QByteArray skippedBefore;

    bool sameEntry(const LogRecord& o) const;
};

// The bytes of one record; the text is cut to 255 bytes.
QByteArray LogRecordBytes(double time, int32_t action, const QByteArray& text);
// A record as stored (its block when it has one).
QByteArray LogRecordBytes(const LogRecord& r);

struct LogReadResult {
    std::vector<LogRecord> records;
    qsizetype end = 0;     // offset after the last whole record
    bool damaged = false;  // bytes were skipped or the file ends inside a record
    qsizetype skipped = 0; // damaged bytes skipped between records
    bool cutShort = false; // bytes after `end` that are not a whole record
    // The file starts with an entry that no writer could have made: it is
    // not a log (random bytes, a text, another record file).
    bool notALog = false;
};

// Reads every record to the end of the file. Where the bytes stop making
// sense (an impossible length, a record that does not lead to another),
// the reader skips forward to the next place where two records in a row
// are plausible, so one damaged entry does not hide the ones after it. A
// record cut short at the end ends the reading.
LogReadResult ReadLogRecords(const QByteArray& file);

// Appends one record to the file, creating it when missing. The first
// append of a run to a file whose last record is cut short (a full disk or
// a kill during an earlier append) first keeps the file as "log.k17.unread"
// and cuts it back to its last whole record, so the new records are found.
// A write that fails part way is cut back off, leaving the file as it was.
bool AppendLogRecord(const QString& path, double time, int32_t action, const QByteArray& text);

struct LogRetentionOptions {
    QString dataFolder;
    int days = 30;  // SpinEdit_VestiLogD
    double now = 0; // local current date-time
    int DbMode = 0;
    double serverNow = 0; // ServerNow when reading the settings began
    bool CheckBox_VestiLog = false;
    bool CheckBox_VestiFotoLog = false;
    QString Edit_FotoLogMesto;
    // DbMode 2: deletes old LOG rows (the database link sets it).
    std::function<void(double serverNow, int days)> serverRetention;
};

struct LogRetentionResult {
    qsizetype kept = 0;
    qsizetype removed = 0;
    bool leftoverMerged = false; // a log.tmp left over was taken in
    bool failed = false;         // the log could not be rewritten; it stays as it was
    bool damaged = false;        // the log had damaged bytes (kept aside first)
    int photosDeleted = 0;
};

// The start-up retention: the LOG rows (DbMode 2) or log.k17, then the photo
// log when logging and photo logging are on.
LogRetentionResult RunLogRetention(const LogRetentionOptions& options);

// Keeps the records of log.k17 whose time is not earlier than `cutoff`.
// log.tmp left over from an interrupted copy holds older records: they are
// put in front (without the ones already copied back). The new content
// replaces log.k17 atomically; on any failure log.k17 stays as it was. A log
// that did not read to its end without skipping is first kept as
// "log.k17.unread"; when that copy cannot be made, log.k17 is not rewritten.
LogRetentionResult PruneLogFile(const QString& dataFolder, double cutoff);

// The photo-log folder: `editFotoLogMesto` when it has 3 characters or more
// and exists or can be created, else "fotolog" in the data folder (created
// when missing).
QString PhotoLogFolderFor(const QString& dataFolder, const QString& editFotoLogMesto);

// Deletes the "*.jpg" files of `folder` older than `cutoff` or smaller than
// 10 bytes. Returns how many were deleted.
int PrunePhotoLog(const QString& folder, double cutoff);

} // namespace kirvo::records
