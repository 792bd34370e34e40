/*
 * Tests the game catalogue editor: the form checks and their order, what Add, Edit and Delete
 * change in the catalogue and the action log, column sorting, row and report texts, the file
 * pickers' start folders and the folder search. The fixture installs the Russian text table and an
 * action log whose server insert pushes each entry into log. It gives the editor a fixed clock and
 * a file check that looks only in the files set, so the checks need no real files. Most tests
 * start from Valid(), change one thing and compare the refusal text number, the focus field or the
 * stored entry.
 */
#include "app/gameseditor.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kirvo;
using namespace kirvo::app;
using kirvo::records::AListIgri;
using kirvo::records::GameCatalogue;

namespace {

// One fixed day number serves both the log clock and the editor clock, so DT_Dob of a new entry
// can be compared exactly.
constexpr double kNow = 45500.5;

// An in-use entry added on day 45000; hot key 0 is the value the sorting and row tests treat as
// having no key.
AListIgri Game(const QString& name, uint8_t hotKey = 0)
{
    AListIgri g;
    g.Ispolz = true;
    g.Name = name;
    g.GorKlv = hotKey;
    g.DT_Dob = 45000;
    return g;
}

// The Russian table, the action log caught in memory, and a small
// catalogue: "Super Race" on F3 and "Lava Cave" without a hot key.
class GamesEditorTest : public ::testing::Test {
protected:
    // The current text table is kept in savedTexts so TearDown can put it back after table 0 is
    // installed.
    void SetUp() override
    {
        savedTexts = CurrentTextTable();
        SetCurrentTextTable(BuiltInTable(0));
        records::ActionLogConfig c;
        c.CheckBox_VestiLog = true;
        c.DbMode = 2;
        c.now = [] { return kNow; };
        c.serverInsert = [this](const records::LogEntry& e) { log.push_back(e); };
        records::SetActionLogConfig(c);

        games.append(Game(QStringLiteral("Super Race"), 3));
        games.append(Game(QStringLiteral("Lava Cave")));
        editor.now = [] { return kNow; };
        // Existence is judged only by the files set, so a path counts as present just when a test
        // has listed it.
        editor.fileExists = [this](const QString& p) { return files.contains(p); };
    }
    void TearDown() override
    {
        records::SetActionLogConfig({});
        SetCurrentTextTable(savedTexts);
    }

    // A form that passes every check against the fixture's catalogue.
    GameForm Valid() const
    {
        GameForm f;
        f.Edit_NameIgri = QStringLiteral("Space Arena");
        f.Edit_PutEXE = QStringLiteral("/games/arena/arena.exe");
        f.Edit_PutVideo = QStringLiteral("/games/arena/arena.avi");
        f.SpinEdit_VremIgr = 15;
        f.Calc_CenaVrem = 100;
        f.Combo_GKIgri = 5;
        return f;
    }

    QStringList savedTexts;
    std::vector<records::LogEntry> log;
    // The extensionless /games/arena/arena lets the table show that an existing program needs no
    // extension.
    QSet<QString> files{QStringLiteral("/games/arena/arena.exe"), QStringLiteral("/games/arena/arena.avi"),
                        QStringLiteral("/games/arena/arena")};
    GameCatalogue games;
    // These dialogs answer yes to every question; the refusal test for Delete builds its own that
    // answer no.
    RecordingDialogs dialogs{true};
    // /data is the data folder the pickers and the folder search fall back to when nothing is
    // remembered.
    GamesEditor editor{games, &dialogs, QStringLiteral("/data")};
};

struct CheckCase {
    const char* what;
    // Applied to a copy of Valid(), so each case differs from an accepted form only by what it
    // changes.
    void (*change)(GameForm&);
    int addText;         // text of the refusal when adding (0 = accepted)
    int editText;        // ... when editing row 1 ("Lava Cave")
    GameFormField focus; // focus of the add refusal
};

// Worked from the pairs below, adding checks the name length, the duplicate name, the program, the
// video, the play time and then the hot key, while editing tests the program and the video before
// the duplicate name and the hot key before the play time; a taken hot key with no play time gives
// 1302 when adding and 1311 when editing.
const CheckCase kCheckCases[] = {
    {"name of two characters", [](GameForm& f) { f.Edit_NameIgri = QStringLiteral("ab"); }, 1301, 1301,
     GameFormField::Name},
    {"three blanks are no name", [](GameForm& f) { f.Edit_NameIgri = QStringLiteral("   "); }, 1301, 1301,
     GameFormField::Name},
    {"blank-padded short name", [](GameForm& f) { f.Edit_NameIgri = QStringLiteral("  ab "); }, 1301, 1301,
     GameFormField::Name},
    {"name in other letter case", [](GameForm& f) { f.Edit_NameIgri = QStringLiteral(" super RACE "); }, 1287, 1287,
     GameFormField::Name},
    {"missing program file", [](GameForm& f) { f.Edit_PutEXE = QStringLiteral("/games/gone.exe"); }, 1303, 1303,
     GameFormField::ProgramPath},
    // The extension does not tell a program: every program path is tested.
    {"missing program with an upper-case extension",
     [](GameForm& f) { f.Edit_PutEXE = QStringLiteral("/games/GONE.EXE"); }, 1303, 1303, GameFormField::ProgramPath},
    {"missing script", [](GameForm& f) { f.Edit_PutEXE = QStringLiteral("/games/race/start.sh"); }, 1303, 1303,
     GameFormField::ProgramPath},
    {"missing program without extension", [](GameForm& f) { f.Edit_PutEXE = QStringLiteral("/games/race/race"); }, 1303,
     1303, GameFormField::ProgramPath},
    {"empty program path", [](GameForm& f) { f.Edit_PutEXE.clear(); }, 1303, 1303, GameFormField::ProgramPath},
    {"blank program path", [](GameForm& f) { f.Edit_PutEXE = QStringLiteral("   "); }, 1303, 1303,
     GameFormField::ProgramPath},
    {"existing program without extension", [](GameForm& f) { f.Edit_PutEXE = QStringLiteral("/games/arena/arena"); }, 0,
     0, GameFormField::None},
    {"missing video", [](GameForm& f) { f.Edit_PutVideo = QStringLiteral("/games/gone.avi"); }, 1304, 1304,
     GameFormField::VideoPath},
    {"empty video path", [](GameForm& f) { f.Edit_PutVideo.clear(); }, 0, 0, GameFormField::None},
    {"blank video path", [](GameForm& f) { f.Edit_PutVideo = QStringLiteral("  "); }, 0, 0, GameFormField::None},
    {"time price without play time", [](GameForm& f) { f.SpinEdit_VremIgr = 0; }, 1302, 1302, GameFormField::PlayTime},
    {"time price below a kopeck needs no play time",
     [](GameForm& f) {
         // A time price of 0.009 is under one kopeck, so it counts as no price and a play time of
         // 0 passes.
         f.SpinEdit_VremIgr = 0;
         f.Calc_CenaVrem = 0.009;
     },
     0, 0, GameFormField::None},
    {"hot key of another game", [](GameForm& f) { f.Combo_GKIgri = 3; }, 1311, 1311, GameFormField::HotKey},
    // Two faults at once: the order of the checks decides which is shown.
    {"short name and taken hot key",
     [](GameForm& f) {
         f.Edit_NameIgri = QStringLiteral("x");
         f.Combo_GKIgri = 3;
     },
     1301, 1301, GameFormField::Name},
    {"duplicate name and missing video",
     [](GameForm& f) {
         f.Edit_NameIgri = QStringLiteral("Super Race");
         f.Edit_PutVideo = QStringLiteral("/games/gone.avi");
     },
     1287, 1304, GameFormField::Name},
    {"duplicate name and missing program",
     [](GameForm& f) {
         f.Edit_NameIgri = QStringLiteral("Super Race");
         f.Edit_PutEXE = QStringLiteral("/games/gone.exe");
     },
     1287, 1303, GameFormField::Name},
    {"duplicate name and taken hot key",
     [](GameForm& f) {
         f.Edit_NameIgri = QStringLiteral("Super Race");
         f.Combo_GKIgri = 3;
     },
     1287, 1287, GameFormField::Name},
    {"taken hot key and no play time",
     [](GameForm& f) {
         f.Combo_GKIgri = 3;
         f.SpinEdit_VremIgr = 0;
     },
     1302, 1311, GameFormField::PlayTime},
    {"missing program and missing video",
     [](GameForm& f) {
         f.Edit_PutEXE = QStringLiteral("/games/gone.exe");
         f.Edit_PutVideo = QStringLiteral("/games/gone.avi");
     },
     1303, 1303, GameFormField::ProgramPath},
};

} // namespace

// For editing only the text number is compared, on row 1, whose own name and missing hot key are
// not the ones the cases collide with.
TEST_F(GamesEditorTest, ChecksRunInTheirOrderForAddingAndEditing)
{
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.what);
        GameForm f = Valid();
        c.change(f);
        const GameCheck add = CheckNewGame(games, f, editor.fileExists);
        EXPECT_EQ(add.text, c.addText);
        EXPECT_EQ(add.focus, c.focus);
        // A refusal must come with a message; accepted cases are not required to have an empty
        // one.
        if (c.addText)
            EXPECT_EQ(add.message.isEmpty(), false);
        EXPECT_EQ(CheckEditedGame(games, 1, f, editor.fileExists).text, c.editText);
    }
}

// Paths are kept as chosen: a folder with an apostrophe is accepted (its
// files exist) and stored with it; the name is cleaned as before.
TEST_F(GamesEditorTest, PathsWithAnApostropheAreKeptAsChosen)
{
    const QString exe = QStringLiteral("/games/Assassin's Creed/ac");
    const QString video = QStringLiteral("/games/Assassin's Creed/intro.avi");
    files << exe << video;
    GameForm f = Valid();
    f.Edit_NameIgri = QStringLiteral("Assassin's Creed");
    // The blanks round the program path are trimmed but the apostrophe inside it is kept, while
    // the name loses its apostrophe.
    f.Edit_PutEXE = QStringLiteral(" ") + exe + QStringLiteral(" ");
    f.Edit_PutVideo = video;
    ASSERT_TRUE(editor.Add(f).done) << dialogs.shown.join(QLatin1Char('|')).toStdString();
    const AListIgri& g = games.at(games.size() - 1);
    EXPECT_EQ(g.Name, QStringLiteral("Assassins Creed"));
    EXPECT_EQ(g.PutEXE, exe);
    EXPECT_EQ(g.PutVideo, video);
    f.Edit_PrimIgri = QStringLiteral("it's VR");
    // Editing the new last row applies the same rules: the path stays as given and the note loses
    // its apostrophe.
    ASSERT_TRUE(editor.Edit(games.size() - 1, f).done) << dialogs.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g.PutEXE, exe);
    EXPECT_EQ(g.Prim, QStringLiteral("its VR"));
}

// Row 0 is Super Race on F3, so its own name in another case and its own key pass; row 1 with the
// same form is refused for the name, which is checked before the hot key.
TEST_F(GamesEditorTest, EditingMayKeepItsOwnNameAndHotKey)
{
    GameForm f = Valid();
    f.Edit_NameIgri = QStringLiteral("SUPER race");
    f.Combo_GKIgri = 3;
    EXPECT_TRUE(CheckEditedGame(games, 0, f, editor.fileExists).ok());
    EXPECT_EQ(CheckEditedGame(games, 1, f, editor.fileExists).text, 1287);
}

TEST_F(GamesEditorTest, DuplicateNameMessageNamesTheStoredGame)
{
    GameForm f = Valid();
    f.Edit_NameIgri = QStringLiteral("super race");
    EXPECT_FALSE(editor.Add(f).done);
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The message uses the stored spelling, Super Race, not the typed super race.
    EXPECT_EQ(dialogs.shown[0], QStringLiteral("Игра Super Race уже существует в списке."));

    // A stored name with an apostrophe (the folder search keeps it) is also
    // met by the name the input would be stored as.
    games.append(Game(QStringLiteral("Dragon's Lair")));
    // Stored names are not cleaned for the comparison: with only Dragon's Lair stored, a typed
    // Dragons Lair is no duplicate, while a typed Dragon's Lair is.
    f.Edit_NameIgri = QStringLiteral("Dragons Lair");
    EXPECT_EQ(CheckNewGame(games, f, editor.fileExists).text, 0);
    f.Edit_NameIgri = QStringLiteral("Dragon's Lair");
    EXPECT_EQ(CheckNewGame(games, f, editor.fileExists).text, 1287);
    games.append(Game(QStringLiteral("Dragons Lair")));
    EXPECT_EQ(CheckNewGame(games, f, editor.fileExists).text, 1287);
}

TEST_F(GamesEditorTest, RefusedCheckShowsItsTextAndLeavesTheCatalogue)
{
    GameForm f = Valid();
    f.Edit_PutVideo = QStringLiteral("/games/gone.avi");
    // A refusal shows its text once, reports the failing field for focus, leaves both entries in
    // place and writes nothing to the log.
    const GameEditResult r = editor.Add(f);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.focus, GameFormField::VideoPath);
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Путь к файлу видео игры неверен")});
    EXPECT_EQ(games.size(), 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(GamesEditorTest, AddingAppendsACleanedEntryAndLogsIt)
{
    GameForm f = Valid();
    f.Edit_NameIgri = QStringLiteral("  Space 'Arena'\t");
    f.Edit_PrimIgri = QStringLiteral(" VR 'only' ");
    // Prices are rounded to whole kopecks: 99.999 is stored as 100 and the game price 0.004 as 0.
    f.Calc_CenaVrem = 99.999;
    f.Calc_CenaIgri = 0.004;
    f.SpinEdit_VremZad = 7;
    const GameEditResult r = editor.Add(f);
    ASSERT_TRUE(r.done);
    // The new entry is appended, so with two games it lands in row 2, and focus returns to the
    // name field.
    EXPECT_EQ(r.row, 2);
    EXPECT_EQ(r.focus, GameFormField::Name);
    ASSERT_EQ(games.size(), 3);
    const AListIgri& g = games.at(2);
    EXPECT_TRUE(g.Ispolz);
    EXPECT_EQ(g.DT_Dob, kNow);
    // Launch date, launch count, paid amount and the hit flag start empty for a new entry.
    EXPECT_EQ(g.DT_PosIgr, 0);
    EXPECT_EQ(g.KolZap, 0);
    EXPECT_EQ(g.Name, QStringLiteral("Space Arena"));
    EXPECT_EQ(g.Prim, QStringLiteral("VR only"));
    EXPECT_EQ(g.PutEXE, QStringLiteral("/games/arena/arena.exe"));
    EXPECT_EQ(g.PutVideo, QStringLiteral("/games/arena/arena.avi"));
    EXPECT_EQ(g.VremIgr, 15);
    EXPECT_EQ(g.VremZad, 7);
    EXPECT_DOUBLE_EQ(g.CenaVrem, 100);
    EXPECT_EQ(g.CenaIgri, 0);
    EXPECT_EQ(g.Oplach, 0);
    EXPECT_EQ(g.GorKlv, 5);
    EXPECT_FALSE(g.Hit);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    ASSERT_EQ(log.size(), 1u);
    // Adding logs action 101 with the cleaned name as the note.
    EXPECT_EQ(log[0].action, 101);
    EXPECT_EQ(log[0].note, QStringLiteral("Space Arena"));
}

TEST_F(GamesEditorTest, EditingReplacesTheFormFieldsOnly)
{
    // Fields the form does not hold are set first so the edit can be shown to leave them alone.
    AListIgri& lava = games.at(1);
    lava.KolZap = 12;
    lava.DT_PosIgr = 45400;
    lava.Oplach = 1500;
    lava.Ispolz = false;
    lava.KoefZap = 40;
    lava.Hit = true;

    GameForm f = Valid();
    f.Edit_NameIgri = QStringLiteral("Lava Cave 2");
    const GameEditResult r = editor.Edit(1, f);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.row, 1);
    EXPECT_EQ(lava.Name, QStringLiteral("Lava Cave 2"));
    EXPECT_EQ(lava.GorKlv, 5);
    EXPECT_EQ(lava.VremIgr, 15);
    EXPECT_EQ(lava.KolZap, 12);
    EXPECT_EQ(lava.DT_PosIgr, 45400);
    EXPECT_EQ(lava.DT_Dob, 45000);
    EXPECT_EQ(lava.Oplach, 1500);
    EXPECT_FALSE(lava.Ispolz);
    EXPECT_EQ(lava.KoefZap, 40);
    EXPECT_TRUE(lava.Hit);
    ASSERT_EQ(log.size(), 1u);
    // Editing logs action 102 with the new name.
    EXPECT_EQ(log[0].action, 102);
    EXPECT_EQ(log[0].note, QStringLiteral("Lava Cave 2"));

    // No selection edits row 0.
    f.Edit_NameIgri = QStringLiteral("Super Race X");
    // Hot key 3 is row 0's own, so the edit of row 0 through a selection of -1 is accepted.
    f.Combo_GKIgri = 3;
    EXPECT_EQ(editor.Edit(-1, f).row, 0);
    EXPECT_EQ(games.at(0).Name, QStringLiteral("Super Race X"));
}

TEST_F(GamesEditorTest, EditingAnEmptyCatalogueDoesNothing)
{
    games.clear();
    // With no rows there is no row 0 to fall back to, so nothing is asked, shown or logged.
    const GameEditResult r = editor.Edit(-1, Valid());
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(log.empty());
}

TEST_F(GamesEditorTest, DeletingAsksLogsAndChoosesTheNextSelection)
{
    // With Zero G the list holds three rows, so the deletes below hit a middle row, then the last
    // row, then the only one.
    games.append(Game(QStringLiteral("Zero G")));
    // Nothing selected: no question.
    EXPECT_FALSE(editor.Delete(-1).done);
    EXPECT_TRUE(dialogs.asked.isEmpty());

    // A middle row: nothing selected afterwards.
    GameEditResult r = editor.Delete(1);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.row, -1);
    // The question names the game being deleted, and action 103 logs its name.
    EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("Удалить игру Lava Cave из списка?")});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].action, 103);
    EXPECT_EQ(log[0].note, QStringLiteral("Lava Cave"));

    // The last row: the new last row is selected.
    r = editor.Delete(1);
    // Super Race and Zero G remain; deleting Zero G from row 1 leaves row 0 as the selection.
    EXPECT_EQ(r.row, 0);
    ASSERT_EQ(games.size(), 1);
    // The only row: nothing left to select.
    r = editor.Delete(0);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.row, -1);
    EXPECT_TRUE(games.empty());
}

TEST_F(GamesEditorTest, DeletingAnsweredNoKeepsTheGame)
{
    // A separate editor with dialogs that answer no, since the fixture's answer yes.
    RecordingDialogs no(false);
    GamesEditor e(games, &no, QStringLiteral("/data"));
    EXPECT_FALSE(e.Delete(0).done);
    EXPECT_EQ(no.asked.size(), 1);
    EXPECT_EQ(games.size(), 2);
    EXPECT_TRUE(log.empty());
}

namespace {

// Three games whose every column orders them B, C, A ascending.
GameCatalogue ThreeGames()
{
    GameCatalogue c;
    // Appended as zulu, Alpha, bravo, so an ascending sort must reorder the list.
    AListIgri a = Game(QStringLiteral("zulu"), 0); // no hot key: last
    a.DT_Dob = 45300;
    a.KolZap = 30;
    a.DT_PosIgr = 45310;
    a.KoefZap = 900;
    a.PutEXE = QStringLiteral("/z.exe");
    a.PutVideo = QStringLiteral("/z.avi");
    a.VremIgr = 90;
    a.VremZad = 9;
    a.CenaVrem = 300;
    a.CenaIgri = 30;
    a.Oplach = 3000;
    a.Prim = QStringLiteral("Zz");
    AListIgri b = Game(QStringLiteral("Alpha"), 1);
    b.DT_Dob = 45100;
    b.KolZap = 10;
    // A launch date of 0 is the lowest value, which keeps Alpha first in that column too.
    b.DT_PosIgr = 0;
    b.KoefZap = 100;
    // Paths and notes mix letter cases: in plain code order /B.exe would come before /a.exe, so
    // the expected order needs a comparison that ignores case.
    b.PutEXE = QStringLiteral("/a.exe");
    b.PutVideo = QStringLiteral("/A.avi");
    b.VremIgr = 10;
    b.VremZad = 0;
    b.CenaVrem = 100;
    b.CenaIgri = 10;
    b.Oplach = 1000;
    b.Prim = QStringLiteral("aa");
    AListIgri c2 = Game(QStringLiteral("bravo"), 12);
    c2.DT_Dob = 45200;
    c2.KolZap = 20;
    c2.DT_PosIgr = 45210;
    c2.KoefZap = 500;
    c2.PutEXE = QStringLiteral("/B.exe");
    c2.PutVideo = QStringLiteral("/b.avi");
    c2.VremIgr = 50;
    c2.VremZad = 5;
    // 200.5 lies between 100 and 300, so the time price column also orders Alpha, bravo, zulu.
    c2.CenaVrem = 200.5;
    c2.CenaIgri = 20;
    c2.Oplach = 2000;
    c2.Prim = QStringLiteral("Bb");
    c.append(a);
    c.append(b);
    c.append(c2);
    return c;
}

QStringList Names(const GameCatalogue& c)
{
    QStringList r;
    for (qsizetype i = 0; i < c.size(); ++i)
        r << c.at(i).Name;
    return r;
}

} // namespace

TEST(GamesSorting, EveryColumnOrdersByItsKey)
{
    const QStringList ascending{"Alpha", "bravo", "zulu"};
    const QStringList descending{"zulu", "bravo", "Alpha"};
    // Every column from the name to the hot key is tried, each on a fresh copy; descending must be
    // the exact reverse, which puts zulu without a key first.
    for (int column = kColName; column <= kColHotKey; ++column) {
        SCOPED_TRACE(column);
        GameCatalogue c = ThreeGames();
        SortGames(c, column, false);
        EXPECT_EQ(Names(c), ascending);
        SortGames(c, column, true);
        EXPECT_EQ(Names(c), descending);
    }
}

TEST(GamesSorting, HotKeysBeforeGamesWithout)
{
    GameCatalogue c;
    for (uint8_t k : {0, 12, 0, 2, 1, 10})
        c.append(Game(QStringLiteral("g%1").arg(k), k));
    SortGames(c, kColHotKey, false);
    QList<int> keys;
    for (qsizetype i = 0; i < c.size(); ++i)
        keys << c.at(i).GorKlv;
    // Keys 0, 12, 0, 2, 1, 10 sort as numbers to 1, 2, 10, 12, with both unkeyed entries after
    // them.
    EXPECT_EQ(keys, (QList<int>{1, 2, 10, 12, 0, 0}));
    // Numbers, not texts: F10 after F2.
    SortGames(c, kColHotKey, true);
    // Descending reverses that order, so the unkeyed entries come first and 12 is third.
    EXPECT_EQ(c.at(0).GorKlv, 0);
    EXPECT_EQ(c.at(2).GorKlv, 12);
}

TEST(GamesSorting, DamagedAmountsStillSort)
{
    GameCatalogue c;
    const double values[] = {5, std::nan(""), 1, std::numeric_limits<double>::infinity(), std::nan(""), 3};
    for (double v : values) {
        AListIgri g = Game(QStringLiteral("g"));
        g.Oplach = v;
        c.append(g);
    }
    // From 5, NaN, 1, infinity, NaN, 3 the ascending order puts both NaN first, then 1, 3, 5 and
    // infinity last.
    SortGames(c, kColPaid, false);
    EXPECT_TRUE(std::isnan(c.at(0).Oplach));
    EXPECT_TRUE(std::isnan(c.at(1).Oplach));
    EXPECT_EQ(c.at(2).Oplach, 1);
    EXPECT_EQ(c.at(5).Oplach, std::numeric_limits<double>::infinity());
}

TEST_F(GamesEditorTest, ColumnClicksToggleAndFollowTheSelection)
{
    games.clear();
    GameCatalogue three = ThreeGames();
    for (auto& g : three.entries())
        games.append(*g);
    // The selection is an index that SortByColumn moves to wherever the selected entry ends up.
    qsizetype selected = 0; // "zulu"
    EXPECT_TRUE(editor.SortByColumn(kColName, selected));
    EXPECT_EQ(Names(games), (QStringList{"Alpha", "bravo", "zulu"}));
    EXPECT_EQ(selected, 2);
    // A second click on the same column turns the order descending.
    EXPECT_TRUE(editor.SortByColumn(kColName, selected));
    EXPECT_EQ(Names(games), (QStringList{"zulu", "bravo", "Alpha"}));
    EXPECT_TRUE(editor.sortDescending());
    EXPECT_EQ(selected, 0);
    // Another column starts ascending again.
    EXPECT_TRUE(editor.SortByColumn(kColHotKey, selected));
    EXPECT_FALSE(editor.sortDescending());
    EXPECT_EQ(Names(games), (QStringList{"Alpha", "bravo", "zulu"}));
    EXPECT_EQ(selected, 2);
    // The check box column and columns beyond the list sort nothing.
    qsizetype none = -1;
    // Columns that do not sort return false; a selection of -1 stays -1 even after a real sort.
    EXPECT_FALSE(editor.SortByColumn(kColUsed, none));
    EXPECT_FALSE(editor.SortByColumn(15, none));
    EXPECT_TRUE(editor.SortByColumn(kColHotKey, none));
    EXPECT_EQ(none, -1);
    games.clear();
    // An empty catalogue has nothing to sort, so the click reports false.
    EXPECT_FALSE(editor.SortByColumn(kColName, none));
}

TEST(GamesList, RowTextsLeaveUnsetValuesEmpty)
{
    AListIgri g = Game(QStringLiteral("Race"), 12);
    g.DT_Dob = 45292.75; // 01.01.2024 18:00
    g.DT_PosIgr = 45293.5;
    g.KolZap = 4;
    g.KoefZap = 250;
    g.PutEXE = QStringLiteral("/r.exe");
    g.VremIgr = 30;
    g.VremZad = 2;
    g.CenaVrem = 150;
    g.CenaIgri = 0.01;
    g.Oplach = 0.009;
    g.Prim = QStringLiteral("note");
    QStringList t = GameRowTexts(g);
    ASSERT_EQ(t.size(), kGameColumnCount);
    EXPECT_EQ(t[kColUsed], QString());
    EXPECT_EQ(t[kColName], QStringLiteral("Race"));
    // The added column shows the date only, while the last launch column shows date and time with
    // two blanks between.
    EXPECT_EQ(t[kColAdded], QStringLiteral("01.01.2024"));
    EXPECT_EQ(t[kColLaunches], QStringLiteral("4"));
    EXPECT_EQ(t[kColLastLaunch], QStringLiteral("02.01.2024  12:00:00"));
    EXPECT_EQ(t[kColRating], QStringLiteral("250"));
    EXPECT_EQ(t[kColPlayTime], QStringLiteral("30"));
    EXPECT_EQ(t[kColDelay], QStringLiteral("2"));
    EXPECT_EQ(t[kColTimePrice], money::FormatMoney(150));
    // A game price of exactly 0.01 is shown, while a paid amount of 0.009 is under a kopeck and
    // shows empty.
    EXPECT_EQ(t[kColGamePrice], money::FormatMoney(0.01));
    EXPECT_EQ(t[kColPaid], QString());
    EXPECT_EQ(t[kColNote], QStringLiteral("note"));
    EXPECT_EQ(t[kColHotKey], QStringLiteral("F12"));

    g.DT_Dob = 9999;
    g.DT_PosIgr = 9999;
    g.KolZap = 0;
    g.KoefZap = -3;
    g.VremIgr = 0;
    g.VremZad = -1;
    g.CenaVrem = 0;
    g.GorKlv = 13;
    // After these changes every listed column is empty: day 9999 dates, zero counts and prices,
    // negative rating and delay, and hot key 13 beyond F12.
    t = GameRowTexts(g);
    for (int col :
         {kColAdded, kColLastLaunch, kColLaunches, kColRating, kColPlayTime, kColDelay, kColTimePrice, kColHotKey})
        EXPECT_EQ(t[col], QString()) << col;

    // Report values are looked up by field name; the now-empty date stays empty and an unknown
    // name gives an empty text.
    EXPECT_EQ(GameReportValue(g, QStringLiteral("Name")), QStringLiteral("Race"));
    EXPECT_EQ(GameReportValue(g, QStringLiteral("CenaIgri")), money::FormatMoney(0.01));
    EXPECT_EQ(GameReportValue(g, QStringLiteral("DT_Dob")), QString());
    EXPECT_EQ(GameReportValue(g, QStringLiteral("Nothing")), QString());
}

TEST_F(GamesEditorTest, PickersShareTheRememberedPath)
{
    // Nothing remembered and an empty field: the data folder.
    EXPECT_EQ(editor.PickerStartFolder(QString()), QStringLiteral("/data"));
    // A file is chosen: the field and the remembered path get it.
    EXPECT_EQ(editor.PickerFinished(QStringLiteral("/games/arena/arena.exe")),
              QStringLiteral("/games/arena/arena.exe"));
    EXPECT_EQ(editor.rememberedPath(), QStringLiteral("/games/arena/arena.exe"));
    // The other picker with an empty field starts in that file's folder.
    EXPECT_EQ(editor.PickerStartFolder(QString()), QStringLiteral("/games/arena"));
    // ... and a cancelled dialog empties its field and the remembered path.
    EXPECT_EQ(editor.PickerFinished(QString()), QString());
    EXPECT_EQ(editor.rememberedPath(), QString());
    // With the remembered path cleared, the folder search also starts in the data folder.
    EXPECT_EQ(editor.SearchStartFolder(), QStringLiteral("/data"));
    // A field with a path starts in its folder (Windows separators too).
    EXPECT_EQ(editor.PickerStartFolder(QStringLiteral("C:\\Games\\Race\\race.exe")), QStringLiteral("C:\\Games\\Race"));
    // A chosen file that does not exist empties the field.
    EXPECT_EQ(editor.PickerFinished(QStringLiteral("/games/none.avi")), QString());
}

TEST_F(GamesEditorTest, FolderSearchLogsEachGameAndRemembersTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates the parent folders and a file of the given size; the two game folders are built
    // alike, so only the callback's answer tells them apart.
    auto make = [](const QString& path, qint64 size) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    };
    make(dir.filePath("Games/night_drive/run.exe"), 5000001);
    make(dir.filePath("Games/night_drive/intro.avi"), 500001);
    make(dir.filePath("Games/short/run.exe"), 5000001);
    make(dir.filePath("Games/short/intro.avi"), 500001);
    QStringList asked;
    // The callback is asked once for each found video and returns a number for it; the short
    // folder gets 8 and is not added, night_drive gets 0 and is.
    const int added = editor.SearchFolder(dir.filePath("Games"), [&](const QString& video) {
        asked << video;
        return video.contains(QLatin1String("short")) ? 8 : 0; // 0: unknown, counts as 30
    });
    EXPECT_EQ(added, 1);
    EXPECT_EQ(asked.size(), 2);
    ASSERT_EQ(games.size(), 3);
    // The entry's name comes from the folder night_drive, with the underscore made a blank and the
    // first letter capitalised.
    EXPECT_EQ(games.at(2).Name, QStringLiteral("Night drive"));
    EXPECT_EQ(games.at(2).DT_Dob, kNow);
    EXPECT_EQ(games.at(2).PutEXE, dir.filePath("Games/night_drive/run.exe"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].action, 101);
    EXPECT_EQ(log[0].note, QStringLiteral("Night drive"));
    // The searched folder becomes the start folder for the next search.
    EXPECT_EQ(editor.SearchStartFolder(), dir.filePath("Games"));
}
