/*
 * Describes, in one ordered table, every value of the binary settings image: its stored type, key
 * name, page letter, role, defaults, optional range, and a getter/setter pair that moves it
 * between a Settings object and a FieldValue. ReadSettingsImage checks the version block and reads
 * the fields in table order through ReadFieldValue. It then reads the discount steps, card holders
 * and staff lists, and finally notes the last byte and any trailing bytes. WriteSettingsImage
 * writes the same sequence back with WriteFieldValue and the list writers. The table and a name
 * index for FindSettingsField are built once, on first use, and shared by all callers.
 */
#include "records/settingsfields.h"

#include "records/recordlayouts.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace kirvo::records {

// Designed column widths (pixels) of the card holder list ListView_DK:
// №, date, name, photo, birthday, address, phone, e-mail, card code,
// discount, advance, sum, sum of discounts, total.
const std::array<int32_t, kListViewDKColumns> kDesignedDKWidths
    = {40, 80, 200, 50, 100, 200, 110, 150, 110, 60, 100, 100, 100, 110};
// ... and of the games list ListView_Igri: check box, name, date added,
// launches, last launch, rating, program file, video file, play time, delay,
// price of time, price of game, paid, note, hot key.
const std::array<int32_t, kListViewIgriColumns> kDesignedIgriWidths
    = {25, 200, 100, 80, 130, 70, 250, 250, 80, 80, 100, 100, 100, 200, 70};

namespace {

// Clamps to the byte range before narrowing, so 300 becomes 255 and -4 becomes 0 rather than
// wrapping around.
uint8_t Sat8(int64_t v)
{
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// Clamps to the int32_t range, so an int64_t such as 3000000000 is kept as 2147483647 instead of
// wrapping.
int32_t Sat32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Builds a FieldValue with only the integer member set; U8 and I32 fields both carry their value
// in i.
FieldValue IntV(int64_t v)
{
    FieldValue r;
    r.i = v;
    return r;
}

// Builds a FieldValue carrying a double in f, the member that F64 fields use.
FieldValue F64V(double v)
{
    FieldValue r;
    r.f = v;
    return r;
}

// Builds a FieldValue carrying text in s, the member that Text fields use.
FieldValue TextV(const QString& v)
{
    FieldValue r;
    r.s = v;
    return r;
}

// Setter of the Fixed descriptors: whatever value is given, the Settings object is left unchanged.
void IgnoreSet(Settings&, const FieldValue&)
{
}

} // namespace

// Getter shared by byte and int32 fields: widens the member to int64_t so both travel in
// FieldValue::i.
#define KV_GET_INT(m) [](const Settings& s) { return IntV(int64_t(s.m)); }
// Byte field with an explicit key; its setter saturates through Sat8, so a FieldValue with i = 300
// stores 255 in the member. Page letter and default come from the caller, and range and step are
// set only through RANGED.
#define U8N(no, m, key, page, def)                                                                                     \
    FieldDesc                                                                                                          \
    {                                                                                                                  \
        no, FieldCode::U8, 0, key, page, FieldRole::Setting, def, 0.0, nullptr, KV_GET_INT(m),                         \
            [](Settings& s, const FieldValue& v) { s.m = Sat8(v.i); }                                                  \
    }
// Byte field keyed by the member expression itself via #m, so U8F(1, DbMode, ...) is named
// "DbMode". Renaming the member therefore changes the key that FindSettingsField matches.
#define U8F(no, m, page, def) U8N(no, m, #m, page, def)
// Int32 counterpart of U8N, with its setter clamping through Sat32. The explicit-key forms are
// used where the stringified member would not be the key; for example, ListView_DK_Widths[0] is
// stored under "ListView_DK.Width0".
#define I32N(no, m, key, page, def)                                                                                    \
    FieldDesc                                                                                                          \
    {                                                                                                                  \
        no, FieldCode::I32, 0, key, page, FieldRole::Setting, def, 0.0, nullptr, KV_GET_INT(m),                        \
            [](Settings& s, const FieldValue& v) { s.m = Sat32(v.i); }                                                 \
    }
// Int32 field keyed by #m; a nested member such as Recorder.FPriority becomes the key
// "Recorder.FPriority".
#define I32F(no, m, page, def) I32N(no, m, #m, page, def)
// Double field keyed by #m: the default goes to the double slot while defInt stays 0, and the
// setter copies f as is, with no clamping.
#define F64F(no, m, page, def)                                                                                         \
    FieldDesc                                                                                                          \
    {                                                                                                                  \
        no, FieldCode::F64, 0, #m, page, FieldRole::Setting, 0, def, nullptr,                                          \
            [](const Settings& s) { return F64V(s.m); }, [](Settings& s, const FieldValue& v) { s.m = v.f; }           \
    }
// Text field keyed by #m, with n as its maximum stored length, which WriteFieldValue passes on to
// ImageWriter::text. def is a UTF-16 literal or nullptr; with nullptr the default text stays a
// default-constructed QString.
#define TEXTF(no, n, m, page, def)                                                                                     \
    FieldDesc                                                                                                          \
    {                                                                                                                  \
        no, FieldCode::Text, n, #m, page, FieldRole::Setting, 0, 0.0, def,                                             \
            [](const Settings& s) { return TextV(s.m); }, [](Settings& s, const FieldValue& v) { s.m = v.s; }          \
    }
// Takes any descriptor and only switches its role to Kept; number, type, key, defaults and
// accessors are unchanged. The immediately called lambda lets the change happen inside the table's
// initializer.
#define KEPT(desc)                                                                                                     \
    [] {                                                                                                               \
        FieldDesc d = desc;                                                                                            \
        d.role = FieldRole::Kept;                                                                                      \
        return d;                                                                                                      \
    }()
// A number field of the pages with its range and step.
#define RANGED(desc, lo, hi, st)                                                                                       \
    [] {                                                                                                               \
        FieldDesc d = desc;                                                                                            \
        d.minValue = lo;                                                                                               \
        d.maxValue = hi;                                                                                               \
        d.step = st;                                                                                                   \
        return d;                                                                                                      \
    }()
// Fixed byte slot named after its number (233 gives "Reserved233") on page '-'. Its getter always
// yields 0 and its setter ignores the value, so no Settings member backs it.
#define FIX_U8(no)                                                                                                     \
    FieldDesc                                                                                                          \
    {                                                                                                                  \
        no, FieldCode::U8, 0, "Reserved" #no, '-', FieldRole::Fixed, 0, 0.0, nullptr,                                  \
            [](const Settings&) { return IntV(0); }, IgnoreSet                                                         \
    }
// The same Fixed slot for an int32 value: the getter gives 0 and the setter is ignored.
#define FIX_I32(no)                                                                                                    \
    FieldDesc                                                                                                          \
    {                                                                                                                  \
        no, FieldCode::I32, 0, "Reserved" #no, '-', FieldRole::Fixed, 0, 0.0, nullptr,                                 \
            [](const Settings&) { return IntV(0); }, IgnoreSet                                                         \
    }
// The same Fixed slot for a double: the getter gives 0.0 and the setter is ignored.
#define FIX_F64(no)                                                                                                    \
    FieldDesc                                                                                                          \
    {                                                                                                                  \
        no, FieldCode::F64, 0, "Reserved" #no, '-', FieldRole::Fixed, 0, 0.0, nullptr,                                 \
            [](const Settings&) { return F64V(0.0); }, IgnoreSet                                                       \
    }
// Fixed text slot whose default and getter both give "2.17a"; with maxLen 0 it is written through
// ImageWriter::textUnlimited.
#define FIX_TEXT(no)                                                                                                   \
    FieldDesc                                                                                                          \
    {                                                                                                                  \
        no, FieldCode::Text, 0, "Reserved" #no, '-', FieldRole::Fixed, 0, 0.0, u"2.17a",                               \
            [](const Settings&) { return TextV(QStringLiteral("2.17a")); }, IgnoreSet                                  \
    }
// A TFon record, fields first..first+6: Ch, Co, He, Na, Pi, Si, St.
#define FONT(first, f, key)                                                                                            \
    U8N(first, f.Ch, key ".Ch", 'K', 0), I32N(first + 1, f.Co, key ".Co", 'K', 0),                                     \
        I32N(first + 2, f.He, key ".He", 'K', 14),                                                                     \
        FieldDesc{first + 3,                                                                                           \
                  FieldCode::Text,                                                                                     \
                  70,                                                                                                  \
                  key ".Na",                                                                                           \
                  'K',                                                                                                 \
                  FieldRole::Setting,                                                                                  \
                  0,                                                                                                   \
                  0.0,                                                                                                 \
                  nullptr,                                                                                             \
                  [](const Settings& s) { return TextV(s.f.Na); },                                                     \
                  [](Settings& s, const FieldValue& v) { s.f.Na = v.s; }},                                             \
        FieldDesc{first + 4,                                                                                           \
                  FieldCode::U8,                                                                                       \
                  0,                                                                                                   \
                  key ".Pi",                                                                                           \
                  'K',                                                                                                 \
                  FieldRole::Setting,                                                                                  \
                  1,                                                                                                   \
                  0.0,                                                                                                 \
                  nullptr,                                                                                             \
                  [](const Settings& s) { return IntV(PitchCode(s.f.Pi)); },                                           \
                  [](Settings& s, const FieldValue& v) { s.f.Pi = PitchFromCode(Sat8(v.i)); }},                        \
        I32N(first + 5, f.Si, key ".Si", 'K', 0), FieldDesc                                                            \
    {                                                                                                                  \
        first + 6, FieldCode::U8, 0, key ".St", 'K', FieldRole::Setting, 0, 0.0, nullptr,                              \
            [](const Settings& s) { return IntV(StyleCode(s.f.St)); },                                                 \
            [](Settings& s, const FieldValue& v) { s.f.St = StyleFromCode(Sat8(v.i)); }                                \
    }

// Returns the single descriptor table, built on the first call as a function-local static; the
// returned reference stays valid for the program's lifetime.
const std::array<FieldDesc, kSettingsFieldCount>& SettingsFields()
{
    // Entry order is the stored order: ReadSettingsImage and WriteSettingsImage walk this array by
    // index, so moving, inserting or deleting an entry shifts every later value in existing
    // images. Numbers here run upward one by one. FONT expands to seven entries, so FONT(51, ...)
    // covers 51 to 57 and the next entry starts at 58. No read or write step here applies minValue
    // or maxValue; stored values are clamped only to their type.
    static const std::array<FieldDesc, kSettingsFieldCount> table = {{
        U8F(1, DbMode, 'B', 0),
        TEXTF(2, 20, Edit_IPServer, 'B', u"127.0.0.1"),
        RANGED(I32F(3, SpinEdit_Portt, 'B', 3050), 0, 99999, 1),
        TEXTF(4, 300, Edit_FileBD, 'B', nullptr),
        I32F(5, CurrentEstablishmentID, 'B', 1),
        U8F(6, CheckBox_DiapVrem, 'A', 1),
        RANGED(U8F(7, SpinEdit_NachRab, 'O', 10), 0, 23, 1),
        RANGED(U8F(8, SpinEdit_KonRab, 'O', 23), 0, 23, 1),
        U8F(9, RadioBox_PoluSoob, 'B', 1),
        FieldDesc{10, FieldCode::Text, 50, "Reserved10", '-', FieldRole::Fixed, 0, 0.0, nullptr,
                  [](const Settings&) { return FieldValue{}; }, IgnoreSet},
        TEXTF(11, 150, Edit_Name_Firm, 'O', nullptr),
        TEXTF(12, 150, Edit_Name_Zavd, 'O', nullptr),
        TEXTF(13, 150, Edit_INN_Zavd, 'O', nullptr),
        TEXTF(14, 150, Edit_Adr_Zavd, 'O', nullptr),
        TEXTF(15, 150, Edit31, 'O', u"Директор"),
        TEXTF(16, 150, Edit32, 'O', u"Иванов И.И."),
        TEXTF(17, 150, Edit33, 'O', u"Администратор"),
        TEXTF(18, 150, Edit34, 'O', u"Петров П.П."),
        TEXTF(19, 150, Edit35, 'O', u"Бухгалтер"),
        TEXTF(20, 150, Edit36, 'O', u"Сидоров С.С."),
        U8F(21, IspolZvuk, 'O', 1),
        U8F(22, PokazHint, 'O', 1),
        U8F(23, CheckBox_PokPedpr, 'O', 1),
        U8F(24, RadioBox_Okrug, 'O', 1),
        U8F(25, CheckBox_ParolZapIgr, 'A', 0),
        U8F(26, CheckBox_IstorZakz, 'A', 1),
        RANGED(I32F(27, SpinEdit_IstorZakz, 'A', 60), 1, 180, 1),
        TEXTF(28, 300, EditF_Chek, 'C', nullptr),
        KEPT(F64F(29, Reserved29, '-', 0.0)),
        U8F(30, CheckBox_IspDK, 'D', 0),
        U8F(31, CheckBox_AutEntrDK, 'D', 1),
        U8F(32, CheckBox_PokDanDK, 'D', 1),
        U8F(33, CheckBox_ZakrDanDK, 'D', 1),
        // Seconds to 600 would not fit the one byte stored: the page stops at
        // 255 so that what is shown is what is kept.
        RANGED(U8F(34, SpinEdit_ZakrDanSekDK, 'D', 5), 1, 255, 1),
        U8F(35, RadioBox_SkidDK, 'D', 0),
        U8F(36, CheckBox_SbosAutoNarDK, 'D', 0),
        U8F(37, RadioBox_SbosNarDK, 'D', 0),
        F64F(38, LastResetDate, '-', 0.0),
        U8F(39, CheckBox_IspPaswPK, 'A', 0),
        U8F(40, CheckBox_FotoBD, 'B', 0),
        U8F(41, CheckBox_EdinBDDK, 'D', 0),
        U8F(42, CheckBox_PetDanDK, 'C', 1),
        U8F(43, CheckBox_ZaprVdDK, 'D', 0),
        U8F(44, CheckBox_ParolZakProg, 'A', 0),
        U8F(45, CheckBox_ParolZakDen, 'A', 0),
        TEXTF(46, 30, Password_ParolZapIgr, 'A', nullptr),
        TEXTF(47, 30, Password_ParolZakProg, 'A', nullptr),
        TEXTF(48, 30, Password_ParolZakDen, 'A', nullptr),
        U8F(49, CheckBox_IsPanelUprvl, 'O', 1),
        U8F(50, ToolBarRolledUp, '-', 0),
        FONT(51, FontUpper, "FontUpper"),
        FONT(58, FontLower, "FontLower"),
        U8F(65, CheckBox_IspSensor, 'K', 0),
        U8F(66, CheckBox_Kursor, 'K', 0),
        RANGED(U8F(67, SpinEdit_ProzKl, 'K', 100), 20, 100, 1),
        U8F(68, LanguageIndex, 'O', 0),
        TEXTF(69, 300, Edit_lang, 'O', nullptr),
        U8F(70, CheckBox_PokPriv, 'O', 1),
        U8F(71, WorkMode, '-', 1),
        I32N(72, ListView_DK_Widths[0], "ListView_DK.Width0", 'D', kDesignedDKWidths[0]),
        I32N(73, ListView_DK_Widths[1], "ListView_DK.Width1", 'D', kDesignedDKWidths[1]),
        I32N(74, ListView_DK_Widths[2], "ListView_DK.Width2", 'D', kDesignedDKWidths[2]),
        I32N(75, ListView_DK_Widths[3], "ListView_DK.Width3", 'D', kDesignedDKWidths[3]),
        I32N(76, ListView_DK_Widths[4], "ListView_DK.Width4", 'D', kDesignedDKWidths[4]),
        I32N(77, ListView_DK_Widths[5], "ListView_DK.Width5", 'D', kDesignedDKWidths[5]),
        I32N(78, ListView_DK_Widths[6], "ListView_DK.Width6", 'D', kDesignedDKWidths[6]),
        I32N(79, ListView_DK_Widths[7], "ListView_DK.Width7", 'D', kDesignedDKWidths[7]),
        I32N(80, ListView_DK_Widths[8], "ListView_DK.Width8", 'D', kDesignedDKWidths[8]),
        I32N(81, ListView_DK_Widths[9], "ListView_DK.Width9", 'D', kDesignedDKWidths[9]),
        I32N(82, ListView_DK_Widths[10], "ListView_DK.Width10", 'D', kDesignedDKWidths[10]),
        I32N(83, ListView_DK_Widths[11], "ListView_DK.Width11", 'D', kDesignedDKWidths[11]),
        I32N(84, ListView_DK_Widths[12], "ListView_DK.Width12", 'D', kDesignedDKWidths[12]),
        I32N(85, ListView_DK_Widths[13], "ListView_DK.Width13", 'D', kDesignedDKWidths[13]),
        I32N(86, MainWindowBounds.Left, "MainWindowBounds.Left", '-', 40),
        I32N(87, MainWindowBounds.Top, "MainWindowBounds.Top", '-', 40),
        I32N(88, MainWindowBounds.Height, "MainWindowBounds.Height", '-', 708),
        I32N(89, MainWindowBounds.Width, "MainWindowBounds.Width", '-', 900),
        KEPT(I32F(90, Reserved90, '-', 0)),
        U8F(91, Print_N, '-', 1),
        U8F(92, CheckBox_Dob_DE, 'C', 0),
        TEXTF(93, 25, Edit_Dob_DES, 'C', nullptr),
        RANGED(I32F(94, SpinEdit_KolCopChek, 'C', 1), 0, 100, 1),
        RANGED(I32F(95, SpinEdit_NomCheta, 'C', 1), 1, 999999, 1),
        U8F(96, CheckBox_NNomChetaB, 'C', 0),
        RANGED(I32F(97, SpinEdit_NNomCheta, 'C', 1), 1, 999999, 1),
        I32F(98, SkinIndex, '-', 80),
        U8F(99, CheckBox_ParolN, 'A', 0),
        U8F(100, CheckBox_ParolZ, 'A', 0),
        I32F(101, FontComboBox_ShriftOtch, 'A', -1),
        TEXTF(102, 30, PasEdit_ParolN, 'A', nullptr),
        TEXTF(103, 30, PasEdit_ParolZ, 'A', nullptr),
        TEXTF(104, 300, Edit_FotoPriv, 'O', nullptr),
        U8F(105, CheckBox_VestiLog, 'A', 1),
        U8F(106, CheckBox_LogSvoi, 'A', 1),
        TEXTF(107, 250, ReportPrinter, 'A', nullptr),
        U8F(108, CheckBox_OtprOtchMail, 'A', 0),
        RANGED(I32F(109, SpinEdit_VestiLogD, 'A', 30), 1, 60, 1),
        U8F(110, CheckRadio_DatPoslProfIsp, 'O', 1),
        U8F(111, CheckBox_ZaprZakPustKas, 'A', 1),
        U8F(112, CheckBox_ZaprRabProg, 'B', 0),
        U8F(113, CheckBox_IspSposOpl, 'K', 1),
        TEXTF(114, 250, ReceiptPrinter, 'C', nullptr),
        U8F(115, CheckBox_IspAutoVvodDK, 'D', 0),
        U8F(116, CheckBox_EkranKL, 'K', 0),
        I32N(117, KeyboardWindowBounds.Top, "KeyboardWindowBounds.Top", '-', 40),
        I32N(118, KeyboardWindowBounds.Left, "KeyboardWindowBounds.Left", '-', 40),
        I32N(119, KeyboardWindowBounds.Height, "KeyboardWindowBounds.Height", '-', 300),
        I32N(120, KeyboardWindowBounds.Width, "KeyboardWindowBounds.Width", '-', 600),
        KEPT(U8F(121, Reserved121, '-', 0)),
        KEPT(I32F(122, Reserved122, '-', 100)),
        U8F(123, CheckBox_VestiFotoLog, 'A', 0),
        U8F(124, RadioBox_FotoLog, 'A', 0),
        RANGED(U8F(125, SpinEdit_FotoLogTimer, 'A', 5), 2, 60, 1),
        U8F(126, RadioBox_ZK, 'A', 1),
        RANGED(I32F(127, TrackEdit_FotoLogChustv, 'A', 1500), 100, 10000, 100),
        TEXTF(128, 150, FotoLogCamera, 'A', nullptr),
        TEXTF(129, 300, Edit_FotoLogMesto, 'A', nullptr),
        TEXTF(130, 300, EditF_ZK, 'A', nullptr),
        KEPT(U8F(131, Reserved131, '-', 0)),
        I32N(132, ListView_Igri_Widths[0], "ListView_Igri.Width0", '-', kDesignedIgriWidths[0]),
        I32N(133, ListView_Igri_Widths[1], "ListView_Igri.Width1", '-', kDesignedIgriWidths[1]),
        I32N(134, ListView_Igri_Widths[2], "ListView_Igri.Width2", '-', kDesignedIgriWidths[2]),
        I32N(135, ListView_Igri_Widths[3], "ListView_Igri.Width3", '-', kDesignedIgriWidths[3]),
        I32N(136, ListView_Igri_Widths[4], "ListView_Igri.Width4", '-', kDesignedIgriWidths[4]),
        I32N(137, ListView_Igri_Widths[5], "ListView_Igri.Width5", '-', kDesignedIgriWidths[5]),
        I32N(138, ListView_Igri_Widths[6], "ListView_Igri.Width6", '-', kDesignedIgriWidths[6]),
        I32N(139, ListView_Igri_Widths[7], "ListView_Igri.Width7", '-', kDesignedIgriWidths[7]),
        I32N(140, ListView_Igri_Widths[8], "ListView_Igri.Width8", '-', kDesignedIgriWidths[8]),
        I32N(141, ListView_Igri_Widths[9], "ListView_Igri.Width9", '-', kDesignedIgriWidths[9]),
        I32N(142, ListView_Igri_Widths[10], "ListView_Igri.Width10", '-', kDesignedIgriWidths[10]),
        I32N(143, ListView_Igri_Widths[11], "ListView_Igri.Width11", '-', kDesignedIgriWidths[11]),
        I32N(144, ListView_Igri_Widths[12], "ListView_Igri.Width12", '-', kDesignedIgriWidths[12]),
        I32N(145, ListView_Igri_Widths[13], "ListView_Igri.Width13", '-', kDesignedIgriWidths[13]),
        I32N(146, ListView_Igri_Widths[14], "ListView_Igri.Width14", '-', kDesignedIgriWidths[14]),
        U8F(147, Check_UvelSkidDRB, 'K', 1),
        RANGED(U8F(148, SpinEdit_UvelSkidDRI, 'K', 10), 1, 100, 1),
        U8F(149, Check_IspFisReg, 'C', 0),
        U8F(150, CheckBox_PoslNadpB, 'C', 1),
        TEXTF(151, 100, Edit_PoslNadp, 'C', u"Приходите к нам ещё"),
        U8F(152, Check_IspRFID, 'D', 0),
        U8F(153, Check_OtprEmailVV, 'D', 0),
        U8F(154, Check_IspPayCARD, 'K', 0),
        RANGED(I32F(155, SpinEdit_PNPort, 'O', 465), 0, 99999, 1),
        TEXTF(156, 100, Edit_PNLogin, 'O', nullptr),
        TEXTF(157, 100, PasswordEdit_PNParol, 'O', nullptr),
        TEXTF(158, 100, Edit_PNEmail, 'O', nullptr),
        TEXTF(159, 100, Edit_PNHost, 'O', nullptr),
        TEXTF(160, 5, Edit_KodVal, 'K', u"643"),
        U8F(161, Check_PokSrokuUprav, 'K', 1),
        I32N(162, ButtonLabel_ItogSrokHeight, "ButtonLabel_ItogSrok.Height", '-', 50),
        U8F(163, Radio_VibFisReg, 'C', 0),
        U8F(164, Check_NNomChetaZK, 'C', 0),
        U8F(165, CheckBox_RazrIzyt_Deneg, 'A', 1),
        U8F(166, Check_Kol_SchetB, 'C', 0),
        RANGED(U8F(167, SpinEdit_Kol_Schet, 'C', 6), 2, 9, 1),
        U8F(168, Panel_IspDanAdm, 'A', 0),
        U8F(169, Check_AutVihRP, 'A', 1),
        RANGED(I32F(170, SpinEdit_AutVihRPI, 'A', 60), 10, 600, 1),
        RANGED(I32F(171, Spin_HeVDvt, 'K', 50), 0, 300, 1),
        RANGED(I32F(172, Spin_HeVDnt, 'K', 50), 0, 150, 1),
        RANGED(U8F(173, Spin_KolVDpoGor, 'K', 2), 1, 10, 1),
        RANGED(U8F(174, Spin_KolVDpoVert, 'K', 2), 1, 10, 1),
        U8F(175, Radio_MetodOtbrVD, 'K', 0),
        U8F(176, Radio_ProizvOpl, 'K', 2),
        I32F(177, Color_FonVDv, 'K', 16776960),
        I32F(178, Color_FonVDn, 'K', 65535),
        U8F(179, Check_AutoLisIgr, 'K', 0),
        RANGED(I32F(180, Spin_AutoLisIgrI, 'K', 30), 20, 600, 1),
        RANGED(I32F(181, Spin_RasOknVD, 'K', 30), 0, 300, 1),
        U8F(182, Check_OtklFunKlWin, 'K', 0),
        U8F(183, Check_NeOtbrPanPusk, 'K', 0),
        U8F(184, Check_IspFonMuzk, 'K', 0),
        TEXTF(185, 300, Edit_PapFonMuzk, 'K', nullptr),
        U8F(186, Check_IgrpoDK, 'K', 0),
        U8F(187, Check_ZapIgrMenAvans, 'K', 0),
        U8F(188, Check_AutRasVesEkran, 'O', 0),
        U8F(189, Check_AutoZagr, 'O', 0),
        U8F(190, Check_KolDnNew, 'K', 1),
        RANGED(I32F(191, Spin_KolDnNewI, 'K', 30), 3, 180, 1),
        U8F(192, Check_KolHit, 'K', 1),
        RANGED(I32F(193, Spin_KolHitI, 'K', 3), 1, 10, 1),
        U8F(194, Radio_AutoLisIgrN, 'K', 0),
        TEXTF(195, 100, Edit_OtprMail, 'A', nullptr),
        U8F(196, Check_OtprMailZP, 'A', 0),
        U8F(197, Check_OtprMailZI, 'A', 0),
        U8F(198, Check_ProizZV, 'K', 0),
        TEXTF(199, 300, Edit_ProizZVs, 'K', u"C:\\"),
        I32F(200, Recorder.FPriority, '-', 3),
        I32F(201, Recorder.FFilterCopy, '-', 0),
        U8F(202, Recorder.FRecompressAVIAfterCapture, '-', 0),
        U8F(203, Recorder.FRecordCursor, '-', 0),
        I32F(204, Recorder.FSelectedCompressor, '-', -1),
        I32F(205, Recorder.FCompressionQuality, '-', 9000),
        I32F(206, Recorder.FKeyFramesEvery, '-', 8),
        U8F(207, Recorder.FAudioRecord, '-', 0),
        I32F(208, Recorder.FAudioFormatsDefaultItemIndex, '-', 2),
        I32F(209, Recorder.AudioInputIndex, '-', -1),
        I32F(210, Recorder.AudioInputVolume, '-', -1),
        I32F(211, Recorder.FmspFRecord, '-', 100),
        I32F(212, Recorder.FPlaybackFPS, '-', 10),
        U8F(213, Check_IspFonIzobr, 'K', 1),
        TEXTF(214, 300, Edit_IspFonIzobrS, 'K', u"fon.jpg"),
        U8F(215, Check_IspFonIzobrR, 'K', 1),
        U8F(216, Check_IspFonIzobrM, 'K', 0),
        U8F(217, Check_ZapReklVideo, 'K', 0),
        RANGED(I32F(218, Spin_ZapReklVideoI, 'K', 120), 30, 600, 1),
        TEXTF(219, 300, Edit_ZapReklVideoS, 'K', nullptr),
        U8F(220, Check_OkontPV, 'K', 1),
        U8F(221, Check_DelatZKpriViklPC, 'A', 0),
        U8F(222, Check_RabAntiKafe, 'B', 0),
        FIX_F64(223),
        FIX_F64(224),
        FIX_F64(225),
        FIX_F64(226),
        FIX_F64(227),
        FIX_F64(228),
        FIX_F64(229),
        FIX_F64(230),
        FIX_F64(231),
        FIX_F64(232),
        FIX_U8(233),
        FIX_U8(234),
        FIX_U8(235),
        FIX_U8(236),
        FIX_U8(237),
        FIX_U8(238),
        FIX_U8(239),
        FIX_U8(240),
        FIX_U8(241),
        FIX_I32(242),
        FIX_I32(243),
        FIX_I32(244),
        FIX_I32(245),
        FIX_I32(246),
        FIX_I32(247),
        FIX_I32(248),
        FIX_TEXT(249),
        FIX_TEXT(250),
        FIX_TEXT(251),
        FIX_TEXT(252),
        FIX_TEXT(253),
        FIX_TEXT(254),
    }};
    return table;
}

#undef KV_GET_INT
#undef U8N
#undef U8F
#undef I32N
#undef I32F
#undef F64F
#undef TEXTF
#undef KEPT
#undef FIX_U8
#undef FIX_I32
#undef FIX_F64
#undef FIX_TEXT
#undef FONT

// Builds a FieldValue holding all three defaults at once. For a byte field with default 5, the
// result has i = 5, f = 0.0 and empty text; callers read the member that matches code.
FieldValue FieldDesc::defaultValue() const
{
    FieldValue v;
    v.i = defInt;
    v.f = defF64;
    // A null defText leaves s default-constructed; a non-null one is read up to its terminating
    // zero, as the table's u"..." literals provide.
    if (defText)
        v.s = QString::fromUtf16(defText);
    return v;
}

// Looks a descriptor up by its exact, case-sensitive key and returns nullptr when no entry has
// that name.
const FieldDesc* FindSettingsField(const QString& name)
{
    // The name-to-index hash is filled once, on the first lookup, from the table's Latin-1 names;
    // if two entries shared a name, insert would keep the later index.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& t = SettingsFields();
        for (int i = 0; i < int(t.size()); ++i)
            h.insert(QString::fromLatin1(t[i].name), i);
        return h;
    }();
    const auto it = index.constFind(name);
    // The pointer refers into the static table, so it stays valid and is never freed by the
    // caller.
    return it == index.cend() ? nullptr : &SettingsFields()[*it];
}

// Reads one stored value in the form named by the descriptor's code, filling only the matching
// member of the result. A short read is not checked here; ReadSettingsImage tests r.ok() after
// each call.
FieldValue ReadFieldValue(ImageReader& r, const FieldDesc& d)
{
    FieldValue v;
    switch (d.code) {
    case FieldCode::U8: v.i = r.u8(); break;
    case FieldCode::I32: v.i = r.i32(); break;
    case FieldCode::F64: v.f = r.f64(); break;
    case FieldCode::Text: v.s = r.text(); break;
    }
    return v;
}

// Writes one value in its stored form, first clamping integers to the stored width.
void WriteFieldValue(ImageWriter& w, const FieldDesc& d, FieldValue& v)
{
    switch (d.code) {
    // A byte field holding 300 is written as 255, and -1 as 0; Sat32 does the same at the int32
    // bounds.
    case FieldCode::U8: w.u8(Sat8(v.i)); break;
    case FieldCode::I32: w.i32(Sat32(v.i)); break;
    case FieldCode::F64: w.f64(v.f); break;
    case FieldCode::Text:
        // In this table, maxLen is 0 only for the Fixed "2.17a" slots; every other text field
        // passes its length to ImageWriter::text.
        if (d.maxLen > 0)
            w.text(v.s, d.maxLen);
        else
            w.textUnlimited(v.s);
        break;
    }
}

// Smallest stored entries: used to refuse counts that cannot fit.
static constexpr qsizetype kNarSkidMinBytes = MinStoredBytes(kNarSkidFields);
static constexpr qsizetype kCardHolderMinBytes = MinStoredBytes(kCardHolderFields);
static constexpr qsizetype kStaffMinBytes = MinStoredBytes(kStaffFields);
// Stops the build if a layout change alters the smallest entry size of any of the three lists: 9
// bytes per discount step, 57 per card holder, 8 per staff entry.
static_assert(kNarSkidMinBytes == 9 && kCardHolderMinBytes == 57 && kStaffMinBytes == 8);

// A list of the settings file: taken over only when it was read whole.
template <class T, size_t N>
static bool ReadList(ImageReader& r, QList<T>& out, const RecordField<T> (&fields)[N], qsizetype minBytes)
{
    // The count is read together with the smallest entry size, so a count too large for the
    // remaining bytes can be refused before reserve sizes the list from it.
    const qsizetype n = r.count(minBytes);
    QList<T> list;
    list.reserve(n);
    // Stops at the first failed read; entries go into a local list so that out keeps its old
    // contents whenever the read fails part-way.
    for (qsizetype i = 0; i < n && r.ok(); ++i) {
        T e;
        ReadFields(r, e, fields);
        list.append(std::move(e));
    }
    if (!r.ok())
        return false;
    // Only a list read to its last entry replaces the caller's list.
    out = std::move(list);
    return true;
}

// Writes the entry count followed by each entry laid out by fields, which is exactly the shape
// ReadList expects. The list is taken by non-const reference because WriteFields receives each
// entry as T&.
template <class T, size_t N> static void WriteList(ImageWriter& w, QList<T>& list, const RecordField<T> (&fields)[N])
{
    w.count(list.size());
    for (T& e : list)
        WriteFields(w, e, fields);
}

// Discount steps use their own field layout and a 9-byte smallest entry.
bool ReadNarSkidList(ImageReader& r, QList<AListNarSkid>& out)
{
    return ReadList(r, out, kNarSkidFields, kNarSkidMinBytes);
}

// Card holders use their field layout and a 57-byte smallest entry.
bool ReadCardHolderList(ImageReader& r, QList<AListKlSkid>& out)
{
    return ReadList(r, out, kCardHolderFields, kCardHolderMinBytes);
}

// Staff entries use their field layout and an 8-byte smallest entry.
bool ReadStaffList(ImageReader& r, QList<AListAdm>& out)
{
    return ReadList(r, out, kStaffFields, kStaffMinBytes);
}

// The parameter is const but WriteList needs a mutable list, so the entries are written from a
// local copy and the caller's list is left as it was.
void WriteNarSkidList(ImageWriter& w, const QList<AListNarSkid>& list)
{
    QList<AListNarSkid> copy = list; // nothing of it is cut
    WriteList(w, copy, kNarSkidFields);
}

// Unlike the discount steps, the caller's card holder list goes to WriteList by reference, so
// WriteFields is handed the caller's own entries.
void WriteCardHolderList(ImageWriter& w, QList<AListKlSkid>& list)
{
    WriteList(w, list, kCardHolderFields);
}

// As with card holders, the caller's staff list is passed on by reference, not copied.
void WriteStaffList(ImageWriter& w, QList<AListAdm>& list)
{
    WriteList(w, list, kStaffFields);
}

// Sums a byte figure that sizes the ImageWriter in WriteSettingsImage: a flat 50000, 20 per
// discount step, and for each card holder and staff entry a base plus 4 per character of its text
// members.
qsizetype EstimateSettingsImageSize(const QList<AListNarSkid>& n, const QList<AListKlSkid>& k, const QList<AListAdm>& a)
{
    // With empty lists the result is exactly 50000.
    qsizetype size = 50000 + 20 * n.size();
    for (const AListKlSkid& e : k)
        size += 65 + 4 * (e.FIO.size() + e.Adres.size() + e.Foto.size() + e.Tel.size() + e.Email.size() + e.Kod.size());
    for (const AListAdm& e : a)
        size += 10 + 4 * (e.Naim.size() + e.Parol.size());
    return size;
}

// Gives an image whose every field holds its descriptor's default value; the three lists,
// finalByte and trailingBytes are left as SettingsImage constructs them.
SettingsImage DefaultSettingsImage()
{
    SettingsImage img;
    const auto& t = SettingsFields();
    for (int i = 0; i < kSettingsFieldCount; ++i)
        img.fields[i] = t[i].defaultValue();
    return img;
}

// Parses a whole settings image into out. It returns true on success; on failure it returns false,
// puts a reason in *error when error is given, and leaves out untouched.
bool ReadSettingsImage(const QByteArray& image, SettingsImage& out, QString* error)
{
    // Stores the reason only when the caller asked for it and always yields false, so each failing
    // step can simply return its result.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    ImageReader r(image);
    // The version block is checked before anything else, and an image whose version text differs
    // is refused outright.
    if (!r.versionBlock())
        return fail(QStringLiteral("version text is not 2.17a"));
    SettingsImage img;
    const auto& t = SettingsFields();
    // Fields are read in table order; the first short read stops the parse and names the field,
    // for example "the image ends inside field 51 (FontUpper.Ch)".
    for (int i = 0; i < kSettingsFieldCount; ++i) {
        img.fields[i] = ReadFieldValue(r, t[i]);
        if (!r.ok())
            return fail(
                QStringLiteral("the image ends inside field %1 (%2)").arg(t[i].number).arg(QLatin1String(t[i].name)));
    }
    // The three lists follow the fields in this fixed order: discount steps, card holders, staff.
    // WriteSettingsImage writes them in the same order.
    if (!ReadNarSkidList(r, img.narSkid))
        return fail(QStringLiteral("the image ends inside the discount steps"));
    if (!ReadCardHolderList(r, img.cardHolders))
        return fail(QStringLiteral("the image ends inside the card holders"));
    if (!ReadStaffList(r, img.staff))
        return fail(QStringLiteral("the image ends inside the staff list"));
    // After the lists, one more byte is kept as finalByte, or -1 if the image ends exactly there;
    // trailingBytes counts whatever still follows. An image with a single byte left after the
    // staff list gives finalByte equal to that byte and trailingBytes 0.
    img.finalByte = r.atEnd() ? -1 : int(r.u8());
    img.trailingBytes = r.remaining();
    // out is assigned only here, after every step has succeeded.
    out = std::move(img);
    return true;
}

// Serializes img in the layout ReadSettingsImage parses: version block, fields in table order, the
// three lists, then one closing byte.
QByteArray WriteSettingsImage(SettingsImage& img)
{
    ImageWriter w(EstimateSettingsImageSize(img.narSkid, img.cardHolders, img.staff));
    w.versionBlock();
    const auto& t = SettingsFields();
    // Fields are written from img.fields, not through the descriptors' getters, so Fixed slots
    // keep whatever value img holds, clamped only to their stored type.
    for (int i = 0; i < kSettingsFieldCount; ++i)
        WriteFieldValue(w, t[i], img.fields[i]);
    WriteNarSkidList(w, img.narSkid);
    WriteCardHolderList(w, img.cardHolders);
    WriteStaffList(w, img.staff);
    // The closing byte is always 6. img.finalByte and img.trailingBytes are not written, so any
    // bytes that followed the lists in a read image are not carried over.
    w.u8(6);
    return w.take();
}

} // namespace kirvo::records
