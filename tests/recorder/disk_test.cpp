// The disk rule of the recorder on a small tmpfs (4 MB; as root the test
// mounts it, otherwise the free space is worked out from what the folder
// holds): no recording starts on a full disk, a running one is stopped
// properly when the disk fills, one action-log entry for it, and the next
// game records again once there is room.
#include "recorder/probe.h"
#include "recorder/recorder.h"

#include "fulldisk.h"
#include "testutil.h"
#include "xscreen.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>
#include <ostream>

using namespace kirvo;
using namespace kirvo::recorder;
using kirvo::test::WaitUntil;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

constexpr qint64 kDiskSize = 4 * 1024 * 1024;

struct LogLine {
    int action;
    QString note;
};

class RecorderDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecorderHooks h;
        h.logAction = [this](int a, const QString& n) { log.append({a, n}); };
        if (!disk.real()) {
            // No tmpfs without root: the same disk, counted.
            h.freeBytes = [this](const QString&) {
                qint64 used = 0;
                for (QDirIterator it(disk.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                     it.hasNext();) {
                    it.next();
                    used += it.fileInfo().size();
                }
                return kDiskSize - used;
            };
        }
        rec = std::make_unique<ScreenRecorder>(h);
        QObject::connect(rec.get(), &ScreenRecorder::finished, [this](const QString&, EndedBy how, const QString& m) {
            endings.append(how);
            messages.append(m);
        });
    }

    // Leaves about `bytes` free on the disk.
    void LeaveFree(qint64 bytes)
    {
        QFile f(disk.filePath(QStringLiteral(".filler")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const qint64 used = kDiskSize - bytes;
        ASSERT_TRUE(f.resize(0));
        const QByteArray block(64 * 1024, 'x');
        for (qint64 n = 0; n + block.size() <= used; n += block.size())
            ASSERT_EQ(f.write(block), block.size());
        f.close();
        if (disk.real()) {
            // The tmpfs counts its own blocks: trim to the free space asked.
            const qint64 free = FreeBytesAt(disk.path());
            ASSERT_GE(free, 0);
            if (free < bytes) {
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.resize(std::max<qint64>(0, f.size() - (bytes - free))));
            }
        }
    }

    test::SmallDisk disk;
    std::unique_ptr<ScreenRecorder> rec;
    QList<LogLine> log;
    QList<EndedBy> endings;
    QStringList messages;
};

QString Listening(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("listening-ffmpeg"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nhead -c 1 > /dev/null\nexit 0\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST_F(RecorderDisk, NoStartOnAFullDiskLoggedOnceUntilThereIsRoomAgain)
{
    QTemporaryDir tools;
    RecordingSetup setup;
    setup.options = records::Settings{}.Recorder;
    setup.ffmpeg = Listening(tools.path());
    rec->Configure(setup);
    rec->minFreeBytes = 1024 * 1024;
    const QString folder = disk.filePath(QStringLiteral("video"));

    LeaveFree(512 * 1024);
    EXPECT_FALSE(rec->Start(folder + QStringLiteral("/2025_02_03__14_05_09.avi")));
    EXPECT_FALSE(rec->IsRecording());
    ASSERT_EQ(log.size(), 1);
    // "Сохранение данных", the reason as the note.
    EXPECT_EQ(log[0].action, 19);
    EXPECT_TRUE(log[0].note.contains(folder)) << log[0].note.toStdString();
    EXPECT_FALSE(rec->LastError().isEmpty());
    // The next games: still no room, still the one entry.
    EXPECT_FALSE(rec->Start(folder + QStringLiteral("/2025_02_03__14_15_00.avi")));
    EXPECT_FALSE(rec->Start(folder + QStringLiteral("/2025_02_03__14_25_00.avi")));
    EXPECT_EQ(log.size(), 1);

    // Room again: the next game records.
    LeaveFree(3 * 1024 * 1024);
    ASSERT_TRUE(rec->Start(folder + QStringLiteral("/2025_02_03__14_35_00.avi"))) << rec->LastError().toStdString();
    rec->Stop();
    ASSERT_TRUE(WaitUntil([&] { return !endings.isEmpty(); }, 5000));
    EXPECT_EQ(endings[0], EndedBy::Quit);
    EXPECT_EQ(log.size(), 1);

    // Full again: one more entry.
    LeaveFree(100 * 1024);
    EXPECT_FALSE(rec->Start(folder + QStringLiteral("/2025_02_03__14_45_00.avi")));
    EXPECT_FALSE(rec->Start(folder + QStringLiteral("/2025_02_03__14_55_00.avi")));
    EXPECT_EQ(log.size(), 2);
}

// A real recording fills the disk: it is stopped while there is still room to
// finish the file, and the file is a complete AVI.
TEST_F(RecorderDisk, ARunningRecordingStopsProperlyWhenTheDiskFills)
{
    const QString missing = test::MissingProgram({"ffmpeg", "ffprobe"});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    test::XScreen x;
    QString why;
    ASSERT_TRUE(x.Start(320, 240, &why)) << why.toStdString();
    ASSERT_TRUE(x.StartMotion(&why)) << why.toStdString();

    RecordingSetup setup = SetupFromSettings(records::Settings{}.Recorder);
    setup.display = x.display();
    // Uncompressed frames (300 KB each, 5 a second) fill the disk quickly.
    setup.options.FSelectedCompressor = -1;
    for (qsizetype i = 0; i < setup.codecs.size(); ++i)
        if (setup.codecs[i].name == QLatin1String("rawvideo"))
            setup.options.FSelectedCompressor = int(i);
    ASSERT_GE(setup.options.FSelectedCompressor, 0);
    setup.options.FmspFRecord = 200;
    setup.options.FPlaybackFPS = 5;
    rec->Configure(setup);
    rec->minFreeBytes = 2 * 1024 * 1024;
    rec->diskCheckMs = 100;

    const QString file = disk.filePath(QStringLiteral("video/2025_02_03__14_05_09.avi"));
    ASSERT_TRUE(rec->Start(file)) << rec->LastError().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !endings.isEmpty(); }, 20000)) << "the recording was not stopped";
    EXPECT_EQ(endings[0], EndedBy::Quit) << messages.value(0).toStdString();
    EXPECT_FALSE(rec->IsRecording());
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].action, kLogRecordingDiskFull);

    const test::VideoInfo v = test::Probe(file);
    EXPECT_TRUE(v.ok) << v.decodeErrors.toStdString();
    EXPECT_EQ(v.codec, QStringLiteral("rawvideo"));
    EXPECT_EQ(v.width, 320);
    EXPECT_GE(v.frames, 2);

    // The next game finds the disk still full: no start, no second entry.
    EXPECT_FALSE(rec->Start(disk.filePath(QStringLiteral("video/2025_02_03__14_15_00.avi"))));
    EXPECT_EQ(log.size(), 1);
    // The video is taken away: the next game records again.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(rec->Start(disk.filePath(QStringLiteral("video/2025_02_03__14_25_00.avi"))));
    rec->Stop();
    ASSERT_TRUE(WaitUntil([&] { return endings.size() == 2; }, 15000));
    EXPECT_EQ(endings[1], EndedBy::Quit);
}
