#pragma once
// The main window: one page per work mode, tabs hidden; the control panel
// with its three tool bars, the status bar, the timers of the window, the
// normal and full-screen forms, and the start-up and shut-down of the
// station around it.
#include "app/startup.h"
#include "app/station.h"
#include "ui/access/windowaccess.h"
#include "ui/shell/captions.h"
#include "ui/shell/dialogs.h"

#include <QFrame>
#include <QMainWindow>
#include <QRect>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QShortcut;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace kirvo::app {
struct ApplyResult;
}
namespace kirvo::net {
class Mailer;
}

namespace kirvo::ui {

class ControlPanel;
class GameWindowMode;

class GamesPage;
class SettingsPages;
class CardTab;
class HiddenCardField;
class CashDeskPage;
class StationCamera;
class CashReportLinks;

// Page indices of PageControl1.
enum PageIndex { kPageGameWindow = 0, kPageSettings = 1, kPageCashDesk = 2, kPageWelcome = 3 };

// What the start-up is given.
struct StartOptions {
    QString dataFolder;
    QString yazikPath;       // empty: yazik.txt in the current directory
    bool interactive = true; // false: no password or menu dialogs (tests)
};

// The station's one main window; its object name is the form's, "TAForm1".
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QStackedWidget* PageControl1() const { return pages_; }
    QWidget* Page(PageIndex i) const;
    // The tabs of the settings page: TabSheet_NOsn, TabSheet_NKlient,
    // TabSheet_NChek, TabSheet_Igri, TabSheet_NDK, TabSheet_NAdm, TabSheet_NBD.
    QTabWidget* SettingsTabs() const { return settingsTabs_; }

    app::Station& station() { return station_; }
    // The game window: tiles, game starts and supervision, idle media.
    GameWindowMode& gameWindow() { return *gameMode_; }
    SettingsPages* settingsPages() const { return settingsPages_; }
    GamesPage* gamesPage() const { return gamesPage_; }
    // The discount card tab and the hidden card entry field Edit_VvodDK.
    CardTab* cardTab() const { return cardTab_; }
    HiddenCardField* hiddenCardField() const { return hiddenCard_; }
    // The cash desk page: its tool bar, the day closing, an old closing.
    CashDeskPage* cashDeskPage() const { return cashDesk_; }
    // The photo log, the card tab's camera, the recorder and its options.
    StationCamera* camera() const { return camera_; }
    // The report link bars of the cash desk page and the card report.
    CashReportLinks* reportLinks() const { return reportLinks_; }
    // Operator access, the kiosk lockdown and the switch-off.
    WindowAccess* windowAccess() const { return access_; }
    app::StationRuntime& runtime() { return runtime_; }
    WindowDialogs& dialogs() { return dialogs_; }
    WindowCaptions& captions() { return captions_; }

    // Main window creation: folders, language, record files, the look of
    // the window and the initial mode. Returns false when the operator chose
    // to end the program (no server database).
    bool Start(const StartOptions& options);
    // Program start after the window is made: yazik.txt read again.
    void ReapplyStartLanguage();
    // Whether the start-up asked to end the program.
    bool endRequested() const { return endRequested_; }

    // ---- work modes ----
    int WorkMode() const { return station_.Settings.WorkMode; }
    void EnterGameWindow();
    // `askPassword` false: the cash desk is forced (settings applied with
    // "Запретить работу в программе, если нет связи с сервером" and no
    // server), so no password is asked.
    bool EnterCashDesk(bool askPassword = true);
    bool EnterSettings();
    void EnterFullScreen();
    void LeaveFullScreen();
    bool IsFullScreenForm() const { return fullScreen_; }
    // Whether the client area covers the whole screen in both directions.
    bool ClientIsFullScreen() const;

    void UpdateTitle();
    // The program's title: "Kirvo 2.17 - " and the establishment's name.
    QString TitleText() const { return titleText_; }
    void UpdateStatusClock();
    void ApplyControlPanelStyle();
    void ApplyHints();
    void ApplySkin(int index);
    // "Выбор Скина": the skin choice dialog on the current skin.
    void ChooseSkin();

    // Keys of the main window (also reachable from tests).
    void HomeKey();
    void CtrlSpaceKey();
    void DeleteKey();
    bool HotKeysRegistered() const { return hotKeys_; }

    // The tool button " Сохранить настройки и данные ".
    void SaveButtonClick();
    // The tool button " Открыть инструкцию ".
    void OpenHelp();

    // Timers by their names (Timer1, Timer_ActivGlForm, ...).
    QTimer* Timer(const QString& name) const;
    int TickCount() const { return tickCount_; }
    int InputKeyboardLayout() const { return inputLayout_; }
    bool FirstShown() const { return firstShown_; }

    // ---- replaceable steps ----
    // The password guard of the cash desk and the settings (true: open).
    std::function<bool(app::Guarded)> passwordGuard;
    // The operator's action menu (1 to 5; 0 for none).
    std::function<int()> actionMenu;
    // The settings pages: fill from the record / copy back and put into
    // effect (false: refused, the page stays).
    std::function<void()> fillSettingsPage;
    std::function<bool()> applySettingsPage;
    // Hands the manual to the desktop (false: no program for it, the window
    // shows it itself); empty: OpenWithDesktopHandler.
    DocumentHandler openDocument;
    // The station's mail: SendMail for the notices and the test button.
    net::Mailer& mailer() { return *mailer_; }
    // A mail that did not go out: in the cash desk and the settings the
    // operator is shown text 877 with the reason; on the visitors' screens
    // (welcome page, game window) no box appears and the action log keeps it.
    void ReportMailFailure(const QString& subject, const QString& reason);

    // Called once after the first show has run (benchmarks, tests).
    std::function<void()> afterFirstShow;

signals:
    void workModeChanged(int mode);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControlPanel();
    void BuildStatusBar();
    void BuildWelcomePage();
    void BuildGameWindowPage();
    void BuildCashDeskPage();
    void BuildSettingsLinkBar();
    void BuildTimers();
    void BuildGameWindowMode();
    QTimer* AddTimer(const char* name, int interval, bool running, bool singleShot = false);

    void ApplyLoadedSettings();

public:
    // What applying the settings puts into effect in the window.
    void PutAppliedIntoEffect(const app::ApplyResult& r);

private:
    // What the window keeps in the settings before they are saved: the list
    // column widths and the window's bounds.
    void StoreListLayouts();
    // The bounds of the normal window into the settings (MainWindowBounds):
    // while it is moved and resized, and before a save.
    void KeepWindowBounds();
    void StoreWindowBounds();
    void FirstShow();
    void ShutDown();
    void SelectModeButton(int button);
    void RefreshModeButtons();
    void StopModeTimers();
    void RegisterHotKeys(bool on);
    bool AskModePassword(app::Guarded which);
    int DefaultActionMenu();
    void ClockTick();
    void ActivateWindowTick();

    // Steps that later parts of the program fill; each is called where the
    // start-up, the modes or the shut-down need it.
    void CountGamesInUse() { }
    void ComputeGameLayout();
    void RebuildTiles();
    void StopTileVideos();
    void StopBackgroundMusic();
    void StartBackgroundMusic();
    void CloseRunningGame(bool shutDown);
    void SetStayOnTop(bool on);
    // Operator access and the kiosk lockdown (windowaccess.h).
    void OperatorLogin(bool logOut = false);
    void CreateDriverObjects();
    void ReleaseDriverObjects();
    void LoadCardReaderLibrary();
    void UnloadCardReaderLibrary();
    void PollCardReader();
    void ResetDiscountCounters();
    // The settings file written after a list of the settings pages changed
    // the record (card holders, thresholds, staff, a counter reset).
    void SaveChangedSettings();
    void StartPhotoLogCamera();
    void StopPhotoLogCamera();
    void CreateScreenRecorder();
    void FreeScreenRecorder();
    void SwitchKioskLockdown(bool on);
    void ShowTaskBar(bool show);
    void UpdateAutostartShortcut();
    void SendStartMail();

    app::Station station_;
    std::unique_ptr<GameWindowMode> gameMode_;
    app::StationRuntime runtime_;
    WindowDialogs dialogs_;
    WindowCaptions captions_;
    StartOptions options_;
    // SendMail: one worker thread sends the station's mail in order.
    std::unique_ptr<net::Mailer> mailer_;

    QStackedWidget* pages_ = nullptr;
    QTabWidget* settingsTabs_ = nullptr;
    SettingsPages* settingsPages_ = nullptr;
    GamesPage* gamesPage_ = nullptr;
    CardTab* cardTab_ = nullptr;
    HiddenCardField* hiddenCard_ = nullptr;
    CashDeskPage* cashDesk_ = nullptr;
    StationCamera* camera_ = nullptr;
    CashReportLinks* reportLinks_ = nullptr;
    WindowAccess* access_ = nullptr;
    ControlPanel* controlPanel_ = nullptr;
    QFrame* splitter_ = nullptr;
    QToolBar* toolBar1_ = nullptr;
    QToolBar* toolBar2_ = nullptr;
    QToolBar* toolBar3_ = nullptr;
    QToolBar* linkBarNastr_ = nullptr;
    QLabel* statusPanel1_ = nullptr;
    QLabel* statusPanel2_ = nullptr;
    QLabel* statusPanel3_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* imagePriv_ = nullptr;
    QWidget* panel3_ = nullptr;
    QWidget* itogSrok_ = nullptr;
    QToolButton* printN_ = nullptr;
    QToolButton* printY_ = nullptr;
    QShortcut* deleteKey_ = nullptr;
    QShortcut* ctrlSpaceKey_ = nullptr;
    QList<QTimer*> timers_;

    QRect savedBounds_;
    bool fullScreen_ = false;
    bool hotKeys_ = false;
    bool firstShown_ = false;
    bool started_ = false;
    bool shutDown_ = false;
    bool endRequested_ = false;
    // Applying the settings without the required server locked all three
    // mode buttons (at start only the first two are).
    bool lockedAfterApply_ = false;
    int tickCount_ = 0;
    int inputLayout_ = 0;
    int alertDisplayTime_ = 0;
    QSize alertSize_;
    QString documentsFolder_;
    QString titleText_;
};

} // namespace kirvo::ui
