// log.k17 as JSON: "Entries", each {"time", "action", "text"}. The text is
// shown decoded from the Windows-1251 code page; "hex" carries the stored
// bytes when one of them has no character, "block" the stored length byte
// and text when they do not agree (a foreign writer), "skippedHex" the
// damaged bytes the reader skipped before the entry. "_at" is the time in
// words, for reading only.
#include "records/actionlog.h"
#include "records/codepage.h"
#include "records/datetime.h"
#include "records/filejson.h"
#include "records/recordjson.h"

namespace kirvo::records {

namespace {

// Keys shared by the dump and the pack, so a dumped object packs back under the same names.
const QString kEntries = QStringLiteral("Entries");
const QString kTime = QStringLiteral("time");
const QString kAction = QStringLiteral("action");
const QString kText = QStringLiteral("text");
const QString kHex = QStringLiteral("hex");
const QString kBlock = QStringLiteral("block");
// Top-level key holding the bytes after `log.end` when the reader reports the log as cut short.
const QString kTrailing = QStringLiteral("TrailingHex");
const QString kSkipped = QStringLiteral("skippedHex");

} // namespace

// Builds the JSON from the parsed records and replaces `out` only once reading has passed the
// not-a-log check; that check is the only way this returns false.
bool DumpLogFile(const QByteArray& file, QJsonObject& out, QString* error)
{
    const LogReadResult log = ReadLogRecords(file);
    if (log.notALog) {
        if (error)
            *error = QStringLiteral("not an action log: its first entry is impossible");
        return false;
    }
    QJsonArray entries;
    for (const LogRecord& r : log.records) {
        QJsonObject e;
        e.insert(kTime, json::Double(r.time));
        e.insert(QStringLiteral("_at"), FormatDateTime(r.time));
        e.insert(kAction, r.action);
        // The text is always shown decoded; `hex` is added only when some byte has no Windows-1251
        // character, so packing can restore the exact bytes.
        e.insert(kText, FromCodePage1251(r.text));
        if (!CodePage1251Maps(r.text))
            e.insert(kHex, json::Hex(r.text));
        if (!r.block.isEmpty())
            e.insert(kBlock, json::Hex(r.block));
        if (!r.skippedBefore.isEmpty())
            e.insert(kSkipped, json::Hex(r.skippedBefore));
        entries.append(e);
    }
    out = QJsonObject();
    // For example, three entries give "entries 3, <first time> to <last time>", with the damaged
    // and cut-short counts appended when present.
    QString summary = QStringLiteral("entries %1").arg(entries.size());
    if (!log.records.empty())
        summary += QStringLiteral(", %1 to %2")
                       .arg(FormatDateTime(log.records.front().time), FormatDateTime(log.records.back().time));
    if (log.skipped > 0)
        summary += QStringLiteral(", %1 damaged bytes skipped").arg(log.skipped);
    if (log.cutShort)
        summary += QStringLiteral(", %1 bytes cut short at the end").arg(file.size() - log.end);
    out.insert(QStringLiteral("_summary"), summary);
    out.insert(kEntries, entries);
    // These bytes are appended after the last entry when packing, so the file keeps its tail.
    if (log.cutShort)
        out.insert(kTrailing, json::Hex(file.mid(log.end)));
    return true;
}

// The reader `j` records the first failure and the loop stops once it is not ok; `file` is written
// only when every entry and the trailing bytes were read without error.
bool PackLogFile(const QJsonObject& in, QByteArray& file, QString* error)
{
    json::Reader j;
    const QJsonArray entries = j.array(in, kEntries, QStringLiteral("log"));
    QByteArray bytes;
    for (qsizetype i = 0; i < entries.size() && j.ok(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(kEntries).arg(i);
        const QJsonObject e = j.object(entries.at(i), at);
        LogRecord r;
        // Skipped bytes go before the entry's own record, the same place the dump found them.
        if (e.contains(kSkipped))
            bytes.append(j.hex(e.value(kSkipped), at + QLatin1Char('.') + kSkipped));
        r.time = j.f64(e, kTime, at);
        r.action = j.i32(e, kAction, at);
        // Precedence is block, then hex, then text; a block must hold 1 to 256 bytes, otherwise
        // the reader fails.
        if (e.contains(kBlock)) {
            r.block = j.hex(e.value(kBlock), at + QLatin1Char('.') + kBlock);
            if (r.block.isEmpty() || r.block.size() > 256)
                j.fail(at + QLatin1Char('.') + kBlock, QStringLiteral("expected 1 to 256 bytes"));
        } else if (e.contains(kHex)) {
            r.text = j.hex(e.value(kHex), at + QLatin1Char('.') + kHex);
        } else if (e.value(kText).isString()) {
            r.text = ToCodePage1251(e.value(kText).toString());
        } else {
            j.fail(at + QLatin1Char('.') + kText, QStringLiteral("expected a text"));
        }
        // This record is still built after a failure in this entry, but the bytes are dropped
        // because the function returns false.
        bytes.append(LogRecordBytes(r));
    }
    if (in.contains(kTrailing))
        bytes.append(j.hex(in.value(kTrailing), kTrailing));
    if (!j.ok()) {
        if (error)
            *error = j.error;
        return false;
    }
    file = bytes;
    return true;
}

} // namespace kirvo::records
