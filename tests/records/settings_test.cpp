/*
 * Tests the settings record from its field table to the file on disk. The table of numbered fields
 * gives get, set and default access to each field. EncodeSettingsImage and WriteSettingsImage turn
 * a record or a raw SettingsImage into the plain image. LoadSettingsFromImage reads one back and
 * then applies load rules that depend on a SettingsEnv of screen size, data folder and hooks.
 * LoadSettings and SaveSettings add the compressed Posl.k17 file, DumpSettingsFile and
 * PackSettingsFile convert that file to JSON and back, and the fixtures count hook calls and
 * record dialog texts so tests can see which steps ran.
 */
#include "app/digits.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/lzss.h"
#include "records/recordjson.h"
#include "records/settings.h"
#include "records/settingsfields.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

using namespace kirvo;
using namespace kirvo::records;
using kirvo::test::hex;

namespace {

// Throws when no field has the name, so a misspelt name fails the test instead of dereferencing a
// null pointer.
const FieldDesc& Field(const char* name)
{
    const FieldDesc* d = FindSettingsField(QLatin1String(name));
    if (!d)
        throw std::runtime_error(std::string("no field ") + name);
    return *d;
}

// Sets only the integer member; the text and floating members keep their FieldValue defaults.
FieldValue Int(int64_t i)
{
    FieldValue v;
    v.i = i;
    return v;
}

FieldValue Text(const QString& s)
{
    FieldValue v;
    v.s = s;
    return v;
}

int64_t GetInt(const Settings& s, const char* name)
{
    return Field(name).get(s).i;
}

// A plain image with the default fields except those given (raw values).
QByteArray ImageWith(std::initializer_list<std::pair<const char*, int64_t>> fields, QList<AListNarSkid> steps = {})
{
    SettingsImage img = DefaultSettingsImage();
    for (const auto& [name, value] : fields)
        img.fields[Field(name).number - 1].i = value;
    img.narSkid = steps;
    return WriteSettingsImage(img);
}

// A record with every kind of content, none of it changed by loading.
Settings Sample()
{
    // Each value passes the load rules untouched, which RecordSurvivesEncodeAndLoad relies on: the
    // touch screen flag keeps the cursor off, cards are on, the progressive discount has two
    // steps, the order number 4711 is in range and both font sizes are above 10. Cyrillic,
    // guillemets, a check mark and an emoji needing two UTF-16 units exercise the text encoding.
    Settings s;
    s.Edit_IPServer = QStringLiteral("сервер-1");
    s.Edit_Name_Zavd = QStringLiteral("Клуб «Вершина» ✓");
    s.Edit_Adr_Zavd = QStringLiteral("ул. Ленина, 1");
    s.SpinEdit_Portt = 3051;
    s.LastResetDate = 45123.75;
    s.Reserved29 = 12.5;
    s.Reserved90 = -7;
    s.Reserved122 = 55;
    s.FontUpper.Na = QStringLiteral("DejaVu Sans");
    s.FontUpper.Pi = FontPitch::Fixed;
    s.FontUpper.St = FontStyle::Bold | FontStyle::StrikeOut;
    s.FontUpper.Si = 12;
    s.FontUpper.He = 20;
    s.FontLower.Pi = FontPitch::Variable;
    s.FontLower.Si = 11;
    s.CheckBox_IspSensor = 1;
    s.CheckBox_Kursor = 0;
    s.CheckBox_IspDK = 1;
    s.RadioBox_SkidDK = 1;
    s.SpinEdit_NomCheta = 4711;
    s.ListView_DK_Widths[13] = 333;
    s.ListView_Igri_Widths[14] = 444;
    s.KeyboardWindowBounds = {100, 50, 400, 800};
    s.Recorder.FCompressionQuality = 7500;
    s.Edit_PoslNadp = QStringLiteral("Спасибо!");
    s.NarSkidList = {{0, 1000, 5, 0}, {0, 5000, 10, 0}};
    AListKlSkid k;
    k.DatS = 45000.5;
    k.FIO = QStringLiteral("Иванова Анна");
    k.Adres = QStringLiteral("Тверская, 7");
    k.Tel = QStringLiteral("+7 900 000-00-00");
    k.Email = QStringLiteral("anna@example.org");
    k.Kod = QStringLiteral("12345678");
    k.Avans = 150.25;
    k.Skidka = 7;
    k.SmSkid = 12.3;
    k.DR = 33000;
    k.Summa = 999.99;
    k.UtogSm = 2000;
    s.CardHolderList = {k, k};
    s.CardHolderList[1].FIO = QStringLiteral("Петров 😀");
    s.StaffList = {{3, QStringLiteral("Оператор"), QStringLiteral("1234"), false}};
    return s;
}

bool SameFields(const Settings& a, const Settings& b, QString* which = nullptr)
{
    for (const FieldDesc& d : SettingsFields()) {
        const FieldValue x = d.get(a), y = d.get(b);
        // Doubles are compared by their bytes, so a NaN equals itself and -0.0 differs from 0.0,
        // the reverse of what == gives; the first differing field's name goes to which.
        const bool same = x.i == y.i && x.s == y.s && std::memcmp(&x.f, &y.f, sizeof(double)) == 0;
        if (!same) {
            if (which)
                *which = QLatin1String(d.name);
            return false;
        }
    }
    return true;
}

// A new record after the rules that run even when no field was read.
Settings DefaultsAfterLoading()
{
    Settings d;
    // An empty image reads no field, yet the load rules still run over the new record; failed
    // loads in later tests must end equal to this.
    LoadSettingsFromImage(QByteArray(), d, {});
    return d;
}

// Swaps in a text table for one test.
class TextTableScope {
public:
    // Holds the table in force before the swap and restores it in the destructor, so a replaced
    // table cannot leak into later tests even when an assertion leaves a test early.
    explicit TextTableScope(const QStringList& lines)
        : saved_(CurrentTextTable())
    {
        SetCurrentTextTable(lines);
    }
    ~TextTableScope() { SetCurrentTextTable(saved_); }

private:
    QStringList saved_;
};

} // namespace

// ---------------------------------------------------------------------------
// The field table

TEST(SettingsFields, NumberedOneTo254InOrderWithUniqueNames)
{
    const auto& t = SettingsFields();
    QSet<QString> names;
    for (int i = 0; i < kSettingsFieldCount; ++i) {
        // Numbers follow table order, which ImageWith and the fields[n - 1] indexing in these
        // tests depend on.
        EXPECT_EQ(t[i].number, i + 1);
        const QString n = QLatin1String(t[i].name);
        EXPECT_FALSE(names.contains(n)) << t[i].name;
        names.insert(n);
        // The lookup returns the table's own entry, not a copy, so the addresses match.
        EXPECT_EQ(FindSettingsField(n), &t[i]);
    }
    EXPECT_EQ(FindSettingsField(QStringLiteral("NoSuchField")), nullptr);
}

// Every field reaches its own place in the record and no other: setting one
// field leaves all the others as they were.
TEST(SettingsFields, EachFieldHasItsOwnStorage)
{
    const Settings base;
    const auto& t = SettingsFields();
    for (const FieldDesc& d : t) {
        if (d.role == FieldRole::Fixed)
            continue;
        Settings s;
        FieldValue v = d.get(s);
        switch (d.code) {
        case FieldCode::U8: v.i = v.i == 4 ? 2 : 4; break; // 2 and 4 are pitch codes too
        // Each change moves the value off its default, so the get that follows proves the set
        // stored it.
        case FieldCode::I32: v.i += 12345; break;
        case FieldCode::F64: v.f += 0.5; break;
        case FieldCode::Text: v.s += QStringLiteral("x"); break;
        }
        d.set(s, v);
        const FieldValue got = d.get(s);
        EXPECT_TRUE(got.i == v.i && got.f == v.f && got.s == v.s) << d.name;
        // Against a freshly made record, every other field must still hold its default; two
        // descriptors sharing storage would show up as a changed neighbour.
        for (const FieldDesc& o : t) {
            if (&o == &d)
                continue;
            const FieldValue a = o.get(s), b = o.get(base);
            EXPECT_TRUE(a.i == b.i && a.f == b.f && a.s == b.s) << d.name << " changed " << o.name;
        }
    }
}

TEST(SettingsFields, NewRecordHoldsTheDefaults)
{
    const Settings s;
    for (const FieldDesc& d : SettingsFields()) {
        // Every table default must equal what the Settings constructor sets, so the table and the
        // struct cannot drift apart.
        const FieldValue v = d.get(s), def = d.defaultValue();
        EXPECT_TRUE(v.i == def.i && v.f == def.f && v.s == def.s) << d.name;
    }
    EXPECT_EQ(s.Edit_IPServer, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.Edit31, QStringLiteral("Директор"));
    EXPECT_EQ(s.Edit_PoslNadp, QStringLiteral("Приходите к нам ещё"));
    EXPECT_EQ(s.Edit_ProizZVs, QStringLiteral("C:\\"));
    EXPECT_EQ(s.FontUpper.He, 14);
    EXPECT_EQ(s.FontUpper.Pi, FontPitch::Default);
    EXPECT_EQ(s.FontComboBox_ShriftOtch, -1);
    EXPECT_EQ(s.Color_FonVDv, 16776960);
    EXPECT_EQ(s.Reserved122, 100);
    EXPECT_EQ(s.ListView_DK_Widths, kDesignedDKWidths);
    EXPECT_EQ(s.ListView_Igri_Widths, kDesignedIgriWidths);
    EXPECT_TRUE(s.CardHolderList.isEmpty() && s.StaffList.isEmpty() && s.NarSkidList.isEmpty());
}

TEST(SettingsFields, U8SaturatesWhenSetFromALargerNumber)
{
    Settings s;
    // Values are clamped to 0..255, not wrapped: 600 would wrap to 88 but becomes 255, and -3
    // becomes 0.
    Field("SpinEdit_ZakrDanSekDK").set(s, Int(600));
    EXPECT_EQ(s.SpinEdit_ZakrDanSekDK, 255);
    Field("SpinEdit_ZakrDanSekDK").set(s, Int(-3));
    EXPECT_EQ(s.SpinEdit_ZakrDanSekDK, 0);
}

TEST(SettingsFields, FontCodes)
{
    // Only 1, 2 and 4 name a pitch; any other code, 0 and 3 included, falls back to Default.
    EXPECT_EQ(PitchFromCode(1), FontPitch::Default);
    EXPECT_EQ(PitchFromCode(2), FontPitch::Variable);
    EXPECT_EQ(PitchFromCode(4), FontPitch::Fixed);
    EXPECT_EQ(PitchFromCode(3), FontPitch::Default);
    EXPECT_EQ(PitchFromCode(0), FontPitch::Default);
    // Style codes are four-bit sets, 5 and 10 being complementary pairs whose union is 15; a code
    // above 15, such as 16 or 0xF3, gives no style at all rather than keeping its low bits.
    EXPECT_EQ(StyleFromCode(5), FontStyle::Bold | FontStyle::Underline);
    EXPECT_EQ(StyleFromCode(15), FontStyle::Bold | FontStyle::Italic | FontStyle::Underline | FontStyle::StrikeOut);
    EXPECT_EQ(StyleFromCode(16), FontStyles());
    EXPECT_EQ(StyleFromCode(0xF3), FontStyles());
    EXPECT_EQ(StyleCode(FontStyle::Italic | FontStyle::StrikeOut), 10);
}

TEST(DigitsOnly, KeepsOnlyAsciiDigits)
{
    // Only '0' to '9' survive; QChar::isDigit would also accept the Arabic-Indic and full-width
    // digits checked below.
    EXPECT_EQ(DigitsOnly(QStringLiteral("12-34 a5")), QStringLiteral("12345"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("١٢٣")), QString());           // Arabic-Indic digits are not '0'..'9'
    EXPECT_EQ(DigitsOnly(QStringLiteral("０1")), QStringLiteral("1")); // full-width zero
    EXPECT_EQ(DigitsOnly(QString()), QString());
}

// ---------------------------------------------------------------------------
// The plain image

TEST(SettingsImage, LayoutOfTheDefaultRecord)
{
    Settings s;
    const QByteArray img = EncodeSettingsImage(s);
    // The image opens with the same seven-byte block that ImageWriter::versionBlock writes.
    EXPECT_EQ(hex(img.left(7)), "06 05 32 2E 31 37 61");
    // Field 1 (U8 0), then field 2: "127.0.0.1" is L = 36 and 36 bytes.
    EXPECT_EQ(uint8_t(img[7]), 0);
    // The length is 4 × 9 = 36, little-endian.
    EXPECT_EQ(hex(img.mid(8, 2)), "24 00");
    EXPECT_EQ(img.mid(10, 18),
              QByteArray("1\0"
                         "2\0"
                         "7\0"
                         ".\0"
                         "0\0"
                         ".\0"
                         "0\0"
                         ".\0"
                         "1\0",
                         18));
    // The 18 bytes of UTF-16 are followed by 18 zero bytes, so field 2 ends at 10 + 36 = 46.
    EXPECT_EQ(img.mid(28, 18), QByteArray(18, '\0'));
    // Field 3 follows at once.
    EXPECT_EQ(hex(img.mid(46, 4)), "EA 0B 00 00");
    // Three empty lists, then the final byte.
    EXPECT_EQ(hex(img.right(13)), "FF FF FF FF FF FF FF FF FF FF FF FF 06");
    // The six unlimited reserved texts are "2.17a" (L = 20) just before them.
    const QByteArray reserved = QByteArray("\x14\x00"
                                           "2\0.\0"
                                           "1\0"
                                           "7\0"
                                           "a\0",
                                           12)
        + QByteArray(10, '\0');
    // The tail is 3 × 4 count bytes plus the final byte, 13 in all; before it sit six texts of 2 +
    // 20 bytes, 132 bytes together.
    EXPECT_EQ(img.mid(img.size() - 13 - 6 * 22, 6 * 22), reserved.repeated(6));
}

TEST(SettingsImage, EmptyServerAddressIsLengthZero)
{
    Settings s;
    s.Edit_IPServer.clear();
    const QByteArray img = EncodeSettingsImage(s);
    // With no text there is no filler either, so field 3 moves up from offset 46 to 10.
    EXPECT_EQ(hex(img.mid(8, 2)), "00 00");
    EXPECT_EQ(hex(img.mid(10, 4)), "EA 0B 00 00");
}

TEST(SettingsImage, TextsAreCutToTheirLimitsInMemoryToo)
{
    Settings s;
    s.Edit_IPServer = QStringLiteral("1234567890123456789012345");
    s.Edit_KodVal = QStringLiteral("643643");
    s.CardHolderList = {AListKlSkid{}};
    s.CardHolderList[0].Kod = QString(80, QLatin1Char('7'));
    s.StaffList = {AListAdm{0, QString(200, QLatin1Char('N')), QStringLiteral("1"), false}};
    // Encoding also shortens the strings held in the record, each to one unit below its field's
    // limit as ImageWriter::text does: 25 units become 19, 6 become 4, 80 become 49 and 200 become
    // 119.
    const QByteArray img = EncodeSettingsImage(s);
    EXPECT_EQ(s.Edit_IPServer, QStringLiteral("1234567890123456789"));
    EXPECT_EQ(s.Edit_KodVal, QStringLiteral("6436"));
    EXPECT_EQ(s.CardHolderList[0].Kod.size(), 49);
    EXPECT_EQ(s.StaffList[0].Naim.size(), 119);

    Settings back;
    ASSERT_EQ(LoadSettingsFromImage(img, back, {}).state, SettingsFileState::Read);
    // The loaded values equal the shortened ones, so saving again gives the same image.
    EXPECT_EQ(back.Edit_IPServer, s.Edit_IPServer);
    EXPECT_EQ(back.CardHolderList[0].Kod, s.CardHolderList[0].Kod);
}

TEST(SettingsImage, RawImageOfANewRecordEqualsTheEncodedRecord)
{
    Settings s;
    SettingsImage img = DefaultSettingsImage();
    // Both ways of building an image agree, which lets tests start from DefaultSettingsImage and
    // change single raw fields.
    EXPECT_EQ(hex(WriteSettingsImage(img)), hex(EncodeSettingsImage(s)));
}

TEST(SettingsImage, RecordSurvivesEncodeAndLoad)
{
    Settings s = Sample();
    const QByteArray img = EncodeSettingsImage(s);
    Settings back;
    const LoadSettingsResult r = LoadSettingsFromImage(img, back, {});
    EXPECT_EQ(r.state, SettingsFileState::Read);
    QString which;
    EXPECT_TRUE(SameFields(s, back, &which)) << which.toStdString();
    // The list contents are checked member by member here, past the field comparison.
    ASSERT_EQ(back.NarSkidList.size(), 2);
    EXPECT_EQ(back.NarSkidList[1].Summa, 5000);
    EXPECT_EQ(back.NarSkidList[1].Skidka, 10);
    ASSERT_EQ(back.CardHolderList.size(), 2);
    const AListKlSkid& k = back.CardHolderList[0];
    EXPECT_EQ(k.FIO, QStringLiteral("Иванова Анна"));
    EXPECT_EQ(k.Avans, 150.25);
    EXPECT_EQ(k.DR, 33000);
    EXPECT_EQ(k.UtogSm, 2000);
    EXPECT_EQ(back.CardHolderList[1].FIO, QStringLiteral("Петров 😀"));
    ASSERT_EQ(back.StaffList.size(), 1);
    EXPECT_EQ(back.StaffList[0].ID, 3);
    EXPECT_EQ(back.StaffList[0].Parol, QStringLiteral("1234"));
    // Encoding what was read gives the same image.
    EXPECT_EQ(EncodeSettingsImage(back), img);
}

// ---------------------------------------------------------------------------
// Rules applied while loading

struct LoadCase {
    // stored holds raw values written into the default image, screenW and screenH the screen size
    // handed to the loader with 0 meaning unknown, and expected the values read back through the
    // field table.
    const char* what;
    std::vector<std::pair<const char*, int64_t>> stored;
    int screenW, screenH;
    std::vector<std::pair<const char*, int64_t>> expected;
};

class SettingsLoadRules : public ::testing::TestWithParam<LoadCase> { };

// Each case starts from the default image, so a rule is seen alone with every other field at its
// default.
TEST_P(SettingsLoadRules, ValueAfterLoading)
{
    const LoadCase& c = GetParam();
    SettingsImage img = DefaultSettingsImage();
    for (const auto& [name, value] : c.stored)
        img.fields[Field(name).number - 1].i = value;
    Settings s;
    SettingsEnv env;
    env.screenWidth = c.screenW;
    env.screenHeight = c.screenH;
    ASSERT_EQ(LoadSettingsFromImage(WriteSettingsImage(img), s, env).state, SettingsFileState::Read);
    // Sensitivity 50 becomes 1500 while 100 stays; font sizes 8 and -4 become 10; pitch 3 becomes
    // 1 and style 200 becomes 0. The order numbers 0 and 1000000 become 1, and a start reset to 0
    // also ends at 1, so the range check follows the reset. Flags that need another setting, such
    // as a rolled-up panel or card data on the receipt, are cleared without it.
    for (const auto& [name, value] : c.expected)
        EXPECT_EQ(GetInt(s, name), value) << c.what << ": " << name;
}

// On 1920 by 1080, a main window left of 1200 stays and 1300 goes to 0, and a top of 801 goes to 0
// with the size untouched. A keyboard top of 980 and left of 1820 stay, while 981 and -1 go to 0;
// a width under 700 or over the screen becomes 700, and a height over the screen becomes 350 while
// 1080 stays. A 0 by 0 screen keeps only the lower bounds, and reserved fields 223 to 254 are not
// read while 90 and 121 are.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLoadRules,
    ::testing::Values(
        LoadCase{"window left 1300", {{"MainWindowBounds.Left", 1300}}, 1920, 1080, {{"MainWindowBounds.Left", 0}}},
        LoadCase{"window left 1200", {{"MainWindowBounds.Left", 1200}}, 1920, 1080, {{"MainWindowBounds.Left", 1200}}},
        LoadCase{"window top 801, size kept",
                 {{"MainWindowBounds.Top", 801}, {"MainWindowBounds.Height", 5000}, {"MainWindowBounds.Width", 3}},
                 1920,
                 1080,
                 {{"MainWindowBounds.Top", 0}, {"MainWindowBounds.Height", 5000}, {"MainWindowBounds.Width", 3}}},
        LoadCase{"keyboard width 500",
                 {{"KeyboardWindowBounds.Width", 500}},
                 1920,
                 1080,
                 {{"KeyboardWindowBounds.Width", 700}}},
        LoadCase{"keyboard wider than the screen",
                 {{"KeyboardWindowBounds.Width", 2000}},
                 1920,
                 1080,
                 {{"KeyboardWindowBounds.Width", 700}}},
        LoadCase{"keyboard height 2000 on 1080",
                 {{"KeyboardWindowBounds.Height", 2000}},
                 1920,
                 1080,
                 {{"KeyboardWindowBounds.Height", 350}}},
        LoadCase{"keyboard height 1080 on 1080",
                 {{"KeyboardWindowBounds.Height", 1080}},
                 1920,
                 1080,
                 {{"KeyboardWindowBounds.Height", 1080}}},
        LoadCase{"keyboard top below the screen",
                 {{"KeyboardWindowBounds.Top", 981}, {"KeyboardWindowBounds.Left", -1}},
                 1920,
                 1080,
                 {{"KeyboardWindowBounds.Top", 0}, {"KeyboardWindowBounds.Left", 0}}},
        LoadCase{"keyboard in reach",
                 {{"KeyboardWindowBounds.Top", 980}, {"KeyboardWindowBounds.Left", 1820}},
                 1920,
                 1080,
                 {{"KeyboardWindowBounds.Top", 980}, {"KeyboardWindowBounds.Left", 1820}}},
        LoadCase{"unknown screen: lower bounds only",
                 {{"KeyboardWindowBounds.Top", 5000}, {"KeyboardWindowBounds.Width", 600}},
                 0,
                 0,
                 {{"KeyboardWindowBounds.Top", 5000}, {"KeyboardWindowBounds.Width", 700}}},
        LoadCase{"sensitivity 50", {{"TrackEdit_FotoLogChustv", 50}}, 0, 0, {{"TrackEdit_FotoLogChustv", 1500}}},
        LoadCase{"sensitivity 100", {{"TrackEdit_FotoLogChustv", 100}}, 0, 0, {{"TrackEdit_FotoLogChustv", 100}}},
        LoadCase{"font size 8",
                 {{"FontUpper.Si", 8}, {"FontLower.Si", -4}},
                 0,
                 0,
                 {{"FontUpper.Si", 10}, {"FontLower.Si", 10}}},
        LoadCase{"font pitch and style codes",
                 {{"FontUpper.Pi", 3}, {"FontUpper.St", 200}, {"FontLower.Pi", 4}, {"FontLower.St", 9}},
                 0,
                 0,
                 {{"FontUpper.Pi", 1}, {"FontUpper.St", 0}, {"FontLower.Pi", 4}, {"FontLower.St", 9}}},
        LoadCase{"rolled-up panel without the hiding panel",
                 {{"CheckBox_IsPanelUprvl", 0}, {"ToolBarRolledUp", 1}},
                 0,
                 0,
                 {{"ToolBarRolledUp", 0}}},
        LoadCase{"rolled-up panel with the hiding panel",
                 {{"CheckBox_IsPanelUprvl", 1}, {"ToolBarRolledUp", 1}},
                 0,
                 0,
                 {{"ToolBarRolledUp", 1}}},
        LoadCase{"no touch screen: cursor on",
                 {{"CheckBox_IspSensor", 0}, {"CheckBox_Kursor", 0}},
                 0,
                 0,
                 {{"CheckBox_Kursor", 1}}},
        LoadCase{"touch screen keeps the cursor setting",
                 {{"CheckBox_IspSensor", 1}, {"CheckBox_Kursor", 0}},
                 0,
                 0,
                 {{"CheckBox_Kursor", 0}}},
        LoadCase{"order number 0", {{"SpinEdit_NomCheta", 0}}, 0, 0, {{"SpinEdit_NomCheta", 1}}},
        LoadCase{"order number 1000000", {{"SpinEdit_NomCheta", 1000000}}, 0, 0, {{"SpinEdit_NomCheta", 1}}},
        LoadCase{"order number reset at start",
                 {{"SpinEdit_NomCheta", 500}, {"CheckBox_NNomChetaB", 1}, {"SpinEdit_NNomCheta", 77}},
                 0,
                 0,
                 {{"SpinEdit_NomCheta", 77}}},
        LoadCase{"reset to an out-of-range number",
                 {{"SpinEdit_NomCheta", 500}, {"CheckBox_NNomChetaB", 1}, {"SpinEdit_NNomCheta", 0}},
                 0,
                 0,
                 {{"SpinEdit_NomCheta", 1}}},
        LoadCase{"progressive discount with no steps", {{"RadioBox_SkidDK", 1}}, 0, 0, {{"RadioBox_SkidDK", 0}}},
        LoadCase{
            "photos from the database only in server mode", {{"CheckBox_FotoBD", 1}}, 0, 0, {{"CheckBox_FotoBD", 0}}},
        LoadCase{"card data on the receipt only with cards",
                 {{"CheckBox_IspDK", 0}, {"CheckBox_PetDanDK", 1}},
                 0,
                 0,
                 {{"CheckBox_PetDanDK", 0}}},
        LoadCase{"reserved fields 223-254 are skipped, kept ones are read",
                 {{"Reserved233", 9}, {"Reserved242", 9}, {"Reserved121", 9}, {"Reserved90", -9}},
                 0,
                 0,
                 {{"Reserved233", 0}, {"Reserved242", 0}, {"Reserved121", 9}, {"Reserved90", -9}}}));

TEST(SettingsLoad, ProgressiveDiscountStaysWithSteps)
{
    Settings s;
    // The same stored flag that falls back without steps stays at 1 once one step is present.
    LoadSettingsFromImage(ImageWith({{"RadioBox_SkidDK", 1}}, {{0, 100, 5, 0}}), s, {});
    EXPECT_EQ(s.RadioBox_SkidDK, 1);
    ASSERT_EQ(s.NarSkidList.size(), 1);
    EXPECT_EQ(s.NarSkidList[0].Skidka, 5);
}

TEST(SettingsLoad, ReservedTextFieldsAreSkipped)
{
    SettingsImage img = DefaultSettingsImage();
    // fields[9] is field 10 and fields[253] is field 254.
    img.fields[9].s = QStringLiteral("anything"); // field 10
    img.fields[253].s = QStringLiteral("other");  // field 254
    Settings s;
    ASSERT_EQ(LoadSettingsFromImage(WriteSettingsImage(img), s, {}).state, SettingsFileState::Read);
    const QByteArray again = EncodeSettingsImage(s);
    SettingsImage back;
    ASSERT_TRUE(ReadSettingsImage(again, back, nullptr));
    // Neither stored text survives: field 10 is written empty and field 254 gets the version text
    // again, the same as a new record writes.
    EXPECT_EQ(back.fields[9].s, QString());
    EXPECT_EQ(back.fields[253].s, QStringLiteral("2.17a"));
}

// ---------------------------------------------------------------------------
// LoadSettings with files

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each hook only counts or records its call, the template hook returning true, and the
        // screen is 1920 by 1080.
        ASSERT_TRUE(dir.isValid());
        env.dataFolder = dir.path();
        env.screenWidth = 1920;
        env.screenHeight = 1080;
        env.dialogs = &dialogs;
        env.runLogRetention = [this](const Settings&) { ++retentionRuns; };
        env.applyControlPanelStyle = [this](const Settings&) { ++panelRuns; };
        env.useReceiptTemplate = [this](const QString& p) {
            receiptTemplates.append(p);
            return true;
        };
        env.logAction = [this](int a, int, int, const QString&) { logged.append(a); };
        env.ensureConnection = [this] { ++probes; };
    }

    QString path() const { return dir.filePath(QStringLiteral("Posl.k17")); }

    void writeFile(const QByteArray& bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    // Built with true, unlike the false instance in NoConnectionAskedNoEndsTheProgram, where the
    // answer ends the program.
    RecordingDialogs dialogs{true};
    SettingsEnv env;
    int retentionRuns = 0;
    int panelRuns = 0;
    int probes = 0;
    QStringList receiptTemplates;
    QList<int> logged;
};

TEST_F(SettingsFiles, NoFileKeepsDefaultsSilently)
{
    Settings s;
    // A missing file is not an error: no dialog, no load-rule hook and no .unread copy.
    const LoadSettingsResult r = LoadSettings(s, env);
    EXPECT_EQ(r.state, SettingsFileState::Missing);
    EXPECT_FALSE(r.endProgram);
    EXPECT_TRUE(SameFields(s, Settings()));
    EXPECT_TRUE(dialogs.shown.isEmpty() && dialogs.asked.isEmpty());
    EXPECT_EQ(retentionRuns, 0);
    EXPECT_EQ(panelRuns, 0);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".unread")));
}

TEST_F(SettingsFiles, DamagedStreamKeepsDefaultsAndACopy)
{
    // The bytes begin like a stream header but are not a valid stream.
    const QByteArray junk("LZSS\x01\x02 not a stream at all", 26);
    writeFile(junk);
    Settings s;
    EXPECT_EQ(LoadSettings(s, env).state, SettingsFileState::Damaged);
    EXPECT_TRUE(SameFields(s, Settings()));
    // Unlike a wrong version, a stream that cannot be unpacked runs no load-rule hook.
    EXPECT_EQ(retentionRuns, 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The unreadable file is kept byte for byte under the same name with .unread appended.
    QFile copy(path() + QStringLiteral(".unread"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), junk);
}

TEST_F(SettingsFiles, OtherVersionReadsNoFieldButPostProcesses)
{
    // "2.17" instead of "2.17a": a server address and a template setting that
    // names a missing file are in the image, but not taken.
    SettingsImage img = DefaultSettingsImage();
    img.fields[1].s = QStringLiteral("10.0.0.9");
    QByteArray image = WriteSettingsImage(img);
    // The seven-byte block is replaced by a six-byte one, so every later field shifts by one byte.
    image.replace(0, 7,
                  QByteArray("\x05\x04"
                             "2.17",
                             6));
    // EncodeForFile gives the compressed form that LoadSettings expects on disk.
    writeFile(lzss::EncodeForFile(image));

    Settings s;
    s.EditF_Chek = QStringLiteral("missing.fr3"); // as if set before loading
    const LoadSettingsResult r = LoadSettings(s, env);
    EXPECT_EQ(r.state, SettingsFileState::WrongVersion);
    EXPECT_EQ(s.Edit_IPServer, QStringLiteral("127.0.0.1"));
    // The template setting named a missing file, so it was emptied and the hook called once with
    // an empty path; the load rules and hooks run even though no field was read.
    EXPECT_EQ(s.EditF_Chek, QString());
    EXPECT_EQ(receiptTemplates, QStringList{QString()});
    EXPECT_EQ(retentionRuns, 1);
    EXPECT_EQ(panelRuns, 1);
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".unread")));
}

TEST_F(SettingsFiles, ImageEndingInsideTheFieldsLeavesNoHalfReadRecord)
{
    Settings sample = Sample();
    const QByteArray image = EncodeSettingsImage(sample);
    // Cut in the middle of the option block.
    writeFile(lzss::EncodeForFile(image.left(image.size() / 3)));
    Settings s;
    const LoadSettingsResult r = LoadSettings(s, env);
    EXPECT_EQ(r.state, SettingsFileState::FieldsDamaged);
    // Fields are taken all or none: nothing from the readable first third survives, yet the load
    // rules and the .unread copy still happen.
    EXPECT_TRUE(SameFields(s, DefaultsAfterLoading()));
    EXPECT_EQ(retentionRuns, 1);
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".unread")));
}

TEST_F(SettingsFiles, ListEndingEarlyKeepsTheListsBeforeIt)
{
    Settings sample = Sample();
    const QByteArray image = EncodeSettingsImage(sample);
    // Drop the final byte and the last bytes of the one staff entry.
    const QByteArray cut = image.left(image.size() - 1 - 4);
    Settings s;
    const LoadSettingsResult r = LoadSettingsFromImage(cut, s, env);
    EXPECT_EQ(r.state, SettingsFileState::ListsDamaged);
    EXPECT_EQ(s.SpinEdit_NomCheta, 4711);
    EXPECT_EQ(s.NarSkidList.size(), 2);
    EXPECT_EQ(s.CardHolderList.size(), 2);
    // The damaged list is left empty rather than half read, while everything read before it stays.
    EXPECT_TRUE(s.StaffList.isEmpty());
}

TEST_F(SettingsFiles, EveryTruncationLoadsWithoutHarm)
{
    Settings sample = Sample();
    sample.RadioBox_SkidDK = 0; // would fall back when the steps are lost
    const QByteArray image = EncodeSettingsImage(sample);
    // n runs from 0 to the full size, so every cut point, the whole image included, is tried.
    for (qsizetype n = 0; n <= image.size(); ++n) {
        Settings s;
        const LoadSettingsResult r = LoadSettingsFromImage(image.left(n), s, {});
        // Fields count as taken only for Read and ListsDamaged; any other state must leave a
        // record equal to DefaultsAfterLoading with no card holders.
        const bool fieldsTaken = r.state == SettingsFileState::Read || r.state == SettingsFileState::ListsDamaged;
        if (fieldsTaken) {
            EXPECT_TRUE(SameFields(s, sample)) << n;
        } else {
            EXPECT_TRUE(SameFields(s, DefaultsAfterLoading())) << n;
            EXPECT_TRUE(s.CardHolderList.isEmpty()) << n;
        }
    }
}

TEST_F(SettingsFiles, CardHolderPhotoMustExistInThePhotoFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("foto")));
    // Opening for writing creates the empty file, which is all the existence check needs.
    QFile(dir.filePath(QStringLiteral("foto/ok.jpg"))).open(QIODevice::WriteOnly);
    Settings s0;
    for (const char* foto : {"ok.jpg", "gone.jpg", "a.jp", ""}) {
        AListKlSkid k;
        k.Foto = QString::fromLatin1(foto);
        s0.CardHolderList.append(k);
    }
    Settings s;
    LoadSettingsFromImage(EncodeSettingsImage(s0), s, env);
    ASSERT_EQ(s.CardHolderList.size(), 4);
    EXPECT_EQ(s.CardHolderList[0].Foto, QStringLiteral("ok.jpg"));
    // A photo that is not in the foto folder is cleared; an empty name stays empty.
    EXPECT_EQ(s.CardHolderList[1].Foto, QString());
    EXPECT_EQ(s.CardHolderList[2].Foto, QStringLiteral("a.jp")); // four characters: not checked
    EXPECT_EQ(s.CardHolderList[3].Foto, QString());
}

TEST_F(SettingsFiles, ReceiptTemplateIsResolvedInTheDataFolder)
{
    QFile(dir.filePath(QStringLiteral("chek.fr3"))).open(QIODevice::WriteOnly);
    Settings s0;
    s0.EditF_Chek = QStringLiteral("chek.fr3");
    Settings s;
    LoadSettingsFromImage(EncodeSettingsImage(s0), s, env);
    // The bare name stays in the setting but reaches the hook as a path in the data folder.
    EXPECT_EQ(s.EditF_Chek, QStringLiteral("chek.fr3"));
    EXPECT_EQ(receiptTemplates, QStringList{dir.filePath(QStringLiteral("chek.fr3"))});

    // A template that cannot be loaded empties the setting.
    receiptTemplates.clear();
    // This hook fails for any non-empty path, so the setting is emptied and the hook is called a
    // second time with an empty path.
    env.useReceiptTemplate = [this](const QString& p) {
        receiptTemplates.append(p);
        return p.isEmpty();
    };
    Settings t;
    LoadSettingsFromImage(EncodeSettingsImage(s0), t, env);
    EXPECT_EQ(t.EditF_Chek, QString());
    EXPECT_EQ(receiptTemplates.size(), 2);
    EXPECT_EQ(receiptTemplates.last(), QString());
}

TEST_F(SettingsFiles, MissingMusicFolderSwitchesMusicOff)
{
    Settings s0;
    s0.Check_IspFonMuzk = 1;
    s0.Edit_PapFonMuzk = dir.filePath(QStringLiteral("no-such-folder"));
    Settings s;
    LoadSettingsFromImage(EncodeSettingsImage(s0), s, env);
    // The music flag depends on the folder existing; the same record with an existing folder keeps
    // it on.
    EXPECT_EQ(s.Check_IspFonMuzk, 0);
    s0.Edit_PapFonMuzk = dir.path();
    Settings t;
    LoadSettingsFromImage(EncodeSettingsImage(s0), t, env);
    EXPECT_EQ(t.Check_IspFonMuzk, 1);
}

TEST(ResolveFileSetting, Cases)
{
    const QString data = QStringLiteral("/srv/kirvo");
    const struct {
        const char* setting;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"chek.fr3", "/srv/kirvo/chek.fr3"},
        {"/etc/chek.fr3", "/etc/chek.fr3"},
        {"sub/chek.fr3", "sub/chek.fr3"},
        {"C:\\Kirvo\\chek.fr3", "C:\\Kirvo\\chek.fr3"},
        {"D:chek.fr3", "D:chek.fr3"},
    };
    // Blank settings give an empty path; only a bare file name is joined to the data folder, while
    // absolute, folder-relative and drive-letter forms come back unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(ResolveFileSetting(QString::fromLatin1(c.setting), data), QString::fromLatin1(c.expected))
            << c.setting;
    // A data folder ending in a slash gives one separator, not two.
    EXPECT_EQ(ResolveFileSetting(QStringLiteral("a.fr3"), QStringLiteral("/srv/kirvo/")),
              QStringLiteral("/srv/kirvo/a.fr3"));
}

// ---------------------------------------------------------------------------
// The server database at start

class SettingsServer : public SettingsFiles {
protected:
    QByteArray serverImage()
    {
        // DbMode 2 is the server mode these tests need, with database photos on and a relative
        // database file name.
        Settings s0 = Sample();
        s0.DbMode = 2;
        s0.CheckBox_FotoBD = 1;
        s0.Edit_FileBD = QStringLiteral("kirvo.fdb");
        return EncodeSettingsImage(s0);
    }
    // 400 numbered lines make each dialog text show which table entry was used; the scope restores
    // the old table when the fixture is destroyed.
    TextTableScope texts{[] {
        QStringList t;
        for (int i = 0; i < 400; ++i)
            t.append(QStringLiteral("text %1").arg(i));
        return t;
    }()};
};

TEST_F(SettingsServer, OpenConnectionKeepsServerMode)
{
    QString dbFile;
    // The hook sees the record already loaded, server address included, and the database file
    // resolved against the data folder.
    env.openDatabase = [&](const Settings& s, const QString& f) {
        dbFile = f;
        EXPECT_EQ(s.Edit_IPServer, QStringLiteral("сервер-1"));
        return true;
    };
    Settings s;
    const LoadSettingsResult r = LoadSettingsFromImage(serverImage(), s, env);
    EXPECT_FALSE(r.endProgram);
    EXPECT_EQ(s.DbMode, 2);
    EXPECT_EQ(s.CheckBox_FotoBD, 1);
    EXPECT_EQ(dbFile, dir.filePath(QStringLiteral("kirvo.fdb")));
    EXPECT_TRUE(dialogs.shown.isEmpty() && dialogs.asked.isEmpty());
}

TEST_F(SettingsServer, NoConnectionAskedYesGoesOnWithOwnFiles)
{
    // A throwing hook counts as a failed connection.
    env.openDatabase = [](const Settings&, const QString&) -> bool { throw std::runtime_error("refused"); };
    Settings s;
    const LoadSettingsResult r = LoadSettingsFromImage(serverImage(), s, env);
    EXPECT_FALSE(r.endProgram);
    EXPECT_EQ(s.DbMode, 0);
    EXPECT_EQ(s.CheckBox_FotoBD, 0);
    // Text 335 is shown and text 333 asked; the yes answer drops to local mode, turns database
    // photos off and keeps the lists.
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("text 335")});
    EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("text 333")});
    EXPECT_EQ(s.CardHolderList.size(), 2);
    EXPECT_EQ(retentionRuns, 1);
}

TEST_F(SettingsServer, NoConnectionAskedNoEndsTheProgram)
{
    RecordingDialogs no(false);
    env.dialogs = &no;
    Settings s; // no openDatabase hook: the connection is not open
    const LoadSettingsResult r = LoadSettingsFromImage(serverImage(), s, env);
    EXPECT_TRUE(r.endProgram);
    EXPECT_EQ(no.asked.size(), 1);
    // With the answer no, the program ends before the lists are taken or the log retention runs.
    EXPECT_TRUE(s.CardHolderList.isEmpty());
    EXPECT_EQ(retentionRuns, 0);
}

// ---------------------------------------------------------------------------
// SaveSettings

TEST_F(SettingsFiles, SaveThenLoadGivesTheSameRecord)
{
    QStringList order;
    // The catalogue is saved first: the settings file must not exist yet when this hook runs.
    env.saveGameCatalogue = [&](QString*) {
        order.append(QStringLiteral("catalogue"));
        EXPECT_FALSE(QFile::exists(path()));
        return true;
    };
    Settings s = Sample();
    QString err;
    ASSERT_TRUE(SaveSettings(s, env, true, true, &err)) << err.toStdString();
    EXPECT_EQ(order, QStringList{QStringLiteral("catalogue")});
    // Log action 19 and one connection probe follow the save because both flags are true; the file
    // is left unreadable to group and others.
    EXPECT_EQ(logged, QList<int>{19});
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    Settings back;
    EXPECT_EQ(LoadSettings(back, env).state, SettingsFileState::Read);
    QString which;
    EXPECT_TRUE(SameFields(s, back, &which)) << which.toStdString();
    EXPECT_EQ(back.CardHolderList.size(), 2);
}

TEST_F(SettingsFiles, SaveWithoutLogOrProbe)
{
    Settings s;
    // The two flags after env request the log entry and the probe; with both false neither
    // happens.
    ASSERT_TRUE(SaveSettings(s, env, false, false));
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(probes, 0);
}

TEST_F(SettingsFiles, FontHeightBelowTenIsWrittenAsTen)
{
    Settings s;
    s.FontUpper.He = 8;
    s.FontLower.He = 12;
    ASSERT_TRUE(SaveSettings(s, env, false, false));
    // Heights under 10 are raised in the record as well as in the file; 12 is left alone.
    EXPECT_EQ(s.FontUpper.He, 10);
    EXPECT_EQ(s.FontLower.He, 12);
    Settings back;
    LoadSettings(back, env);
    EXPECT_EQ(back.FontUpper.He, 10);
}

TEST_F(SettingsFiles, TargetThatIsAFolderFailsAndSkipsTheLogEntry)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Posl.k17")));
    Settings s = Sample();
    QString err;
    // A folder in the file's place makes the write fail, and the log entry and probe are skipped
    // although both were requested.
    EXPECT_FALSE(SaveSettings(s, env, true, true, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(probes, 0);
}

namespace {

// Makes a folder read-only for this process, root included (through the
// immutable attribute). False when the system does not allow it.
bool MakeReadOnly(const QString& path, bool readOnly)
{
    // Permission bits bind a normal user but not root, so root goes through chattr and the
    // immutable attribute.
    if (geteuid() != 0)
        return QFile::setPermissions(path,
                                     readOnly
                                         ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess p;
    p.start(QStringLiteral("chattr"), {readOnly ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    // Waits up to 5 seconds; a chattr that fails to run or refuses gives false.
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (!readOnly)
        return true;
    // If a file can still be created the attribute did not take, so false makes the test skip
    // rather than run on a writable folder.
    QFile probe(QDir(path).filePath(QStringLiteral("probe")));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        return false;
    }
    return true;
}

} // namespace

TEST_F(SettingsFiles, ReadOnlyFolderKeepsTheOldFileWhole)
{
    Settings s = Sample();
    ASSERT_TRUE(SaveSettings(s, env, false, false));
    if (!MakeReadOnly(dir.path(), true))
        GTEST_SKIP() << "cannot make a folder read-only here";
    Settings changed = Sample();
    changed.Edit_Name_Zavd = QStringLiteral("другое");
    QString err;
    const bool saved = SaveSettings(changed, env, true, false, &err);
    // Made writable again before any check, so the temporary folder can be removed whatever the
    // outcome.
    MakeReadOnly(dir.path(), false);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(changed.Edit_Name_Zavd, QStringLiteral("другое")); // memory keeps its values
    Settings back;
    EXPECT_EQ(LoadSettings(back, env).state, SettingsFileState::Read);
    // The old file still loads with the first values and both card holders.
    EXPECT_EQ(back.Edit_Name_Zavd, Sample().Edit_Name_Zavd);
    EXPECT_EQ(back.CardHolderList.size(), 2);
}

TEST_F(SettingsFiles, FailedCatalogueIsReportedButTheSettingsAreWritten)
{
    env.saveGameCatalogue = [](QString* e) {
        *e = QStringLiteral("Igri.k17: disk full");
        return false;
    };
    Settings s = Sample();
    QString err;
    // The catalogue's error is returned and the call fails, yet the settings file is written and
    // its log entry recorded.
    EXPECT_FALSE(SaveSettings(s, env, true, false, &err));
    EXPECT_EQ(err, QStringLiteral("Igri.k17: disk full"));
    // The settings file was written: its own log entry follows.
    EXPECT_EQ(logged, QList<int>{19});
    Settings back;
    EXPECT_EQ(LoadSettings(back, env).state, SettingsFileState::Read);
    EXPECT_EQ(back.SpinEdit_NomCheta, 4711);
}

// ---------------------------------------------------------------------------
// JSON of the support tool

namespace {

QByteArray SavedFile(Settings s)
{
    QTemporaryDir d;
    SettingsEnv env;
    env.dataFolder = d.path();
    EXPECT_TRUE(SaveSettings(s, env, false, false));
    QFile f(d.filePath(QStringLiteral("Posl.k17")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QByteArray DumpPack(const QByteArray& file, QJsonObject* dumped = nullptr)
{
    QJsonObject o;
    QString err;
    EXPECT_TRUE(DumpSettingsFile(file, o, &err)) << err.toStdString();
    // Through text, as the tool does.
    const QJsonDocument doc = QJsonDocument::fromJson(QJsonDocument(o).toJson());
    if (dumped)
        *dumped = doc.object();
    QByteArray out;
    EXPECT_TRUE(PackSettingsFile(doc.object(), out, &err)) << err.toStdString();
    return out;
}

} // namespace

TEST(SettingsJson, DumpThenPackReproducesTheFile)
{
    const QByteArray withLists = SavedFile(Sample());
    QJsonObject o;
    // Dump then pack must give the identical file, lists and all; the pitch appears as its code 4
    // and the summary counts the three lists.
    EXPECT_EQ(DumpPack(withLists, &o), withLists);
    EXPECT_EQ(o.value(QStringLiteral("Edit_Name_Zavd")).toString(), QStringLiteral("Клуб «Вершина» ✓"));
    EXPECT_EQ(o.value(QStringLiteral("FontUpper.Pi")).toInt(), 4);
    EXPECT_EQ(o.value(QStringLiteral("Reserved249")).toString(), QStringLiteral("2.17a"));
    EXPECT_EQ(o.value(QStringLiteral("CardHolderList")).toArray().size(), 2);
    EXPECT_EQ(o.value(QStringLiteral("_summary")).toString(),
              QStringLiteral("2 card holders, 1 staff, 2 discount steps"));

    // A new record with empty lists must round-trip byte for byte too.
    const QByteArray empty = SavedFile(Settings());
    EXPECT_EQ(DumpPack(empty), empty);
}

TEST(SettingsJson, DoublesJsonCannotCarryGoThroughTheirBits)
{
    Settings s = Sample();
    // NaN, infinity, -0.0, the smallest denormal and 0.1 + 0.2 must come back with their exact
    // bits; -0.0 is dumped as a hex string with only the sign bit set.
    s.Reserved29 = std::numeric_limits<double>::quiet_NaN();
    s.LastResetDate = -0.0;
    s.CardHolderList[0].Avans = std::numeric_limits<double>::infinity();
    s.CardHolderList[0].Summa = 0.1 + 0.2;
    s.CardHolderList[1].SmSkid = std::numeric_limits<double>::denorm_min();
    const QByteArray file = SavedFile(s);
    QJsonObject o;
    EXPECT_EQ(DumpPack(file, &o), file);
    EXPECT_EQ(o.value(QStringLiteral("LastResetDate")).toString(), QStringLiteral("0x8000000000000000"));
}

TEST(SettingsJson, PackOfAnEmptyObjectIsTheDefaultFile)
{
    QByteArray out;
    // An object holding only the summary packs to the default file: the summary is ignored and
    // missing keys take their defaults.
    ASSERT_TRUE(PackSettingsFile(QJsonObject{{QStringLiteral("_summary"), QStringLiteral("ignored")}}, out, nullptr));
    EXPECT_EQ(out, SavedFile(Settings()));
}

TEST(SettingsJson, PackRefusesWhatItCannotStore)
{
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"NoSuchKey": 1})", "NoSuchKey"},
        {R"({"DbMode": 256})", "DbMode"},
        {R"({"DbMode": 1.5})", "DbMode"},
        {R"({"SpinEdit_Portt": "3050"})", "SpinEdit_Portt"},
        {R"({"Edit_IPServer": "12345678901234567890"})", "Edit_IPServer"},
        {R"({"LastResetDate": "0x12"})", "LastResetDate"},
        {R"({"CardHolderList": [{"FIO": "a", "ID": 5}]})", "CardHolderList[0]"},
        {R"({"StaffList": {}})", "StaffList"},
        {R"({"NarSkidList": [{"Skidka": -1}]})", "NarSkidList[0].Skidka"},
    };
    // Each error begins with the path of the refused value, down to the list index and member: an
    // unknown key, 256 or 1.5 for a byte, text for a number, a 20-unit text over its limit, a
    // short hex double, a refused card holder entry, an object where a list belongs and a negative
    // discount.
    for (const auto& c : cases) {
        QByteArray out;
        QString err;
        EXPECT_FALSE(PackSettingsFile(QJsonDocument::fromJson(c.json).object(), out, &err)) << c.json;
        EXPECT_TRUE(err.startsWith(QLatin1String(c.error))) << c.json << " -> " << err.toStdString();
    }
}

TEST(SettingsJson, DumpRefusesDamagedAndForeignFiles)
{
    QJsonObject o;
    QString err;
    // An empty file and a header with nothing valid after it are refused.
    EXPECT_FALSE(DumpSettingsFile(QByteArray(), o, &err));
    EXPECT_FALSE(DumpSettingsFile(QByteArray("LZSS\x10\x00\x00\x00", 8), o, &err));
    QByteArray image = EncodeSettingsImage(*std::make_unique<Settings>());
    // An image cut at 300 bytes unpacks but ends inside the fields, and the error says so.
    EXPECT_FALSE(DumpSettingsFile(lzss::EncodeForFile(image.left(300)), o, &err));
    EXPECT_TRUE(err.contains(QLatin1String("field")));
    // Byte 6 is the last of the seven version bytes, so the version no longer matches.
    image[6] = 'b';
    EXPECT_FALSE(DumpSettingsFile(lzss::EncodeForFile(image), o, &err));
}
