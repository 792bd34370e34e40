// Launch and supervision with real processes: a stand-in game built with the
// tests, copied under the names that choose its behaviour.
#include "kiosk/gamesession.h"

#include "i18n/dialogs.h"

#include "testutil.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace kirvo;
using namespace kirvo::kiosk;

namespace {

using kirvo::test::WaitUntil;

// Reads /proc/<pid>/stat and finds the state letter two bytes after the last ')', because the
// program name inside the parentheses may itself hold spaces or ')'. For "123 (endless-4) S", the
// ')' sits at index 14, so it looks at index 16, which is 'S', and the result is true. A file that
// cannot be opened means the process is gone and reaped. State 'Z' counts as dead, so a zombie
// that is not yet collected reads as not alive.
bool Alive(int64_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = f.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close > 0 && s.size() > close + 2 && s[close + 2] != 'Z';
}

// The process id a stand-in game wrote into its folder (0 before).
int64_t StartedPid(const QString& folder, const QString& name)
{
    QFile f(QDir(folder).filePath(name + QStringLiteral(".started")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The file holds the folder on its first line and the process id on its second. With fewer
    // than two lines, or a second line that does not parse, the result is 0, so a half-written
    // file reads as "not started yet".
    const QList<QByteArray> lines = f.readAll().split('\n');
    return lines.size() >= 2 ? lines[1].toLongLong() : 0;
}

// Returns the first line of the same .started file, which is the working folder the program
// reported. It returns an empty string while the file does not exist.
QString StartedFolder(const QString& folder, const QString& name)
{
    QFile f(QDir(folder).filePath(name + QStringLiteral(".started")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll().split('\n').value(0));
}

// Each test gets a temporary data folder with the test program copied into "games/Game One" under
// per-process names. The GameSession runs over the real LinuxProcessControl, and its hooks only
// record what they were called with into events.
class RealGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        st.DataFolder = dir.path();
        // No pay hook is set here, and with this value StartDecision goes on without one (see
        // WithoutThePaymentRoutineOnlyFreeStartsGoOn).
        st.Settings.Radio_ProizvOpl = 2;
        st.dialogs = &dialogs;
        gameFolder = dir.filePath(QStringLiteral("games/Game One"));
        ASSERT_TRUE(QDir().mkpath(gameFolder));
        // Games are ended by name too: names of their own keep tests that run
        // at the same time apart.
        for (const char* n : {"endless", "quick", "parent", "bystander", "lingering"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KIRVO_TESTGAME), QDir(gameFolder).filePath(Named(n))));
        // This copy keeps a fixed name without the pid suffix, because the "parent" program starts
        // it under that name and the tests wait for "endless-child.started".
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KIRVO_TESTGAME), QDir(gameFolder).filePath(QStringLiteral("endless-child"))));
        SessionHooks h;
        // Each hook appends a plain text event, such as "log 105 Игра quick" or "top", so the
        // tests can look for exact strings.
        h.logAction = [this](int a, const QString& n) { events << QStringLiteral("log %1 %2").arg(a).arg(n); };
        h.setStayOnTop = [this](bool on) { events << (on ? QStringLiteral("top") : QStringLiteral("normal")); };
        h.bringToFront = [this] { events << QStringLiteral("front"); };
        h.resumeTileVideos = [this] { events << QStringLiteral("resume"); };
        session = std::make_unique<GameSession>(st, procs, h);
    }
    void TearDown() override
    {
        // Nothing of the tests outlives them.
        for (int64_t pid : cleanup)
            if (pid > 0 && Alive(pid))
                ::kill(pid_t(pid), SIGKILL);
        // The session is destroyed only after the kills, so it does not outlive the processes it
        // supervises.
        session.reset();
    }

    static QString Named(const char* program)
    {
        // Appends the test process's own pid, for example "endless-4242". Copies made by two test
        // runs at once then never share a name, which matters because games are also ended by
        // name.
        return QString::fromLatin1(program) + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
    }

    // Returns a reference into st.Games, so changes made by the session, such as KolZap, are
    // visible to the test. PutEXE points at the renamed copy in gameFolder.
    records::AListIgri& AddGame(const char* program, int vremIgr)
    {
        records::AListIgri g;
        g.Name = QStringLiteral("Игра ") + QString::fromLatin1(program);
        g.Ispolz = true;
        g.PutEXE = QDir(gameFolder).filePath(Named(program));
        g.VremIgr = vremIgr;
        return st.Games.append(g);
    }

    // Starts the game and waits for its program to run.
    int64_t Launch(records::AListIgri& g, const char* program)
    {
        // StartDecision only arms the start timer. The program runs later, so the test waits up to
        // 5 s for its .started file.
        EXPECT_TRUE(session->StartDecision(g));
        const QString name = Named(program);
        EXPECT_TRUE(WaitUntil([&] { return StartedPid(gameFolder, name) != 0; }, 5000));
        const int64_t pid = StartedPid(gameFolder, name);
        // The pid goes into cleanup even when it is 0, and TearDown skips such entries.
        cleanup.append(pid);
        return pid;
    }

    QTemporaryDir dir;
    QString gameFolder;
    app::Station st;
    RecordingDialogs dialogs;
    platform::LinuxProcessControl procs;
    std::unique_ptr<GameSession> session;
    QStringList events;
    QList<int64_t> cleanup;
};

} // namespace

TEST_F(RealGameTest, StartsInItsFolderAndDeleteEndsIt)
{
    records::AListIgri& g = AddGame("endless", 0);
    const int64_t pid = Launch(g, "endless");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(QDir(StartedFolder(gameFolder, Named("endless"))).canonicalPath(), QDir(gameFolder).canonicalPath());
    EXPECT_TRUE(session->GameRunning());
    EXPECT_EQ(session->RunningProgram, Named("endless"));
    // The supervision leaves a running game alone.
    QTimer* prov = session->timer("TimerProvZapIgra");
    // The predicate is never true, so this just runs the event loop for 1.2 s and lets the
    // supervision timer check the game meanwhile.
    WaitUntil([] { return false; }, 1200);
    EXPECT_TRUE(session->GameRunning());
    EXPECT_TRUE(prov->isActive());
    // Delete.
    events.clear();
    EXPECT_GE(session->CloseRunningGame(), 1);
    EXPECT_FALSE(Alive(pid));
    EXPECT_FALSE(session->GameRunning());
    // 105 is the action number logged when a game stops. session_test shows 104 for a start.
    EXPECT_TRUE(events.contains(QStringLiteral("log 105 Игра endless")));
    EXPECT_TRUE(events.contains(QStringLiteral("top")));
    // "front" is not emitted at once. It comes later through a timer (Timer_ActivGlForm in
    // session_test), hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return events.contains(QStringLiteral("front")); }, 2000));
}

TEST_F(RealGameTest, SupervisionFinishesAGameThatEnds)
{
    records::AListIgri& g = AddGame("quick", 0);
    QElapsedTimer t;
    t.start();
    const int64_t pid = Launch(g, "quick");
    ASSERT_GT(pid, 0);
    bool finished = false;
    // Connected before waiting, because the "quick" program ends by itself and the session emits
    // gameFinished from its supervision check.
    QObject::connect(session.get(), &GameSession::gameFinished, [&] { finished = true; });
    ASSERT_TRUE(WaitUntil([&] { return finished; }, 6000));
    EXPECT_FALSE(session->GameRunning());
    EXPECT_FALSE(Alive(pid));
    EXPECT_TRUE(events.contains(QStringLiteral("log 105 Игра quick")));
    EXPECT_TRUE(WaitUntil([&] { return events.contains(QStringLiteral("front")); }, 2000));
    // 0.5 s delay, 1.5 s of play, at most a second until the check sees it.
    EXPECT_LT(t.elapsed(), 4500);
}

TEST_F(RealGameTest, ClosingTimerEndsGameAndChildButNotABystander)
{
    // VremIgr of 2 arms TimerZakrIgr with 2 × 1000 = 2000 ms, which is checked below.
    records::AListIgri& g = AddGame("parent", 2); // price of time: 2 seconds
    const int64_t pid = Launch(g, "parent");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return StartedPid(gameFolder, QStringLiteral("endless-child")) != 0; }, 5000));
    const int64_t child = StartedPid(gameFolder, QStringLiteral("endless-child"));
    cleanup.append(child);
    // A program started on the station while the game runs.
    platform::LinuxProcessControl other;
    // Started through a separate LinuxProcessControl and under a name of its own, so it is neither
    // in the game's process tree nor named like a catalogue game.
    const int64_t bystander = other.Start(QDir(gameFolder).filePath(Named("bystander")), {}, gameFolder);
    cleanup.append(bystander);
    ASSERT_GT(bystander, 0);
    ASSERT_TRUE(session->timer("TimerZakrIgr")->isActive());
    EXPECT_EQ(session->timer("TimerZakrIgr")->interval(), 2000);
    bool finished = false;
    QObject::connect(session.get(), &GameSession::gameFinished, [&] { finished = true; });
    ASSERT_TRUE(WaitUntil([&] { return finished; }, 6000));
    EXPECT_FALSE(Alive(pid));
    EXPECT_FALSE(Alive(child));
    EXPECT_TRUE(Alive(bystander));
    ::kill(pid_t(bystander), SIGKILL);
    ::waitpid(pid_t(bystander), nullptr, 0);
}

TEST_F(RealGameTest, DeleteEndsChildrenToo)
{
    records::AListIgri& g = AddGame("parent", 0);
    const int64_t pid = Launch(g, "parent");
    ASSERT_TRUE(WaitUntil([&] { return StartedPid(gameFolder, QStringLiteral("endless-child")) != 0; }, 5000));
    const int64_t child = StartedPid(gameFolder, QStringLiteral("endless-child"));
    cleanup.append(child);
    // Exactly two processes end: the parent program and the endless-child it started.
    EXPECT_EQ(session->CloseRunningGame(), 2);
    EXPECT_FALSE(Alive(pid));
    EXPECT_FALSE(Alive(child));
}

// A game ended by Delete or the closing timer is collected as soon as its
// last thread is gone, even when that is after the ending was asked for:
// no zombie of it stays behind until the next game.
TEST_F(RealGameTest, AnEndedGameLeavesNoZombie)
{
    struct Case {
        const char* what;
        int vremIgr; // play time: the closing timer ends it
    } cases[] = {{"Delete", 0}, {"closing timer", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        records::AListIgri& g = AddGame("lingering", c.vremIgr);
        const int64_t pid = Launch(g, "lingering");
        ASSERT_GT(pid, 0);
        // Removing the .started file means the next case's Launch waits for a fresh pid instead of
        // reading the one from this case.
        QFile::remove(QDir(gameFolder).filePath(Named("lingering") + QStringLiteral(".started")));
        bool finished = false;
        const QMetaObject::Connection watch
            = QObject::connect(session.get(), &GameSession::gameFinished, [&] { finished = true; });
        if (c.vremIgr == 0)
            EXPECT_GE(session->CloseRunningGame(), 1);
        ASSERT_TRUE(WaitUntil([&] { return finished; }, 6000));
        // Disconnected so that the lambda, which refers to this iteration's local finished, is not
        // called again in a later case.
        QObject::disconnect(watch);
        // /proc/<pid> stays while the process is a zombie, so only its absence shows the ended
        // game was collected. Alive would not tell these apart, since it treats 'Z' as dead.
        EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 4000))
            << "the ended game stays as a zombie of the program";
    }
}
