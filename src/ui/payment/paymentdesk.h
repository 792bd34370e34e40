#pragma once
// The payment of the game window put together: the price choice (AForm17)
// and the payment method (AForm14) as the game session's dialogs, the
// payment routine connected to the session before or after the game, and
// what a recorded order leaves behind (receipt, fiscal receipt, mail).
//
//   PaymentDesk desk(station, gameMode.session(), mainWindow);
//   desk.sendMail = ...;          // the station's mail sender
//
// Every window step is a replaceable function, so tests drive the whole
// road without a person.
#include "app/station.h"
#include "drivers/factory.h"
#include "kiosk/gamesession.h"
#include "kiosk/payment.h"
#include "report/render/reportprint.h"

#include <QObject>
#include <functional>

class QWidget;

namespace kirvo::ui {

class PaymentDesk : public QObject {
    Q_OBJECT
public:
    PaymentDesk(app::Station& station, kiosk::GameSession& session, QWidget* window);
    ~PaymentDesk() override;

    kiosk::Payment& payment() { return payment_; }

    // The fiscal registrar and the payment terminal, created when the main
    // window is first shown (`windowHandle` goes to their ApplicationHandle)
    // and released at shut-down. A registrar or terminal that cannot be
    // created is told to the operator (texts 1060, 1188); a registrar that
    // failed stays off for the run.
    void CreateDrivers(quintptr windowHandle);
    void ReleaseDrivers();
    // After the settings were applied: when the options that decide the
    // objects changed since they were made, or an object they ask for could
    // not be made, the objects are made again as the options now ask (one
    // switched off is released, one switched on is made and told when it
    // cannot be). Before the first show nothing is made here.
    void UpdateDrivers();
    drivers::Drivers& drivers() { return drivers_; }
    // The drivers' own settings windows (Button_NastrDriver, Button_PayCARD);
    // text 1058 when there is no driver to show them.
    void ShowRegistrarProperties();
    void ShowTerminalProperties();

    // A paper receipt printed while the operator is at the station (the
    // cash desk's withdrawals and deposits, a receipt printed again).
    // Default: report::PrintReceipt on the receipt printer (the preview
    // with the reason when it fails).
    std::function<void(const records::AListOplIIgri& order)> printReceipt;
    // The paper receipt of a sale, in front of the visitor: printed without
    // any window; false with the reason when it did not print. Default:
    // report::PrintReceipt on the receipt printer, no preview. A receipt
    // that did not print becomes an operator notice naming it (shown when
    // the cash desk or the settings open), so the game is never held up.
    std::function<bool(const records::AListOplIIgri& order, QString* error)> printSaleReceipt;
    // Why the last sale's paper receipt did not print (empty when it did).
    const QString& receiptError() const { return receiptError_; }
    // The last fiscal receipt's outcome.
    const drivers::FiscalResult& fiscalResult() const { return fiscalResult_; }

    // The price choice: sets the amount and price mode, or leaves the
    // amount at -1. Default: the dialog AForm17.
    std::function<void(const records::AListIgri& game, double& amountDue, int32_t& priceMode)> choosePrice;
    // The card step: fills the order in preparation with the card; true
    // when a card was accepted. Default: the card entry dialog TAForm12.
    std::function<bool(records::AListOplIIgri& order)> cardDialog;
    // A card holder's counters changed with a payment (the settings file
    // keeps them).
    std::function<void()> cardHolderBooked;
    // The payment method: true when paid. Default: the dialog AForm14.
    std::function<bool(kiosk::PaymentMethodForm& form)> paymentMethod;
    // The station's mail sender (subject, body, recipient).
    std::function<void(const QString& subject, const QString& body, const QString& to)> sendMail;

private:
    void PrintFiscal(const records::AListOplIIgri& order);
    drivers::DriverHooks DriverMessages();

    app::Station& st_;
    kiosk::GameSession& session_;
    QWidget* window_;
    kiosk::Payment payment_;
    drivers::Drivers drivers_;
    bool driversCreated_ = false;
    drivers::DriverSettings madeWith_; // the options the objects were made for
    quintptr windowHandle_ = 0;
    QString receiptError_;
    drivers::FiscalResult fiscalResult_;
};

} // namespace kirvo::ui
