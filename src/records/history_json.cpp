// Istr.k17 as JSON: the totals, the order number, "OrderHistory" with the
// lines "PLKIgri" of each order, and "ClosingList". An empty file (left by
// earlier versions when compression failed) is {"EmptyFile": true}.
#include "records/filejson.h"
#include "records/lzss.h"
#include "records/recordjson.h"
#include "records/recordlayouts.h"

namespace kirvo::records {

namespace {

const QString kSumma = QStringLiteral("KassaSumma");
const QString kNalich = QStringLiteral("KassaNalich");
const QString kNumber = QStringLiteral("SpinEdit_NomCheta");
const QString kOrders = QStringLiteral("OrderHistory");
const QString kLines = QStringLiteral("PLKIgri");
const QString kClosings = QStringLiteral("ClosingList");
const QString kEmpty = QStringLiteral("EmptyFile");
const QString kTrailing = QStringLiteral("TrailingHex");

} // namespace

// Unlike the game dump, `out` is cleared before any check, so a failed dump leaves it empty.
bool DumpHistoryFile(const QByteArray& file, QJsonObject& out, QString* error)
{
    auto fail = [&](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    out = QJsonObject();
    // An empty file is accepted and marked rather than decoded, and yields no history.
    if (file.isEmpty()) {
        out.insert(QStringLiteral("_summary"), QStringLiteral("empty file, read as no history"));
        out.insert(kEmpty, true);
        return true;
    }
    QByteArray image;
    if (!lzss::DecodeFile(file, image))
        return fail(QStringLiteral("damaged compressed stream"));
    ImageReader r(image);
    if (!r.versionBlock())
        return fail(QStringLiteral("version text is not 2.17a"));
    const double summa = r.f64();
    const double nalich = r.f64();
    const int32_t number = r.i32();
    // The counts here are stored minus one: -1 means none, and 0 means one order.
    const int32_t orderCount = r.i32();
    if (!r.ok())
        return fail(QStringLiteral("the image ends inside its header"));
    if (orderCount < -1)
        return fail(QStringLiteral("impossible order count"));

    QJsonArray orders;
    // Counted in 64 bits so that orderCount + 1 cannot overflow at INT32_MAX.
    for (int64_t i = 0; i < int64_t(orderCount) + 1; ++i) {
        QJsonObject o;
        DumpFields(r, image, kOrderFields, o);
        const int32_t lineCount = r.i32();
        if (lineCount < -1)
            return fail(QStringLiteral("impossible line count in order %1").arg(i + 1));
        QJsonArray lines;
        // The r.ok() test ends a huge line count as soon as the image runs out; the failure is
        // then reported for the whole order below.
        for (int64_t k = 0; k < int64_t(lineCount) + 1 && r.ok(); ++k) {
            QJsonObject l;
            DumpFields(r, image, kOrderLineFields, l);
            lines.append(l);
        }
        o.insert(kLines, lines);
        if (!r.ok())
            return fail(QStringLiteral("the image ends inside order %1").arg(i + 1));
        orders.append(o);
    }
    const int32_t closingCount = r.i32();
    // A cut image and a count below -1 give the same message.
    if (!r.ok() || closingCount < -1)
        return fail(QStringLiteral("no closing count after the orders"));
    QJsonArray closings;
    for (int64_t i = 0; i < int64_t(closingCount) + 1; ++i) {
        QJsonObject z;
        DumpFields(r, image, kClosingFields, z);
        if (!r.ok())
            return fail(QStringLiteral("the image ends inside closing %1").arg(i + 1));
        closings.append(z);
    }

    out.insert(
        QStringLiteral("_summary"),
        QStringLiteral("orders %1, closings %2, order number %3").arg(orders.size()).arg(closings.size()).arg(number));
    out.insert(kSumma, json::Double(summa));
    out.insert(kNalich, json::Double(nalich));
    out.insert(kNumber, number);
    out.insert(kOrders, orders);
    out.insert(kClosings, closings);
    // Everything after the closings. The normal tail is the single end byte 6; any other tail
    // (missing end byte, or extra bytes after it) is kept whole, end byte included.
    const QByteArray rest = image.mid(r.pos());
    if (rest != QByteArray(1, '\x06'))
        out.insert(kTrailing, json::Hex(rest));
    return true;
}

bool PackHistoryFile(const QJsonObject& in, QByteArray& file, QString* error)
{
    // The marker writes an empty file and skips the image entirely; every other key is ignored.
    if (in.value(kEmpty).toBool()) {
        file.clear();
        return true;
    }
    json::Reader j;
    const QString top = QStringLiteral("history");
    ImageWriter w;
    // The standard block is always written here: a history dump keeps no nonstandard version
    // field.
    w.versionBlock();
    w.f64(j.f64(in, kSumma, top));
    w.f64(j.f64(in, kNalich, top));
    w.i32(j.i32(in, kNumber, top));
    const QJsonArray orders = j.array(in, kOrders, top);
    w.count(orders.size());
    for (qsizetype i = 0; i < orders.size() && j.ok(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(kOrders).arg(i);
        const QJsonObject o = j.object(orders.at(i), at);
        PackFields(j, w, o, kOrderFields, at);
        const QJsonArray lines = j.array(o, kLines, at);
        w.count(lines.size());
        for (qsizetype k = 0; k < lines.size() && j.ok(); ++k) {
            const QString lat = QStringLiteral("%1.%2[%3]").arg(at, kLines).arg(k);
            PackFields(j, w, j.object(lines.at(k), lat), kOrderLineFields, lat);
        }
    }
    const QJsonArray closings = j.array(in, kClosings, top);
    w.count(closings.size());
    for (qsizetype i = 0; i < closings.size() && j.ok(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(kClosings).arg(i);
        PackFields(j, w, j.object(closings.at(i), at), kClosingFields, at);
    }
    // The trailing bytes replace the end byte instead of following it, because the dump keeps the
    // 6 inside them. For example, a tail of 6 followed by one extra byte comes back as both bytes.
    if (in.contains(kTrailing))
        w.raw(j.hex(in.value(kTrailing), kTrailing));
    else
        w.u8(6);
    if (!j.ok()) {
        if (error)
            *error = j.error;
        return false;
    }
    // Compressed only when every field packed, so a failed pack leaves `file` untouched.
    file = lzss::EncodeForFile(w.bytes());
    return true;
}

} // namespace kirvo::records
