#include "i18n/texts.h"

namespace kirvo {

namespace {
QStringList& table()
{
    static QStringList t;
    return t;
}
} // namespace

QString GetTextN(int n)
{
    const QStringList& t = table();
    if (n < 0 || n >= t.size())
        return {};
    return t.at(n);
}

void SetCurrentTextTable(const QStringList& lines)
{
    table() = lines;
}

const QStringList& CurrentTextTable()
{
    return table();
}

} // namespace kirvo
