#pragma once
// The settings page "Игры" (tab TabSheet_Igri): the games list ListView_Igri
// and the fields and buttons that add, edit, delete and search games.
//
// Entry points for the main window:
//   GamesPage games(window.SettingsTabs()->findChild<QWidget*>("TabSheet_Igri"),
//                   window.station());          // builds the controls in the tab
//   games.hooks.testStart = ...;  // Button_ZapIgru, double click on the program path
//   games.hooks.showVideo = ...;  // Button_PokVideoIgru, double click on the list
//                                 // or on the video path
//   games.hooks.printList = ...;  // Button_Igri_Spisok (the games list report)
//   games.FillSettingsPage();     // entering the settings mode: the list refilled
//   games.ApplyColumnWidths(station.Settings);  // after the settings are loaded
//   games.StoreColumnWidths(station.Settings);  // when the pages are applied
//                                               // and before the settings are saved
// main() calls PrepareMediaBackend() (videolength.h) before any media object
// exists.
//
// Controls carry their object names (Edit_NameIgri, Button_Igri_Dobav,
// ListView_Igri, ...), so the caption pass finds them by name; ListView_Igri
// is a QTreeWidget whose column headers are set with
// model()->setHeaderData(column, Qt::Horizontal, text).
//
// The logic behind the page is app::GamesEditor (app/gameseditor.h); the
// messages go through the station's dialogs.
#include "app/gameseditor.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace kirvo::app {
struct Station;
}
namespace kirvo::records {
struct Settings;
}

namespace kirvo::ui {

// What the page leaves to other parts of the program. Each hook is optional;
// an unset hook makes its button do nothing.
struct GamesPageHooks {
    // Test start of the game at this catalogue index (a row is selected).
    std::function<void(qsizetype game)> testStart;
    // The enlarged preview of the game at this index (a row is selected; the
    // receiver checks that the video file exists).
    std::function<void(qsizetype game)> showVideo;
    // The games list report (the catalogue is not empty).
    std::function<void()> printList;
};

class GamesPage : public QWidget {
    Q_OBJECT
public:
    // Builds the page inside `tab` (TabSheet_Igri), filling it.
    GamesPage(QWidget* tab, app::Station& station);

    GamesPageHooks hooks;
    // The file and folder dialogs; tests replace them. `startPath` is the
    // folder to start in, with the proposed file name appended when there
    // is one. They return the chosen path, or an empty text when cancelled.
    std::function<QString(const QString& title, const QString& filter, const QString& startPath)> openFile;
    std::function<QString(const QString& title, const QString& folder)> chooseFolder;
    // The play length of a video in seconds (VideoLengthSeconds by default).
    std::function<int(const QString& path)> videoSeconds;

    app::GamesEditor& editor() { return editor_; }

    // Refills the list from the catalogue; no row is selected.
    void FillSettingsPage();
    // Column widths of ListView_Igri from and into the settings record.
    void ApplyColumnWidths(const records::Settings& s);
    void StoreColumnWidths(records::Settings& s) const;

    // The selected row (= catalogue index), -1 when none.
    qsizetype SelectedRow() const;
    void SelectRow(qsizetype row);
    // The fields as the operator left them, and the fields showing a game.
    app::GameForm FormValues() const;
    void SetFormValues(const app::GameForm& f);
    QWidget* FieldWidget(app::GameFormField field) const;

    // The handlers of the page's controls.
    void Button_Igri_DobavClick();
    void Button_Igri_KorrkClick();
    void Button_Igri_UdalClick();
    void Button_Igri_PoiskClick();
    void Button_Igri_SpisokClick();
    void Button_PutEXEClick();
    void Button_PutVideoClick();
    void Button_ZapIgruClick();
    void Button_PokVideoIgruClick();
    void ListView_IgriColumnClick(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Build();
    // Takes over the station's dialogs and data folder, which the start-up
    // may set after the page is built.
    void Sync();
    void Refill(qsizetype selectRow);
    void LoadRow(qsizetype row);
    void Focus(app::GameFormField field);
    void PickFile(QLineEdit* field, int titleText, const QString& filter);
    void RowChecked(qsizetype row, bool checked);
    // A click on a price field of a touch station: the numeric pad in its
    // price mode, started with the field's value; a confirmed amount
    // becomes the field's value.
    void PriceFieldClick(QDoubleSpinBox* field);
    QDoubleSpinBox* PriceFieldOf(QObject* watched) const;

    app::Station& station_;
    app::GamesEditor editor_;
    bool filling_ = false;
    bool searching_ = false;

    QTreeWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* exe_ = nullptr;
    QLineEdit* video_ = nullptr;
    QSpinBox* playTime_ = nullptr;
    QDoubleSpinBox* timePrice_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QDoubleSpinBox* gamePrice_ = nullptr;
    QLineEdit* note_ = nullptr;
    QComboBox* hotKey_ = nullptr;
};

} // namespace kirvo::ui
