#include "records/actionlog.h"

#include "records/codepage.h"
#include "records/datetime.h"
#include "records/recordfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>

#include <cstring>

namespace kirvo::records {

namespace {

constexpr qsizetype kRecordHead = 16; // time, action, n
constexpr int32_t kMaxBlock = 256;    // the length byte and 255 bytes
constexpr qint64 kMinPhotoSize = 10;

ActionLogConfig& Config()
{
    static ActionLogConfig c;
    return c;
}

std::function<void(double)>& PhotoHook()
{
    static std::function<void(double)> hook;
    return hook;
}

void PutI32(char* p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = char(u >> (8 * i));
}

int32_t GetI32(const char* p)
{
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | uint8_t(p[i]);
    return int32_t(u);
}

void PutF64(char* p, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = char(u >> (8 * i));
}

double GetF64(const char* p)
{
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | uint8_t(p[i]);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

bool ReadWhole(const QString& path, QByteArray& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// log.tmp followed by log.k17, without the records of log.k17 that were
// already copied back from log.tmp: the longest run at the start of log.k17
// that also occurs as a run in log.tmp.
std::vector<LogRecord> MergeLeftover(const std::vector<LogRecord>& older, const std::vector<LogRecord>& current)
{
    size_t copied = 0;
    if (!current.empty()) {
        for (size_t j = 0; j < older.size(); ++j) {
            size_t m = 0;
            while (j + m < older.size() && m < current.size() && older[j + m].sameEntry(current[m]))
                ++m;
            copied = std::max(copied, m);
            if (m > 0 && (j + m == older.size() || m == current.size()))
                break; // no later start gives a longer run
        }
    }
    std::vector<LogRecord> merged;
    merged.reserve(older.size() + current.size() - copied);
    merged.insert(merged.end(), older.begin(), older.end());
    merged.insert(merged.end(), current.begin() + qsizetype(copied), current.end());
    return merged;
}

} // namespace

bool LogRecord::sameEntry(const LogRecord& o) const
{
    return std::memcmp(&time, &o.time, sizeof time) == 0 && action == o.action && text == o.text;
}

void SetActionLogConfig(ActionLogConfig config)
{
    Config() = std::move(config);
}

const ActionLogConfig& CurrentActionLogConfig()
{
    return Config();
}

void SetLogPhotoHook(std::function<void(double time)> hook)
{
    PhotoHook() = std::move(hook);
}

QString LogText(int32_t table, const QString& context, const QString& note)
{
    const QString dash = QStringLiteral(" - ");
    if (table != 0) {
        if (note.isEmpty())
            return context;
        return context.isEmpty() ? note : context + dash + note;
    }
    return note.isEmpty() ? QString() : dash + note;
}

QString LogContextCardHolder(const QString& fio, const QString& kod)
{
    return fio + QStringLiteral(" - ") + kod;
}

QString LogContextCashDay(int32_t kasDen)
{
    return FormatDate(double(kasDen));
}

QByteArray LogRecordBytes(double time, int32_t action, const QByteArray& text)
{
    const qsizetype len = std::min<qsizetype>(text.size(), kLogTextMax);
    QByteArray b(kRecordHead + 1 + len, Qt::Uninitialized);
    char* p = b.data();
    PutF64(p, time);
    PutI32(p + 8, action);
    PutI32(p + 12, int32_t(len + 1));
    p[16] = char(uint8_t(len));
    std::memcpy(p + 17, text.constData(), size_t(len));
    return b;
}

QByteArray LogRecordBytes(const LogRecord& r)
{
    if (r.block.isEmpty())
        return LogRecordBytes(r.time, r.action, r.text);
    QByteArray b(kRecordHead, Qt::Uninitialized);
    PutF64(b.data(), r.time);
    PutI32(b.data() + 8, r.action);
    PutI32(b.data() + 12, int32_t(r.block.size()));
    return b + r.block;
}

namespace {

// What the program writes: a length between 1 and 256 whose length byte
// agrees, a finite time within the calendar, a small action code.
bool PlausibleTime(double t)
{
    return std::isfinite(t) && t > -700000.0 && t < 3000000.0;
}

bool PlausibleAction(int32_t a)
{
    return a >= 0 && a <= 100000;
}

// A whole, plausible record at `pos`.
bool SoundAt(const char* p, qsizetype size, qsizetype pos)
{
    if (size - pos < kRecordHead)
        return false;
    const int32_t n = GetI32(p + pos + 12);
    if (n < 1 || n > kMaxBlock || size - pos - kRecordHead < n)
        return false;
    return uint8_t(p[pos + kRecordHead]) == n - 1 && PlausibleTime(GetF64(p + pos))
        && PlausibleAction(GetI32(p + pos + 8));
}

// A record that may go on past the end of the file: a plausible head whose
// record is cut short, or fewer bytes than a head.
bool CutShortAt(const char* p, qsizetype size, qsizetype pos)
{
    if (size - pos < kRecordHead)
        return true;
    const int32_t n = GetI32(p + pos + 12);
    return n >= 1 && n <= kMaxBlock && size - pos - kRecordHead < n && PlausibleTime(GetF64(p + pos))
        && PlausibleAction(GetI32(p + pos + 8));
}

// What may follow a record: the end, another sound record, or a cut one.
bool GoodFollower(const char* p, qsizetype size, qsizetype pos)
{
    return pos == size || SoundAt(p, size, pos) || CutShortAt(p, size, pos);
}

qsizetype RecordEnd(const char* p, qsizetype pos)
{
    return pos + kRecordHead + GetI32(p + pos + 12);
}

// Whether two plausible records in a row start somewhere after `pos`: then
// what stands at `pos` is damage, not the cut end of the file.
bool SoundPairAfter(const char* p, qsizetype size, qsizetype pos)
{
    for (qsizetype q = pos + 1; q + kRecordHead <= size; ++q)
        if (SoundAt(p, size, q) && GoodFollower(p, size, RecordEnd(p, q)))
            return true;
    return false;
}

} // namespace

LogReadResult ReadLogRecords(const QByteArray& file)
{
    LogReadResult res;
    const char* p = file.constData();
    const qsizetype size = file.size();
    qsizetype pos = 0;
    qsizetype damageStart = -1; // where skipping began
    while (pos < size) {
        bool take = false;
        if (damageStart < 0) {
            // In step: any whole record with a possible length is taken, as
            // a foreign writer may not fill the length byte; one that is not
            // what this program writes must lead to a plausible next one.
            const int32_t n = size - pos >= kRecordHead ? GetI32(p + pos + 12) : 0;
            if (n >= 1 && n <= kMaxBlock && size - pos - kRecordHead >= n) {
                const qsizetype next = RecordEnd(p, pos);
                take = SoundAt(p, size, pos) || GoodFollower(p, size, next);
                if (take && next != size && !SoundAt(p, size, next)) {
                    // A record cut short by a full disk or a kill, with
                    // records appended after it: its length runs into them.
                    // When a sound pair starts inside it, it is the damage.
                    for (qsizetype q = pos + kRecordHead; q < next; ++q)
                        if (SoundAt(p, size, q) && GoodFollower(p, size, RecordEnd(p, q))) {
                            take = false;
                            break;
                        }
                }
            } else if (CutShortAt(p, size, pos) && !SoundPairAfter(p, size, pos)) {
                res.cutShort = true;
                break;
            }
        } else {
            // Finding the way back: two plausible records in a row (or one
            // that ends the file).
            take = SoundAt(p, size, pos) && GoodFollower(p, size, RecordEnd(p, pos));
        }
        if (!take) {
            if (damageStart < 0)
                damageStart = pos;
            ++pos;
            continue;
        }
        LogRecord r;
        if (damageStart >= 0) {
            r.skippedBefore = file.mid(damageStart, pos - damageStart);
            res.skipped += pos - damageStart;
            damageStart = -1;
        }
        const int32_t n = GetI32(p + pos + 12);
        r.time = GetF64(p + pos);
        r.action = GetI32(p + pos + 8);
        const char* block = p + pos + kRecordHead;
        const int len = std::min<int>(uint8_t(block[0]), n - 1);
        r.text = QByteArray(block + 1, len);
        if (len != n - 1 || uint8_t(block[0]) != len)
            r.block = QByteArray(block, n);
        res.records.push_back(std::move(r));
        pos += kRecordHead + n;
        res.end = pos;
    }
    if (damageStart >= 0)
        res.cutShort = true; // nothing sound after the damage: it is the tail
    res.damaged = res.cutShort || res.skipped > 0;
    // A log's first bytes are its first record; random bytes, a text or a
    // compressed record file start with something no writer made.
    res.notALog = size > 0 && (res.records.empty() || !res.records.front().skippedBefore.isEmpty());
    return res;
}

namespace {

// Paths whose tail was checked by this run's first append.
QSet<QString>& CheckedLogs()
{
    static QSet<QString> checked;
    return checked;
}

// Cuts a record left short at the end of the log back off (after keeping
// the file aside), so that appended records follow a whole one.
void RepairLogTail(const QString& path)
{
    QByteArray bytes;
    if (!ReadWhole(path, bytes))
        return;
    const LogReadResult r = ReadLogRecords(bytes);
    if (!r.cutShort || r.notALog)
        return;
    if (!KeepUnreadCopy(path))
        return;
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        (void)f.resize(r.end);
}

} // namespace

bool AppendLogRecord(const QString& path, double time, int32_t action, const QByteArray& text)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    if (!CheckedLogs().contains(key)) {
        CheckedLogs().insert(key);
        if (QFileInfo(path).size() > 0)
            RepairLogTail(path);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 before = f.size();
    const QByteArray rec = LogRecordBytes(time, action, text);
    const bool ok = f.write(rec) == rec.size() && f.error() == QFileDevice::NoError;
    if (!ok) {
        // A record written in part would hide the ones appended later.
        (void)f.resize(before);
    }
    f.close();
    return ok;
}

void LogAction(int32_t action, int32_t table, int32_t recordId, const QString& note, const QString& context)
{
    const ActionLogConfig& c = Config();
    if (!c.CheckBox_VestiLog && action != 3)
        return;
    if (c.DbMode == 2 && c.ensureConnection) {
        try {
            c.ensureConnection();
        } catch (...) {
        }
    }
    const double t = c.now ? c.now() : ServerNow();
    if (c.DbMode == 2) {
        if (c.serverInsert) {
            try {
                c.serverInsert(LogEntry{t, action, table, recordId, note, context});
            } catch (...) {
                // the entry is lost
            }
        }
    } else if (!c.dataFolder.isEmpty()) {
        const QByteArray text = ToCodePage1251(LogText(table, context, note));
        (void)AppendLogRecord(QDir(c.dataFolder).filePath(QString::fromLatin1(kLogFileName)), t, action, text);
    }
    const std::function<void(double)>& takePhoto = c.takePhoto ? c.takePhoto : PhotoHook();
    if (c.CheckBox_VestiLog && c.photoOnAction && takePhoto) {
        try {
            takePhoto(t);
        } catch (...) {
        }
    }
}

LogRetentionResult PruneLogFile(const QString& dataFolder, double cutoff)
{
    LogRetentionResult res;
    const QDir dir(dataFolder);
    const QString logPath = dir.filePath(QString::fromLatin1(kLogFileName));
    const QString tmpPath = dir.filePath(QString::fromLatin1(kLogLeftoverName));
    const bool haveLog = QFileInfo::exists(logPath);
    const bool haveTmp = QFileInfo::exists(tmpPath);
    if (!haveLog && !haveTmp)
        return res;

    QByteArray logBytes;
    QByteArray tmpBytes;
    if ((haveLog && !ReadWhole(logPath, logBytes)) || (haveTmp && !ReadWhole(tmpPath, tmpBytes))) {
        res.failed = true;
        return res;
    }
    const LogReadResult current = ReadLogRecords(logBytes);
    std::vector<LogRecord> records = current.records;
    if (haveTmp) {
        records = MergeLeftover(ReadLogRecords(tmpBytes).records, records);
        res.leftoverMerged = true;
    }
    // Damaged bytes are dropped by the rewrite: the log as it was is kept
    // aside first, and not rewritten when it cannot be.
    res.damaged = current.damaged;
    if (current.damaged && !KeepUnreadCopy(logPath)) {
        res.failed = true;
        return res;
    }

    QByteArray out;
    out.reserve(logBytes.size() + tmpBytes.size());
    for (const LogRecord& r : records) {
        if (r.time >= cutoff) {
            out.append(LogRecordBytes(r.time, r.action, r.text)); // n from the text's length
            ++res.kept;
        } else {
            ++res.removed;
        }
    }
    if (!haveTmp && out == logBytes)
        return res; // nothing to change
    if (!WriteFileAtomic(logPath, out)) {
        res.failed = true;
        return res;
    }
    if (haveTmp)
        QFile::remove(tmpPath);
    return res;
}

QString PhotoLogFolderFor(const QString& dataFolder, const QString& editFotoLogMesto)
{
    if (editFotoLogMesto.size() >= 3 && QDir().mkpath(editFotoLogMesto))
        return editFotoLogMesto;
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("fotolog"));
    QDir().mkpath(folder);
    return folder;
}

int PrunePhotoLog(const QString& folder, double cutoff)
{
    int deleted = 0;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& fi : files) {
        if (!fi.fileName().endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            continue;
        const double date = ToDayNumber(fi.lastModified());
        if ((date < cutoff || fi.size() < kMinPhotoSize) && QFile::remove(fi.filePath()))
            ++deleted;
    }
    return deleted;
}

LogRetentionResult RunLogRetention(const LogRetentionOptions& o)
{
    LogRetentionResult res;
    if (o.DbMode == 2) {
        if (o.serverRetention) {
            try {
                o.serverRetention(o.serverNow, o.days);
            } catch (...) {
            }
        }
    } else {
        res = PruneLogFile(o.dataFolder, o.now - double(o.days));
    }
    if (o.CheckBox_VestiLog && o.CheckBox_VestiFotoLog)
        res.photosDeleted = PrunePhotoLog(PhotoLogFolderFor(o.dataFolder, o.Edit_FotoLogMesto), o.now - double(o.days));
    return res;
}

} // namespace kirvo::records
