// Arbitrary bytes as a whole log.k17. Nothing may crash; the records read
// (with the damaged bytes skipped before them) must be written back as they
// were, and the JSON form must pack back to the same bytes.
#include "records/actionlog.h"
#include "records/recordjson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

using namespace kirvo;
using namespace kirvo::records;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));

    const LogReadResult r = ReadLogRecords(file);
    QByteArray again;
    for (const LogRecord& rec : r.records)
        again += rec.skippedBefore + LogRecordBytes(rec);
    if (again != file.left(r.end) || (!r.damaged && r.end != file.size()))
        std::abort();

    QJsonObject o;
    QString err;
    // Only what does not start with a possible entry is refused as no log.
    if (!DumpLogFile(file, o, &err)) {
        if (!r.notALog)
            std::abort();
        return 0;
    }
    const QJsonObject text = QJsonDocument::fromJson(QJsonDocument(o).toJson()).object();
    QByteArray packed;
    if (!PackLogFile(text, packed, &err) || packed != file)
        std::abort();
    return 0;
}
