#include "records/actionlog.h"

#include "records/codepage.h"
#include "records/datetime.h"
#include "records/recordfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace kirvo::records {

namespace {

constexpr qsizetype kRecordHead = 16;  // time, action, n
constexpr int32_t kMaxBlock = 256;     // the length byte and 255 bytes
constexpr qint64 kMinPhotoSize = 10;

ActionLogConfig& Config()
{
    static ActionLogConfig c;
    return c;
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

LogReadResult ReadLogRecords(const QByteArray& file)
{
    LogReadResult res;
    const char* p = file.constData();
    const qsizetype size = file.size();
    qsizetype pos = 0;
    while (pos < size) {
        if (size - pos < kRecordHead) {
            res.damaged = true;
            break;
        }
        const int32_t n = GetI32(p + pos + 12);
        if (n < 1 || n > kMaxBlock || size - pos - kRecordHead < n) {
            res.damaged = true;
            break;
        }
        LogRecord r;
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
    return res;
}

bool AppendLogRecord(const QString& path, double time, int32_t action, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray rec = LogRecordBytes(time, action, text);
    const bool ok = f.write(rec) == rec.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

void LogAction(int32_t action, int32_t table, int32_t recordId, const QString& note, const QString& context)
{
    const ActionLogConfig& c = Config();
    if (!c.CheckBox_VestiLog && action != 3)
        return;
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
    if (c.CheckBox_VestiLog && c.photoOnAction && c.takePhoto) {
        try {
            c.takePhoto(t);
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
    std::vector<LogRecord> records = ReadLogRecords(logBytes).records;
    if (haveTmp) {
        records = MergeLeftover(ReadLogRecords(tmpBytes).records, records);
        res.leftoverMerged = true;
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
