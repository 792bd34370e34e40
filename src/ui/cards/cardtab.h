#pragma once
// The discount card tab of the settings (TabSheet_NDK): behaviour attached
// to the controls the settings pages build there, found by object name.
//   - the card holder list ListView_DK as a virtual list over the register
//     (sorted by a header click, the selected holder kept), the edit fields,
//     add / edit / delete, the photo from a file and the picture viewer, the
//     search and the list report;
//   - the threshold table ListView_DKS with its three buttons and the
//     manual reset of the counters;
//   - the reader polling of the main window while this tab is shown.
// The rules are cards::CardRegister, cards::ThresholdEditor and
// cards/resets.h; every change of the record is announced by changed(),
// where the station writes the settings file.
//
//   CardTab cards(window.SettingsTabs(), station, dialogs);
//   connect(&cards, &CardTab::changed, ...save...);
//   cards.Refresh();                 // after FillSettingsPage
//   cards.PollReader(tick, onTab);   // the one-second clock
#include "cards/carddb.h"
#include "cards/reader.h"
#include "cards/register.h"
#include "cards/thresholds.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTreeView;
class QTreeWidget;

namespace kirvo {
class Dialogs;
}
namespace kirvo::app {
struct Station;
}

namespace kirvo::ui {

class CardHolderListModel;

class CardTab : public QObject {
    Q_OBJECT
public:
    CardTab(QWidget* root, app::Station& station, Dialogs& dialogs, QObject* parent = nullptr);
    ~CardTab() override;
    bool Attached() const { return list_ != nullptr; }

    // The lists shown again from the record (after FillSettingsPage, a
    // reset, a payment); `select` is the holder row to select.
    void Refresh(int select = -1);
    void RefreshThresholds(int select = -1);

    // The buttons of the tab.
    void AddHolder();
    void EditHolder();
    void DeleteHolder();
    void Search();
    void ListReport();
    void ChoosePhoto();
    void ShowPicture();
    void SortByColumn(int column);
    void AddThreshold();
    void EditThreshold();
    void DeleteThreshold();
    void ResetCounters();

    // The shared database in server mode; by default the station's link.
    // Tests pass their own.
    void SetCardDatabase(cards::CardDatabase* db) { injectedDb_ = db; }

    int SelectedHolder() const;
    int SelectedThreshold() const;
    QTreeView* List() const { return list_; }
    cards::CardRegister& Register() { return *register_; }

    // The main window's reader: loaded at the first show, unloaded at
    // shut-down.
    void LoadReader(const QString& path) { reader_.Load(path); }
    void UnloadReader() { reader_.Unload(); }
    cards::CardReader& Reader() { return reader_; }
    // One tick of the main window's one-second clock: with cards in use and
    // RFID on, from the fourth tick, while no card dialog is open and the
    // card tab is shown, a card on the reader goes into the hidden field
    // and then into the card code field. Returns whether a card was read.
    bool PollReader(int clockTick, bool onCardTab, QLineEdit* hiddenField);

    // Replaceable for tests: the photo chooser (given the start path; an
    // empty result for a cancel), the search text question (given the
    // previous text; nullopt for a cancel), and the picture viewer.
    std::function<QString(const QString& start)> choosePhotoFile;
    std::function<std::optional<QString>(const QString& previous)> askSearchText;
    std::function<void(const QImage& picture, const QString& caption)> showPicture;

signals:
    // The register or the threshold table changed: the settings are to be
    // saved.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SyncEnv();
    cards::HolderFields Fields() const;
    void ShowFields(const cards::HolderFields& f);
    void ClearFields();
    void ApplyResult(const cards::RegisterResult& r);
    void ApplyTableResult(const cards::TableEditResult& r);
    void RowClicked(int row);
    void ShowPhotoOf(int row);
    void ShowPicturePath(const QString& path);
    void FocusControl(const QString& name);
    bool WantedEnabled(QAbstractButton* b) const;
    void UpdateEnabling();
    QImage CurrentPicture(QString* caption);

    QWidget* root_;
    app::Station& st_;
    Dialogs& dialogs_;
    std::unique_ptr<cards::CardDatabase> db_;
    cards::CardDatabase* injectedDb_ = nullptr;
    std::unique_ptr<cards::CardRegister> register_;
    std::unique_ptr<cards::ThresholdEditor> thresholds_;
    cards::CardReader reader_;
    QPointer<QTreeView> list_;
    CardHolderListModel* model_ = nullptr;
    QPointer<QTreeWidget> table_;
    QPointer<QLabel> photo_;
    QPointer<QLabel> noPhoto_;
    QList<QPointer<QAbstractButton>> buttons_;
    QString lastPhotoFolder_;
    int shownRow_ = -1;
};

} // namespace kirvo::ui
