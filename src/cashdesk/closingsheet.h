#pragma once
// The day closing as a spreadsheet: one worksheet of four columns (the
// title, the table of counts and sums, the till, who closed, the staff and
// the goods), saved as an .xlsx file in the closings folder under the
// user's documents, and the same sheet as a report for the report printer.
#include "cashdesk/periods.h"
#include "cashdesk/reportdata.h"
#include "report/report.h"

#include <QString>
#include <vector>

namespace kirvo::records {
struct Settings;
}

namespace kirvo::cashdesk {

// One written cell. Rows count from 1, columns from 0 (A) to 3 (D). Every
// written cell is in "Times New Roman" and centred vertically.
struct SheetCell {
    int row = 0;
    int col = 0;
    QString text;
    double size = 11;
    bool bold = false;
    report::HAlign align = report::HAlign::Left;
    bool wrap = false;
    bool textFormat = false; // number format "@": the text stays a text
};

// A block of cells, both ends included.
struct SheetRange {
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    bool contains(int row, int col) const
    {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
};

struct ClosingSheet {
    std::vector<SheetCell> cells;
    std::vector<SheetRange> merges;
    std::vector<SheetRange> borders; // a hairline around every cell of each
    int lastRow = 0;
    // Column widths in characters and the page margins in points.
    double widths[4] = {25, 12, 12, 12};
    double marginPoints = 12;

    const SheetCell* cell(int row, int col) const;
    const SheetRange* mergeAt(int row, int col) const;
    bool bordered(int row, int col) const;
};

// The worksheet of a closing and the orders of its period as the station's
// settings make it: the establishment's name, and the staff table only
// while staff identification is in use (as in the engine's closing
// report). The saved file, the printed sheet and the records tool all take
// their sheet from here.
ClosingSheet ClosingSheetOf(const records::AListZDen& closing, const PeriodList& list,
                            const records::Settings& settings);
// The worksheet of a closing and the orders of its period. The staff table
// is written only when `staffInUse`.
ClosingSheet BuildClosingSheet(const records::AListZDen& closing, const PeriodList& list, const QString& establishment,
                               bool staffInUse);
// The same from rows made elsewhere: staff rows (name, count, sum; sorted
// here by the sum, largest first; empty without the staff list) and goods
// rows (name, quantity, amount; sorted here by quantity, largest first).
ClosingSheet BuildClosingSheet(const records::AListZDen& closing, DiagrRows staff, DiagrRows goods,
                               const QString& establishment);

// "<documents>/Закрытие кассы и Отчёты Kirvo 2.17".
QString ClosingSheetFolder(const QString& documentsFolder);
// "Закрытие кассового дня 05.03.2026.xlsx", with "_copy" before the
// extension for an old closing shown again.
QString ClosingSheetFileName(int32_t kasDen, bool copy);

// Writes the sheet as an .xlsx file: into a temporary file beside `path`,
// then renamed over it, so the target is either the whole new sheet or
// what it was. False with the reason (and no file left behind) when it
// could not be written.
bool WriteClosingSheet(const ClosingSheet& sheet, const QString& path, QString* error = nullptr);

// The sheet as a report (cells, merges, borders, fonts, column widths,
// page breaks), for the report engine to preview or print.
void BuildClosingSheetReport(const ClosingSheet& sheet, report::Report& report);

// The copies the printed sheet is given: the receipt copies setting, at
// least one.
int ClosingSheetCopies(const records::Settings& settings);

struct ClosingSheetResult {
    ClosingSheet sheet; // what was saved, for the printer too
    bool saved = false;
    QString path;  // the file, also when it was not saved
    QString error; // why not
    bool folderCreated = false;
};

// Builds the sheet of a new closing (`copy` false) or of an old one shown
// again, creates the folder when missing and saves the file (an existing
// one of that name is replaced). `documentsFolder` empty: the user's
// documents folder.
ClosingSheetResult SaveClosingSheet(const records::AListZDen& closing, const PeriodList& list,
                                    const records::Settings& settings, bool copy, const QString& documentsFolder = {});

} // namespace kirvo::cashdesk
