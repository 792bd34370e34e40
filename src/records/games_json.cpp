#include "records/recordjson.h"

namespace kirvo::records {

bool DumpGamesFile(const QByteArray&, QJsonObject&, QString* error)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

bool PackGamesFile(const QJsonObject&, QByteArray&, QString* error)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

} // namespace kirvo::records
