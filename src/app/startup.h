#pragma once
// Start-up and shut-down of a station without its window: the data folder,
// the start language, the record files, the cash-day bounds, and the rules
// the window follows when it picks its first mode, its title and its clock.
#include "app/station.h"
#include "db/dbconfig.h"
#include "db/dblink.h"
#include "records/settings.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace kirvo {
class CaptionWriter;
}

namespace kirvo::app {

class SettingsWriter;

inline constexpr char kProgramTitle[] = "Kirvo 2.17";
// The manual, a document the desktop opens with its associated program.
inline constexpr char kHelpFileName[] = "Kirvo_help17.html";

// "Kirvo 2.17 - " and the establishment name, or the firm name when that is
// empty (nothing after the hyphen when both are).
QString TitleText(const records::Settings& s);
// The main window caption: a blank and the title.
QString WindowCaption(const records::Settings& s);

// The second status panel: " Сегодня  понедельник  5 января 2024 года  14:03:07".
QString StatusClockText(double now);

// The current cash day: the whole day of `startTime` and the next whole day
// minus 0.00001.
void TodayBounds(double startTime, double& todayStart, double& todayEnd);

// The message text framed by 15 blanks on each side.
QString FramedMessage(const QString& text);

// The first mode. With the welcome page on, WorkMode becomes 0 and the
// welcome picture is Edit_FotoPriv when that file exists (else the setting
// is emptied); with full screen at start the game window; else the stored
// WorkMode (0, 1, 3, 4; any other value stays on the welcome page).
struct InitialMode {
    uint8_t mode = kModeWelcome;
    QString welcomePicture; // empty: no picture
};
InitialMode DecideInitialMode(records::Settings& s, const std::function<bool(const QString&)>& fileExists = {});

// What Ctrl+Space does: only in modes 0 and 1; enters full screen when the
// client area is not yet the screen's size; else leaves it, unless a cash
// desk or settings password is in use or the kiosk lockdown hides the task
// bar (both Check_OtklFunKlWin and Check_NeOtbrPanPusk on).
enum class FullScreenStep { Nothing, Enter, Leave };
FullScreenStep CtrlSpaceStep(const records::Settings& s, int workMode, bool clientIsFullScreen);

// The Home key and Ctrl+Space act only on the welcome page and in the game
// window.
inline bool HomeKeyActive(int workMode)
{
    return workMode == kModeWelcome || workMode == kModeGameWindow;
}

// The password guards of the cash desk and the settings. Whether a password
// is asked at all, and whether an entered one opens the mode: the settings
// also open with the master access code of kirvo.ini. Only digits count.
enum class Guarded { CashDesk, Settings };
bool PasswordInUse(Guarded which, const records::Settings& s);
bool PasswordOpens(Guarded which, const records::Settings& s, const AppConfig& config, const QString& entered);

// The main window's place from its stored bounds (MainWindowBounds):
// the stored left, top, width and height, at least `minimum`, no larger than
// the available screen area (unless the minimum is), and moved so that it
// lies within that area. An empty area leaves the bounds as stored.
QRect MainWindowPlacement(const records::WindowBounds& b, const QRect& available, const QSize& minimum);
// The bounds to store for a window at `r`.
records::WindowBounds BoundsOf(const QRect& r);

// The keyboard layout for text input chosen at the first show: US English
// (1033) becomes Belarusian for language index 3, Ukrainian for 4, else
// Russian; any other layout stays.
int InputLayoutFor(int currentLayout, int languageIndex);

// What the start-up did, for the window and the tests.
struct StartReport {
    int startLanguage = -1; // yazik.txt at window creation (-1 unreadable)
    records::LoadSettingsResult settings;
    int gamesState = 0;           // records::GameLoadResult
    int historyState = 0;         // records::HistoryLoadResult
    bool rebuiltTexts = false;    // the table was built again after the settings
    bool endProgram = false;      // the operator chose to end (no server)
    QStringList leftoversRemoved; // copies of interrupted writes removed
};

// The station's life outside its window. Owns the database link.
class StationRuntime {
public:
    explicit StationRuntime(Station& station);
    ~StationRuntime();
    StationRuntime(const StationRuntime&) = delete;
    StationRuntime& operator=(const StationRuntime&) = delete;

    Station& station() { return st_; }

    // Folders: DataFolder, PhotoFolder (created when missing), PhotoLogFolder;
    // kirvo.ini; both caption font heights become 14.
    void SetUpFolders(const QString& dataFolder);

    // Window creation, step "yazik.txt": a value 0 to 10 becomes the language
    // index; the table is built without a language file. Returns the value
    // read (-1 when there is none).
    int ReadStartLanguage(CaptionWriter* captions, const QString& yazikPath = {});

    // The record files in their order: StartTime, LoadSettings (with the
    // database link and the log retention), LoadGameCatalogue, the table
    // rebuilt when the stored language differs, LoadHistory, the cash-day
    // bounds and the cash totals. Failures leave the defaults.
    StartReport LoadAll(int startLanguage, CaptionWriter* captions);

    // Program start, after the window is created: "yazik.txt" read again; a
    // value 0 to 10 replaces the language index for this run and the table
    // is built again. Returns whether it did.
    bool ReapplyStartLanguage(CaptionWriter* captions, const QString& yazikPath = {});

    // The action log and its photo and server hooks, after the settings
    // were read or applied.
    void ConfigureActionLog();

    // The cash totals from the order history (own files only), through
    // `rebuildCashTotals`.
    void RebuildCashTotals();

    // SaveSettings with the game catalogue written first. False with the
    // reason when the settings file could not be written; the values stay in
    // memory.
    // Waits first for the background writer, so that an older copy written
    // there never replaces what this save writes.
    bool Save(bool logIt, bool probeDb, QString* error = nullptr);

    // A save that does not make the window wait: the game catalogue is
    // written at once (false with its reason when it could not be), the
    // settings file by the background writer. A failed settings write is
    // queued as a notice and handed to `backgroundSaveFailed`, later, on
    // this thread, with the text Save gives.
    bool SaveInBackground(QString* error = nullptr);
    std::function<void(const QString& error)> backgroundSaveFailed;
    // Waits until the background writer has written the last copy.
    void FinishBackgroundSaves();
    // The background writer (made on first use).
    SettingsWriter& BackgroundWriter();

    // Shut-down steps that need no window: action log entry 2, the running
    // game ended (`closeRunningGame`, may be empty), the settings saved (no
    // log entry, no probe). Never throws; false when the settings file could
    // not be written.
    bool ShutDown(const std::function<void()>& closeRunningGame = {}, QString* error = nullptr);
    // With the server database: the connection is closed.
    void CloseDatabase();

    records::SettingsEnv SettingsEnv();
    db::DbLink* Db() { return db_.get(); }
    // The values the database link works with, kept in step with the record.
    db::DbSettings& DbValues() { return dbSettings_; }

    // Called when the operator chose to end the program.
    std::function<void()> onEndProgram;
    // The control panel style, applied from the settings while they load.
    std::function<void(const records::Settings&)> applyControlPanelStyle;
    // Load and check the receipt and day-closing template files while the
    // settings load (records::SettingsEnv); unset: the built-in ones.
    std::function<bool(const QString& path)> useReceiptTemplate;
    std::function<bool(const QString& path)> useDayClosingTemplate;
    // Recomputes KassaSumma and KassaNalich from the history just read (the
    // cash desk's rule, set by the window before LoadAll); unset: the
    // totals stored with the history stand.
    std::function<void(records::History& history, int dbMode)> rebuildCashTotals;
    // Screen size for the bounds of the on-screen keyboard.
    int screenWidth = 0;
    int screenHeight = 0;

private:
    bool OpenDatabase(const records::Settings& s, const QString& dbFile);
    void SyncDbSettings();

    Station& st_;
    db::DbSettings dbSettings_;
    std::unique_ptr<db::DbLink> db_;
    std::unique_ptr<SettingsWriter> writer_;
};

} // namespace kirvo::app
