#pragma once
// A station folder filled with sample data: the demo folder of scripts/run
// and the large folders of the start-up benchmark.
#include <QString>
#include <functional>

namespace kirvo::records {
struct History;
}

namespace kirvo::app {

struct DemoSize {
    int games = 6;
    int cardHolders = 12;
    int orders = 40;
    // The demo a newcomer tries: each game gets a preview video made by
    // ffmpeg and a stand-in game (a script that opens a window with ffplay
    // and ends by itself) in "demo-games/<name>/"; the settings open the
    // game window with its paging bar and take no payment.
    bool media = false;
    // How long each stand-in game runs; 0: each its own 25 to 60 seconds.
    int standInSeconds = 0;
    // Progress of the media work ("preview 2 of 7").
    std::function<void(const QString&)> progress;
    // Closes the days of the history before it is written, at `moment`
    // (yesterday evening, after every order): the cash desk's closing, which
    // cashdesk::CreateDemoClub gives. Without it the history stays open and
    // its orders are all in the till.
    std::function<void(records::History&, double moment)> closeDays;
};

// Writes Posl.k17, Igri.k17 and Istr.k17 into `folder` (created when
// missing): a named club with staff and card holders, games that start
// programs found on this machine (or the stand-in games), and paid orders
// of the last days up to yesterday. Files that exist are replaced. False
// with the reason when a file could not be written or a video not made.
bool CreateDemoData(const QString& folder, const DemoSize& size = {}, QString* error = nullptr);

} // namespace kirvo::app
