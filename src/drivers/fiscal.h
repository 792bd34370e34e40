#pragma once
// The fiscal registrar as the cash desk and the payment use it: X and Z
// reports, cash in and out, and the fiscal receipt of a paid order, for the
// two registrar drivers the program knows (the first, "AddIn.FprnM45", and
// the second, "Addin.DrvFR"). Each operation runs the driver's own call
// sequence and stops at the first non-zero result code; the error goes to
// the operator and the action log as that driver's error handling says. A
// fiscal receipt that fails, with either driver, is told to the operator as
// a notice of the operator's modes with its receipt number, and logged.
#include "drivers/driverobject.h"
#include "records/history.h"
#include "records/settings.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kirvo::drivers {

// The registrar's own passwords of its three modes (kirvo.ini [fiscal]).
struct FiscalPasswords {
    QString cashier = QStringLiteral("1");              // mode 1: sales, cash in and out
    QString administrator = QStringLiteral("29");       // mode 2: X report
    QString systemAdministrator = QStringLiteral("30"); // mode 3: Z report; every call of the second driver
};

// How the drivers reach the operator and the action log. Unset hooks show
// nothing; an unset log goes to records::LogAction.
struct DriverHooks {
    std::function<void(const QString& text)> showWarning; // ShowMsg as a warning
    std::function<void(const QString& text)> showMessage; // ShowMsg
    std::function<void(int action, int table, int id, const QString& note)> logAction;
    // A fiscal receipt that did not print: the text is queued and shown when
    // an operator mode opens, never as a box over the visitors' screens (a
    // receipt is printed while the game window shows and the paid game must
    // not wait for anyone's OK).
    std::function<void(const QString& text)> notice;

    void Warn(const QString& text) const;
    void Tell(const QString& text) const;
    void Log(int action, int table, int id, const QString& note) const;
    void Notice(const QString& text) const;
};

// The settings the fiscal receipt prints from.
struct FiscalReceiptSettings {
    QString Edit_Name_Zavd; // establishment name
    QString Edit_INN_Zavd;  // taxpayer number
    QString Edit_Adr_Zavd;  // address
    bool CheckBox_IspDK = false;
    bool CheckBox_PetDanDK = true;
    bool CheckBox_PoslNadpB = true;
    QString Edit_PoslNadp; // the closing line
    // The card holders, for the holder's address, phone and e-mail.
    const QList<records::AListKlSkid>* CardHolderList = nullptr;
};
FiscalReceiptSettings FiscalReceiptSettingsFrom(const records::Settings& s);

// What the fiscal receipt of an order registers, in kopecks. The receipt's
// total is the amount due after the discount; the payments by type add up
// to it, the cash part exceeding it by the change:
//   cash + cashless + advance = total + change, change <= cash.
// The discount is not passed to the registrar as a discount of its own: the
// sales are registered at their discounted prices (the discount spread over
// the lines in proportion to their sums, the odd kopecks on the last line).
// That way every line states the price actually charged and the total is
// the amount due to the kopeck, whatever rounding step the discount was
// worked out with (a percent on the receipt would be rounded again by the
// registrar).
struct FiscalReceiptSums {
    struct Sale {
        QString name;
        qint64 price = 0; // kopecks per unit
        qint64 quantity = 1;
        bool continued = false; // the rest of the order line before it
    };
    std::vector<Sale> sales;
    qint64 total = 0;    // the amount due after the discount
    qint64 cash = 0;     // the cash handed over (Nalich)
    qint64 change = 0;   // given back from it (Sdacha)
    qint64 cashless = 0; // charged by the card terminal: the due not paid in cash
    // Paid from the card holder's advance: the part of the amount due after
    // the discount that StoimItg no longer holds. It goes to the registrar's
    // prepayment type, never as cash: that money was taken when the advance
    // was put on the card.
    qint64 advance = 0;
};
FiscalReceiptSums FiscalSumsOf(const records::AListOplIIgri& order);

// The registrar's payment types as the program uses them: the first driver's
// TypeClose values, the second driver's sums Summ1 to Summ3 (Summ4 stays 0).
inline constexpr int kPaymentCash = 0;
inline constexpr int kPaymentCashless = 1;
inline constexpr int kPaymentPrepaid = 2;

enum class FiscalStatus {
    Done,
    RegistrarError, // a non-zero result code stopped the operation (reported)
    DriverMissing,  // no driver object, or it failed to take a call
};

struct FiscalResult {
    FiscalStatus status = FiscalStatus::Done;
    QString step; // the property or method the operation stopped at
    int code = 0; // the registrar's code there
    // The fiscal receipt found no driver: the change of the current payment
    // is reset to 0 by the caller.
    bool resetChange = false;
    // A fiscal receipt that did not print: what the operator is told (also
    // handed to DriverHooks::notice), with the receipt number.
    QString notice;
    bool ok() const { return status == FiscalStatus::Done; }
};

enum class FiscalDriver { Atol = 0, Shtrih = 1 }; // Radio_VibFisReg

class FiscalRegistrar {
public:
    using Factory = std::function<std::unique_ptr<DriverObject>()>;

    FiscalRegistrar(FiscalPasswords passwords, DriverHooks hooks);

    // The first driver's object, created when the main window is first
    // shown (null: none, every operation then finds the driver missing).
    void SetAtol(std::unique_ptr<DriverObject> object) { atol_ = std::move(object); }
    DriverObject* atol() const { return atol_.get(); }
    // The second driver's object is created at its first use and kept.
    void SetShtrihFactory(Factory factory) { shtrihFactory_ = std::move(factory); }
    // Which driver the operations use (Radio_VibFisReg, may change with the
    // settings).
    void SetDriver(FiscalDriver driver) { driver_ = driver; }
    FiscalDriver driver() const { return driver_; }
    DriverHooks& hooks() { return hooks_; }

    FiscalResult FiscalXReport();
    FiscalResult FiscalZReport();
    FiscalResult FiscalCashIn(double amount);
    FiscalResult FiscalCashOut(double amount);
    FiscalResult PrintFiscalReceipt(const records::AListOplIIgri& order, const FiscalReceiptSettings& settings);
    // The driver's own settings window (Button_NastrDriver); text 1058 when
    // the driver cannot show it. True when shown.
    bool ShowProperties();

private:
    // `receipt`: the order whose fiscal receipt is printed (its failures
    // become notices), null for the other operations.
    template <class Run>
    FiscalResult RunAtol(int mode, const QString& password, const records::AListOplIIgri* receipt, Run run);
    template <class Run> FiscalResult RunShtrih(const records::AListOplIIgri* receipt, Run run);
    void ReceiptFailed(const records::AListOplIIgri& order, const QString& text, const QString& detail,
                       FiscalResult& r);
    DriverObject* Shtrih();

    FiscalPasswords passwords_;
    DriverHooks hooks_;
    std::unique_ptr<DriverObject> atol_;
    std::unique_ptr<DriverObject> shtrih_;
    Factory shtrihFactory_;
    bool shtrihTried_ = false;
    FiscalDriver driver_ = FiscalDriver::Atol;
};

// The driver's settings window of any driver object; text 1058 through
// hooks when it is missing or fails. True when shown.
bool ShowDriverProperties(DriverObject* object, const DriverHooks& hooks);

} // namespace kirvo::drivers
