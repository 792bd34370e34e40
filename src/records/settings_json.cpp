// Posl.k17 as JSON: every field under its name in the field table (raw, as
// stored: reserved fields included, a font's pitch and style as their codes),
// then "NarSkidList", "CardHolderList" and "StaffList".
// Doubles that JSON cannot carry exactly (NaN, infinities, -0.0) are written
// as a string "0x" followed by the 16 hex digits of their bits.
#include "records/lzss.h"
#include "records/recordjson.h"
#include "records/recordlayouts.h"
#include "records/settingsfields.h"

#include <QJsonArray>
#include <cmath>
#include <cstring>
#include <limits>

namespace kirvo::records {

namespace {

// Finite values other than -0.0 go out as JSON numbers. Any other value goes out as "0x" and its
// 64 bits in 16 upper-case hex digits, zero-padded on the left. For example, -0.0 has only the
// sign bit set, so it becomes "0x8000000000000000"; f64 below turns the string back into the same
// bits.
QJsonValue DoubleToJson(double d)
{
    // -0.0 compares equal to 0.0, so signbit is checked as well; that sends -0.0 to the hex form
    // and keeps its sign through a round trip.
    if (std::isfinite(d) && !(d == 0.0 && std::signbit(d)))
        return QJsonValue(d);
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return QJsonValue(QStringLiteral("0x") + QString::number(bits, 16).rightJustified(16, QLatin1Char('0')).toUpper());
}

// Shared by every check of one PackSettingsFile call. Once any check fails, ok stays false, and
// the message of that first failure is the one kept in error.
struct Parser {
    QString* error;
    bool ok = true;

    // Only the first failure writes "where: why", and only when error is non-null. The return is
    // always false, so callers can return fail(...) directly.
    bool fail(const QString& where, const QString& why)
    {
        if (ok && error)
            *error = QStringLiteral("%1: %2").arg(where, why);
        ok = false;
        return false;
    }

    // Accepts only a JSON number that is whole and lies in [lo, hi]. A string such as "3" is
    // refused, and so are 3.5 and, for u8, 256.
    bool integer(const QJsonValue& v, const QString& where, int64_t lo, int64_t hi, int64_t& out)
    {
        if (!v.isDouble())
            return fail(where, QStringLiteral("expected a number"));
        const double d = v.toDouble();
        // A NaN fails the first test, because NaN != floor(NaN).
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

    // Inverse of DoubleToJson. A number is taken as it is; otherwise only an 18-character string
    // of "0x" and 16 hex digits is accepted, and its value is copied bit for bit into the double.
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

    // maxLen counts one place more than the characters allowed; for example, maxLen 150 accepts up
    // to 149. A maxLen of 0 or less sets no limit. On a failure, out already holds the refused
    // text, but ok is then false.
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

// A list of the settings record as JSON, one object per entry with the
// stored fields.
template <class T, size_t N> QJsonArray ListToJson(const QList<T>& list, const RecordField<T> (&fields)[N])
{
    // Each field's stored type picks the member pointer to read. U8 is written as an int, Flag as
    // a JSON bool and F64 through DoubleToJson, so only members listed in the field table appear.
    QJsonArray a;
    for (const T& e : list) {
        QJsonObject o;
        for (const RecordField<T>& f : fields) {
            const QString key = QString::fromLatin1(f.name);
            switch (f.type) {
            case StoredType::U8: o.insert(key, int(e.*f.u8)); break;
            case StoredType::Flag: o.insert(key, bool(e.*f.flag)); break;
            case StoredType::I32: o.insert(key, e.*f.i32); break;
            case StoredType::F64: o.insert(key, DoubleToJson(e.*f.f64)); break;
            case StoredType::Text: o.insert(key, e.*f.text); break;
            }
        }
        a.append(o);
    }
    return a;
}

// Thin wrappers that bind each list to its field table.
QJsonArray NarSkidToJson(const QList<AListNarSkid>& list)
{
    return ListToJson(list, kNarSkidFields);
}

QJsonArray CardHoldersToJson(const QList<AListKlSkid>& list)
{
    return ListToJson(list, kCardHolderFields);
}

QJsonArray StaffToJson(const QList<AListAdm>& list)
{
    return ListToJson(list, kStaffFields);
}

// Requires an array whose every element is an object. The first element that is not an object is
// reported as "name[i]".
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

// Entries of a list from JSON: only the stored fields' keys; a key left
// out keeps the field's default; texts past their limits are refused.
template <class T, size_t N>
bool ListFromJson(Parser& p, const QJsonValue& v, const QString& name, const RecordField<T> (&fields)[N], QList<T>& out)
{
    QJsonArray a;
    if (!ListEntries(p, v, name, a))
        return false;
    // Stops at the first failed entry. Within an entry, every key is checked against the table
    // before any value is read, so an unknown key refuses the entry even when its other keys are
    // valid.
    for (qsizetype i = 0; i < a.size() && p.ok; ++i) {
        const QJsonObject o = a.at(i).toObject();
        const QString w = QStringLiteral("%1[%2]").arg(name).arg(i);
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const RecordField<T>& f : fields)
                known = known || it.key() == QLatin1String(f.name);
            if (!known)
                return p.fail(w, QStringLiteral("unknown key \"%1\"").arg(it.key()));
        }
        // Starts from the struct's defaults, so a key left out keeps them. For example,
        // {"Skidka":5} gives an AListNarSkid with Summa 0.
        T e;
        for (const RecordField<T>& f : fields) {
            const QString key = QString::fromLatin1(f.name);
            if (!o.contains(key))
                continue;
            const QJsonValue value = o.value(key);
            const QString where = w + QLatin1Char('.') + key;
            switch (f.type) {
            case StoredType::U8: p.u8(value, where, e.*f.u8); break;
            case StoredType::Flag: {
                uint8_t b = 0;
                // A flag takes true/false or a number from 0 to 255. A bool passes through u8 as 1
                // or 0, and any nonzero number becomes true; for example, 2 gives true.
                p.u8(value.isBool() ? QJsonValue(value.toBool() ? 1 : 0) : value, where, b);
                e.*f.flag = b != 0;
                break;
            }
            case StoredType::I32: p.i32(value, where, e.*f.i32); break;
            case StoredType::F64: p.f64(value, where, e.*f.f64); break;
            case StoredType::Text: p.text(value, where, f.maxLen, e.*f.text); break;
            }
        }
        // The entry is appended even if one of its fields failed; the caller learns of the failure
        // from the false return.
        out.append(std::move(e));
    }
    // Also false when the shared parser failed before this list.
    return p.ok;
}

bool NarSkidFromJson(Parser& p, const QJsonValue& v, QList<AListNarSkid>& out)
{
    return ListFromJson(p, v, QStringLiteral("NarSkidList"), kNarSkidFields, out);
}

bool CardHoldersFromJson(Parser& p, const QJsonValue& v, QList<AListKlSkid>& out)
{
    return ListFromJson(p, v, QStringLiteral("CardHolderList"), kCardHolderFields, out);
}

bool StaffFromJson(Parser& p, const QJsonValue& v, QList<AListAdm>& out)
{
    return ListFromJson(p, v, QStringLiteral("StaffList"), kStaffFields, out);
}

} // namespace

// Decompresses the file, then parses the image; ReadSettingsImage fills error itself when it
// fails. An empty input is told apart from a damaged stream in the message.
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
    // The table is walked in field order, so the JSON holds every field, reserved ones included.
    // U8 and I32 fields both sit in v.i and are written as integers.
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
    // Keys starting with "_" are informational only; PackSettingsFile skips them, so a dump can be
    // packed again as it is.
    o.insert(QStringLiteral("_summary"),
             QStringLiteral("%1 card holders, %2 staff, %3 discount steps")
                 .arg(img.cardHolders.size())
                 .arg(img.staff.size())
                 .arg(img.narSkid.size()));
    // Written only when the image does not end in exactly one byte 6. A negative finalByte means
    // the image stopped before that byte.
    if (img.finalByte != 6 || img.trailingBytes != 0)
        o.insert(QStringLiteral("_tail"),
                 img.finalByte < 0
                     ? QStringLiteral("no final byte")
                     : QStringLiteral("final byte %1, %2 bytes after it").arg(img.finalByte).arg(img.trailingBytes));
    out = o;
    return true;
}

// Starts from the default image, so any field left out of the JSON keeps its default, and list
// entries are appended to the default image's lists. Keys are applied in the object's order.
bool PackSettingsFile(const QJsonObject& in, QByteArray& file, QString* error)
{
    Parser p{error};
    SettingsImage img = DefaultSettingsImage();
    for (auto it = in.begin(); it != in.end() && p.ok; ++it) {
        const QString key = it.key();
        // The "_summary" and "_tail" keys of a dump land here and are skipped.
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
            // Field numbers start at 1, so field 1 is at index 0.
            FieldValue& f = img.fields[d->number - 1];
            switch (d->code) {
            case FieldCode::U8: {
                uint8_t b = 0;
                // The field changes only when the value passes the range check; otherwise the
                // whole pack fails anyway.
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
            // A key that names no field and no list fails the whole pack.
            p.fail(key, QStringLiteral("unknown key"));
        }
    }
    // On any failure, file is left unchanged and nothing is encoded.
    if (!p.ok)
        return false;
    // The image is rebuilt from the field table and LZSS-compressed in the file's form.
    file = lzss::EncodeForFile(WriteSettingsImage(img));
    return true;
}

} // namespace kirvo::records
