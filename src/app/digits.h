#pragma once
// Passwords and card codes keep only their digits.
#include <QString>

namespace kirvo {

// The characters '0' to '9' of `text`, in order; nothing else.
inline QString DigitsOnly(const QString& text)
{
    QString r;
    r.reserve(text.size());
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    return r;
}

} // namespace kirvo
