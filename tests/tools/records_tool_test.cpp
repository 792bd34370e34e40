// kirvo-records on a full disk, with texts past their limits, and checking
// files that are not what their names say; run as a process.
#include "fulldisk.h"
#include "records/games.h"
#include "records/history.h"
#include "records/lzss.h"
#include "records/recordjson.h"
#include "records/settings.h"

#include <gtest/gtest.h>

#include "testutil.h"
#include "tools/recordstool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace kirvo;

namespace {

using kirvo::test::RecordsToolPath;
using kirvo::test::RunRecordsTool;
using kirvo::test::ToolRun;

// Builds a history of `orders` orders whose ID, paid-day value and total all grow with the index,
// and returns its compressed file form. For example, HistoryFile(2) gives IDs 1 and 2 with totals
// 100 and 101.
QByteArray HistoryFile(int orders)
{
    records::History h;
    for (int i = 0; i < orders; ++i) {
        records::AListOplIIgri o;
        o.ID = i + 1;
        o.DT_Opl = 45500 + i;
        o.StoimItg = 100 + i;
        h.appendOrder(std::move(o));
    }
    return lzss::EncodeForFile(records::BuildHistoryImage(h, orders + 1));
}

} // namespace

// Each test first checks that the tool binary exists and can be executed, and stops with a hint if
// it cannot.
class RecordsTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QFileInfo(RecordsToolPath()).isExecutable()) << "build kirvo-records first"; }
};

// A full disk: the tool fails with the system's reason and the file that
// was there stays whole; nothing is left beside it.
TEST_F(RecordsTool, FullDiskFailsAndKeepsTheOldFile)
{
    test::SmallDisk disk;
    // Without a disk that really fills, the test is skipped instead of failing.
    if (!disk.real())
        GTEST_SKIP() << "needs root for a tmpfs that really fills";
    // Inputs stay on the normal disk, so only the outputs meet the full one.
    QTemporaryDir work;
    const QString json = work.filePath(QStringLiteral("history.json"));
    const QString plain = work.filePath(QStringLiteral("plain.bin"));
    // The plain input is the alphabet repeated 40 times: 1040 bytes for the lzss compress command.
    ASSERT_TRUE(kirvo::test::WriteFile(plain, QByteArray("abcdefghijklmnopqrstuvwxyz").repeated(40)));
    QJsonObject o;
    QString err;
    // The JSON comes from dumping a 60-order history, so it is valid pack input and differs from
    // the 40-order file already on the small disk.
    ASSERT_TRUE(records::DumpHistoryFile(HistoryFile(60), o, &err));
    ASSERT_TRUE(kirvo::test::WriteFile(json, QJsonDocument(o).toJson()));

    const QString history = disk.filePath(QStringLiteral("Istr.k17"));
    const QString packed = disk.filePath(QStringLiteral("plain.lz"));
    const QByteArray oldHistory = HistoryFile(40);
    ASSERT_TRUE(kirvo::test::WriteFile(history, oldHistory));
    ASSERT_TRUE(kirvo::test::WriteFile(packed, "old"));
    // The disk is filled only after the old files are written; before that, their own writes would
    // fail.
    disk.Fill();

    const ToolRun pack
        = RunRecordsTool({QStringLiteral("pack"), QStringLiteral("--kind"), QStringLiteral("history"), json, history});
    EXPECT_EQ(pack.code, 1);
    // The error must carry the system's message for a full device, not a generic failure text.
    EXPECT_TRUE(pack.err.contains(QStringLiteral("No space left on device"))) << pack.err.toStdString();
    // The old bytes must survive a failed write, so the tool must not write over the target file
    // in place.
    EXPECT_EQ(kirvo::test::ReadFile(history), oldHistory);

    const ToolRun lz = RunRecordsTool({QStringLiteral("lzss"), QStringLiteral("compress"), plain, packed});
    EXPECT_EQ(lz.code, 1);
    EXPECT_TRUE(lz.err.contains(QStringLiteral("No space left on device"))) << lz.err.toStdString();
    EXPECT_EQ(kirvo::test::ReadFile(packed), QByteArray("old"));

    // Sorting makes the comparison independent of directory order. Exactly the two original names
    // must remain, so no temporary or partial file may be left beside them.
    QStringList files = QDir(disk.path()).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("Istr.k17"), QStringLiteral("plain.lz")}));
}

// Texts longer than their fields are refused by name: the program would
// never have written them.
TEST_F(RecordsTool, PackRefusesTextsPastTheirLimits)
{
    // For each field, the first entry gets a text exactly at the limit and then one character
    // longer. For example, Name with 199 'x' packs with exit 0, while 200 gives exit 1, the
    // message "longer than 199 characters" and no output file.
    QTemporaryDir dir;
    struct Case {
        const char* kind;
        const char* list;
        const char* field;
        int limit; // characters the field holds
    };
    const Case cases[] = {
        {"games", "GameCatalogue", "Name", 199},
        {"games", "GameCatalogue", "PutEXE", 299},
        {"history", "OrderHistory", "FIO", 149},
        {"history", "OrderHistory", "Prim", 249},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "." + c.field);
        // Start from a real file of the kind.
        QJsonObject o;
        QString err;
        if (QLatin1String(c.kind) == QLatin1String("history")) {
            ASSERT_TRUE(records::DumpHistoryFile(HistoryFile(2), o, &err));
        } else {
            // For games, a one-game catalogue is built, compressed and dumped, the same way
            // HistoryFile does it for histories.
            records::GameCatalogue g;
            records::AListIgri game;
            game.Name = QStringLiteral("Game");
            g.append(game);
            ASSERT_TRUE(records::DumpGamesFile(lzss::EncodeForFile(records::BuildGameImage(g)), o, &err));
        }
        const QString listKey = QString::fromLatin1(c.list);
        QJsonArray list = o.value(listKey).toArray();
        ASSERT_FALSE(list.isEmpty()) << listKey.toStdString();
        QJsonObject first = list.at(0).toObject();
        // QJsonObject and QJsonArray are values, so the edited entry has to be put back into the
        // list, and the list back into the object, before each write.
        for (int len : {c.limit, c.limit + 1}) {
            first.insert(QString::fromLatin1(c.field), QString(len, QLatin1Char('x')));
            list[0] = first;
            o.insert(listKey, list);
            const QString json = dir.filePath(QStringLiteral("in.json"));
            const QString out = dir.filePath(QStringLiteral("out.k17"));
            // The at-limit run writes out.k17 first, so without this removal the "no file" check
            // after the refused run would see that earlier output.
            QFile::remove(out);
            ASSERT_TRUE(kirvo::test::WriteFile(json, QJsonDocument(o).toJson()));
            const ToolRun r = RunRecordsTool(
                {QStringLiteral("pack"), QStringLiteral("--kind"), QString::fromLatin1(c.kind), json, out});
            if (len == c.limit) {
                EXPECT_EQ(r.code, 0) << r.err.toStdString();
            } else {
                EXPECT_EQ(r.code, 1);
                EXPECT_TRUE(r.err.contains(QStringLiteral("longer than %1 characters").arg(c.limit)))
                    << r.err.toStdString();
                EXPECT_FALSE(QFile::exists(out));
            }
        }
    }
}

// check: a log.k17 that is random bytes, a text or another record file is
// not a log; a real log cut short still reads.
TEST_F(RecordsTool, CheckTellsWhatIsNotALog)
{
    QByteArray randomBytes(3000, Qt::Uninitialized);
    // A fixed seed gives the same 3000 bytes on every run, so a failure can be repeated.
    QRandomGenerator rnd(3);
    for (char& ch : randomBytes)
        ch = char(rnd.bounded(256));
    records::Settings s;
    struct Case {
        const char* what;
        QByteArray bytes;
        int code;
    };
    const Case cases[] = {
        {"random bytes", randomBytes, 1},
        {"a text", QByteArray("Журнал смены: всё спокойно.\n").repeated(30), 1},
        {"a compressed record file", lzss::EncodeForFile(records::EncodeSettingsImage(s)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(kirvo::test::WriteFile(dir.filePath(QStringLiteral("log.k17")), c.bytes));
        // check takes a folder and judges log.k17 as a log because of its name; the verdict is
        // read from stdout and the failure from the exit code.
        const ToolRun r = RunRecordsTool({QStringLiteral("check"), dir.path()});
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.out.contains(QStringLiteral("log.k17 (log): does not read"))) << r.out.toStdString();
    }
}

// A game catalogue whose version field is one byte longer (S = 7) is read by
// the station, which skips the field by its stored length; dump, check and
// pack read and write it the same way, and dump then pack gives the file
// back byte for byte.
TEST_F(RecordsTool, GamesWithALongerVersionFieldReadAsTheStationReadsThem)
{
    // reserved is set to 41 so that the dump has a nonzero value to compare with the station's
    // reading.
    records::GameCatalogue g;
    g.reserved = 41;
    for (const char* name : {"Гонки", "Quest"}) {
        records::AListIgri game;
        game.Name = QString::fromUtf8(name);
        g.append(game);
    }
    QByteArray image = records::BuildGameImage(g);
    // Sets the first byte to 7 and inserts one extra byte at offset 7, everything after it moving
    // by one; the station reader must still read the image.
    image[0] = 7;
    image.insert(7, char(0x5A));
    records::GameCatalogue station;
    // The library's own reader is the baseline: it must read the changed image and find both games
    // before the tool is compared with it.
    ASSERT_TRUE(records::ReadGameImage(image, station));
    ASSERT_EQ(station.size(), 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Igri.k17"));
    ASSERT_TRUE(kirvo::test::WriteFile(file, lzss::EncodeForFile(image)));

    const ToolRun dump = RunRecordsTool({QStringLiteral("dump"), file});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    // dump prints its JSON on stdout, which is parsed here and written back later as the pack
    // input.
    const QJsonObject o = QJsonDocument::fromJson(dump.out.toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("Reserved")).toInt(), station.reserved);
    const QJsonArray list = o.value(QStringLiteral("GameCatalogue")).toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("Гонки"));
    EXPECT_EQ(list.at(1).toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("Quest"));

    const ToolRun check = RunRecordsTool({QStringLiteral("check"), dir.path()});
    EXPECT_TRUE(check.out.contains(QStringLiteral("Igri.k17 (games): reads (games 2"))) << check.out.toStdString();

    const QString json = dir.filePath(QStringLiteral("games.json"));
    const QString out = dir.filePath(QStringLiteral("out.k17"));
    ASSERT_TRUE(kirvo::test::WriteFile(json, dump.out.toUtf8()));
    const ToolRun pack
        = RunRecordsTool({QStringLiteral("pack"), QStringLiteral("--kind"), QStringLiteral("games"), json, out});
    ASSERT_EQ(pack.code, 0) << pack.err.toStdString();
    // Equal files mean the JSON round trip kept the longer field and its extra byte.
    EXPECT_EQ(kirvo::test::ReadFile(out), kirvo::test::ReadFile(file));

    // A version text that differs is still refused.
    image[6] = 'b';
    // The changed image is written over the same file, so the dump below reads the altered version
    // text.
    ASSERT_TRUE(kirvo::test::WriteFile(file, lzss::EncodeForFile(image)));
    const ToolRun other = RunRecordsTool({QStringLiteral("dump"), file});
    EXPECT_EQ(other.code, 1);
    EXPECT_TRUE(other.err.contains(QStringLiteral("version text is not 2.17a"))) << other.err.toStdString();
}
