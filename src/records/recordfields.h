#pragma once
// One list of fields per record type, in stored order: the image reader,
// the image writer, the JSON dump and the JSON pack all walk it, so a field
// or a text limit changes in one line.
//
// A field names its member, its stored type and, for texts, the stored
// limit T(n) (n - 1 characters are kept; 0 = no limit). Flags are stored as
// one byte and read as "not zero".
#include "records/filejson.h"
#include "records/recordimage.h"

#include <QJsonObject>
#include <QString>
#include <cstdint>

namespace kirvo::records {

enum class StoredType { U8, Flag, I32, F64, Text };

template <class T> struct RecordField {
    const char* name;
    StoredType type;
    int maxLen = 0; // texts: the stored limit T(n)
    uint8_t T::*u8 = nullptr;
    bool T::*flag = nullptr;
    int32_t T::*i32 = nullptr;
    double T::*f64 = nullptr;
    QString T::*text = nullptr;
};

template <class T> constexpr RecordField<T> U8Field(const char* name, uint8_t T::*m)
{
    return {name, StoredType::U8, 0, m};
}
template <class T> constexpr RecordField<T> FlagField(const char* name, bool T::*m)
{
    return {name, StoredType::Flag, 0, nullptr, m};
}
template <class T> constexpr RecordField<T> I32Field(const char* name, int32_t T::*m)
{
    return {name, StoredType::I32, 0, nullptr, nullptr, m};
}
template <class T> constexpr RecordField<T> F64Field(const char* name, double T::*m)
{
    return {name, StoredType::F64, 0, nullptr, nullptr, nullptr, m};
}
template <class T> constexpr RecordField<T> TextField(const char* name, QString T::*m, int maxLen)
{
    return {name, StoredType::Text, maxLen, nullptr, nullptr, nullptr, nullptr, m};
}

// Smallest stored size of a record (every text empty): counts that cannot
// fit in what is left of an image are refused with it.
template <class T, size_t N> constexpr qsizetype MinStoredBytes(const RecordField<T> (&fields)[N])
{
    qsizetype n = 0;
    for (const RecordField<T>& f : fields) {
        switch (f.type) {
        case StoredType::U8:
        case StoredType::Flag: n += 1; break;
        case StoredType::I32: n += 4; break;
        case StoredType::F64: n += 8; break;
        case StoredType::Text: n += 2; break;
        }
    }
    return n;
}

// Writes the fields of `e`, cutting texts to their limits (in `e` too).
template <class T, size_t N> void WriteFields(ImageWriter& w, T& e, const RecordField<T> (&fields)[N])
{
    for (const RecordField<T>& f : fields) {
        switch (f.type) {
        case StoredType::U8: w.u8(e.*f.u8); break;
        case StoredType::Flag: w.boolean(e.*f.flag); break;
        case StoredType::I32: w.i32(e.*f.i32); break;
        case StoredType::F64: w.f64(e.*f.f64); break;
        case StoredType::Text:
            if (f.maxLen > 0)
                w.text(e.*f.text, f.maxLen);
            else
                w.textUnlimited(e.*f.text);
            break;
        }
    }
}

// Reads the fields into `e`; `readText` reads one text field (a reader may
// share repeated texts). False when the image ended inside the record.
template <class T, size_t N, class TextReader>
bool ReadFields(ImageReader& r, T& e, const RecordField<T> (&fields)[N], TextReader&& readText)
{
    for (const RecordField<T>& f : fields) {
        switch (f.type) {
        case StoredType::U8: e.*f.u8 = r.u8(); break;
        case StoredType::Flag: e.*f.flag = r.boolean(); break;
        case StoredType::I32: e.*f.i32 = r.i32(); break;
        case StoredType::F64: e.*f.f64 = r.f64(); break;
        case StoredType::Text: e.*f.text = readText(r); break;
        }
    }
    return r.ok();
}

template <class T, size_t N> bool ReadFields(ImageReader& r, T& e, const RecordField<T> (&fields)[N])
{
    return ReadFields(r, e, fields, [](ImageReader& rd) { return rd.text(); });
}

// The JSON form of one stored record, read from the image as stored (odd
// bytes survive: a flag byte other than 0 and 1 stays a number, a text
// field that is not four times its text carries its bytes).
template <class T, size_t N>
void DumpFields(ImageReader& r, const QByteArray& image, const RecordField<T> (&fields)[N], QJsonObject& o)
{
    for (const RecordField<T>& f : fields) {
        const QString key = QString::fromLatin1(f.name);
        switch (f.type) {
        case StoredType::U8: o.insert(key, int(r.u8())); break;
        case StoredType::Flag: {
            const uint8_t v = r.u8();
            if (v <= 1)
                o.insert(key, v == 1);
            else
                o.insert(key, int(v));
            break;
        }
        case StoredType::I32: o.insert(key, r.i32()); break;
        case StoredType::F64: o.insert(key, json::Double(r.f64())); break;
        case StoredType::Text: o.insert(key, json::Text(r, image)); break;
        }
    }
}

// Writes one record from its JSON form; texts longer than their field are
// refused by name.
template <class T, size_t N>
void PackFields(json::Reader& j, ImageWriter& w, const QJsonObject& o, const RecordField<T> (&fields)[N],
                const QString& at)
{
    for (const RecordField<T>& f : fields) {
        const QString key = QString::fromLatin1(f.name);
        switch (f.type) {
        case StoredType::U8: w.u8(j.u8(o, key, at)); break;
        case StoredType::Flag: w.u8(uint8_t(j.integer(o, key, 0, 255, at))); break;
        case StoredType::I32: w.i32(j.i32(o, key, at)); break;
        case StoredType::F64: w.f64(j.f64(o, key, at)); break;
        case StoredType::Text: j.text(w, o, key, at, f.maxLen); break;
        }
    }
}

} // namespace kirvo::records
