// kirvo-records lzss compress / decompress, run as a process.
#include "records/lzss.h"

#include <gtest/gtest.h>

#include "testutil.h"
#include "tools/recordstool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using kirvo::test::RecordsToolPath;
using kirvo::test::RunRecordsTool;
using kirvo::test::ToolRun;

// SetUp stops each test with a fatal failure when the built tool is not executable. A missing
// build then shows as such, not as strange exit codes.
class LzssTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(RecordsToolPath()).isExecutable())
            << "build kirvo-records first: " << RecordsToolPath().toStdString();
        ASSERT_TRUE(dir.isValid());
    }
    // Path of `name` inside this test's temporary folder.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(LzssTool, CompressThenDecompressGivesTheInputBack)
{
    QByteArray in;
    // Writes 200 lines whose numbers repeat every 17 lines, so every level tried should make the
    // file smaller.
    for (int i = 0; i < 200; ++i)
        in += "order " + QByteArray::number(i % 17) + " paid\n";
    ASSERT_TRUE(kirvo::test::WriteFile(path("plain"), in));
    // Each level overwrites packed and back, so every check sees only that level's output.
    for (const char* level : {"4", "0", "2"}) {
        ASSERT_EQ(RunRecordsTool({"lzss", "compress", "--level", level, path("plain"), path("packed")}).code, 0)
            << level;
        const QByteArray packed = kirvo::test::ReadFile(path("packed"));
        EXPECT_TRUE(packed.startsWith("LZSS"));
        EXPECT_LT(packed.size(), in.size());
        ASSERT_EQ(RunRecordsTool({"lzss", "decompress", path("packed"), path("back")}).code, 0);
        EXPECT_EQ(kirvo::test::ReadFile(path("back")), in);
    }
    // The default level is the record files' level 4.
    ASSERT_EQ(RunRecordsTool({"lzss", "compress", path("plain"), path("default")}).code, 0);
    // Compressing in-process at level 4 must give, byte for byte, what the tool wrote without
    // --level. This pins the tool's default to level 4.
    std::vector<uint8_t> expected;
    ASSERT_EQ(kirvo::lzss::Compress(reinterpret_cast<const uint8_t*>(in.constData()), uint32_t(in.size()), expected, 4),
              0);
    EXPECT_EQ(kirvo::test::ReadFile(path("default")),
              QByteArray(reinterpret_cast<const char*>(expected.data()), qsizetype(expected.size())));
}

TEST_F(LzssTool, NoStreamAndDamagedStreamExitWithOneAndWriteNothing)
{
    ASSERT_TRUE(kirvo::test::WriteFile(path("short"), QByteArray("too short for the codec")));
    ASSERT_TRUE(
        kirvo::test::WriteFile(path("alphabet"), QByteArray("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz")));
    QByteArray in(4000, 'q');
    ASSERT_TRUE(kirvo::test::WriteFile(path("plain"), in));
    ASSERT_EQ(RunRecordsTool({"lzss", "compress", path("plain"), path("packed")}).code, 0);
    // A valid packed stream cut to its first 12 bytes.
    ASSERT_TRUE(kirvo::test::WriteFile(path("cut"), kirvo::test::ReadFile(path("packed")).left(12)));

    // Every case must exit with 1, print to stderr and leave its own output file absent. Each case
    // has its own output name, so a file left by one case cannot hide another.
    const struct {
        QStringList args;
        const char* out;
    } cases[] = {
        {{"lzss", "compress", path("short"), path("o1")}, "o1"},
        {{"lzss", "compress", path("alphabet"), path("o2")}, "o2"},
        {{"lzss", "decompress", path("cut"), path("o3")}, "o3"},
        {{"lzss", "decompress", path("short"), path("o4")}, "o4"},
        {{"lzss", "decompress", path("missing"), path("o5")}, "o5"},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunRecordsTool(c.args);
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(QFile::exists(path(c.out))) << c.out;
    }
}

TEST_F(LzssTool, UsageErrorsExitWithTwo)
{
    // Malformed command lines: no subcommand, an unknown one, too few or too many paths, --level
    // with no value or a non-numeric one, and an unknown flag. Each must exit with 2 and print
    // "usage" on stderr.
    const QStringList cases[] = {
        {"lzss"},
        {"lzss", "squeeze", "a", "b"},
        {"lzss", "compress", "a"},
        {"lzss", "compress", "--level"},
        {"lzss", "compress", "--level", "x", "a", "b"},
        {"lzss", "compress", "--fast", "a", "b"},
        {"lzss", "decompress", "a"},
        {"lzss", "decompress", "a", "b", "c"},
    };
    for (const auto& args : cases) {
        const ToolRun r = RunRecordsTool(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("usage"))) << args.join(' ').toStdString();
    }
}

} // namespace
