// The photo log's controls on the administrator page, without a window.
#include "photolog/page.h"
#include "testutil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kirvo::photolog;

TEST(PhotoLogPage, ControlsFollowTheActionLogThePhotoLogAndTheTrigger)
{
    struct Case {
        bool log, photo;
        int trigger;
        bool photoLog, triggerOn, interval, camera, preview;
    };
    const Case cases[] = {
        {false, false, 0, false, false, false, false, false},
        {false, true, 1, false, false, false, false, false}, // everything off with the action log
        {true, false, 0, true, false, false, true, true},
        {true, true, 0, true, true, false, true, true},
        {true, true, 1, true, true, true, true, true},
        {true, false, 1, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        const PhotoLogPageEnabling e = PhotoLogPageState(c.log, c.photo, c.trigger);
        const auto what = ::testing::Message() << c.log << c.photo << c.trigger;
        EXPECT_EQ(e.photoLog, c.photoLog) << what;
        EXPECT_EQ(e.trigger, c.triggerOn) << what;
        EXPECT_EQ(e.intervalAndSensitivity, c.interval) << what;
        EXPECT_EQ(e.cameraFolderAndShow, c.camera) << what;
        EXPECT_EQ(e.preview, c.preview) << what;
    }
}

TEST(PhotoLogPage, ShowOpensTheOldestPhoto)
{
    QTemporaryDir dir;
    EXPECT_TRUE(PhotoToShow(dir.path()).isEmpty());
    EXPECT_TRUE(PhotoToShow(dir.filePath(QStringLiteral("missing"))).isEmpty());
    for (const char* name : {"2026_12_13__10_00_05.jpg", "2026_12_12__23_59_59.jpg", "2026_12_13__09_00_00.jpg",
                             "2026_12_13__10_00_05.jpg.save-Ab12Cd", "notes.txt"})
        ASSERT_TRUE(kirvo::test::WriteFile(dir.filePath(QString::fromLatin1(name)), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("0000_old.jpg"))); // a folder is not a photo
    EXPECT_EQ(PhotoToShow(dir.path()), dir.filePath(QStringLiteral("2026_12_12__23_59_59.jpg")));
}
