/*
 * Builds the demo club by giving app::CreateDemoData a closeDays step that runs CloseBookedDays on
 * the history at the moment it is handed.
 */
#include "cashdesk/democlub.h"

#include "cashdesk/dayclosing.h"
#include "records/history.h"

namespace kirvo::cashdesk {

bool CreateDemoClub(const QString& folder, app::DemoSize size, QString* error)
{
    size.closeDays
        = [](records::History& h, double moment) { CloseBookedDays(h, moment, QStringLiteral("Оператор 1")); };
    return app::CreateDemoData(folder, size, error);
}

} // namespace kirvo::cashdesk
