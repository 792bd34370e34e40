#pragma once
// Report template files: an XML band format that a person can edit
// (docs/report-templates.md), and the layouts built into the program.
#include "report/report.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kirvo {
class Dialogs;
}

namespace kirvo::report {

struct TemplateError {
    int line = 0; // 1-based; 0 when the file could not be read at all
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
QByteArray BuiltInReportTemplate(const QString& reportName); // empty when unknown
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

// ---- The templates in use ----
// The receipt (frxReport_Chek) and the day closing (frxReport_ZakitKassi)
// use the template file their setting names, loaded when the settings are
// loaded or applied, else their built-in layout.

// Loads and checks the template file `path` and makes it the layout in use
// for `reportName`; an empty path selects the built-in layout. A file that
// does not read leaves the built-in layout in use and gives false with the
// error.
bool UseTemplateFile(const QString& reportName, const QString& path, TemplateError* error = nullptr);
// The file whose layout is in use for `reportName`; empty for the built-in
// one.
QString TemplateFileInUse(const QString& reportName);
// Puts the layout in use for `reportName` into `report` (its pages, font
// and picture folder; variables and data sets stay).
bool LoadReportInUse(const QString& reportName, Report& report);

// The notice when a template file setting names a file that does not
// read: the report, the file and the error, and that the built-in layout
// is used (Russian for language index 0, else English).
QString TemplateRefusedText(const QString& reportName, const QString& path, const TemplateError& error,
                            int languageIndex);

// The hook that loading and applying the settings call with the resolved
// template file of `reportName` (SettingsEnv/ApplyEnv useReceiptTemplate,
// useDayClosingTemplate): UseTemplateFile, and when the file does not read
// the notice through `dialogs` (none when null) and false, on which the
// caller clears the setting. `languageIndex` gives the interface language
// at that moment.
std::function<bool(const QString& path)> TemplateSettingHook(const QString& reportName, Dialogs* dialogs,
                                                             std::function<int()> languageIndex = {});

// Notes about a loaded report that do not stop it from printing: a data
// band whose data set is not given, a sub-report whose page is missing,
// a [name] that is neither a variable, a field of a given data set nor a
// built-in name. Each note starts with the template line.
QStringList CheckReport(const Report& report);

} // namespace kirvo::report
