// kirvo-records: support tool for the station's record files.
#include "commands.h"

#include "records/lzss.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstring>
#include <memory>

namespace kirvo::tool {

// Prints the message, then the whole usage, and returns 2, which is the exit code for usage
// errors.
int UsageError(const QString& message)
{
    QTextStream(stderr)
        << "kirvo-records: " << message << "\n"
        << "usage: kirvo-records lzss compress [--level N] IN OUT\n"
           "       kirvo-records lzss decompress IN OUT\n"
           "       kirvo-records dump FILE\n"
           "       kirvo-records pack --kind settings|games|history|log JSON OUT\n"
           "       kirvo-records check DIR\n"
           "       kirvo-records texts check FILE.lng\n"
           "       kirvo-records receipt DATA_DIR NUMBER --pdf OUT\n"
           "       kirvo-records report DATA_DIR NAME --from YYYY-MM-DD[THH:MM] --to YYYY-MM-DD[THH:MM]\n"
           "                     [--group days|weeks|months|cashdays|hours|weekdays] --pdf OUT\n"
           "       kirvo-records report --list\n"
           "       kirvo-records closing DATA_DIR YYYY-MM-DD (--pdf OUT | --xlsx OUT)\n";
    return 2;
}

int Failed(const QString& message)
{
    QTextStream(stderr) << "kirvo-records: " << message << "\n";
    return 1;
}

// Opens the file and decodes the whole compressed image. On failure it sets `*error` with the
// native path and returns empty, so `error` must not be null. Callers treat an empty result as
// failure.
QByteArray ReadRecordFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return {};
    }
    QByteArray image;
    if (!lzss::DecodeFile(f.readAll(), image)) {
        *error = QStringLiteral("%1: damaged compressed stream").arg(QDir::toNativeSeparators(path));
        return {};
    }
    return image;
}

} // namespace kirvo::tool

// Only receipt, report and closing need a GUI application, for the fonts their layout uses. The
// other commands run with a core application.
int main(int argc, char** argv)
{
    // Laying out the receipt needs fonts, which come with a GUI
    // application; without a display it draws offscreen.
    const bool gui = argc > 1
        && (std::strcmp(argv[1], "receipt") == 0 || std::strcmp(argv[1], "report") == 0
            || std::strcmp(argv[1], "closing") == 0);
    // Chooses offscreen drawing only when no platform is set and neither an X nor a Wayland
    // display is present, so a platform or display that is set is left as it is.
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is made before the arguments are read, because Qt's `arguments()` needs it.
    std::unique_ptr<QCoreApplication> app
        = gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    using namespace kirvo::tool;
    // Drops the program name, so the command word comes first in `args`.
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return UsageError(QStringLiteral("no command given"));
    const QString cmd = args.takeFirst();
    if (cmd == QLatin1String("lzss"))
        return CmdLzss(args);
    if (cmd == QLatin1String("dump"))
        return CmdDump(args);
    if (cmd == QLatin1String("pack"))
        return CmdPack(args);
    if (cmd == QLatin1String("check"))
        return CmdCheck(args);
    if (cmd == QLatin1String("texts"))
        return CmdTexts(args);
    if (cmd == QLatin1String("receipt"))
        return CmdReceipt(args);
    if (cmd == QLatin1String("report"))
        return CmdReport(args);
    if (cmd == QLatin1String("closing"))
        return CmdClosing(args);
    // Unknown commands print the usage and exit with 2.
    return UsageError(QStringLiteral("unknown command: %1").arg(cmd));
}
