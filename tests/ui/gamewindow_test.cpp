// The game window with real video tiles (short videos made by ffmpeg), its
// paging, a game started by a double click and ended by Delete, the
// enlarged preview and the advertising window. Screenshots of a 2 x 2 and a
// 3 x 3 grid go to <build>/screenshots/.
#include "ui/gamewindow/enlargedpreview.h"
#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/gamewindow/idleadvert.h"
#include "ui/gamewindow/idlemedia.h"
#include "ui/gamewindow/videopanel.h"

#include "app/startup.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "records/settings.h"

#include "testutil.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/screenshots.h"

#include <algorithm>
#include <functional>

using namespace kirvo;
using namespace kirvo::ui;

namespace {

using kirvo::test::WaitUntil;

bool MakeVideo(const QString& path, const QString& source, double seconds = 2)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), source + QStringLiteral("=size=640x480:rate=25"),
             QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
             QStringLiteral("-q:v"), QStringLiteral("5"), path});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(path);
}

using kirvo::test::ScreenshotFolder;

// Videos are made once for all tests.
class GameWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        const QStringList sources = {"testsrc",    "testsrc2",  "smptebars",  "rgbtestsrc",   "smptehdbars",
                                     "pal100bars", "pal75bars", "yuvtestsrc", "colorspectrum"};
        for (int i = 0; i < sources.size(); ++i) {
            const QString file = media->filePath(QStringLiteral("v%1.avi").arg(i));
            if (MakeVideo(file, sources[i]) || MakeVideo(file, QStringLiteral("testsrc")))
                videos << file;
        }
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }

    void SetUp() override
    {
        // A missing ffmpeg fails the tests: they need its videos.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            << "ffmpeg is needed to make the test videos";
        ASSERT_EQ(videos.size(), 9) << "ffmpeg did not make the test videos";
        ASSERT_TRUE(data.isValid());
        st.DataFolder = data.path();
        st.dialogs = &dialogs;
        st.Settings.Radio_ProizvOpl = 2;
        st.Settings.Check_PokSrokuUprav = 1;
        st.Settings.Spin_HeVDvt = 30;
        st.Settings.Spin_HeVDnt = 30;
        st.Settings.ButtonLabel_ItogSrokHeight = 50;
        st.Settings.Check_KolDnNew = 1;
        st.Settings.Spin_KolDnNewI = 5;
        st.Settings.Check_KolHit = 1;
        st.Settings.Check_ZapReklVideo = 0;
        st.Settings.Check_IspFonMuzk = 0;
        QStringList table;
        for (int i = 0; i < kTextTableLines; ++i)
            table << QString();
        table[325] = QStringLiteral("секунд");
        table[1356] = QStringLiteral("или");
        SetCurrentTextTable(table);
        page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet_Ad_Of"));
        page->resize(1000, 800 + 5 + 50);
    }
    void TearDown() override
    {
        mode.reset();
        delete page;
    }

    void AddGames(int n)
    {
        for (int i = 0; i < n; ++i) {
            records::AListIgri g;
            g.Ispolz = true;
            g.Name = QStringLiteral("Игра %1").arg(i + 1);
            g.Prim = i % 2 ? QStringLiteral("VR") : QString();
            g.PutVideo = videos[i % videos.size()];
            g.PutEXE = script;
            g.VremIgr = i % 3 == 2 ? 0 : 300;
            g.CenaVrem = 150;
            g.CenaIgri = i % 3 == 0 ? 0 : 200;
            g.DT_Dob = ServerNow() - (i % 2 ? 1 : 30);
            g.Hit = i % 3 == 1;
            st.Games.append(g);
        }
    }

    void Build(int columns, int rows, int gap)
    {
        st.Settings.Spin_KolVDpoGor = uint8_t(columns);
        st.Settings.Spin_KolVDpoVert = uint8_t(rows);
        st.Settings.Spin_RasOknVD = gap;
        mode = std::make_unique<GameWindowMode>(st, page);
        page->show();
        // The tile area: 1000 x 800.
        mode->window().panel()->setFixedSize(1000, 800);
        QApplication::processEvents();
        mode->Enter();
    }

    bool AllTilesPlaying(int n)
    {
        return WaitUntil(
            [&] {
                int ok = 0;
                for (GameTile* t : mode->window().Tiles())
                    ok += t->isVisible() && t->video()->framesShown() > 0 ? 1 : 0;
                return ok >= n;
            },
            15000);
    }

    static inline QTemporaryDir* media = nullptr;
    static inline QStringList videos;
    QTemporaryDir data;
    QString script;
    app::Station st;
    RecordingDialogs dialogs;
    QWidget* page = nullptr;
    std::unique_ptr<GameWindowMode> mode;
};

} // namespace

TEST_F(GameWindowTest, TwoByTwoPlaysPagesAndLoops)
{
    AddGames(5);
    Build(2, 2, 99);
    GameWindow& w = mode->window();
    ASSERT_TRUE(w.built());
    // Tiles of the geometry rule.
    ASSERT_NE(w.Tile(3), nullptr);
    EXPECT_EQ(w.Tile(0)->geometry(), QRect(99, 99, 351, 251));
    EXPECT_EQ(w.Tile(3)->geometry(), QRect(549, 449, 351, 251));
    EXPECT_EQ(w.Tile(0)->upper()->text(), QStringLiteral("Игра 1"));
    EXPECT_EQ(w.Tile(1)->upper()->text(), QStringLiteral("Игра 2\nVR"));
    EXPECT_TRUE(w.Tile(0)->lower()->text().contains(QStringLiteral("/ 300 секунд")));
    EXPECT_TRUE(w.Tile(1)->lower()->text().contains(QStringLiteral("   или   ")));
    // Badges: game 2 is new (1 day old) and a hit.
    EXPECT_FALSE(w.Tile(0)->newBadge()->isVisible());
    EXPECT_TRUE(w.Tile(1)->newBadge()->isVisible());
    EXPECT_TRUE(w.Tile(1)->hitBadge()->isVisible());
    EXPECT_EQ(w.Tile(1)->hitBadge()->geometry().right(), 350);
    ASSERT_TRUE(AllTilesPlaying(4));
    // The video fills its panel by FitVideoRect: 351 x 191 panel, 640 x 480.
    EXPECT_EQ(w.Tile(0)->video()->NativeSize(), QSize(640, 480));
    EXPECT_EQ(w.Tile(0)->video()->size(), QSize(351, 191));
    EXPECT_EQ(w.Tile(0)->video()->VideoRect(), QRect(48, 0, 255, 191));
    // The 2-second videos loop.
    const int before = w.Tile(0)->video()->framesShown();
    WaitUntil([] { return false; }, 3000);
    EXPECT_GT(w.Tile(0)->video()->framesShown(), before + 25);
    EXPECT_TRUE(w.Tile(0)->video()->playing());
    page->grab().save(ScreenshotFolder() + QStringLiteral("/gamewindow_2x2.png"));
    // Five games: the paging buttons show; "-->" wraps to the start.
    EXPECT_TRUE(w.forwardButton()->isVisible());
    EXPECT_EQ(w.forwardButton()->geometry(), QRect(520, 5, 200, 40));
    QTest::mouseClick(w.forwardButton(), Qt::LeftButton);
    EXPECT_EQ(w.pager().GameAt(0), 4);
    EXPECT_EQ(w.Tile(0)->upper()->text(), QStringLiteral("Игра 5"));
    EXPECT_EQ(w.pager().GameAt(1), 0);
    QTest::mouseClick(w.backButton(), Qt::LeftButton);
    // The control bar keeps its limits.
    w.SetControlBarHeight(150);
    EXPECT_EQ(w.controlBar()->height(), 100);
    w.SetControlBarHeight(5);
    EXPECT_EQ(st.Settings.ButtonLabel_ItogSrokHeight, 23);
}

TEST_F(GameWindowTest, FourGamesHideThePagingButtons)
{
    AddGames(4);
    Build(2, 2, 30);
    EXPECT_FALSE(mode->window().forwardButton()->isVisible());
    EXPECT_FALSE(mode->window().backButton()->isVisible());
}

TEST_F(GameWindowTest, ThreeByThreeScreenshot)
{
    AddGames(9);
    st.Settings.Check_OkontPV = 1;
    Build(3, 3, 20);
    ASSERT_TRUE(AllTilesPlaying(9));
    WaitUntil([] { return false; }, 500);
    page->grab().save(ScreenshotFolder() + QStringLiteral("/gamewindow_3x3.png"));
    EXPECT_FALSE(mode->window().forwardButton()->isVisible());
}

TEST_F(GameWindowTest, DoubleClickStartsTheGameAndDeleteEndsIt)
{
    script = data.filePath(QStringLiteral("game.sh"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho $$ > running.pid\nexec sleep 60\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AddGames(4);
    Build(2, 2, 30);
    bool front = false;
    QList<bool> onTop;
    mode->bringToFront = [&] { front = true; };
    mode->setStayOnTop = [&](bool on) { onTop << on; };
    ASSERT_TRUE(AllTilesPlaying(4));
    // A single click opens the enlarged preview only after the double-click
    // time; the event loop runs meanwhile.
    QTest::mouseClick(mode->window().Tile(3)->video(), Qt::LeftButton);
    EXPECT_EQ(mode->media().preview(), nullptr);
    ASSERT_TRUE(
        WaitUntil([&] { return mode->media().preview() != nullptr; }, QApplication::doubleClickInterval() + 2000));
    EXPECT_EQ(mode->media().preview()->tile()->upper()->text(), QStringLiteral("Игра 4\nVR"));
    mode->media().preview()->close();
    QApplication::processEvents();
    // A double click starts the game of the tile (no preview).
    QElapsedTimer t;
    t.start();
    QTest::mouseDClick(mode->window().Tile(2)->video(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(data.filePath(QStringLiteral("running.pid"))); }, 5000));
    const qint64 startMs = t.elapsed();
    std::printf("[ figures  ] double click to game process running: %lld ms (the start delay is 500 ms)\n",
                static_cast<long long>(startMs));
    EXPECT_EQ(mode->session().CurrentGame(), &st.Games.at(2));
    EXPECT_TRUE(mode->session().GameRunning());
    WaitUntil([] { return false; }, QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(mode->media().preview(), nullptr);
    EXPECT_FALSE(mode->window().Tile(0)->video()->playing()); // paused while the game runs
    EXPECT_EQ(onTop, QList<bool>{false});
    // Delete: the game ends, the tiles play again, the window comes back.
    mode->DeleteKey();
    EXPECT_FALSE(mode->session().GameRunning());
    EXPECT_EQ(onTop, (QList<bool>{false, true}));
    ASSERT_TRUE(WaitUntil([&] { return front; }, 2000));
    EXPECT_TRUE(WaitUntil([&] { return mode->window().Tile(0)->video()->playing(); }, 2000));
}

// Previews in folders named with letters outside Latin-1 play; a file that
// is no video leaves its tile black (no frame of another game) and never
// opens a message box over the grid: with warnings on the reason is written
// on the tile, with warnings off nothing is.
TEST_F(GameWindowTest, PreviewsInUnicodeFoldersPlayAndBrokenOnesStayBlackWithoutABox)
{
    const QStringList folders = {QStringLiteral("Гонки"), QStringLiteral("Café"), QStringLiteral("赛车 2")};
    for (const QString& name : folders) {
        ASSERT_TRUE(QDir(data.path()).mkpath(name));
        const QString file = data.filePath(name + QStringLiteral("/превью.avi"));
        ASSERT_TRUE(QFile::copy(videos[0], file));
        records::AListIgri g;
        g.Ispolz = true;
        g.Name = name;
        g.PutVideo = file;
        st.Games.append(g);
    }
    const QString broken = data.filePath(QStringLiteral("Гонки/битое.avi"));
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    records::AListIgri bad;
    bad.Ispolz = true;
    bad.Name = QStringLiteral("Битая");
    bad.PutVideo = broken;
    st.Games.append(bad);
    st.Settings.CheckBox_PokPedpr = 1;
    Build(2, 2, 30);
    ASSERT_TRUE(AllTilesPlaying(3));
    VideoPanel* video = mode->window().Tile(3)->video();
    ASSERT_TRUE(WaitUntil([&] { return !video->notice().isEmpty(); }, 10000));
    EXPECT_EQ(video->notice(), QStringLiteral("Не удается прорендерить файл: ") + broken);
    EXPECT_EQ(video->framesShown(), 0);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char('|')).toStdString();

    // A panel that showed a game and is given a broken file keeps nothing of
    // the game; with warnings off it stays plain black.
    st.Settings.CheckBox_PokPedpr = 0;
    VideoPanel* first = mode->window().Tile(0)->video();
    ASSERT_GT(first->framesShown(), 0);
    first->Play(broken);
    const QImage shot = first->grab().toImage();
    int lit = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            lit += qGray(shot.pixel(x, y)) > 40 ? 1 : 0;
    EXPECT_EQ(lit, 0);
    WaitUntil([] { return false; }, 1500);
    EXPECT_TRUE(first->notice().isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The rounding and the currency unit stored in the settings file are in
// effect when the first tiles are built after a start, not only after the
// settings are applied.
TEST_F(GameWindowTest, StoredRoundingAndCurrencyShowOnTheFirstTiles)
{
    records::Settings stored = st.Settings;
    stored.RadioBox_Okrug = 3; // whole units
    stored.CheckBox_Dob_DE = 1;
    stored.Edit_Dob_DES = QStringLiteral("грн");
    records::SettingsEnv env;
    env.dataFolder = data.path();
    ASSERT_TRUE(records::SaveSettings(stored, env, false, false));
    const money::MoneyOptions before = money::CurrentMoneyOptions();
    money::SetMoneyOptions({});
    {
        app::StationRuntime runtime(st);
        runtime.SetUpFolders(data.path());
        runtime.LoadAll(-1, nullptr);
    }
    AddGames(1);
    Build(2, 2, 30);
    EXPECT_EQ(mode->window().Tile(0)->lower()->text(), QStringLiteral("150 грн / 300 секунд"));
    money::SetMoneyOptions(before);
}

// The NEW badge counts a game's age on the station's clock, also when the
// database server's clock (the time stored) is far from it.
TEST_F(GameWindowTest, NewBadgeAgeIsCountedOnTheStationClock)
{
    const double local = ToDayNumber(QDateTime::currentDateTime());
    SetServerNowSource([local] { return local + 100; });
    AddGames(2);
    st.Games.at(0).DT_Dob = local - 1;  // new by the station's clock
    st.Games.at(1).DT_Dob = local - 30; // not new (5 days)
    Build(2, 2, 30);
    const bool fresh = mode->window().Tile(0)->newBadge()->isVisible();
    const bool old = mode->window().Tile(1)->newBadge()->isVisible();
    SetServerNowSource({});
    EXPECT_TRUE(fresh);
    EXPECT_FALSE(old);
}

TEST_F(GameWindowTest, AdvertClosesOnAFiftyOnePixelMove)
{
    QTemporaryDir ads;
    ASSERT_TRUE(QFile::copy(videos[0], ads.filePath(QStringLiteral("ad.avi"))));
    st.Settings.Edit_ZapReklVideoS = ads.path();
    st.Settings.Check_ZapReklVideo = 1;
    QWidget main;
    IdleMedia idle(st, &main);
    int restarted = 0;
    idle.restartIdleTimer = [&] { ++restarted; };
    QPointer<IdleAdvert> ad = idle.ShowIdleAdvert();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->video()->file().endsWith(QStringLiteral("ad.avi")));
    const QPoint start = ad->startPos();
    ad->CheckMouse(start + QPoint(40, 40));
    QApplication::processEvents();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->isVisible());
    ad->CheckMouse(start + QPoint(51, 0));
    ASSERT_TRUE(WaitUntil([&] { return ad.isNull(); }, 2000));
    EXPECT_EQ(restarted, 1);
    // An empty folder switches the option off.
    st.Settings.Edit_ZapReklVideoS = data.path();
    EXPECT_EQ(idle.ShowIdleAdvert(), nullptr);
    EXPECT_EQ(st.Settings.Check_ZapReklVideo, 0);
}

// Run by scripts/measure-gamewindow under Xvfb: CPU and memory of the game
// window playing a grid of 640 x 480 looping videos
// (KIRVO_MEASURE_GRID columns and rows, KIRVO_MEASURE_SECONDS long).
TEST_F(GameWindowTest, DISABLED_MeasureGrid)
{
    const int n = qEnvironmentVariableIntValue("KIRVO_MEASURE_GRID") > 0
        ? qEnvironmentVariableIntValue("KIRVO_MEASURE_GRID")
        : 2;
    const int seconds = qEnvironmentVariableIntValue("KIRVO_MEASURE_SECONDS") > 0
        ? qEnvironmentVariableIntValue("KIRVO_MEASURE_SECONDS")
        : 30;
    AddGames(n * n);
    Build(n, n, 30);
    page->window()->resize(1280, 800);
    ASSERT_TRUE(AllTilesPlaying(n * n));
    WaitUntil([] { return false; }, 2000);
    auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + ts.tv_nsec / 1e9;
    };
    auto rssKb = [](const char* key) {
        QFile f(QStringLiteral("/proc/self/status"));
        f.open(QIODevice::ReadOnly);
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLong();
        return 0L;
    };
    int framesBefore = 0;
    for (GameTile* t : mode->window().Tiles())
        framesBefore += t->video()->framesShown();
    const double c0 = cpu();
    QElapsedTimer wall;
    wall.start();
    WaitUntil([] { return false; }, seconds * 1000);
    const double used = cpu() - c0;
    const double elapsed = wall.elapsed() / 1000.0;
    int frames = -framesBefore;
    for (GameTile* t : mode->window().Tiles())
        frames += t->video()->framesShown();
    std::printf(
        "[ figures  ] grid %dx%d, %.1f s: CPU %.1f%% of one core, RSS %ld KiB (peak %ld KiB), %.1f frames/s per tile\n",
        n, n, elapsed, 100.0 * used / elapsed, rssKb("VmRSS:"), rssKb("VmHWM:"), frames / elapsed / (n * n));
    page->grab().save(ScreenshotFolder() + QStringLiteral("/gamewindow_measure_%1x%1.png").arg(n));
}

// Run by scripts/measure-gamewindow under Xvfb: the longest stall of the
// window's event loop while nine 2-second previews loop in a 3 x 3 grid for
// KIRVO_MEASURE_SECONDS (a 1 ms timer notes the longest gap between its
// ticks; every loop point of every tile falls in the time measured).
TEST_F(GameWindowTest, DISABLED_MeasureLoopStall)
{
    const int seconds = qEnvironmentVariableIntValue("KIRVO_MEASURE_SECONDS") > 0
        ? qEnvironmentVariableIntValue("KIRVO_MEASURE_SECONDS")
        : 20;
    AddGames(9);
    // Previews as stations have them: H.264 in MP4 at 1280 x 720, 2 s each
    // (KIRVO_MEASURE_PREVIEW_SECONDS: longer ones, for the figure without
    // loop points).
    const int previewSeconds = qEnvironmentVariableIntValue("KIRVO_MEASURE_PREVIEW_SECONDS") > 0
        ? qEnvironmentVariableIntValue("KIRVO_MEASURE_PREVIEW_SECONDS")
        : 2;
    const QString previewSize = qEnvironmentVariableIsEmpty("KIRVO_MEASURE_PREVIEW_SIZE")
        ? QStringLiteral("1280x720")
        : qEnvironmentVariable("KIRVO_MEASURE_PREVIEW_SIZE");
    QTemporaryDir own;
    const QStringList sources = {"testsrc",    "testsrc2",  "smptebars",  "rgbtestsrc", "smptehdbars",
                                 "pal100bars", "pal75bars", "yuvtestsrc", "mandelbrot"};
    for (int i = 0; i < 9; ++i) {
        const QString file = own.filePath(QStringLiteral("p%1.mp4").arg(i));
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 sources[i] + QStringLiteral("=size=%1:rate=25").arg(previewSize), QStringLiteral("-t"),
                 QString::number(previewSeconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                 QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                 QStringLiteral("yuv420p"), file});
        ASSERT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0) << sources[i].toStdString();
        st.Games.at(i).PutVideo = file;
    }
    Build(3, 3, 20);
    page->window()->resize(1280, 800);
    ASSERT_TRUE(AllTilesPlaying(9));
    WaitUntil([] { return false; }, 1000);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    int over50 = 0;
    QList<qint64> gaps;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - last;
        last = now;
        longest = std::max(longest, gap);
        over50 += gap > 50 ? 1 : 0;
        if (gap > 20)
            gaps << gap;
    });
    int framesBefore = 0;
    for (GameTile* t : mode->window().Tiles())
        framesBefore += t->video()->framesShown();
    last = clock.elapsed();
    tick.start();
    WaitUntil([] { return false; }, seconds * 1000);
    tick.stop();
    int frames = -framesBefore;
    for (GameTile* t : mode->window().Tiles())
        frames += t->video()->framesShown();
    std::sort(gaps.begin(), gaps.end(), std::greater<qint64>());
    QStringList top;
    for (int i = 0; i < std::min<qsizetype>(8, gaps.size()); ++i)
        top << QString::number(gaps[i]);
    std::printf("[ figures  ] 9 looping %d s previews, %d s: longest UI stall %lld ms, %d stalls over 50 ms "
                "(longest gaps over 20 ms: %s), %.1f frames/s per tile\n",
                previewSeconds, seconds, static_cast<long long>(longest), over50,
                qPrintable(top.join(QStringLiteral(", "))), frames / double(seconds) / 9);
    EXPECT_TRUE(mode->window().Tile(8)->video()->playing());
}
