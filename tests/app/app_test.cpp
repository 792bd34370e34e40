/*
 * Tests where the program keeps its data, how a folder path gets its trailing separator, and the
 * lock that lets only one program instance run per data folder, including a lock left by a killed
 * process.
 */
#include "app/datafolder.h"
#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kirvo::app;

// --data-dir wins in both its forms; the folder is created and a trailing slash is dropped.
// Without it a writable program folder is used, and otherwise the user's location, which also
// applies when the program folder does not exist.
TEST(DataFolder, ArgumentWinsThenProgramFolderThenUserLocation)
{
    QTemporaryDir prog, user, chosen;
    const QString sub = chosen.filePath(QStringLiteral("station"));
    EXPECT_EQ(ResolveDataFolder({"kirvo", "--data-dir", sub}, prog.path(), user.path()), QDir(sub).absolutePath());
    EXPECT_TRUE(QDir(sub).exists());
    EXPECT_EQ(ResolveDataFolder({"kirvo", "--data-dir=" + sub + "/"}, prog.path(), user.path()),
              QDir(sub).absolutePath());
    EXPECT_EQ(ResolveDataFolder({"kirvo"}, prog.path(), user.path()), QDir(prog.path()).absolutePath());

    // A program folder the user cannot write to gives the user's location.
    if (::geteuid() != 0) {
        QFile::setPermissions(prog.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(ResolveDataFolder({"kirvo"}, prog.path(), user.path()), QDir(user.path()).absolutePath());
        QFile::setPermissions(prog.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString missing = prog.filePath(QStringLiteral("gone"));
    EXPECT_EQ(ResolveDataFolder({"kirvo"}, missing, user.path()), QDir(user.path()).absolutePath());
}

TEST(DataFolder, TrailingSeparator)
{
    // An empty path stays empty, and a path already ending in either kind of separator is left
    // alone.
    EXPECT_EQ(WithTrailingBackslash(QString()), QString());
    EXPECT_EQ(WithTrailingBackslash(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(WithTrailingBackslash(QStringLiteral("/a/")), QStringLiteral("/a/"));
    EXPECT_EQ(WithTrailingBackslash(QStringLiteral("C:\\a\\")), QStringLiteral("C:\\a\\"));
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    {
        // Both holders live in the same block. The first holder's lock ends with it, after which a
        // third holder gets the lock.
        SingleInstance first(dir.path());
        ASSERT_TRUE(first.TryAcquire());
        SingleInstance second(dir.path());
        EXPECT_FALSE(second.TryAcquire());
    }
    SingleInstance third(dir.path());
    EXPECT_TRUE(third.TryAcquire());
}

TEST(SingleInstance, LockOfAKilledProcessDoesNotBlock)
{
    QTemporaryDir dir;
    SingleInstance probe(dir.path());
    // Another process takes the lock with flock(1) and is killed.
    QProcess holder;
    // flock(1) keeps the lock file locked while it runs sleep 30.
    holder.start(QStringLiteral("flock"), {probe.LockPath(), QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted(5000)) << "flock(1) not available";
    // Wait until it holds the lock.
    bool refused = false;
    // Polls up to 50 times, 50 ms apart (about 2.5 s), until the lock shows as held.
    for (int i = 0; i < 50 && !refused; ++i) {
        SingleInstance s(dir.path());
        refused = !s.TryAcquire();
        if (!refused)
            QThread::msleep(50);
    }
    ASSERT_TRUE(refused);
    holder.kill();
    holder.waitForFinished(5000);
    // The sleep child inherits the same locked file, so it is ended too before the lock can come
    // free.
    QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-f"), QStringLiteral("sleep 30")});
    SingleInstance after(dir.path());
    bool ok = false;
    // Polls again for up to 2.5 s, since the lock comes free only once both processes are gone.
    for (int i = 0; i < 50 && !ok; ++i) {
        ok = after.TryAcquire();
        if (!ok)
            QThread::msleep(50);
    }
    EXPECT_TRUE(ok);
}

TEST(SingleInstance, MessageIsFramed)
{
    // The text is padded with spaces on both sides and ends with a carriage return.
    EXPECT_EQ(AlreadyRunningMessage(), QStringLiteral("               Программа уже запущена               \r"));
}
