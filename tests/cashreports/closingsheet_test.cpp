// The closing spreadsheet: written as .xlsx and read back cell by cell with
// openpyxl (values, fonts, alignment, wrap, merges, borders, number formats,
// widths, margins), saved safely (a full disk or a folder that cannot be
// written leaves no half file), and the same sheet through the report
// engine into a PDF read back with pdftotext.
#include "cashdesk/closingsheet.h"
#include "fulldisk.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/render/reportprint.h"
#include "report/render/reportrender.h"
#include "report/test_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::cashdesk;

namespace {

// The expected texts in every test below are Russian, so this table must be current before any
// test runs; the lambda initialiser sets it once, during static initialisation, ahead of all
// tests.
const bool kRussian = [] {
    SetCurrentTextTable(BuiltInTable(0));
    return true;
}();

// Turns a calendar time into the day number the records use; hours and minutes default to
// midnight, so int(At(2026, 3, 5)) is the whole day of 5 March.
double At(int y, int m, int d, int hh = 0, int mm = 0)
{
    return ToDayNumber(QDateTime(QDate(y, m, d), QTime(hh, mm)));
}

// Converts to std::string so that gtest failure messages print the text readably.
std::string S(const QString& s)
{
    return s.toStdString();
}

// Every cell that has a value, a style or a border, the merges, the widths
// and the margins of the first sheet, as JSON.
const char kDump[] = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        cells[c.coordinate] = {
            "value": c.value if c.value is None or isinstance(c.value, str) else repr(c.value),
            "type": c.data_type,
            "font": c.font.name, "size": c.font.sz, "bold": bool(c.font.b),
            "h": c.alignment.horizontal, "v": c.alignment.vertical, "wrap": bool(c.alignment.wrap_text),
            "format": c.number_format,
            "border": c.border.left.style,
        }
print(json.dumps({
    "cells": cells,
    "merges": sorted(str(m) for m in ws.merged_cells.ranges),
    "widths": {k: ws.column_dimensions[k].width for k in "ABCD"},
    "margins": [ws.page_margins.top, ws.page_margins.bottom, ws.page_margins.left, ws.page_margins.right],
    "max_row": ws.max_row,
}))
)";

// Runs kDump under python3 with the file path as sys.argv[1] and parses its printed JSON; a
// non-zero exit is reported with the script's stderr, and unparsable output gives an empty object,
// which makes the callers' cell lookups fail rather than crash.
QJsonObject ReadBack(const QString& path)
{
    QProcess p;
    p.start("/usr/bin/python3", {"-c", kDump, path});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Builds one paid order whose totals follow from its lines: for "beta" ×2 at 150 with 10, Stoim =
// 300, SumSk = 300 * 10 / 100 = 30, StoimItg = 270, and Nalich takes all of StoimItg.
records::AListOplIIgri Sale(double paid, const char* staff, std::initializer_list<std::pair<const char*, int>> lines,
                            double price, int skidka = 0)
{
    records::AListOplIIgri o;
    o.DT_Opl = paid;
    o.Naim_Adm = QString::fromUtf8(staff);
    for (const auto& [name, kol] : lines) {
        // Each line is stamped with the payment time; the 600 is the same for every line in these
        // tests.
        o.PLKIgri.push_back({paid, QString::fromUtf8(name), 600, kol, price});
        o.Stoim += kol * price;
    }
    // The discount is narrowed to uint8_t, so only values from 0 to 255 survive unchanged.
    o.Skidka = uint8_t(skidka);
    o.SumSk = o.Stoim * skidka / 100;
    o.StoimItg = o.Stoim - o.SumSk;
    o.Nalich = o.StoimItg;
    return o;
}

// Gives every figure a different value so each expected cell can only come from one field; the
// sheet's D14 of 500,00 is 870 - 370.
records::AListZDen Closing()
{
    records::AListZDen z;
    z.KasDen = int(At(2026, 3, 5));
    // Starting at 22:15 on the day before the 23:40 closing makes row 4 show both dates.
    z.VremNach = At(2026, 3, 4, 22, 15);
    z.VremZkr = At(2026, 3, 5, 23, 40);
    z.Chekov = 6;
    z.Gostey = 4;
    z.ChekSkid = z.GostSkid = 1;
    z.SummSkid = 30;
    z.Summa = 1100;
    z.Nalich = 370;
    z.SummaZkr = 870;
    z.ChekVnes = 1;
    z.VnesenDn = 100;
    z.ChekIzyt = 1;
    z.IzyatDn = 300;
    z.Zakril = "Ирина";
    return z;
}

// Three sales on 5 March: Ivan 100, Olga 300 less 10% = 270, and Olga 3 × 200 + 200 = 800. Staff
// rows expect the sums before discount (Olga 1100), while goods rows expect after it (Alpha 1 + 3
// = 4 for 700, beta 2 for 270).
PeriodList Orders()
{
    return {Sale(At(2026, 3, 5, 10), "Ivan", {{"Alpha", 1}}, 100),
            Sale(At(2026, 3, 5, 11), "Olga", {{"beta", 2}}, 150, 10),
            Sale(At(2026, 3, 5, 12), "Olga", {{"Alpha", 3}, {"Gamma [VR]", 1}}, 200)};
}

// A print server this program started for itself is stopped while the
// program can still run the script (its own stop at exit comes too late
// for it here).
struct PrivatePrintServer : ::testing::Environment {
    // When KIRVO_TEST_PRINTER is set, the queue belongs to an outside server, and this program
    // must not stop it.
    const bool shared = !qEnvironmentVariableIsEmpty("KIRVO_TEST_PRINTER");
    void TearDown() override
    {
        // The folder name carries this process's id, so only a server this process started is
        // found here.
        const QString dir
            = QDir::temp().filePath(QStringLiteral("kirvo-cups-test-%1").arg(QCoreApplication::applicationPid()));
        // Runs the script's stop step only when that folder exists, i.e. only when a private
        // server was started during this run.
        if (!shared && QFileInfo::exists(dir))
            QProcess::execute("bash",
                              {QStringLiteral(KIRVO_TEST_DATA "/../../scripts/cups-test-printer"), "stop", dir});
    }
};
// Registration happens at static initialisation; gtest takes ownership of the environment and
// calls TearDown after the last test.
[[maybe_unused]] ::testing::Environment* const privatePrintServer
    = ::testing::AddGlobalTestEnvironment(new PrivatePrintServer);

class ClosingSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets money formatting to its defaults before each test, so the decimal separator and
        // amounts do not depend on an earlier test.
        money::SetMoneyOptions(money::MoneyOptions{});
        ASSERT_TRUE(dir.isValid());
    }
    // A fresh temporary folder for each test, removed with the fixture.
    QTemporaryDir dir;
};

} // namespace

TEST_F(ClosingSheetTest, EveryCellAsTheSpreadsheetHasIt)
{
    // The last argument true lets the staff table appear; EdgeCasesOfTheSheet shows it absent when
    // false.
    const ClosingSheet sheet = BuildClosingSheet(Closing(), Orders(), "VR Арена", true);
    const QString path = dir.filePath("sheet.xlsx");
    QString error;
    ASSERT_TRUE(WriteClosingSheet(sheet, path, &error)) << S(error);
    const QJsonObject book = ReadBack(path);
    const QJsonObject cells = book["cells"].toObject();

    struct Cell {
        const char* at;
        // A value that starts with "#" must be a numeric cell; every other value must be a text
        // cell.
        const char* value; // "#n": the number n
        double size;
        bool bold;
        const char* h;
        bool wrap;
        const char* format;
        bool border;
    } expected[] = {
        {"A1", "VR Арена", 11, true, "center", false, "General", false},
        {"A2", "Системный балансовый отчёт", 11, false, "center", false, "General", false},
        {"A3", "Кассовый день 05.03.2026", 11, false, "center", false, "General", false},
        {"A4", "22:15  4 марта 2026 года - 23:40  5 марта 2026 года", 11, false, "center", false, "General", false},
        {"B6", "Кол. Заказов", 12, true, "center", true, "General", true},
        {"C6", "Гостей", 12, true, "center", true, "General", true},
        {"D6", "Сумма", 12, true, "center", false, "General", true},
        {"A7", "Оплачено", 12, true, "left", false, "General", true},
        {"B7", "#6", 12, false, "center", false, "General", true},
        {"C7", "#4", 12, false, "center", false, "General", true},
        {"D7", "1100,00", 12, false, "right", false, "@", true},
        {"A8", "Скидки на чек", 12, true, "left", false, "General", true},
        {"D8", "30,00", 12, false, "right", true, "@", true},
        {"A9", "Наценки на чек", 12, true, "left", false, "General", true},
        {"B9", "#0", 12, false, "center", false, "General", true},
        {"A10", "Внесение денег в кассу", 12, true, "left", false, "General", true},
        {"D10", "100,00", 12, false, "right", true, "@", true},
        {"A11", "Изъятие денег из кассы", 12, true, "left", false, "General", true},
        {"B11", "#1", 12, false, "center", false, "General", true},
        {"D11", "300,00", 12, false, "right", true, "@", true},
        {"A12", "В кассе", 12, true, "right", false, "General", false},
        {"D12", "870,00", 12, true, "right", false, "General", false},
        {"A13", "Наличные", 11, false, "right", false, "General", false},
        {"D13", "370,00", 11, false, "right", false, "General", false},
        {"A14", "Безналичные", 11, false, "right", false, "General", false},
        {"D14", "500,00", 11, false, "right", false, "General", false},
        {"A15", "Аванс / Бонус", 11, false, "right", false, "General", false},
        {"D15", "0,00", 11, false, "right", false, "General", false},
        {"A16", "Закрыл кассу:   Ирина", 12, true, "left", false, "General", false},
        // Staff, the largest sum first: Olga 300 + 800, Ivan 100.
        {"A18", "Заказы по работникам", 12, true, "left", false, "General", false},
        {"A19", "Администратор", 11, true, "center", true, "General", true},
        {"D19", "Сумма", 11, true, "center", true, "General", true},
        {"A20", "Olga", 10, false, "left", true, "General", true},
        {"B20", "#2", 10, false, "center", true, "General", true},
        {"D20", "1100,00", 10, false, "right", false, "General", true},
        {"A21", "Ivan", 10, false, "left", true, "General", true},
        {"D21", "100,00", 10, false, "right", false, "General", true},
        // Goods, the largest quantity first.
        {"A23", "Список Товаров/Услуг", 12, true, "left", false, "General", false},
        {"A24", "Наименование", 11, true, "center", true, "General", true},
        {"C24", "Кол.", 11, true, "center", true, "General", true},
        {"D24", "Стоимость", 11, true, "center", true, "General", true},
        {"A25", "Alpha", 10, false, "left", true, "General", true},
        {"C25", "#4", 10, false, "center", false, "General", true},
        {"D25", "700,00", 10, false, "right", false, "General", true},
        {"A26", "beta", 10, false, "left", true, "General", true},
        {"D26", "270,00", 10, false, "right", false, "General", true},
        {"A27", "Gamma [VR]", 10, false, "left", true, "General", true},
    };
    // Expected amounts are written with a comma and switched to the current separator, so the
    // table holds whatever the money options choose.
    const QChar mark = money::DecimalSeparator();
    for (const Cell& e : expected) {
        const QJsonObject c = cells[e.at].toObject();
        // ASSERT stops at the first missing cell instead of producing a cascade of field
        // mismatches for it.
        ASSERT_FALSE(c.isEmpty()) << e.at;
        QString value = QString::fromUtf8(e.value);
        if (value.startsWith('#')) {
            EXPECT_EQ(S(c["type"].toString()), "n") << e.at;
            EXPECT_EQ(c["value"].toString().toDouble(), value.mid(1).toDouble()) << e.at;
        } else {
            value.replace(',', mark);
            EXPECT_EQ(S(c["value"].toString()), S(value)) << e.at;
            EXPECT_EQ(S(c["type"].toString()), "s") << e.at;
        }
        // Every listed cell must use the same font and vertical centring, so these checks are not
        // in the table.
        EXPECT_EQ(S(c["font"].toString()), "Times New Roman") << e.at;
        EXPECT_EQ(c["size"].toDouble(), e.size) << e.at;
        EXPECT_EQ(c["bold"].toBool(), e.bold) << e.at;
        EXPECT_EQ(S(c["h"].toString()), e.h) << e.at;
        EXPECT_EQ(S(c["v"].toString()), "center") << e.at;
        EXPECT_EQ(c["wrap"].toBool(), e.wrap) << e.at;
        EXPECT_EQ(S(c["format"].toString()), e.format) << e.at;
        // The script returns null for a cell without a left border, and toString turns it into the
        // empty string expected here.
        EXPECT_EQ(S(c["border"].toString()), e.border ? "hair" : "") << e.at;
    }
    // Column C of the staff rows and of rows 10 and 11 stays empty.
    for (const char* empty : {"C10", "C11", "C20", "C21", "A5", "A17", "A22"})
        EXPECT_TRUE(cells[empty].toObject()["value"].isNull()) << empty;
    // The borders reach the empty cells of their tables.
    EXPECT_EQ(S(cells["A6"].toObject()["border"].toString()), "hair");
    // C20 has no value, so a hairline border here means the border was applied to the whole table
    // area, not just the filled cells.
    EXPECT_EQ(S(cells["C20"].toObject()["border"].toString()), "hair");

    QStringList merges;
    for (const QJsonValue& m : book["merges"].toArray())
        merges << m.toString();
    // Python sorts merges as strings, so "A18:D18" comes before "A1:D1" because '8' orders before
    // ':'.
    EXPECT_EQ(S(merges.join(' ')),
              "A12:C12 A13:C13 A14:C14 A15:C15 A16:D16 A18:D18 A1:D1 A23:D23 A24:B24 A25:B25 A26:B26 A27:B27 A2:D2 "
              "A3:D3 A4:D4");
    const QJsonObject widths = book["widths"].toObject();
    // The tolerance of 0.8 allows for width rounding by the writer or reader.
    EXPECT_NEAR(widths["A"].toDouble(), 25, 0.8);
    for (const char* c : {"B", "C", "D"})
        EXPECT_NEAR(widths[c].toDouble(), 12, 0.8) << c;
    for (const QJsonValue& m : book["margins"].toArray())
        EXPECT_NEAR(m.toDouble(), 12.0 / 72, 0.001);
    // Row 27 is the last goods row (Gamma [VR]), so nothing is written below the tables.
    EXPECT_EQ(book["max_row"].toInt(), 27);
}

TEST_F(ClosingSheetTest, EdgeCasesOfTheSheet)
{
    // lastRow is the final filled row, and row4 is the expected period line, or null when not
    // checked.
    struct Case {
        const char* name;
        bool orders;
        bool staffInUse;
        double vremNach;
        int lastRow;
        const char* row4;
    } cases[] = {
        // No staff and no goods: rows 1 to 16 only.
        {"bare", false, true, At(2026, 3, 4, 22, 15), 16, "22:15  4 марта 2026 года - 23:40  5 марта 2026 года"},
        // No period start: the closing time alone.
        {"nostart", false, false, 0, 16, "23:40  5 марта 2026 года"},
        // Goods without the staff list.
        {"nostaff", true, false, At(2026, 3, 4, 22, 15), 22, nullptr},
        {"both", true, true, At(2026, 3, 4, 22, 15), 27, nullptr},
    };
    for (const Case& c : cases) {
        records::AListZDen z = Closing();
        z.VremNach = c.vremNach;
        // Without orders there are neither staff nor goods rows, so the sheet ends at the "Закрыл
        // кассу" row, 16.
        const ClosingSheet sheet = BuildClosingSheet(z, c.orders ? Orders() : PeriodList(), "X", c.staffInUse);
        EXPECT_EQ(sheet.lastRow, c.lastRow) << c.name;
        // cell() takes the spreadsheet's 1-based row and a 0-based column, so (4, 0) is A4.
        if (c.row4)
            EXPECT_EQ(S(sheet.cell(4, 0)->text), c.row4) << c.name;
        const QString path = dir.filePath(QString(c.name) + ".xlsx");
        ASSERT_TRUE(WriteClosingSheet(sheet, path)) << c.name;
        // The file's last row must equal the built sheet's lastRow, so the writer adds no trailing
        // rows.
        EXPECT_EQ(ReadBack(path)["max_row"].toInt(), c.lastRow) << c.name;
    }
    // A withdrawal in the period is no good.
    records::AListOplIIgri out;
    // A cash withdrawal recorded as an order with negative amounts; lastRow staying 16 shows it
    // yields neither a staff row nor a goods row.
    out.ID_Adm = -2;
    out.Stoim = out.StoimItg = out.Nalich = -300;
    out.PLKIgri.push_back({0, "Изъятие денег из кассы", 0, 1, -300});
    EXPECT_EQ(BuildClosingSheet(Closing(), {out}, "X", true).lastRow, 16);

    // Rows made elsewhere, in order of appearance: sorted for the sheet.
    const ClosingSheet fromRows = BuildClosingSheet(Closing(), DiagrRows{{"Ivan", 1, 0, 100}, {"Olga", 2, 0, 1100}},
                                                    DiagrRows{{"beta", 0, 2, 270}, {"Alpha", 0, 4, 700}}, "X");
    // Ivan was given first, but Olga's larger sum moves her to the top of the staff table at row
    // 20.
    EXPECT_EQ(S(fromRows.cell(20, 0)->text), "Olga");
    // Alpha, with quantity 4, sorts ahead of beta, with 2, at the first goods row, 25.
    EXPECT_EQ(S(fromRows.cell(25, 0)->text), "Alpha");
    // Only two goods rows are given, so the sheet ends one row earlier than the 27 of the full
    // case.
    EXPECT_EQ(fromRows.lastRow, 26);
}

TEST_F(ClosingSheetTest, SavedInTheClosingsFolderAndReplacedWhole)
{
    records::Settings settings;
    settings.Edit_Name_Zavd = "VR Арена";
    const QString documents = dir.filePath("Documents");
    // The Documents folder does not exist yet, so this save must create it along with the closings
    // subfolder.
    ClosingSheetResult r = SaveClosingSheet(Closing(), Orders(), settings, false, documents);
    ASSERT_TRUE(r.saved) << S(r.error);
    EXPECT_TRUE(r.folderCreated);
    // The file name carries the closing's day as dd.MM.yyyy, inside a fixed subfolder of the given
    // folder.
    EXPECT_EQ(S(r.path), S(documents + "/Закрытие кассы и Отчёты Kirvo 2.17/Закрытие кассового дня 05.03.2026.xlsx"));
    EXPECT_TRUE(QFile::exists(r.path));

    // The same old closing shown twice: one "_copy" file, replaced.
    records::AListZDen z = Closing();
    // With this flag set, the save goes to a "_copy" file and leaves the first file untouched.
    ClosingSheetResult copy = SaveClosingSheet(z, {}, settings, true, documents);
    ASSERT_TRUE(copy.saved) << S(copy.error);
    EXPECT_FALSE(copy.folderCreated);
    EXPECT_TRUE(copy.path.endsWith("Закрытие кассового дня 05.03.2026_copy.xlsx"));
    z.Zakril = "Второй";
    // A second save of the same day with the flag overwrites the same "_copy" file; the changed
    // A16 proves the content was replaced.
    copy = SaveClosingSheet(z, {}, settings, true, documents);
    ASSERT_TRUE(copy.saved) << S(copy.error);
    EXPECT_EQ(S(ReadBack(copy.path)["cells"].toObject()["A16"].toObject()["value"].toString()),
              "Закрыл кассу:   Второй");
    QDir folder(QFileInfo(r.path).absolutePath());
    // Hidden files are counted too, so exactly two files also means no temporary file was left
    // behind by either save.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 2)
        << S(folder.entryList(QDir::Files | QDir::Hidden).join(", "));
}

// The staff table follows staff identification (the switch and a staff
// list), as the engine's closing report does; a list alone is not enough.
TEST_F(ClosingSheetTest, StaffTableOnlyWithStaffIdentification)
{
    const struct {
        const char* name;
        uint8_t identification;
        bool staffListed;
        bool table;
    } cases[] = {
        {"identification on", 1, true, true},
        {"switch off, list kept", 0, true, false},
        {"switch on, no list", 1, false, false},
    };
    for (const auto& c : cases) {
        records::Settings settings;
        // The table needs both this switch and a non-empty staff list; each case clears one of
        // them.
        settings.Panel_IspDanAdm = c.identification;
        if (c.staffListed) {
            records::AListAdm adm;
            adm.Naim = QStringLiteral("Olga");
            settings.StaffList.append(adm);
        }
        // Each case saves under its own folder, so one case's file cannot satisfy another's check.
        const QString documents = dir.filePath(QString::fromLatin1(c.name));
        const ClosingSheetResult r = SaveClosingSheet(Closing(), Orders(), settings, false, documents);
        ASSERT_TRUE(r.saved) << c.name << ": " << S(r.error);
        const QJsonObject cells = ReadBack(r.path)["cells"].toObject();
        EXPECT_EQ(cells["A18"].toObject()["value"].toString() == QStringLiteral("Заказы по работникам"), c.table)
            << c.name;
    }
}

TEST_F(ClosingSheetTest, AFullDiskOrAnUnwritableFolderLeavesNoHalfFile)
{
    test::SmallDisk disk;
    // SmallDisk must mount a small file system, which needs root; without it the test fails here
    // rather than passing without checking anything.
    ASSERT_TRUE(disk.real()) << "the test needs to mount a small file system (root)";
    const QString path = disk.filePath("sheet.xlsx");
    const ClosingSheet first = BuildClosingSheet(Closing(), Orders(), "first", true);
    ASSERT_TRUE(WriteClosingSheet(first, path));
    // Keeps the complete bytes of the first file to compare after the failed overwrite.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // Fill uses up the remaining space, so the second, larger write cannot complete.
    disk.Fill();
    QString error;
    EXPECT_FALSE(WriteClosingSheet(BuildClosingSheet(Closing(), Orders(), "second", true), path, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte-for-byte equality shows the failed write never touched the existing file.
    EXPECT_EQ(f.readAll(), before) << "the old file stays whole";
    const QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    // Only the filler and the original file remain, so no partial or temporary file was left on
    // the full disk.
    EXPECT_EQ(S(left.join(", ")), ".filler, sheet.xlsx");

    // A folder that is a file: the reason, nothing written.
    QFile blocker(dir.filePath("notafolder"));
    // A plain file where a folder is expected, so both the writer and the saver must fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    error.clear();
    EXPECT_FALSE(WriteClosingSheet(first, dir.filePath("notafolder/sheet.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    records::Settings settings;
    // SaveClosingSheet reports the failure through saved and error instead of returning a partial
    // result.
    const ClosingSheetResult r = SaveClosingSheet(Closing(), {}, settings, false, dir.filePath("notafolder"));
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST_F(ClosingSheetTest, PrintedThroughTheReportEngine)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty()) << "pdftotext is not installed";
    // Enough goods for a second page.
    PeriodList orders = Orders();
    // Sixty extra one-item sales at 50 with no staff name push the goods list onto a second page;
    // "Игра 59" is the last of them.
    for (int i = 0; i < 60; ++i)
        orders.push_back(
            Sale(At(2026, 3, 5, 13), "", {{QString("Игра %1").arg(i, 2, 10, QChar('0')).toUtf8().constData(), 1}}, 50));
    const ClosingSheet sheet = BuildClosingSheet(Closing(), orders, "VR Арена", true);
    report::Report r;
    BuildClosingSheetReport(sheet, r);
    EXPECT_GE(r.pages.size(), 2u);
    report::PreparedReport prepared;
    QString error;
    ASSERT_TRUE(report::PrepareReport(r, &prepared, &error)) << S(error);
    const QString pdf = dir.filePath("sheet.pdf");
    ASSERT_TRUE(report::ExportPdf(prepared, pdf, &error)) << S(error);
    // When KIRVO_SCREENSHOTS is set, the PDF is also copied there to be inspected by hand.
    const QString keep = qEnvironmentVariable("KIRVO_SCREENSHOTS");
    if (!keep.isEmpty())
        QFile::copy(pdf, keep + "/closing-sheet.pdf");
    QProcess p;
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    p.waitForFinished(30000);
    // simplified() collapses the -layout spacing into single spaces, so a row's cells read as
    // "Оплачено 6 4 1100,00".
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    const QChar mark = money::DecimalSeparator();
    for (QString e : {QString("VR Арена"), QString("Системный балансовый отчёт"), QString("Кассовый день 05.03.2026"),
                      QString("Оплачено 6 4 1100,00"), QString("В кассе 870,00"), QString("Закрыл кассу: Ирина"),
                      QString("Заказы по работникам"), QString("Olga 2 1100,00"), QString("Gamma [VR] 1 200,00"),
                      QString("Игра 59 1 50,00")}) {
        e.replace(',', mark);
        // Finding "Игра 59" shows that the second page's rows made it into the PDF.
        EXPECT_TRUE(text.contains(e)) << S(e) << "\n" << S(text);
    }
}

TEST_F(ClosingSheetTest, PrintedOnTheReportPrinterWithTheCopiesSetting)
{
    const test::TestPrinters& printers = test::CupsTestPrinters();
    ASSERT_TRUE(printers.error.isEmpty()) << S(printers.error);
    records::Settings settings;
    settings.SpinEdit_KolCopChek = 2;
    settings.ReportPrinter = printers.queue;
    // The report printer and copy count come from the settings, as they would in use.
    settings.Print_N = 0;
    report::Report r;
    BuildClosingSheetReport(BuildClosingSheet(Closing(), Orders(), "VR Арена", true), r);
    // One page, so two pages in the job's PDF can only come from the copy count.
    ASSERT_EQ(r.pages.size(), 1u);
    report::PreparedReport prepared;
    ASSERT_TRUE(report::PrepareReport(r, &prepared));
    report::PrintRequest request;
    request.printer = settings.ReportPrinter;
    request.copies = ClosingSheetCopies(settings);
    QString error;
    int job = 0;
    // PrintReport returns the CUPS job number, so the matching output file can be told apart from
    // earlier jobs in the same folder.
    ASSERT_TRUE(report::PrintReport(prepared, request, &error, &job)) << S(error);
    // Two copies of the one page, each with its ink.
    const QString file = test::WaitForJobPdf(printers.out, job);
    ASSERT_FALSE(file.isEmpty()) << "job " << job << " gave no file";
    // One page size per sheet, so 2 means both copies were printed.
    EXPECT_EQ(test::PdfPageSizes(file).size(), 2);
    // Checks the second value InkReach returns for the file with 2, so the sheets must carry
    // printed content and not come out blank.
    EXPECT_GT(test::InkReach(file, 2).second, 0.3);
    records::Settings none;
    none.SpinEdit_KolCopChek = 0;
    // A copy setting of 0 still yields one copy.
    EXPECT_EQ(ClosingSheetCopies(none), 1);
}
