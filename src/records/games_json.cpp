// Igri.k17 as JSON: {"Reserved", "GameCatalogue": [entries]}.
#include "records/filejson.h"
#include "records/lzss.h"
#include "records/recordjson.h"

namespace kirvo::records {

namespace {

const QString kReserved = QStringLiteral("Reserved");
const QString kList = QStringLiteral("GameCatalogue");
const QString kTrailing = QStringLiteral("TrailingHex");

} // namespace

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
    if (!r.versionBlock())
        return fail(QStringLiteral("version text is not 2.17a"));
    const int32_t reserved = r.i32();
    const int32_t countMinus1 = r.i32();
    if (!r.ok())
        return fail(QStringLiteral("the image ends inside its header"));
    if (countMinus1 < -1)
        return fail(QStringLiteral("impossible game count %1").arg(int64_t(countMinus1) + 1));

    QJsonArray list;
    int inUse = 0;
    for (int64_t i = 0; i < int64_t(countMinus1) + 1; ++i) {
        QJsonObject g;
        const uint8_t ispolz = r.u8();
        if (ispolz <= 1)
            g.insert(QStringLiteral("Ispolz"), ispolz == 1);
        else
            g.insert(QStringLiteral("Ispolz"), int(ispolz));
        inUse += ispolz != 0;
        g.insert(QStringLiteral("DT_Dob"), json::Double(r.f64()));
        g.insert(QStringLiteral("DT_PosIgr"), json::Double(r.f64()));
        g.insert(QStringLiteral("KolZap"), r.i32());
        g.insert(QStringLiteral("Name"), json::Text(r, image));
        g.insert(QStringLiteral("PutEXE"), json::Text(r, image));
        g.insert(QStringLiteral("PutVideo"), json::Text(r, image));
        g.insert(QStringLiteral("VremIgr"), r.i32());
        g.insert(QStringLiteral("CenaVrem"), json::Double(r.f64()));
        g.insert(QStringLiteral("VremZad"), r.i32());
        g.insert(QStringLiteral("CenaIgri"), json::Double(r.f64()));
        g.insert(QStringLiteral("Oplach"), json::Double(r.f64()));
        g.insert(QStringLiteral("Prim"), json::Text(r, image));
        g.insert(QStringLiteral("GorKlv"), int(r.u8()));
        if (!r.ok())
            return fail(QStringLiteral("the image ends inside game %1").arg(i + 1));
        list.append(g);
    }
    out = QJsonObject();
    out.insert(QStringLiteral("_summary"),
               QStringLiteral("games %1, in use %2").arg(list.size()).arg(inUse));
    out.insert(kReserved, reserved);
    out.insert(kList, list);
    if (!r.atEnd())
        out.insert(kTrailing, json::Hex(image.mid(r.pos())));
    return true;
}

bool PackGamesFile(const QJsonObject& in, QByteArray& file, QString* error)
{
    json::Reader j;
    const QString top = QStringLiteral("games");
    ImageWriter w;
    w.versionBlock();
    w.i32(j.i32(in, kReserved, top));
    const QJsonArray list = j.array(in, kList, top);
    w.count(list.size());
    for (qsizetype i = 0; i < list.size() && j.ok(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(kList).arg(i);
        const QJsonObject g = j.object(list.at(i), at);
        w.u8(uint8_t(j.integer(g, QStringLiteral("Ispolz"), 0, 255, at)));
        w.f64(j.f64(g, QStringLiteral("DT_Dob"), at));
        w.f64(j.f64(g, QStringLiteral("DT_PosIgr"), at));
        w.i32(j.i32(g, QStringLiteral("KolZap"), at));
        j.text(w, g, QStringLiteral("Name"), at, 200);
        j.text(w, g, QStringLiteral("PutEXE"), at, 300);
        j.text(w, g, QStringLiteral("PutVideo"), at, 300);
        w.i32(j.i32(g, QStringLiteral("VremIgr"), at));
        w.f64(j.f64(g, QStringLiteral("CenaVrem"), at));
        w.i32(j.i32(g, QStringLiteral("VremZad"), at));
        w.f64(j.f64(g, QStringLiteral("CenaIgri"), at));
        w.f64(j.f64(g, QStringLiteral("Oplach"), at));
        j.text(w, g, QStringLiteral("Prim"), at, 200);
        w.u8(j.u8(g, QStringLiteral("GorKlv"), at));
    }
    if (in.contains(kTrailing))
        w.raw(j.hex(in.value(kTrailing), kTrailing));
    if (!j.ok()) {
        if (error)
            *error = j.error;
        return false;
    }
    file = lzss::EncodeForFile(w.bytes());
    return true;
}

} // namespace kirvo::records
