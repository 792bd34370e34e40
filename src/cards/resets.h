#pragma once
// Resetting the counters of the progressive discount: by hand from the
// discount card tab, and automatically once at start when a new month or
// year has begun since the last reset. In server mode the shared table's
// counters of the card base are reset too.
#include "records/settings.h"

#include <QString>
#include <functional>

namespace kirvo {
class Dialogs;
}

namespace kirvo::cards {

class CardDatabase;

struct ResetEnv {
    // The shared database (server mode); null: only the register is reset.
    CardDatabase* db = nullptr;
    // The time stored as LastResetDate; ServerNow when unset.
    std::function<double()> now;
    // Runs after a reset (the station saves the settings file there).
    std::function<void()> settingsChanged;
};

struct ResetResult {
    bool done = false;    // the counters were reset
    bool dbReset = false; // the shared table's counters too
    QString dbError;      // why the shared table was not reset (server mode)
};

// Whether the automatic reset runs at `now`: cards in use, progressive
// kind, automatic reset on, and the year (period "год") or the month
// number alone (period "месяц", the year not looked at) of `now` differs
// from that of LastResetDate.
bool AutomaticResetDue(const records::Settings& s, double now);

// The reset itself: with DbMode 2 the connection check and the shared
// table's reset for the card base; every holder's Skidka and Summa become
// 0 (also when the database failed); LastResetDate = now.
ResetResult ResetCardCounters(records::Settings& s, const ResetEnv& env);

// Button_SbrosNarDK: asks text 461; Yes resets.
ResetResult ResetCountersByHand(records::Settings& s, Dialogs& dialogs, const ResetEnv& env);

// At start, after the settings and the register were read.
ResetResult RunAutomaticReset(records::Settings& s, const ResetEnv& env);

} // namespace kirvo::cards
