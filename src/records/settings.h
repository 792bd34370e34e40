#pragma once
// The program-wide settings record, its three lists and the settings file
// Posl.k17 in the data folder.
//
// Every stored option is described once in the field table of
// settingsfields.h (number, code, name, default, page, accessor); reading,
// writing, the defaults and the JSON of the support tool all go through it.
// The members below carry the names of the controls that set them.
#include "records/recordfile.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace kirvo {
class Dialogs;
}

namespace kirvo::records {

// The stored description of a font (TFon). The file codes the pitch as
// 1 default, 2 variable, 4 fixed and the style as bits 1 bold, 2 italic,
// 4 underline, 8 strike-out.
enum class FontPitch : uint8_t { Default, Variable, Fixed };
enum class FontStyle : uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
using FontStyles = QFlags<FontStyle>;

struct TFon {
    uint8_t Ch = 0;  // character set
    int32_t Co = 0;  // colour
    int32_t He = 14; // height
    QString Na;      // face name
    FontPitch Pi = FontPitch::Default;
    int32_t Si = 0; // size in points
    FontStyles St;
};

uint8_t PitchCode(FontPitch p);
// 2 variable, 4 fixed, anything else default.
FontPitch PitchFromCode(uint8_t code);
uint8_t StyleCode(FontStyles st);
// The four low bits; a value above 15 gives the empty set.
FontStyles StyleFromCode(uint8_t code);

// A row of the progressive discount table. Only Summa and Skidka are stored.
struct AListNarSkid {
    int32_t N = 0;      // always 0
    double Summa = 0;   // threshold sum
    uint8_t Skidka = 0; // discount percent
    uint8_t Izm = 0;    // changed mark
};

// A card holder. ID and Izm are not stored.
struct AListKlSkid {
    int32_t ID = 0;     // record ID of the server's KLSKID row; not stored
    double DatS = 0;    // when the holder was registered
    QString FIO;        // name, 149 characters stored
    QString Adres;      // address, 199
    QString Foto;       // photo file name in the photo folder, 299
    QString Tel;        // phone, 49
    QString Email;      // e-mail address, 99
    QString Kod;        // card code (digits), 49
    double Avans = 0;   // advance or bonus balance, never negative
    uint8_t Skidka = 0; // discount percent, 0 to 100
    double SmSkid = 0;  // sum of all discounts granted
    int32_t DR = 0;     // birthday as a day number, 0 when not given
    double Summa = 0;   // progressive discount counter: paid since the last reset
    double UtogSm = 0;  // total paid with the card
    bool Izm = false;   // changed since the register was read; not stored
};

// A staff member. Izm is not stored.
struct AListAdm {
    int32_t ID = 0;   // 0 for staff entered at this station
    QString Naim;     // name, unique whatever the letter case; 119 characters stored
    QString Parol;    // password, digits only, unique; 49 characters stored
    bool Izm = false; // changed since read; not stored
};

struct WindowBounds {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Height = 0;
    int32_t Width = 0;
};

// Options of the screen recorder (fields 200 to 212).
struct RecorderOptions {
    int32_t FPriority = 0;
    int32_t FFilterCopy = 0;
    uint8_t FRecompressAVIAfterCapture = 0;
    uint8_t FRecordCursor = 0;
    int32_t FSelectedCompressor = 0;
    int32_t FCompressionQuality = 0;
    int32_t FKeyFramesEvery = 0;
    uint8_t FAudioRecord = 0;
    int32_t FAudioFormatsDefaultItemIndex = 0;
    int32_t AudioInputIndex = 0;
    int32_t AudioInputVolume = 0;
    int32_t FmspFRecord = 0;
    int32_t FPlaybackFPS = 0;
};

inline constexpr int kListViewDKColumns = 14;
inline constexpr int kListViewIgriColumns = 15;

// The settings record. A new record holds the defaults of the field table.
// Radio groups are one number named after their group (e.g.
// RadioBox_PoluSoob for RadioBox_PoluSoob1/RadioBox_PoluSoob2).
struct Settings {
    Settings();

    // Database page and general (fields 1-9)
    uint8_t DbMode; // 0 own files, 2 server database
    QString Edit_IPServer;
    int32_t SpinEdit_Portt;
    QString Edit_FileBD;
    int32_t CurrentEstablishmentID;
    uint8_t CheckBox_DiapVrem;
    uint8_t SpinEdit_NachRab;
    uint8_t SpinEdit_KonRab;
    uint8_t RadioBox_PoluSoob; // 1 message, 2 pop-up window
    // Main page (11-24)
    QString Edit_Name_Firm;
    QString Edit_Name_Zavd;
    QString Edit_INN_Zavd;
    QString Edit_Adr_Zavd;
    QString Edit31, Edit32, Edit33, Edit34, Edit35, Edit36;
    uint8_t IspolZvuk;
    uint8_t PokazHint;
    uint8_t CheckBox_PokPedpr;
    uint8_t RadioBox_Okrug; // price rounding, RadioBox1..RadioBox6 = 1..6
    // (25-50)
    uint8_t CheckBox_ParolZapIgr;
    uint8_t CheckBox_IstorZakz;
    int32_t SpinEdit_IstorZakz;
    QString EditF_Chek;
    double Reserved29; // kept from reading, written back unchanged
    uint8_t CheckBox_IspDK;
    uint8_t CheckBox_AutEntrDK;
    uint8_t CheckBox_PokDanDK;
    uint8_t CheckBox_ZakrDanDK;
    uint8_t SpinEdit_ZakrDanSekDK;
    uint8_t RadioBox_SkidDK; // 0 fixed, 1 progressive
    uint8_t CheckBox_SbosAutoNarDK;
    uint8_t RadioBox_SbosNarDK; // 0 month, 1 year
    double LastResetDate;
    uint8_t CheckBox_IspPaswPK;
    uint8_t CheckBox_FotoBD;
    uint8_t CheckBox_EdinBDDK;
    uint8_t CheckBox_PetDanDK;
    uint8_t CheckBox_ZaprVdDK;
    uint8_t CheckBox_ParolZakProg;
    uint8_t CheckBox_ParolZakDen;
    QString Password_ParolZapIgr;
    QString Password_ParolZakProg;
    QString Password_ParolZakDen;
    uint8_t CheckBox_IsPanelUprvl;
    uint8_t ToolBarRolledUp;
    // Game window page (51-67)
    TFon FontUpper;
    TFon FontLower;
    uint8_t CheckBox_IspSensor;
    uint8_t CheckBox_Kursor;
    uint8_t SpinEdit_ProzKl;
    // (68-71)
    uint8_t LanguageIndex;
    QString Edit_lang;
    uint8_t CheckBox_PokPriv;
    uint8_t WorkMode;
    // (72-90)
    std::array<int32_t, kListViewDKColumns> ListView_DK_Widths;
    WindowBounds MainWindowBounds;
    int32_t Reserved90; // kept
    // (91-122)
    uint8_t Print_N;
    uint8_t CheckBox_Dob_DE;
    QString Edit_Dob_DES;
    int32_t SpinEdit_KolCopChek;
    int32_t SpinEdit_NomCheta;
    uint8_t CheckBox_NNomChetaB;
    int32_t SpinEdit_NNomCheta;
    int32_t SkinIndex;
    uint8_t CheckBox_ParolN;
    uint8_t CheckBox_ParolZ;
    int32_t FontComboBox_ShriftOtch;
    QString PasEdit_ParolN;
    QString PasEdit_ParolZ;
    QString Edit_FotoPriv;
    uint8_t CheckBox_VestiLog;
    uint8_t CheckBox_LogSvoi;
    QString ReportPrinter;
    uint8_t CheckBox_OtprOtchMail;
    int32_t SpinEdit_VestiLogD;
    uint8_t CheckRadio_DatPoslProfIsp;
    uint8_t CheckBox_ZaprZakPustKas;
    uint8_t CheckBox_ZaprRabProg;
    uint8_t CheckBox_IspSposOpl;
    QString ReceiptPrinter;
    uint8_t CheckBox_IspAutoVvodDK;
    uint8_t CheckBox_EkranKL;
    WindowBounds KeyboardWindowBounds;
    uint8_t Reserved121; // kept
    int32_t Reserved122; // kept
    // Photo log (123-131)
    uint8_t CheckBox_VestiFotoLog;
    uint8_t RadioBox_FotoLog; // 0 on action, 1 on motion
    uint8_t SpinEdit_FotoLogTimer;
    uint8_t RadioBox_ZK; // 0 spreadsheet, 1 report engine
    int32_t TrackEdit_FotoLogChustv;
    QString FotoLogCamera;
    QString Edit_FotoLogMesto;
    QString EditF_ZK;
    uint8_t Reserved131; // kept
    // (132-222)
    std::array<int32_t, kListViewIgriColumns> ListView_Igri_Widths;
    uint8_t Check_UvelSkidDRB;
    uint8_t SpinEdit_UvelSkidDRI;
    uint8_t Check_IspFisReg;
    uint8_t CheckBox_PoslNadpB;
    QString Edit_PoslNadp;
    uint8_t Check_IspRFID;
    uint8_t Check_OtprEmailVV;
    uint8_t Check_IspPayCARD;
    int32_t SpinEdit_PNPort;
    QString Edit_PNLogin;
    QString PasswordEdit_PNParol;
    QString Edit_PNEmail;
    QString Edit_PNHost;
    QString Edit_KodVal;
    uint8_t Check_PokSrokuUprav;
    int32_t ButtonLabel_ItogSrokHeight;
    uint8_t Radio_VibFisReg; // 0 ATOL, 1 Shtrih-M
    uint8_t Check_NNomChetaZK;
    uint8_t CheckBox_RazrIzyt_Deneg;
    uint8_t Check_Kol_SchetB;
    uint8_t SpinEdit_Kol_Schet;
    uint8_t Panel_IspDanAdm;
    uint8_t Check_AutVihRP;
    int32_t SpinEdit_AutVihRPI;
    int32_t Spin_HeVDvt;
    int32_t Spin_HeVDnt;
    uint8_t Spin_KolVDpoGor;
    uint8_t Spin_KolVDpoVert;
    uint8_t Radio_MetodOtbrVD; // 0 DirectShow, 1 media player
    uint8_t Radio_ProizvOpl;   // 0 after, 1 before, 2 no payment
    int32_t Color_FonVDv;
    int32_t Color_FonVDn;
    uint8_t Check_AutoLisIgr;
    int32_t Spin_AutoLisIgrI;
    int32_t Spin_RasOknVD;
    uint8_t Check_OtklFunKlWin;
    uint8_t Check_NeOtbrPanPusk;
    uint8_t Check_IspFonMuzk;
    QString Edit_PapFonMuzk;
    uint8_t Check_IgrpoDK;
    uint8_t Check_ZapIgrMenAvans;
    uint8_t Check_AutRasVesEkran;
    uint8_t Check_AutoZagr;
    uint8_t Check_KolDnNew;
    int32_t Spin_KolDnNewI;
    uint8_t Check_KolHit;
    int32_t Spin_KolHitI;
    uint8_t Radio_AutoLisIgrN; // 0 in order, 1 random
    QString Edit_OtprMail;
    uint8_t Check_OtprMailZP;
    uint8_t Check_OtprMailZI;
    uint8_t Check_ProizZV;
    QString Edit_ProizZVs;
    RecorderOptions Recorder;
    uint8_t Check_IspFonIzobr;
    QString Edit_IspFonIzobrS;
    uint8_t Check_IspFonIzobrR;
    uint8_t Check_IspFonIzobrM;
    uint8_t Check_ZapReklVideo;
    int32_t Spin_ZapReklVideoI;
    QString Edit_ZapReklVideoS;
    uint8_t Check_OkontPV;
    uint8_t Check_DelatZKpriViklPC;
    uint8_t Check_RabAntiKafe;
    // Fields 223-254 are reserved: written as the field table says, skipped
    // on reading; they have no place here.

    QList<AListNarSkid> NarSkidList;
    QList<AListKlSkid> CardHolderList;
    QList<AListAdm> StaffList;
};

// ---------------------------------------------------------------------------
// The plain image of Posl.k17.

// Builds the image: version block, fields 1-254, the three lists, byte 6.
// Texts are cut to their limits in `s` as well.
QByteArray EncodeSettingsImage(Settings& s);

// ---------------------------------------------------------------------------
// Loading and saving.

// What loading and saving need from the rest of the program. Every hook may
// be left empty.
struct SettingsEnv {
    QString dataFolder;  // where Posl.k17 lives
    QString photoFolder; // card holder photos; empty = dataFolder/foto
    // Screen size for the bounds of the on-screen keyboard; 0 = unknown (only
    // the lower bounds are applied then).
    int screenWidth = 0;
    int screenHeight = 0;
    Dialogs* dialogs = nullptr; // null: questions are taken as answered Yes

    // Opens the server database (DbMode 2) with the resolved database file
    // and Edit_IPServer and loads the establishment list; returns whether the
    // connection is open. An exception counts as "not open". Unset: not open.
    std::function<bool(const Settings&, const QString& dbFile)> openDatabase;
    // Loads a report template from `path`; an empty path selects the
    // built-in one. Returns false when the file could not be loaded.
    std::function<bool(const QString& path)> useReceiptTemplate;
    std::function<bool(const QString& path)> useDayClosingTemplate;
    std::function<void(const Settings&)> applyControlPanelStyle;
    // Retention of the action log and of the photo log.
    std::function<void(const Settings&)> runLogRetention;

    // Writes the game catalogue before the settings file; false with a
    // reason when it could not be written.
    std::function<bool(QString* error)> saveGameCatalogue;
    std::function<void(int action, int table, int id, const QString& note)> logAction;
    std::function<void()> ensureConnection;
};

QString SettingsFilePath(const SettingsEnv& env);
QString PhotoFolderOf(const SettingsEnv& env);

// A file setting (receipt or day-closing template, database file): empty when
// the trimmed setting is empty; the setting itself when it has a folder part
// ('/', '\\' or an absolute path); else the file of that name in the data
// folder.
QString ResolveFileSetting(const QString& setting, const QString& dataFolder);

enum class SettingsFileState {
    Missing,       // absent or unreadable: defaults, nothing else ran
    Damaged,       // not a readable stream: defaults, nothing else ran
    WrongVersion,  // decoded, other version: no field read, post-processing ran
    FieldsDamaged, // the image ends inside fields 1-254: defaults kept,
                   // post-processing ran
    ListsDamaged,  // fields read; a list ends early: that list and the ones
                   // after it stay empty
    Read,
};

struct LoadSettingsResult {
    SettingsFileState state = SettingsFileState::Missing;
    // The operator chose to end the program when the server database could
    // not be reached; nothing after that step ran.
    bool endProgram = false;
    QString detail;
    // Empty when a file that did not read whole was kept as
    // "Posl.k17.unread"; else why it could not be (the file is then left
    // as it is and SaveSettings does not replace it).
    QString copyError;
};

// Reads Posl.k17 into `s` (which holds the defaults) and applies every rule
// of loading. A file that exists but cannot be taken over whole (damaged,
// other version, ends early) is first copied to "Posl.k17.unread" so that the
// next save does not destroy what it held.
LoadSettingsResult LoadSettings(Settings& s, const SettingsEnv& env);

// The part of LoadSettings after decompression: version check, fields, the
// database step, the lists and the post-processing.
LoadSettingsResult LoadSettingsFromImage(const QByteArray& image, Settings& s, const SettingsEnv& env);

// Writes the game catalogue, then Posl.k17 (font heights below 10 become 10
// and texts are cut, in `s` too). The file is replaced atomically; on a
// failure the old file stays whole, `error` says why and neither the log
// entry nor the connection probe runs.
bool SaveSettings(Settings& s, const SettingsEnv& env, bool logIt, bool probeDb, QString* error = nullptr);

} // namespace kirvo::records

Q_DECLARE_OPERATORS_FOR_FLAGS(kirvo::records::FontStyles)
