/*
 * Shows a kiosk::PaymentMethodForm as a dialog. The form keeps the amounts and decides each step,
 * and the dialog only mirrors its texts. Typing in the cash or cashless field makes that field
 * active, hands the text to the form, and Refresh writes the four fields back. Clicks on those
 * fields are caught by the event filter and open the numeric pad when the touch option is on. The
 * pay button and Enter go through PayClick, which accepts only when the form reports Paid.
 */
#include "ui/payment/paymentmethoddialog.h"

#include "ui_paymentmethoddialog.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/settings.h"
#include "ui/input/numericpaddialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace kirvo::ui {

using Field = kiosk::PaymentMethodForm::Field;

PaymentMethodDialog::PaymentMethodDialog(kiosk::PaymentMethodForm& form, const records::Settings& settings,
                                         QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::AForm14>())
    , form_(form)
    , s_(settings)
{
    ui_->setupUi(this);
    setWindowTitle(GetTextN(854));
    ui_->Label_Summa->setText(GetTextN(47));
    ui_->Label_Nal->setText(GetTextN(855));
    ui_->Label_Elektr->setText(GetTextN(856));
    ui_->Label_Sdach->setText(GetTextN(976));
    ui_->Button_Opl->setText(GetTextOr(740, "Оплатить"));
    // The pay button reads one and a half times larger than the form.
    QFont f = ui_->Button_Opl->font();
    // For example, 10 pt becomes 15 and 9 pt becomes 13.5, truncated to 13.
    f.setPointSize(int(std::trunc(f.pointSizeF() * 1.5)));
    ui_->Button_Opl->setFont(f);
    // Hidden until a card step fails; message() returns an empty string while it is hidden.
    ui_->Label_Soob->hide();

    // Replaceable so the pad can be driven without a window.
    numericPad = [this](double& amount) { return ShowNumericPad(this, input::PadMode::Payment, amount, s_); };

    // textEdited fires only on the operator's edits, not on setText, so Refresh's writes do not
    // loop back here.
    connect(ui_->Edit_Nal, &QLineEdit::textEdited, this, [this](const QString& t) {
        form_.Activate(Field::Cash);
        form_.SetCash(t);
        Refresh();
    });
    connect(ui_->Edit_Elektr, &QLineEdit::textEdited, this, [this](const QString& t) {
        form_.Activate(Field::Cashless);
        form_.SetCashless(t);
        Refresh();
    });
    connect(ui_->Button_Opl, &QPushButton::clicked, this, &PaymentMethodDialog::PayClick);
    for (QLineEdit* e : {ui_->Edit_Nal, ui_->Edit_Elektr})
        e->installEventFilter(this);
    Refresh();
    ui_->Edit_Nal->setFocus();

    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

PaymentMethodDialog::~PaymentMethodDialog() = default;

QString PaymentMethodDialog::message() const
{
    return ui_->Label_Soob->isHidden() ? QString() : ui_->Label_Soob->text();
}

void PaymentMethodDialog::Refresh()
{
    ui_->Edit_Summa->setText(form_.summaText());
    // setText keeps the cursor where the operator types only when the text
    // is the same; the field being typed in is left alone.
    if (ui_->Edit_Nal->text() != form_.cashText())
        ui_->Edit_Nal->setText(form_.cashText());
    if (ui_->Edit_Elektr->text() != form_.cashlessText())
        ui_->Edit_Elektr->setText(form_.cashlessText());
    // The sum and the change are rewritten on every refresh; only the two input fields are
    // compared first.
    ui_->Edit_Sdach->setText(form_.changeText());
}

void PaymentMethodDialog::FieldClicked(Field f)
{
    // The clicked field becomes active even when no pad opens, so later typing and the form's
    // rules apply to it.
    form_.Activate(f);
    if (!s_.CheckBox_IspSensor || !numericPad)
        return;
    QLineEdit* edit = f == Field::Cash ? ui_->Edit_Nal : ui_->Edit_Elektr;
    double amount = money::ParseAmount(edit->text());
    // A negative parse result is clamped so the pad never starts below 0.
    if (amount < 0)
        amount = 0;
    // A cancelled pad leaves the form and the fields unchanged.
    if (!numericPad(amount))
        return;
    // The pad's amount is formatted with PriceText and then ToDecimalPoint, so the form receives
    // text like a typed amount.
    const QString text = money::ToDecimalPoint(money::PriceText(amount));
    if (f == Field::Cash)
        form_.SetCash(text);
    else
        form_.SetCashless(text);
    Refresh();
}

bool PaymentMethodDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui_->Edit_Nal)
            FieldClicked(Field::Cash);
        else if (watched == ui_->Edit_Elektr)
            FieldClicked(Field::Cashless);
    }
    // The event is always passed on, so the click still places the cursor in the field.
    return QDialog::eventFilter(watched, e);
}

void PaymentMethodDialog::PayClick()
{
    using Step = kiosk::PaymentMethodForm::PayStep;
    const Step step = form_.Pay();
    switch (step) {
    // Only Paid closes the dialog as accepted.
    case Step::Paid:
        ui_->Label_Soob->hide();
        accept();
        return;
    case Step::Declined:
    case Step::CashlessOverAmount:
        // The card was not charged (declined, or asked for more than the
        // amount): the operator sees why and may change the parts, take
        // cash instead, or close the window.
        ui_->Label_Soob->setText(form_.message());
        ui_->Label_Soob->show();
        QApplication::beep();
        return;
    // A sum that does not cover the amount only beeps, and no message is shown.
    case Step::NotCovered: QApplication::beep(); return;
    case Step::NothingEntered: return;
    }
}

void PaymentMethodDialog::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: PayClick(); return;
    // F11 and F12 hand the whole amount to cash or to cashless through the form, then refresh.
    case Qt::Key_F11:
        form_.AllCash();
        Refresh();
        return;
    case Qt::Key_F12:
        form_.AllCashless();
        Refresh();
        return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(e);
    }
}

bool RunPaymentMethodDialog(QWidget* parent, kiosk::PaymentMethodForm& form, const records::Settings& settings)
{
    PaymentMethodDialog d(form, settings, parent);
    // True only when PayClick accepted. Escape or closing the window gives false.
    return d.exec() == QDialog::Accepted;
}

} // namespace kirvo::ui
