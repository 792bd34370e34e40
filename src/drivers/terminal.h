#pragma once
// The payment terminal ("AddIn.PayCARD") as the payment method dialog uses
// it: kiosk::PaymentTerminal over a driver object. A driver that fails to
// take a call answers as a refusing terminal (code -1, its failure as the
// description), so a card is never taken as paid by mistake and the dialog
// never sees an exception.
#include "drivers/driverobject.h"
#include "drivers/fiscal.h"
#include "kiosk/payment.h"

#include <memory>

namespace kirvo::drivers {

class TerminalDriver : public kiosk::PaymentTerminal {
public:
    // The code answered when the driver could not take a call.
    static constexpr int kCallFailed = -1;

    explicit TerminalDriver(std::unique_ptr<DriverObject> object);

    int PrepareOnLineAuthorization(int operationType) override;
    QString ResultDescription() override;
    QString ResultPrompt() override;
    int OnLineAuthorization(const QString& currency, double sum) override;

    // Button_PayCARD: the driver's settings window; text 1058 on failure.
    bool ShowProperties(const DriverHooks& hooks);
    DriverObject* object() const { return object_.get(); }

private:
    std::unique_ptr<DriverObject> object_;
    QString failure_; // why the last call could not be made; empty after a good one
};

} // namespace kirvo::drivers
