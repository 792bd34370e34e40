// The operator hears of record files that did not read whole or could not
// be written: once, with the reason, and in the action log.
#include "app/startup.h"
#include "fulldisk.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/actionlog.h"
#include "records/codepage.h"
#include "records/history.h"
#include "records/lzss.h"
#include "records/recordimage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "testutil.h"

using namespace kirvo;
using namespace kirvo::app;

namespace {

// Returns the texts, converted from code page 1251, of every record in the folder's log.k17 whose
// action equals action; an absent or unreadable log gives an empty list, so a count check on it
// fails instead of crashing.
QStringList LoggedNotes(const QString& folder, int action)
{
    QFile f(QDir(folder).filePath(QStringLiteral("log.k17")));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const records::LogRecord& r : records::ReadLogRecords(f.readAll()).records)
        if (r.action == action)
            out << records::FromCodePage1251(r.text);
    return out;
}

// A history whose order count is impossible (one damaged byte).
QByteArray DamagedHistory()
{
    records::History h;
    records::AListOplIIgri o;
    o.StoimItg = 300;
    h.appendOrder(o);
    QByteArray image = records::BuildHistoryImage(h, 2);
    // The order count sits after the version block and 8 + 8 + 4 further bytes; the byte is
    // changed before EncodeForFile, so the compressed stream itself is sound and only the history
    // inside it is wrong.
    const qsizetype countAt = records::kVersionBlockSize + 8 + 8 + 4;
    image[countAt + 3] = char(0x80);
    return lzss::EncodeForFile(image);
}

} // namespace

// A damaged history at start-up gives one queued notice, an .unread copy beside the file and one
// action log entry, but no dialog.
TEST(FileNotices, DamagedFilesAtStartAreToldOnceAndLogged)
{
    QTemporaryDir dir;
    ResetTextState();
    RecordingDialogs dialogs;
    records::Settings logging;
    logging.CheckBox_VestiLog = 1;
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    // Logging is switched on in the saved settings before start, so LoadAll has a log to write the
    // entry to.
    ASSERT_TRUE(records::SaveSettings(logging, env, false, false));
    ASSERT_TRUE(kirvo::test::WriteFile(dir.filePath(QStringLiteral("Istr.k17")), DamagedHistory()));

    Station st;
    st.dialogs = &dialogs;
    StationRuntime rt(st);
    rt.SetUpFolders(dir.path());
    rt.LoadAll(rt.ReadStartLanguage(nullptr, dir.filePath(QStringLiteral("none"))), nullptr);
    // take() empties the queue, which the repeat below relies on to show that nothing new is
    // queued.
    const QStringList notices = st.Notices.take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(GetTextN(68)));
    EXPECT_TRUE(notices[0].contains(QStringLiteral("Istr.k17")));
    EXPECT_TRUE(notices[0].contains(QStringLiteral("Istr.k17.unread")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Istr.k17.unread"))));
    const QStringList logged = LoggedNotes(dir.path(), 19);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("Istr.k17")));
    EXPECT_TRUE(dialogs.shown.filter(QStringLiteral("Istr.k17")).isEmpty())
        << "nothing about it is shown at start, in front of visitors";

    // Said once: the same trouble again is not queued again.
    NoteUnreadFile(st.Notices, QStringLiteral("Istr.k17"), QStringLiteral("the order history did not read whole"),
                   QString());
    EXPECT_FALSE(st.Notices.pending());
    // The action log setup and the text state are process-wide, so both are reset for the tests
    // that follow.
    records::SetActionLogConfig({});
    ResetTextState();
}

TEST(FileNotices, DamagedSettingsAndFailedSavesAreTold)
{
    test::SmallDisk disk;
    ResetTextState();
    // A hundred 0x7f bytes are no valid compressed stream, so the notice names Posl.k17 together
    // with that stream error.
    ASSERT_TRUE(kirvo::test::WriteFile(disk.filePath(QStringLiteral("Posl.k17")), QByteArray(100, '\x7f')));
    Station st;
    StationRuntime rt(st);
    rt.SetUpFolders(disk.path());
    rt.LoadAll(rt.ReadStartLanguage(nullptr, disk.filePath(QStringLiteral("none"))), nullptr);
    QStringList notices = st.Notices.take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("Posl.k17: damaged compressed stream")));
    // The defaults log: the entry goes to the station's own log.
    const QStringList logged = LoggedNotes(disk.path(), 19);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("Posl.k17")));

    // Filling the disk after a good load makes the next Save fail; its notice starts with text 66
    // and carries the system's error for the file.
    disk.Fill();
    QString error;
    EXPECT_FALSE(rt.Save(false, false, &error));
    notices = st.Notices.take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(GetTextN(66)));
    EXPECT_TRUE(notices[0].contains(QStringLiteral("Posl.k17: No space left on device"))) << notices[0].toStdString();
    records::SetActionLogConfig({});
    ResetTextState();
}
