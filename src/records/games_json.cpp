// Igri.k17 as JSON: {"Reserved", "GameCatalogue": [entries]}, and
// "VersionFieldHex" when the version field is not the one the program writes.
#include "records/filejson.h"
#include "records/lzss.h"
#include "records/recordjson.h"
#include "records/recordlayouts.h"

namespace kirvo::records {

namespace {

// Key names shared by DumpGamesFile, which writes them, and PackGamesFile, which reads them, so a
// dump packs back into the same field order.
const QString kReserved = QStringLiteral("Reserved");
const QString kList = QStringLiteral("GameCatalogue");
const QString kTrailing = QStringLiteral("TrailingHex");
const QString kVersionField = QStringLiteral("VersionFieldHex");

} // namespace

// Decodes the compressed file and walks the image field by field into JSON. It fails with a reason
// on an empty or damaged stream, a wrong version text, a cut header, a count below -1 or a cut
// entry; `out` is replaced only on success.
bool DumpGamesFile(const QByteArray& file, QJsonObject& out, QString* error)
{
    auto fail = [&](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    QByteArray image;
    if (!lzss::DecodeFile(file, image))
        return fail(file.isEmpty() ? QStringLiteral("empty file") : QStringLiteral("damaged compressed stream"));
    ImageReader r(image);
    // Read as the station reads it: the reserved value starts after the
    // field's own length, so a longer field still reads.
    if (!r.versionField())
        return fail(QStringLiteral("version text is not 2.17a"));
    // The version field exactly as stored, however long, so a nonstandard field can be given back
    // unchanged.
    const QByteArray versionField = image.left(r.pos());
    const int32_t reserved = r.i32();
    // Stored as the count minus one: -1 means no games, and a stored 2 gives three entries.
    const int32_t countMinus1 = r.i32();
    if (!r.ok())
        return fail(QStringLiteral("the image ends inside its header"));
    // Only counts below -1 are rejected here; a count too large for the image fails later, when an
    // entry runs past the end.
    if (countMinus1 < -1)
        return fail(QStringLiteral("impossible game count %1").arg(int64_t(countMinus1) + 1));

    QJsonArray list;
    int inUse = 0;
    // Counted in 64 bits so that countMinus1 + 1 cannot overflow when the stored value is
    // INT32_MAX.
    for (int64_t i = 0; i < int64_t(countMinus1) + 1; ++i) {
        QJsonObject g;
        // Reads the entry's first byte before DumpFields consumes it; the summary counts a nonzero
        // first byte as a game in use.
        inUse += r.remaining() > 0 && image.at(r.pos()) != 0;
        DumpFields(r, image, kGameFields, g);
        if (!r.ok())
            return fail(QStringLiteral("the image ends inside game %1").arg(i + 1));
        list.append(g);
    }
    out = QJsonObject();
    out.insert(QStringLiteral("_summary"), QStringLiteral("games %1, in use %2").arg(list.size()).arg(inUse));
    out.insert(kReserved, reserved);
    // A freshly written standard block to compare with: the field goes into the JSON only when it
    // differs.
    ImageWriter standard;
    standard.versionBlock();
    if (versionField != standard.bytes())
        out.insert(kVersionField, json::Hex(versionField));
    out.insert(kList, list);
    // Bytes after the last entry are kept so that packing can write them back.
    if (!r.atEnd())
        out.insert(kTrailing, json::Hex(image.mid(r.pos())));
    return true;
}

bool PackGamesFile(const QJsonObject& in, QByteArray& file, QString* error)
{
    json::Reader j;
    const QString top = QStringLiteral("games");
    ImageWriter w;
    // A stored field is written verbatim in place of the standard block.
    if (in.contains(kVersionField))
        w.raw(j.hex(in.value(kVersionField), kVersionField));
    else
        w.versionBlock();
    w.i32(j.i32(in, kReserved, top));
    const QJsonArray list = j.array(in, kList, top);
    w.count(list.size());
    // The loop stops at the first error `j` records, so `error` names the first field that failed.
    for (qsizetype i = 0; i < list.size() && j.ok(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(kList).arg(i);
        const QJsonObject g = j.object(list.at(i), at);
        PackFields(j, w, g, kGameFields, at);
    }
    if (in.contains(kTrailing))
        w.raw(j.hex(in.value(kTrailing), kTrailing));
    if (!j.ok()) {
        if (error)
            *error = j.error;
        return false;
    }
    // Compressed only when every field packed; on failure `file` is left as it was.
    file = lzss::EncodeForFile(w.bytes());
    return true;
}

} // namespace kirvo::records
