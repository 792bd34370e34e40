#include "ui/payment/paymentdesk.h"

#include "ui/payment/paymentmethoddialog.h"
#include "ui/payment/pricechoicedialog.h"

#include <QWidget>

namespace kirvo::ui {

PaymentDesk::PaymentDesk(app::Station& station, kiosk::GameSession& session, QWidget* window)
    : QObject(nullptr)
    , st_(station)
    , session_(session)
    , window_(window)
    , payment_(station)
{
    choosePrice = [this](const records::AListIgri& g, double& amountDue, int32_t& priceMode) {
        ChoosePrice(window_, g, amountDue, priceMode);
    };
    paymentMethod = [this](kiosk::PaymentMethodForm& form) {
        return RunPaymentMethodDialog(window_, form, st_.Settings);
    };

    kiosk::PaymentHooks& h = payment_.hooks();
    h.paymentMethodDialog = [this](kiosk::PaymentMethodForm& form) { return paymentMethod && paymentMethod(form); };
    h.sendMail = [this](const QString& subject, const QString& body, const QString& to) {
        if (sendMail)
            sendMail(subject, body, to);
    };

    session_.hooks().choosePrice = [this] {
        const records::AListIgri* g = session_.CurrentGame();
        if (!g || !choosePrice) {
            session_.AmountDue = -1;
            return;
        }
        choosePrice(*g, session_.AmountDue, session_.PriceMode);
    };
    kiosk::ConnectPayment(session_, payment_);
}

PaymentDesk::~PaymentDesk()
{
    // The session may outlive the desk: it must not call into it then.
    session_.hooks().choosePrice = nullptr;
    session_.hooks().pay = nullptr;
}

} // namespace kirvo::ui
