#pragma once
// The field table of the settings file: fields 1 to 254 of Posl.k17, each
// described once. Reading, writing, the defaults, the JSON of the support
// tool and the binding to the settings pages all walk this table.
//
// Names (also the JSON keys of `kirvo-records dump`):
// - an option: the name of its control ("Edit_IPServer", "CheckBox_IspDK");
// - a radio group: its buttons' name without the number ("RadioBox_PoluSoob",
//   "RadioBox_SkidDK", "Radio_ProizvOpl", ...); the price rounding
//   (RadioBox1 to RadioBox6) is "RadioBox_Okrug" after its group box
//   GroupBox_Okrug; field 1 is "DbMode";
// - the fonts: "FontUpper.Ch" ... "FontUpper.St", "FontLower.*" (pitch and
//   style as their file codes);
// - column widths: "ListView_DK.Width0".."Width13",
//   "ListView_Igri.Width0".."Width14";
// - window bounds: "MainWindowBounds.Left/Top/Height/Width",
//   "KeyboardWindowBounds.Top/Left/Height/Width";
// - the recorder: "Recorder.FPriority" ..., "Recorder.AudioInputIndex",
//   "Recorder.AudioInputVolume"; "ButtonLabel_ItogSrok.Height";
// - reserved fields: "Reserved<number>" (10, 29, 90, 121, 122, 131, 223-254).
#include "records/recordimage.h"
#include "records/settings.h"

#include <QList>
#include <QStringView>
#include <array>

namespace kirvo::records {

enum class FieldCode : uint8_t { U8, I32, F64, Text };

enum class FieldRole : uint8_t {
    Setting, // an option of the record
    Kept,    // reserved: kept from reading and written back unchanged
    Fixed,   // reserved: always written as its default, skipped on reading
};

// One stored value, whatever its code: U8 and I32 in i, F64 in f, texts in s.
struct FieldValue {
    int64_t i = 0;
    double f = 0;
    QString s;
};

struct FieldDesc {
    int number; // 1..254, the position in the file
    FieldCode code;
    int maxLen;       // T(n): n (texts are cut to n - 1); 0 = no limit
    const char* name; // the setting's name, also the JSON key
    char page;        // 'O','K','C','D','A','B'; '-' without a control
    FieldRole role;
    int64_t defInt;
    double defF64;
    const char16_t* defText;
    // The value as stored (a font's pitch and style as their codes; a Fixed
    // field gives its default).
    FieldValue (*get)(const Settings&);
    // Takes a stored value into the record (a U8 saturates to 0..255; a
    // font's pitch and style are decoded; a Fixed field ignores it).
    void (*set)(Settings&, const FieldValue&);
    // A number field of the settings pages: its range and step (the page's
    // control and applying keep the value within them); a step of 0 means
    // the field has no range.
    int minValue = 0;
    int maxValue = 0;
    int step = 0;

    bool ranged() const { return step > 0; }
    FieldValue defaultValue() const;
};

inline constexpr int kSettingsFieldCount = 254;

const std::array<FieldDesc, kSettingsFieldCount>& SettingsFields();
// By JSON key / setting name; null when there is none.
const FieldDesc* FindSettingsField(const QString& name);

// The designed column widths of ListView_DK and ListView_Igri (the defaults of
// fields 72-85 and 132-146).
extern const std::array<int32_t, kListViewDKColumns> kDesignedDKWidths;
extern const std::array<int32_t, kListViewIgriColumns> kDesignedIgriWidths;

// Reads one stored value (no adjustment); the reader's ok() tells failure.
FieldValue ReadFieldValue(ImageReader& r, const FieldDesc& d);
// Writes one value; a text is cut to the field's limit in `v` as well.
void WriteFieldValue(ImageWriter& w, const FieldDesc& d, FieldValue& v);

// The lists as stored. Each reader fills `out` only when the whole list was
// read; false (and ok() false) when the image ends inside it.
bool ReadNarSkidList(ImageReader& r, QList<AListNarSkid>& out);
bool ReadCardHolderList(ImageReader& r, QList<AListKlSkid>& out);
bool ReadStaffList(ImageReader& r, QList<AListAdm>& out);
// The writers cut the texts to their limits in the entries as well.
void WriteNarSkidList(ImageWriter& w, const QList<AListNarSkid>& list);
void WriteCardHolderList(ImageWriter& w, QList<AListKlSkid>& list);
void WriteStaffList(ImageWriter& w, QList<AListAdm>& list);

// The settings image exactly as stored, for the support tool: every field's
// raw value (reserved ones too), the lists, and what follows them.
struct SettingsImage {
    std::array<FieldValue, kSettingsFieldCount> fields;
    QList<AListNarSkid> narSkid;
    QList<AListKlSkid> cardHolders;
    QList<AListAdm> staff;
    int finalByte = 6; // -1 when the image ends after the lists
    qsizetype trailingBytes = 0;
};

// A new image holding the table's defaults and empty lists.
SettingsImage DefaultSettingsImage();
// False with a reason for another version or an image that ends early.
bool ReadSettingsImage(const QByteArray& image, SettingsImage& out, QString* error);
QByteArray WriteSettingsImage(SettingsImage& img);

// Size estimate of the image, used to reserve the buffer.
qsizetype EstimateSettingsImageSize(const QList<AListNarSkid>& n, const QList<AListKlSkid>& k,
                                    const QList<AListAdm>& a);

} // namespace kirvo::records
