/*
 * Checks the action log against its binary file layout: each entry is a 16-byte head (the time as
 * a double, the action, then a count n at offset 12) followed by n bytes, a length byte and
 * Windows-1251 text. A fixture points the process-wide log configuration at a temporary folder
 * with a fixed clock, so LogAction appends there and ReadLogRecords reads it back; TearDown clears
 * the configuration. Other tests build files with LogRecordBytes and run PruneLogFile and
 * RunLogRetention on them, and cover photo clean-up, the code page and a JSON dump that packs back
 * to the same bytes.
 */
#include "records/actionlog.h"

#include "records/codepage.h"
#include "records/datetime.h"
#include "records/recordjson.h"
#include "testutil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::records;
using kirvo::test::hex;

namespace {

// A fixed clock in day numbers; every entry written through the fixture carries exactly this time,
// so tests can compare it with EXPECT_EQ.
constexpr double kNow = 45500.5;

// Concatenates records of action 101; a three-letter text makes a 20-byte record (16 head, 1
// length byte, 3 text), which the damaged-file offsets count on.
QByteArray Records(const std::vector<std::pair<double, const char*>>& entries)
{
    QByteArray b;
    for (const auto& [t, text] : entries)
        b += LogRecordBytes(t, 101, QByteArray(text));
    return b;
}

// Texts of the records that read whole, in file order; a damaged tail adds nothing.
std::vector<std::string> Texts(const QByteArray& file)
{
    std::vector<std::string> out;
    for (const LogRecord& r : ReadLogRecords(file).records)
        out.push_back(r.text.toStdString());
    return out;
}

class ActionLogTest : public ::testing::Test {
protected:
    // The configuration is global, so each test starts from logging on in its own temporary folder
    // with the fixed clock.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ActionLogConfig c;
        c.dataFolder = dir.path();
        c.CheckBox_VestiLog = true;
        c.now = [] { return kNow; };
        SetActionLogConfig(c);
    }
    // Resetting to an empty configuration keeps later tests from writing into a folder that is
    // deleted with the fixture.
    void TearDown() override { SetActionLogConfig({}); }
    QString log() const { return dir.filePath(QString::fromLatin1(kLogFileName)); }
    QString tmp() const { return dir.filePath(QString::fromLatin1(kLogLeftoverName)); }
    // Changes one part of the configuration and keeps the rest, since SetActionLogConfig replaces
    // all of it.
    void Configure(const std::function<void(ActionLogConfig&)>& change)
    {
        ActionLogConfig c = CurrentActionLogConfig();
        change(c);
        SetActionLogConfig(c);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ActionLogTest, ProgramStartIsSeventeenBytes)
{
    LogAction(1);
    const QByteArray b = kirvo::test::ReadFile(log());
    ASSERT_EQ(b.size(), 17);
    EXPECT_EQ(hex(b), hex(LogRecordBytes(kNow, 1, {})));
    // After the time: action 1 as a little-endian int32, then n = 1 and a length byte of 0, as an
    // empty text still takes its length byte.
    EXPECT_EQ(hex(b.mid(8)), "01 00 00 00 01 00 00 00 00");
    double t;
    std::memcpy(&t, b.constData(), 8);
    EXPECT_EQ(t, kNow);

    // Entries are appended, oldest first.
    LogAction(104, 0, 0, QStringLiteral("Гонки"));
    const LogReadResult r = ReadLogRecords(kirvo::test::ReadFile(log()));
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[1].action, 104);
    // The stored bytes are Windows-1251, hence the conversion before comparing.
    EXPECT_EQ(FromCodePage1251(r.records[1].text), QStringLiteral(" - Гонки"));
    EXPECT_FALSE(r.damaged);
}

TEST(ActionLogText, ContextAndNote)
{
    struct Case {
        int32_t table;
        const char* context;
        const char* note;
        const char* text;
    };
    // A context counts only with a non-zero table; a non-empty note gets " - " before it when
    // there is no table or the context is not empty, and a table with an empty context gives the
    // note alone.
    const Case cases[] = {
        {12, "Клуб", "", "Клуб"},     // 20: the establishment alone
        {0, "", "Гонки", " - Гонки"}, // 104: a game
        {0, "", "", ""},              // 1: nothing
        {0, "ignored", "", ""},       // no table: no context
        {3, "Иванов - 0001", "", "Иванов - 0001"},
        {11, "01.02.2024", "1 500,00", "01.02.2024 - 1 500,00"},
        {15, "", "note", "note"}, // a table without a context text
        {15, "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogText(c.table, QString::fromUtf8(c.context), QString::fromUtf8(c.note)), QString::fromUtf8(c.text))
            << c.table << " " << c.context << " " << c.note;
    EXPECT_EQ(LogContextCardHolder(QStringLiteral("Иванов"), QStringLiteral("0001")), QStringLiteral("Иванов - 0001"));
    // A day number is shown as a dd.MM.yyyy date.
    EXPECT_EQ(LogContextCashDay(45352), QStringLiteral("01.03.2024"));
}

TEST_F(ActionLogTest, EntryTwentyStoresTheNameAlone)
{
    // Action 20 with table 12 stores the context alone, with neither record id nor separator.
    LogAction(20, 12, 5, QString(), QStringLiteral("Клуб"));
    const LogReadResult r = ReadLogRecords(kirvo::test::ReadFile(log()));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(hex(r.records[0].text), "CA EB F3 E1"); // "Клуб" in Windows-1251
}

TEST_F(ActionLogTest, LoggingOffWritesOnlyTheSwitchOff)
{
    // With logging off, actions 1 and 5 leave no file at all, while action 3 below is still
    // written.
    Configure([](ActionLogConfig& c) { c.CheckBox_VestiLog = false; });
    LogAction(1);
    LogAction(5);
    EXPECT_FALSE(QFile::exists(log()));
    LogAction(3);
    const LogReadResult r = ReadLogRecords(kirvo::test::ReadFile(log()));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].action, 3);
}

TEST_F(ActionLogTest, LongNotesAreCutTo255Bytes)
{
    LogAction(71, 0, 0, QString(300, QChar(u'Ж')));
    const QByteArray b = kirvo::test::ReadFile(log());
    // The 300-character note becomes " - " plus 300 bytes, cut to 255; n at offset 12 is then 256
    // (length byte included) and the length byte 255, so 16 + 256 bytes in all.
    ASSERT_EQ(b.size(), 16 + 256);
    EXPECT_EQ(hex(b.mid(12, 5)), "00 01 00 00 FF");
    const LogReadResult r = ReadLogRecords(b);
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].text.size(), 255);
    EXPECT_EQ(r.records[0].text.left(4), QByteArray(" - \xC6", 4));
}

TEST_F(ActionLogTest, ServerModeSendsTheWholeEntryAndWritesNoFile)
{
    std::vector<LogEntry> sent;
    Configure([&](ActionLogConfig& c) {
        // In mode 2 the entry goes to the server hook with its table, id and the whole
        // 300-character note, uncut, and no file is written.
        c.DbMode = 2;
        c.serverInsert = [&](const LogEntry& e) { sent.push_back(e); };
    });
    const QString note(300, QLatin1Char('n'));
    LogAction(65, 15, 812, note);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].time, kNow);
    EXPECT_EQ(sent[0].action, 65);
    EXPECT_EQ(sent[0].table, 15);
    EXPECT_EQ(sent[0].recordId, 812);
    EXPECT_EQ(sent[0].note, note);
    EXPECT_FALSE(QFile::exists(log()));

    // A failing insert loses the entry and nothing else.
    Configure([](ActionLogConfig& c) { c.serverInsert = [](const LogEntry&) { throw 1; }; });
    // The throwing hook must not let the exception out of LogAction; the test fails here if it
    // does.
    LogAction(1);
}

TEST_F(ActionLogTest, PhotoByActionOnlyWhileLogging)
{
    std::vector<double> photos;
    Configure([&](ActionLogConfig& c) {
        c.photoOnAction = true;
        c.takePhoto = [&](double t) { photos.push_back(t); };
    });
    // The photo hook gets the entry's own time.
    LogAction(93, 6, 1, QString(), QStringLiteral("Петров"));
    EXPECT_EQ(photos, std::vector<double>{kNow});
    Configure([](ActionLogConfig& c) { c.CheckBox_VestiLog = false; });
    // Action 3 is still logged with logging off, yet no photo follows it.
    LogAction(3);
    EXPECT_EQ(photos.size(), 1u);
}

TEST_F(ActionLogTest, UnwritableLogLosesTheEntryQuietly)
{
    Configure([&](ActionLogConfig& c) { c.dataFolder = dir.filePath("no/such/folder"); });
    // A missing folder is not created and the entry is dropped without an error reaching the
    // caller.
    LogAction(1);
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder/log.k17")));
}

TEST(ActionLogFile, ReadingStopsAtADamagedRecord)
{
    const QByteArray two = Records({{1.0, "one"}, {2.0, "two"}});
    struct Case {
        const char* what;
        QByteArray bytes;
        size_t records;
        bool damaged;
    };
    QByteArray badN = two;
    // The second record starts at byte 20 and its n sits 12 bytes in; setting its two low bytes to
    // 1 gives 257, one more than a 255-byte text plus its length byte allows.
    badN[16 + 4 + 12] = char(0x01); // second record: n = 257
    badN[16 + 4 + 13] = char(0x01);
    QByteArray zeroN = two;
    // n = 0 leaves no room even for the length byte.
    zeroN[16 + 4 + 12] = 0;
    const Case cases[] = {
        {"whole", two, 2, false},
        {"empty", QByteArray(), 0, false},
        {"cut inside the text", two.left(two.size() - 1), 1, true},
        {"cut inside the head", two.left(16 + 4 + 10), 1, true},
        {"n too large", badN, 1, true},
        {"n of 0", zeroN, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LogReadResult r = ReadLogRecords(c.bytes);
        EXPECT_EQ(r.records.size(), c.records);
        EXPECT_EQ(r.damaged, c.damaged);
        // end is where reading stopped: after the last whole record, 20 bytes each.
        EXPECT_EQ(r.end, qsizetype(20 * c.records));
    }

    // A length byte that disagrees with n: the text is what both allow and
    // the record is kept whole for the tool.
    QByteArray odd = LogRecordBytes(1.0, 5, "abc");
    // Length byte 9 against n = 4: the text is the 3 bytes both allow, and packing the record
    // gives back the odd byte unchanged.
    odd[16] = char(9);
    const LogReadResult r = ReadLogRecords(odd);
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].text, QByteArray("abc"));
    EXPECT_EQ(LogRecordBytes(r.records[0]), odd);
}

TEST_F(ActionLogTest, RetentionKeepsTheCutOffMomentAndEqualEntries)
{
    const double now = 45500.5;
    const QByteArray start
        = Records({{now - 31, "old"}, {now - 30, "cut-off"}, {now - 1, "twin"}, {now - 1, "twin"}, {now, "new"}});
    ASSERT_TRUE(kirvo::test::WriteFile(log(), start));
    const LogRetentionResult res = PruneLogFile(dir.path(), now - 30);
    EXPECT_FALSE(res.failed);
    EXPECT_EQ(res.kept, 4);
    EXPECT_EQ(res.removed, 1);
    EXPECT_EQ(Texts(kirvo::test::ReadFile(log())), (std::vector<std::string>{"cut-off", "twin", "twin", "new"}));
    EXPECT_FALSE(QFile::exists(tmp()));
    // The rewrite leaves only the log itself in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("log.k17")});
}

TEST_F(ActionLogTest, RetentionWithNothingToDropLeavesTheFile)
{
    const QByteArray start = Records({{kNow - 1, "a"}, {kNow, "b"}});
    ASSERT_TRUE(kirvo::test::WriteFile(log(), start));
    const QDateTime before = QFileInfo(log()).lastModified();
    const LogRetentionResult res = PruneLogFile(dir.path(), kNow - 30);
    EXPECT_EQ(res.kept, 2);
    EXPECT_EQ(kirvo::test::ReadFile(log()), start);
    // Nothing to drop means no rewrite, as the unchanged modification time shows.
    EXPECT_EQ(QFileInfo(log()).lastModified(), before);

    // A damaged tail is dropped by the copy.
    ASSERT_TRUE(kirvo::test::WriteFile(log(), start + QByteArray("\x01\x02\x03", 3)));
    // A damaged tail does make the file be rewritten, keeping only the whole records.
    PruneLogFile(dir.path(), kNow - 30);
    EXPECT_EQ(kirvo::test::ReadFile(log()), start);
}

TEST_F(ActionLogTest, LeftoverTmpLosesNothing)
{
    struct Case {
        const char* what;
        QByteArray tmp;
        QByteArray log; // null: no log.k17
        std::vector<std::string> after;
    };
    const double t = kNow;
    // Each case starts with a leftover from an earlier prune: its records older than the cut-off
    // are dropped, the rest go in front of the current log, and records already at the log's start
    // are not taken twice, whether the copy stopped part way or had finished.
    const Case cases[] = {
        {"older records go in front",
         Records({{t - 5, "o1"}, {t - 4, "o2"}}),
         Records({{t - 1, "n1"}}),
         {"o1", "o2", "n1"}},
        {"no current log", Records({{t - 5, "o1"}}), QByteArray(), {"o1"}},
        {"an interrupted copy is not doubled",
         Records({{t - 90, "gone"}, {t - 5, "o1"}, {t - 4, "o2"}, {t - 3, "o3"}}),
         Records({{t - 5, "o1"}, {t - 4, "o2"}, {t - 1, "n1"}}),
         {"o1", "o2", "o3", "n1"}},
        {"a finished copy is not doubled",
         Records({{t - 90, "gone"}, {t - 5, "o1"}}),
         Records({{t - 5, "o1"}, {t - 1, "n1"}}),
         {"o1", "n1"}},
        {"a merge whose tmp was not removed",
         Records({{t - 5, "o1"}, {t - 4, "o2"}}),
         Records({{t - 5, "o1"}, {t - 4, "o2"}, {t - 1, "n1"}}),
         {"o1", "o2", "n1"}},
        {"old records in both", Records({{t - 90, "gone"}}), Records({{t - 80, "gone too"}, {t, "now"}}), {"now"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's log so that a null log here means no file.
        QFile::remove(log());
        ASSERT_TRUE(kirvo::test::WriteFile(tmp(), c.tmp));
        if (!c.log.isNull())
            ASSERT_TRUE(kirvo::test::WriteFile(log(), c.log));
        const LogRetentionResult res = PruneLogFile(dir.path(), t - 30);
        EXPECT_TRUE(res.leftoverMerged);
        EXPECT_FALSE(res.failed);
        EXPECT_EQ(Texts(kirvo::test::ReadFile(log())), c.after);
        EXPECT_FALSE(QFile::exists(tmp()));
    }
}

TEST_F(ActionLogTest, StartUpRetentionByMode)
{
    ASSERT_TRUE(kirvo::test::WriteFile(log(), Records({{kNow - 31, "old"}, {kNow, "new"}})));
    LogRetentionOptions o;
    o.dataFolder = dir.path();
    o.days = 30;
    o.now = kNow;
    o.serverNow = kNow + 0.25;
    std::vector<std::pair<double, int>> serverCalls;
    o.serverRetention = [&](double t, int d) { serverCalls.emplace_back(t, d); };

    // Mode 2 runs only the server hook, with the server's clock and the day count, and the file
    // keeps both records.
    o.DbMode = 2; // the file is left to itself
    RunLogRetention(o);
    EXPECT_EQ(serverCalls, (std::vector<std::pair<double, int>>{{kNow + 0.25, 30}}));
    EXPECT_EQ(Texts(kirvo::test::ReadFile(log())).size(), 2u);

    // Mode 0 prunes the file by the local clock and leaves the server hook alone.
    o.DbMode = 0;
    const LogRetentionResult res = RunLogRetention(o);
    EXPECT_EQ(serverCalls.size(), 1u);
    EXPECT_EQ(res.removed, 1);
    EXPECT_EQ(Texts(kirvo::test::ReadFile(log())), std::vector<std::string>{"new"});
}

TEST_F(ActionLogTest, PhotoLogRetention)
{
    const QString photos = dir.filePath("fotolog");
    QDir().mkpath(photos);
    const QDateTime now = QDateTime(QDate(2024, 5, 20), QTime(12, 0));
    // Writes a photo of the given size and sets its modification time that many days before now.
    auto photo = [&](const char* name, int daysOld, int size) {
        const QString p = QDir(photos).filePath(QString::fromLatin1(name));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'j'));
        f.flush();
        f.setFileTime(now.addDays(-daysOld), QFileDevice::FileModificationTime);
    };
    photo("old.jpg", 31, 100);
    photo("OLD2.JPG", 40, 100);
    photo("recent.jpg", 29, 100);
    photo("tiny.jpg", 1, 9);
    photo("ten.jpg", 1, 10);
    photo("old.png", 90, 100);

    LogRetentionOptions o;
    o.dataFolder = dir.path();
    o.days = 30;
    o.now = ToDayNumber(now);
    o.CheckBox_VestiLog = true;
    o.CheckBox_VestiFotoLog = false;
    // Photo clean-up runs only with the photo log switched on.
    EXPECT_EQ(RunLogRetention(o).photosDeleted, 0);
    o.CheckBox_VestiFotoLog = true;
    o.Edit_FotoLogMesto = QStringLiteral("ab"); // too short: the default folder
    // Three go: the 31- and 40-day-old pictures, the upper-case extension counting as .jpg, and
    // the 9-byte file; the PNG, the 29-day picture and the 10-byte file stay.
    EXPECT_EQ(RunLogRetention(o).photosDeleted, 3);
    QStringList left = QDir(photos).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("old.png"), QStringLiteral("recent.jpg"), QStringLiteral("ten.jpg")}));

    const QString own = dir.filePath("own/photos");
    // A given folder is used as it is and created.
    EXPECT_EQ(PhotoLogFolderFor(dir.path(), own), own);
    EXPECT_TRUE(QDir(own).exists());
    const QString other = dir.filePath("other");
    // With no folder given, fotolog under the data folder is used and created as well.
    EXPECT_EQ(PhotoLogFolderFor(other, QString()), QDir(other).filePath("fotolog"));
    EXPECT_TRUE(QDir(QDir(other).filePath("fotolog")).exists());
}

TEST(CodePage1251, EveryByteAndBack)
{
    QByteArray all;
    // 0x98 maps to no character (checked below), so it stays out of the round trip.
    for (int b = 0; b < 256; ++b)
        if (b != 0x98)
            all.append(char(b));
    const QString s = FromCodePage1251(all);
    EXPECT_EQ(ToCodePage1251(s), all);
    EXPECT_TRUE(CodePage1251Maps(all));
    EXPECT_FALSE(CodePage1251Maps(QByteArray("\x98", 1)));

    EXPECT_EQ(ToCodePage1251(QStringLiteral("Ёё№€ абв")), QByteArray("\xA8\xB8\xB9\x88 \xE0\xE1\xE2"));
    // Each character outside the code page becomes one '?', an emoji of two UTF-16 units included.
    EXPECT_EQ(ToCodePage1251(QStringLiteral("漢a😀b\uFFFD")), QByteArray("?a?b?"));
}

TEST_F(ActionLogTest, JsonDumpAndPackGiveTheSameFile)
{
    LogAction(1);
    LogAction(104, 0, 0, QStringLiteral("Гонки «Люкс»"));
    LogAction(29, 3, 7, QString(), LogContextCardHolder(QStringLiteral("Иванов"), QStringLiteral("01")));
    QByteArray file = kirvo::test::ReadFile(log());
    // This text cannot become a string, so the dump keeps it as hex.
    file += LogRecordBytes(kNow, 71, QByteArray("a\x98z", 3)); // a byte without a character
    QByteArray odd = LogRecordBytes(kNow, 72, "abc");
    odd[16] = char(1); // length byte short of n
    file += odd;
    // Two stray bytes after the last record; they are no entry, yet packing must still return the
    // file byte for byte.
    file += QByteArray("\x05\x06", 2); // cut short

    QJsonObject o;
    QString err;
    ASSERT_TRUE(DumpLogFile(file, o, &err));
    const QJsonArray entries = o.value("Entries").toArray();
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries.at(1).toObject().value("text").toString(), QStringLiteral(" - Гонки «Люкс»"));
    EXPECT_EQ(entries.at(2).toObject().value("text").toString(), QStringLiteral("Иванов - 01"));
    EXPECT_TRUE(entries.at(3).toObject().contains("hex"));
    EXPECT_TRUE(o.value("_summary").toString().startsWith(QStringLiteral("entries 5")));

    // The round trip goes through serialized JSON text, as an edited dump would.
    const QJsonObject again = QJsonDocument::fromJson(QJsonDocument(o).toJson()).object();
    QByteArray packed;
    ASSERT_TRUE(PackLogFile(again, packed, &err)) << err.toStdString();
    EXPECT_EQ(packed, file);

    // Edited text packs in the code page.
    QJsonObject edited{{"Entries", QJsonArray{QJsonObject{{"time", 1.5}, {"action", 2}, {"text", "Выход"}}}}};
    ASSERT_TRUE(PackLogFile(edited, packed, &err));
    EXPECT_EQ(packed, LogRecordBytes(1.5, 2, QByteArray("\xC2\xFB\xF5\xEE\xE4")));
    QJsonObject bad{{"Entries", QJsonArray{QJsonObject{{"time", 1.5}, {"action", "x"}, {"text", ""}}}}};
    // A non-numeric action makes packing fail.
    EXPECT_FALSE(PackLogFile(bad, packed, &err));
}
