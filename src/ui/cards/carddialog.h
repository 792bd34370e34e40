#pragma once
// The card entry dialog TAForm12 as a window: the card code typed, typed by
// a reader that acts as a keyboard, or read from the RFID reader library
// every 700 ms; the holder shown; the automatic close with its countdown in
// the title. The rules are cards::CardEntry; this class moves its state into
// the controls and the controls' events into it.
//
// Entry points:
//   // the card step of a payment (the hook of PayForGame): fills `order`
//   bool confirmed = AskDiscountCard(window, station, order);
//   // a staff member's card in place of a typed password
//   std::optional<QString> code = AskStaffCard(window, station);
#include "cards/carddb.h"
#include "cards/cardentry.h"
#include "cards/reader.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace Ui {
class CardEntryForm;
}

namespace kirvo::app {
struct Station;
}

namespace kirvo::ui {

struct CardDialogEnv {
    cards::CardDatabase* db = nullptr; // server mode (DbMode 2)
    QString photoFolder;
    QString readerLibrary; // the reader library's path; empty: none
};

class CardEntryDialog : public QDialog {
    Q_OBJECT
public:
    CardEntryDialog(records::Settings& s, int use, records::AListOplIIgri& order, Dialogs& dialogs, CardDialogEnv env,
                    QWidget* parent = nullptr);
    ~CardEntryDialog() override;

    // Whether a card dialog exists now (the main window does not poll the
    // reader then).
    static bool AnyOpen() { return openCount_ > 0; }

    cards::CardEntry& entry() { return *entry_; }
    const cards::CardReader& reader() const { return reader_; }
    // The timers: automatic close, the one-second countdown, the reader.
    QTimer* autoCloseTimer() const { return autoClose_; }
    QTimer* countdownTimer() const { return countdown_; }
    QTimer* readerTimer() const { return readerTimer_; }

    // One tick of each timer (also reachable from tests).
    void ReaderTick();
    void CountdownTick();
    void AutoCloseFired();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void CodeEdited(const QString& text);
    void Confirm();
    // Shows the entry's state and closes the window when the entry closed.
    void Sync();
    void ShowPhoto();

    std::unique_ptr<Ui::CardEntryForm> ui_;
    records::Settings& s_;
    CardDialogEnv env_;
    std::unique_ptr<cards::CardEntry> entry_;
    cards::CardReader reader_;
    QTimer* autoClose_ = nullptr;
    QTimer* countdown_ = nullptr;
    QTimer* readerTimer_ = nullptr;
    bool finished_ = false;
    static int openCount_;
};

// How a card dialog is run: exec() unless a test drives it.
using CardDialogRunner = std::function<int(CardEntryDialog& dialog)>;
void SetCardDialogRunner(CardDialogRunner runner);

// The station's environment for the dialog: the database link in server
// mode, the photo folder, the reader library of kirvo.ini (an existing file
// only). `db` keeps the adapter over the link alive.
CardDialogEnv StationCardEnv(app::Station& station, std::unique_ptr<cards::CardDatabase>& db);

// The card step of a payment (use 2): `order` is the order in preparation,
// filled by the dialog with the code, the holder's key, name, phone, e-mail,
// percent and advance. True when confirmed. This is the shape of the
// payment's card dialog hook.
bool AskDiscountCard(QWidget* parent, app::Station& station, records::AListOplIIgri& order);

// A staff member's card (use 5): the code read, nullopt when cancelled.
std::optional<QString> AskStaffCard(QWidget* parent, app::Station& station);

} // namespace kirvo::ui
