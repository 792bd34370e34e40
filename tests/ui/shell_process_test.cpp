// The program as a process: one instance at a time (two real processes), a
// lock that dies with its holder, and the first show of a fresh station.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The program next to this test program in the build tree.
QString ProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/ui/kirvo"));
}

// A private runtime folder, so that the lock of these processes meets no
// other copy of the program on the machine.
class ShellProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(ProgramPath()).isExecutable()) << "the program is not built";
        ASSERT_TRUE(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void Launch(QProcess& p, const QString& dataDir, QStringList extra = {})
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.start(ProgramPath(),
                QStringList{QStringLiteral("--data-dir"), dataDir, QStringLiteral("--print-messages")} + extra);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    QTemporaryDir runtime, work, data;
    QProcessEnvironment env;
};

} // namespace

TEST_F(ShellProcess, SecondStartShowsTheMessageAndTouchesNoFile)
{
    QProcess first;
    Launch(first, data.path());
    // The first copy is up once it has read (and written) kirvo.ini.
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(data.filePath(QStringLiteral("kirvo.ini"))) && t.elapsed() < 15000)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("kirvo.ini"))));
    QThread::msleep(200);

    const QString otherData = work.filePath(QStringLiteral("second"));
    QProcess second;
    Launch(second, otherData);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("PlainMessage: Программа уже запущена"))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(otherData)) << "the second copy created its data folder";
    EXPECT_EQ(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A copy that dies without cleaning up leaves no lock behind.
    first.kill();
    first.waitForFinished(5000);
    QProcess third;
    Launch(third, data.path(), {QStringLiteral("--exit-after-show")});
    ASSERT_TRUE(third.waitForFinished(15000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(third.readAllStandardOutput()).contains(QStringLiteral("kirvo: shown")));
}

TEST_F(ShellProcess, FreshStationStartsAndSavesItsSettingsAtShutDown)
{
    const QString folder = data.filePath(QStringLiteral("station"));
    QProcess p;
    Launch(p, folder, {QStringLiteral("--exit-after-show")});
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Posl.k17")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/foto")).isDir());
}
