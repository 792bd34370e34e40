/*
 * Turns the program's arguments into a CommandLine, stopping at the first wrong argument with its
 * message in error. The flags set before that point stay set. AsksHelpOrVersion scans the same
 * arguments without judging them, so help and version can be answered before anything else starts.
 * UsageText and VersionText give the fixed texts printed for them.
 */
#include "app/commandline.h"

namespace kirvo::app {

namespace {

const QLatin1String kDataDir("--data-dir");

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine c;
    // Index 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            c.help = true;
        } else if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
            c.version = true;
        } else if (a == kDataDir) {
            // A missing or empty next argument is an error, so "--data-dir" at the end of the line
            // never yields an empty folder.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                c.error = QStringLiteral("--data-dir needs a folder");
                return c;
            }
            c.dataDir = arguments.at(++i);
        } else if (a.startsWith(kDataDir + QLatin1Char('='))) {
            // Skips the 10 characters of "--data-dir" and the "=": "--data-dir=/srv/x" gives
            // "/srv/x".
            c.dataDir = a.mid(kDataDir.size() + 1);
            if (c.dataDir.isEmpty()) {
                c.error = QStringLiteral("--data-dir needs a folder");
                return c;
            }
        } else if (a == QLatin1String("--demo-if-empty")) {
            c.demoIfEmpty = true;
        } else if (a == QLatin1String("--exit-after-show")) {
            c.exitAfterShow = true;
        } else if (a == QLatin1String("--print-messages")) {
            c.printMessages = true;
        } else {
            // Anything not listed, including a stray value, ends the parse with this message.
            c.error = QStringLiteral("unknown argument: %1").arg(a);
            return c;
        }
    }
    return c;
}

bool AsksHelpOrVersion(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == kDataDir) {
            // With "kirvo --data-dir -h", "-h" is the folder name, so no help is asked for; any
            // other unknown argument is ignored here.
            ++i; // a folder may be called anything
            continue;
        }
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("--version")
            || a == QLatin1String("-v"))
            return true;
    }
    return false;
}

QString UsageText()
{
    return QStringLiteral("Usage: kirvo [options]\n"
                          "Kirvo 2.17: the operator and kiosk program of a game station.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help          show this text and end\n"
                          "  -v, --version       show the version and end\n"
                          "  --data-dir DIR      keep the station's files in DIR (created when missing);\n"
                          "                      default: the program's folder when it is writable,\n"
                          "                      else the user's data folder\n"
                          "  --demo-if-empty     when DIR holds no settings file (Posl.k17), fill it with\n"
                          "                      a demo club first: seven games with preview videos made\n"
                          "                      by ffmpeg and stand-in games that end by themselves\n");
}

QString VersionText()
{
    return QStringLiteral("Kirvo 2.17\n");
}

} // namespace kirvo::app
