#pragma once
// The six settings pages other than the games page: "Основные"
// (TabSheet_NOsn), "Игровое окно" (TabSheet_NKlient), "Чек" (TabSheet_NChek),
// "Дисконтные Карты" (TabSheet_NDK), "Администратор" (TabSheet_NAdm) and
// "База Данных" (TabSheet_NBD).
//
// Entry points for the main window:
//   SettingsPages pages(window.SettingsTabs(), station);  // builds the controls
//   pages.Env().buildTextTable = ...;                     // hooks, see ApplyEnv
//   pages.SetDbSettings(&dbValues);                       // the link's values
//   pages.SetSaveSettings([] { return Save(); });         // Button_DB_Udal
//   pages.FillSettingsPage();      // entering the settings mode
//   if (pages.ApplySettingsPage()) // "Применить" / the save button
//       SaveSettings(...);
// ApplySettingsPage itself takes the values over (with every rule of
// checking), rebuilds the text table through Env().buildTextTable, loads the
// report templates through Env().useReceiptTemplate/useDayClosingTemplate,
// sets the amount options, writes action log entries 3/4 and 5, updates the
// action log options, and reconnects the database (station.Db). The window
// then puts the rest into effect from LastApplyResult() (also sent with the
// signal applied()): hints and sounds (IspolZvuk, PokazHint), the control
// panel style, the mouse cursor (showCursor), the recorder options, the idle
// video timer, link bar items 4 and 5 of the reports, the auto-exit and
// photo-log timers and the camera preview, the game window layout,
// BeepIfSound, the work lock (workLocked: mode buttons 0-2 disabled), the
// save button, the autostart shortcut, and status text 135 after a language
// change. endProgramRequested() asks to end the program.
//
// Each tab holds one page class built from its Qt Designer form
// (mainsettingspage.ui, gamewindowsettingspage.ui, receiptsettingspage.ui,
// cardssettingspage.ui, adminsettingspage.ui, databasesettingspage.ui).
// Every control carries the object name of its setting; simple controls
// (check boxes, spin boxes, line edits, radio groups) are bound to the
// settings through the field table (records/settingsfields.h), which also
// gives, at binding time, the spin boxes their ranges and the text fields
// their lengths. Captions are the Russian ones; the caption pass overwrites
// them by object name. The list views
// (ListView_DK, a virtual QTreeView over the register, and ListView_DKS,
// ListView4, ListView_BD, QTreeWidgets) are item views: a
// column header is set with model()->setHeaderData(column, Qt::Horizontal,
// text).
#include "app/settingsapply.h"
#include "records/settings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QHeaderView;
class QTabWidget;
class QWidget;
class QTreeWidget;

namespace kirvo::app {
struct Station;
}
namespace kirvo::db {
struct DbSettings;
}
namespace kirvo::net {
struct MailNotice;
}

namespace kirvo::ui {

class AdminSettingsPage;
class CardsSettingsPage;
class DatabaseSettingsPage;
class GameWindowSettingsPage;
class MainSettingsPage;
class ReceiptSettingsPage;

// Widens every shown column of a list that is narrower than its caption
// (a stored or designed width, a caption of another language), so that no
// column header is cut. Columns of width 0 stay closed.
void FitColumnsToCaptions(QHeaderView* header);

class SettingsPages : public QObject {
    Q_OBJECT
public:
    // Puts the six pages into the existing tab widgets of `tabs`.
    SettingsPages(QTabWidget* tabs, app::Station& station, QObject* parent = nullptr);
    ~SettingsPages() override;

    // Copies the record into the controls (settings-mode entry).
    void FillSettingsPage();
    // Checks the pages and takes them over into the record (it does not
    // write the file). False when a check failed: the notice was shown, the
    // tab with the field is current and the field has the focus; also false
    // when the operator chose to end the program.
    bool ApplySettingsPage();
    const app::ApplyResult& LastApplyResult() const { return lastResult_; }

    // Hooks of applying (text table, templates, folder test, log). The
    // dialogs, data folder and database link come from the station.
    app::ApplyEnv& Env() { return env_; }
    // The values the database link works with (kept in step with the record).
    void SetDbSettings(db::DbSettings* d) { dbSettings_ = d; }
    // The names of the video capture devices (default: the system's).
    void SetCameraLister(std::function<QStringList()> lister) { cameraLister_ = std::move(lister); }
    // Saves the settings (the establishment delete button saves them);
    // returns whether the file was written. Without it nothing is saved.
    void SetSaveSettings(std::function<bool()> save) { saveSettings_ = std::move(save); }

    // The control of a setting or any named control of the pages.
    QWidget* Control(const QString& objectName) const;
    QTabWidget* Tabs() const { return tabs_; }
    // The page values as the controls hold them now (a copy of the record).
    records::Settings PageValues() const;
    // The enable couplings of the pages (ui/settings/enablecouplings.h),
    // from the controls' state.
    void UpdateEnabling();
    // Names of the settings with a page letter that have no control bound.
    QStringList UnboundSettings() const;

    // The test e-mail button of the card holder page hands its notice and the
    // page's mail settings here; `done` gets whether the mail went out.
    // Empty: the button sends nothing.
    std::function<void(const records::Settings& values, const net::MailNotice& notice,
                       std::function<void(bool sent)> done)>
        sendTestMail;

signals:
    void applied(const kirvo::app::ApplyResult& result);
    void endProgramRequested();
    // A list or the establishment changed the record outside applying.
    void settingsChanged();

private:
    struct Binding;
    void Bind();
    void Connect();
    void ShowValues(const records::Settings& s);
    void ReadValues(records::Settings& s) const;
    void FillLists();
    void FillEstablishments();
    void FillCameras();
    void ShowFontButton(const char* name, const records::TFon& f);
    void ChooseFont(bool upper);
    void ChooseColor(const char* name);
    void ChooseFile(const char* editName, const QString& title, const QString& filter);
    void ChooseFolder(const char* editName, const QString& title);
    void ChoosePrinter(bool receipt);
    void TestConnection();
    void CheckEstablishment();
    void SwitchEstablishment();
    void ShowPhotoLog();
    void UpdateClearBD();
    bool IsChecked(const char* name) const;
    void FollowCardsBox(const std::function<void(QWidget*, bool)>& need) const;

    QTabWidget* tabs_;
    app::Station& station_;
    // The six pages, each inside its tab (owned by the tab).
    MainSettingsPage* mainPage_ = nullptr;
    GameWindowSettingsPage* gameWindowPage_ = nullptr;
    ReceiptSettingsPage* receiptPage_ = nullptr;
    CardsSettingsPage* cardsPage_ = nullptr;
    AdminSettingsPage* adminPage_ = nullptr;
    DatabaseSettingsPage* databasePage_ = nullptr;
    app::ApplyEnv env_;
    db::DbSettings* dbSettings_ = nullptr;
    std::function<QStringList()> cameraLister_;
    std::function<bool()> saveSettings_;
    QList<Binding>* bindings_;
    // Values that have no simple control: the fonts and the printers.
    records::Settings held_;
    bool rememberedVestiLog_ = true;
    app::ApplyResult lastResult_;
};

} // namespace kirvo::ui
