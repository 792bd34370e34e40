// kirvo-records report DATA_DIR NAME --from D --to D --pdf OUT: a report of
// the cash desk's link bars over a data folder without the window, read
// back with pdftotext; --list; bad arguments and an empty period.
#include "recordstool.h"

#include "i18n/texts.h"
#include "records/datetime.h"
#include "records/history.h"
#include "records/settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "testutil.h"

#include <gtest/gtest.h>

using namespace kirvo;

namespace {

// Same reader as in the receipt tests: pdftotext text on stdout, or a non-fatal failure and an
// empty string.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext did not read " << pdf.toStdString() << ": " << p.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One-line sale whose line and order share the paid time as a day number. The order's amounts and
// the cash paid all equal the price, so only the price shows up in sums.
records::AListOplIIgri Sale(int number, const QString& game, double price, const QDateTime& paid)
{
    records::AListOplIIgri o;
    o.NChet = number;
    o.DT_Opl = ToDayNumber(paid);
    o.FIO = QStringLiteral("Гость");
    records::AListKIgri line;
    line.DT_Zap = o.DT_Opl;
    line.NameIgri = game;
    line.Kol = 1;
    line.Stoim = price;
    o.PLKIgri.push_back(line);
    o.Stoim = o.StoimItg = o.Nalich = price;
    return o;
}

// The fixture holds three sales: 300 on 1 March at 14:30, 200 on 3 March at 23:50 and 100 on 5
// March at 09:00, plus settings that carry the club name.
class ReportTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        records::History h;
        h.appendOrder(Sale(1, QStringLiteral("Гонки VR"), 300, QDateTime(QDate(2026, 3, 1), QTime(14, 30))));
        h.appendOrder(Sale(2, QStringLiteral("Космос"), 200, QDateTime(QDate(2026, 3, 3), QTime(23, 50))));
        h.appendOrder(Sale(3, QStringLiteral("Старый квест"), 100, QDateTime(QDate(2026, 3, 5), QTime(9, 0))));
        QString error;
        ASSERT_EQ(records::SaveHistory(dir.path(), records::HistoryOptions{}, h, 3, &error),
                  records::HistorySaveResult::Written)
            << error.toStdString();
        records::Settings s;
        s.Edit_Name_Zavd = QStringLiteral("Клуб Орбита");
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        ASSERT_TRUE(records::SaveSettings(s, env, false, false, &error)) << error.toStdString();
    }
    QString Out() const { return dir.filePath(QStringLiteral("report.pdf")); }
    QTemporaryDir dir;
};

TEST_F(ReportTool, RendersEachNamedReportOverThePeriod)
{
    // The text table is chosen before the cases are built. GetTextN supplies both expected
    // captions and one report name (1163), which the case below passes as the report to run.
    SetCurrentTextTable(BuiltInTable(0));
    struct Case {
        QStringList args; // after DATA_DIR
        QStringList shown, hidden;
    };
    // A "to" day alone takes the whole day (the sale at 23:50 of 3 March).
    const Case cases[] = {
        {{"short", "--from", "2026-03-01", "--to", "2026-03-03", "--pdf"},
         {"Клуб Орбита", GetTextN(918), "Гонки VR", "Космос"},
         {"Старый квест"}},
        {{GetTextN(1163), "--from", "2026-03-03T00:00", "--to", "2026-03-06", "--pdf"},
         {"Космос", "Старый квест"},
         {"Гонки VR"}},
        {{"visitors", "--from", "2026-03-01", "--to", "2026-03-05", "--group", "hours", "--pdf"},
         {GetTextN(921), GetTextN(1138), "14", "23", "09", "600.00"},
         {}},
        {{"full", "--from", "2026-03-05", "--to", "2026-03-05", "--pdf"}, {"Старый квест"}, {"Космос"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QFile::remove(Out());
        // Every case's arguments end with "--pdf", so appending OUT completes the command.
        const test::ToolRun r
            = test::RunRecordsTool(QStringList{QStringLiteral("report"), dir.path()} + c.args + QStringList{Out()});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString text = PdfText(Out());
        for (const QString& t : c.shown)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        for (const QString& t : c.hidden)
            EXPECT_FALSE(text.contains(t)) << t.toStdString();
    }
    // The data folder is only read.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3); // Posl.k17, Istr.k17, report.pdf
}

// A "to" day ends before the next midnight: an order paid at that midnight
// and the closing of the next cash day are in no grouping of the day.
TEST_F(ReportTool, ToDayEndsBeforeTheNextMidnight)
{
    SetCurrentTextTable(BuiltInTable(0));
    // A separate folder holds sales at 12:00 and 23:59:59.999 on 3 March (200 + 77.77 = 277.77)
    // and one at 00:00 on 4 March (55.55).
    QTemporaryDir day;
    ASSERT_TRUE(day.isValid());
    records::History h;
    h.appendOrder(Sale(1, QStringLiteral("Космос"), 200, QDateTime(QDate(2026, 3, 3), QTime(12, 0))));
    h.appendOrder(
        Sale(2, QStringLiteral("Полночный квест"), 77.77, QDateTime(QDate(2026, 3, 3), QTime(23, 59, 59, 999))));
    h.appendOrder(Sale(3, QStringLiteral("Ранний квест"), 55.55, QDateTime(QDate(2026, 3, 4), QTime(0, 0))));
    records::AListZDen z3;
    z3.KasDen = int32_t(ToDayNumber(QDate(2026, 3, 3)));
    z3.VremNach = ToDayNumber(QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
    z3.VremZkr = ToDayNumber(QDateTime(QDate(2026, 3, 3), QTime(23, 59, 59, 999)));
    z3.Chekov = 2;
    z3.Summa = 277.77;
    // The second closing is a copy of the first with the next cash day, starting where the first
    // one ends, holding one check of 55.55.
    records::AListZDen z4 = z3;
    z4.KasDen += 1;
    z4.VremNach = z3.VremZkr;
    z4.VremZkr = ToDayNumber(QDateTime(QDate(2026, 3, 4), QTime(20, 0)));
    z4.Chekov = 1;
    z4.Summa = 55.55;
    h.appendClosing(z3);
    h.appendClosing(z4);
    QString error;
    ASSERT_EQ(records::SaveHistory(day.path(), records::HistoryOptions{}, h, 3, &error),
              records::HistorySaveResult::Written)
        << error.toStdString();
    const QString out = day.filePath(QStringLiteral("day.pdf"));
    // For every grouping, 277.77 must appear, while neither 55.55 nor the date 04.03.2026 may
    // appear, so neither the midnight sale nor the next cash day's closing reaches the day.
    for (const char* group : {"days", "weeks", "months", "cashdays", "hours", "weekdays"}) {
        SCOPED_TRACE(group);
        QFile::remove(out);
        const test::ToolRun r = test::RunRecordsTool(
            {QStringLiteral("report"), day.path(), QStringLiteral("visitors"), QStringLiteral("--from"),
             QStringLiteral("2026-03-03"), QStringLiteral("--to"), QStringLiteral("2026-03-03"),
             QStringLiteral("--group"), QString::fromLatin1(group), QStringLiteral("--pdf"), out});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString text = PdfText(out);
        EXPECT_TRUE(text.contains(QStringLiteral("277.77"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("55.55"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("04.03.2026"))) << text.toStdString();
    }
    // The games of the day: the last millisecond in, the midnight out.
    QFile::remove(out);
    const test::ToolRun games
        = test::RunRecordsTool({QStringLiteral("report"), day.path(), QStringLiteral("games"), QStringLiteral("--from"),
                                QStringLiteral("2026-03-03"), QStringLiteral("--to"), QStringLiteral("2026-03-03"),
                                QStringLiteral("--pdf"), out});
    ASSERT_EQ(games.code, 0) << games.err.toStdString();
    const QString text = PdfText(out);
    EXPECT_TRUE(text.contains(QStringLiteral("Полночный квест")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ранний квест")));
}

TEST_F(ReportTool, ListsTheReportsAndRefusesWhatItCannotDo)
{
    // --list needs no data folder; each key must be printed followed by a tab.
    const test::ToolRun list = test::RunRecordsTool({QStringLiteral("report"), QStringLiteral("--list")});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    for (const char* key : {"visitors", "hourly", "games", "cards", "log", "short", "medium", "full"})
        EXPECT_TRUE(list.out.contains(QLatin1String(key) + QLatin1Char('\t'))) << key;

    struct Case {
        QStringList args;
        int code;
    };
    const QString d = dir.path();
    // Exit 2 is expected for an unknown report name, a date not in yyyy-mm-dd form, missing --pdf
    // and an unknown grouping; exit 1 for a missing folder and an empty period. Every case must
    // write to stderr and leave no PDF.
    const Case cases[] = {
        {{"report", d, "nosuch", "--from", "2026-03-01", "--to", "2026-03-02", "--pdf", Out()}, 2},
        {{"report", d, "short", "--from", "01.03.2026", "--to", "2026-03-02", "--pdf", Out()}, 2},
        {{"report", d, "short", "--from", "2026-03-01", "--to", "2026-03-02"}, 2},
        {{"report", d, "visitors", "--from", "2026-03-01", "--to", "2026-03-02", "--group", "years", "--pdf", Out()},
         2},
        {{"report", d + "/missing", "short", "--from", "2026-03-01", "--to", "2026-03-02", "--pdf", Out()}, 1},
        // Nothing in the period: said, and no file.
        {{"report", d, "short", "--from", "2025-01-01", "--to", "2025-01-31", "--pdf", Out()}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // Removing the PDF first makes the no-file check refer to this run only.
        QFile::remove(Out());
        const test::ToolRun r = test::RunRecordsTool(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(QFile::exists(Out()));
    }
}

} // namespace
