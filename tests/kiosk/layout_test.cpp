/*
 * Tests the kiosk's layout and media helpers: grid tile geometry, fitting a video into a tile, the
 * control bar and paging buttons, game captions, moving the mouse away from an advert, choosing
 * media files, and GamePager. GamePager keeps state. BuildFirstPage fills the slots and records
 * which ones were created; NextPage and PreviousPage then move a cursor through the games in use
 * and wrap at the end of the catalogue, and GameAt reports what a slot now shows. The tests pass
 * the same catalogue and options to every call on one pager.
 */
#include "kiosk/gamegrid.h"
#include "kiosk/idlemedia.h"
#include "kiosk/layout.h"

#include "i18n/texts.h"
#include "money/amounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo::kiosk;
using kirvo::records::AListIgri;
using kirvo::records::GameCatalogue;

TEST(GameWindowGeometry, TilesOfTheGrid)
{
    // 1000 x 800 with 2 x 2 tiles and a gap of 99.
    const QSize tile = TileSize(QSize(1000, 800), 2, 2, 99);
    // Worked: (1000 - 3 * 99) / 2 = 351.5 and (800 - 3 * 99) / 2 = 251.5 both truncate, so three
    // gaps on each axis surround two tiles.
    EXPECT_EQ(tile, QSize(351, 251));
    // TileRect takes the row and then the column, with x = gap + column * (width + gap). Column 1
    // therefore starts at 99 + 351 + 99 = 549, and row 1 at 99 + 251 + 99 = 449.
    EXPECT_EQ(TileRect(tile, 0, 0, 99), QRect(99, 99, 351, 251));
    EXPECT_EQ(TileRect(tile, 0, 1, 99), QRect(549, 99, 351, 251));
    EXPECT_EQ(TileRect(tile, 1, 0, 99), QRect(99, 449, 351, 251));
    EXPECT_EQ(TileRect(tile, 1, 1, 99), QRect(549, 449, 351, 251));
    // Truncation: 3 columns of (1000 - 4 * 30) / 3 = 293.33, 3 rows of
    // (800 - 120) / 3 = 226.67.
    EXPECT_EQ(TileSize(QSize(1000, 800), 3, 3, 30), QSize(293, 226));
    // Row and column 2: 30 + 2 * (293 + 30) = 676 and 30 + 2 * (226 + 30) = 542.
    EXPECT_EQ(TileRect(QSize(293, 226), 2, 2, 30), QRect(676, 542, 293, 226));
}

TEST(GameWindowGeometry, FitVideoRect)
{
    struct Case {
        int pw, ph, vw, vh;
        QRect expected;
    } cases[] = {
        {351, 191, 640, 480, QRect(48, 0, 255, 191)},  // the example: taller than wide
        {640, 480, 640, 480, QRect(0, 0, 640, 480)},   // exact fit
        {400, 400, 640, 480, QRect(0, 50, 400, 300)},  // wider than tall
        {1280, 960, 320, 240, QRect(0, 0, 1280, 960)}, // enlarged
        {101, 100, 100, 100, QRect(0, 0, 100, 100)},   // (101 - 100) / 2 = 0.5 rounds to 0
        {103, 100, 100, 100, QRect(2, 0, 100, 100)},   // 1.5 rounds to 2
        {300, 200, 0, 0, QRect(0, 0, 300, 200)},       // no video size yet
    };
    // The video keeps its aspect ratio, fills the tighter axis and is centred on the other.
    // Worked: 640 x 480 into 351 x 191 scales to height 191 and width 640 * 191 / 480 = 254.7,
    // which rounds to 255, so x = (351 - 255) / 2 = 48. A zero video size gives the whole panel.
    for (const Case& c : cases)
        EXPECT_EQ(FitVideoRect(c.pw, c.ph, c.vw, c.vh), c.expected)
            << c.pw << "x" << c.ph << " " << c.vw << "x" << c.vh;
}

TEST(GameWindowGeometry, ControlBarAndPagingButtons)
{
    struct Case {
        int in, out;
        bool clamped;
    } cases[] = {{50, 50, false}, {101, 101, false}, {102, 100, true}, {20, 20, false}, {19, 23, true}, {0, 23, true}};
    for (const Case& c : cases) {
        bool clamped = false;
        // Heights from 20 to 101 pass unchanged. 102 comes back as 100, and 19 or 0 come back as
        // 23; clamped is set in each of these cases.
        EXPECT_EQ(ClampControlBarHeight(c.in, &clamped), c.out) << c.in;
        EXPECT_EQ(clamped, c.clamped) << c.in;
    }
    // For a bar 1000 wide and 50 high, both buttons are 200 wide and 40 high at top 5, which
    // leaves 5 above and below. They sit 20 to either side of the centre at 500.
    const PagingButtonRects r = PagingButtons(1000, 50);
    EXPECT_EQ(r.back, QRect(280, 5, 200, 40));    // right edge 480 = 500 - 20
    EXPECT_EQ(r.forward, QRect(520, 5, 200, 40)); // starts at 500 + 20
}

// ---------------------------------------------------------------------------

namespace {

// Builds n games named G0, G1 and so on, with every index in notInUse marked as not in use, so a
// test can leave gaps in the sequence.
GameCatalogue Catalogue(int n, const QList<int>& notInUse = {})
{
    GameCatalogue c;
    for (int i = 0; i < n; ++i) {
        AListIgri g;
        g.Name = QStringLiteral("G%1").arg(i);
        g.Ispolz = !notInUse.contains(i);
        c.append(g);
    }
    return c;
}

// Reduces placements to catalogue indices so that pages compare as plain lists; slots are checked
// separately.
QList<int> Games(const QList<GamePager::Placement>& p)
{
    QList<int> out;
    for (const auto& x : p)
        out.append(x.game);
    return out;
}

// A video predicate that reports a video for every game, so no slot is left empty on the first
// page.
const auto kAllVideos = [](const AListIgri&) { return true; };

} // namespace

TEST(GamePaging, FiveGamesOnTwoByTwoWrapAround)
{
    GameCatalogue c = Catalogue(5);
    GamePager pager;
    const GamePager::Options o{2, 2, false, false};
    EXPECT_EQ(Games(pager.BuildFirstPage(c, o, kAllVideos)), (QList<int>{0, 1, 2, 3}));
    QList<GamePager::Placement> page;
    ASSERT_TRUE(pager.NextPage(c, o, false, &page));
    // After the first page the cursor goes on at game 4 and wraps to 0, filling slots 0 to 3 in
    // order. Slot 0 now shows game 4, and the next page picks up at 3.
    EXPECT_EQ(Games(page), (QList<int>{4, 0, 1, 2}));
    EXPECT_EQ(page[1].slot, 1);
    EXPECT_EQ(pager.GameAt(0), 4);
    ASSERT_TRUE(pager.NextPage(c, o, false, &page));
    EXPECT_EQ(Games(page), (QList<int>{3, 4, 0, 1}));
}

TEST(GamePaging, FourGamesOnTwoByTwoDoNotPage)
{
    GameCatalogue c = Catalogue(4);
    GamePager pager;
    const GamePager::Options o{2, 2, true, true};
    pager.BuildFirstPage(c, o, kAllVideos);
    QList<GamePager::Placement> page;
    // Four games in use fill the four slots exactly, so paging either way returns false; a game
    // that is not in use does not count toward the total.
    EXPECT_FALSE(pager.NextPage(c, o, true, &page));
    EXPECT_FALSE(pager.PreviousPage(c, o, &page));
    EXPECT_EQ(pager.GameAt(3), 3);
    // Five games of which one is not in use: still four.
    GameCatalogue d = Catalogue(5, {2});
    pager.BuildFirstPage(d, o, kAllVideos);
    EXPECT_FALSE(pager.NextPage(d, o, false, &page));
}

TEST(GamePaging, PreviousPageShowsThePageBefore)
{
    GameCatalogue c = Catalogue(10, {5});
    GamePager pager;
    const GamePager::Options o{2, 2, false, false};
    pager.BuildFirstPage(c, o, kAllVideos);
    QList<GamePager::Placement> page;
    pager.NextPage(c, o, false, &page);
    // Game 5 is not in use and is skipped, so the second page is 4, 6, 7, 8.
    EXPECT_EQ(Games(page), (QList<int>{4, 6, 7, 8}));
    ASSERT_TRUE(pager.PreviousPage(c, o, &page));
    EXPECT_EQ(Games(page), (QList<int>{0, 1, 2, 3}));
    // Before the first page: the last one, wrapping.
    ASSERT_TRUE(pager.PreviousPage(c, o, &page));
    EXPECT_EQ(Games(page), (QList<int>{6, 7, 8, 9}));
}

// With fewer games in use than two pages, "<--" still shows the page before
// the current one (5 games: ABCD, EABC, DEAB, then "<--" gives EABC).
TEST(GamePaging, PreviousPageOnSmallCataloguesGoesBack)
{
    const GamePager::Options o{2, 2, false, false};
    for (const auto& [n, notInUse] : {std::pair<int, QList<int>>{5, {}}, {6, {}}, {7, {}}, {8, {2}}, {9, {}}}) {
        SCOPED_TRACE(n);
        GameCatalogue c = Catalogue(n, notInUse);
        GamePager pager;
        // Records the first page and three forward pages; three PreviousPage calls must then give
        // pages 2, 1 and 0 in that order. In the 8-game catalogue one game is out of use, so 7 are
        // in play.
        QList<QList<int>> pages{Games(pager.BuildFirstPage(c, o, kAllVideos))};
        QList<GamePager::Placement> page;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(pager.NextPage(c, o, false, &page));
            pages << Games(page);
        }
        for (int i = 2; i >= 0; --i) {
            ASSERT_TRUE(pager.PreviousPage(c, o, &page));
            EXPECT_EQ(Games(page), pages[i]) << "back to page " << i;
        }
    }
}

TEST(GamePaging, MissingVideoLeftOutOfFirstPageButPagedLater)
{
    GameCatalogue c = Catalogue(6);
    GamePager pager;
    const GamePager::Options o{2, 2, false, false};
    const auto first = pager.BuildFirstPage(c, o, [](const AListIgri& g) { return g.Name != QLatin1String("G1"); });
    EXPECT_EQ(Games(first), (QList<int>{0, 2, 3}));
    EXPECT_EQ(first[1].slot, 2); // slot 1 stays empty
    EXPECT_FALSE(pager.SlotCreated(1));
    // Paging places games only into slots that exist: it stops at slot 1.
    QList<GamePager::Placement> page;
    ASSERT_TRUE(pager.NextPage(c, o, false, &page));
    EXPECT_EQ(Games(page), (QList<int>{4}));
    // With every slot built, the game without video is placed by paging.
    pager.MarkCreated(1);
    // A cursor of -1 makes the next page start again from game 0, as the placements 0 to 3 show.
    pager.SetPageCursor(-1);
    ASSERT_TRUE(pager.NextPage(c, o, false, &page));
    EXPECT_EQ(Games(page), (QList<int>{0, 1, 2, 3}));
}

TEST(GamePaging, RandomModeAvoidsRepeatsOnAPage)
{
    GameCatalogue c = Catalogue(8);
    GamePager pager;
    const GamePager::Options o{2, 2, true, true};
    pager.BuildFirstPage(c, o, kAllVideos);
    // A generator that repeats itself before it moves on.
    QList<int> draws = {5, 5, 5, 2, 2, 7, 1};
    // Each draw is taken mod n, and an empty list yields 0. The repeats of 5 and of 2 are not
    // placed again, so only the distinct draws 5, 2, 7 and 1 land on the page.
    pager.random = [&draws](int n) {
        const int v = draws.isEmpty() ? 0 : draws.takeFirst();
        return v % n;
    };
    QList<GamePager::Placement> page;
    ASSERT_TRUE(pager.NextPage(c, o, true, &page));
    EXPECT_EQ(Games(page), (QList<int>{5, 2, 7, 1}));
}

TEST(GameCaptions, UpperAndLower)
{
    QStringList table;
    // Every line of the table starts empty. Only the two words that the expected captions contain
    // are filled in before the table is made current.
    for (int i = 0; i < kirvo::kTextTableLines; ++i)
        table << QString();
    table[325] = QStringLiteral("секунд");
    table[1356] = QStringLiteral("или");
    kirvo::SetCurrentTextTable(table);
    AListIgri g;
    g.Name = QStringLiteral("Гонки");
    // Without Prim the upper caption is the name alone; with Prim, the name and Prim are joined by
    // a newline.
    EXPECT_EQ(UpperCaption(g), QStringLiteral("Гонки"));
    g.Prim = QStringLiteral("VR");
    EXPECT_EQ(UpperCaption(g), QStringLiteral("Гонки\nVR"));

    const QString sfx = kirvo::money::CurrencySuffix();
    const QString time = kirvo::money::FormatMoney(150) + sfx + QStringLiteral(" / 300 секунд");
    const QString game = kirvo::money::FormatMoney(200) + sfx;
    struct Case {
        int vremIgr;
        double cenaVrem, cenaIgri;
        QString expected;
    } cases[] = {
        {300, 150, 0, time},        {300, 150, 200, time + QStringLiteral("   или   ") + game},
        {0, 150, 200, game}, // no play time: only the price of game
        {300, 0.005, 0, QString()}, {0, 0, 0, QString()},
    };
    // The time price is shown with the play time in seconds, and when both prices are set the game
    // price follows after the separator. Zero play time leaves only the game price. A time price
    // of 0.005 with no game price gives an empty caption, just as all zeros do.
    for (const Case& c : cases) {
        g.VremIgr = c.vremIgr;
        g.CenaVrem = c.cenaVrem;
        g.CenaIgri = c.cenaIgri;
        EXPECT_EQ(LowerCaption(g), c.expected) << c.vremIgr << " " << c.cenaVrem << " " << c.cenaIgri;
    }
}

// ---------------------------------------------------------------------------

TEST(IdleMedia, AdvertClosesOnlyBeyondFiftyPixels)
{
    const QPoint start(500, 400);
    // The check is made per axis: 50 across and 50 down together, about 70.7 pixels in a straight
    // line, still counts as not moved away, while 51 on a single axis does.
    EXPECT_FALSE(AdvertMouseMovedAway(start, start + QPoint(40, 40)));
    EXPECT_FALSE(AdvertMouseMovedAway(start, start + QPoint(50, -50)));
    EXPECT_TRUE(AdvertMouseMovedAway(start, start + QPoint(51, 0)));
    EXPECT_TRUE(AdvertMouseMovedAway(start, start + QPoint(0, -51)));
}

TEST(IdleMedia, CountFilesAndChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* n : {"b.avi", "A.AVI", "c.mp3", "notes.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir(QStringLiteral("folder.avi")); // folders do not count
    // The pattern matches A.AVI as well as b.avi, so case is ignored, and the folder named
    // folder.avi is not counted. A trailing slash on the path is accepted, and a missing folder or
    // an empty path gives 0.
    EXPECT_EQ(CountFiles(dir.path(), QStringLiteral("*.avi")), 2);
    EXPECT_EQ(CountFiles(dir.path() + QLatin1Char('/'), QStringLiteral("*.mp3")), 1);
    EXPECT_EQ(CountFiles(dir.filePath(QStringLiteral("missing")), QStringLiteral("*.avi")), 0);
    EXPECT_EQ(CountFiles(QString(), QStringLiteral("*.avi")), 0);
    // NthFile indexes the same matches with A.AVI before b.avi and gives an empty string past the
    // end. RandomFile returns the only match when there is one and an empty string when there is
    // none.
    EXPECT_EQ(NthFile(dir.path(), QStringLiteral("*.avi"), 0), dir.filePath(QStringLiteral("A.AVI")));
    EXPECT_EQ(NthFile(dir.path(), QStringLiteral("*.avi"), 1), dir.filePath(QStringLiteral("b.avi")));
    EXPECT_TRUE(NthFile(dir.path(), QStringLiteral("*.avi"), 2).isEmpty());
    EXPECT_EQ(RandomFile(dir.path(), QStringLiteral("*.mp3")), dir.filePath(QStringLiteral("c.mp3")));
    EXPECT_TRUE(RandomFile(dir.path(), QStringLiteral("*.wav")).isEmpty());

    // A folder setting without a path is a folder of the data folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("reklama")));
    // The file only has to exist for the count below.
    QFile(dir.filePath(QStringLiteral("reklama/x.avi"))).open(QIODevice::WriteOnly);
    // A bare name is taken relative to the data folder, an absolute path is kept as it is, and an
    // empty setting gives an empty path.
    EXPECT_EQ(MediaFolder(QStringLiteral("reklama"), dir.path()), dir.filePath(QStringLiteral("reklama")));
    EXPECT_EQ(CountFiles(MediaFolder(QStringLiteral("reklama"), dir.path()), QStringLiteral("*.avi")), 1);
    EXPECT_EQ(MediaFolder(dir.path(), QStringLiteral("/elsewhere")), dir.path());
    EXPECT_TRUE(MediaFolder(QString(), dir.path()).isEmpty());
}

TEST(GamePaging, RandomPagesFromTheClockDoNotRepeatGames)
{
    GameCatalogue c = Catalogue(100);
    GamePager pager;
    const GamePager::Options o{2, 2, true, true};
    pager.BuildFirstPage(c, o, kAllVideos);
    // No random function is set here. Over 20 pages drawn from 100 games, each page must still
    // hold four different games.
    for (int page = 0; page < 20; ++page) {
        QList<GamePager::Placement> p;
        ASSERT_TRUE(pager.NextPage(c, o, true, &p));
        const QList<int> g = Games(p);
        ASSERT_EQ(g.size(), 4);
        EXPECT_EQ(QSet<int>(g.begin(), g.end()).size(), 4) << page;
    }
}
