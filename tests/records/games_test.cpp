/*
 * Tests the game catalogue: its byte image, saving and loading it as a file, the rules applied at
 * load that switch games off and mark hits, the rating and badge helpers, the program and name
 * helpers, the folder search that adds games, and the JSON dump and pack of the stored file. Tests
 * with the GameFiles fixture work in a temporary folder with a table of 70 texts, so a shown
 * message can be compared as "text N". The search tests build sparse files of chosen sizes and
 * replace the video-length probe with a lambda, so no real video is needed.
 */
#include "records/games.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/lzss.h"
#include "records/recordfile.h"
#include "records/recordimage.h"
#include "records/recordjson.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kirvo;
using namespace kirvo::records;
using kirvo::test::hex;

namespace {

// A file of `size` bytes (sparse, so large sizes cost nothing) starting with
// `head`.
void MakeFile(const QString& path, qint64 size, const QByteArray& head = QByteArray(), bool executable = false)
{
    // Parent folders are created first, so nested paths such as "outer/inner/game.exe" can be made
    // in one call.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(head);
    // resize pads the file with zero bytes after head up to size; a size below head's length would
    // cut head short.
    ASSERT_TRUE(f.resize(size));
    f.close();
    // The execute bits are added after closing, on top of the mode the file was created with;
    // without them the Linux program and script checks reject the file.
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// The first 18 bytes of a 64-bit little-endian ELF file of the given type
// (2 executable, 3 position-independent executable or library).
QByteArray ElfHead(int type)
{
    // Bytes 0 to 6 are the ELF magic, the 64-bit class, little-endian data and the version; nine
    // zero bytes pad to offset 16, where the two-byte type field starts, low byte first.
    QByteArray h("\x7F"
                 "ELF\x02\x01\x01",
                 7);
    h.append(QByteArray(9, '\0'));
    h.append(char(type));
    h.append('\0');
    return h;
}

// Builds an entry that is in use, with KolZap launches, add date dtDob and a video path under
// "/v/" that does not exist, so a load from disk would switch it off unless fileExists is
// replaced.
AListIgri Game(const QString& name, int32_t kolZap = 0, double dtDob = 45000)
{
    AListIgri g;
    g.Ispolz = true;
    g.Name = name;
    g.KolZap = kolZap;
    g.DT_Dob = dtDob;
    g.PutVideo = QStringLiteral("/v/") + name + QStringLiteral(".avi");
    return g;
}

// Each test gets its own temporary folder, and dialogs records the text of every message instead
// of showing it.
class GameFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Installs the texts "text 0" to "text 69", so message 66 appears as "text 66"; TearDown
        // empties the table again so other tests do not see it.
        QStringList t;
        for (int i = 0; i < 70; ++i)
            t << QStringLiteral("text %1").arg(i);
        SetCurrentTextTable(t);
    }
    void TearDown() override { SetCurrentTextTable({}); }
    // Path of the catalogue file inside the temporary folder, named by kGamesFileName.
    QString file() const { return dir.filePath(QString::fromLatin1(kGamesFileName)); }

    QTemporaryDir dir;
    RecordingDialogs dialogs;
};

} // namespace

TEST_F(GameFiles, StringFieldIsFourTimesTheCharactersWithFiller)
{
    GameCatalogue cat;
    AListIgri g;
    g.Name = QStringLiteral("Abc");
    cat.append(g);
    const QByteArray image = BuildGameImage(cat);
    // Header 15 bytes, then Ispolz, two dates and KolZap: Name starts at 36.
    EXPECT_EQ(hex(image.left(15)), "06 05 32 2E 31 37 61 00 00 00 00 00 00 00 00");
    // The length word 0C 00 is 12 = 4 × 3 characters; it is followed by the three characters as
    // UTF-16 and then zero filler.
    EXPECT_EQ(hex(image.mid(36, 14)), "0C 00 41 00 62 00 63 00 00 00 00 00 00 00");
    // On top of the 15 header bytes and 62 bytes for an entry, the size grows by exactly the 12
    // bytes Name declares.
    EXPECT_EQ(image.size(), 15 + 62 + 12);
}

TEST_F(GameFiles, SaveAndLoadKeepEveryStoredField)
{
    GameCatalogue cat;
    // reserved sits in the file header rather than in an entry; the test only checks that it comes
    // back unchanged.
    cat.reserved = 0x12345678;
    // The video must exist, or loading switches the game off and clears PutVideo, which would
    // break the comparisons below.
    MakeFile(dir.filePath("race.avi"), 10);
    AListIgri g;
    g.Ispolz = true;
    g.DT_Dob = 45000.25;
    g.DT_PosIgr = 45010.75;
    g.KolZap = 20;
    // Cyrillic texts check that Name and Prim keep characters beyond Latin-1.
    g.Name = QStringLiteral("Гонки");
    g.PutEXE = QStringLiteral("/games/race/race");
    g.PutVideo = dir.filePath("race.avi");
    g.VremIgr = 300;
    g.CenaVrem = 150.5;
    g.VremZad = 7;
    g.CenaIgri = 99.99;
    g.Oplach = 1234.56;
    g.Prim = QStringLiteral("заметка");
    g.GorKlv = 12;
    cat.append(g);
    AListIgri off = g;
    off.Ispolz = false;
    off.Name = QStringLiteral("Second");
    off.GorKlv = 0;
    cat.append(off);

    ASSERT_EQ(SaveGameCatalogue(dir.path(), cat, &dialogs), GameSaveResult::Written);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    GameCatalogue back;
    GameLoadOptions opt;
    // now is 20 days after DT_Dob 45000.25, so KoefZap = 20 launches / 20 days × 1000 = 1000.
    opt.now = 45020.25;
    ASSERT_EQ(LoadGameCatalogue(dir.path(), back, opt, &dialogs), GameLoadResult::Loaded);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.reserved, 0x12345678);
    const AListIgri& b = back.at(0);
    EXPECT_TRUE(b.Ispolz);
    EXPECT_EQ(b.DT_Dob, g.DT_Dob);
    EXPECT_EQ(b.DT_PosIgr, g.DT_PosIgr);
    EXPECT_EQ(b.KolZap, 20);
    EXPECT_EQ(b.Name, g.Name);
    EXPECT_EQ(b.PutEXE, g.PutEXE);
    EXPECT_EQ(b.PutVideo, g.PutVideo);
    EXPECT_EQ(b.VremIgr, 300);
    EXPECT_EQ(b.CenaVrem, 150.5);
    EXPECT_EQ(b.VremZad, 7);
    EXPECT_EQ(b.CenaIgri, 99.99);
    EXPECT_EQ(b.Oplach, 1234.56);
    EXPECT_EQ(b.Prim, g.Prim);
    EXPECT_EQ(b.GorKlv, 12);
    EXPECT_EQ(b.KoefZap, 1000); // 20 launches in 20 days
    EXPECT_FALSE(back.at(1).Ispolz);
    EXPECT_EQ(back.at(1).Name, QStringLiteral("Second"));
}

TEST_F(GameFiles, LongTextsAreCutInMemoryAndInTheFile)
{
    GameCatalogue cat;
    AListIgri g;
    // Every text is longer than its field: 250-character Name and Prim, and 400-character paths.
    g.Name = QString(250, QLatin1Char('n'));
    g.Prim = QString(250, QLatin1Char('p'));
    g.PutEXE = QString(400, QLatin1Char('e'));
    g.PutVideo = QString(400, QLatin1Char('v'));
    cat.append(g);
    ASSERT_EQ(SaveGameCatalogue(dir.path(), cat, &dialogs), GameSaveResult::Written);
    // The cut is made in the caller's catalogue as well: 250 becomes 199 and 400 becomes 299, so
    // memory and the file hold the same text.
    EXPECT_EQ(cat.at(0).Name.size(), 199);
    EXPECT_EQ(cat.at(0).Prim.size(), 199);
    EXPECT_EQ(cat.at(0).PutEXE.size(), 299);
    EXPECT_EQ(cat.at(0).PutVideo.size(), 299);

    // The raw file is read and the image decoded directly, without the load rules that would clear
    // a PutVideo pointing at no file.
    const ReadResult rr = ReadRecordFile(file());
    ASSERT_EQ(rr.status, ReadStatus::Ok);
    GameCatalogue back;
    ASSERT_TRUE(ReadGameImage(rr.image, back));
    EXPECT_EQ(back.at(0).Name, cat.at(0).Name);
    EXPECT_EQ(back.at(0).PutVideo, cat.at(0).PutVideo);
}

TEST_F(GameFiles, EmptyCatalogueLeavesTheFileAsItWas)
{
    GameCatalogue cat;
    cat.append(Game(QStringLiteral("One")));
    ASSERT_EQ(SaveGameCatalogue(dir.path(), cat, &dialogs), GameSaveResult::Written);
    const QByteArray before = kirvo::test::ReadFile(file());
    cat.removeAt(0);
    // An empty catalogue writes nothing and reports NothingToWrite, and the earlier file stays
    // byte for byte.
    EXPECT_EQ(SaveGameCatalogue(dir.path(), cat, &dialogs), GameSaveResult::NothingToWrite);
    EXPECT_EQ(kirvo::test::ReadFile(file()), before);
}

TEST_F(GameFiles, OneSmallGameIsSavedAndReadBack)
{
    // Far too small to compress; it is still written (as a literal stream).
    GameCatalogue cat;
    AListIgri g;
    g.Name = QStringLiteral("X");
    cat.append(g);
    ASSERT_EQ(SaveGameCatalogue(dir.path(), cat, &dialogs), GameSaveResult::Written);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    GameCatalogue back;
    // Default load options; only Name is checked, because an empty PutVideo switches the game off
    // at load.
    ASSERT_EQ(LoadGameCatalogue(dir.path(), back, {}, &dialogs), GameLoadResult::Loaded);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.at(0).Name, QStringLiteral("X"));
}

TEST_F(GameFiles, SaveFailureShowsText66AndKeepsTheCatalogue)
{
    GameCatalogue cat;
    cat.append(Game(QStringLiteral("One")));
    // The target folder does not exist, so the write fails; message 66 is shown once and the
    // catalogue in memory keeps its entry.
    EXPECT_EQ(SaveGameCatalogue(dir.filePath("no/such/folder"), cat, &dialogs), GameSaveResult::Failed);
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("text 66")});
    EXPECT_EQ(cat.size(), 1);
}

TEST_F(GameFiles, BadFilesGiveAnEmptyCatalogueAndStayUntouched)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        GameLoadResult result;
        bool text68;
    };
    // An image whose leading version bytes differ from what BuildGameImage writes, packed like a
    // real file so that it decompresses and reaches the version check.
    ImageWriter old;
    old.u8(5);
    old.u8(4);
    old.raw("2.17");
    old.i32(0);
    old.i32(0);
    const QByteArray wrongVersion = lzss::EncodeForFile(old.bytes());
    GameCatalogue one;
    one.append(Game(QStringLiteral("One")));
    // A valid packed file; its first half serves as a stream cut in the middle.
    const QByteArray good = lzss::EncodeForFile(BuildGameImage(one));
    // Each bad file leaves the catalogue empty with reserved 0; only unreadable streams show
    // message 68, while a wrong version is reported without a message.
    const Case cases[] = {
        {"empty", QByteArray(), GameLoadResult::Unreadable, true},
        {"garbage", QByteArray("not a stream at all"), GameLoadResult::Unreadable, true},
        {"truncated stream", good.left(good.size() / 2), GameLoadResult::Unreadable, true},
        {"wrong version", wrongVersion, GameLoadResult::WrongVersion, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kirvo::test::WriteFile(file(), c.bytes));
        RecordingDialogs d;
        GameCatalogue cat;
        EXPECT_EQ(LoadGameCatalogue(dir.path(), cat, {}, &d), c.result);
        EXPECT_TRUE(cat.empty());
        EXPECT_EQ(cat.reserved, 0);
        EXPECT_EQ(d.shown.size(), c.text68 ? 1 : 0);
        if (c.text68)
            EXPECT_EQ(d.shown.value(0), QStringLiteral("text 68"));
        // Loading never rewrites or deletes the bad file.
        EXPECT_EQ(kirvo::test::ReadFile(file()), c.bytes);
        // Kept aside, since the next save replaces the file.
        const QString copy = file() + QStringLiteral(".unread");
        // A non-empty bad file is copied to "<name>.unread"; an empty one is not copied.
        if (c.bytes.isEmpty())
            EXPECT_FALSE(QFile::exists(copy));
        else
            EXPECT_EQ(kirvo::test::ReadFile(copy), c.bytes);
        // The copy is removed so the next case starts without it.
        QFile::remove(copy);
    }

    // A missing file also counts as unreadable: message 68 is shown and no file is created.
    QFile::remove(file());
    RecordingDialogs d;
    GameCatalogue cat;
    EXPECT_EQ(LoadGameCatalogue(dir.path(), cat, {}, &d), GameLoadResult::Unreadable);
    EXPECT_EQ(d.shown, QStringList{QStringLiteral("text 68")});
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(GameFiles, ImageEndingInsideAnEntryKeepsTheWholeEntries)
{
    GameCatalogue cat;
    cat.append(Game(QStringLiteral("First")));
    cat.append(Game(QStringLiteral("Second")));
    const QByteArray image = BuildGameImage(cat);
    GameCatalogue back;
    // Cutting three bytes ends the image inside the second entry; the read reports failure yet
    // keeps the first, complete entry.
    EXPECT_FALSE(ReadGameImage(image.left(image.size() - 3), back));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.at(0).Name, QStringLiteral("First"));

    // A count far beyond what the image holds reads nothing.
    QByteArray huge = image;
    // Bytes 11 to 14 hold the entry count; FF FF FF 7F sets it to 0x7FFFFFFF, more than the bytes
    // could hold, so not even the readable first entry is added.
    huge[11] = char(0xFF);
    huge[12] = char(0xFF);
    huge[13] = char(0xFF);
    huge[14] = char(0x7F);
    GameCatalogue none;
    EXPECT_FALSE(ReadGameImage(huge, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(GameFiles, GameWithoutItsVideoIsSwitchedOffAtLoad)
{
    // Only have.avi exists; the other three entries point at a missing file, at nothing and at a
    // folder.
    MakeFile(dir.filePath("have.avi"), 10);
    GameCatalogue cat;
    AListIgri have = Game(QStringLiteral("Have"));
    have.PutVideo = dir.filePath("have.avi");
    AListIgri gone = Game(QStringLiteral("Gone"));
    gone.PutVideo = dir.filePath("gone.avi");
    AListIgri none = Game(QStringLiteral("None"));
    none.PutVideo.clear();
    AListIgri folder = Game(QStringLiteral("Folder"));
    folder.PutVideo = dir.path();
    for (const AListIgri& g : {have, gone, none, folder})
        cat.append(g);
    ASSERT_EQ(SaveGameCatalogue(dir.path(), cat, &dialogs), GameSaveResult::Written);

    GameCatalogue back;
    ASSERT_EQ(LoadGameCatalogue(dir.path(), back, {}, &dialogs), GameLoadResult::Loaded);
    ASSERT_EQ(back.size(), 4);
    EXPECT_TRUE(back.at(0).Ispolz);
    EXPECT_EQ(back.at(0).PutVideo, have.PutVideo);
    // Every entry without a video file comes back switched off with PutVideo cleared, and the
    // entries keep the order they were saved in.
    for (qsizetype i = 1; i < 4; ++i) {
        SCOPED_TRACE(back.at(i).Name.toStdString());
        EXPECT_FALSE(back.at(i).Ispolz);
        EXPECT_TRUE(back.at(i).PutVideo.isEmpty());
    }
}

TEST(GameRating, LaunchesPerDayTimesThousandTruncated)
{
    struct Case {
        int32_t kolZap;
        double dtDob;
        double now;
        int32_t rating;
    };
    // KolZap per day since DT_Dob, times 1000, truncated toward zero: 1 launch in 3 days gives
    // 333.33 → 333, 10 in half a day 20000, -3 in 3 days -1000. An age of zero or less or a NaN
    // date gives 0, and a result beyond int32 (2,000,000,000 / 0.0001 × 1000) stays at its
    // maximum.
    const Case cases[] = {
        {0, 45000, 45010, 0},
        {1, 45000, 45003, 333},
        {2, 45000, 45003, 666},
        {10, 45000, 45000.5, 20000},
        {5, 45010, 45010, 0},      // added just now
        {5, 45011, 45010, 0},      // added "later" than now
        {-3, 45000, 45003, -1000}, // truncation toward zero
        {2000000000, 45000, 45000.0001, std::numeric_limits<int32_t>::max()},
        {1, std::nan(""), 45010, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameRating(c.kolZap, c.dtDob, c.now), c.rating) << c.kolZap << " " << c.dtDob << " " << c.now;
}

namespace {

// Ratings become KolZap since DT_Dob = now - 1 day; every video exists.
QString HitMarks(const std::vector<int32_t>& launches, bool check, int n, int unusedCount = 0)
{
    // The first unusedCount entries are out of use; fileExists always answers true, so no entry is
    // switched off for its video, and the result holds one letter per entry.
    GameCatalogue cat;
    for (size_t i = 0; i < launches.size(); ++i) {
        AListIgri g = Game(QStringLiteral("G%1").arg(i), launches[i], 100.0);
        g.Ispolz = int(i) >= unusedCount;
        cat.append(g);
    }
    GameLoadOptions opt;
    opt.now = 101.0;
    opt.Check_KolHit = check;
    opt.Spin_KolHitI = n;
    opt.fileExists = [](const QString&) { return true; };
    ApplyLoadRules(cat, opt);
    QString marks;
    for (const auto& g : cat.entries())
        marks += g->Hit ? QLatin1Char('H') : QLatin1Char('.');
    return marks;
}

} // namespace

TEST(GameHitMarks, PassesOverDescendingRatings)
{
    struct Case {
        const char* what;
        std::vector<int32_t> launches;
        bool check;
        int n;
        int unused;
        const char* marks;
    };
    // N passes each take the highest rating not yet taken and mark every entry that has it, so
    // ties share one pass: {5,9,9,1,5} with N 2 marks the 9s and the 5s. In {0,4,0,0} the second
    // pass takes rating 0 and marks the rest. Marking needs the option on, N above 0 and at least
    // N entries in use; entries out of use can still be marked, and negative ratings never are.
    const Case cases[] = {
        {"top three", {5, 1, 9, 3, 7}, true, 3, 0, "H.H.H"},
        {"ties share a pass", {5, 9, 9, 1, 5}, true, 2, 0, "HHH.H"},
        {"one launched, three passes: then every rating 0", {0, 4, 0, 0}, true, 3, 0, "HHHH"},
        {"option off", {5, 1, 9}, false, 3, 0, "..."},
        {"fewer games in use than N", {5, 1, 9}, true, 4, 0, "..."},
        {"unused games count against N", {5, 1, 9, 2}, true, 3, 2, "...."},
        {"unused games can still be marked", {9, 1, 5, 2}, true, 2, 1, "H.H."},
        {"N of 0 marks nothing", {5, 1}, true, 0, 0, ".."},
        {"negative ratings are never marked", {-5, 0, 3}, true, 3, 0, ".HH"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitMarks(c.launches, c.check, c.n, c.unused), QString::fromLatin1(c.marks)) << c.what;
}

TEST(GameHitMarks, MarksComeOnlyFromLoading)
{
    GameCatalogue cat;
    cat.append(Game(QStringLiteral("A"), 1, 100.0));
    GameLoadOptions opt;
    opt.now = 101.0;
    opt.Check_KolHit = true;
    opt.Spin_KolHitI = 1;
    opt.fileExists = [](const QString&) { return true; };
    // Applying the rules directly sets Hit and gives KoefZap 1000 for 1 launch in 1 day.
    ApplyLoadRules(cat, opt);
    EXPECT_TRUE(cat.at(0).Hit);
    EXPECT_EQ(cat.at(0).KoefZap, 1000);
    // Hit and KoefZap are not stored.
    GameCatalogue back;
    // A build and read loses both values, so they exist only after the load rules run.
    ASSERT_TRUE(ReadGameImage(BuildGameImage(cat), back));
    EXPECT_FALSE(back.at(0).Hit);
    EXPECT_EQ(back.at(0).KoefZap, 0);
}

TEST(GameBadges, NewAndHit)
{
    AListIgri g;
    g.DT_Dob = 45000.0;
    g.Hit = true;
    struct Case {
        bool on;
        int days;
        bool picture;
        double now;
        bool shows;
    };
    // The new badge needs the option on and a picture, and the game must be younger than the given
    // days: 29.9 days shows, exactly 30 does not, and a DT_Dob after now counts as young.
    const Case cases[] = {
        {true, 30, true, 45029.9, true},   {true, 30, true, 45030.0, false}, // exactly 30 days old: not younger
        {true, 30, true, 45031.0, false},  {false, 30, true, 45001.0, false},
        {true, 30, false, 45001.0, false}, {true, 3, true, 44990.0, true}, // added in the future
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowsNewBadge(g, c.on, c.days, c.picture, c.now), c.shows) << c.days << " " << c.now;
    // The hit badge needs both flags true and Hit set.
    EXPECT_TRUE(ShowsHitBadge(g, true, true));
    EXPECT_FALSE(ShowsHitBadge(g, false, true));
    EXPECT_FALSE(ShowsHitBadge(g, true, false));
    g.Hit = false;
    EXPECT_FALSE(ShowsHitBadge(g, true, true));
}

TEST(GameCatalogueList, NamesCompareWithoutLetterCase)
{
    GameCatalogue cat;
    cat.append(Game(QStringLiteral("Гонки")));
    cat.append(Game(QStringLiteral("Race")));
    // indexOfName compares whole names ignoring letter case, Cyrillic included; a prefix such as
    // "rac" gives -1.
    EXPECT_EQ(cat.indexOfName(QStringLiteral("ГОНКИ")), 0);
    EXPECT_EQ(cat.indexOfName(QStringLiteral("race")), 1);
    EXPECT_EQ(cat.indexOfName(QStringLiteral("rac")), -1);
    // The address of an entry stays valid after another entry is removed.
    AListIgri* second = &cat.at(1);
    cat.removeAt(0);
    EXPECT_EQ(&cat.at(0), second); // entries keep their address
}

TEST(GamePaths, IsExecutablePath)
{
    QTemporaryDir dir;
    const QByteArray elf("\x7F"
                         "ELF",
                         4);
    MakeFile(dir.filePath("race"), 100, elf, true);
    MakeFile(dir.filePath("run.sh"), 100, "#!/bin/sh\n", true);
    MakeFile(dir.filePath("movie.avi"), 100, "RIFF", true); // data with the permission
    MakeFile(dir.filePath("plain"), 100, elf, false);       // a program without it
    MakeFile(dir.filePath("Assassin's Creed/ac"), 100, elf, true);
    struct Case {
        QString path;
        bool executable;
    };
    // A path counts when, after trimming whitespace and dropping apostrophes, it ends in
    // lower-case ".exe", ".com" or ".bat", existing or not. Otherwise it must be an existing file
    // with execute permission that starts with the ELF magic or "#!"; for that check the
    // apostrophe stays, as the folder name containing one still resolves. Folders, missing files
    // and data files with the permission do not count.
    const Case cases[] = {
        {QStringLiteral("C:\\Games\\race.exe"), true},
        {QStringLiteral("/g/x.com"), true},
        {QStringLiteral("/g/x.bat"), true},
        {QStringLiteral("  /g/x.exe \t"), true},
        {QStringLiteral("/g/x.ex'e"), true}, // apostrophes are removed first
        {QStringLiteral("/g/X.EXE"), false}, // upper case does not count
        {QStringLiteral("/g/x.exe.txt"), false},
        {QStringLiteral(""), false},
        {QStringLiteral("exe"), false},
        {dir.filePath("race"), true},
        {QStringLiteral(" ") + dir.filePath("race") + QStringLiteral(" "), true},
        {dir.filePath("run.sh"), true},
        {dir.filePath("movie.avi"), false},
        {dir.filePath("plain"), false},
        {dir.filePath("missing"), false},
        {dir.filePath("Assassin's Creed/ac"), true}, // the apostrophe is part of the path
        {dir.path(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsExecutablePath(c.path), c.executable) << c.path.toStdString();
}

TEST(GamePaths, GameNameFromFolder)
{
    // The last folder of a path ending in a separator is taken, with slashes and backslashes both
    // accepted, and each underscore becomes a space, so two underscores give two spaces.
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\Games\\Super_Race\\", "Super Race"},
        {"/home/op/games/Super_Race/", "Super Race"},
        {"C:\\", "C"},
        {"/", ""},
        {"ab/", "a"},
        {"/a/", ""},
        {"/games/Name_With__Two/", "Name With  Two"},
        {"D:\\a\\b/c_d\\", "c d"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(GameNameFromFolder(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;

    // The first character after leading spaces, dots, commas and hyphens is upper-cased and the
    // rest is kept; "1st" stays as it is because a digit has no upper case.
    const std::pair<const char*, const char*> caps[] = {
        {"race", "Race"}, {"гонки", "Гонки"}, {"-race", "-Race"}, {" ., -x y", " ., -X y"},
        {"1st", "1st"},   {"", ""},           {".-", ".-"},
    };
    for (const auto& [in, out] : caps)
        EXPECT_EQ(CapitalizedGameName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

class GameSearchTest : public ::testing::Test {
protected:
    // One byte above the limits: a ".exe" program must exceed 5,000,000 bytes and a video 500,000;
    // the files are sparse, so these sizes take no disk space.
    static constexpr qint64 kBigProgram = 5000001;
    static constexpr qint64 kBigVideo = 500001;

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString root() const { return dir.path() + QLatin1Char('/'); }
    // Creates a folder holding a program and intro.avi, both just above the limits by default.
    void Game(const QString& folder, qint64 programSize = kBigProgram, qint64 videoSize = kBigVideo,
              const QString& program = QStringLiteral("game.exe"))
    {
        MakeFile(root() + folder + QLatin1Char('/') + program, programSize);
        MakeFile(root() + folder + QStringLiteral("/intro.avi"), videoSize);
    }
    int Search(int seconds = 0)
    {
        GameSearch s;
        s.now = 45100.5;
        // The probe gives the same length for every video and records each path it is asked about.
        s.videoSeconds = [seconds, this](const QString& path) {
            asked << path;
            return seconds;
        };
        // Collects the name of each game the search adds, in the order added.
        s.added = [this](const AListIgri& g) { added << g.Name; };
        // Returns the number of games added; cat keeps its entries across calls within one test.
        return FindGamesInFolder(root(), cat, s);
    }

    QTemporaryDir dir;
    GameCatalogue cat;
    QStringList asked;
    QStringList added;
};

TEST_F(GameSearchTest, AddsOneGamePerFolderWithItsVideo)
{
    Game(QStringLiteral("super_race"));
    ASSERT_EQ(Search(), 1);
    ASSERT_EQ(cat.size(), 1);
    const AListIgri& g = cat.at(0);
    // The folder name with underscores made spaces and only its first letter capitalized.
    EXPECT_EQ(g.Name, QStringLiteral("Super race"));
    EXPECT_EQ(g.PutEXE, root() + QStringLiteral("super_race/game.exe"));
    EXPECT_EQ(g.PutVideo, root() + QStringLiteral("super_race/intro.avi"));
    EXPECT_TRUE(g.Ispolz);
    // DT_Dob is the search's now; counters, times and prices start at zero.
    EXPECT_EQ(g.DT_Dob, 45100.5);
    EXPECT_EQ(g.DT_PosIgr, 0);
    EXPECT_EQ(g.KolZap, 0);
    EXPECT_EQ(g.VremIgr, 0);
    EXPECT_EQ(g.CenaIgri, 0);
    EXPECT_EQ(g.GorKlv, 0);
    EXPECT_EQ(added, QStringList{g.Name});
}

TEST_F(GameSearchTest, SizesAndVideoLengthDecide)
{
    // One byte short of each limit, or no video at all: none of these folders is a game.
    Game(QStringLiteral("small_program"), 5000000);
    Game(QStringLiteral("small_video"), kBigProgram, 500000);
    MakeFile(root() + QStringLiteral("no_video/game.exe"), kBigProgram);
    EXPECT_EQ(Search(), 0);
    EXPECT_TRUE(cat.empty());

    // A length that cannot be read (0) counts as 30 seconds; 10 is too short.
    Game(QStringLiteral("ok"));
    // The first call adds nothing and the second adds "Ok"; clearing cat lets the same folder be
    // added again with the probe returning 0.
    EXPECT_EQ(Search(10), 0);
    EXPECT_EQ(Search(11), 1);
    EXPECT_EQ(cat.at(0).Name, QStringLiteral("Ok"));
    cat.clear();
    EXPECT_EQ(Search(0), 1);
}

TEST_F(GameSearchTest, OnlyTheFirstVideoCounts)
{
    // a.avi is the video considered, and at 100 bytes it is too small; the big b.avi does not make
    // the folder a game.
    MakeFile(root() + QStringLiteral("g/game.exe"), kBigProgram);
    MakeFile(root() + QStringLiteral("g/a.avi"), 100);
    MakeFile(root() + QStringLiteral("g/b.avi"), kBigVideo);
    EXPECT_EQ(Search(), 0);
}

TEST_F(GameSearchTest, FoldersBelowAGameAreNotSearched)
{
    // Once a folder is a game its subfolders are not searched, so outer/inner is not added; a
    // folder without a game is searched further, so empty/deeper_game is.
    Game(QStringLiteral("outer"));
    Game(QStringLiteral("outer/inner"));
    Game(QStringLiteral("empty/deeper_game"));
    EXPECT_EQ(Search(), 2);
    EXPECT_EQ(added, (QStringList{QStringLiteral("Deeper game"), QStringLiteral("Outer")}));
}

TEST_F(GameSearchTest, ExistingNamesAreSkipped)
{
    // The folder would give "Race", which matches "RACE" ignoring case, so nothing is added.
    Game(QStringLiteral("race"));
    AListIgri g;
    g.Name = QStringLiteral("RACE");
    cat.append(g);
    EXPECT_EQ(Search(), 0);
    EXPECT_EQ(cat.size(), 1);
}

TEST_F(GameSearchTest, ProgramsWithoutExtensionAndUpperCaseMasks)
{
    // In the search, file masks match any letter case (GAME.EXE, Intro.AVI, CLIP.AVI), unlike
    // IsExecutablePath; the ELF program of type 2 is found without an extension.
    MakeFile(root() + QStringLiteral("linux_game/run"), kBigProgram, ElfHead(2), true);
    MakeFile(root() + QStringLiteral("linux_game/Intro.AVI"), kBigVideo);
    MakeFile(root() + QStringLiteral("win/GAME.EXE"), kBigProgram);
    MakeFile(root() + QStringLiteral("win/CLIP.AVI"), kBigVideo);
    // A big data file with the permission is not a program.
    MakeFile(root() + QStringLiteral("data/blob.bin"), kBigProgram, "data", true);
    MakeFile(root() + QStringLiteral("data/v.avi"), kBigVideo);
    EXPECT_EQ(Search(), 2);
    EXPECT_EQ(added, (QStringList{QStringLiteral("Linux game"), QStringLiteral("Win")}));
    EXPECT_EQ(cat.at(0).PutEXE, root() + QStringLiteral("linux_game/run"));
    EXPECT_EQ(cat.at(0).PutVideo, root() + QStringLiteral("linux_game/Intro.AVI"));
}

// Linux games are found at any size: an executable ELF program or a script
// with an interpreter line. Shared libraries, object files and files
// without the permission are no programs; the 5,000,000-byte rule stays for
// "*.exe" files. In a folder with both, a program wins over a script.
TEST_F(GameSearchTest, LinuxProgramsAtAnySizeScriptsAfterPrograms)
{
    // zz_game (ELF type 3) is chosen over install.sh although both qualify. libengine.so of the
    // same type is no program, and neither are the type-1 object file, a script without the
    // permission, or a 20,000-byte ".exe".
    MakeFile(root() + QStringLiteral("native/zz_game"), 20000, ElfHead(3), true);
    MakeFile(root() + QStringLiteral("native/install.sh"), 100, "#!/bin/sh\n", true);
    MakeFile(root() + QStringLiteral("native/libengine.so"), 20000, ElfHead(3), true);
    MakeFile(root() + QStringLiteral("native/a.avi"), kBigVideo);
    MakeFile(root() + QStringLiteral("script/start.sh"), 40, "#!/bin/sh\nexec ./x\n", true);
    MakeFile(root() + QStringLiteral("script/a.avi"), kBigVideo);
    MakeFile(root() + QStringLiteral("no_permission/run.sh"), 40, "#!/bin/sh\n");
    MakeFile(root() + QStringLiteral("no_permission/a.avi"), kBigVideo);
    MakeFile(root() + QStringLiteral("object_file/game.o"), 20000, ElfHead(1), true);
    MakeFile(root() + QStringLiteral("object_file/a.avi"), kBigVideo);
    MakeFile(root() + QStringLiteral("small_windows/game.exe"), 20000, "MZ", true);
    MakeFile(root() + QStringLiteral("small_windows/a.avi"), kBigVideo);
    EXPECT_EQ(Search(), 2);
    EXPECT_EQ(added, (QStringList{QStringLiteral("Native"), QStringLiteral("Script")}));
    EXPECT_EQ(cat.at(0).PutEXE, root() + QStringLiteral("native/zz_game"));
    EXPECT_EQ(cat.at(1).PutEXE, root() + QStringLiteral("script/start.sh"));
}

TEST_F(GameSearchTest, LinkedFolderLoopsEnd)
{
    QDir().mkpath(root() + QStringLiteral("a/b"));
    // a/b/up links back to a; the search must end and finds no game.
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("a"), root() + QStringLiteral("a/b/up")));
    EXPECT_EQ(Search(), 0);
}

TEST_F(GameFiles, JsonDumpAndPackGiveTheSameFile)
{
    GameCatalogue cat;
    // Values that must come back bit for bit: a negative reserved, a sum not exact in binary,
    // -0.0, NaN, infinity, quotes and escape characters, and a character beyond the Basic
    // Multilingual Plane.
    cat.reserved = -7;
    AListIgri g = Game(QStringLiteral("Гонки «Люкс»"), 3, 45000.123456789);
    g.CenaVrem = 0.1 + 0.2;
    g.CenaIgri = -0.0;
    g.Oplach = std::numeric_limits<double>::quiet_NaN();
    g.DT_PosIgr = std::numeric_limits<double>::infinity();
    g.Prim = QStringLiteral("a'b\"c\\d\n");
    g.GorKlv = 3;
    cat.append(g);
    AListIgri h;
    h.Name = QStringLiteral("😀");
    cat.append(h);
    ASSERT_EQ(SaveGameCatalogue(dir.path(), cat, &dialogs), GameSaveResult::Written);
    const QByteArray stored = kirvo::test::ReadFile(file());

    QJsonObject o;
    QString err;
    ASSERT_TRUE(DumpGamesFile(stored, o, &err)) << err.toStdString();
    // The summary counts all entries and those in use; h keeps its default fields and is not in
    // use.
    EXPECT_EQ(o.value("_summary").toString(), QStringLiteral("games 2, in use 1"));
    EXPECT_EQ(o.value("GameCatalogue").toArray().at(0).toObject().value("Name").toString(), g.Name);
    // Through text, as the tool does.
    const QJsonObject again = QJsonDocument::fromJson(QJsonDocument(o).toJson()).object();
    QByteArray packed;
    ASSERT_TRUE(PackGamesFile(again, packed, &err)) << err.toStdString();
    // Packing reproduces exactly the stored bytes, compression included.
    EXPECT_EQ(packed, stored);
}

TEST(GameJson, ForeignStringFormsAndTrailingBytesSurvive)
{
    GameCatalogue cat;
    AListIgri g;
    g.Name = QStringLiteral("Abc");
    cat.append(g);
    QByteArray image = BuildGameImage(cat);
    // Byte 48 lies in Name's filler (Name starts at 36, its length word takes 2 bytes, its three
    // characters 6); a non-zero filler and two bytes past the image must survive dump and pack.
    image[36 + 2 + 10] = 'x'; // filler that is not zero
    image.append("\x01\x02", 2);
    const QByteArray stored = lzss::EncodeForFile(image);
    QJsonObject o;
    QString err;
    ASSERT_TRUE(DumpGamesFile(stored, o, &err)) << err.toStdString();
    QByteArray packed;
    ASSERT_TRUE(PackGamesFile(o, packed, &err)) << err.toStdString();
    EXPECT_EQ(packed, stored);
}

TEST(GameJson, PackRefusesBadValues)
{
    // KolZap 1.5 is not a whole number, so packing fails and the error names the field.
    QJsonObject g{{"Ispolz", true}, {"DT_Dob", 1.0},  {"DT_PosIgr", 0}, {"KolZap", 1.5}, {"Name", "x"},
                  {"PutEXE", ""},   {"PutVideo", ""}, {"VremIgr", 0},   {"CenaVrem", 0}, {"VremZad", 0},
                  {"CenaIgri", 0},  {"Oplach", 0},    {"Prim", ""},     {"GorKlv", 0}};
    QJsonObject in{{"Reserved", 0}, {"GameCatalogue", QJsonArray{g}}};
    QByteArray out;
    QString err;
    EXPECT_FALSE(PackGamesFile(in, out, &err));
    EXPECT_TRUE(err.contains("KolZap")) << err.toStdString();
    g.insert("KolZap", 1);
    // GorKlv 256 is refused as well, while 1 is accepted, and an extra "_note" key does not stop
    // packing.
    g.insert("GorKlv", 256);
    in.insert("GameCatalogue", QJsonArray{g});
    EXPECT_FALSE(PackGamesFile(in, out, &err));
    EXPECT_TRUE(err.contains("GorKlv")) << err.toStdString();
    g.insert("GorKlv", 1);
    in.insert("GameCatalogue", QJsonArray{g});
    in.insert("_note", "ignored");
    EXPECT_TRUE(PackGamesFile(in, out, &err)) << err.toStdString();
}

TEST(GameJson, DumpRefusesWhatDoesNotRead)
{
    QJsonObject o;
    QString err;
    // Bytes that are not a packed stream are refused.
    EXPECT_FALSE(DumpGamesFile(QByteArray("junk"), o, &err));
    GameCatalogue cat;
    cat.append(AListIgri{});
    const QByteArray image = BuildGameImage(cat);
    // An image one byte short fails inside the first entry, and the error says "game 1".
    EXPECT_FALSE(DumpGamesFile(lzss::EncodeForFile(image.left(image.size() - 1)), o, &err));
    EXPECT_TRUE(err.contains("game 1")) << err.toStdString();
}
