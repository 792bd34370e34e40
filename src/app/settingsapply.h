#pragma once
// Applying the settings pages: the values the operator left on the pages are
// checked and taken over into the settings record, and the options that act
// at once are put into effect. The window copies its controls into a "page
// values" copy of the record and calls ApplySettingsPage; everything here
// runs without a window.
#include "records/settings.h"

#include <QString>
#include <QStringView>
#include <functional>

namespace kirvo {
class Dialogs;
namespace db {
class DbLink;
struct DbSettings;
} // namespace db
} // namespace kirvo

namespace kirvo::app {

// The range of a number field of the settings pages (spin boxes and the
// motion sensitivity slider), as the settings field table gives it.
struct SettingRange {
    const char* name; // the setting's name in the field table
    int min;
    int max;
    int step;
};
const QList<SettingRange>& SettingRanges();
const SettingRange* FindSettingRange(QStringView name);
// Every ranged setting of `s` brought into its range (a stored 0 for the
// current order number gives 1, a port of 120000 gives 99999, ...).
void ClampToRanges(records::Settings& s);

// The recipient address that stands for "no recipient". The program has no
// reserved address: only the length rule turns the mail options off.
QString ReservedMailRecipient();

// The notice shown when the establishment's address is too short: text 1448
// of the table, or, when the table has no such line, the program's own
// wording in the language of the table.
QString AddressTooShortText(int languageIndex);

// What applying needs from the rest of the program. Every hook may be left
// empty; then its effect is skipped.
struct ApplyEnv {
    Dialogs* dialogs = nullptr; // null: no notice, questions answered Yes
    QString dataFolder;
    // The database link (the database mode, the connection check, the
    // establishment row) and the values it works with (null: the link's
    // own); both may be null.
    db::DbLink* db = nullptr;
    db::DbSettings* dbSettings = nullptr;

    // Rebuilds the text table (and runs the caption pass) for the language
    // index and language file; may clear the file setting.
    std::function<void(int languageIndex, QString& languageFile)> buildTextTable;
    // Loads a report template from a path; an empty path selects the
    // built-in one. False when the file could not be loaded.
    std::function<bool(const QString& path)> useReceiptTemplate;
    std::function<bool(const QString& path)> useDayClosingTemplate;
    // Whether a folder exists (default: QDir).
    std::function<bool(const QString& folder)> folderExists;
    // Writes an action log entry (default: records::LogAction).
    std::function<void(int action)> logAction;
    // Puts the new action log options into effect (default: the options of
    // records::SetActionLogConfig are updated).
    std::function<void(const records::Settings&)> updateLogConfig;
};

// The result of applying, with what the window has to put into effect.
struct ApplyResult {
    bool applied = false;    // false: a check failed, nothing was taken over
    QString focusField;      // the field that gets the focus after a failed check
    int tabIndex = -1;       // the settings tab to show after a failed check
    bool endProgram = false; // the operator chose to end the program (no server)

    bool languageChanged = false; // the text table was rebuilt
    bool workLocked = false;      // work modes locked in the cash desk without the server
    bool showCursor = true;       // the mouse cursor is shown
    int idleVideoMs = 0;          // idle timer of the advertising videos
    bool useBuiltInReceipt = false;
    bool useBuiltInDayClosing = false;
    bool cardsMenuItem = false; // the card report item of the report link bar
    bool logMenuItem = false;   // the action log item of the report link bar
    int autoExitMs = 0;         // period of the operator's automatic exit
    int photoLogMs = 0;         // period of the motion check
    bool photoLogTimerRuns = false;
    bool restartCamera = false; // the camera preview restarted on FotoLogCamera
    int loggingSwitched = 0;    // logging +1 switched on, -1 switched off
};

// ApplySettingsPage over the record `s` and the page values `page` (a copy
// of the record with the controls' values). The language comes first, so
// that the checks speak it; the in-memory row of the current establishment
// follows a changed name; the establishment's name (text 352) and address
// (text 1448), after CleanText, are checked, and a failure shows the notice
// and takes nothing over. Then every setting of the pages is taken over with
// its rules (cleaned and trimmed texts, ranges, the fiscal registrar's
// copies, the cursor, the media folders, the templates, the progressive
// discount fallback, passwords of digits only with an empty one turning its
// option off, staff access, the photo log, logging entries 3 and 4, the
// mail recipient), the database mode is taken with its reconnection (texts
// 335 and 333), the connection is checked and entry 5 logged; without the
// required server the work is locked in the cash desk.
// `rememberedVestiLog` is the state of CheckBox_VestiLog when the pages were
// filled. The lists of `s` are the ones in effect (the pages edit them in
// place).
ApplyResult ApplySettingsPage(records::Settings& s, records::Settings page, bool rememberedVestiLog,
                              const ApplyEnv& env);

// Rounding, currency unit and receipt-number width as the record holds
// them: every amount shown from now on follows them (at start and when the
// settings are applied).
void UseAmountOptions(const records::Settings& s);

// The database values of the link from the record, and back (DbMode, file,
// server, port, establishment, card base, work lock).
void CopyToDbSettings(const records::Settings& s, db::DbSettings& d);
void CopyFromDbSettings(const db::DbSettings& d, records::Settings& s);

} // namespace kirvo::app
