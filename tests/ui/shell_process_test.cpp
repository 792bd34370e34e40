// The program as a process: one instance at a time (two real processes), a
// lock that dies with its holder, the first show of a fresh station, and a
// station whose settings file is damaged.
#include "records/settings.h"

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

// A settings file with a large card holder register whose declared plain
// size is off (bit 6 of byte 7 of the stream): the file is kept as .unread,
// and closing the window still ends the program, every time.
TEST_F(ShellProcess, ClosingEndsTheProgramAfterADamagedSettingsFile)
{
    kirvo::records::Settings s;
    s.CardHolderList.reserve(20000);
    for (int i = 0; i < 20000; ++i) {
        kirvo::records::AListKlSkid k;
        k.FIO = QStringLiteral("Посетитель %1").arg(i);
        k.Kod = QStringLiteral("%1").arg(100000 + i);
        k.Tel = QStringLiteral("+7900%1").arg(i, 7, 10, QLatin1Char('0'));
        k.Skidka = uint8_t(i % 20);
        s.CardHolderList.append(k);
    }
    const QString folder = data.filePath(QStringLiteral("damaged"));
    QDir().mkpath(folder);
    kirvo::records::SettingsEnv env;
    env.dataFolder = folder;
    ASSERT_TRUE(kirvo::records::SaveSettings(s, env, false, false));
    const QString path = folder + QStringLiteral("/Posl.k17");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray damaged = f.readAll();
    f.close();
    damaged[7] = char(damaged[7] ^ 0x40);

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        QFile::remove(path + QStringLiteral(".unread"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        QProcess p;
        Launch(p, folder, {QStringLiteral("--exit-after-show")});
        const bool ended = p.waitForFinished(60000);
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "the program did not end after its window was closed";
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".unread")));
    }
}
