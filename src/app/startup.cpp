#include "app/startup.h"

#include "app/digits.h"
#include "app/settingsapply.h"
#include "app/settingswriter.h"
#include "db/dblog.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/games.h"
#include "records/history.h"
#include "records/recordfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace kirvo::app {

namespace {

// Questions go to the station's dialogs; without them, messages are dropped
// and questions answered Yes.
Dialogs& DialogsOf(Station& st)
{
    static RecordingDialogs silent(true);
    if (st.dialogs)
        return *st.dialogs;
    silent.shown.clear();
    silent.asked.clear();
    return silent;
}

} // namespace

QString TitleText(const records::Settings& s)
{
    const QString name = s.Edit_Name_Zavd.isEmpty() ? s.Edit_Name_Firm : s.Edit_Name_Zavd;
    return QString::fromLatin1(kProgramTitle) + QStringLiteral(" - ") + name;
}

QString WindowCaption(const records::Settings& s)
{
    return QLatin1Char(' ') + TitleText(s);
}

QString StatusClockText(double now)
{
    const QDateTime at = FromDayNumber(now);
    const QDate d = at.date();
    return QLatin1Char(' ') + GetTextN(50) + QStringLiteral("  ") + WeekdayName(d.dayOfWeek()) + QStringLiteral("  ")
        + DateInWords(d) + QStringLiteral("  ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

void TodayBounds(double startTime, double& todayStart, double& todayEnd)
{
    todayStart = std::floor(startTime);
    todayEnd = todayStart + 1 - 0.00001;
}

QString FramedMessage(const QString& text)
{
    const QString frame(15, QLatin1Char(' '));
    return frame + text + frame;
}

InitialMode DecideInitialMode(records::Settings& s, const std::function<bool(const QString&)>& fileExists)
{
    InitialMode m;
    if (s.CheckBox_PokPriv) {
        s.WorkMode = kModeWelcome;
        const bool exists = !s.Edit_FotoPriv.isEmpty()
            && (fileExists ? fileExists(s.Edit_FotoPriv) : QFileInfo(s.Edit_FotoPriv).isFile());
        if (exists)
            m.welcomePicture = s.Edit_FotoPriv;
        else
            s.Edit_FotoPriv.clear();
        m.mode = kModeWelcome;
        return m;
    }
    if (s.Check_AutRasVesEkran) {
        m.mode = kModeGameWindow;
        return m;
    }
    switch (s.WorkMode) {
    case kModeGameWindow:
    case kModeCashDesk:
    case kModeSettings: m.mode = s.WorkMode; break;
    default:
        // A value that names no mode shows the welcome page and becomes 0,
        // so the keys of the welcome page work.
        s.WorkMode = kModeWelcome;
        m.mode = kModeWelcome;
    }
    return m;
}

FullScreenStep CtrlSpaceStep(const records::Settings& s, int workMode, bool clientIsFullScreen)
{
    if (!HomeKeyActive(workMode))
        return FullScreenStep::Nothing;
    if (!clientIsFullScreen)
        return FullScreenStep::Enter;
    if (s.CheckBox_ParolZ || s.CheckBox_ParolN || (s.Check_OtklFunKlWin && s.Check_NeOtbrPanPusk))
        return FullScreenStep::Nothing;
    return FullScreenStep::Leave;
}

bool PasswordInUse(Guarded which, const records::Settings& s)
{
    return which == Guarded::CashDesk ? s.CheckBox_ParolZ != 0 : s.CheckBox_ParolN != 0;
}

bool PasswordOpens(Guarded which, const records::Settings& s, const AppConfig& config, const QString& entered)
{
    if (!PasswordInUse(which, s))
        return true;
    const QString typed = DigitsOnly(entered);
    if (typed.isEmpty())
        return false;
    if (which == Guarded::CashDesk)
        return typed == DigitsOnly(s.PasEdit_ParolZ);
    if (typed == DigitsOnly(s.PasEdit_ParolN))
        return true;
    const QString master = DigitsOnly(config.MasterAccessCode);
    return !master.isEmpty() && typed == master;
}

QRect MainWindowPlacement(const records::WindowBounds& b, const QRect& available, const QSize& minimum)
{
    int w = std::max<int>(b.Width, minimum.width());
    int h = std::max<int>(b.Height, minimum.height());
    int left = b.Left;
    int top = b.Top;
    if (available.isValid()) {
        w = std::min(w, std::max(available.width(), minimum.width()));
        h = std::min(h, std::max(available.height(), minimum.height()));
        left = std::clamp(left, available.left(), std::max(available.left(), available.right() + 1 - w));
        top = std::clamp(top, available.top(), std::max(available.top(), available.bottom() + 1 - h));
    }
    return QRect(left, top, w, h);
}

records::WindowBounds BoundsOf(const QRect& r)
{
    records::WindowBounds b;
    b.Left = r.left();
    b.Top = r.top();
    b.Height = r.height();
    b.Width = r.width();
    return b;
}

int InputLayoutFor(int currentLayout, int languageIndex)
{
    if (currentLayout != 1033)
        return currentLayout;
    if (languageIndex == 3)
        return 1059;
    if (languageIndex == 4)
        return 1058;
    return 1049;
}

// ---------------------------------------------------------------------------

StationRuntime::StationRuntime(Station& station)
    : st_(station)
{
    // Receipt numbers widen the width setting itself, so the grown width is
    // what the settings file keeps and the settings page shows.
    money::CurrentMoneyOptions().widthSetting = &st_.Settings.SpinEdit_Kol_Schet;
}

StationRuntime::~StationRuntime()
{
    // The last copy reaches the disk; the window that would show a failure
    // may be gone by now, so it is only noted.
    backgroundSaveFailed = nullptr;
    try {
        FinishBackgroundSaves();
    } catch (...) {
    }
    if (money::CurrentMoneyOptions().widthSetting == &st_.Settings.SpinEdit_Kol_Schet)
        money::CurrentMoneyOptions().widthSetting = nullptr;
    if (st_.Db == db_.get())
        st_.Db = nullptr;
}

void StationRuntime::SetUpFolders(const QString& dataFolder)
{
    st_.DataFolder = dataFolder;
    st_.PhotoFolder = QDir(dataFolder).filePath(QStringLiteral("foto"));
    st_.PhotoLogFolder = QDir(dataFolder).filePath(QStringLiteral("fotolog"));
    if (!QFileInfo(st_.PhotoFolder).isDir())
        QDir().mkpath(st_.PhotoFolder);
    st_.Config = LoadAppConfig(dataFolder);
    st_.Settings.FontUpper.He = 14;
    st_.Settings.FontLower.He = 14;

    db_ = std::make_unique<db::DbLink>(
        dbSettings_, db::LoadDbConfig(dataFolder), st_.dialogs,
        [this] {
            if (onEndProgram)
                onEndProgram();
        },
        dataFolder);
    st_.Db = db_.get();
    // A server lost during work leaves the station on its own files for the
    // rest of the run: the record says so too, the database page shows it
    // and the shut-down writes it.
    db_->onFellBack = [this] { st_.Settings.DbMode = db::kDbOwnFiles; };
    // The stored times follow the link whenever it opens or closes: the
    // server's clock while it is in use, else the station's.
    db_->followServerNow = true;
}

int StationRuntime::ReadStartLanguage(CaptionWriter* captions, const QString& yazikPath)
{
    const int v = yazikPath.isEmpty() ? ReadStartLanguageIndex() : ReadLanguageIndexFile(yazikPath);
    if (v >= 0)
        st_.Settings.LanguageIndex = uint8_t(v);
    QString noFile;
    try {
        BuildTextTable(st_.Settings.LanguageIndex, noFile, st_.DataFolder, DialogsOf(st_), captions);
    } catch (...) {
    }
    return v;
}

bool StationRuntime::ReapplyStartLanguage(CaptionWriter* captions, const QString& yazikPath)
{
    const int v = yazikPath.isEmpty() ? ReadStartLanguageIndex() : ReadLanguageIndexFile(yazikPath);
    if (v < 0)
        return false;
    st_.Settings.LanguageIndex = uint8_t(v);
    try {
        BuildTextTable(v, st_.Settings.Edit_lang, st_.DataFolder, DialogsOf(st_), captions);
    } catch (...) {
    }
    return true;
}

void StationRuntime::SyncDbSettings()
{
    CopyToDbSettings(st_.Settings, dbSettings_);
}

bool StationRuntime::OpenDatabase(const records::Settings& s, const QString& dbFile)
{
    if (!db_)
        return false;
    // The record being loaded is the station's own; take its values over.
    CopyToDbSettings(s, dbSettings_);
    dbSettings_.dbMode = db::kDbServer;
    if (!db_->OpenDatabase(dbFile, s.Edit_IPServer))
        return false;
    db_->InstallServerNowSource();
    db_->LoadEstablishments();
    return true;
}

records::SettingsEnv StationRuntime::SettingsEnv()
{
    records::SettingsEnv env;
    env.dataFolder = st_.DataFolder;
    env.photoFolder = st_.PhotoFolder;
    env.screenWidth = screenWidth;
    env.screenHeight = screenHeight;
    env.dialogs = st_.dialogs;
    env.openDatabase = [this](const records::Settings& s, const QString& dbFile) { return OpenDatabase(s, dbFile); };
    // The report templates are loaded and checked by the window side's
    // hooks; without them the built-in templates stand.
    env.useReceiptTemplate
        = [this](const QString& path) { return useReceiptTemplate ? useReceiptTemplate(path) : true; };
    env.useDayClosingTemplate
        = [this](const QString& path) { return useDayClosingTemplate ? useDayClosingTemplate(path) : true; };
    env.applyControlPanelStyle = [this](const records::Settings& s) {
        if (applyControlPanelStyle)
            applyControlPanelStyle(s);
    };
    env.runLogRetention = [this](const records::Settings& s) {
        records::LogRetentionOptions o;
        o.dataFolder = st_.DataFolder;
        o.days = s.SpinEdit_VestiLogD;
        o.now = ToDayNumber(QDateTime::currentDateTime());
        o.DbMode = s.DbMode;
        o.serverNow = kirvo::ServerNow();
        o.CheckBox_VestiLog = s.CheckBox_VestiLog != 0;
        o.CheckBox_VestiFotoLog = s.CheckBox_VestiFotoLog != 0;
        o.Edit_FotoLogMesto = s.Edit_FotoLogMesto;
        if (db_)
            db::AttachLogRetention(o, *db_);
        records::RunLogRetention(o);
    };
    env.saveGameCatalogue = [this](QString* error) {
        QString why;
        const auto r = records::SaveGameCatalogue(st_.DataFolder, st_.Games, st_.dialogs, &why);
        if (r == records::GameSaveResult::Failed) {
            const QString name = QString::fromLatin1(records::kGamesFileName);
            if (error)
                *error = QStringLiteral("%1: %2").arg(name, why);
            NoteWriteFailure(st_.Notices, name, why);
            return false;
        }
        return true;
    };
    env.logAction
        = [](int action, int table, int id, const QString& note) { records::LogAction(action, table, id, note); };
    env.ensureConnection = [this] {
        if (db_)
            db_->EnsureConnection();
    };
    return env;
}

void StationRuntime::ConfigureActionLog()
{
    const records::Settings& s = st_.Settings;
    records::ActionLogConfig c;
    c.dataFolder = st_.DataFolder;
    c.CheckBox_VestiLog = s.CheckBox_VestiLog != 0;
    c.DbMode = s.DbMode;
    c.photoOnAction = s.CheckBox_VestiFotoLog && s.RadioBox_FotoLog == 0;
    // The camera of the photo log arrives later: no photo is taken.
    if (db_)
        db::AttachActionLog(c, *db_);
    records::SetActionLogConfig(std::move(c));
}

StartReport StationRuntime::LoadAll(int startLanguage, CaptionWriter* captions)
{
    StartReport rep;
    rep.startLanguage = startLanguage;
    records::Settings& s = st_.Settings;
    Dialogs& dialogs = DialogsOf(st_);

    st_.StartTime = kirvo::ServerNow();

    // Copies left by writes that a crash or a power cut interrupted; the
    // files themselves hold the last completed saves.
    rep.leftoversRemoved = records::RemoveWriteLeftovers(st_.DataFolder, records::RecordFileNames());

    try {
        rep.settings = records::LoadSettings(s, SettingsEnv());
    } catch (...) {
    }
    SyncDbSettings();
    ConfigureActionLog();
    // Told once the action log follows the settings just read.
    if (rep.settings.state != records::SettingsFileState::Read
        && rep.settings.state != records::SettingsFileState::Missing)
        NoteUnreadFile(st_.Notices, QStringLiteral("Posl.k17"), rep.settings.detail, rep.settings.copyError);
    if (rep.settings.endProgram) {
        rep.endProgram = true;
        return rep;
    }

    // The loaded rounding and currency unit are in effect before the first
    // price is shown (the tiles, the games list).
    UseAmountOptions(s);

    try {
        records::GameLoadOptions go;
        // The ratings count days up to now, on the clock of the database
        // link opened while the settings were read.
        go.now = kirvo::ServerNow();
        go.Check_KolHit = s.Check_KolHit != 0;
        go.Spin_KolHitI = s.Spin_KolHitI;
        st_.Games = records::GameCatalogue();
        records::UnreadFile unread;
        rep.gamesState = int(records::LoadGameCatalogue(st_.DataFolder, st_.Games, go, st_.dialogs, &unread));
        if (unread.unread)
            NoteUnreadFile(st_.Notices, QString::fromLatin1(records::kGamesFileName), unread.detail, unread.copyError);
    } catch (...) {
    }

    // The table follows the stored language: built again when the stored
    // index differs from the start one, and when a language file is set
    // (the start build never reads one).
    const int builtWith = startLanguage >= 0 ? startLanguage : 0;
    if (s.LanguageIndex != builtWith || !s.Edit_lang.trimmed().isEmpty()) {
        try {
            BuildTextTable(s.LanguageIndex, s.Edit_lang, st_.DataFolder, dialogs, captions);
            rep.rebuiltTexts = true;
        } catch (...) {
        }
    }

    try {
        records::HistoryOptions ho;
        ho.DbMode = s.DbMode;
        ho.CheckBox_IstorZakz = s.CheckBox_IstorZakz != 0;
        ho.SpinEdit_IstorZakz = s.SpinEdit_IstorZakz;
        records::UnreadFile unread;
        rep.historyState
            = int(records::LoadHistory(st_.DataFolder, ho, st_.History, s.SpinEdit_NomCheta, st_.StartTime, &unread));
        if (unread.unread)
            NoteUnreadFile(st_.Notices, QString::fromLatin1(records::kHistoryFileName), unread.detail,
                           unread.copyError);
    } catch (...) {
    }
    // "При запуске программы автоматически устанавливать номер счёта": the
    // start value wins over the running number the history kept, so a day
    // closing that restarts the numbering takes effect at the next start.
    if (s.CheckBox_NNomChetaB) {
        s.SpinEdit_NomCheta = s.SpinEdit_NNomCheta;
        if (s.SpinEdit_NomCheta < 1 || s.SpinEdit_NomCheta > 999999)
            s.SpinEdit_NomCheta = 1;
    }

    TodayBounds(st_.StartTime, st_.TodayStart, st_.TodayEnd);

    if (s.DbMode == db::kDbServer) {
        st_.History.KassaSumma = 0;
        st_.History.KassaNalich = 0;
    } else {
        RebuildCashTotals();
    }
    return rep;
}

void StationRuntime::RebuildCashTotals()
{
    // The cash desk owns the rule; without it the stored totals stand.
    if (rebuildCashTotals)
        rebuildCashTotals(st_.History, st_.Settings.DbMode);
}

bool StationRuntime::Save(bool logIt, bool probeDb, QString* error)
{
    try {
        FinishBackgroundSaves();
        QString why;
        const bool ok = records::SaveSettings(st_.Settings, SettingsEnv(), logIt, probeDb, &why);
        const QString settingsPath
            = QDir::toNativeSeparators(records::SettingsFilePath(SettingsEnv())) + QStringLiteral(": ");
        if (!ok && why.startsWith(settingsPath))
            NoteWriteFailure(st_.Notices, QStringLiteral("Posl.k17"), why.mid(settingsPath.size()));
        if (error)
            *error = why;
        return ok;
    } catch (...) {
        if (error)
            *error = QStringLiteral("unexpected failure");
        return false;
    }
}

bool StationRuntime::SaveInBackground(QString* error)
{
    try {
        // The catalogue first, as a direct save writes it; a catalogue that
        // cannot be written does not keep the settings from being written.
        const records::SettingsEnv env = SettingsEnv();
        QString catalogueError;
        const bool catalogueOk = !env.saveGameCatalogue || env.saveGameCatalogue(&catalogueError);
        BackgroundWriter().Save(st_.DataFolder, st_.Settings);
        if (!catalogueOk && error)
            *error = catalogueError;
        return catalogueOk;
    } catch (...) {
        if (error)
            *error = QStringLiteral("unexpected failure");
        return false;
    }
}

SettingsWriter& StationRuntime::BackgroundWriter()
{
    if (!writer_) {
        writer_ = std::make_unique<SettingsWriter>();
        writer_->failed = [this](const QString& path, const QString& reason) {
            NoteWriteFailure(st_.Notices, QStringLiteral("Posl.k17"), reason);
            if (backgroundSaveFailed)
                backgroundSaveFailed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason));
        };
    }
    return *writer_;
}

void StationRuntime::FinishBackgroundSaves()
{
    if (writer_)
        writer_->Finish();
}

bool StationRuntime::ShutDown(const std::function<void()>& closeRunningGame, QString* error)
{
    try {
        records::LogAction(2);
    } catch (...) {
    }
    try {
        if (closeRunningGame)
            closeRunningGame();
    } catch (...) {
    }
    return Save(false, false, error);
}

void StationRuntime::CloseDatabase()
{
    try {
        if (st_.Settings.DbMode == db::kDbServer && db_)
            db_->Close();
    } catch (...) {
    }
}

} // namespace kirvo::app
