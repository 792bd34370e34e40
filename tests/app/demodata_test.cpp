// The demo club of scripts/run: real preview videos and stand-in games that
// open a window of their own and end by themselves.
#include "app/demodata.h"

#include "records/games.h"
#include "records/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kirvo;

namespace {

// A private virtual display for the stand-in game's window.
class PrivateDisplay {
public:
    // Takes the first display number from 140 to 199 that has neither an X socket nor a lock file,
    // starts Xvfb on it without TCP, and waits up to 100 × 50 ms for its socket. A server that
    // ends or never creates its socket is killed and the next number is tried. Returns false when
    // no number works.
    bool Start()
    {
        for (int n = 140; n < 200; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            name = QStringLiteral(":%1").arg(n);
            server.start(QStringLiteral("Xvfb"),
                         {name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!server.waitForStarted(5000))
                return false;
            for (int i = 0; i < 100; ++i) {
                if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                    return true;
                if (server.state() != QProcess::Running)
                    break;
                QThread::msleep(50);
            }
            server.kill();
            server.waitForFinished();
        }
        return false;
    }
    // Kills the server whatever Start returned.
    ~PrivateDisplay()
    {
        server.kill();
        server.waitForFinished();
    }
    QString name;
    QProcess server;
};

// Runs xdotool on the given display, waits up to 10 s and returns its trimmed standard output.
QString Xdotool(const QString& display, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(DemoData, GamesHavePreviewVideosAndStandInGamesThatEndByThemselves)
{
    // Every external tool that the demo and the window check use must be found on PATH.
    for (const char* tool : {"ffmpeg", "ffplay", "Xvfb", "xdotool"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool << " is needed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    app::DemoSize size;
    size.games = 7;
    size.media = true;
    size.standInSeconds = 6;
    QStringList steps;
    size.progress = [&](const QString& s) { steps << s; };
    QString error;
    ASSERT_TRUE(app::CreateDemoData(dir.path(), size, &error)) << error.toStdString();
    EXPECT_EQ(steps.size(), 7);

    // Every game keeps its place at load: its video exists.
    records::GameCatalogue games;
    records::GameLoadOptions o;
    o.now = 46000;
    ASSERT_EQ(records::LoadGameCatalogue(dir.path(), games, o, nullptr), records::GameLoadResult::Loaded);
    ASSERT_EQ(games.size(), 7);
    // Counts the games priced by time. At least one but not all of the 7 must be, so both kinds of
    // game are present.
    int byTime = 0;
    for (qsizetype i = 0; i < games.size(); ++i) {
        const records::AListIgri& g = games.at(i);
        SCOPED_TRACE(g.Name.toStdString());
        EXPECT_TRUE(g.Ispolz);
        // A video over 10000 bytes is taken as actually rendered rather than an empty file.
        EXPECT_GT(QFileInfo(g.PutVideo).size(), 10000);
        EXPECT_TRUE(records::IsExecutablePath(g.PutEXE));
        byTime += g.VremIgr > 0 && g.CenaVrem >= 0.01 ? 1 : 0;
    }
    EXPECT_GT(byTime, 0);
    EXPECT_LT(byTime, 7);

    // The game window at once, with its paging bar, and no payment.
    records::Settings s;
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    records::LoadSettings(s, env);
    EXPECT_EQ(s.CheckBox_PokPriv, 0);
    EXPECT_EQ(s.WorkMode, 1);
    EXPECT_EQ(s.Check_PokSrokuUprav, 1);
    EXPECT_EQ(s.Radio_ProizvOpl, 2);

    // A stand-in game opens a window with its name and ends by itself.
    PrivateDisplay display;
    ASSERT_TRUE(display.Start());
    QProcess game;
    QProcessEnvironment genv = QProcessEnvironment::systemEnvironment();
    genv.insert(QStringLiteral("DISPLAY"), display.name);
    genv.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    game.setProcessEnvironment(genv);
    game.setWorkingDirectory(QFileInfo(games.at(0).PutEXE).absolutePath());
    QElapsedTimer t;
    t.start();
    game.start(games.at(0).PutEXE, {});
    ASSERT_TRUE(game.waitForStarted(5000));
    QString window;
    // Polls every 100 ms for up to 10 s while the game runs. Window names are matched by how they
    // start, since a title may carry more text after the game name.
    while (window.isEmpty() && t.elapsed() < 10000 && game.state() == QProcess::Running) {
        // The names of the visible windows (a pattern would not match
        // letters outside ASCII).
        const QStringList names
            = Xdotool(display.name,
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("."), QStringLiteral("getwindowname"), QStringLiteral("%@")})
                  .split(QLatin1Char('\n'));
        for (const QString& n : names)
            if (n.startsWith(games.at(0).Name))
                window = n;
        if (window.isEmpty())
            QThread::msleep(100);
    }
    EXPECT_FALSE(window.isEmpty()) << "no window named " << games.at(0).Name.toStdString();
    ASSERT_TRUE(game.waitForFinished(20000));
    EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
    // The timer started before the game did, so at least 5000 ms shows the game did not end well
    // before its 6 s.
    EXPECT_GE(t.elapsed(), 5000);
}
