#include "records/recordjson.h"

namespace kirvo::records {

bool DumpLogFile(const QByteArray&, QJsonObject&, QString* error)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

bool PackLogFile(const QJsonObject&, QByteArray&, QString* error)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

} // namespace kirvo::records
