// Reports drawn into PDF files and read back with pdftotext: the receipt
// with its hidden objects, and the games list with its fields and DatZ.
#include "app/gameslist.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "records/games.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/render/reportprint.h"
#include "report/render/reportrender.h"
#include "report/reportoutput.h"
#include "report/reporttemplate.h"

#include <QDate>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::report;
using namespace kirvo::app;

namespace {

// The text of a PDF file as pdftotext reads it (layout kept), or a null
// string when the tool is missing.
QString PdfText(const QString& path)
{
    // Returning before starting the process keeps a missing tool from reading as an empty PDF; the
    // fixture's SetUp already stops each test in that case.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return {};
    QProcess p;
    // With -layout the columns keep their printed places, so a label and its amount stay on one
    // line; "-" sends the text to standard output instead of a file.
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
    // The wait is capped at 30 seconds, and whatever was written by then is returned, so a failed
    // or slow run yields short text and the later contains() checks fail.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs pdfinfo and reads its "Pages:" line, for example "Pages:          3" gives mid(6) "
// 3", trimmed to 3.
int PdfPages(const QString& path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    // No "Pages:" line, as when pdfinfo is missing or the file does not read, gives -1, which
    // fails the page-count checks below.
    return -1;
}

// The Russian table, as the program has it after its first build.
const bool kRussianTable = [] {
    // The lambda initialises a namespace-scope constant, so it runs as the program starts, before
    // any test; the Russian captions expected below, such as "Список игр", depend on it.
    SetCurrentTextTable(BuiltInTable(0));
    return true;
}();

// Turns a calendar date and time into the program's day number; for example Day(2024, 3, 5, 9, 7,
// 3) is the "now" that later shows as "05.03.2024  09:07:03".
double Day(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return ToDayNumber(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)));
}

class ReportPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty())
            << "pdftotext (poppler-utils) is not installed";
        // Money options are process-wide state set through a setter; resetting them to defaults
        // keeps formats such as 4250.5 to "4250.50" independent of whatever another test set.
        money::SetMoneyOptions(money::MoneyOptions{});
        ASSERT_TRUE(dir_.isValid());
    }
    // Lays the report out into pages, writes them as a PDF in the temporary folder and returns the
    // path; failures are EXPECTs, so the path is still returned and the text checks then print
    // what was read.
    QString Export(Report& r, const char* name)
    {
        PreparedReport p;
        QString error;
        EXPECT_TRUE(PrepareReport(r, &p, &error)) << error.toStdString();
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(ExportPdf(p, path, &error)) << error.toStdString();
        // Kept for a look when KIRVO_SCREENSHOTS names a folder.
        const QString keep = qEnvironmentVariable("KIRVO_SCREENSHOTS");
        if (!keep.isEmpty())
            QFile::copy(path, keep + "/" + name);
        return path;
    }
    // QTemporaryDir deletes the folder and the PDFs in it when the fixture is destroyed.
    QTemporaryDir dir_;
};

} // namespace

TEST_F(ReportPdf, ReceiptShowsItsFieldsAndLeavesHiddenObjectsOut)
{
    Report r;
    ASSERT_TRUE(LoadBuiltInReport("frxReport_Chek", r));
    r.title = "Чек";
    // The suffix is appended to each amount so the drawn lines read like "Сумма 450.00 руб", as
    // checked below.
    const QString rub = " руб";
    r.setVariable("Name_Zavd", "Клуб Виртуальность");
    r.setVariable("Nchet", "000042");
    r.setVariable("times", "14:05");
    r.setVariable("datas", "5 марта 2024 года");
    // Cashier and card are left empty; their objects are hidden just below as well.
    r.setVariable("FIOAdm", "");
    r.setVariable("KodDK", "");
    r.setVariable("summa3", "450.00" + rub);
    r.setVariable("procent", "0");
    r.setVariable("summa4", "0.00" + rub);
    r.setVariable("summaA", "0.00" + rub);
    r.setVariable("Koplate", "450.00" + rub);
    r.setVariable("Nal", "500.00" + rub);
    r.setVariable("Sdacha", "50.00" + rub);
    r.setVariable("poslednya_nadpis", "Приходите к нам ещё");
    // No cashier, no card, no discount, cash not shown: those objects go.
    for (const char* hidden : {"Memo20", "Memo19", "Memo18", "Memo16"})
        ASSERT_TRUE(r.setVisible(hidden, false)) << hidden;
    // Column names are the fields the receipt layout asks for; values are already formatted
    // strings, passed through as they are.
    TableDataSet lines({"NameIgr", "KolIgr", "Cena", "Summa"});
    lines.addRow({"Космический рейс", "2", "150.00", "300.00"});
    lines.addRow({"Гонки", "1", "150.00", "150.00"});
    // Passes the address of the local table, which stays in scope through Export below.
    r.setDataSet("frxUserDataSet_Chek", &lines);

    const QString text = PdfText(Export(r, "receipt.pdf"));
    // simplified() turns the padding that -layout puts between columns into single spaces, so
    // "Сумма      450.00 руб" matches "Сумма 450.00 руб".
    for (const char* expected :
         {"Клуб Виртуальность", "Счёт № 000042", "14:05 5 марта 2024 года", "Наименование", "Космический рейс",
          "300.00", "Гонки", "Сумма 450.00 руб", "К оплате 450.00 руб", "Сдача 50.00 руб", "Приходите к нам ещё"})
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // These labels are expected to disappear along with the hidden objects; their amounts are not
    // checked, since "0.00 руб" alone could not tell which object drew it.
    for (const char* absent : {"Администратор", "Дисконтная карта", "Скидка", "Наличные"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
}

TEST_F(ReportPdf, GamesListHasEveryGameWithItsFieldsAndTheDate)
{
    // The first game fills every field; the second leaves most at values the list shows as empty,
    // to cover the blanking rules.
    records::GameCatalogue games;
    records::AListIgri a;
    a.Name = "Beat Saber";
    // Only the date of DT_Dob is shown ("15.01.2024"), while DT_PosIgr shows date and time,
    // seconds included.
    a.DT_Dob = Day(2024, 1, 15, 10, 0);
    a.DT_PosIgr = Day(2024, 3, 1, 18, 30, 5);
    a.KolZap = 17;
    // VremIgr shows as the plain count "600", while the price and paid fields get two decimals,
    // e.g. 250 gives "250.00".
    a.VremIgr = 600;
    a.CenaVrem = 250;
    a.CenaIgri = 0.004; // below 0.01: empty
    a.Oplach = 4250.5;
    a.VremZad = 0; // empty
    a.Prim = "шлем 2";
    games.append(a);
    records::AListIgri b;
    b.Name = "Half-Life: Alyx";
    b.DT_Dob = 5000; // 9999 or less: empty
    b.KolZap = 0;    // empty
    b.CenaIgri = 300;
    b.VremZad = 15;
    games.append(b);

    records::Settings settings;
    settings.Edit_Name_Zavd = "VR Арена";
    Report r;
    // Rows follow the order of append; a row past the end or an unknown field name gives an empty
    // string, as the last two cases below check.
    GamesListDataSet data(games);
    const double now = Day(2024, 3, 5, 9, 7, 3);
    // Fills the list's variables from the settings and the moment given; the data set must outlive
    // the report's use of it, here the whole test.
    PrepareGamesListReport(r, data, settings, now);
    // Two spaces separate date and time in DatZ; after simplified() the PDF text shows one.
    EXPECT_EQ(r.variable("DatZ"), "05.03.2024  09:07:03");
    EXPECT_EQ(r.variable("Zakr"), "Список игр");
    // CheckReport lists unset variables, missing pages and missing data sets; an empty list means
    // the layout is fully bound.
    EXPECT_TRUE(CheckReport(r).isEmpty()) << CheckReport(r).join("\n").toStdString();

    // The data set answers as the list shows the catalogue.
    struct Field {
        int row;
        const char* field;
        const char* value;
    } fields[] = {
        {0, "Name", "Beat Saber"},
        {0, "DT_Dob", "15.01.2024"},
        {0, "DT_PosIgr", "01.03.2024  18:30:05"},
        {0, "KolZap", "17"},
        {0, "VremIgr", "600"},
        {0, "CenaVrem", "250.00"},
        {0, "CenaIgri", ""},
        {0, "Oplach", "4250.50"},
        {0, "VremZad", ""},
        {0, "Prim", "шлем 2"},
        {1, "DT_Dob", ""},
        {1, "DT_PosIgr", ""},
        {1, "KolZap", ""},
        {1, "VremZad", "15"},
        {1, "CenaIgri", "300.00"},
        {0, "Nothing", ""},
        {2, "Name", ""},
    };
    // Compared as exact strings, so an empty expectation also fails on a stray space or "0".
    for (const Field& f : fields)
        EXPECT_EQ(data.value(f.row, f.field), QString::fromUtf8(f.value)) << f.row << " " << f.field;

    const QString text = PdfText(Export(r, "games.pdf"));
    for (const char* expected : {"VR Арена", "Список игр", "05.03.2024 09:07:03", "Beat Saber", "15.01.2024",
                                 "01.03.2024 18:30:05", "4250.50", "шлем 2", "Half-Life: Alyx", "300.00"})
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Spaces are removed so a footer drawn as "1 / 1" or "1/1" both match; two games fit on one
    // page.
    EXPECT_TRUE(QString(text).remove(' ').contains("1/1"));
}

TEST_F(ReportPdf, LongListRunsOverSeveralPagesWithTheirNumbers)
{
    records::GameCatalogue games;
    for (int i = 0; i < 120; ++i) {
        records::AListIgri g;
        // Three-digit zero padding, i = 0 gives "Game 001" and i = 119 gives "Game 120", keeps the
        // checks unambiguous: unpadded, "Game 1" would also match "Game 12".
        g.Name = QString("Game %1").arg(i + 1, 3, 10, QChar('0'));
        games.append(g);
    }
    Report r;
    GamesListDataSet data(games);
    // Default settings and a date at midnight; only the paging matters here.
    PrepareGamesListReport(r, data, records::Settings{}, Day(2024, 3, 5));
    const QString path = Export(r, "long.pdf");
    const int pages = PdfPages(path);
    // 120 rows are expected not to fit on two pages; a missing pdfinfo gives -1 and fails here.
    EXPECT_GE(pages, 3);
    const QString text = PdfText(path);
    EXPECT_TRUE(text.contains("Game 001") && text.contains("Game 120"));
    // The last page's footer reads "N/N", for example "3/3" when pdfinfo counts 3 pages.
    EXPECT_TRUE(QString(text).remove(' ').contains(QString("%1/%1").arg(pages)));
}

TEST(GamesListReport, EmptyCatalogueSaysSoAndShowsNothing)
{
    records::GameCatalogue games;
    // Collects the messages instead of showing them, so the test can compare their texts.
    RecordingDialogs dialogs;
    int shown = 0;
    // The previewer is a global hook, and this lambda captures the local counter by reference, so
    // it is cleared at the end, before that counter goes out of scope.
    SetReportPreviewer([&](Report&, const QString&) { ++shown; });
    // An empty catalogue gives the "Список пуст" message and false, without a preview.
    EXPECT_FALSE(ShowGamesList(games, records::Settings{}, dialogs));
    EXPECT_EQ(dialogs.shown, QStringList({"Список пуст"}));
    records::AListIgri g;
    g.Name = "X";
    games.append(g);
    EXPECT_TRUE(ShowGamesList(games, records::Settings{}, dialogs));
    EXPECT_EQ(shown, 1);
    SetReportPreviewer({});
}

TEST(OutputReport, ScreenPreviewsAndAFailingPrinterFallsBackToThePreview)
{
    Report r;
    ASSERT_TRUE(LoadBuiltInReport("frxReport_SpisIgri", r));
    int previews = 0;
    QString shownWith;
    const ReportPreviewer preview = [&](Report&, const QString& why) {
        ++previews;
        shownWith = why;
    };
    QString error;
    // With false as its first member the request asks for the screen, so the previewer runs and
    // the result is Previewed.
    EXPECT_EQ(OutputReport(r, {false, "", 1}, preview, &error), OutputResult::Previewed);
    EXPECT_EQ(previews, 1);
    // An unknown printer name gives PrintFailed, yet the previewer still runs, receiving the error
    // text as its reason.
    EXPECT_EQ(OutputReport(r, {true, "No Such Printer 7", 1}, preview, &error), OutputResult::PrintFailed);
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(error.contains("No Such Printer 7")) << error.toStdString();
    EXPECT_EQ(shownWith, error);
    // A layout error shows the preview too, with the error.
    Report broken;
    // The template parses, since the subreport's page is not looked up while reading; the missing
    // page "X" only surfaces when the report is laid out.
    ASSERT_TRUE(ParseReportTemplate(R"(<report><page><band type="title"><subreport page="X"/></band></page></report>)",
                                    broken, nullptr));
    // An empty printer name with printing asked, but the layout fails first: still PrintFailed
    // with one more preview.
    EXPECT_EQ(OutputReport(broken, {true, "", 1}, preview, &error), OutputResult::PrintFailed);
    EXPECT_EQ(previews, 3);
    EXPECT_TRUE(shownWith.contains("the page \"X\" of the subreport")) << shownWith.toStdString();
}

TEST(CommonVariables, EstablishmentDatesPeriodAndColumnTitles)
{
    records::Settings s;
    s.Edit_Name_Zavd = "Зал 1";
    s.Edit_Name_Firm = "ООО Ромашка";
    s.Edit31 = "Директор";
    s.Edit32 = "Иванов И. И.";
    // With this flag set den_ed carries Edit_Dob_DES; set to 0 further down it comes out empty.
    s.CheckBox_Dob_DE = 1;
    s.Edit_Dob_DES = "руб";
    // An index of -1 selects no installed family, so srrrr falls back to "MS Sans Serif".
    s.FontComboBox_ShriftOtch = -1;
    Report r;
    // The title is copied into Zakr as it stands, trailing space included.
    r.title = "Посетители по ";
    // The last two day numbers both fall on 31 December 2024: the year gives TekGod 2024 and
    // BudGod 2025, the day 31, the month in genitive form, and dattimm carries the time 10:01:02
    // of the last.
    SetCommonReportVariables(r, s, Day(2024, 3, 1), Day(2024, 3, 1, 23, 59, 59), Day(2024, 12, 31, 10),
                             Day(2024, 12, 31, 10, 1, 2));
    const std::pair<const char*, const char*> expected[] = {
        {"Name_Zavd", "Зал 1"},
        {"Name_Firm", "ООО Ромашка"},
        {"DOLZN1", "Директор"},
        {"FIO_DOLZN1", "Иванов И. И."},
        {"TekGod", "2024"},
        {"BudGod", "2025"},
        {"TekDen", "31"},
        {"TekMes", "декабря"},
        {"Zakr", "Посетители по "},
        {"DatZ", "01.03.2024  00:00:00 - 01.03.2024  23:59:59"},
        {"dattimm", "31 декабря 2024 года  10:01:02"},
        {"den_ed", "руб"},
        {"srrrr", "MS Sans Serif"},
        {"Nk_Kol", "Кол."},
        {"sumdn", "Сумма"},
        {"Nk_Igri", "Игры"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(r.variable(name), QString::fromUtf8(value)) << name;
    s.CheckBox_Dob_DE = 0;
    // Zero for both period ends; only den_ed is checked afterwards.
    SetCommonReportVariables(r, s, 0, 0, Day(2024, 1, 1), Day(2024, 1, 1));
    EXPECT_EQ(r.variable("den_ed"), "");
    // The index picks from the list given: 1 in {"A", "DejaVu Sans"} is "DejaVu Sans", while 2 in
    // a two-entry list is past the end and falls back.
    EXPECT_EQ(ReportFontName(1, {"A", "DejaVu Sans"}), "DejaVu Sans");
    EXPECT_EQ(ReportFontName(2, {"A", "B"}), "MS Sans Serif");
}

// The report font setting indexes the installed font families, which only
// the render side can list: without them every report gets "MS Sans Serif".
TEST(CommonVariables, ReportFontComesFromTheInstalledFamilies)
{
    records::Settings s;
    s.FontComboBox_ShriftOtch = 0;
    Report r;
    // An empty family list means index 0 finds nothing, hence the fallback.
    SetReportFontFamilies({});
    SetCommonReportVariables(r, s, 0, 0, Day(2024, 1, 1), Day(2024, 1, 1));
    EXPECT_EQ(r.variable("srrrr"), "MS Sans Serif");

    // Fills the global list from the fonts installed on this machine, so index 0 now names
    // QFontDatabase's first family.
    InstallReportFontFamilies();
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty()) << "no fonts installed";
    SetCommonReportVariables(r, s, 0, 0, Day(2024, 1, 1), Day(2024, 1, 1));
    EXPECT_EQ(r.variable("srrrr"), families.at(0));
    // An index equal to the family count is one past the end and falls back.
    s.FontComboBox_ShriftOtch = int(families.size());
    SetCommonReportVariables(r, s, 0, 0, Day(2024, 1, 1), Day(2024, 1, 1));
    EXPECT_EQ(r.variable("srrrr"), "MS Sans Serif");
    // Clears the global list again so later tests start without families.
    SetReportFontFamilies({});
}
