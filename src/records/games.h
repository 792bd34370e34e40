#pragma once
// The game catalogue: the games the attraction offers, in tile order, and
// its file Igri.k17 in the data folder.
#include "records/recordfile.h"
#include <QByteArray>

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kirvo {
class Dialogs;
}

namespace kirvo::records {

// One game.
struct AListIgri {
    bool Ispolz = false;  // shown on the game window and can be started
    double DT_Dob = 0;    // when it was added
    double DT_PosIgr = 0; // last launch, 0 = never
    int32_t KolZap = 0;   // launches
    QString Name;         // stored cut to 199 characters
    QString PutEXE;       // program path, 299
    QString PutVideo;     // preview video path, 299
    int32_t VremIgr = 0;  // play time, 0 = none
    double CenaVrem = 0;  // price of the play time
    int32_t VremZad = 0;  // delay in seconds before the program starts
    double CenaIgri = 0;  // price of one game
    double Oplach = 0;    // total paid for this game
    QString Prim;         // note, 199
    uint8_t GorKlv = 0;   // hot key: 0 none, 1..12 = F1..F12
    bool Hit = false;     // HIT mark, derived at load, not stored
    int32_t KoefZap = 0;  // rating, derived at load, not stored
};

// The catalogue owns its entries; an entry removed from it is freed. Entries
// keep their address while they are in the catalogue.
class GameCatalogue {
public:
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    AListIgri& at(qsizetype i) { return *entries_.at(size_t(i)); }
    const AListIgri& at(qsizetype i) const { return *entries_.at(size_t(i)); }
    AListIgri& append(AListIgri entry);
    void removeAt(qsizetype i);
    void clear() { entries_.clear(); }
    // Index of the entry whose name equals `name` without regard to letter
    // case, or -1.
    qsizetype indexOfName(const QString& name) const;
    // The list itself, for reordering (sorting on the games page).
    std::vector<std::unique_ptr<AListIgri>>& entries() { return entries_; }
    const std::vector<std::unique_ptr<AListIgri>>& entries() const { return entries_; }

    // The value stored after the version block; kept from load to save, 0
    // when there was no file.
    int32_t reserved = 0;

private:
    std::vector<std::unique_ptr<AListIgri>> entries_;
};

inline constexpr char kGamesFileName[] = "Igri.k17";

// The plain image of the file (version block, reserved value, entries).
// Cuts Name and Prim to 199 characters and the paths to 299, in memory too.
QByteArray BuildGameImage(GameCatalogue& catalogue);

// Appends the entries of a plain image as stored (no derived values). The
// version field is skipped by its stored length (its first byte). False when
// the version text is not "2.17a" (nothing read; `versionMatched` false), or
// the image did not read whole: it ends before its last entry is complete
// (the complete entries are kept, the cut one is dropped), its entry count
// is impossible, or bytes are left after the last entry.
bool ReadGameImage(const QByteArray& image, GameCatalogue& catalogue, bool* versionMatched = nullptr);

enum class GameSaveResult {
    Written,
    NothingToWrite, // empty catalogue: the file keeps its previous content
    Failed,         // text 66 shown; the file keeps its previous content
};

// Writes the whole catalogue to Igri.k17 in `dataFolder` (temporary file and
// rename, so a failed write leaves the old file whole). `dialogs` may be null.
// `error` gets the system's reason when the file was not written.
GameSaveResult SaveGameCatalogue(const QString& dataFolder, GameCatalogue& catalogue, Dialogs* dialogs,
                                 QString* error = nullptr);

struct GameLoadOptions {
    double now = 0;            // current date-time (server time when in use)
    bool Check_KolHit = false; // mark HIT games
    int Spin_KolHitI = 5;      // how many ratings are marked HIT
    // Whether a video file exists; the file system when not set.
    std::function<bool(const QString&)> fileExists;
};

enum class GameLoadResult {
    Loaded,
    Unreadable,   // missing, unreadable or undecodable: text 68 shown
    WrongVersion, // no message
};

// Fills `catalogue` (which should be empty) from Igri.k17, switches off games
// whose video is missing, and derives the rating and HIT marks. A file that
// exists but does not read whole is kept as "Igri.k17.unread"; `unread`
// (may be null) says so and why.
GameLoadResult LoadGameCatalogue(const QString& dataFolder, GameCatalogue& catalogue, const GameLoadOptions& options,
                                 Dialogs* dialogs, UnreadFile* unread = nullptr);

// The load-time rules on entries already read: missing videos, ratings, HIT.
void ApplyLoadRules(GameCatalogue& catalogue, const GameLoadOptions& options);

// Launches per day times 1000, truncated; 0 when the game was added at `now`
// or later, clamped to the 32-bit range.
int32_t GameRating(int32_t kolZap, double dtDob, double now);

// The NEW badge: shown when the option is on, the badge picture exists and
// the game is younger than `days` (local current date-time `now`).
bool ShowsNewBadge(const AListIgri& game, bool checkKolDnNew, int spinKolDnNewI, bool badgePictureExists, double now);
// The HIT badge: option on, the game marked at load, the picture exists.
bool ShowsHitBadge(const AListIgri& game, bool checkKolHit, bool badgePictureExists);

// Whether a path names a program that is started and checked as a file: the
// cleaned path ends in ".exe", ".com" or ".bat" (exact case), or names an
// existing regular file with the executable permission (programs here
// usually have no extension).
bool IsExecutablePath(const QString& path);

// The game name of a folder path ending in a separator: the last folder
// name with '/' and '\' removed and '_' made a blank ("Super_Race" gives
// "Super Race"). For a path shorter than 4 characters (a drive root such as
// "C:\") the first character followed by the third.
QString GameNameFromFolder(const QString& folderPath);

// The name with its first letter in upper case; leading blanks, points,
// commas and hyphens are kept and skipped.
QString CapitalizedGameName(const QString& name);

struct GameSearch {
    double now = 0; // DT_Dob of the games added
    // Play length of a video in whole seconds, 0 when it cannot be read.
    std::function<int(const QString& videoPath)> videoSeconds;
    // Called for each game added (the caller logs action 101).
    std::function<void(const AListIgri&)> added;
};

// Searches `folder` for games: a program file (a "*.exe" file or an
// executable file) larger than 5,000,000 bytes with, in the same folder, a
// first "*.avi" file larger than 500,000 bytes whose play length is above 10
// seconds (a length that cannot be read counts as 30). One game per folder at
// most; folders below are searched only when none was added. Returns the
// number of games added.
int FindGamesInFolder(const QString& folder, GameCatalogue& catalogue, const GameSearch& search);

} // namespace kirvo::records
