/*
 * Carries out the establishment actions of the database page without widgets: the name check for
 * adding or editing, deleting, and switching. Switching sets the new ID before the log entry is
 * written, so the entry carries it. It then lets the link switch and copies the link's settings
 * back, and only after that do the row's non-empty texts override the stored ones.
 */
#include "app/establishments.h"

#include "app/settingsapply.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"

namespace kirvo::app {

namespace {

constexpr int kTextNoFirm = 351;          // "Отсутствует название предприятия."
constexpr int kTextNoEstablishment = 352; // "Отсутствует название заведения."
constexpr int kTextLoaded = 533;          // "Загружены данные заведения"
constexpr int kLogSwitch = 20;            // "Переход на данные заведения"
constexpr int kLogTableEstablishment = 12;

} // namespace

bool CheckEstablishmentNames(const QString& firm, const QString& zaved, Dialogs* dialogs)
{
    // The firm is checked first, so when both names are empty only the firm's message is shown.
    int missing = 0;
    if (money::CleanText(firm).isEmpty())
        missing = kTextNoFirm;
    else if (money::CleanText(zaved).isEmpty())
        missing = kTextNoEstablishment;
    if (missing == 0)
        return true;
    if (dialogs)
        dialogs->ShowMsg(GetTextN(missing));
    return false;
}

bool DeleteEstablishment(const std::function<bool()>& save, db::DbLink* link)
{
    // No save callback counts as saved; the connection is checked even when saving failed.
    const bool saved = save ? save() : true;
    if (link)
        link->EnsureConnection();
    return saved;
}

void SwitchEstablishment(db::AListZav row, records::Settings& s, const SwitchEnv& env)
{
    s.CurrentEstablishmentID = row.ID;
    if (env.dbSettings)
        env.dbSettings->zavedId = row.ID;

    const QString name = money::CleanText(row.ZAVED);
    if (env.log)
        env.log(kLogSwitch, kLogTableEstablishment, row.ID, name);
    else
        records::LogAction(kLogSwitch, kLogTableEstablishment, row.ID, QString(), name);

    if (env.link) {
        env.link->SwitchEstablishment(row.ID);
        // The check may have fallen back to the own files.
        CopyFromDbSettings(env.dbSettings ? *env.dbSettings : env.link->settings(), s);
    }

    const struct {
        QString* setting;
        QString value;
    } texts[] = {{&s.Edit_Name_Firm, money::CleanText(row.PREDPR)},
                 {&s.Edit_Name_Zavd, name},
                 {&s.Edit_INN_Zavd, money::CleanText(row.INN)},
                 {&s.Edit_Adr_Zavd, money::CleanText(row.ADR)}};
    // A row text that is empty once cleaned leaves the stored setting as it was.
    for (const auto& t : texts)
        if (!t.value.isEmpty())
            *t.setting = t.value;

    if (env.dialogs)
        env.dialogs->ShowMsg(GetTextN(kTextLoaded) + QStringLiteral(": ") + s.Edit_Name_Zavd);
}

} // namespace kirvo::app
