// The photo log with frames of ffmpeg-made videos fed through the camera
// interface: photos by action and by motion, their folder and names, the
// action log's hook, the free-space stop and the card holder snapshot.
#include "fulldisk.h"
#include "photolog/photolog.h"
#include "photolog/stamp.h"
#include "photolog/videofile.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "testutil.h"
#include "videos.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kirvo::photolog;
using kirvo::test::WaitUntil;

namespace {

const QString kCamera = QStringLiteral("USB 2.0 Camera");

double At(int h, int mi, int s)
{
    return kirvo::ToDayNumber(QDateTime(QDate(2026, 12, 13), QTime(h, mi, s)));
}

class PhotoLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        video_ = dir_.filePath(QStringLiteral("pattern.mkv"));
        kirvo::test::MakeTestPattern(video_, 320, 240, 3);
    }

    // The camera list with one camera that plays `video` a frame at a time.
    std::unique_ptr<VideoFileCameras> Cameras(const QString& video)
    {
        return std::make_unique<VideoFileCameras>(
            QList<VideoFileCameras::Entry>{{QStringLiteral("Other camera"), video}, {kCamera, video}},
            VideoFileFrames::Options{VideoFileFrames::Pace::Stepped, false});
    }

    PhotoLogOptions Options(const QString& dataFolder) const
    {
        PhotoLogOptions o;
        o.dataFolder = dataFolder;
        o.CheckBox_VestiLog = true;
        o.CheckBox_VestiFotoLog = true;
        o.RadioBox_FotoLog = 0;
        o.FotoLogCamera = kCamera;
        return o;
    }

    static VideoFileFrames& Video(PhotoLog& pl) { return dynamic_cast<VideoFileFrames&>(*pl.camera()); }

    static void Step(PhotoLog& pl, int frames)
    {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(Video(pl).readNext());
    }

    static QStringList Photos(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    }

    QTemporaryDir dir_;
    QString video_;
};

} // namespace

TEST_F(PhotoLogTest, PhotoOfTheCurrentFrameStampedAndNamedByItsSecond)
{
    ASSERT_FALSE(HasFatalFailure());
    auto cams = Cameras(video_);
    PhotoLog pl(*cams);
    pl.apply(Options(dir_.path()));
    ASSERT_EQ(pl.cameraIndex(), 1);
    EXPECT_EQ(pl.cameraName(), kCamera);
    Step(pl, 5);
    const QImage frame5 = pl.camera()->latestFrame().toImage();

    const QString folder = dir_.filePath(QStringLiteral("fotolog"));
    pl.TakeLogPhoto(At(5, 14, 1));
    ASSERT_TRUE(pl.waitForIdle(20000));
    const QString first = QDir(folder).filePath(QStringLiteral("2026_12_13__05_14_01.jpg"));
    QImage photo;
    ASSERT_TRUE(photo.load(first, "JPEG")) << first.toStdString();
    EXPECT_EQ(photo.size(), QSize(320, 240));
    // The stamp's white cell at 1, 1; below it the frame itself.
    EXPECT_GT(qGray(photo.pixel(1, 1)), 230);
    for (const QPoint p : {QPoint(160, 200), QPoint(300, 120), QPoint(20, 230)}) {
        const QRgb a = photo.pixel(p);
        const QRgb b = frame5.pixel(p);
        EXPECT_NEAR(qRed(a), qRed(b), 40) << p.x() << "," << p.y();
        EXPECT_NEAR(qGreen(a), qGreen(b), 40) << p.x() << "," << p.y();
        EXPECT_NEAR(qBlue(a), qBlue(b), 40) << p.x() << "," << p.y();
    }

    // A second photo within the same second replaces the first.
    const QByteArray before = kirvo::test::ReadFile(first);
    Step(pl, 10);
    pl.TakeLogPhoto(At(5, 14, 1) + 0.5 / 86400);
    ASSERT_TRUE(pl.waitForIdle(20000));
    EXPECT_EQ(Photos(folder), QStringList{QStringLiteral("2026_12_13__05_14_01.jpg")});
    EXPECT_NE(kirvo::test::ReadFile(first), before);

    // The next second is a file of its own; nothing else is left behind.
    pl.TakeLogPhoto(At(5, 14, 2));
    ASSERT_TRUE(pl.waitForIdle(20000));
    EXPECT_EQ(Photos(folder),
              (QStringList{QStringLiteral("2026_12_13__05_14_01.jpg"), QStringLiteral("2026_12_13__05_14_02.jpg")}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(PhotoLogTest, FolderSettingOfTwoCharactersOrFewerIsIgnored)
{
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        QString setting;
        QString expectedFolder;
    };
    const QString own = dir_.filePath(QStringLiteral("camera photos/desk"));
    const Case cases[] = {
        {QString(), dir_.filePath(QStringLiteral("data/fotolog"))},
        {QStringLiteral("ab"), dir_.filePath(QStringLiteral("data/fotolog"))},
        {own, own}, // created with its missing parents
    };
    int second = 0;
    for (const Case& c : cases) {
        auto cams = Cameras(video_);
        PhotoLog pl(*cams);
        PhotoLogOptions o = Options(dir_.filePath(QStringLiteral("data")));
        o.Edit_FotoLogMesto = c.setting;
        pl.apply(o);
        Step(pl, 1);
        const double t = At(6, 0, ++second);
        pl.TakeLogPhoto(t);
        ASSERT_TRUE(pl.waitForIdle(20000));
        EXPECT_TRUE(QFileInfo::exists(QDir(c.expectedFolder).filePath(PhotoFileName(t))))
            << c.setting.toStdString() << " -> " << c.expectedFolder.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("ab")));
}

TEST_F(PhotoLogTest, NoCameraOfTheStoredNameOrPhotoLogOffTakesNoPhoto)
{
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* what;
        std::function<void(PhotoLogOptions&)> change;
    };
    const Case cases[] = {
        {"unplugged camera", [](PhotoLogOptions& o) { o.FotoLogCamera = QStringLiteral("Unplugged"); }},
        {"no camera chosen", [](PhotoLogOptions& o) { o.FotoLogCamera.clear(); }},
        {"photo log off", [](PhotoLogOptions& o) { o.CheckBox_VestiFotoLog = false; }},
        {"action log off", [](PhotoLogOptions& o) { o.CheckBox_VestiLog = false; }},
    };
    for (const Case& c : cases) {
        auto cams = Cameras(video_);
        PhotoLog pl(*cams);
        PhotoLogOptions o = Options(dir_.path());
        c.change(o);
        pl.apply(o);
        EXPECT_EQ(pl.cameraIndex(), -1) << c.what;
        EXPECT_EQ(pl.camera(), nullptr) << c.what;
        pl.TakeLogPhoto(At(7, 0, 0));
        pl.motionTick();
        ASSERT_TRUE(pl.waitForIdle(20000));
        EXPECT_TRUE(Photos(dir_.filePath(QStringLiteral("fotolog"))).isEmpty()) << c.what;
        EXPECT_FALSE(pl.motionTimerActive()) << c.what;
    }
}

TEST_F(PhotoLogTest, EveryActionLogEntryTakesAPhotoOfItsTime)
{
    ASSERT_FALSE(HasFatalFailure());
    QTemporaryDir data;
    auto cams = Cameras(video_);
    double now = At(8, 30, 0);
    kirvo::records::ActionLogConfig c;
    c.dataFolder = data.path();
    c.CheckBox_VestiLog = true;
    c.photoOnAction = true;
    c.now = [&] { return now; };
    kirvo::records::SetActionLogConfig(c);
    {
        PhotoLog pl(*cams);
        pl.apply(Options(data.path()));
        pl.attachToActionLog();
        Step(pl, 3);
        kirvo::records::LogAction(93, 6, 1, QString(), QStringLiteral("Петров"));
        // A new configuration (the settings applied) keeps the photos.
        kirvo::records::SetActionLogConfig(c);
        now = At(8, 30, 5);
        kirvo::records::LogAction(5);
        // With the trigger "по движению" the entries take none.
        c.photoOnAction = false;
        kirvo::records::SetActionLogConfig(c);
        now = At(8, 30, 9);
        kirvo::records::LogAction(5);
        ASSERT_TRUE(pl.waitForIdle(20000));
        EXPECT_EQ(
            Photos(data.filePath(QStringLiteral("fotolog"))),
            (QStringList{QStringLiteral("2026_12_13__08_30_00.jpg"), QStringLiteral("2026_12_13__08_30_05.jpg")}));
    }
    // The photo log is gone: entries are written without a photo.
    c.photoOnAction = true;
    kirvo::records::SetActionLogConfig(c);
    now = At(8, 31, 0);
    kirvo::records::LogAction(5);
    EXPECT_EQ(Photos(data.filePath(QStringLiteral("fotolog"))).size(), 2);
    kirvo::records::SetActionLogConfig({});
}

TEST_F(PhotoLogTest, MotionPhotosOnlyWhenMoreThanTheSensitivityChangedWithinAPair)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString video = dir_.filePath(QStringLiteral("still-then-moving.mkv"));
    kirvo::test::MakeStillThenMoving(video, 2, 2);
    ASSERT_FALSE(HasFatalFailure());

    // The changed pixels between frames 25 and 35 (the square in two
    // places), counted on the frames themselves.
    qint64 moved = 0;
    {
        VideoFileFrames src;
        ASSERT_TRUE(src.open(video, {VideoFileFrames::Pace::Stepped, false}));
        QImage f25;
        for (int i = 1; i <= 35; ++i) {
            ASSERT_TRUE(src.readNext());
            if (i == 25)
                f25 = src.latestFrame().toImage();
        }
        moved = CountChangedPixels(f25, src.latestFrame().toImage());
        ASSERT_GT(moved, 1500);
    }

    struct Case {
        int sensitivity;
        bool photo;
    };
    const Case cases[] = {{int(moved), false}, {int(moved) - 1, true}, {1500, true}};
    for (const Case& c : cases) {
        auto cams = Cameras(video);
        QTemporaryDir data;
        double now = At(9, 0, 0);
        PhotoLog::Hooks hooks;
        hooks.now = [&] { return now; };
        PhotoLog pl(*cams, hooks);
        PhotoLogOptions o = Options(data.path());
        o.RadioBox_FotoLog = 1;
        o.SpinEdit_FotoLogTimer = 2;
        o.TrackEdit_FotoLogChustv = c.sensitivity;
        pl.apply(o);
        EXPECT_TRUE(pl.motionTimerActive());
        EXPECT_EQ(pl.motionTimerPeriod(), 1000);
        pl.stop(); // the test ticks by hand, a frame count apart
        pl.apply(o);
        QObject::disconnect(&pl, nullptr, &pl, nullptr);
        // Ticks every 10 frames (one second of video, half the interval):
        // still, still | moving, moving.
        for (int frame = 1; frame <= 35; ++frame) {
            ASSERT_TRUE(Video(pl).readNext());
            if (frame % 10 == 5) {
                now = At(9, 0, frame / 10);
                pl.motionTick();
                ASSERT_TRUE(pl.waitForIdle(20000));
            }
        }
        const QStringList photos = Photos(data.filePath(QStringLiteral("fotolog")));
        if (c.photo)
            EXPECT_EQ(photos, QStringList{QStringLiteral("2026_12_13__09_00_03.jpg")}) << c.sensitivity;
        else
            EXPECT_TRUE(photos.isEmpty()) << c.sensitivity;
    }
}

TEST_F(PhotoLogTest, MotionTimerRunsOnlyByMotionWithHalfTheInterval)
{
    ASSERT_FALSE(HasFatalFailure());
    auto cams = Cameras(video_);
    PhotoLog pl(*cams);
    PhotoLogOptions o = Options(dir_.path());
    const std::tuple<int, int, bool, int> cases[] = {// trigger, interval, runs, period
                                                     {1, 5, true, 2500},
                                                     {1, 3, true, 1500},
                                                     {1, 60, true, 30000},
                                                     {0, 5, false, 2500}};
    for (auto [trigger, interval, runs, period] : cases) {
        o.RadioBox_FotoLog = trigger;
        o.SpinEdit_FotoLogTimer = interval;
        pl.apply(o);
        EXPECT_EQ(pl.motionTimerActive(), runs) << trigger << " " << interval;
        EXPECT_EQ(pl.motionTimerPeriod(), period) << trigger << " " << interval;
    }
    pl.stop();
    EXPECT_FALSE(pl.motionTimerActive());
    EXPECT_EQ(pl.cameraIndex(), -1);
}

// The disk of the folder: with 100 MiB or less free (here a small limit on a
// 4 MB tmpfs) the photo log stops with one action log entry and goes on when
// space returns; a write that fails on a full disk leaves nothing behind.
TEST_F(PhotoLogTest, FullDiskStopsPhotosWithOneLogEntryAndSpaceBringsThemBack)
{
    ASSERT_FALSE(HasFatalFailure());
    kirvo::test::SmallDisk disk;
    QTemporaryDir logFolder;
    double now = At(10, 0, 0);
    kirvo::records::ActionLogConfig c;
    c.dataFolder = logFolder.path();
    c.CheckBox_VestiLog = true;
    c.photoOnAction = true; // the stop's own entry asks for a photo too
    c.now = [&] { return now; };
    kirvo::records::SetActionLogConfig(c);

    std::atomic<qint64> injectedFree{qint64(3) * 1024 * 1024};
    PhotoLog::Hooks hooks;
    hooks.minFreeBytes = 1024 * 1024;
    if (!disk.real()) // not root: the free space is told, not measured
        hooks.freeBytes = [&](const QString&) { return injectedFree.load(); };
    auto cams = Cameras(video_);
    PhotoLog pl(*cams, hooks);
    pl.apply(Options(disk.path()));
    pl.attachToActionLog();
    Step(pl, 2);
    const QString folder = disk.filePath(QStringLiteral("fotolog"));
    const QString filler = disk.filePath(QStringLiteral("filler"));

    auto photo = [&](int second) {
        now = At(10, 0, second);
        pl.TakeLogPhoto(now);
        EXPECT_TRUE(pl.waitForIdle(20000));
        QCoreApplication::processEvents(); // the stop's entry is written on this thread
        return QFileInfo::exists(QDir(folder).filePath(PhotoFileName(now)));
    };
    // Leaves `free` bytes free on the tmpfs.
    auto leaveFree = [&](qint64 free) {
        injectedFree = free;
        if (!disk.real())
            return;
        QFile::remove(filler);
        const qint64 avail = QStorageInfo(disk.path()).bytesAvailable();
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(0));
        const QByteArray block(64 * 1024, 'x');
        qint64 left = avail - free;
        while (left > 0) {
            const qint64 n = std::min<qint64>(left, block.size());
            ASSERT_EQ(f.write(block.constData(), n), n);
            left -= n;
        }
        f.close();
    };
    auto stops = [&] {
        const auto r = kirvo::records::ReadLogRecords(
            kirvo::test::ReadFile(QDir(logFolder.path()).filePath(QStringLiteral("log.k17"))));
        int n = 0;
        for (const auto& rec : r.records)
            n += rec.action == kStopLogAction;
        return n;
    };

    EXPECT_TRUE(photo(1));
    leaveFree(512 * 1024);
    EXPECT_FALSE(photo(2));
    EXPECT_FALSE(photo(3));
    EXPECT_FALSE(photo(4));
    EXPECT_TRUE(pl.writingStopped());
    EXPECT_EQ(stops(), 1);
    leaveFree(qint64(2) * 1024 * 1024);
    EXPECT_TRUE(photo(5));
    EXPECT_FALSE(pl.writingStopped());
    EXPECT_EQ(stops(), 1);
    // A new stop is written again.
    leaveFree(0);
    EXPECT_FALSE(photo(6));
    EXPECT_EQ(stops(), 2);
    EXPECT_EQ(Photos(folder),
              (QStringList{QStringLiteral("2026_12_13__10_00_01.jpg"), QStringLiteral("2026_12_13__10_00_05.jpg")}));

    kirvo::records::SetActionLogConfig({});
}

TEST_F(PhotoLogTest, AWriteThatFailsOnAFullDiskIsToldOnceAndLeavesTheOldPhotoWhole)
{
    ASSERT_FALSE(HasFatalFailure());
    kirvo::test::SmallDisk disk;
    std::vector<QString> notes;
    PhotoLog::Hooks hooks;
    hooks.logStop = [&](const QString& n) { notes.push_back(n); };
    hooks.minFreeBytes = -1; // the rule lets every photo through: the write itself fails
    auto cams = Cameras(video_);
    PhotoLog pl(*cams, hooks);
    pl.apply(Options(disk.path()));
    Step(pl, 2);
    const QString folder = disk.filePath(QStringLiteral("fotolog"));
    pl.TakeLogPhoto(At(11, 0, 0));
    ASSERT_TRUE(pl.waitForIdle(20000));
    const QString first = QDir(folder).filePath(QStringLiteral("2026_12_13__11_00_00.jpg"));
    const QByteArray before = kirvo::test::ReadFile(first);
    ASSERT_FALSE(before.isEmpty());

    disk.Fill();
    Step(pl, 10);
    pl.TakeLogPhoto(At(11, 0, 0)); // the same second: would replace the first
    pl.TakeLogPhoto(At(11, 0, 1));
    ASSERT_TRUE(pl.waitForIdle(20000));
    EXPECT_TRUE(WaitUntil([&] { return !notes.empty(); }, 2000));
    QCoreApplication::processEvents();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("No space left on device"))) << notes[0].toStdString();
    EXPECT_EQ(kirvo::test::ReadFile(first), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(first).fileName()});
}

TEST_F(PhotoLogTest, CardHolderSnapshotIsSavedInFotologAndItsPathReturned)
{
    ASSERT_FALSE(HasFatalFailure());
    auto cams = Cameras(video_);
    PhotoLog pl(*cams);
    PhotoLogOptions o = Options(dir_.path());
    o.Edit_FotoLogMesto = dir_.filePath(QStringLiteral("elsewhere")); // not used by the snapshot
    pl.apply(o);
    Step(pl, 4);

    QString path;
    QString error;
    bool done = false;
    pl.takeCardHolderSnapshot(pl.camera(), At(12, 0, 0), [&](const QString& p, const QString& e) {
        path = p;
        error = e;
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return done; }, 20000));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(path, dir_.filePath(QStringLiteral("fotolog/2026_12_13__12_00_00.jpg")));
    QImage img;
    ASSERT_TRUE(img.load(path, "JPEG"));
    EXPECT_EQ(img.size(), QSize(320, 240));
    // No stamp on a card holder's photo: the top left is the picture's.
    const QRgb expected = pl.camera()->latestFrame().toImage().pixel(1, 1);
    EXPECT_NEAR(qRed(img.pixel(1, 1)), qRed(expected), 40);

    // A camera that has given no picture yet: nothing is saved, and why.
    LatestFrame empty;
    done = false;
    pl.takeCardHolderSnapshot(std::shared_ptr<FrameSource>(&empty, [](FrameSource*) {}), At(12, 0, 1),
                              [&](const QString& p, const QString& e) {
                                  path = p;
                                  error = e;
                                  done = true;
                              });
    ASSERT_TRUE(WaitUntil([&] { return done; }, 20000));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(PhotoLogTest, ADiskWhoseFreeSpaceCannotBeReadIsWrittenTo)
{
    ASSERT_FALSE(HasFatalFailure());
    std::vector<QString> notes;
    PhotoLog::Hooks hooks;
    hooks.freeBytes = [](const QString&) { return qint64(-1); };
    hooks.logStop = [&](const QString& n) { notes.push_back(n); };
    auto cams = Cameras(video_);
    PhotoLog pl(*cams, hooks);
    pl.apply(Options(dir_.path()));
    Step(pl, 1);
    pl.TakeLogPhoto(At(13, 0, 0));
    ASSERT_TRUE(pl.waitForIdle(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Photos(dir_.filePath(QStringLiteral("fotolog"))),
              QStringList{QStringLiteral("2026_12_13__13_00_00.jpg")});
    EXPECT_TRUE(notes.empty());
}
