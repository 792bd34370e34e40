/*
 * Turns typed values into the text form the driver components take and hands them to SetProperty;
 * the amount format is also available alone through AmountText.
 */
#include "drivers/driverobject.h"

#include <cmath>

namespace kirvo::drivers {

void DriverObject::SetBool(const QString& name, bool value)
{
    SetProperty(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void DriverObject::SetInt(const QString& name, long long value)
{
    SetProperty(name, QString::number(value));
}

void DriverObject::SetAmount(const QString& name, double value)
{
    SetProperty(name, AmountText(value));
}

QString AmountText(double value)
{
    // NaN and infinities are sent as "0.00".
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    QString text = QString::number(value, 'f', 2);
    // A tiny negative value would show as "-0.00".
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

} // namespace kirvo::drivers
