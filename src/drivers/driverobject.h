#pragma once
// An outside component (fiscal registrar driver, payment terminal driver)
// reached by late binding: its properties are set and read by name, its
// methods are called by name and answer an integer result code (0 success).
// The component behind it is a driver plug-in library or the built-in
// simulator; the typed operations of the program (fiscal.h, terminal.h) are
// written against this interface only, so tests can record every call.
#include <QString>

#include <stdexcept>

namespace kirvo::drivers {

// The kinds of component the program creates, by the names the drivers
// are known by.
inline constexpr char kAtolKind[] = "AddIn.FprnM45";
inline constexpr char kShtrihKind[] = "Addin.DrvFR";
inline constexpr char kPayCardKind[] = "AddIn.PayCARD";

// The component could not take the call at all: it is missing, does not know
// the property or method, or its library failed. A refusal of the device
// itself is a result code, not a failure.
class DriverFailure : public std::runtime_error {
public:
    explicit DriverFailure(const QString& text)
        : std::runtime_error(text.toStdString())
        , text_(text)
    {
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

class DriverObject {
public:
    virtual ~DriverObject() = default;

    // Every call may throw DriverFailure.
    virtual void SetProperty(const QString& name, const QString& value) = 0;
    virtual QString GetProperty(const QString& name) = 0;
    virtual int Call(const QString& method) = 0;
    // The result of the last operation: the drivers' ResultCode and their
    // description of it (ResultDescription, on the second registrar driver
    // ResultCodeDescription).
    virtual int ResultCode() = 0;
    virtual QString ResultDescription() = 0;

    // Values travel as text: booleans "1" / "0", whole numbers in decimal,
    // amounts with a point and two decimals.
    void SetBool(const QString& name, bool value);
    void SetInt(const QString& name, long long value);
    void SetAmount(const QString& name, double value);
};

// An amount as the drivers receive it: "550.00", "-12.50".
QString AmountText(double value);

} // namespace kirvo::drivers
