#pragma once
// The establishment list of the database page without its widgets.
//
// Establishments are the rows of ZAVED in the database the stations share
// with the sibling program, which keeps them; this program only chooses one
// of them as the station's current establishment and never writes ZAVED.
// So adding and editing only check the two names, deleting saves the
// settings, and the list itself changes only when it is read again.
#include "db/dblink.h"
#include "records/settings.h"

#include <QString>
#include <functional>

namespace kirvo {
class Dialogs;
}

namespace kirvo::app {

// Button_DB_Dobav and Button_DB_Korrk: the firm name (Edit_PREDPR) must not
// be empty once cleaned, else text 351 "Отсутствует название предприятия.";
// then the establishment name (Edit_ZAVED), else text 352 "Отсутствует
// название заведения.". True when both are given: the caller marks the
// settings changed. `dialogs` may be null (no notice).
bool CheckEstablishmentNames(const QString& firm, const QString& zaved, Dialogs* dialogs);

// Button_DB_Udal: the settings are saved through `save` (may be empty) and
// the connection is checked (`link` may be null). Returns what `save`
// returned (true without it).
bool DeleteEstablishment(const std::function<bool()>& save, db::DbLink* link);

// What switching needs from the rest of the program; every member may be
// null or empty.
struct SwitchEnv {
    db::DbLink* link = nullptr;
    // The values the link works with (its current establishment ID).
    db::DbSettings* dbSettings = nullptr;
    Dialogs* dialogs = nullptr;
    // Writes an action log entry (default: records::LogAction).
    std::function<void(int action, int table, int recordId, const QString& context)> log;
};

// Button_DB_Smen or a double click on a row: the station works for
// establishment `row` from now on. The current establishment ID becomes
// row.ID (in the settings and for the link, so that the log entry already
// carries it), action log entry 20 is written (table code 12, record ID
// row.ID, the establishment's name as context), the connection is checked
// and the in-memory list emptied. The firm, establishment, tax number and
// address of the settings take the row's texts (cleaned; an empty text of
// the row keeps the stored one) and text 533 "Загружены данные заведения"
// ": " and the establishment name is shown.
// `row` is taken by value: it may be a row of the list that is emptied.
void SwitchEstablishment(db::AListZav row, records::Settings& s, const SwitchEnv& env);

} // namespace kirvo::app
