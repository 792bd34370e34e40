#pragma once
// Helpers shared by the JSON forms of the games, history and log files.
// Numbers go to JSON as they are stored; a double JSON cannot carry (NaN,
// infinities, -0.0) is written as the text "f64:" and the 16 hex digits of
// its bits. A string field that is not in the form the program writes (odd
// filler, a length that is not four times the text) is written as
// {"text": ..., "hex": the stored bytes after the length} so that packing
// gives the same bytes; so is a text that JSON cannot carry (a lone
// surrogate).
#include "records/recordimage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kirvo::records::json {

inline QJsonValue Double(double v)
{
    if (std::isfinite(v) && !(v == 0.0 && std::signbit(v)))
        return QJsonValue(v);
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return QStringLiteral("f64:%1").arg(u, 16, 16, QLatin1Char('0'));
}

inline QString Hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex());
}

// Reads a string field and gives its JSON form.
inline QJsonValue Text(ImageReader& r, const QByteArray& image)
{
    const qsizetype start = r.pos();
    const QString s = r.text();
    if (!r.ok())
        return QJsonValue();
    const QByteArray stored = image.mid(start, r.pos() - start);
    ImageWriter w;
    w.textUnlimited(s);
    if (w.bytes() == stored && QStringView(s).isValidUtf16())
        return s;
    QJsonObject o;
    o.insert(QStringLiteral("text"), s);
    o.insert(QStringLiteral("hex"), Hex(stored.mid(2)));
    return o;
}

// Reads JSON values back, remembering the first problem.
class Reader {
public:
    QString error;

    bool ok() const { return error.isEmpty(); }

    void fail(const QString& where, const QString& what)
    {
        if (error.isEmpty())
            error = where + QStringLiteral(": ") + what;
    }

    double f64(const QJsonObject& o, const QString& key, const QString& where)
    {
        const QJsonValue v = o.value(key);
        if (v.isDouble())
            return v.toDouble();
        if (v.isString() && v.toString().startsWith(QLatin1String("f64:"))) {
            bool good = false;
            const uint64_t u = v.toString().mid(4).toULongLong(&good, 16);
            if (good && v.toString().size() == 20) {
                double d;
                std::memcpy(&d, &u, 8);
                return d;
            }
        }
        fail(where + QLatin1Char('.') + key, QStringLiteral("expected a number"));
        return 0;
    }

    qint64 integer(const QJsonObject& o, const QString& key, qint64 min, qint64 max, const QString& where)
    {
        const QJsonValue v = o.value(key);
        if (v.isBool() && min <= 0 && max >= 1)
            return v.toBool() ? 1 : 0;
        const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
        if (!v.isDouble() || d != std::trunc(d) || d < double(min) || d > double(max)) {
            fail(where + QLatin1Char('.') + key,
                 QStringLiteral("expected a whole number from %1 to %2").arg(min).arg(max));
            return 0;
        }
        return qint64(d);
    }

    int32_t i32(const QJsonObject& o, const QString& key, const QString& where)
    {
        return int32_t(
            integer(o, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), where));
    }

    uint8_t u8(const QJsonObject& o, const QString& key, const QString& where)
    {
        return uint8_t(integer(o, key, 0, 255, where));
    }

    QByteArray hex(const QJsonValue& v, const QString& where)
    {
        const QString s = v.toString();
        if (!v.isString() || s.size() % 2 != 0 || !IsHex(s)) {
            fail(where, QStringLiteral("expected hex digits"));
            return {};
        }
        return QByteArray::fromHex(s.toLatin1());
    }

    // Writes a string field from its JSON form. With `maxLen` (the field's
    // T(n) limit), a text longer than n - 1 characters is refused: the
    // program would never write it, and reads it only to cut it.
    void text(ImageWriter& w, const QJsonObject& o, const QString& key, const QString& where, int maxLen = 0)
    {
        const QJsonValue v = o.value(key);
        const auto tooLong = [&] {
            fail(where + QLatin1Char('.') + key, QStringLiteral("longer than %1 characters").arg(maxLen - 1));
        };
        if (v.isString()) {
            if (maxLen > 0 && v.toString().size() > maxLen - 1)
                return tooLong();
            w.textUnlimited(v.toString());
            return;
        }
        if (v.isObject() && v.toObject().contains(QStringLiteral("hex"))) {
            const QByteArray raw = hex(v.toObject().value(QStringLiteral("hex")), where + QLatin1Char('.') + key);
            if (maxLen > 0 && raw.size() > 4 * qsizetype(maxLen - 1))
                return tooLong();
            if (raw.size() > 0xFFFF) {
                fail(where + QLatin1Char('.') + key, QStringLiteral("too long"));
                return;
            }
            w.u8(uint8_t(raw.size() & 0xFF));
            w.u8(uint8_t(raw.size() >> 8));
            w.raw(raw);
            return;
        }
        fail(where + QLatin1Char('.') + key, QStringLiteral("expected a text"));
    }

    QJsonArray array(const QJsonObject& o, const QString& key, const QString& where)
    {
        const QJsonValue v = o.value(key);
        if (!v.isArray())
            fail(where + QLatin1Char('.') + key, QStringLiteral("expected a list"));
        return v.toArray();
    }

    QJsonObject object(const QJsonValue& v, const QString& where)
    {
        if (!v.isObject())
            fail(where, QStringLiteral("expected an object"));
        return v.toObject();
    }

private:
    static bool IsHex(const QString& s)
    {
        for (const QChar c : s)
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                return false;
        return true;
    }
};

} // namespace kirvo::records::json
