#pragma once
// What the tiles of the game window show: the caption texts of a game and
// which catalogue entry goes into which tile slot, page by page.
#include "records/games.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace kirvo::kiosk {

// Slots of video panels outside the grid.
inline constexpr int kSlotFolderSearch = 101;
inline constexpr int kSlotEnlargedPreview = 102;
inline constexpr int kSlotAdvert = 103;
inline constexpr int kMaxGridSlots = 100;

// The upper caption: the name, and the note as a second line when it has
// one.
QString UpperCaption(const records::AListIgri& g);
// The lower caption: "<price of time><suffix> / <seconds> секунд" when the
// price of time applies, then "   или   " and "<price of game><suffix>"
// when that applies too; empty when neither does.
QString LowerCaption(const records::AListIgri& g);

int CountGamesInUse(const records::GameCatalogue& games);

// A random index below n (n > 0); each choice reseeds from the clock unless
// a test sets its own source.
using RandomBelow = std::function<int(int n)>;
int ClockSeededRandomBelow(int n);

// Which game each slot of the grid shows.
class GamePager {
public:
    struct Placement {
        int slot = 0;
        int game = -1; // catalogue index
        int row = 0;
        int column = 0;
    };
    struct Options {
        int columns = 2;
        int rows = 2;
        bool autoPaging = false; // Check_AutoLisIgr
        bool chaotic = false;    // Radio_AutoLisIgrN = 1 ("хаотично")
    };

    // Random choices of a page; unset: a generator seeded from the clock
    // once per page.
    RandomBelow random;

    // The first page (BuildGameWindow): positions in row order take the next
    // entries in use; an entry whose video is missing leaves its position
    // empty. Slots of filled positions count as created from now on.
    QList<Placement> BuildFirstPage(const records::GameCatalogue& games, const Options& o,
                                    const std::function<bool(const records::AListIgri&)>& videoExists);

    // ShowNextPage (random allowed r): nothing when the grid holds all games
    // in use (returns false). Otherwise the placements of the new page;
    // slots after the last placement stay empty.
    bool NextPage(const records::GameCatalogue& games, const Options& o, bool randomAllowed, QList<Placement>* out);
    // ShowPreviousPage: the cursor walks back past 2 x C x R entries in use
    // (round the catalogue as often as that takes), then the next page
    // without random: the page before the current one.
    bool PreviousPage(const records::GameCatalogue& games, const Options& o, QList<Placement>* out);

    // The game in a slot (-1 for none).
    int GameAt(int slot) const { return slot >= 0 && slot < tileGames_.size() ? tileGames_[slot] : -1; }
    void SetGameAt(int slot, int game);
    void Forget() { tileGames_.clear(); }
    int PageCursor() const { return cursor_; }
    void SetPageCursor(int c) { cursor_ = c; }
    bool SlotCreated(int slot) const { return created_.contains(slot); }
    void MarkCreated(int slot) { created_.insert(slot); }

private:
    QList<int> tileGames_;
    QSet<int> created_;
    int cursor_ = -1;
};

} // namespace kirvo::kiosk
