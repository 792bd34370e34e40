// Checks every built-in table: the lines the program reads, the numbers it
// uses, and the marks that must match the Russian table. A table whose
// resource is not in the build yet is skipped.
#include "i18n/texts.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kirvo;

namespace {

QStringList ResourceLines(const QString& path)
{
    // Reads the file as UTF-8 and splits it on LF, dropping empty lines; a path that cannot be
    // opened gives an empty list, so the callers' loops find no entries.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<int> UsedNumbers()
{
    BuiltInTable(0); // registers the resources
    QList<int> out;
    // Lines that start with '#' are comments; every other line is trimmed and read with toInt,
    // which gives 0 for text that is not a number, and the range check rejects 0.
    for (const QString& l : ResourceLines(QStringLiteral(":/kirvo/lang/used_numbers.txt")))
        if (!l.startsWith(QLatin1Char('#')))
            out.append(l.trimmed().toInt());
    return out;
}

QMap<int, int> MaxLengths()
{
    QMap<int, int> out;
    for (const QString& l : ResourceLines(QStringLiteral(":/kirvo/lang/max_lengths.txt"))) {
        const QStringList p = l.split(QLatin1Char('\t'));
        // Only lines with exactly two tab-separated fields count; a later line for the same number
        // replaces the earlier one.
        if (p.size() == 2 && !l.startsWith(QLatin1Char('#')))
            out.insert(p[0].toInt(), p[1].toInt());
    }
    return out;
}

// "%" signs and {placeholders} of a text, sorted.
QStringList Marks(const QString& text)
{
    // Matches a percent sign with at most one letter or digit after it, or a brace pair and what
    // it holds. Sorting ignores order, so a translation may move "%s" or "{n}" but must keep each
    // one.
    static const QRegularExpression re(QStringLiteral("%[A-Za-z0-9]?|\\{[^}]*\\}"));
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out.append(it.next().captured());
    out.sort();
    return out;
}

class BuiltInTableTest : public ::testing::TestWithParam<int> { };

} // namespace

TEST(BuiltInTables, UsedNumbersAreKnown)
{
    const QList<int> used = UsedNumbers();
    ASSERT_GT(used.size(), 400);
    for (int n : used) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 1368);
    }
    // A few the program cannot do without.
    for (int n : {15, 22, 33, 34, 40, 276, 906, 1368})
        EXPECT_TRUE(used.contains(n)) << n;
}

TEST_P(BuiltInTableTest, LinesAndUsedTexts)
{
    const int index = GetParam();
    BuiltInTable(0);
    QFile f(BuiltInTablePath(index));
    ASSERT_TRUE(f.exists()) << "no built-in table " << BuiltInTableName(index).toStdString() << ".lng";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const LanguageText t = ParseLanguageText(f.readAll());
    EXPECT_EQ(t.badLine, 0) << "empty or overlong line";
    // The Georgian table has its own line count; every other table must have exactly
    // kTextTableLines.
    const int expected = index == kLanguageGeorgian ? kGeorgianTableLines : kTextTableLines;
    ASSERT_EQ(t.lines.size(), expected);
    EXPECT_EQ(t.lines[0], LanguageName(index));
    // The table the program loads must match line for line what parsing the resource gives.
    EXPECT_EQ(BuiltInTable(index), t.lines);

    const QStringList& russian = BuiltInTable(0);
    ASSERT_EQ(russian.size(), kTextTableLines);
    const QString filler = russian[1]; // text 1 is never used
    const QMap<int, int> limits = MaxLengths();
    for (int n : UsedNumbers()) {
        SCOPED_TRACE(n);
        const QString& s = t.lines[n];
        EXPECT_FALSE(s.isEmpty());
        if (index != 0) {
            EXPECT_NE(s, filler) << "text " << n << " is not translated";
        }
        EXPECT_EQ(Marks(s), Marks(russian[n])) << s.toStdString();
        if (limits.contains(n)) {
            EXPECT_LE(s.size(), limits[n]) << s.toStdString();
        }
    }
}

// Runs the check once for each index from 0 to kLanguageCount − 1, naming each run after its table
// so a failure shows the language.
INSTANTIATE_TEST_SUITE_P(AllLanguages, BuiltInTableTest, ::testing::Range(0, kLanguageCount),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return BuiltInTableName(i.param).toStdString();
                         });
