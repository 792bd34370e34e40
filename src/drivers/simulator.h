#pragma once
// The built-in simulator of each driver kind, for training stations and
// tests: it answers the properties and methods of its kind as the real
// driver does, writes every call in order into a journal file, and prints
// onto that journal the paper a real registrar or terminal would print
// (the receipt with its sales, payments, change and totals; X and Z reports
// with the day's totals by payment type; cash in and out; the card slip).
// Like a real registrar it refuses a receipt whose payments fall short of
// its total or whose change would exceed the cash handed over. kirvo.ini can make
// it refuse at a named call, or make the terminal decline.
#include "drivers/driverobject.h"
#include "drivers/fiscal.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace kirvo::drivers {

inline constexpr char kFiscalJournalName[] = "fiscal-journal.txt";
inline constexpr char kTerminalJournalName[] = "terminal-journal.txt";
inline constexpr char kFiscalDayName[] = "fiscal-simulator-day.txt";

struct SimulatorOptions {
    QString kind;        // kAtolKind, kShtrihKind or kPayCardKind
    QString journalPath; // the journal file, appended to
    // The registrar's day totals, kept across runs until a Z report; empty:
    // kept in memory only.
    QString dayPath;
    // A refusal: the call (method, or property set) of this name answers
    // failCode with failDescription, every time.
    QString failAt;
    int failCode = 0;
    QString failDescription;
    // The terminal declines every authorisation with this code, description
    // and prompt.
    bool decline = false;
    int declineCode = -1;
    QString declineDescription;
    QString declinePrompt;
    FiscalPasswords passwords;
    std::function<QDateTime()> now; // the clock of the paper; the system's when unset
};

// The result code of a call whose journal entry could not be written (a
// full disk): the call is not carried out.
inline constexpr int kJournalNotWritten = -1;

// The refusals of a receipt's closing, each driver with its own code: the
// payments do not cover the total; the payments other than cash exceed the
// total (the change would be more than the cash handed over).
inline constexpr int kFirstUnderpaid = -3835;
inline constexpr int kFirstChangeOverCash = -3836;
inline constexpr int kFirstWrongPaymentType = -3837;
inline constexpr int kSecondUnderpaid = 69;
inline constexpr int kSecondChangeOverCash = 70;

// Every X and Z report adds one line to the journal, after its call line,
// with the day's totals as they stood when the report printed (for a Z
// report: the shift it closed):
//
//   [hh:mm:ss] TOTALS Z shift=3 receipts=10 sales=1899.00 cash=1520.00
//              cashless=179.00 advance=200.00 cash_in=500.00 cash_out=200.00
//              drawer=1820.00
//
// (one line), "X" for a report without clearing. Amounts have a point and
// two decimals. sales: the receipts' totals; cash: taken in cash with the
// change given back deducted; cashless: paid without cash; advance: paid by
// the prepayment type (a card's advance); cash_in / cash_out: deposits and
// withdrawals; drawer = cash + cash_in - cash_out. cash + cashless is the
// money the receipts took; sales = cash + cashless + advance.
inline constexpr char kTotalsLine[] = "TOTALS";

// Null when the kind is not one the simulator knows.
std::unique_ptr<DriverObject> CreateSimulator(const SimulatorOptions& options);

// Appends whole entries to a text file: each entry is one write of complete
// lines, so a crash loses at most the entry being written, and a write that
// fails (a full disk) is reported, not fatal.
class Journal {
public:
    explicit Journal(QString path)
        : path_(std::move(path))
    {
    }
    bool Append(const QString& lines);
    const QString& error() const { return error_; }

private:
    QString path_;
    QString error_;
    bool lineOpen_ = false; // the last write stopped inside a line
};

} // namespace kirvo::drivers
