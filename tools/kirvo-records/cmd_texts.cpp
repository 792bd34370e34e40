#include "commands.h"

namespace kirvo::tool {

int CmdTexts(const QStringList&)
{
    return UsageError(QStringLiteral("texts: not built yet"));
}

} // namespace kirvo::tool
