#pragma once
// A station folder filled with sample data: the demo folder of scripts/run
// and the large folders of the start-up benchmark.
#include <QString>

namespace kirvo::app {

struct DemoSize {
    int games = 6;
    int cardHolders = 12;
    int orders = 40;
};

// Writes Posl.k17, Igri.k17 and Istr.k17 into `folder` (created when
// missing): a named club with staff and card holders, games that start
// programs found on this machine, and paid orders of the last days. Files
// that exist are replaced. False with the reason when a file could not be
// written.
bool CreateDemoData(const QString& folder, const DemoSize& size = {}, QString* error = nullptr);

} // namespace kirvo::app
