#pragma once
// The payment method AForm14: the amount, what is paid in cash and what
// cashless, and the change. The rules are kiosk::PaymentMethodForm; this
// window shows its texts and hands it the operator's actions.
//
// Keys: Enter pays, F11 everything in cash, F12 everything cashless, Esc
// closes without paying. On touch stations (CheckBox_IspSensor) a click in
// the cash or cashless field opens the numeric pad. A card the terminal
// refuses keeps the window open with the terminal's message.
#include "kiosk/payment.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class AForm14;
}

namespace kirvo::records {
struct Settings;
}

namespace kirvo::ui {

class PaymentMethodDialog : public QDialog {
    Q_OBJECT
public:
    PaymentMethodDialog(kiosk::PaymentMethodForm& form, const records::Settings& settings, QWidget* parent = nullptr);
    ~PaymentMethodDialog() override;

    // Enter and the pay button: closes as paid when the form says so.
    void PayClick();
    // The message line under the fields (the terminal's refusal).
    QString message() const;

    // The numeric pad for a field (amount in, result out); true when
    // confirmed. Tests replace it; the default is ShowNumericPad.
    std::function<bool(double& amount)> numericPad;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FieldClicked(kiosk::PaymentMethodForm::Field f);
    void Refresh();

    std::unique_ptr<Ui::AForm14> ui_;
    kiosk::PaymentMethodForm& form_;
    const records::Settings& s_;
};

// Runs the dialog over `form`; true when it closed as paid. The dialog
// stays on top when its parent's window does.
bool RunPaymentMethodDialog(QWidget* parent, kiosk::PaymentMethodForm& form, const records::Settings& settings);

} // namespace kirvo::ui
