#pragma once
// The till between two day closings: the two running totals, the
// withdrawal and deposit bookings kept in the order history, and the tool
// buttons of the cash desk page as logic (count, clear the cash, clear the
// history, withdraw, deposit).
//
// The dialogs, the closing password, the fiscal registrar and the receipt
// printer are reached through hooks, so every rule runs without a window.
//
// Money that is booked must reach the disk: a booking whose history file
// cannot be written is taken back whole (record, totals, order number) and
// the operator is told why, so what the station shows never differs from
// what a restart reads.
#include "app/station.h"
#include "net/smtp.h"
#include "records/history.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace kirvo::app {
class AccessPrompts;
}

namespace kirvo::cashdesk {

// ID_Adm of the cash operations: anything below -1 is one.
inline constexpr int32_t kWithdrawalAdm = -2;
inline constexpr int32_t kDepositAdm = -5;

// A sale (ID_Adm >= -1) or a cash operation (below -1).
inline bool IsCashOperation(const records::AListOplIIgri& r)
{
    return r.ID_Adm < -1;
}
// A cash operation that put money in (its cash part is above 0).
inline bool IsDeposit(const records::AListOplIIgri& r)
{
    return IsCashOperation(r) && r.Nalich > 0;
}

// The part of a sale paid from the card's advance: what the list price
// less the discount leaves above the amount paid (the order keeps only the
// balance left on the card). 0 for a cash operation and for a sale paid
// whole.
double AdvancePaid(const records::AListOplIIgri& r);

enum class CashOperation { Withdrawal, Deposit };

// The record of a withdrawal or a deposit of `amount` (already rounded,
// above 0): one line, amounts -amount or +amount, ID_Adm -2 or -5, the
// texts of the operation as name and game name, the note cleaned.
records::AListOplIIgri MakeCashOperation(CashOperation kind, double amount, const QString& note, double now,
                                         int32_t orderNumber);

// Adds a withdrawal or deposit record to both totals (rounded).
void AddCashOperation(records::History& history, const records::AListOplIIgri& r);

// The totals at start. Server database: both 0. An empty history keeps
// the stored totals. Otherwise both are the sums over the records paid
// strictly after the last closing's moment (all records without one):
// StoimItg for KassaSumma, Nalich - Sdacha for KassaNalich.
void RebuildCashTotals(records::History& history, int dbMode);

// The newest order of the history with receipt number `number` (sales,
// withdrawals and deposits alike); null when there is none.
const records::AListOplIIgri* OrderWithReceiptNumber(const records::History& history, int32_t number);

// The settings the history file is written with.
records::HistoryOptions HistoryOptionsOf(const records::Settings& s);

// The fiscal registrar and the receipt printer as the cash desk uses them.
// Each may be left empty (no registrar on this station). The drivers
// report their own errors; an exception thrown here is caught and changes
// nothing that was booked.
struct FiscalHooks {
    std::function<void()> FiscalXReport;       // report without clearing
    std::function<void()> FiscalZReport;       // closes the fiscal day
    std::function<void(double)> FiscalCashIn;  // deposit of the amount
    std::function<void(double)> FiscalCashOut; // withdrawal of the amount
    // The paper receipt of a record (without the registrar).
    std::function<void(const records::AListOplIIgri&)> printReceipt;
};

class ClosingForm;
struct ClosingReport;

// Everything the cash desk needs from the window, the devices and the rest
// of the program. Every hook may be left empty unless said otherwise.
struct CashDeskHooks {
    // The notice and the question (required).
    Dialogs* dialogs = nullptr;
    // The closing password's questions; null: nothing can be typed, so a
    // guard that is on refuses.
    app::AccessPrompts* prompts = nullptr;
    // The counting message box: caption, text.
    std::function<void(const QString& caption, const QString& text)> showCount;
    // The input dialog: caption, prompt, initial text; nullopt on Cancel.
    std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& initial)>
        inputText;
    // The numeric pad in amount mode, starting from 0: the text entered,
    // nullopt when left without confirming.
    std::function<std::optional<QString>()> amountPad;
    FiscalHooks fiscal;

    // Waits until the background history writer of the game sessions has
    // written what it holds, so that a direct save is never followed by an
    // older copy.
    std::function<void()> flushHistoryWriter;
    // Saves the settings file; false with the reason.
    std::function<bool(QString* error)> saveSettings;
    // Action log (action, table, record id, note, context);
    // records::LogAction when unset.
    std::function<void(int, int, int, const QString&, const QString&)> logAction;
    // ServerNow when unset.
    std::function<double()> now;
    std::function<void()> beep;

    // --- the day closing -------------------------------------------------
    // DbMode 2: checks the connection before the database is asked.
    std::function<bool()> ensureConnection;
    // DbMode 2: the ID of a closing of station `comp` on / after cash day
    // `day` in ZAKDEN (0: none); nullopt when the database could not say,
    // with the reason in the second argument.
    std::function<std::optional<int>(int comp, int day, QString* error)> serverClosingOn;
    std::function<std::optional<int>(int comp, int day, QString* error)> serverClosingAfter;
    // The closing dialog over `form`: true once form.Confirm accepted,
    // false when cancelled. Unset: cancelled.
    std::function<bool(ClosingForm& form)> closingDialog;
    // The first panel of the status bar.
    std::function<void(const QString&)> statusText;
    // The report engine's closing report on screen or printer.
    std::function<void(const ClosingReport&)> showClosingReport;
    // The closing spreadsheet: saved, shown or printed; the path of the
    // saved file, or nullopt when it could not be made.
    std::function<std::optional<QString>(const ClosingReport&)> writeSpreadsheet;
    // Sends a mail (HTML body) with an optional attachment (a file path,
    // empty for none); `done` runs once with the result (may be later).
    std::function<void(const QString& subject, const QString& body, const QString& to, const QString& attachment,
                       std::function<void(const net::SendResult&)> done)>
        sendMail;
};

// The result of an operation that books or records money.
struct BookingResult {
    bool booked = false;
    QString error; // why it was not saved (already shown), empty otherwise
};

class CashDesk {
public:
    CashDesk(app::Station& station, CashDeskHooks hooks);

    CashDeskHooks& hooks() { return hooks_; }
    app::Station& station() { return st_; }

    // Podsc_KassClick: the totals in the message box, then the X report
    // when the registrar is in use.
    void Podsc_KassClick();
    // The counting message's text.
    QString CountText() const;

    // Ochist_KassClick: closing password, question 126, both totals 0,
    // entry 48. True when cleared.
    bool Ochist_KassClick();

    // Ochist_IstorClick: closing password, question 127, the orders and
    // closings that were there when the question was asked are removed
    // (one booked meanwhile stays), the history written, entry 49. When
    // the write fails the history is put back and the operator told.
    BookingResult Ochist_IstorClick();

    // Pechat_ChekaClick: the paper receipt of a stored order printed again
    // (one that did not print when it was paid). The receipt number is
    // asked, the newest order's proposed; the newest order with that number
    // goes to fiscal.printReceipt. A fiscal receipt is never repeated: the
    // registrar closed it once. False when cancelled or not found (told).
    bool Pechat_ChekaClick();

    // Izyat_DenegSredstvClick / Vnesen_DenegSredstvClick.
    BookingResult Izyat_DenegSredstvClick() { return CashOperationClick(CashOperation::Withdrawal); }
    BookingResult Vnesen_DenegSredstvClick() { return CashOperationClick(CashOperation::Deposit); }

    // Appends `r` (a withdrawal or deposit), adds it to the totals and
    // writes the history (not in DbMode 2, whose records live in memory).
    // When the write fails, the record, the totals and the order number
    // are put back and the reason returned (not shown). Returns the record
    // in the history, or null.
    records::AListOplIIgri* BookCashOperation(records::AListOplIIgri r, int32_t numberBefore, QString* error);

    // Writes the history file now (after the background writer is done).
    // Off counts as success.
    bool SaveHistoryNow(QString* error);
    // Tells the operator that the history could not be written and logs it.
    void TellSaveFailed(const QString& reason);

    // The closing password; true when it may go on.
    bool PassClosingPassword();

    double Now() const;
    void Log(int action, int table, int id, const QString& note, const QString& context = QString());
    void ShowMsg(const QString& text);
    bool Ask(const QString& text);
    void Beep();

private:
    BookingResult CashOperationClick(CashOperation kind);

    app::Station& st_;
    CashDeskHooks hooks_;
};

} // namespace kirvo::cashdesk
