#include "commands.h"

namespace kirvo::tool {

int CmdLzss(const QStringList&)
{
    return UsageError(QStringLiteral("lzss: not built yet"));
}

} // namespace kirvo::tool
