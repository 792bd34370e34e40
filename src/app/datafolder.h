#pragma once
// Where the station keeps its files.
#include <QString>
#include <QStringList>

namespace kirvo::app {

// The data folder: the --data-dir argument, else the program's folder when
// it is writable, else the user's data location. The folder is created when
// it does not exist. Returns it without a trailing separator.
QString ResolveDataFolder(const QStringList& arguments, const QString& programFolder, const QString& userDataLocation);

// The value of "--data-dir DIR" or "--data-dir=DIR"; empty when absent.
QString DataDirArgument(const QStringList& arguments);

// A path with a separator appended when it is not empty and has none.
QString WithTrailingBackslash(const QString& path);

} // namespace kirvo::app
