#include "records/recordjson.h"

namespace kirvo::records {

bool DumpHistoryFile(const QByteArray&, QJsonObject&, QString* error)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

bool PackHistoryFile(const QJsonObject&, QByteArray&, QString* error)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

} // namespace kirvo::records
