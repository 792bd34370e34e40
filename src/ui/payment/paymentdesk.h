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
#include "kiosk/gamesession.h"
#include "kiosk/payment.h"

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

    // The price choice: sets the amount and price mode, or leaves the
    // amount at -1. Default: the dialog AForm17.
    std::function<void(const records::AListIgri& game, double& amountDue, int32_t& priceMode)> choosePrice;
    // The payment method: true when paid. Default: the dialog AForm14.
    std::function<bool(kiosk::PaymentMethodForm& form)> paymentMethod;
    // The station's mail sender (subject, body, recipient).
    std::function<void(const QString& subject, const QString& body, const QString& to)> sendMail;

private:
    app::Station& st_;
    kiosk::GameSession& session_;
    QWidget* window_;
    kiosk::Payment payment_;
};

} // namespace kirvo::ui
