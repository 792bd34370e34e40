/*
 * Tests the text-table code: reading and writing the UTF-16 language file format, small text
 * helpers, the language settings, and BuildTextTable. BuildTextTable takes a language file or a
 * built-in table and makes it the current table, which GetTextN, DateInWords, the month and
 * weekday names and VisitorCounterText all read. TextStateTest resets that shared state around
 * each test. BuildTest adds a temporary data folder for .lng files and a RecordingDialogs that
 * collects every message shown.
 */
#include "i18n/dialogs.h"
#include "i18n/texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;

namespace {

QByteArray Utf16(const QString& s)
{
    // Gives s.size() * 2 bytes: each QChar is one 16-bit code unit in the host's byte order, with
    // no leading mark.
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// A table of n lines whose line k reads "t<k>" (line 0 the language name).
QStringList NumberedLines(int n)
{
    QStringList l;
    // For example, NumberedLines(3) gives "Test ( Тест )", "t1", "t2", so any text a routine
    // returns shows which line it came from.
    for (int k = 0; k < n; ++k)
        l.append(k == 0 ? QStringLiteral("Test ( Тест )") : QStringLiteral("t%1").arg(k));
    return l;
}

class TextStateTest : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown keeps a table, dialog kit or report file chosen by one
    // test out of the next, including state left by tests outside the fixture.
    void SetUp() override { ResetTextState(); }
    void TearDown() override { ResetTextState(); }
};

} // namespace

// ---- Reading the language file format ----

struct ParseCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
    int badLine;
};

TEST(ParseLanguageText, FormatCases)
{
    const QByteArray bom("\xFF\xFE", 2);
    // As the cases show, a line end before the end of input closes the last line without adding
    // one, but two line ends in a row make an empty line that is bad; one odd trailing byte is
    // dropped; a mark after the start is kept as the text U+FEFF.
    const ParseCase cases[] = {
        {"CR LF with mark", bom + Utf16(u"ab\r\nвг\r\n"_qs), {"ab", "вг"}, 0},
        {"no mark", Utf16(u"ab\r\nвг"_qs), {"ab", "вг"}, 0},
        {"lone CR and LF", Utf16(u"a\rb\nc\r\nd"_qs), {"a", "b", "c", "d"}, 0},
        {"LF CR is two line ends", Utf16(u"a\n\rb"_qs), {"a", "", "b"}, 2},
        {"empty line in the middle", Utf16(u"a\r\n\r\nc\r\n"_qs), {"a", "", "c"}, 2},
        {"final empty line", Utf16(u"a\r\nb\r\n\r\n"_qs), {"a", "b", ""}, 3},
        {"odd last byte dropped", Utf16(u"ab"_qs) + QByteArray("x", 1), {"ab"}, 0},
        {"empty file", QByteArray(), {}, 1},
        {"only the mark", bom, {}, 1},
        {"only a line end", Utf16(u"\r\n"_qs), {""}, 1},
        {"mark in the middle is text", Utf16(u"a"_qs) + bom, {u"a\uFEFF"_qs}, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageText t = ParseLanguageText(c.bytes);
        EXPECT_EQ(t.lines, c.lines);
        EXPECT_EQ(t.badLine, c.badLine);
    }
}

TEST(ParseLanguageText, LineLengthLimitCountsCodeUnits)
{
    // Each 'ж' is one UTF-16 code unit, so 120 of them is within the limit while 121 'a' is over
    // it.
    const QString ok(120, QChar(u'ж'));
    const QString longer(121, QChar(u'a'));
    EXPECT_TRUE(ParseLanguageText(Utf16(ok + u"\r\n"_qs + ok)).ok());
    // The first bad line is named even when later lines are bad too.
    const LanguageText t = ParseLanguageText(Utf16(u"a\r\nb\r\n"_qs + longer + u"\r\n\r\n"_qs));
    EXPECT_EQ(t.badLine, 3);
    // A refused text still returns all its lines, including the overlong third and the empty
    // fourth.
    EXPECT_EQ(t.lines.size(), 4);
}

TEST(ParseLanguageText, EncodeReadsBackUnchanged)
{
    const QStringList lines = {QStringLiteral("Georgian ( ქართული )"), QStringLiteral("x"), QString(120, QChar(u'я'))};
    const QByteArray b = EncodeLanguageText(lines);
    EXPECT_TRUE(b.startsWith("\xFF\xFE"));
    // The encoder ends every line, the last one too, with CR LF, which the parser takes as closing
    // that line, so the round trip adds no empty line.
    EXPECT_TRUE(b.endsWith(QByteArray("\r\0\n\0", 4)));
    const LanguageText t = ParseLanguageText(b);
    EXPECT_TRUE(t.ok());
    EXPECT_EQ(t.lines, lines);
}

// ---- Small routines ----

TEST(CenterCaption, FramesShortTextsOnly)
{
    // From the cases: a text of up to width + 1 characters gets (width + 2 − length) / 2 spaces on
    // each side, at least one; 8 characters at width 20 get 7 each, 21 get 1 each, and 22 or more
    // come back unchanged.
    struct {
        QString text;
        int width;
        QString expected;
    } cases[] = {
        {u"Основные"_qs, 20, QString(7, ' ') + u"Основные"_qs + QString(7, ' ')},
        {QString(21, 'a'), 20, u" "_qs + QString(21, 'a') + u" "_qs},
        {QString(22, 'a'), 20, QString(22, 'a')},
        {QString(20, 'a'), 20, u" "_qs + QString(20, 'a') + u" "_qs},
        {QString(), 20, QString(22, ' ')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CenterCaption(c.text, c.width), c.expected) << c.text.toStdString();
}

TEST_F(TextStateTest, GetTextNOutsideTheTableIsEmpty)
{
    SetCurrentTextTable({u"name"_qs, u"one"_qs});
    EXPECT_EQ(GetTextN(1), u"one"_qs);
    // Numbers past the end of the table, or below zero, give an empty text and raise no message.
    EXPECT_TRUE(GetTextN(2).isEmpty());
    EXPECT_TRUE(GetTextN(-1).isEmpty());
}

TEST_F(TextStateTest, GetTextMaxReportsTheFileLineOfAnOverlongText)
{
    SetCurrentTextTable({u"name"_qs, u"abcdef"_qs});
    RecordingDialogs d;
    EXPECT_EQ(GetTextMax(1, 6, d), u"abcdef"_qs);
    EXPECT_EQ(GetTextMaxKeep(1, 6, d), u"abcdef"_qs);
    EXPECT_TRUE(d.shown.isEmpty());

    EXPECT_TRUE(GetTextMax(1, 5, d).isEmpty());
    EXPECT_EQ(GetTextMaxKeep(1, 5, d), u"abcdef"_qs);
    EXPECT_EQ(d.shown, QStringList({FileLineErrorMessage(2), FileLineErrorMessage(2)}));
    // A missing text is empty and not reported.
    EXPECT_TRUE(GetTextMax(7, 5, d).isEmpty());
    EXPECT_EQ(d.shown.size(), 2);
}

TEST(FileLineErrorMessage, IsTheFixedTwoLanguageText)
{
    // The number appears in both halves, which are split by a CR and 15 spaces.
    EXPECT_EQ(FileLineErrorMessage(1370),
              u"Ошибка доступа к файлу. Строка 1370\r"_qs + QString(15, ' ')
                  + u"The error of the access to file. Line 1370"_qs);
}

TEST_F(TextStateTest, DateInWordsUsesMonthNamesAndText276)
{
    QStringList t = NumberedLines(300);
    t[276] = u"года"_qs;
    SetCurrentTextTable(t);
    // Text 276 follows the year, and the year is padded to four digits (987 becomes 0987).
    EXPECT_EQ(DateInWords(QDate(2024, 1, 5)), u"5 января 2024 года"_qs);
    EXPECT_EQ(DateInWords(QDate(987, 12, 31)), u"31 декабря 0987 года"_qs);
    t[276] = u"123456789"_qs; // longer than 8: left out, the blank stays
    SetCurrentTextTable(t);
    // A text 276 longer than 8 characters is left out, but the space before it stays; an invalid
    // date gives an empty result.
    EXPECT_EQ(DateInWords(QDate(2024, 11, 15)), u"15 ноября 2024 "_qs);
    EXPECT_TRUE(DateInWords(QDate()).isEmpty());
}

TEST(SplitVisitorCounter, Pieces)
{
    // As the cases show, before is the text up to the 1 and between the text from the 1 to the 5
    // after it; a leading 5, as in "5 — 1 of 5", stays in before, and a missing 5 leaves between
    // empty.
    struct {
        QString sample, before, between;
    } cases[] = {
        {u"Посетитель 1 из 5"_qs, u"Посетитель "_qs, u" из "_qs},
        {u"Visitor 1 of 5"_qs, u"Visitor "_qs, u" of "_qs},
        {u"1/5"_qs, QString(), u"/"_qs},
        {u"5 — 1 of 5"_qs, u"5 — "_qs, u" of "_qs},
        {u"no digits"_qs, QString(), QString()},
        {u"Guest 1"_qs, u"Guest "_qs, QString()},
    };
    for (const auto& c : cases) {
        QString b, m;
        SplitVisitorCounter(c.sample, b, m);
        EXPECT_EQ(b, c.before) << c.sample.toStdString();
        EXPECT_EQ(m, c.between) << c.sample.toStdString();
    }
}

TEST_F(TextStateTest, VisitorCounterBeforeAnyBuildIsRussian)
{
    // With the state reset and no table built yet, these routines fall back to their Russian
    // words; weekdays run 1 to 7, and numbers outside a range give an empty text.
    EXPECT_EQ(VisitorCounterText(2, 5), u"Посетитель 2 из 5"_qs);
    EXPECT_EQ(WeekdayName(1), u"понедельник"_qs);
    EXPECT_EQ(WeekdayName(7), u"воскресенье"_qs);
    EXPECT_TRUE(WeekdayName(8).isEmpty());
    EXPECT_TRUE(MonthNameGenitive(0).isEmpty());
}

TEST(LanguageFileSetting, Resolution)
{
    const QString data = QStringLiteral("/opt/kirvo");
    // A blank setting resolves to no file, and surrounding whitespace is trimmed; a bare file name
    // is joined to the data folder, with or without a trailing slash, while any path with a folder
    // in it, relative or with a drive letter, is kept as given.
    EXPECT_TRUE(ResolveLanguageFile(QString(), data).isEmpty());
    EXPECT_TRUE(ResolveLanguageFile(u" \t\r\n "_qs, data).isEmpty());
    EXPECT_EQ(ResolveLanguageFile(u"  my.lng \t"_qs, data), u"/opt/kirvo/my.lng"_qs);
    EXPECT_EQ(ResolveLanguageFile(u"my.lng"_qs, u"/opt/kirvo/"_qs), u"/opt/kirvo/my.lng"_qs);
    EXPECT_EQ(ResolveLanguageFile(u"/srv/lang/my.lng"_qs, data), u"/srv/lang/my.lng"_qs);
    EXPECT_EQ(ResolveLanguageFile(u"lang/my.lng"_qs, data), u"lang/my.lng"_qs);
    EXPECT_EQ(ResolveLanguageFile(u"C:\\Kirvo\\my.lng"_qs, data), u"C:\\Kirvo\\my.lng"_qs);
}

TEST(LanguageIndexFile, OnlyZeroToTenCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("yazik.txt"));
    EXPECT_EQ(ReadLanguageIndexFile(path), -1); // missing
    struct {
        QByteArray bytes;
        int expected;
    } cases[] = {
        {QByteArray("\x00\x00\x00\x00", 4), 0},
        {QByteArray("\x01\x00\x00\x00", 4), 1},
        {QByteArray("\x0A\x00\x00\x00", 4), 10},
        {QByteArray("\x0B\x00\x00\x00", 4), -1},
        {QByteArray("\xFF\xFF\xFF\xFF", 4), -1},
        {QByteArray("\x01\x00\x00\x01", 4), -1}, // 16777217
        {QByteArray("\x01\x00\x00", 3), -1},
        {QByteArray("\x02\x00\x00\x00garbage", 11), 2},
        {QByteArray(), -1},
    };
    for (const auto& c : cases) {
        QFile f(path);
        // Truncating before each case keeps bytes of a longer earlier case from trailing a shorter
        // one, such as the 3-byte case.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(ReadLanguageIndexFile(path), c.expected) << c.bytes.toHex().toStdString();
    }
}

TEST(LanguageResources, SelectorDialogKitAndReportFile)
{
    const QList<LanguageItem> items = LanguageSelectorItems();
    // The indices come in a different order from the list (item 2 has index 9), but together they
    // must be exactly 0 to 10.
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items[2].caption, u"  Azərbaycanca"_qs);
    EXPECT_EQ(items[2].index, 9);
    QList<int> seen;
    for (const LanguageItem& i : items) {
        EXPECT_TRUE(i.caption.startsWith(u"  "_qs));
        seen.append(i.index);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    EXPECT_EQ(DialogKitFor(0).yes, u"&Да"_qs);
    EXPECT_EQ(DialogKitFor(5).cancel, u"Отмена"_qs);
    EXPECT_EQ(DialogKitFor(4).no, u"&No"_qs);
    EXPECT_EQ(ReportDesignerLanguageFile(6), u"Ukrainian.frc"_qs);
    // Index 9 has no report file, and neither has 11, which is past the languages.
    EXPECT_TRUE(ReportDesignerLanguageFile(9).isEmpty());
    EXPECT_TRUE(ReportDesignerLanguageFile(11).isEmpty());
}

// ---- Building the table ----

namespace {

// Stands in for the window code: it takes captions in a fixed order and checks stopped() after
// each Take, so a refused caption is not recorded and ends the welcome pass.
class RecordingWriter : public CaptionWriter {
public:
    void WriteWelcomeCaptions(CaptionPass& pass) override
    {
        // Entry 883 is past the end of a 500-line file, which is what the short-file test uses to
        // stop the pass after three captions.
        for (auto [n, max] : {std::pair{10, 40}, {11, 40}, {12, 50}, {883, 50}}) {
            const QString t = pass.Take(n, max);
            if (pass.stopped())
                return;
            welcome.append(t);
        }
    }
    void WriteWindowCaptions(CaptionPass& pass) override
    {
        windowPass = true;
        lastTaken = pass.Take(146, 20);
    }
    QStringList welcome;
    bool windowPass = false;
    QString lastTaken;
};

class BuildTest : public TextStateTest {
protected:
    void SetUp() override
    {
        TextStateTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        // The file is closed when f goes out of scope, so its bytes are written before a build
        // reads it; the returned name is the full path.
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QString data() const { return dir_.path(); }

    QTemporaryDir dir_;
    RecordingDialogs dialogs_;
};

} // namespace

TEST_F(BuildTest, CompleteFileReplacesEveryText)
{
    // 1369 lines cover texts 0 to 1368, the highest number the program uses, so the file is
    // complete.
    QStringList lines = NumberedLines(1369);
    lines[22] = u"January"_qs;
    // Text 22 becomes month 1's name and text 906 the sample that VisitorCounterText is built
    // from, giving "Visitor 3 of 7" for 3 and 7.
    lines[906] = u"Visitor 1 of 5"_qs;
    Write(u"full.lng"_qs, EncodeLanguageText(lines));
    QString setting = u"full.lng"_qs;
    RecordingWriter w;
    // The setting is passed by reference because a build may clear it; a complete file leaves it
    // as it is.
    const BuildResult r = BuildTextTable(0, setting, data(), dialogs_, &w);
    EXPECT_TRUE(r.fromFile);
    EXPECT_EQ(setting, u"full.lng"_qs);
    EXPECT_EQ(CurrentTextTable(), lines);
    EXPECT_TRUE(dialogs_.shown.isEmpty());
    EXPECT_EQ(w.welcome, QStringList({u"t10"_qs, u"t11"_qs, u"t12"_qs, u"t883"_qs}));
    EXPECT_TRUE(w.windowPass);
    EXPECT_EQ(MonthNameGenitive(1), u"January"_qs);
    // Weekday 7 is taken from text 40.
    EXPECT_EQ(WeekdayName(7), u"t40"_qs);
    EXPECT_EQ(VisitorCounterText(3, 7), u"Visitor 3 of 7"_qs);
}

TEST_F(BuildTest, LongerFileIsAcceptedWhole)
{
    const QStringList lines = NumberedLines(1375);
    const QString path = Write(u"ge.lng"_qs, EncodeLanguageText(lines));
    QString setting = path; // a full path is used unchanged
    // Extra lines past 1368 are kept, the full path is not joined to the data folder, and the file
    // is used in place of table 3.
    EXPECT_TRUE(BuildTextTable(3, setting, u"/nonexistent"_qs, dialogs_).fromFile);
    EXPECT_EQ(CurrentTextTable().size(), 1375);
    EXPECT_EQ(setting, path);
}

TEST_F(BuildTest, EmptyLineAfterTheTextsRefusesTheFile)
{
    QStringList lines = NumberedLines(1369);
    lines.append(QString());
    Write(u"bad.lng"_qs, EncodeLanguageText(lines));
    QString setting = u"bad.lng"_qs;
    const BuildResult r = BuildTextTable(0, setting, data(), dialogs_);
    EXPECT_FALSE(r.fromFile);
    EXPECT_EQ(r.badLine, 1370);
    EXPECT_EQ(dialogs_.shown, QStringList({FileLineErrorMessage(1370)}));
    EXPECT_TRUE(setting.isEmpty());
    ASSERT_TRUE(HasBuiltInTable(0));
    EXPECT_EQ(CurrentTextTable(), BuiltInTable(0));
    EXPECT_TRUE(r.captionPass);
}

TEST_F(BuildTest, ShortFileLeavesLaterTextsEmptyAndStopsTheCaptionPass)
{
    QStringList lines = NumberedLines(500);
    lines[22] = u"Jan"_qs;
    Write(u"short.lng"_qs, EncodeLanguageText(lines));
    QString setting = u"short.lng"_qs;
    RecordingWriter w;
    // A short file is accepted; texts past its end are empty.
    EXPECT_TRUE(BuildTextTable(1, setting, data(), dialogs_, &w).fromFile);
    EXPECT_EQ(GetTextN(499), u"t499"_qs);
    EXPECT_TRUE(GetTextN(500).isEmpty());
    EXPECT_TRUE(GetTextN(1368).isEmpty());
    // 883 is the first entry beyond the file: nothing after it is written.
    EXPECT_EQ(w.welcome, QStringList({u"t10"_qs, u"t11"_qs, u"t12"_qs}));
    EXPECT_FALSE(w.windowPass);
    // The pass stopped at 883, so month names stay Russian even though text 22 is "Jan".
    EXPECT_EQ(MonthNameGenitive(1), u"января"_qs);
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}

TEST_F(BuildTest, OverlongDerivedTextStopsThePassThere)
{
    QStringList lines = NumberedLines(1369);
    lines[22] = u"Jan"_qs;
    lines[24] = QString(31, 'x'); // month names take 30 characters at most
    Write(u"long.lng"_qs, EncodeLanguageText(lines));
    QString setting = u"long.lng"_qs;
    RecordingWriter w;
    BuildTextTable(0, setting, data(), dialogs_, &w);
    EXPECT_EQ(dialogs_.shown, QStringList({FileLineErrorMessage(25)}));
    EXPECT_EQ(MonthNameGenitive(1), u"Jan"_qs);
    EXPECT_EQ(MonthNameGenitive(2), u"t23"_qs);
    EXPECT_EQ(MonthNameGenitive(3), u"марта"_qs);
    EXPECT_FALSE(w.windowPass);
    // The file itself is valid and stays the table.
    EXPECT_EQ(GetTextN(24).size(), 31);
}

TEST_F(BuildTest, MissingOrUnreadableFileClearsTheSettingSilently)
{
    // Both a missing file and a folder named like a language file clear the setting with no
    // message, and Russian is used instead.
    QDir(data()).mkdir(u"folder.lng"_qs);
    for (const QString& name : {u"missing.lng"_qs, u"folder.lng"_qs}) {
        QString setting = name;
        const BuildResult r = BuildTextTable(0, setting, data(), dialogs_);
        EXPECT_FALSE(r.fromFile);
        EXPECT_TRUE(setting.isEmpty()) << name.toStdString();
        EXPECT_EQ(CurrentTextTable(), BuiltInTable(0));
    }
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}

TEST_F(BuildTest, BlankSettingIsNoFileAndStaysAsItIs)
{
    QString setting = u"   "_qs;
    BuildTextTable(0, setting, data(), dialogs_);
    // A blank setting, unlike a missing file, is left untouched.
    EXPECT_EQ(setting, u"   "_qs);
    EXPECT_EQ(CurrentTextTable(), BuiltInTable(0));
}

TEST_F(BuildTest, EmptyFileIsRefusedAtLineOne)
{
    Write(u"empty.lng"_qs, QByteArray("\xFF\xFE", 2));
    QString setting = u"empty.lng"_qs;
    EXPECT_EQ(BuildTextTable(0, setting, data(), dialogs_).badLine, 1);
    EXPECT_EQ(dialogs_.shown, QStringList({FileLineErrorMessage(1)}));
    EXPECT_EQ(CurrentTextTable(), BuiltInTable(0));
}

TEST_F(BuildTest, IndexAboveTenGivesAnEmptyTableAndNoCaptionPass)
{
    QString setting;
    RecordingWriter w;
    // With no file, an index above 10 finds no built-in table: the table stays empty and no
    // captions are written.
    const BuildResult r = BuildTextTable(11, setting, data(), dialogs_, &w);
    EXPECT_FALSE(r.captionPass);
    EXPECT_TRUE(CurrentTextTable().isEmpty());
    EXPECT_TRUE(w.welcome.isEmpty());
    // A valid language file still serves with such an index.
    Write(u"x.lng"_qs, EncodeLanguageText(NumberedLines(1369)));
    setting = u"x.lng"_qs;
    // A valid file is used whatever the index, and the caption pass then runs.
    EXPECT_TRUE(BuildTextTable(200, setting, data(), dialogs_, &w).captionPass);
    EXPECT_EQ(GetTextN(5), u"t5"_qs);
}

TEST_F(BuildTest, ReportFileAndDialogKitFollowTheBuiltInTables)
{
    QString setting;
    BuildTextTable(1, setting, data(), dialogs_);
    EXPECT_EQ(CurrentReportDesignerLanguageFile(), u"English.frc"_qs);
    // The report file and dialog kit come from the built-in table's language.
    EXPECT_FALSE(CurrentDialogKit().russian);
    // Azerbaijani has no report file: the previous one stays.
    BuildTextTable(9, setting, data(), dialogs_);
    EXPECT_EQ(CurrentReportDesignerLanguageFile(), u"English.frc"_qs);
    BuildTextTable(2, setting, data(), dialogs_);
    EXPECT_EQ(CurrentReportDesignerLanguageFile(), u"Russian.frc"_qs);
    EXPECT_TRUE(CurrentDialogKit().russian);
    // A language file keeps the choice of the previous build.
    Write(u"x.lng"_qs, EncodeLanguageText(NumberedLines(1369)));
    setting = u"x.lng"_qs;
    // A language file changes neither of them, whatever index is passed.
    BuildTextTable(4, setting, data(), dialogs_);
    EXPECT_EQ(CurrentReportDesignerLanguageFile(), u"Russian.frc"_qs);
    EXPECT_TRUE(CurrentDialogKit().russian);
}

TEST_F(BuildTest, RussianTableGivesTheDesignedWords)
{
    QString setting;
    BuildTextTable(0, setting, data(), dialogs_);
    EXPECT_EQ(GetTextN(0), u"Russian ( Русский )"_qs);
    EXPECT_EQ(GetTextN(15), u"Внимание"_qs);
    EXPECT_EQ(GetTextN(67), u"Мало данных для сохранения. Необходимо, минимум, 2-3 записи."_qs);
    EXPECT_EQ(GetTextN(1368), u"Переносить оплату игр на Kirvo 2.15 (Антикафе)"_qs);
    // 1368 is the last Russian text; 1369 is past the table and empty.
    EXPECT_TRUE(GetTextN(1369).isEmpty());
    EXPECT_EQ(DateInWords(QDate(2024, 1, 5)), u"5 января 2024 года"_qs);
    EXPECT_EQ(VisitorCounterText(1, 5), u"Посетитель 1 из 5"_qs);
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}
