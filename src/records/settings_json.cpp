#include "records/recordjson.h"

namespace kirvo::records {

bool DumpSettingsFile(const QByteArray&, QJsonObject&, QString* error)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

bool PackSettingsFile(const QJsonObject&, QByteArray&, QString* error)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

} // namespace kirvo::records
