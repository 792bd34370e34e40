/*
 * Wraps a driver object as the payment terminal that the payment dialog calls. Each authorisation
 * step first sets the driver's properties and then calls its method. A DriverFailure is turned
 * into kCallFailed, and its text is kept in failure_. ResultDescription and ResultPrompt check
 * that text first, so after a failed call the description is the failure and the prompt is empty;
 * after a good call they read the driver's own answers.
 */
#include "drivers/terminal.h"

namespace kirvo::drivers {

TerminalDriver::TerminalDriver(std::unique_ptr<DriverObject> object)
    : object_(std::move(object))
{
}

int TerminalDriver::PrepareOnLineAuthorization(int operationType)
{
    // Cleared first, so a failure left from an earlier call does not hide this call's answers from
    // the driver.
    failure_.clear();
    try {
        object_->SetInt(QStringLiteral("OperationType"), operationType);
        return object_->Call(QStringLiteral("PrepareOnLineAuthorization"));
    } catch (const DriverFailure& f) {
        failure_ = f.text();
        return kCallFailed;
    }
}

QString TerminalDriver::ResultDescription()
{
    if (!failure_.isEmpty())
        return failure_;
    try {
        return object_->ResultDescription();
    } catch (const DriverFailure& f) {
        return f.text();
    }
}

QString TerminalDriver::ResultPrompt()
{
    if (!failure_.isEmpty())
        return {};
    try {
        return object_->GetProperty(QStringLiteral("ResultPrompt"));
    } catch (const DriverFailure&) {
        return {};
    }
}

int TerminalDriver::OnLineAuthorization(const QString& currency, double sum)
{
    failure_.clear();
    try {
        object_->SetProperty(QStringLiteral("Currency"), currency);
        object_->SetAmount(QStringLiteral("Sum"), sum);
        return object_->Call(QStringLiteral("OnLineAuthorization"));
    } catch (const DriverFailure& f) {
        failure_ = f.text();
        return kCallFailed;
    }
}

bool TerminalDriver::ShowProperties(const DriverHooks& hooks)
{
    return ShowDriverProperties(object_.get(), hooks);
}

} // namespace kirvo::drivers
