/*
 * Decides when the progressive discount counters reset, and does the reset either by hand after a
 * Yes or at start when the period has changed. Both paths end in ResetCardCounters. It tries the
 * shared table first in server mode when a database is given, then zeroes every holder's Skidka
 * and Summa, stamps LastResetDate and runs settingsChanged.
 */
#include "cards/resets.h"

#include "cards/carddb.h"
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/datetime.h"

namespace kirvo::cards {

namespace {

constexpr int kTextAskReset = 461; // "Вы действительно хотите сбросить скидки всех клиентов?"

double Now(const ResetEnv& env)
{
    return env.now ? env.now() : ServerNow();
}

} // namespace

bool AutomaticResetDue(const records::Settings& s, double now)
{
    if (!s.CheckBox_IspDK || s.RadioBox_SkidDK != 1 || !s.CheckBox_SbosAutoNarDK)
        return false;
    const QDate today = FromDayNumber(now).date();
    const QDate last = FromDayNumber(s.LastResetDate).date();
    // A reset last December and a start in January differ in year, so it runs. The month period
    // compares month numbers only: a reset in March and a start in March of the next year give
    // equal months, so nothing happens.
    if (s.RadioBox_SbosNarDK == 1)
        return today.year() != last.year();
    return today.month() != last.month();
}

ResetResult ResetCardCounters(records::Settings& s, const ResetEnv& env)
{
    ResetResult r;
    if (s.DbMode == db::kDbServer && env.db) {
        if (env.db->EnsureConnection()) {
            const db::DbResult<int> u = env.db->ResetCardCounters();
            r.dbReset = u.ok;
            r.dbError = u.error;
        } else {
            r.dbError = QStringLiteral("no connection");
        }
    }
    for (records::AListKlSkid& k : s.CardHolderList) {
        k.Skidka = 0;
        k.Summa = 0;
    }
    s.LastResetDate = Now(env);
    r.done = true;
    if (env.settingsChanged)
        env.settingsChanged();
    return r;
}

ResetResult ResetCountersByHand(records::Settings& s, Dialogs& dialogs, const ResetEnv& env)
{
    if (!dialogs.AskYesNo(GetTextN(kTextAskReset)))
        return {};
    return ResetCardCounters(s, env);
}

ResetResult RunAutomaticReset(records::Settings& s, const ResetEnv& env)
{
    if (!AutomaticResetDue(s, Now(env)))
        return {};
    return ResetCardCounters(s, env);
}

} // namespace kirvo::cards
