#include "app/settingsapply.h"

#include "app/digits.h"
#include "app/station.h"
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/settingsfields.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kirvo::app {

using records::Settings;

const QList<SettingRange>& SettingRanges()
{
    // The ranges live in the settings field table, beside each field.
    static const QList<SettingRange> ranges = [] {
        QList<SettingRange> list;
        for (const records::FieldDesc& d : records::SettingsFields())
            if (d.ranged())
                list.append({d.name, d.minValue, d.maxValue, d.step});
        return list;
    }();
    return ranges;
}

const SettingRange* FindSettingRange(QStringView name)
{
    for (const SettingRange& r : SettingRanges())
        if (name == QLatin1StringView(r.name))
            return &r;
    return nullptr;
}

void ClampToRanges(Settings& s)
{
    for (const SettingRange& r : SettingRanges()) {
        const records::FieldDesc* d = records::FindSettingsField(QString::fromLatin1(r.name));
        if (!d)
            continue;
        records::FieldValue v = d->get(s);
        int64_t x = std::clamp<int64_t>(v.i, r.min, r.max);
        if (r.step > 1)
            x = r.min + (x - r.min) / r.step * r.step;
        if (x != v.i) {
            v.i = x;
            d->set(s, v);
        }
    }
}

QString ReservedMailRecipient()
{
    return {};
}

QString AddressTooShortText(int languageIndex)
{
    const QString t = GetTextN(1448);
    if (!t.isEmpty())
        return t;
    return languageIndex == 0 ? QStringLiteral("Адрес заведения отсутствует или слишком короткий.")
                              : QStringLiteral("The establishment address is missing or too short.");
}

void CopyToDbSettings(const Settings& s, db::DbSettings& d)
{
    d.dbMode = s.DbMode == db::kDbServer ? db::kDbServer : db::kDbOwnFiles;
    d.fileBD = s.Edit_FileBD;
    d.ipServer = s.Edit_IPServer;
    d.port = s.SpinEdit_Portt;
    d.zavedId = s.CurrentEstablishmentID;
    d.edinBDDK = s.CheckBox_EdinBDDK != 0;
    d.zaprRabProg = s.CheckBox_ZaprRabProg != 0;
}

void UseAmountOptions(const Settings& s)
{
    money::MoneyOptions mo = money::CurrentMoneyOptions();
    mo.RoundingMode = s.RadioBox_Okrug;
    mo.CheckBox_Dob_DE = s.CheckBox_Dob_DE != 0;
    mo.Edit_Dob_DES = s.Edit_Dob_DES;
    mo.Check_Kol_SchetB = s.Check_Kol_SchetB != 0;
    mo.SpinEdit_Kol_Schet = s.SpinEdit_Kol_Schet;
    money::SetMoneyOptions(mo);
}

void CopyFromDbSettings(const db::DbSettings& d, Settings& s)
{
    s.DbMode = uint8_t(d.dbMode);
    s.Edit_FileBD = d.fileBD;
    s.Edit_IPServer = d.ipServer;
    s.SpinEdit_Portt = d.port;
    s.CurrentEstablishmentID = d.zavedId;
    s.CheckBox_EdinBDDK = d.edinBDDK ? 1 : 0;
    s.CheckBox_ZaprRabProg = d.zaprRabProg ? 1 : 0;
}

namespace {

bool IsPageSetting(const records::FieldDesc& d)
{
    if (d.role != records::FieldRole::Setting)
        return false;
    if (!QByteArrayView("OKCDAB").contains(d.page))
        return false;
    // Taken over by their own steps: the language (first, with the table
    // rebuild) and the database mode (with its reconnection); the
    // establishment is chosen by its own button.
    static const char* const own[] = {"LanguageIndex", "Edit_lang", "DbMode", "CurrentEstablishmentID"};
    for (const char* n : own)
        if (qstrcmp(d.name, n) == 0)
            return false;
    return true;
}

void Show(const ApplyEnv& env, const QString& text)
{
    if (env.dialogs)
        env.dialogs->ShowMsg(text);
}

bool Ask(const ApplyEnv& env, const QString& text)
{
    return env.dialogs ? env.dialogs->AskYesNo(text) : true;
}

bool FolderExists(const ApplyEnv& env, const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    // A folder stored without a path is one of the data folder.
    const QString resolved = records::ResolveFileSetting(folder, env.dataFolder);
    return env.folderExists ? env.folderExists(resolved) : QDir(resolved).exists();
}

void Log(const ApplyEnv& env, int action)
{
    if (env.logAction)
        env.logAction(action);
    else
        records::LogAction(action);
}

void UpdateLogConfig(const ApplyEnv& env, const Settings& s)
{
    if (env.updateLogConfig) {
        env.updateLogConfig(s);
        return;
    }
    records::ActionLogConfig c = records::CurrentActionLogConfig();
    c.CheckBox_VestiLog = s.CheckBox_VestiLog != 0;
    c.DbMode = s.DbMode;
    c.photoOnAction = s.CheckBox_VestiLog && s.CheckBox_VestiFotoLog && s.RadioBox_FotoLog == 0;
    records::SetActionLogConfig(std::move(c));
}

// A report template setting: the resolved file is loaded when it exists (a
// failure empties the setting); otherwise the setting is emptied. Returns
// whether the built-in template is in use.
bool ApplyTemplate(QString& setting, const QString& dataFolder, const std::function<bool(const QString&)>& use)
{
    const QString path = records::ResolveFileSetting(setting, dataFolder);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        if (!use || use(path))
            return false;
    }
    setting.clear();
    if (use)
        use(QString());
    return true;
}

// The database step without a link: DbMode 2 cannot be reached.
db::DbLink::OpenResult NoLinkServerMode(const ApplyEnv& env, Settings& s)
{
    s.DbMode = db::kDbOwnFiles;
    Show(env, GetTextN(335));
    return Ask(env, GetTextN(333)) ? db::DbLink::OpenResult::WithoutDatabase : db::DbLink::OpenResult::EndProgram;
}

} // namespace

namespace {

// The language first: the checks below speak the language just chosen.
void TakeLanguage(Settings& s, const Settings& page, const ApplyEnv& env, ApplyResult& r)
{
    if (page.Edit_lang == s.Edit_lang && page.LanguageIndex == s.LanguageIndex)
        return;
    s.Edit_lang = page.Edit_lang;
    s.LanguageIndex = page.LanguageIndex;
    if (env.buildTextTable)
        env.buildTextTable(s.LanguageIndex, s.Edit_lang);
    r.languageChanged = true;
}

// The establishment's texts as they are stored: cleaned of apostrophes and
// control characters.
struct EstablishmentTexts {
    QString firm, zaved, inn, adr;
};

EstablishmentTexts CleanEstablishmentTexts(const Settings& page)
{
    return {money::CleanText(page.Edit_Name_Firm), money::CleanText(page.Edit_Name_Zavd),
            money::CleanText(page.Edit_INN_Zavd), money::CleanText(page.Edit_Adr_Zavd)};
}

// The in-memory row of the current establishment follows a changed name
// (the database itself is not changed here).
void UpdateEstablishmentRow(const Settings& s, const Settings& page, const EstablishmentTexts& t, const ApplyEnv& env)
{
    if ((page.Edit_Name_Zavd != s.Edit_Name_Zavd || page.Edit_Name_Firm != s.Edit_Name_Firm) && env.db)
        db::UpdateCurrentEstablishment(env.db->establishments(), s.CurrentEstablishmentID, t.firm, t.zaved, t.inn,
                                       t.adr);
}

// The establishment's name and address are printed on every receipt: too
// short ones stop the whole apply, with the notice and the field to fix.
bool CheckEstablishmentTexts(const Settings& s, const EstablishmentTexts& t, const ApplyEnv& env, ApplyResult& r)
{
    if (t.zaved.size() <= 3) {
        Show(env, GetTextN(352));
        r.focusField = QStringLiteral("Edit_Name_Zavd");
        r.tabIndex = 0;
        return false;
    }
    if (t.adr.size() <= 9) {
        Show(env, AddressTooShortText(s.LanguageIndex));
        r.focusField = QStringLiteral("Edit_Adr_Zavd");
        r.tabIndex = 0;
        return false;
    }
    return true;
}

// Every setting of the pages takes its control's value, within its range;
// texts that end up in receipts and queries are cleaned, addresses trimmed.
void TakePageValues(Settings& s, Settings& page, const EstablishmentTexts& t)
{
    const bool fiscalWasOn = s.Check_IspFisReg != 0;
    ClampToRanges(page);
    // Switching the fiscal registrar on stops the printed receipt copies.
    if (!fiscalWasOn && page.Check_IspFisReg)
        page.SpinEdit_KolCopChek = 0;
    for (const records::FieldDesc& d : records::SettingsFields())
        if (IsPageSetting(d))
            d.set(s, d.get(page));
    s.Edit_Name_Firm = t.firm;
    s.Edit_Name_Zavd = t.zaved;
    s.Edit_INN_Zavd = t.inn;
    s.Edit_Adr_Zavd = t.adr;
    for (QString* text : {&s.Edit31, &s.Edit32, &s.Edit33, &s.Edit34, &s.Edit35, &s.Edit36})
        *text = money::CleanText(*text);
    for (QString* text : {&s.Edit_PNLogin, &s.PasswordEdit_PNParol, &s.Edit_PNEmail, &s.Edit_PNHost, &s.Edit_IPServer,
                          &s.Edit_OtprMail})
        *text = text->trimmed();
}

// Options that miss what they need switch themselves off: music and
// adverts without their folder, the progressive discount without steps, a
// password left empty, staff access without staff.
void SwitchOffWhatIsMissing(Settings& s, const ApplyEnv& env)
{
    if (!FolderExists(env, s.Edit_PapFonMuzk))
        s.Check_IspFonMuzk = 0;
    if (!FolderExists(env, s.Edit_ZapReklVideoS))
        s.Check_ZapReklVideo = 0;
    if (s.RadioBox_SkidDK == 1 && s.NarSkidList.isEmpty())
        s.RadioBox_SkidDK = 0;
    struct Guard {
        uint8_t& on;
        QString& password;
    };
    const Guard guards[] = {{s.CheckBox_ParolN, s.PasEdit_ParolN},
                            {s.CheckBox_ParolZ, s.PasEdit_ParolZ},
                            {s.CheckBox_ParolZapIgr, s.Password_ParolZapIgr},
                            {s.CheckBox_ParolZakProg, s.Password_ParolZakProg},
                            {s.CheckBox_ParolZakDen, s.Password_ParolZakDen}};
    for (const Guard& g : guards) {
        g.password = DigitsOnly(g.password);
        if (g.password.isEmpty())
            g.on = 0;
    }
    if (s.StaffList.isEmpty())
        s.Panel_IspDanAdm = 0;
}

// What the window puts into effect at once: the cursor, the timers, the
// report templates and the report menu items.
void FillWindowEffects(Settings& s, const ApplyEnv& env, ApplyResult& r)
{
    // Without the touch screen the mouse cursor is always shown.
    if (!s.CheckBox_IspSensor)
        s.CheckBox_Kursor = 1;
    r.showCursor = s.CheckBox_Kursor != 0;
    r.idleVideoMs = s.Spin_ZapReklVideoI * 1000;
    r.useBuiltInReceipt = ApplyTemplate(s.EditF_Chek, env.dataFolder, env.useReceiptTemplate);
    r.useBuiltInDayClosing = ApplyTemplate(s.EditF_ZK, env.dataFolder, env.useDayClosingTemplate);
    r.cardsMenuItem = s.CheckBox_IspDK != 0;
    r.autoExitMs = s.SpinEdit_AutVihRPI * 1000;
    // The motion check runs twice per period.
    r.photoLogMs = s.SpinEdit_FotoLogTimer * 1000 / 2;
    r.photoLogTimerRuns = s.CheckBox_VestiLog && s.CheckBox_VestiFotoLog && s.RadioBox_FotoLog == 1;
    r.restartCamera = s.CheckBox_VestiLog && s.CheckBox_VestiFotoLog && !s.FotoLogCamera.isEmpty();
}

// Logging switched on or off: entry 3 still goes into the log that is being
// switched off, entry 4 into the one switched on.
void SwitchLogging(const Settings& s, bool rememberedVestiLog, const ApplyEnv& env, ApplyResult& r)
{
    const bool vestiLog = s.CheckBox_VestiLog != 0;
    if (vestiLog != rememberedVestiLog) {
        r.loggingSwitched = vestiLog ? 1 : -1;
        if (!vestiLog)
            Log(env, 3);
        UpdateLogConfig(env, s);
        if (vestiLog)
            Log(env, 4);
    }
    r.logMenuItem = vestiLog;
}

// Mail to the notification address needs one that can be an address.
void CheckMailRecipient(Settings& s)
{
    const QString reserved = ReservedMailRecipient();
    if (s.Edit_OtprMail.size() <= 6
        || (!reserved.isEmpty() && s.Edit_OtprMail.compare(reserved, Qt::CaseInsensitive) == 0)) {
        s.CheckBox_OtprOtchMail = 0;
        s.Check_OtprMailZP = 0;
        s.Check_OtprMailZI = 0;
        s.Edit_OtprMail.clear();
    }
}

// The database mode: with the server the connection is opened again with
// the page's values (texts 335 and 333 when it fails; No can end the
// program); the values the link ends with are the record's.
db::DbLink::OpenResult TakeDatabaseMode(Settings& s, const Settings& page, const ApplyEnv& env,
                                        db::DbSettings*& dbValues)
{
    s.DbMode = page.DbMode == db::kDbServer ? db::kDbServer : db::kDbOwnFiles;
    if (s.DbMode != db::kDbServer)
        s.CheckBox_ZaprRabProg = 0;
    s.Edit_FileBD = page.Edit_FileBD.trimmed();
    // The link works on the values its owner keeps; without them given
    // here they are the link's own (the same object).
    dbValues = env.dbSettings ? env.dbSettings : env.db ? const_cast<db::DbSettings*>(&env.db->settings()) : nullptr;
    if (env.db) {
        CopyToDbSettings(s, *dbValues);
        db::DbLink::PageValues pv;
        pv.seti = s.DbMode == db::kDbServer;
        pv.fileBD = s.Edit_FileBD;
        pv.ipServer = s.Edit_IPServer;
        pv.port = s.SpinEdit_Portt;
        pv.zaprRabProg = s.CheckBox_ZaprRabProg != 0;
        const db::DbLink::OpenResult open = env.db->ApplyPage(pv);
        CopyFromDbSettings(*dbValues, s);
        return open;
    }
    if (s.DbMode == db::kDbServer)
        return NoLinkServerMode(env, s);
    return db::DbLink::OpenResult::NotServerMode;
}

} // namespace

ApplyResult ApplySettingsPage(Settings& s, Settings page, bool rememberedVestiLog, const ApplyEnv& env)
{
    ApplyResult r;
    TakeLanguage(s, page, env, r);
    const EstablishmentTexts texts = CleanEstablishmentTexts(page);
    UpdateEstablishmentRow(s, page, texts, env);
    if (!CheckEstablishmentTexts(s, texts, env, r))
        return r;

    TakePageValues(s, page, texts);
    UseAmountOptions(s);
    SwitchOffWhatIsMissing(s, env);
    FillWindowEffects(s, env, r);
    SwitchLogging(s, rememberedVestiLog, env, r);
    CheckMailRecipient(s);

    db::DbSettings* dbValues = nullptr;
    const db::DbLink::OpenResult open = TakeDatabaseMode(s, page, env, dbValues);
    r.applied = true;
    UpdateLogConfig(env, s);
    if (open == db::DbLink::OpenResult::EndProgram) {
        r.endProgram = true;
        return r;
    }

    // The connection is checked (a lost one may end the program), then the
    // apply itself is logged.
    if (env.db) {
        env.db->EnsureConnection();
        CopyFromDbSettings(*dbValues, s);
        if (env.db->endRequested()) {
            r.endProgram = true;
            return r;
        }
    }
    Log(env, 5);

    // Without the server the work modes stay locked in the cash desk.
    if (s.CheckBox_ZaprRabProg && s.DbMode != db::kDbServer) {
        s.WorkMode = kModeCashDesk;
        r.workLocked = true;
    }
    return r;
}

} // namespace kirvo::app
