// The record files under trouble: a full disk, damaged files whose copy
// cannot be kept, leftovers of interrupted writes, damaged images that must
// not be taken as whole.
#include "fulldisk.h"
#include "records/actionlog.h"
#include "records/games.h"
#include "records/history.h"
#include "records/lzss.h"
#include "records/recordfile.h"
#include "records/recordimage.h"
#include "records/settings.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::records;
using kirvo::test::SmallDisk;

namespace {

// Files in `folder` other than the filler and the ones named.
QStringList OtherFiles(const QString& folder, const QStringList& expected)
{
    QStringList out;
    // Hidden entries are listed too, so a dot-named temporary left by a failed save still shows
    // up; the filler is dropped by its name.
    for (const QString& e : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (e != QLatin1String(".filler") && !expected.contains(e))
            out << e;
    return out;
}

// A small club: the name, 12 card holders and 3 staff (about 1 KB on disk).
Settings SmallClub()
{
    Settings s;
    s.Edit_Name_Zavd = QStringLiteral("VR Арена");
    // The 12 holders get IDs 1 to 12 and codes 100200 to 100211.
    for (int i = 0; i < 12; ++i) {
        AListKlSkid k;
        k.ID = i + 1;
        k.FIO = QStringLiteral("Клиент %1").arg(i);
        k.Kod = QString::number(100200 + i);
        s.CardHolderList.append(k);
    }
    for (int i = 0; i < 3; ++i) {
        AListAdm a;
        a.ID = i + 1;
        a.Naim = QStringLiteral("Оператор %1").arg(i);
        s.StaffList.append(a);
    }
    return s;
}

// Every game is marked in use, with the same price and time; only the number in the name and path
// differs.
GameCatalogue SomeGames(int n)
{
    GameCatalogue c;
    for (int i = 0; i < n; ++i) {
        AListIgri g;
        g.Ispolz = true;
        g.Name = QStringLiteral("Game %1").arg(i);
        g.PutEXE = QStringLiteral("/opt/games/g%1/run").arg(i);
        g.CenaVrem = 150;
        g.VremIgr = 600;
        c.append(std::move(g));
    }
    return c;
}

void AddOrders(History& h, int n)
{
    // IDs and NChet both run from 1. DT_Opl steps by 0.01, so each order has its own time. The
    // game name cycles through seven names, so order 9 (i = 8) names "Game 1".
    for (int i = 0; i < n; ++i) {
        AListOplIIgri o;
        o.ID = i + 1;
        o.NChet = i + 1;
        o.DT_Opl = 45500 + i * 0.01;
        o.Stoim = o.StoimItg = o.Nalich = 150;
        AListKIgri l;
        l.NameIgri = QStringLiteral("Game %1").arg(i % 7);
        l.Kol = 1;
        l.Stoim = 150;
        o.PLKIgri.push_back(l);
        h.appendOrder(std::move(o));
    }
}

} // namespace

// On a full disk every save fails with the system's reason and leaves the
// old file whole, whatever its size; no temporary file stays behind.
TEST(FullDisk, SavesFailWithTheReasonAndKeepTheOldFiles)
{
    SmallDisk disk;
    // An empty path means the small disk could not be set up, and nothing after this would test a
    // full disk.
    ASSERT_FALSE(disk.path().isEmpty());
    SettingsEnv env;
    env.dataFolder = disk.path();

    Settings club = SmallClub();
    QString error;
    // All three saves must first succeed on a disk with room, so the later failures come from the
    // full disk alone.
    ASSERT_TRUE(SaveSettings(club, env, false, false, &error)) << error.toStdString();
    GameCatalogue games = SomeGames(5);
    ASSERT_EQ(SaveGameCatalogue(disk.path(), games, nullptr), GameSaveResult::Written);
    History history;
    AddOrders(history, 40);
    HistoryOptions ho;
    // The number passed is one more than the order count: 41 here after 40 orders, and 42 below
    // after one more.
    ASSERT_EQ(SaveHistory(disk.path(), ho, history, 41), HistorySaveResult::Written);

    const QStringList names = {QStringLiteral("Posl.k17"), QStringLiteral("Igri.k17"), QStringLiteral("Istr.k17")};
    QList<QByteArray> before;
    for (const QString& n : names) {
        // The old bytes of each file are kept so that after the failed saves the files can be
        // compared byte for byte.
        before << kirvo::test::ReadFile(disk.filePath(n));
        ASSERT_FALSE(before.back().isEmpty()) << n.toStdString();
        // The message ties the case to small files, so each file must stay below 16 KB for the
        // test to cover it.
        EXPECT_LT(before.back().size(), 16 * 1024) << "small files are the ones that were lost";
    }

    // Each save below carries a change: a new name, an extra game or an extra order. Its data
    // therefore differs from what is on disk.
    disk.Fill();
    club.Edit_Name_Zavd = QStringLiteral("Changed");
    error.clear();
    EXPECT_FALSE(SaveSettings(club, env, false, false, &error));
    // "No space left on device" is the C library's text for ENOSPC. The error must pass on the
    // system's reason, not only report a failure.
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();

    games.append(AListIgri{});
    QString gamesError;
    EXPECT_EQ(SaveGameCatalogue(disk.path(), games, nullptr, &gamesError), GameSaveResult::Failed);
    EXPECT_TRUE(gamesError.contains(QStringLiteral("No space left on device"))) << gamesError.toStdString();

    AddOrders(history, 1);
    QString historyError;
    EXPECT_EQ(SaveHistory(disk.path(), ho, history, 42, &historyError), HistorySaveResult::Failed);
    EXPECT_TRUE(historyError.contains(QStringLiteral("No space left on device"))) << historyError.toStdString();

    // The old files must be unchanged after all three failures, and no temporary or partial file
    // may remain beside them.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(kirvo::test::ReadFile(disk.filePath(names[i])), before[i]) << names[i].toStdString();
    EXPECT_EQ(OtherFiles(disk.path(), names), QStringList());

    // With room again the same saves go through.
    disk.Free();
    // The same changed club now saves. Loading it back shows the new name and all 12 holders, so
    // the write was complete.
    EXPECT_TRUE(SaveSettings(club, env, false, false, &error)) << error.toStdString();
    Settings back;
    ASSERT_EQ(LoadSettings(back, env).state, SettingsFileState::Read);
    EXPECT_EQ(back.Edit_Name_Zavd, QStringLiteral("Changed"));
    EXPECT_EQ(back.CardHolderList.size(), 12);
}

// The written file keeps the old file's permissions (the settings file is
// its owner's only) and a new file gets the usual ones.
TEST(AtomicWrite, KeepsPermissionsAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Posl.k17"));
    ASSERT_TRUE(WriteFileAtomic(path, "one"));
    // The file is made readable and writable by its owner only. The next atomic write must carry
    // these bits over to the new file.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(WriteFileAtomic(path, "two"));
    EXPECT_EQ(kirvo::test::ReadFile(path), QByteArray("two"));
    const auto others
        = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // No group or other bit may appear on the rewritten file.
    EXPECT_FALSE(QFileInfo(path).permissions() & others);
    // In a fresh folder Igri.k17 does not exist, so the right side of the || runs and creates it.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Igri.k17"))).exists()
                || WriteFileAtomic(dir.filePath(QStringLiteral("Igri.k17")), "new"));
    // A newly created file is expected to be readable by others.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Igri.k17"))).permissions() & QFileDevice::ReadOther);
    // entryList sorts by name, so the list must hold exactly the two targets, Igri before Posl,
    // with no temporary left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Igri.k17"), QStringLiteral("Posl.k17")}));

    QString error;
    // The parent folder is missing, so the write fails and the error carries the ENOENT text.
    EXPECT_FALSE(WriteFileAtomic(dir.filePath(QStringLiteral("no/such/Posl.k17")), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No such file or directory"))) << error.toStdString();
}

// A damaged settings file whose copy cannot be made (no room) is not
// replaced by the defaults; once there is room, the copy is made first.
TEST(FullDisk, DamagedSettingsAreNotReplacedWithoutACopy)
{
    SmallDisk disk;
    SettingsEnv env;
    env.dataFolder = disk.path();
    Settings big;
    // With 2000 holders the file is far larger than the small club's. Cutting it in half leaves a
    // file that cannot be read whole.
    for (int i = 0; i < 2000; ++i) {
        AListKlSkid k;
        k.ID = i + 1;
        k.FIO = QStringLiteral("Держатель карты %1").arg(i);
        k.Kod = QString::number(5000000 + i);
        big.CardHolderList.append(k);
    }
    ASSERT_TRUE(SaveSettings(big, env, false, false));
    const QString path = disk.filePath(QStringLiteral("Posl.k17"));
    QByteArray damaged = kirvo::test::ReadFile(path);
    damaged.truncate(damaged.size() / 2);
    ASSERT_TRUE(kirvo::test::WriteFile(path, damaged));

    disk.Fill();
    Settings s;
    // The file is reported damaged. The copy error explains why no .unread copy exists, and the
    // path stays marked as held damaged.
    const LoadSettingsResult r = LoadSettings(s, env);
    EXPECT_EQ(r.state, SettingsFileState::Damaged);
    EXPECT_TRUE(r.copyError.contains(QStringLiteral("No space left on device"))) << r.copyError.toStdString();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".unread")));
    EXPECT_TRUE(IsHeldDamaged(path));

    QString error;
    // The save is refused while the damaged file has no copy. The error names the copy it could
    // not make, and the damaged bytes stay in place.
    EXPECT_FALSE(SaveSettings(s, env, false, false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Posl.k17.unread"))) << error.toStdString();
    EXPECT_EQ(kirvo::test::ReadFile(path), damaged);

    disk.Free();
    // With room again, the save first keeps the damaged bytes as Posl.k17.unread and then clears
    // the held mark.
    EXPECT_TRUE(SaveSettings(s, env, false, false, &error)) << error.toStdString();
    EXPECT_EQ(kirvo::test::ReadFile(path + QStringLiteral(".unread")), damaged);
    EXPECT_FALSE(IsHeldDamaged(path));
}

TEST(Leftovers, OnlyCopiesOfInterruptedWritesAreRemoved)
{
    QTemporaryDir dir;
    // Each leftover is a record file name followed by a six-character suffix of letters and
    // digits. The suffix comes either directly, after ".save-", or after ".unread.".
    const QStringList leftovers = {QStringLiteral("Posl.k17.aB3dE9"), QStringLiteral("Istr.k17.save-Xy12Zq"),
                                   QStringLiteral("log.k17.save-000000"), QStringLiteral("Igri.k17.unread.Qw3Er5")};
    // These must stay. Igri.k17.save-1 has too short a suffix, notes.k17.aB3dE9 has a
    // six-character suffix after notes.k17, which is not a record file, and Istr.k17.ab-d_f holds
    // '-' and '_'. The rest are a record file, its .unread copy and a .backup.
    const QStringList kept
        = {QStringLiteral("Posl.k17"),        QStringLiteral("Posl.k17.unread"),  QStringLiteral("Istr.k17.backup"),
           QStringLiteral("Igri.k17.save-1"), QStringLiteral("notes.k17.aB3dE9"), QStringLiteral("Istr.k17.ab-d_f")};
    for (const QString& n : leftovers + kept)
        ASSERT_TRUE(kirvo::test::WriteFile(dir.filePath(n), "x"));
    QStringList removed = RemoveWriteLeftovers(dir.path(), RecordFileNames());
    // Neither the removal order nor the listing order is relied on, so both lists are sorted
    // before comparing.
    removed.sort();
    QStringList expected = leftovers;
    expected.sort();
    EXPECT_EQ(removed, expected);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList keptSorted = kept;
    keptSorted.sort();
    EXPECT_EQ(left, keptSorted);
}

// An impossible count, a cut image or bytes after the end make the file
// unreadable: it is kept aside and the caller is told why.
TEST(HistoryDamage, ImpossibleCountsAndTrailingBytesAreDamage)
{
    History h;
    AddOrders(h, 300);
    const QByteArray image = BuildHistoryImage(h, 301);
    // This is the offset of the 32-bit order count: past the version block and 20 further bytes.
    const qsizetype countAt = kVersionBlockSize + 8 + 8 + 4;
    auto withCount = [&](int32_t c) {
        QByteArray b = image;
        // The count is written low byte first. For -2 the bytes are FE FF FF FF.
        for (int i = 0; i < 4; ++i)
            b[countAt + i] = char(uint32_t(c) >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        QByteArray image;
        bool unread;
        size_t orders;
    };
    const Case cases[] = {
        {"whole", image, false, 300},
        {"count -2", withCount(-2), true, 0},
        {"count -2^31", withCount(INT32_MIN), true, 0},
        {"bytes after the end byte", image + QByteArray("\x06\x00\x01", 3), true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Istr.k17"));
        // The image is compressed as the record files are on disk, so the damage is checked
        // through the normal load path.
        ASSERT_TRUE(kirvo::test::WriteFile(path, lzss::EncodeForFile(c.image)));
        History loaded;
        int32_t number = 1;
        UnreadFile unread;
        // The loader must report the damage through the UnreadFile value and also leave the
        // .unread copy beside the file.
        LoadHistory(dir.path(), HistoryOptions{}, loaded, number, 45500, &unread);
        EXPECT_EQ(unread.unread, c.unread);
        EXPECT_EQ(QFile::exists(path + QStringLiteral(".unread")), c.unread);
        EXPECT_EQ(loaded.OrderHistory.size(), c.orders);
    }
}

TEST(GamesDamage, VersionFieldIsSkippedByItsLengthAndLeftoverBytesAreDamage)
{
    GameCatalogue three = SomeGames(3);
    const QByteArray image = BuildGameImage(three);
    // S = 7: one more byte in the version field before the reserved value.
    QByteArray longer = image;
    // The first byte is the version field's length S. The comment gives 7 as one more than usual,
    // and the zero inserted at index 7 is that extra byte. The loader must skip the field by its
    // length rather than by a fixed size.
    longer[0] = 7;
    longer.insert(7, '\0');
    QByteArray countMinusOne = image;
    // Bytes 11 to 14 are set to FF, a count of -1, while the three games still follow. The loader
    // expects no games, and those extra bytes count as damage.
    for (int i = 0; i < 4; ++i)
        countMinusOne[11 + i] = char(0xFF);
    QByteArray flipped = image;
    // Flipping bit 0x40 of the byte 40 from the end changes a character in the last game's note
    // without breaking the layout.
    flipped[flipped.size() - 40] = char(flipped[flipped.size() - 40] ^ 0x40);
    History noHistory;
    QByteArray otherVersion = image;
    // Changing one byte of the version text gives WrongVersion. Such a file is not copied aside as
    // unread.
    otherVersion[6] = 'b';
    struct Case {
        const char* what;
        QByteArray image;
        GameLoadResult result;
        bool unread;
        qsizetype games;
    };
    const Case cases[] = {
        {"as written", image, GameLoadResult::Loaded, false, 3},
        {"version field of 7", longer, GameLoadResult::Loaded, false, 3},
        {"count -1 with games after it", countMinusOne, GameLoadResult::Loaded, true, 0},
        {"another record file's content", BuildHistoryImage(noHistory, 5), GameLoadResult::Loaded, true, 0},
        {"other version", otherVersion, GameLoadResult::WrongVersion, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Igri.k17"));
        ASSERT_TRUE(kirvo::test::WriteFile(path, lzss::EncodeForFile(c.image)));
        GameCatalogue loaded;
        UnreadFile unread;
        GameLoadOptions o;
        // This answers true for every path, so the outcome rests on the file's bytes alone.
        o.fileExists = [](const QString&) { return true; };
        EXPECT_EQ(LoadGameCatalogue(dir.path(), loaded, o, nullptr, &unread), c.result);
        EXPECT_EQ(unread.unread, c.unread);
        EXPECT_EQ(loaded.size(), c.games);
        // The file stays in place, and its .unread copy must match it byte for byte.
        if (c.unread)
            EXPECT_EQ(kirvo::test::ReadFile(path + QStringLiteral(".unread")), kirvo::test::ReadFile(path));
    }
    // A flipped bit in the last game's note changes it, but the catalogue
    // still reads whole.
    GameCatalogue loaded;
    EXPECT_TRUE(ReadGameImage(flipped, loaded));
}

// ---------------------------------------------------------------------------
// The action log.

namespace {

struct Entry {
    double time;
    int32_t action;
    QByteArray text;
};

std::vector<Entry> SampleEntries(int n, quint32 seed)
{
    // A fixed seed makes the sample the same on every run.
    QRandomGenerator rnd(seed);
    std::vector<Entry> out;
    for (int i = 0; i < n; ++i) {
        // Texts are 0 to 39 bytes of printable ASCII (32 to 126). Actions run from 1 to 105, and
        // times step by 0.001.
        QByteArray text(int(rnd.bounded(40)), Qt::Uninitialized);
        for (char& ch : text)
            ch = char(' ' + rnd.bounded(95));
        out.push_back({45500 + i * 0.001, int32_t(1 + rnd.bounded(105)), text});
    }
    return out;
}

// The file, and where each entry starts and ends.
QByteArray LogOf(const std::vector<Entry>& entries, std::vector<std::pair<qsizetype, qsizetype>>& spans)
{
    QByteArray b;
    for (const Entry& e : entries) {
        // Spans are half-open. Entry k covers [first, second), which the intactness check below
        // relies on.
        const qsizetype from = b.size();
        b += LogRecordBytes(e.time, e.action, e.text);
        spans.push_back({from, b.size()});
    }
    return b;
}

bool Found(const LogReadResult& r, const Entry& e)
{
    // Times are compared exactly. The read value must be the same double that was written.
    for (const LogRecord& rec : r.records)
        if (rec.time == e.time && rec.action == e.action && rec.text == e.text)
            return true;
    return false;
}

} // namespace

// Whatever the damage, every entry whose bytes are intact is read.
TEST(ActionLogDamage, EveryIntactEntryIsRead)
{
    const std::vector<Entry> entries = SampleEntries(200, 7);
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    const QByteArray log = LogOf(entries, spans);
    QRandomGenerator rnd(11);

    struct Damage {
        QString what;
        qsizetype from, to; // damaged byte range
        QByteArray bytes;
    };
    std::vector<Damage> damages;
    // The first, second, middle, late and last entries are damaged, so edges of the file are
    // covered.
    for (int k : {0, 1, 57, 120, 198, 199}) {
        // A bad length in entry k, small and large.
        for (int32_t n : {0, 3, 200, 257, -1, 100000}) {
            QByteArray b = log;
            for (int i = 0; i < 4; ++i)
                b[spans[k].first + 12 + i] = char(uint32_t(n) >> (8 * i));
            damages.push_back(
                {QStringLiteral("entry %1 length %2").arg(k).arg(n), spans[k].first + 12, spans[k].first + 16, b});
        }
    }
    for (int i = 0; i < 300; ++i) {
        // One flipped bit anywhere.
        QByteArray b = log;
        // bounded() excludes its upper limit, so the flipped byte always lies inside the log.
        const qsizetype at = rnd.bounded(int(log.size()));
        b[at] = char(b[at] ^ (1 << rnd.bounded(8)));
        damages.push_back({QStringLiteral("bit at %1").arg(at), at, at + 1, b});
    }
    for (int i = 0; i < 60; ++i) {
        // A zeroed block of 64 or 512 bytes.
        QByteArray b = log;
        const qsizetype len = i % 2 ? 64 : 512;
        // The start is kept below size minus len, so the zeroed block always fits inside the log.
        const qsizetype at = rnd.bounded(int(log.size() - len));
        for (qsizetype j = at; j < at + len; ++j)
            b[j] = 0;
        damages.push_back({QStringLiteral("zeros at %1").arg(at), at, at + len, b});
    }

    int lostIntact = 0;
    for (const Damage& d : damages) {
        const LogReadResult r = ReadLogRecords(d.bytes);
        for (size_t k = 0; k < entries.size(); ++k) {
            // An entry is intact when its span ends at or before the damage or starts at or after
            // its end.
            const bool intact = spans[k].second <= d.from || spans[k].first >= d.to;
            if (intact && !Found(r, entries[k])) {
                ++lostIntact;
                ADD_FAILURE() << d.what.toStdString() << ": intact entry " << k << " lost";
            }
        }
        // The test stops after more than five losses, so one bad reader does not flood the output.
        if (lostIntact > 5)
            break;
    }
}

// An entry cut short by a full disk or a kill, then more entries appended
// by later runs: the appended entries are read and survive the retention.
TEST(ActionLogDamage, EntriesAfterACutOneAreKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.k17"));
    const std::vector<Entry> entries = SampleEntries(30, 3);
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    const QByteArray log = LogOf(entries, spans);
    const QByteArray cut = LogRecordBytes(45500.5, 104, QByteArray(" - a game with a long name"));

    // The reader alone finds what was appended after a cut entry.
    for (qsizetype keep : {qsizetype(3), qsizetype(16), qsizetype(20)}) {
        SCOPED_TRACE(keep);
        // Two entries with empty texts are appended after the cut one. All 30 earlier and both
        // later entries must be read, and the log flagged as damaged.
        const QByteArray appended = LogRecordBytes(45501, 1, "") + LogRecordBytes(45501.1, 2, "");
        const LogReadResult r = ReadLogRecords(log + cut.left(keep) + appended);
        EXPECT_EQ(r.records.size(), entries.size() + 2);
        EXPECT_TRUE(r.damaged);
    }

    // Appending through LogAction cuts the file back first (a copy kept).
    ASSERT_TRUE(kirvo::test::WriteFile(path, log + cut.left(20)));
    ActionLogConfig c;
    c.dataFolder = dir.path();
    c.CheckBox_VestiLog = true;
    double t = 45502;
    // Each call advances the clock by 0.001 from 45502, above every earlier time, so each new
    // entry gets its own time.
    c.now = [&t] { return t += 0.001; };
    SetActionLogConfig(c);
    for (int i = 0; i < 3; ++i)
        LogAction(1);
    // The empty config is restored so that later tests log nothing through this one's folder.
    SetActionLogConfig({});
    const LogReadResult r = ReadLogRecords(kirvo::test::ReadFile(path));
    // The 30 old and 3 new entries read clean, so the cut part was removed before appending. The
    // copy holds the file as it was before.
    EXPECT_EQ(r.records.size(), entries.size() + 3);
    EXPECT_FALSE(r.damaged);
    EXPECT_EQ(kirvo::test::ReadFile(path + QStringLiteral(".unread")), log + cut.left(20));

    // 45000 lies below every entry's time here, and all 33 entries are expected to be kept.
    const LogRetentionResult ret = PruneLogFile(dir.path(), 45000);
    EXPECT_FALSE(ret.failed);
    EXPECT_EQ(ret.kept, qsizetype(entries.size() + 3));
}

// Retention never drops intact entries after damage, and keeps the damaged
// log aside before rewriting it; without room for that copy it leaves the
// log alone.
TEST(ActionLogDamage, RetentionKeepsADamagedLogAside)
{
    const std::vector<Entry> entries = SampleEntries(100, 5);
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    QByteArray log = LogOf(entries, spans);
    // The length bytes of entry 10 are set to EE EE EE EE, a large negative value as a signed
    // 32-bit number.
    for (int i = 0; i < 4; ++i)
        log[spans[10].first + 12 + i] = char(0xEE); // entry 10's length

    {
        QTemporaryDir dir;
        ASSERT_TRUE(kirvo::test::WriteFile(dir.filePath(QStringLiteral("log.k17")), log));
        const LogRetentionResult r = PruneLogFile(dir.path(), 0);
        EXPECT_TRUE(r.damaged);
        // Only the damaged entry 10 is dropped. The damaged bytes go to log.k17.unread, and the
        // rewritten log reads clean.
        EXPECT_EQ(r.kept, 99);
        EXPECT_EQ(kirvo::test::ReadFile(dir.filePath(QStringLiteral("log.k17.unread"))), log);
        EXPECT_FALSE(ReadLogRecords(kirvo::test::ReadFile(dir.filePath(QStringLiteral("log.k17")))).damaged);
    }
    {
        SmallDisk disk;
        // Without a tmpfs that really fills there is no full disk to test, so the case is skipped.
        if (!disk.real())
            GTEST_SKIP() << "needs root for a tmpfs that really fills";
        ASSERT_TRUE(kirvo::test::WriteFile(disk.filePath(QStringLiteral("log.k17")), log));
        disk.Fill();
        const LogRetentionResult r = PruneLogFile(disk.path(), 0);
        // Retention fails when no copy can be made, and the damaged log stays as it was.
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(kirvo::test::ReadFile(disk.filePath(QStringLiteral("log.k17"))), log);
    }
}

// A full disk during an append leaves no part of the entry behind.
TEST(ActionLogDamage, AFailedAppendLeavesNoCutEntry)
{
    SmallDisk disk;
    if (!disk.real())
        GTEST_SKIP() << "needs root for a tmpfs that really fills";
    const QString path = disk.filePath(QStringLiteral("log.k17"));
    // The log ends 50 bytes before the end of a memory page, so on a full
    // tmpfs a 117-byte entry is written in part.
    QByteArray log;
    int count = 0;
    // 217-byte entries (200 text bytes plus 17) are added while one more such entry and a 17-byte
    // one still fit in 4046. That gives 18 entries, 3906 bytes.
    while (log.size() + 217 + 17 <= 4046) {
        log += LogRecordBytes(45500 + count * 0.001, 101, QByteArray(200, 'a'));
        ++count;
    }
    // 4046 - 3906 - 17 = 123 'b's make a 140-byte entry. This brings the log to exactly 4046 bytes
    // with 19 entries.
    log += LogRecordBytes(45500.5, 101, QByteArray(int(4046 - log.size() - 17), 'b'));
    ++count;
    ASSERT_EQ(log.size(), 4046);
    ASSERT_TRUE(kirvo::test::WriteFile(path, log));
    disk.Fill();
    // A 100-byte text makes a 117-byte entry. On the full tmpfs only the 50 bytes left in the page
    // could be written, and the append must leave none of them.
    EXPECT_FALSE(AppendLogRecord(path, 45600, 104, QByteArray(100, 'x')));
    EXPECT_EQ(kirvo::test::ReadFile(path), log);
    disk.Free();
    EXPECT_TRUE(AppendLogRecord(path, 45600, 104, "after"));
    const LogReadResult r = ReadLogRecords(kirvo::test::ReadFile(path));
    // With room again, one append adds exactly one entry to the 19, and no cut entry stands
    // between them.
    EXPECT_EQ(r.records.size(), size_t(count + 1));
    EXPECT_FALSE(r.damaged);
}

TEST(ActionLogDamage, WhatIsNotALog)
{
    // The good log's last entry has text, so cutting 3 bytes leaves a partial entry rather than
    // nothing.
    const QByteArray good = LogRecordBytes(45500, 1, "") + LogRecordBytes(45500.1, 104, " - Game");
    QByteArray randomBytes(4000, Qt::Uninitialized);
    QRandomGenerator rnd(1);
    for (char& ch : randomBytes)
        ch = char(rnd.bounded(256));
    Settings s;
    struct Case {
        const char* what;
        QByteArray bytes;
        bool notALog;
    };
    const Case cases[] = {
        {"a log", good, false},
        {"a log cut short", good.left(good.size() - 3), false},
        {"an empty file", QByteArray(), false},
        {"random bytes", randomBytes, true},
        {"a text", QByteArray("Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n").repeated(20), true},
        {"a compressed record file", lzss::EncodeForFile(EncodeSettingsImage(s)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A cut or empty log still counts as a log. Random bytes, plain text and a compressed
        // settings file do not.
        EXPECT_EQ(ReadLogRecords(c.bytes).notALog, c.notALog);
    }
}
