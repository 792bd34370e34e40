/*
 * Wires the game window's payment together. The constructor fills the public replaceable functions
 * with dialog-based defaults. It then points the kiosk Payment's hooks and the session's price
 * hook at lambdas that read those members at each call, so a member replaced after construction is
 * still used. The fiscal registrar and terminal are made lazily by CreateDrivers, remade by
 * UpdateDrivers, dropped by ReleaseDrivers and used per order by PrintFiscal. The destructor
 * clears the session hooks so the session cannot call into a destroyed desk.
 */
#include "ui/payment/paymentdesk.h"

#include "ui/cards/carddialog.h"
#include "ui/payment/paymentmethoddialog.h"
#include "ui/payment/pricechoicedialog.h"

#include "report/receiptmail.h"
#include "report/render/receiptprint.h"

#include "app/filenotices.h"
#include "i18n/dialogs.h"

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
    cardDialog = [this](records::AListOplIIgri& order) { return AskDiscountCard(window_, st_, order); };
    paymentMethod
        = [this](kiosk::PaymentMethodForm& form) { return RunPaymentMethodDialog(window_, form, st_.Settings); };

    kiosk::PaymentHooks& h = payment_.hooks();
    // The hook reads the member on every call, so an empty cardDialog counts as no card accepted
    // rather than a failed call.
    h.cardDialog = [this](records::AListOplIIgri& order) { return cardDialog && cardDialog(order); };
    h.cardHolderBooked = [this](int) {
        if (cardHolderBooked)
            cardHolderBooked();
    };
    // An empty paymentMethod counts as not paid.
    h.paymentMethodDialog = [this](kiosk::PaymentMethodForm& form) { return paymentMethod && paymentMethod(form); };
    printReceipt = [this](const records::AListOplIIgri& order) {
        // Cleared first so a reason from an earlier receipt is not left behind.
        receiptError_.clear();
        report::PrintReceipt(order, st_.Settings, &receiptError_);
    };
    printSaleReceipt = [this](const records::AListOplIIgri& order, QString* error) {
        report::ReceiptPrintHooks quiet;
        // No preview in front of the visitor: the failure goes to the
        // operator as a notice instead.
        quiet.previewer = [](report::Report&, const QString&) {};
        // Only OutputResult::Printed counts as success; any other result returns false with
        // `error` as filled by PrintReceipt.
        return report::PrintReceipt(order, st_.Settings, error, quiet) == report::OutputResult::Printed;
    };
    h.printReceipt = [this](const records::AListOplIIgri& order) {
        receiptError_.clear();
        // With no sale printer function, nothing prints and no notice is raised, and receiptError_
        // stays empty.
        if (!printSaleReceipt)
            return;
        QString why;
        if (printSaleReceipt(order, &why))
            return;
        // A fixed text stands in for an empty reason, so the stored error and the notice are never
        // blank.
        receiptError_ = why.isEmpty() ? QStringLiteral("принтер не назвал причину") : why;
        app::NoteReceiptNotPrinted(st_.Notices, order, receiptError_);
    };
    h.printFiscalReceipt = [this](const records::AListOplIIgri& order) { PrintFiscal(order); };
    h.buildMailBody
        = [this](const records::AListOplIIgri& order) { return report::BuildMailBody(order, st_.Settings); };
    h.sendMail = [this](const QString& subject, const QString& body, const QString& to) {
        if (sendMail)
            sendMail(subject, body, to);
    };

    session_.hooks().choosePrice = [this] {
        const records::AListIgri* g = session_.CurrentGame();
        // AmountDue -1 is the session's sign that no price was chosen, used both without a current
        // game and without a chooser.
        if (!g || !choosePrice) {
            session_.AmountDue = -1;
            return;
        }
        choosePrice(*g, session_.AmountDue, session_.PriceMode);
    };
    kiosk::ConnectPayment(session_, payment_);
}

void PaymentDesk::ShowRegistrarProperties()
{
    if (drivers_.registrar)
        drivers_.registrar->ShowProperties();
    else
        drivers::ShowDriverProperties(nullptr, DriverMessages());
}

void PaymentDesk::ShowTerminalProperties()
{
    if (drivers_.terminal)
        drivers_.terminal->ShowProperties(DriverMessages());
    else
        drivers::ShowDriverProperties(nullptr, DriverMessages());
}

// Both warnings and messages go to the station's dialogs and are dropped when there are none.
// Notices are queued instead of shown.
drivers::DriverHooks PaymentDesk::DriverMessages()
{
    drivers::DriverHooks h;
    h.showWarning = [this](const QString& text) {
        if (st_.dialogs)
            st_.dialogs->ShowMsg(text);
    };
    h.showMessage = h.showWarning;
    // A fiscal receipt that did not print is told when an operator mode
    // opens, like the record files' trouble: the visitor's game goes on.
    h.notice = [this](const QString& text) { st_.Notices.add(text); };
    return h;
}

void PaymentDesk::CreateDrivers(quintptr windowHandle)
{
    // Released first so the payment's terminal pointer never refers to objects being replaced.
    ReleaseDrivers();
    driversCreated_ = true;
    // madeWith_ and windowHandle_ are kept so UpdateDrivers can compare the options and remake
    // with the same handle.
    madeWith_ = drivers::DriverSettingsFrom(st_.Settings);
    windowHandle_ = windowHandle;
    const drivers::DriverConfig config = drivers::LoadDriverConfig(st_.DataFolder);
    drivers_ = drivers::CreateDrivers(drivers::DriverSettingsFrom(st_.Settings), config, st_.DataFolder,
                                      DriverMessages(), windowHandle);
    // A raw pointer into drivers_; it is valid until ReleaseDrivers or the next CreateDrivers
    // clears it.
    payment_.hooks().terminal = drivers_.terminal.get();
    if (drivers_.registrarFailed && st_.dialogs)
        st_.dialogs->ShowMsg(drivers_.registrarMessage);
    if (drivers_.terminalFailed && st_.dialogs)
        st_.dialogs->ShowMsg(drivers_.terminalMessage);
}

void PaymentDesk::UpdateDrivers()
{
    if (!driversCreated_)
        return;
    // With unchanged options and both objects made, this returns. A registrar or terminal that
    // failed is retried even when the options are the same.
    if (drivers::DriverSettingsFrom(st_.Settings) == madeWith_ && !drivers_.registrarFailed && !drivers_.terminalFailed)
        return;
    CreateDrivers(windowHandle_);
}

void PaymentDesk::ReleaseDrivers()
{
    // The hook is nulled before drivers_ is reset, and assigning an empty Drivers drops the
    // objects it held.
    payment_.hooks().terminal = nullptr;
    drivers_ = drivers::Drivers();
}

void PaymentDesk::PrintFiscal(const records::AListOplIIgri& order)
{
    // The driver objects come with the first show of the main window; a
    // payment before it (a window that was never shown) makes them then.
    if (!driversCreated_)
        CreateDrivers(window_ ? quintptr(window_->winId()) : 0);
    // Reset before any early return so fiscalResult() never reports an earlier order.
    fiscalResult_ = {};
    // The registrar could not be created: the fiscal receipt is off for
    // this run (the operator was told at the start).
    if (drivers_.registrarFailed || !drivers_.registrar)
        return;
    // The driver is chosen from the current options for each receipt: Radio_VibFisReg 0 gives Atol
    // and any other value gives Shtrih.
    drivers_.registrar->SetDriver(drivers::DriverSettingsFrom(st_.Settings).Radio_VibFisReg == 0
                                      ? drivers::FiscalDriver::Atol
                                      : drivers::FiscalDriver::Shtrih);
    fiscalResult_ = drivers_.registrar->PrintFiscalReceipt(order, drivers::FiscalReceiptSettingsFrom(st_.Settings));
    // When the registrar asks for it, the change recorded for the payment is zeroed.
    if (fiscalResult_.resetChange)
        payment_.ChangeGiven = 0;
}

PaymentDesk::~PaymentDesk()
{
    // The session may outlive the desk: it must not call into it then.
    session_.hooks().choosePrice = nullptr;
    // Both hooks capture this desk, so they are emptied here.
    session_.hooks().pay = nullptr;
}

} // namespace kirvo::ui
