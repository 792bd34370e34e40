#pragma once
// The order history: paid orders with their lines, the day closings, the two
// running cash totals and the current order number, stored in Istr.k17 in the
// data folder.
#include "records/recordfile.h"
#include <QByteArray>

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kirvo::records {

// One line of an order: a game played.
struct AListKIgri {
    double DT_Zap = 0;   // start of the game
    QString NameIgri;    // game name, 149 characters stored
    int32_t VremIgr = 0; // seconds played
    int32_t Kol = 0;     // quantity
    double Stoim = 0;    // price before discount
};

// One paid order (also a cash withdrawal or deposit). A new order is all
// zeros and empty texts.
struct AListOplIIgri {
    int32_t ID = 0;
    int32_t NChet = 0;               // receipt number
    QString Kod;                     // discount card code, 29 characters stored
    int32_t IDKL = 0;                // card holder ID, 0 without a card
    QString FIO;                     // card holder's name, 149
    QString Tel;                     // card holder's phone, 49
    QString Email;                   // card holder's e-mail; not stored
    double DT_Opl = 0;               // payment date-time
    double Stoim = 0;                // price before discount
    uint8_t Skidka = 0;              // discount percent
    double SumSk = 0;                // discount sum
    double Avans = 0;                // advance left on the card
    double StoimItg = 0;             // sum paid
    double Nalich = 0;               // cash received
    double Sdacha = 0;               // change given
    int32_t ID_Adm = 0;              // operator's ID
    QString Naim_Adm;                // operator's name, 149
    QString Prim;                    // note, 249
    std::vector<AListKIgri> PLKIgri; // the order's lines
};

// One day closing: the sums of the orders of the closed period.
struct AListZDen {
    int32_t ID = 0;       // not stored; 0 when read
    int32_t KasDen = 0;   // the cash day, a whole day number chosen when closing
    double VremNach = 0;  // start of the closed period
    double VremZkr = 0;   // end of the period: the moment of closing
    int32_t Chekov = 0;   // orders in the period (sales and cash operations)
    int32_t Gostey = 0;   // sales in the period
    int32_t ChekSkid = 0; // orders with a discount
    int32_t GostSkid = 0; // the same count again
    double SummSkid = 0;  // sum of the discounts
    int32_t ChekObsl = 0; // service orders: always 0 here
    int32_t GostObsl = 0; // service guests: always 0 here
    double SummObsl = 0;  // service sum: always 0 here
    double Summa = 0;     // sum of the list prices of the sales
    double Nalich = 0;    // cash: cash received minus change, cash operations included
    double Avans = 0;     // paid from card advances (in Summa, not in SummaZkr)
    double CeniK = 0;     // always 0 here
    double CeniB = 0;     // always 0 here
    double CeniO = 0;     // always 0 here
    double SummaZkr = 0;  // the till: sum of the amounts paid
    int32_t ChekVnes = 0; // number of deposits
    double VnesenDn = 0;  // sum of deposits
    int32_t ChekIzyt = 0; // number of withdrawals
    double IzyatDn = 0;   // sum of withdrawals, as a positive amount
    QString Zakril;       // who closed, as typed; 149 characters stored
};

// The history owns its records; a record removed from a list is freed with
// its lines. Records keep their address while they are in a list.
struct History {
    std::vector<std::unique_ptr<AListOplIIgri>> OrderHistory; // oldest first
    std::vector<std::unique_ptr<AListZDen>> ClosingList;      // in the order made
    double KassaSumma = 0;
    double KassaNalich = 0;

    AListOplIIgri& appendOrder(AListOplIIgri order);
    AListZDen& appendClosing(AListZDen closing);
    void clear();
};

// The settings the history file depends on.
struct HistoryOptions {
    int DbMode = 0;                 // 2: server database, no history file
    bool CheckBox_IstorZakz = true; // keep the history of paid orders
    int SpinEdit_IstorZakz = 60;    // days kept
    bool enabled() const { return DbMode != 2 && CheckBox_IstorZakz; }
};

inline constexpr char kHistoryFileName[] = "Istr.k17";

// The plain image: version block, totals, order number, orders, closings
// and the end byte 6. Cuts the strings to their stored lengths in memory too.
QByteArray BuildHistoryImage(History& history, int32_t orderNumber);

// Appends the records of a plain image as stored (no retention) and sets the
// totals and `orderNumber`. False when the version block is not "2.17a"
// (nothing is read or changed) or the image ends early (complete records
// are kept, a cut one is dropped).
bool ReadHistoryImage(const QByteArray& image, History& history, int32_t& orderNumber);

// Drops orders with now > DT_Opl + days and closings with now > KasDen +
// days, keeping the order of the rest. The newest closing is never
// dropped: the orders it covered must not be counted again.
void ApplyHistoryRetention(History& history, double now, int days);

enum class HistoryLoadResult {
    Off,     // option off or server database: the file is not read
    Missing, // no file
    Ignored, // unreadable, undecodable or wrong version: nothing changed
    Loaded,
};

// Reads Istr.k17 into `history` (appending), replaces `orderNumber` (the
// value from the settings) and the totals with the stored ones, and applies
// the retention with `now`. A file that does not read leaves everything as
// it was.
// A file that exists but does not read whole (undecodable, another version,
// cut short, an impossible count, bytes after the end byte) is kept as
// "Istr.k17.unread"; `unread` (may be null) says so and why.
HistoryLoadResult LoadHistory(const QString& dataFolder, const HistoryOptions& options, History& history,
                              int32_t& orderNumber, double now, UnreadFile* unread = nullptr);

enum class HistorySaveResult { Off, Written, Failed };

// Writes the whole history to Istr.k17 (temporary file and rename: a failed
// write leaves the old file whole). Callers ignore failures.
HistorySaveResult SaveHistory(const QString& dataFolder, const HistoryOptions& options, History& history,
                              int32_t orderNumber, QString* error = nullptr);

} // namespace kirvo::records
