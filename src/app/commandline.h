#pragma once
// The program's command line: --help, --version, --data-dir DIR,
// --demo-if-empty and the options tests and measurements use.
#include <QString>
#include <QStringList>

namespace kirvo::app {

struct CommandLine {
    bool help = false;
    bool version = false;
    QString dataDir;          // --data-dir DIR or --data-dir=DIR; empty when absent
    bool demoIfEmpty = false; // fill a data folder without Posl.k17 with the demo
    bool exitAfterShow = false;
    bool printMessages = false;
    QString error; // not empty: the line is wrong (what is wrong)
};

// Reads the arguments (the first is the program). Qt's own options
// (-platform, -style, ...) are taken out by QApplication before this runs;
// anything else unknown is an error.
CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the line asks only for the help or the version: answered before
// anything else starts (no display, no data folder needed).
bool AsksHelpOrVersion(const QStringList& arguments);

QString UsageText();
QString VersionText();

} // namespace kirvo::app
