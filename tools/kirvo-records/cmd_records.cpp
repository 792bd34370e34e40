// dump, pack and check over the four record files.
#include "commands.h"

namespace kirvo::tool {

int CmdDump(const QStringList&)
{
    return UsageError(QStringLiteral("dump: not built yet"));
}

int CmdPack(const QStringList&)
{
    return UsageError(QStringLiteral("pack: not built yet"));
}

int CmdCheck(const QStringList&)
{
    return UsageError(QStringLiteral("check: not built yet"));
}

} // namespace kirvo::tool
