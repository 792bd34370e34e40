#pragma once
// The built-in simulator of each driver kind, for training stations and
// tests: it answers the properties and methods of its kind as the real
// driver does, writes every call in order into a journal file, and prints
// onto that journal the paper a real registrar or terminal would print
// (the receipt with its sales, payments, change and totals; X and Z reports
// with the day's totals; cash in and out; the card slip). kirvo.ini can make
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
