#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace kirvo::test {

// Hex text of bytes, "4C 5A 53 ..." — readable in failure output.
inline std::string hex(const QByteArray& b)
{
    return b.toHex(' ').toUpper().toStdString();
}

inline QByteArray fromHex(const char* s)
{
    return QByteArray::fromHex(QByteArray(s).replace(' ', ""));
}

} // namespace kirvo::test
