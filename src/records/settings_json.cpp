// Posl.k17 as JSON: every field under its name in the field table (raw, as
// stored: reserved fields included, a font's pitch and style as their codes),
// then "NarSkidList", "CardHolderList" and "StaffList".
// Doubles that JSON cannot carry exactly (NaN, infinities, -0.0) are written
// as a string "0x" followed by the 16 hex digits of their bits.
#include "records/lzss.h"
#include "records/recordjson.h"
#include "records/settingsfields.h"

#include <QJsonArray>
#include <cmath>
#include <cstring>
#include <limits>

namespace kirvo::records {

namespace {

QJsonValue DoubleToJson(double d)
{
    if (std::isfinite(d) && !(d == 0.0 && std::signbit(d)))
        return QJsonValue(d);
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return QJsonValue(QStringLiteral("0x") + QString::number(bits, 16).rightJustified(16, QLatin1Char('0')).toUpper());
}

struct Parser {
    QString* error;
    bool ok = true;

    bool fail(const QString& where, const QString& why)
    {
        if (ok && error)
            *error = QStringLiteral("%1: %2").arg(where, why);
        ok = false;
        return false;
    }

    bool integer(const QJsonValue& v, const QString& where, int64_t lo, int64_t hi, int64_t& out)
    {
        if (!v.isDouble())
            return fail(where, QStringLiteral("expected a number"));
        const double d = v.toDouble();
        if (d != std::floor(d) || d < double(lo) || d > double(hi))
            return fail(where, QStringLiteral("expected a whole number from %1 to %2").arg(lo).arg(hi));
        out = int64_t(d);
        return true;
    }

    bool u8(const QJsonValue& v, const QString& where, uint8_t& out)
    {
        int64_t i = 0;
        if (!integer(v, where, 0, 255, i))
            return false;
        out = uint8_t(i);
        return true;
    }

    bool i32(const QJsonValue& v, const QString& where, int32_t& out)
    {
        int64_t i = 0;
        if (!integer(v, where, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), i))
            return false;
        out = int32_t(i);
        return true;
    }

    bool f64(const QJsonValue& v, const QString& where, double& out)
    {
        if (v.isDouble()) {
            out = v.toDouble();
            return true;
        }
        const QString s = v.toString();
        if (v.isString() && s.size() == 18 && s.startsWith(QLatin1String("0x"))) {
            bool good = false;
            const uint64_t bits = s.mid(2).toULongLong(&good, 16);
            if (good) {
                std::memcpy(&out, &bits, 8);
                return true;
            }
        }
        return fail(where, QStringLiteral("expected a number or \"0x\" and 16 hex digits"));
    }

    bool text(const QJsonValue& v, const QString& where, int maxLen, QString& out)
    {
        if (!v.isString())
            return fail(where, QStringLiteral("expected a string"));
        out = v.toString();
        if (maxLen > 0 && out.size() > maxLen - 1)
            return fail(where, QStringLiteral("longer than %1 characters").arg(maxLen - 1));
        if (out.contains(QChar(0)))
            return fail(where, QStringLiteral("contains a zero character"));
        return true;
    }

    // Checks that `o` has no keys other than `known`.
    bool onlyKeys(const QJsonObject& o, const QString& where, std::initializer_list<const char*> known)
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool found = false;
            for (const char* k : known)
                found = found || it.key() == QLatin1String(k);
            if (!found)
                return fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
        }
        return true;
    }
};

QJsonArray NarSkidToJson(const QList<AListNarSkid>& list)
{
    QJsonArray a;
    for (const AListNarSkid& e : list)
        a.append(QJsonObject{{QStringLiteral("Summa"), DoubleToJson(e.Summa)},
                             {QStringLiteral("Skidka"), int(e.Skidka)}});
    return a;
}

QJsonArray CardHoldersToJson(const QList<AListKlSkid>& list)
{
    QJsonArray a;
    for (const AListKlSkid& e : list)
        a.append(QJsonObject{
            {QStringLiteral("DatS"), DoubleToJson(e.DatS)},
            {QStringLiteral("FIO"), e.FIO},
            {QStringLiteral("Adres"), e.Adres},
            {QStringLiteral("Foto"), e.Foto},
            {QStringLiteral("Tel"), e.Tel},
            {QStringLiteral("Email"), e.Email},
            {QStringLiteral("Kod"), e.Kod},
            {QStringLiteral("Avans"), DoubleToJson(e.Avans)},
            {QStringLiteral("Skidka"), int(e.Skidka)},
            {QStringLiteral("SmSkid"), DoubleToJson(e.SmSkid)},
            {QStringLiteral("DR"), e.DR},
            {QStringLiteral("Summa"), DoubleToJson(e.Summa)},
            {QStringLiteral("UtogSm"), DoubleToJson(e.UtogSm)},
        });
    return a;
}

QJsonArray StaffToJson(const QList<AListAdm>& list)
{
    QJsonArray a;
    for (const AListAdm& e : list)
        a.append(QJsonObject{{QStringLiteral("ID"), e.ID},
                             {QStringLiteral("Naim"), e.Naim},
                             {QStringLiteral("Parol"), e.Parol}});
    return a;
}

bool ListEntries(Parser& p, const QJsonValue& v, const QString& name, QJsonArray& out)
{
    if (!v.isArray())
        return p.fail(name, QStringLiteral("expected an array"));
    out = v.toArray();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (!out.at(i).isObject())
            return p.fail(QStringLiteral("%1[%2]").arg(name).arg(i), QStringLiteral("expected an object"));
    return true;
}

bool NarSkidFromJson(Parser& p, const QJsonValue& v, QList<AListNarSkid>& out)
{
    const QString name = QStringLiteral("NarSkidList");
    QJsonArray a;
    if (!ListEntries(p, v, name, a))
        return false;
    for (qsizetype i = 0; i < a.size() && p.ok; ++i) {
        const QJsonObject o = a.at(i).toObject();
        const QString w = QStringLiteral("%1[%2]").arg(name).arg(i);
        AListNarSkid e;
        if (p.onlyKeys(o, w, {"Summa", "Skidka"})) {
            if (o.contains(QLatin1String("Summa")))
                p.f64(o.value(QLatin1String("Summa")), w + QStringLiteral(".Summa"), e.Summa);
            if (o.contains(QLatin1String("Skidka")))
                p.u8(o.value(QLatin1String("Skidka")), w + QStringLiteral(".Skidka"), e.Skidka);
        }
        out.append(e);
    }
    return p.ok;
}

bool CardHoldersFromJson(Parser& p, const QJsonValue& v, QList<AListKlSkid>& out)
{
    const QString name = QStringLiteral("CardHolderList");
    QJsonArray a;
    if (!ListEntries(p, v, name, a))
        return false;
    for (qsizetype i = 0; i < a.size() && p.ok; ++i) {
        const QJsonObject o = a.at(i).toObject();
        const QString w = QStringLiteral("%1[%2]").arg(name).arg(i);
        AListKlSkid e;
        if (!p.onlyKeys(o, w, {"DatS", "FIO", "Adres", "Foto", "Tel", "Email", "Kod", "Avans", "Skidka",
                               "SmSkid", "DR", "Summa", "UtogSm"}))
            break;
        auto dbl = [&](const char* k, double& f) {
            if (o.contains(QLatin1String(k)))
                p.f64(o.value(QLatin1String(k)), w + QLatin1Char('.') + QLatin1String(k), f);
        };
        auto txt = [&](const char* k, int n, QString& s) {
            if (o.contains(QLatin1String(k)))
                p.text(o.value(QLatin1String(k)), w + QLatin1Char('.') + QLatin1String(k), n, s);
        };
        dbl("DatS", e.DatS);
        txt("FIO", 150, e.FIO);
        txt("Adres", 200, e.Adres);
        txt("Foto", 300, e.Foto);
        txt("Tel", 50, e.Tel);
        txt("Email", 100, e.Email);
        txt("Kod", 50, e.Kod);
        dbl("Avans", e.Avans);
        if (o.contains(QLatin1String("Skidka")))
            p.u8(o.value(QLatin1String("Skidka")), w + QStringLiteral(".Skidka"), e.Skidka);
        dbl("SmSkid", e.SmSkid);
        if (o.contains(QLatin1String("DR")))
            p.i32(o.value(QLatin1String("DR")), w + QStringLiteral(".DR"), e.DR);
        dbl("Summa", e.Summa);
        dbl("UtogSm", e.UtogSm);
        out.append(std::move(e));
    }
    return p.ok;
}

bool StaffFromJson(Parser& p, const QJsonValue& v, QList<AListAdm>& out)
{
    const QString name = QStringLiteral("StaffList");
    QJsonArray a;
    if (!ListEntries(p, v, name, a))
        return false;
    for (qsizetype i = 0; i < a.size() && p.ok; ++i) {
        const QJsonObject o = a.at(i).toObject();
        const QString w = QStringLiteral("%1[%2]").arg(name).arg(i);
        AListAdm e;
        if (!p.onlyKeys(o, w, {"ID", "Naim", "Parol"}))
            break;
        if (o.contains(QLatin1String("ID")))
            p.i32(o.value(QLatin1String("ID")), w + QStringLiteral(".ID"), e.ID);
        if (o.contains(QLatin1String("Naim")))
            p.text(o.value(QLatin1String("Naim")), w + QStringLiteral(".Naim"), 120, e.Naim);
        if (o.contains(QLatin1String("Parol")))
            p.text(o.value(QLatin1String("Parol")), w + QStringLiteral(".Parol"), 50, e.Parol);
        out.append(std::move(e));
    }
    return p.ok;
}

} // namespace

bool DumpSettingsFile(const QByteArray& file, QJsonObject& out, QString* error)
{
    QByteArray image;
    if (!lzss::DecodeFile(file, image)) {
        if (error)
            *error = file.isEmpty() ? QStringLiteral("empty file") : QStringLiteral("damaged compressed stream");
        return false;
    }
    SettingsImage img;
    if (!ReadSettingsImage(image, img, error))
        return false;

    QJsonObject o;
    const auto& t = SettingsFields();
    for (int i = 0; i < kSettingsFieldCount; ++i) {
        const FieldDesc& d = t[i];
        const FieldValue& v = img.fields[i];
        const QString key = QLatin1String(d.name);
        switch (d.code) {
        case FieldCode::U8:
        case FieldCode::I32: o.insert(key, qint64(v.i)); break;
        case FieldCode::F64: o.insert(key, DoubleToJson(v.f)); break;
        case FieldCode::Text: o.insert(key, v.s); break;
        }
    }
    o.insert(QStringLiteral("NarSkidList"), NarSkidToJson(img.narSkid));
    o.insert(QStringLiteral("CardHolderList"), CardHoldersToJson(img.cardHolders));
    o.insert(QStringLiteral("StaffList"), StaffToJson(img.staff));
    o.insert(QStringLiteral("_summary"), QStringLiteral("%1 card holders, %2 staff, %3 discount steps")
                                             .arg(img.cardHolders.size())
                                             .arg(img.staff.size())
                                             .arg(img.narSkid.size()));
    if (img.finalByte != 6 || img.trailingBytes != 0)
        o.insert(QStringLiteral("_tail"),
                 img.finalByte < 0 ? QStringLiteral("no final byte")
                                   : QStringLiteral("final byte %1, %2 bytes after it")
                                         .arg(img.finalByte)
                                         .arg(img.trailingBytes));
    out = o;
    return true;
}

bool PackSettingsFile(const QJsonObject& in, QByteArray& file, QString* error)
{
    Parser p{error};
    SettingsImage img = DefaultSettingsImage();
    for (auto it = in.begin(); it != in.end() && p.ok; ++it) {
        const QString key = it.key();
        if (key.startsWith(QLatin1Char('_')))
            continue;
        const QJsonValue v = it.value();
        if (key == QLatin1String("NarSkidList")) {
            NarSkidFromJson(p, v, img.narSkid);
        } else if (key == QLatin1String("CardHolderList")) {
            CardHoldersFromJson(p, v, img.cardHolders);
        } else if (key == QLatin1String("StaffList")) {
            StaffFromJson(p, v, img.staff);
        } else if (const FieldDesc* d = FindSettingsField(key)) {
            FieldValue& f = img.fields[d->number - 1];
            switch (d->code) {
            case FieldCode::U8: {
                uint8_t b = 0;
                if (p.u8(v, key, b))
                    f.i = b;
                break;
            }
            case FieldCode::I32: {
                int32_t n = 0;
                if (p.i32(v, key, n))
                    f.i = n;
                break;
            }
            case FieldCode::F64: p.f64(v, key, f.f); break;
            case FieldCode::Text: p.text(v, key, d->maxLen, f.s); break;
            }
        } else {
            p.fail(key, QStringLiteral("unknown key"));
        }
    }
    if (!p.ok)
        return false;
    file = lzss::EncodeForFile(WriteSettingsImage(img));
    return true;
}

} // namespace kirvo::records
