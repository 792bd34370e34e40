// The settings file written off the window's thread: the newest state
// reaches the disk, the end of the program waits for it, a failed write
// leaves the old file whole and is reported, and a direct save is never
// overwritten by an older background write.
#include "app/settingswriter.h"
#include "app/startup.h"
#include "fulldisk.h"
#include "records/actionlog.h"
#include "records/settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::app;

namespace {

records::AListKlSkid Holder(int n)
{
    records::AListKlSkid k;
    k.DatS = 44000 + n;
    k.FIO = QStringLiteral("Holder %1").arg(n);
    k.Kod = QString::number(10000000 + n);
    k.Avans = n * 10.0;
    k.Summa = n * 2.5;
    return k;
}

records::Settings WithHolders(int count)
{
    records::Settings s;
    for (int i = 0; i < count; ++i)
        s.CardHolderList.append(Holder(i));
    return s;
}

records::Settings ReadBack(const QString& folder)
{
    records::SettingsEnv env;
    env.dataFolder = folder;
    records::Settings t;
    const records::LoadSettingsResult r = records::LoadSettings(t, env);
    EXPECT_EQ(r.state, records::SettingsFileState::Read) << r.detail.toStdString();
    return t;
}

// The stored parts of the card holder register, for comparing.
std::string Stored(const QList<records::AListKlSkid>& list)
{
    QStringList out;
    for (const records::AListKlSkid& k : list)
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(k.DatS).arg(k.FIO, k.Kod).arg(k.Avans).arg(k.Summa);
    return out.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(SettingsWriter, ManyQuickSavesEndWithTheLastStateOnDisk)
{
    QTemporaryDir dir;
    records::Settings s = WithHolders(2000);
    SettingsWriter writer;
    for (int i = 0; i < 40; ++i) {
        s.CardHolderList[i].Avans += 1;
        s.Edit_IPServer = QStringLiteral("10.0.0.%1").arg(i);
        writer.Save(dir.path(), s);
    }
    writer.Finish();
    EXPECT_GE(writer.written(), 1);
    EXPECT_LE(writer.attempts(), 40) << "a waiting copy is replaced, not written after the newer one";
    EXPECT_EQ(writer.written(), writer.attempts());
    const records::Settings t = ReadBack(dir.path());
    EXPECT_EQ(t.Edit_IPServer.toStdString(), "10.0.0.39");
    EXPECT_EQ(Stored(t.CardHolderList), Stored(s.CardHolderList));
    EXPECT_EQ(QFile::permissions(QDir(dir.path()).filePath(QStringLiteral("Posl.k17")))
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions{})
        << "the file holds passwords";
}

TEST(SettingsWriter, TheFileHoldsTheRecordAsItWasWhenSaveWasAsked)
{
    QTemporaryDir dir;
    records::Settings s = WithHolders(50);
    SettingsWriter writer;
    writer.SetWriteDelayForTesting(200);
    writer.Save(dir.path(), s);
    const std::string saved = Stored(s.CardHolderList);
    // Changed while the copy waits for its write: the copy does not change.
    s.CardHolderList[3].Avans = 12345;
    s.CardHolderList.removeLast();
    s.Edit_IPServer = QStringLiteral("changed later");
    writer.Finish();
    const records::Settings t = ReadBack(dir.path());
    EXPECT_EQ(Stored(t.CardHolderList), saved);
    EXPECT_NE(t.Edit_IPServer.toStdString(), "changed later");
}

TEST(SettingsWriter, FinishWaitsForTheWriteUnderWay)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Posl.k17"));
    records::Settings s = WithHolders(10);
    {
        SettingsWriter writer;
        writer.SetWriteDelayForTesting(300);
        writer.Save(dir.path(), s);
        writer.Finish();
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(writer.written(), 1);
    }
    QFile::remove(file);
    {
        // The end of the program without Finish: the destructor waits.
        SettingsWriter writer;
        writer.SetWriteDelayForTesting(300);
        writer.Save(dir.path(), s);
    }
    EXPECT_TRUE(QFile::exists(file));
}

TEST(SettingsWriter, AFullDiskIsReportedAndTheOldFileStaysWhole)
{
    test::SmallDisk disk;
    records::Settings old = WithHolders(20);
    records::SettingsEnv env;
    env.dataFolder = disk.path();
    ASSERT_TRUE(records::SaveSettings(old, env, false, false));

    SettingsWriter writer;
    QStringList reasons;
    QString failedPath;
    writer.failed = [&](const QString& path, const QString& reason) {
        failedPath = path;
        reasons << reason;
    };
    disk.Fill();
    records::Settings changed = WithHolders(3000);
    writer.Save(disk.path(), changed);
    // Reported later, from the owner's event loop, without anyone waiting.
    QDeadlineTimer deadline(10000);
    while (reasons.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_EQ(reasons[0].toStdString(), "No space left on device");
    EXPECT_EQ(failedPath.toStdString(), disk.filePath(QStringLiteral("Posl.k17")).toStdString());
    writer.Finish();
    EXPECT_EQ(reasons.size(), 1) << "a failure is reported once";
    EXPECT_EQ(writer.written(), 0);
    EXPECT_EQ(Stored(ReadBack(disk.path()).CardHolderList), Stored(old.CardHolderList));
}

TEST(SettingsWriter, TheRecordIsCutAsADirectSaveCutsIt)
{
    records::Settings s = WithHolders(5);
    s.FontUpper.He = 4;
    s.Edit_IPServer = QString(400, QLatin1Char('x'));
    s.CardHolderList[2].FIO = QString(300, QLatin1Char('a'));
    s.StaffList.append(records::AListAdm{0, QString(200, QLatin1Char('n')), QStringLiteral("1234"), false});
    records::Settings direct = s;
    QTemporaryDir dir;
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    ASSERT_TRUE(records::SaveSettings(direct, env, false, false));

    const QList<records::AListKlSkid> sharedBefore = s.CardHolderList;
    PrepareSettingsForSave(s);
    EXPECT_EQ(s.FontUpper.He, direct.FontUpper.He);
    EXPECT_EQ(s.Edit_IPServer, direct.Edit_IPServer);
    EXPECT_LT(s.Edit_IPServer.size(), 400);
    EXPECT_EQ(Stored(s.CardHolderList), Stored(direct.CardHolderList));
    EXPECT_EQ(s.StaffList[0].Naim, direct.StaffList[0].Naim);
    EXPECT_NE(Stored(sharedBefore), Stored(s.CardHolderList)) << "the earlier copy keeps its own data";

    // Nothing too long: the register stays shared with its copies.
    const QList<records::AListKlSkid> copy = s.CardHolderList;
    PrepareSettingsForSave(s);
    EXPECT_TRUE(copy.constData() == s.CardHolderList.constData());
}

// A direct save (applying the settings, the end of the program) waits for
// a background write still under way: the older copy cannot land after the
// newer state and replace it.
TEST(SettingsWriter, ADirectSaveIsNotOverwrittenByAnOlderBackgroundWrite)
{
    QTemporaryDir dir;
    Station st;
    StationRuntime rt(st);
    rt.SetUpFolders(dir.path());
    st.Settings.CardHolderList = WithHolders(200).CardHolderList;
    rt.BackgroundWriter().SetWriteDelayForTesting(300);

    QString error;
    ASSERT_TRUE(rt.SaveInBackground(&error)) << error.toStdString();
    st.Settings.CardHolderList[7].Avans = 777;
    st.Settings.Edit_IPServer = QStringLiteral("applied");
    ASSERT_TRUE(rt.Save(false, false, &error)) << error.toStdString();
    // Whatever the writer had left to do was done before the direct save.
    QThread::msleep(500);
    rt.FinishBackgroundSaves();
    records::Settings t = ReadBack(dir.path());
    EXPECT_EQ(t.Edit_IPServer.toStdString(), "applied");
    EXPECT_EQ(Stored(t.CardHolderList), Stored(st.Settings.CardHolderList));

    // The same at the end of the program.
    ASSERT_TRUE(rt.SaveInBackground(&error));
    st.Settings.Edit_IPServer = QStringLiteral("at the end");
    ASSERT_TRUE(rt.ShutDown({}, &error)) << error.toStdString();
    QThread::msleep(500);
    EXPECT_EQ(ReadBack(dir.path()).Edit_IPServer.toStdString(), "at the end");
}

// A failed background write reaches the station's notices and the window's
// hook, with the text a direct save gives.
TEST(SettingsWriter, ABackgroundFailureIsToldLikeADirectOne)
{
    test::SmallDisk disk;
    Station st;
    StationRuntime rt(st);
    rt.SetUpFolders(disk.path());
    QString direct;
    ASSERT_TRUE(rt.Save(false, false, &direct));
    QStringList shown;
    rt.backgroundSaveFailed = [&](const QString& e) { shown << e; };
    disk.Fill();
    st.Settings.CardHolderList = WithHolders(3000).CardHolderList;
    ASSERT_FALSE(rt.Save(false, false, &direct));
    st.Notices.take();

    QString error;
    EXPECT_TRUE(rt.SaveInBackground(&error)) << "the catalogue is written; the settings file fails later";
    QDeadlineTimer deadline(10000);
    while (shown.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].toStdString(), direct.toStdString());
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Posl.k17: No space left on device")));
    records::SetActionLogConfig({});
}
