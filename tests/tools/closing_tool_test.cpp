// kirvo-records closing DATA_DIR YYYY-MM-DD (--pdf OUT | --xlsx OUT): the
// closing of a recorded cash day from a copy of a station's folder, the
// spreadsheet read back with openpyxl and the PDF with pdftotext; the staff
// table by the station's staff identification; bad arguments and a cash
// day that was never closed.
#include "recordstool.h"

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

// Day number of 2026-03-d at hh:mm as ToDayNumber gives it; every time in the fixture falls in
// March 2026, so only the day and the hour vary.
double At(int d, int hh, int mm = 0)
{
    return ToDayNumber(QDateTime(QDate(2026, 3, d), QTime(hh, mm)));
}

// One paid order with a single game line, by staff ID 1. A toPay below 0 means no advance, and the
// sum to pay is price minus discount: Гонки VR at 300 with nothing off gives 300. Any other toPay
// is taken as given: Космос at 200 with 20 off and toPay 30 keeps 30, the other 150 of the 180
// being the advance. Nalich is set to that sum either way.
records::AListOplIIgri Sale(double paid, const QString& game, double price, const QString& staff, uint8_t percent = 0,
                            double discount = 0, double toPay = -1)
{
    records::AListOplIIgri o;
    o.DT_Opl = paid;
    o.ID_Adm = 1;
    o.Naim_Adm = staff;
    o.PLKIgri.push_back({paid, game, 600, 1, price});
    o.Stoim = price;
    o.Skidka = percent;
    o.SumSk = discount;
    o.StoimItg = toPay < 0 ? price - discount : toPay;
    o.Nalich = o.StoimItg;
    return o;
}

// Every row of the first sheet that holds a value: its values joined by
// "|", numbers as Python writes them.
const char kRows[] = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows(values_only=True):
    values = [str(v) for v in row if v is not None]
    if values:
        print("|".join(values))
)";

// Runs the openpyxl script on the workbook and returns its printed rows. On a timeout or a
// non-zero exit it adds a non-fatal failure with Python's stderr and returns an empty list, so
// each row check that follows still fails with its own message.
QStringList SheetRows(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kRows), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl did not read " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs pdftotext -layout and then simplifies the text, which turns each run of spaces and line
// breaks into one space. The row "Анна|1|300.00" is therefore looked for as "Анна 1 300.00". A
// failed run adds a non-fatal failure and returns empty text.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext did not read " << pdf.toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Two closed cash days. 04.03: a cash sale, a card sale with 10 % off
// whose advance paid 150 of the 180, and a sale at the very moment of the
// closing; 05.03, starting at that moment: one sale.
class ClosingTool : public ::testing::Test {
protected:
    // Day 4 runs from At(3, 20) to At(4, 22), and day 5 starts at that same moment, so the 22:00
    // sale on the 4th lies on the border of both days. The expected rows repeat these figures:
    // 3|3|550.00, 1|1|20.00, 380 in the till and in cash (300 + 30 + 50), and 150 advance. A
    // failed ASSERT here skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        records::History h;
        h.appendOrder(Sale(At(4, 10), QStringLiteral("Гонки VR"), 300, QStringLiteral("Анна")));
        h.appendOrder(Sale(At(4, 21), QStringLiteral("Космос"), 200, QStringLiteral("Борис"), 10, 20, 30));
        h.appendOrder(Sale(At(4, 22), QStringLiteral("Полночь"), 50, QStringLiteral("Борис")));
        h.appendOrder(Sale(At(5, 12), QStringLiteral("Квест"), 100, QStringLiteral("Анна")));
        records::AListZDen z4;
        z4.KasDen = int32_t(ToDayNumber(QDate(2026, 3, 4)));
        z4.VremNach = At(3, 20);
        z4.VremZkr = At(4, 22);
        z4.Chekov = z4.Gostey = 3;
        z4.ChekSkid = z4.GostSkid = 1;
        z4.SummSkid = 20;
        z4.Summa = 550;
        z4.Nalich = z4.SummaZkr = 380;
        z4.Avans = 150;
        z4.Zakril = QStringLiteral("Ирина");
        records::AListZDen z5;
        z5.KasDen = z4.KasDen + 1;
        z5.VremNach = z4.VremZkr;
        z5.VremZkr = At(5, 22);
        z5.Chekov = z5.Gostey = 1;
        z5.Summa = z5.Nalich = z5.SummaZkr = 100;
        z5.Zakril = QStringLiteral("Пётр");
        h.appendClosing(z4);
        h.appendClosing(z5);
        QString error;
        ASSERT_EQ(records::SaveHistory(dir.path(), records::HistoryOptions{}, h, 4, &error),
                  records::HistorySaveResult::Written)
            << error.toStdString();
        // Identification is on (1) by default, so the staff table is expected. A test may write
        // the settings again with 0.
        SaveSettings(1);
    }
    // Writes the station settings into dir with the two staff members Анна and Борис, storing
    // identification in Panel_IspDanAdm. StaffTableOnlyWithStaffIdentification relies on a second
    // call taking effect over the first.
    void SaveSettings(uint8_t identification)
    {
        records::Settings s;
        s.Edit_Name_Zavd = QStringLiteral("Клуб Орбита");
        s.Panel_IspDanAdm = identification;
        s.StaffList = {{0, QStringLiteral("Анна"), QStringLiteral("11"), false},
                       {0, QStringLiteral("Борис"), QStringLiteral("22"), false}};
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        QString error;
        ASSERT_TRUE(records::SaveSettings(s, env, false, false, &error)) << error.toStdString();
    }
    // Runs the tool's closing command on dir for the given day, writing the format `kind` (--pdf
    // or --xlsx) to out.
    test::ToolRun Run(const QString& day, const QString& kind, const QString& out)
    {
        return test::RunRecordsTool({QStringLiteral("closing"), dir.path(), day, kind, out});
    }
    // outDir keeps the tool's output out of the data folder. The file count of dir checked at the
    // end of the first test therefore changes only if the tool writes into dir.
    QTemporaryDir dir;
    QTemporaryDir outDir;
};

TEST_F(ClosingTool, TheClosingSheetAsSpreadsheetAndAsPdf)
{
    const QString xlsx = outDir.filePath(QStringLiteral("day.xlsx"));
    const QString pdf = outDir.filePath(QStringLiteral("day.pdf"));
    struct Case {
        const char* day;
        QStringList rows;   // as the spreadsheet has them
        QStringList absent; // in neither file
    };
    const Case cases[] = {
        {"2026-03-04",
         {"Клуб Орбита", "Системный балансовый отчёт", "Кассовый день 04.03.2026", "Оплачено|3|3|550.00",
          "Скидки на чек|1|1|20.00", "В кассе|380.00", "Наличные|380.00", "Безналичные|0.00", "Аванс / Бонус|150.00",
          "Закрыл кассу:   Ирина", "Заказы по работникам", "Анна|1|300.00", "Борис|2|250.00", "Гонки VR|1|300.00",
          "Космос|1|180.00", "Полночь|1|50.00"},
         {"Квест"}},
        // The sale at the moment the day before was closed is not counted
        // again.
        {"2026-03-05",
         {"Кассовый день 05.03.2026", "Оплачено|1|1|100.00", "Закрыл кассу:   Пётр", "Анна|1|100.00", "Квест|1|100.00"},
         {"Полночь", "Борис", "Гонки VR"}},
    };
    // Both cases write to the same two output paths, and each run overwrites the one before.
    // SCOPED_TRACE names the day in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const test::ToolRun x = Run(QString::fromLatin1(c.day), QStringLiteral("--xlsx"), xlsx);
        ASSERT_EQ(x.code, 0) << x.err.toStdString();
        const QStringList rows = SheetRows(xlsx);
        for (const QString& r : c.rows)
            EXPECT_TRUE(rows.contains(r)) << r.toStdString() << "\n" << rows.join(QLatin1Char('\n')).toStdString();

        const test::ToolRun p = Run(QString::fromLatin1(c.day), QStringLiteral("--pdf"), pdf);
        ASSERT_EQ(p.code, 0) << p.err.toStdString();
        const QString text = PdfText(pdf);
        // Taken by value because replace changes the string. Pipes become spaces and the result is
        // simplified, so "Закрыл кассу:   Ирина" is looked for as "Закрыл кассу: Ирина", the way
        // PdfText gives it.
        for (QString r : c.rows)
            EXPECT_TRUE(text.contains(r.replace(QLatin1Char('|'), QLatin1Char(' ')).simplified()))
                << r.toStdString() << "\n"
                << text.toStdString();
        // A name listed as absent may appear in no spreadsheet row and nowhere in the PDF text.
        // Квест belongs to the 5th. Полночь, already counted on the 4th, must not come back on the
        // 5th.
        for (const QString& a : c.absent) {
            EXPECT_FALSE(rows.join(QLatin1Char('\n')).contains(a)) << a.toStdString();
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
        }
    }
    // The data folder is only read.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// The staff table follows the station's staff identification, not the
// bare staff list, in both forms.
TEST_F(ClosingTool, StaffTableOnlyWithStaffIdentification)
{
    // With identification off, the game table still lists Космос. The staff heading and the staff
    // names must be gone, even though the staff list still holds both members.
    SaveSettings(0);
    const QString xlsx = outDir.filePath(QStringLiteral("day.xlsx"));
    const QString pdf = outDir.filePath(QStringLiteral("day.pdf"));
    ASSERT_EQ(Run(QStringLiteral("2026-03-04"), QStringLiteral("--xlsx"), xlsx).code, 0);
    ASSERT_EQ(Run(QStringLiteral("2026-03-04"), QStringLiteral("--pdf"), pdf).code, 0);
    const QString rows = SheetRows(xlsx).join(QLatin1Char('\n'));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(rows.contains(QStringLiteral("Космос|1|180.00"))) << rows.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Космос 1 180.00"))) << text.toStdString();
    for (const QString& staff : {QStringLiteral("Заказы по работникам"), QStringLiteral("Анна")}) {
        EXPECT_FALSE(rows.contains(staff)) << staff.toStdString();
        EXPECT_FALSE(text.contains(staff)) << staff.toStdString();
    }
}

TEST_F(ClosingTool, RefusesWhatItCannotDo)
{
    const QString out = outDir.filePath(QStringLiteral("day.pdf"));
    const QString d = dir.path();
    struct Case {
        QStringList args;
        int code;
    };
    // Bad usage exits with 2: a day not in YYYY-MM-DD form, an unknown format flag, or a missing
    // output path or format. A data folder that does not exist, or a day with no closing, exits
    // with 1. Every case must print to stderr and leave no output file. All cases share one path,
    // so a file left by any case also fails each case after it.
    const Case cases[] = {
        {{"closing", d, "04.03.2026", "--pdf", out}, 2},
        {{"closing", d, "2026-03-04", "--csv", out}, 2},
        {{"closing", d, "2026-03-04", "--pdf"}, 2},
        {{"closing", d, "2026-03-04"}, 2},
        {{"closing", d + "/missing", "2026-03-04", "--pdf", out}, 1},
        // A cash day that was never closed: said, and no file.
        {{"closing", d, "2026-03-06", "--pdf", out}, 1},
        {{"closing", d, "2026-03-06", "--xlsx", out}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const test::ToolRun r = test::RunRecordsTool(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(QFile::exists(out));
    }
    // A separate run checks that the refusal of the unclosed day names it in day.month.year form,
    // 06.03.2026, unlike the argument it was given.
    const test::ToolRun none = test::RunRecordsTool(
        {QStringLiteral("closing"), d, QStringLiteral("2026-03-06"), QStringLiteral("--pdf"), out});
    EXPECT_TRUE(none.err.contains(QStringLiteral("06.03.2026"))) << none.err.toStdString();
}

} // namespace
