#include "platform/process.h"

#include "testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using kirvo::platform::FileNameOfPath;
using kirvo::platform::LinuxProcessControl;
using kirvo::platform::ProcessInfo;
using kirvo::platform::ProcessNameFrom;
using kirvo::platform::ProcessTree;

TEST(ProcessName, FromKernelNameExecutableAndArguments)
{
    struct Case {
        const char* comm;
        const char* exe;
        QStringList argv;
        const char* expected;
    } cases[] = {
        // A native program: its executable's file name, beyond 15 characters.
        {"supertuxkart-lo", "/usr/games/supertuxkart-long-name", {"supertuxkart-long-name"}, "supertuxkart-long-name"},
        {"game", "/opt/g/game (deleted)", {"./game"}, "game"},
        // A script: the interpreter runs it; the script's file name counts.
        {"start.sh", "/usr/bin/bash", {"/bin/sh", "/games/x/start.sh"}, "start.sh"},
        // A Windows program under its loader, with a long name.
        {"VeryLongGameNam",
         "/usr/lib/wine/wine64-preloader",
         {"C:\\Games\\VeryLongGameName.exe"},
         "VeryLongGameName.exe"},
        // Nothing better known: the kernel name.
        {"kworker", "", {}, "kworker"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessNameFrom(QString::fromUtf8(c.comm), QString::fromUtf8(c.exe), c.argv),
                  QString::fromUtf8(c.expected))
            << c.comm;
    EXPECT_EQ(FileNameOfPath(QStringLiteral("C:\\a\\b.exe")), QStringLiteral("b.exe"));
    EXPECT_EQ(FileNameOfPath(QStringLiteral("/a/b")), QStringLiteral("b"));
}

TEST(ProcessTree, SessionAndDescendantsButNeverThisProgram)
{
    // 1 init; 100 this program (session 90); 200 the game leader (own
    // session); 201 in its session; 300 a descendant of 201 that opened its
    // own session; 400 a process started meanwhile elsewhere; 500 a zombie
    // of the game; 600 a child of this program outside the game.
    const QList<ProcessInfo> all = {
        {1, 0, 1, false, "init", "init"},
        {90, 1, 90, false, "shell", "bash"},
        {100, 90, 90, false, "kirvo", "kirvo"},
        {200, 100, 200, false, "game", "game"},
        {201, 200, 200, false, "helper", "helper"},
        {300, 201, 300, false, "daemon", "daemon"},
        {400, 1, 400, false, "bystander", "bystander"},
        {500, 200, 200, true, "dead", "dead"},
        {600, 100, 90, false, "other", "other"},
    };
    QList<int64_t> tree = ProcessTree(all, {200}, 100);
    std::sort(tree.begin(), tree.end());
    EXPECT_EQ(tree, (QList<int64_t>{200, 201, 300}));
    // The leader gone: what it left in its session is still the game.
    QList<ProcessInfo> orphaned = all;
    orphaned.removeAt(3);
    orphaned[3].ppid = 1;
    tree = ProcessTree(orphaned, {200}, 100);
    std::sort(tree.begin(), tree.end());
    EXPECT_EQ(tree, (QList<int64_t>{201, 300}));
    // A leader id that is this program's own never takes it in.
    EXPECT_TRUE(ProcessTree(all, {100}, 100).isEmpty());
    EXPECT_TRUE(ProcessTree(all, {}, 100).isEmpty());
}

TEST(LinuxProcessControl, StartsInItsFolderInANewSessionAndTerminates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LinuxProcessControl pc;
    const int64_t pid = pc.Start(QStringLiteral("sh"),
                                 {QStringLiteral("-c"), QStringLiteral("pwd > here.txt; exec sleep 30")}, dir.path());
    ASSERT_GT(pid, 0);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(dir.filePath(QStringLiteral("here.txt"))) && t.elapsed() < 5000)
        QThread::msleep(10);
    QThread::msleep(100);
    QFile f(dir.filePath(QStringLiteral("here.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QDir(QString::fromUtf8(f.readAll().trimmed())).canonicalPath(), QDir(dir.path()).canonicalPath());

    QList<ProcessInfo> all;
    ASSERT_TRUE(pc.List(&all));
    auto it = std::find_if(all.begin(), all.end(), [pid](const ProcessInfo& p) { return p.pid == pid; });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->sid, pid);
    EXPECT_EQ(it->name, QStringLiteral("sleep"));
    EXPECT_EQ(pc.Terminate({pid}), 1);
    ASSERT_TRUE(pc.List(&all));
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [pid](const ProcessInfo& p) { return p.pid == pid; }));
    // Nothing to end; this program itself is never ended.
    EXPECT_EQ(pc.Terminate({pid}), 0);
    EXPECT_EQ(pc.Terminate({pc.OwnPid()}), 0);
    // A program that does not exist does not start.
    EXPECT_EQ(pc.Start(QStringLiteral("/nonexistent/program"), {}, dir.path()), 0);
}

namespace {

// Whether `pid` is still in the process table (a zombie included).
bool InProcessTable(int64_t pid)
{
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

// A started program that ends is collected at once, with no further call of
// the process control: one that ends by itself, and one whose last process
// was terminated (the leader then ends by itself after Terminate returned).
TEST(LinuxProcessControl, CollectsAnEndedProgramAtOnce)
{
    struct Case {
        const char* what;
        const char* script;
        bool terminateChild;
    } cases[] = {
        {"ends by itself", "exit 3", false},
        {"its child is terminated", "exec 2>/dev/null; sleep 30; exit 0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinuxProcessControl pc;
        const int64_t pid
            = pc.Start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(c.script)}, QDir::tempPath());
        ASSERT_GT(pid, 0);
        if (c.terminateChild) {
            int64_t child = 0;
            ASSERT_TRUE(kirvo::test::WaitUntil(
                [&] {
                    QList<ProcessInfo> all;
                    pc.List(&all);
                    for (const ProcessInfo& p : all)
                        if (p.ppid == pid && p.name == QStringLiteral("sleep"))
                            child = p.pid;
                    return child > 0;
                },
                5000));
            EXPECT_EQ(pc.Terminate({child}), 1);
        }
        EXPECT_TRUE(kirvo::test::WaitUntil([&] { return !InProcessTable(pid); }, 5000))
            << "the ended program stays as a zombie";
        EXPECT_EQ(pc.Uncollected(), 0);
    }
}
