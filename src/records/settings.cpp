#include "records/settings.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/lzss.h"
#include "records/recordimage.h"
#include "records/settingsfields.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace kirvo::records {

// ---------------------------------------------------------------------------
// TFon codes

uint8_t PitchCode(FontPitch p)
{
    switch (p) {
    case FontPitch::Variable: return 2;
    case FontPitch::Fixed: return 4;
    case FontPitch::Default: break;
    }
    return 1;
}

FontPitch PitchFromCode(uint8_t code)
{
    if (code == 2)
        return FontPitch::Variable;
    if (code == 4)
        return FontPitch::Fixed;
    return FontPitch::Default;
}

uint8_t StyleCode(FontStyles st)
{
    return uint8_t(st.toInt() & 0x0F);
}

FontStyles StyleFromCode(uint8_t code)
{
    if (code > 15)
        return {};
    return FontStyles::fromInt(code);
}

// ---------------------------------------------------------------------------

Settings::Settings()
{
    for (const FieldDesc& d : SettingsFields())
        d.set(*this, d.defaultValue());
}

QByteArray EncodeSettingsImage(Settings& s)
{
    ImageWriter w(EstimateSettingsImageSize(s.NarSkidList, s.CardHolderList, s.StaffList));
    w.versionBlock();
    for (const FieldDesc& d : SettingsFields()) {
        FieldValue v = d.get(s);
        if (d.code == FieldCode::Text) {
            const qsizetype before = v.s.size();
            WriteFieldValue(w, d, v);
            if (v.s.size() != before)
                d.set(s, v); // the cut holds in memory as well
        } else {
            WriteFieldValue(w, d, v);
        }
    }
    WriteNarSkidList(w, s.NarSkidList);
    WriteCardHolderList(w, s.CardHolderList);
    WriteStaffList(w, s.StaffList);
    w.u8(6);
    return w.take();
}

// ---------------------------------------------------------------------------

QString SettingsFilePath(const SettingsEnv& env)
{
    if (env.dataFolder.isEmpty())
        return QStringLiteral("Posl.k17");
    return QDir(env.dataFolder).filePath(QStringLiteral("Posl.k17"));
}

QString PhotoFolderOf(const SettingsEnv& env)
{
    if (!env.photoFolder.isEmpty())
        return env.photoFolder;
    return QDir(env.dataFolder.isEmpty() ? QStringLiteral(".") : env.dataFolder).filePath(QStringLiteral("foto"));
}

QString ResolveFileSetting(const QString& setting, const QString& dataFolder)
{
    if (setting.trimmed().isEmpty())
        return {};
    const bool hasDrive = setting.size() >= 2 && setting.at(1) == QLatin1Char(':') && setting.at(0).isLetter();
    if (setting.contains(QLatin1Char('/')) || setting.contains(QLatin1Char('\\')) || hasDrive
        || QDir::isAbsolutePath(setting))
        return setting;
    if (dataFolder.isEmpty())
        return setting;
    QString folder = dataFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + setting;
}

namespace {

// Rules applied to the fields as they are read (the order does not matter:
// each rule looks only at fields stored before the one it changes).
void AdjustReadFields(Settings& s, const SettingsEnv& env)
{
    if (!s.CheckBox_IsPanelUprvl)
        s.ToolBarRolledUp = 0;
    for (TFon* f : {&s.FontUpper, &s.FontLower})
        if (f->Si < 10)
            f->Si = 10;
    if (!s.CheckBox_IspSensor)
        s.CheckBox_Kursor = 1;

    if (s.MainWindowBounds.Left > 1200)
        s.MainWindowBounds.Left = 0;
    if (s.MainWindowBounds.Top > 800)
        s.MainWindowBounds.Top = 0;

    // The on-screen keyboard stays on the screen and keeps its minimum size.
    // With an unknown screen size only the lower bounds apply.
    WindowBounds& k = s.KeyboardWindowBounds;
    const int64_t sw = env.screenWidth, sh = env.screenHeight;
    if (k.Top < 0 || (sh > 0 && k.Top > sh - 100))
        k.Top = 0;
    if (k.Left < 0 || (sw > 0 && k.Left > sw - 100))
        k.Left = 0;
    if (k.Height < 350 || (sh > 0 && k.Height > sh))
        k.Height = 350;
    if (k.Width < 700 || (sw > 0 && k.Width > sw))
        k.Width = 700;

    if (s.TrackEdit_FotoLogChustv < 100)
        s.TrackEdit_FotoLogChustv = 1500;

    // The automatic exit's seconds stay within their page's range: a stored
    // 0 (a foreign or damaged file) would run the repeating exit timer
    // without a pause, and nobody could leave the identification.
    s.SpinEdit_AutVihRPI = std::clamp<int32_t>(s.SpinEdit_AutVihRPI, 10, 600);
}

// A report template setting: resolved, emptied when its file is missing or
// cannot be loaded; the built-in template is used then.
void ResolveTemplate(QString& setting, const QString& dataFolder, const std::function<bool(const QString&)>& use)
{
    const QString path = ResolveFileSetting(setting, dataFolder);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        if (!use || use(path))
            return;
    }
    setting.clear();
    if (use)
        use(QString());
}

void PostProcess(Settings& s, const SettingsEnv& env)
{
    ResolveTemplate(s.EditF_Chek, env.dataFolder, env.useReceiptTemplate);
    ResolveTemplate(s.EditF_ZK, env.dataFolder, env.useDayClosingTemplate);

    // A folder stored without a path is one of the data folder.
    if (!s.Edit_PapFonMuzk.isEmpty() && !QFileInfo(ResolveFileSetting(s.Edit_PapFonMuzk, env.dataFolder)).isDir())
        s.Check_IspFonMuzk = 0;

    if (s.CheckBox_NNomChetaB)
        s.SpinEdit_NomCheta = s.SpinEdit_NNomCheta;
    if (s.SpinEdit_NomCheta > 999999 || s.SpinEdit_NomCheta < 1)
        s.SpinEdit_NomCheta = 1;

    if (s.RadioBox_SkidDK == 1 && s.NarSkidList.isEmpty())
        s.RadioBox_SkidDK = 0;

    if (s.DbMode != 2)
        s.CheckBox_FotoBD = 0;
    if (!s.CheckBox_IspDK)
        s.CheckBox_PetDanDK = 0;

    if (env.applyControlPanelStyle)
        env.applyControlPanelStyle(s);
    if (env.runLogRetention)
        env.runLogRetention(s);
}

// A card holder whose photo name (more than 4 characters) names no file in
// the photo folder loses it. The folder is listed once rather than asked
// about every holder.
void ClearMissingPhotos(QList<AListKlSkid>& holders, const QString& photoFolder)
{
    QSet<QString> present;
    bool listed = false;
    const QDir dir(photoFolder);
    for (AListKlSkid& k : holders) {
        if (k.Foto.size() <= 4)
            continue;
        bool exists;
        if (k.Foto.contains(QLatin1Char('/'))) {
            exists = QFileInfo::exists(dir.filePath(k.Foto));
        } else {
            if (!listed) {
                QDirIterator it(photoFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                while (it.hasNext()) {
                    it.next();
                    present.insert(it.fileName());
                }
                listed = true;
            }
            exists = present.contains(k.Foto);
        }
        if (!exists)
            k.Foto.clear();
    }
}

bool OpenServerDatabase(const Settings& s, const SettingsEnv& env)
{
    if (!env.openDatabase)
        return false;
    try {
        return env.openDatabase(s, ResolveFileSetting(s.Edit_FileBD, env.dataFolder));
    } catch (...) {
        return false;
    }
}

} // namespace

LoadSettingsResult LoadSettingsFromImage(const QByteArray& image, Settings& s, const SettingsEnv& env)
{
    LoadSettingsResult res;
    ImageReader r(image);
    if (!r.versionBlock()) {
        res.state = SettingsFileState::WrongVersion;
        res.detail = QStringLiteral("version text is not 2.17a");
        PostProcess(s, env);
        return res;
    }

    // Fields 1-254 go into a copy that is taken over only when all of them
    // were read: an image that ends early leaves the defaults whole.
    Settings tmp = s;
    for (const FieldDesc& d : SettingsFields()) {
        FieldValue v = ReadFieldValue(r, d);
        if (!r.ok()) {
            res.state = SettingsFileState::FieldsDamaged;
            res.detail = QStringLiteral("the image ends inside field %1").arg(d.number);
            PostProcess(s, env);
            return res;
        }
        d.set(tmp, v);
    }
    AdjustReadFields(tmp, env);
    s = std::move(tmp);

    if (s.DbMode == 2 && !OpenServerDatabase(s, env)) {
        s.DbMode = 0;
        const bool keepGoing
            = env.dialogs ? (env.dialogs->ShowMsg(GetTextN(335)), env.dialogs->AskYesNo(GetTextN(333))) : true;
        if (!keepGoing) {
            res.state = SettingsFileState::Read;
            res.endProgram = true;
            res.detail = QStringLiteral("no connection to the server database");
            return res;
        }
    }

    // Each list is taken over only when it was read whole.
    res.state = SettingsFileState::Read;
    if (!ReadNarSkidList(r, s.NarSkidList) || !ReadCardHolderList(r, s.CardHolderList)
        || !ReadStaffList(r, s.StaffList)) {
        res.state = SettingsFileState::ListsDamaged;
        res.detail = QStringLiteral("the image ends inside the lists");
    }
    ClearMissingPhotos(s.CardHolderList, PhotoFolderOf(env));
    // The final byte is not looked at.

    PostProcess(s, env);
    return res;
}

LoadSettingsResult LoadSettings(Settings& s, const SettingsEnv& env)
{
    const QString path = SettingsFilePath(env);
    ReadResult rr = ReadRecordFile(path);
    LoadSettingsResult res;
    switch (rr.status) {
    case ReadStatus::Missing:
        res.state = SettingsFileState::Missing;
        res.detail = rr.detail;
        return res;
    case ReadStatus::Damaged:
        res.state = SettingsFileState::Damaged;
        res.detail = rr.detail;
        break;
    case ReadStatus::WrongVersion:
    case ReadStatus::Ok: res = LoadSettingsFromImage(rr.image, s, env); break;
    }
    if (res.state != SettingsFileState::Read && res.state != SettingsFileState::Missing)
        (void)KeepUnreadCopy(path, &res.copyError); // the next save replaces the file
    return res;
}

bool SaveSettings(Settings& s, const SettingsEnv& env, bool logIt, bool probeDb, QString* error)
{
    for (TFon* f : {&s.FontUpper, &s.FontLower})
        if (f->He < 10)
            f->He = 10;

    // A catalogue that cannot be written does not keep the settings from
    // being written; the failure is still reported.
    QString catalogueError;
    const bool catalogueOk = !env.saveGameCatalogue || env.saveGameCatalogue(&catalogueError);

    const QByteArray image = EncodeSettingsImage(s);
    const QString path = SettingsFilePath(env);
    QString writeError;
    if (!WriteRecordFile(path, image, &writeError)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), writeError);
        return false;
    }
    // The file holds the mail account password and the mode passwords.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The settings file is written: its log entry and the probe follow even
    // when the catalogue failed, which is then reported by its own name.
    if (logIt && env.logAction)
        env.logAction(19, 0, 0, QString());
    if (probeDb && env.ensureConnection)
        env.ensureConnection();
    if (!catalogueOk) {
        if (error)
            *error = catalogueError;
        return false;
    }
    return true;
}

} // namespace kirvo::records
