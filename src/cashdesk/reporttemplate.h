#pragma once
// Report template files: an XML band format that a person can edit
// (docs/report-templates.md), and the layouts built into the program.
#include "cashdesk/report.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kirvo::cashdesk {

struct TemplateError {
    int line = 0;        // 1-based; 0 when the file could not be read at all
    int column = 0;
    QString message;
    // "line 3, column 7: unknown attribute "heigth" of <band>"
    QString toString() const;
};

// Reads a template into `report`: its name (when the template gives one),
// font and pages. Variables and data sets stay. On an error `report` is left
// as it was and `error` says what and where.
bool ParseReportTemplate(const QByteArray& xml, Report& report, TemplateError* error);

// The same from a file; relative picture files are then looked up in the
// file's folder.
bool LoadReportTemplate(const QString& path, Report& report, TemplateError* error);

// The built-in layouts, by report name (frxReport_Chek, frxReport1, ...).
QStringList BuiltInReportNames();
QByteArray BuiltInReportTemplate(const QString& reportName);  // empty when unknown
// Loads a built-in layout; false (and `report` unchanged) for an unknown name.
bool LoadBuiltInReport(const QString& reportName, Report& report, TemplateError* error = nullptr);

// Loads the template file a setting names when it exists and loads, else the
// built-in layout. A name without a folder means a file in `dataFolder`.
// Returns false when the setting named a file that is missing or did not
// load (the caller clears the setting); `error` then tells why.
bool LoadReportWithSetting(const QString& setting, const QString& dataFolder, const QString& builtInName,
                           Report& report, TemplateError* error = nullptr);
// The file a template setting names (empty setting: empty).
QString ResolveTemplateFile(const QString& setting, const QString& dataFolder);

// Notes about a loaded report that do not stop it from printing: a data
// band whose data set is not given, a sub-report whose page is missing,
// a [name] that is neither a variable, a field of a given data set nor a
// built-in name. Each note starts with the template line.
QStringList CheckReport(const Report& report);

} // namespace kirvo::cashdesk
