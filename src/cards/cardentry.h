#pragma once
// The card entry dialog (TAForm12) without its window: what it shows, the
// lookup Enter_DK in register and server mode, the typing rules, the
// automatic close with its countdown, confirming and cancelling, and the
// reader polling. A window drives it: it passes the code field's changes,
// the button presses and the timer ticks, and shows the state back.
#include "cards/register.h"
#include "records/history.h"
#include "records/settings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kirvo {
class Dialogs;
}

namespace kirvo::cards {

class CardDatabase;
class CardReader;

// CardDialogUse.
enum CardDialogUse { kUseLookup = 0, kUsePayment = 2, kUseStaff = 5, kUseOther = 10 };

struct CardEntryEnv {
    CardDatabase* db = nullptr; // server mode (DbMode 2)
    QString photoFolder;
    // A touch-screen station with the on-screen keyboard: Enter does not
    // confirm (the keyboard's own Enter types into the field).
    bool touchKeyboard = false;
};

class CardEntry {
public:
    // `holders` is the register; `order` the order record the dialog fills
    // (the payment clears it before). Messages (overlong labels) go to
    // `dialogs`.
    CardEntry(const records::Settings& s, int use, QList<records::AListKlSkid>& holders, records::AListOplIIgri& order,
              Dialogs& dialogs, CardEntryEnv env = {});

    // --- what the window shows ---
    QString title() const { return title_; }
    QString codeText() const { return codeText_; }    // PasswordEdit_KodDK
    bool codeEnabled() const { return codeEnabled_; } // hidden when not
    QString nameText() const { return nameText_; }    // Edit_FIOKientDK
    QString phoneText() const { return phoneText_; }  // Edit_TelKientDK
    bool holderFieldsReadOnly() const { return readOnly_; }
    bool staffForm() const { return use_ == kUseStaff; } // phone, percent, advance hidden
    bool okVisible() const { return okVisible_; }
    bool amountsShown() const { return amountsShown_; }
    int percentShown() const { return percentShown_; }
    double advanceShown() const { return advanceShown_; }
    const HolderPhoto& photo() const { return photo_; }
    // Captions by GetTextMax: code, name, phone, percent, advance, OK,
    // cancel; an overlong text stops the labelling there (the list is then
    // shorter and the rest keep the captions of the form).
    QStringList Labels() const;

    // --- input ---
    // The code field changed to `text`. Returns the text the field holds
    // afterwards (with typing forbidden, a text shorter than 3 characters
    // is emptied at once).
    QString CodeChanged(const QString& text);
    void NameChanged(const QString& text) { nameText_ = text; }
    void PhoneChanged(const QString& text) { phoneText_ = text; }
    // The lookup.
    void Enter_DK();
    // Button_OK (only while visible) and Enter (unless the on-screen
    // keyboard is in use); Button_Cansel and Escape.
    void Confirm();
    void EnterKey();
    void Cancel();
    // One reader poll of the dialog (every 700 ms with cards in use and
    // RFID on): a card read goes into the code field. True when a card was
    // read (the window beeps).
    bool ReaderTick(CardReader& reader);

    // --- timers ---
    // The auto-close interval in milliseconds, 0 while not armed.
    int autoCloseMs() const { return autoCloseMs_; }
    bool countdownRunning() const { return countdownRunning_; }
    int secondsLeft() const { return secondsLeft_; }
    // The one-second countdown tick and the auto-close timer.
    void CountdownTick();
    void AutoCloseFired();

    // --- result ---
    bool closed() const { return closed_; }
    bool confirmed() const { return confirmed_; }
    QString enteredCode() const { return enteredCode_; }
    int entryCount() const { return entryCount_; }
    // Whether the reader library is loaded while the dialog is shown.
    bool usesReader() const { return cardsInUse_ && rfid_; }

private:
    void Close(bool confirmed);
    void LookUpOnServer();
    void LookUpInRegister();
    void IdentifyStaff();

    const records::Settings& s_;
    int use_;
    QList<records::AListKlSkid>& holders_;
    records::AListOplIIgri& order_;
    Dialogs& dialogs_;
    CardEntryEnv env_;
    bool cardsInUse_ = false;
    bool rfid_ = false;

    QString title_;
    QString codeText_;
    bool codeEnabled_ = true;
    QString nameText_;
    QString phoneText_;
    bool readOnly_ = false;
    bool okVisible_ = true;
    bool amountsShown_ = false;
    int percentShown_ = 0;
    double advanceShown_ = 0;
    HolderPhoto photo_;

    int autoCloseMs_ = 0;
    bool countdownRunning_ = false;
    int secondsLeft_ = 0;

    bool closed_ = false;
    bool confirmed_ = false;
    QString enteredCode_;
    int entryCount_ = 0;
};

} // namespace kirvo::cards
