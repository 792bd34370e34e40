#pragma once
// The demo club a newcomer tries (scripts/run, kirvo --demo-if-empty): the
// sample station of app::CreateDemoData whose order history ends with a day
// closing of its days, so the till starts at 0 and the reports still have
// the closed days to show.
#include "app/demodata.h"

#include <QString>

namespace kirvo::cashdesk {

// app::CreateDemoData with the cash desk's closing at the end of the
// history (made by "Оператор 1", the demo's first staff member).
bool CreateDemoClub(const QString& folder, app::DemoSize size, QString* error = nullptr);

} // namespace kirvo::cashdesk
