#pragma once
// The fiscal registrar as the cash desk and the payment use it: X and Z
// reports, cash in and out, and the fiscal receipt of a paid order, for the
// two registrar drivers the program knows (the first, "AddIn.FprnM45", and
// the second, "Addin.DrvFR"). Each operation runs the driver's own call
// sequence and stops at the first non-zero result code; the error goes to
// the operator and the action log as that driver's error handling says.
#include "drivers/driverobject.h"
#include "records/history.h"
#include "records/settings.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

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

    void Warn(const QString& text) const;
    void Tell(const QString& text) const;
    void Log(int action, int table, int id, const QString& note) const;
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
    template <class Run> FiscalResult RunAtol(int mode, const QString& password, bool isReceipt, Run run);
    template <class Run> FiscalResult RunShtrih(Run run);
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
