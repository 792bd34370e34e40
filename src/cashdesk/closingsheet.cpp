/*
 * Lays out a day closing as a four-column grid of cells, merged ranges and bordered blocks, then
 * renders that one grid in two ways: as an .xlsx workbook through libxlsxwriter, and as report
 * pages of positioned text objects. BuildClosingSheet fills a ClosingSheet through a SheetWriter
 * whose row cursor the caller advances. WriteClosingSheet and BuildClosingSheetReport both walk
 * rows 1 to lastRow and columns 0 to 3, asking cell, mergeAt and bordered about each position.
 * SaveClosingSheet ties these together: it builds the sheet from the station's settings, picks the
 * folder and file name, creates the folder when missing, and writes the file.
 */
#include "cashdesk/closingsheet.h"

#include "app/access.h"
#include "cashdesk/reportdata.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "records/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <unistd.h>
#include <xlsxwriter.h>

namespace kirvo::cashdesk {

using report::HAlign;

// Linear search in insertion order. The first cell at a position wins, so a second put at the same
// row and column is never seen by the renderers. Returns null where nothing was written.
const SheetCell* ClosingSheet::cell(int row, int col) const
{
    for (const SheetCell& c : cells)
        if (c.row == row && c.col == col)
            return &c;
    return nullptr;
}

// Returns the first merge that covers the position, not only one that starts there. Callers
// compare firstRow and firstCol to tell the top-left cell from the cells it covers.
const SheetRange* ClosingSheet::mergeAt(int row, int col) const
{
    for (const SheetRange& m : merges)
        if (m.contains(row, col))
            return &m;
    return nullptr;
}

// True when any border block covers the position, whether or not a cell was written there, so
// empty positions inside a block still get a frame.
bool ClosingSheet::bordered(int row, int col) const
{
    for (const SheetRange& b : borders)
        if (b.contains(row, col))
            return true;
    return false;
}

namespace {

// The row cursor starts at 1 to match SheetCell's 1-based rows. put, merge and border all act on
// the current row, so the builder moves `row` itself after each line.
class SheetWriter {
public:
    ClosingSheet sheet;
    int row = 1;

    void put(int col, const QString& text, double size, bool bold, HAlign align, bool wrap = false,
             bool textFormat = false)
    {
        sheet.cells.push_back({row, col, text, size, bold, align, wrap, textFormat});
        // Only put raises lastRow; merges and borders never do, so both renderers stop at the last
        // row that holds a written cell.
        sheet.lastRow = std::max(sheet.lastRow, row);
    }
    // Merges columns A to `lastCol` of the current row.
    void merge(int lastCol) { sheet.merges.push_back({row, 0, row, lastCol}); }
    // Border blocks always span all four columns, A to D.
    void border(int firstRow, int lastRow) { sheet.borders.push_back({firstRow, 0, lastRow, 3}); }
};

// The time, two spaces, then the date in words; used for each end of the period line in the title.
QString PeriodEnd(double t)
{
    return FormatTime(t) + QStringLiteral("  ") + DateInWords(FromDayNumber(t).date());
}

} // namespace

ClosingSheet ClosingSheetOf(const records::AListZDen& closing, const PeriodList& list,
                            const records::Settings& settings)
{
    return BuildClosingSheet(closing, list, settings.Edit_Name_Zavd, app::IdentificationInUse(settings));
}

ClosingSheet BuildClosingSheet(const records::AListZDen& z, const PeriodList& list, const QString& establishment,
                               bool staffInUse)
{
    // Without staff identification the staff rows are empty, so the builder below skips the whole
    // staff section, including its heading.
    return BuildClosingSheet(z, staffInUse ? StaffRowsOf(list) : DiagrRows(), GoodsRowsOf(list), establishment);
}

ClosingSheet BuildClosingSheet(const records::AListZDen& z, DiagrRows staff, DiagrRows goods,
                               const QString& establishment)
{
    using money::PriceText;
    SheetWriter w;
    // The fourth title line gets a start moment only when VremNach is above 9999. Smaller values,
    // zero for instance, show just the closing moment.
    const QString day = FormatDate(z.KasDen);

    // Title.
    const QString titles[4] = {
        establishment,
        GetTextN(501),
        GetTextN(502) + QLatin1Char(' ') + day,
        (z.VremNach > 9999 ? PeriodEnd(z.VremNach) + QStringLiteral(" - ") : QString()) + PeriodEnd(z.VremZkr),
    };
    // Rows 1 to 4 each hold one title merged across A to D; only the first, the establishment's
    // name, is bold. After the loop the cursor stands on row 5.
    for (int i = 0; i < 4; ++i, ++w.row) {
        w.put(0, titles[i], 11, i == 0, HAlign::Center);
        w.merge(3);
    }
    ++w.row; // row 5 stays empty

    // Counts and sums.
    w.put(1, GetTextN(374), 12, true, HAlign::Center, true);
    w.put(2, GetTextN(503), 12, true, HAlign::Center, true);
    w.put(3, GetTextN(47), 12, true, HAlign::Center);
    // The header sits on row 6, and the five lines below fill rows 7 to 11. That is why the border
    // further down is fixed at 6 to 11: adding a line to `lines` means moving that range too.
    ++w.row;
    // `text` is the text id of the row's label. A `guests` value of -1 leaves column C empty, as
    // it is for the cash-in and cash-out lines.
    struct Line {
        int text;
        int checks;
        int guests; // -1: none
        double sum;
    } lines[] = {
        {132, z.Chekov, z.Gostey, z.Summa},        {505, z.ChekSkid, z.GostSkid, z.SummSkid},
        {506, z.ChekObsl, z.GostObsl, z.SummObsl}, {1063, z.ChekVnes, -1, z.VnesenDn},
        {1027, z.ChekIzyt, -1, z.IzyatDn},
    };
    for (const Line& l : lines) {
        w.put(0, GetTextN(l.text), 12, true, HAlign::Left);
        // Counts go in without textFormat, so WholeNumber later stores them as numbers in the
        // workbook. Amounts are marked textFormat and stay text. Wrap is off only for the first
        // line (text 132).
        w.put(1, QString::number(l.checks), 12, false, HAlign::Center);
        if (l.guests >= 0)
            w.put(2, QString::number(l.guests), 12, false, HAlign::Center);
        w.put(3, PriceText(l.sum), 12, false, HAlign::Right, l.text != 132, true);
        ++w.row;
    }
    w.border(6, 11);

    // The till.
    struct Total {
        int text;
        double sum;
        double size;
        bool bold;
    } totals[] = {
        {1269, z.SummaZkr, 12, true},
        {855, z.Nalich, 11, false},
        {856, z.SummaZkr - z.Nalich, 11, false},
        {1083, z.Avans, 11, false},
    };
    // Till rows 12 to 15: the label is merged over A to C and right-aligned, with the amount in D.
    // The cashless figure is derived, for example 1500.00 in the till with 900.00 cash gives
    // 600.00.
    for (const Total& t : totals) {
        w.put(0, GetTextN(t.text), t.size, t.bold, HAlign::Right);
        w.merge(2);
        w.put(3, PriceText(t.sum), t.size, t.bold, HAlign::Right);
        ++w.row;
    }
    // Row 16 holds the closer's name merged across the row. The cursor is not advanced here, so
    // the `row += 2` below leaves row 17 empty.
    w.put(0, GetTextN(500) + QStringLiteral("   ") + z.Zakril, 12, true, HAlign::Left);
    w.merge(3);

    // Staff.
    std::stable_sort(staff.begin(), staff.end(),
                     [](const AListDiagr& a, const AListDiagr& b) { return a.Stoim > b.Stoim; });
    // With an empty staff list there is no heading, table or border. The stable sort above keeps
    // equal sums in the order they were given.
    if (!staff.empty()) {
        w.row += 2;
        w.put(0, GetTextN(373), 12, true, HAlign::Left);
        w.merge(3);
        ++w.row;
        const int first = w.row;
        // Column C gets a header, but the staff rows below never write into it; only the name,
        // count and sum are filled in.
        const int heads[4] = {78, 374, 503, 47};
        for (int c = 0; c < 4; ++c)
            w.put(c, GetTextN(heads[c]), 11, true, HAlign::Center, true);
        for (const AListDiagr& s : staff) {
            ++w.row;
            w.put(0, s.Dat, 10, false, HAlign::Left, true);
            w.put(1, QString::number(s.Kol), 10, false, HAlign::Center, true);
            w.put(3, PriceText(s.Stoim), 10, false, HAlign::Right);
        }
        // The border frames the header row through the last staff row, so each empty C cell is
        // framed as well.
        w.border(first, w.row);
    }

    // Goods.
    std::stable_sort(goods.begin(), goods.end(),
                     [](const AListDiagr& a, const AListDiagr& b) { return a.KolTU > b.KolTU; });
    // Goods are ordered by quantity, largest first; equal quantities keep their incoming order.
    if (!goods.empty()) {
        w.row += 2;
        w.put(0, GetTextN(1161), 12, true, HAlign::Left);
        w.merge(3);
        ++w.row;
        const int first = w.row;
        w.put(0, GetTextN(44), 11, true, HAlign::Center, true);
        // Goods names take A and B merged. The header and every goods row repeat this merge so
        // that the columns line up.
        w.merge(1);
        w.put(2, GetTextN(45), 11, true, HAlign::Center, true);
        w.put(3, GetTextN(694), 11, true, HAlign::Center, true);
        for (const AListDiagr& g : goods) {
            ++w.row;
            w.put(0, g.Dat, 10, false, HAlign::Left, true);
            w.merge(1);
            // The quantity has no textFormat. If its formatted text is a plain integer, the .xlsx
            // writer stores it as a number; otherwise it stays text.
            w.put(2, money::FormatQuantity(g.KolTU), 10, false, HAlign::Center);
            w.put(3, PriceText(g.Stoim), 10, false, HAlign::Right);
        }
        w.border(first, w.row);
    }
    return w.sheet;
}

// The folder is built as a subfolder of the given documents folder, from a text id plus a fixed
// suffix.
QString ClosingSheetFolder(const QString& documentsFolder)
{
    return QDir(documentsFolder).filePath(GetTextN(136) + QStringLiteral(" Kirvo 2.17"));
}

QString ClosingSheetFileName(int32_t kasDen, bool copy)
{
    // The copy variant differs only by the "_copy" suffix, so saving an old closing again does not
    // replace the file of a new closing for that day.
    return GetTextN(496) + QLatin1Char(' ') + FormatDate(kasDen) + (copy ? QStringLiteral("_copy") : QString())
        + QStringLiteral(".xlsx");
}

// ---- The .xlsx file ----

namespace {

// The formats of a workbook, one per look.
class Formats {
public:
    explicit Formats(lxw_workbook* wb)
        : wb_(wb)
    {
    }
    // Returns one cached lxw_format per distinct look, because each workbook_add_format call adds
    // another format to the workbook. The pointers belong to the workbook and stay usable only
    // until it is closed.
    lxw_format* get(const SheetCell* c, bool border)
    {
        // The leading bool separates a bordered empty position (no cell) from any written cell, so
        // the two never share a format even when the other fields match.
        const auto key = c ? std::make_tuple(true, c->size, c->bold, int(c->align), c->wrap, c->textFormat, border)
                           : std::make_tuple(false, 0.0, false, 0, false, false, border);
        auto it = formats_.find(key);
        if (it != formats_.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (c) {
            format_set_font_name(f, "Times New Roman");
            format_set_font_size(f, c->size);
            if (c->bold)
                format_set_bold(f);
            format_set_align(f,
                             c->align == HAlign::Center      ? LXW_ALIGN_CENTER
                                 : c->align == HAlign::Right ? LXW_ALIGN_RIGHT
                                                             : LXW_ALIGN_LEFT);
            // Horizontal and vertical alignment are separate settings in libxlsxwriter, so this
            // second call adds vertical centring without undoing the first.
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            if (c->wrap)
                format_set_text_wrap(f);
            // "@" is the spreadsheet's text number format, so the content is not reinterpreted as
            // a number or a date.
            if (c->textFormat)
                format_set_num_format(f, "@");
        }
        if (border)
            format_set_border(f, LXW_BORDER_HAIR);
        formats_.emplace(key, f);
        return f;
    }

private:
    lxw_workbook* wb_;
    std::map<std::tuple<bool, double, bool, int, bool, bool, bool>, lxw_format*> formats_;
};

// A typed whole number becomes a number in the sheet, as in a spreadsheet
// program; everything else (amounts with their decimal mark, names) and
// every cell formatted as text stays a text.
bool WholeNumber(const SheetCell& c, double* value)
{
    // An optional minus followed by 1 to 9 digits. "42" or "-7" becomes a number, while
    // "1234567890" (ten digits) or "12,50" stays text. Nine digits always fit exactly in a double.
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,9}$"));
    if (c.textFormat || !digits.match(c.text).hasMatch())
        return false;
    *value = c.text.toDouble();
    return true;
}

// The library's message for the error code, followed by the operating system's reason in brackets
// when errno was set.
QString XlsxError(lxw_error e, int err)
{
    QString reason = QString::fromUtf8(lxw_strerror(e));
    if (err != 0)
        reason += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char(')');
    return reason;
}

} // namespace

bool WriteClosingSheet(const ClosingSheet& sheet, const QString& path, QString* error)
{
    // Stores the reason only when the caller passed a place for it, and always returns false, so
    // each failure path is a single return.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    // The temporary file beside the target: creating it tells at once when
    // the folder cannot be written.
    QString temp;
    {
        // A hidden name beside the target, for example "/docs/.Sheet.XXXXXX.tmp" for
        // "/docs/Sheet.xlsx", where QTemporaryFile replaces the X's with unique characters.
        QTemporaryFile t(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName()
                         + QStringLiteral(".XXXXXX.tmp"));
        // Auto-remove is off so the file survives the end of this scope. The scope closes the
        // handle before libxlsxwriter opens the same name, and every failure path below removes
        // the file by hand.
        t.setAutoRemove(false);
        if (!t.open())
            return fail(t.errorString());
        temp = t.fileName();
    }
    const QByteArray tempName = QFile::encodeName(temp);

    lxw_workbook_options options{};
    // The workbook's parts are gathered in a folder of the same file
    // system, so a full disk shows before anything is renamed.
    const QByteArray tmpdir = QFile::encodeName(target.absolutePath());
    // tmpdir is a non-const char* in the options struct. The bytes live in `tmpdir`, which
    // outlives workbook_close.
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb) {
        QFile::remove(temp);
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    Formats formats(wb);
    // Widths are in characters, as ClosingSheet keeps them; all four columns are always set.
    for (int c = 0; c < 4; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), sheet.widths[c], nullptr);
    // Points to inches, for example 12 points gives 12 / 72 ≈ 0.167 inch on every side.
    const double inches = sheet.marginPoints / 72.0;
    worksheet_set_margins(ws, inches, inches, inches, inches);

    // Sheet rows are 1-based and libxlsxwriter rows are 0-based, hence the `r - 1` in every call
    // below.
    for (int r = 1; r <= sheet.lastRow; ++r) {
        for (int c = 0; c < 4; ++c) {
            const SheetRange* m = sheet.mergeAt(r, c);
            // Positions covered by a merge, other than its top-left one, are skipped, because
            // worksheet_merge_range writes the whole range at once.
            if (m && (m->firstRow != r || m->firstCol != c))
                continue; // written with its merge
            const SheetCell* cell = sheet.cell(r, c);
            const bool border = sheet.bordered(r, c);
            // Positions that are neither written nor bordered are left untouched.
            if (!cell && !border)
                continue;
            lxw_format* f = formats.get(cell, border);
            const QByteArray text = cell ? cell->text.toUtf8() : QByteArray();
            if (m) {
                // The top-left cell's format, including its border, applies to the whole merged
                // range.
                worksheet_merge_range(ws, lxw_row_t(m->firstRow - 1), lxw_col_t(m->firstCol), lxw_row_t(m->lastRow - 1),
                                      lxw_col_t(m->lastCol), text.constData(), f);
                continue;
            }
            double number = 0;
            if (!cell)
                worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c), f);
            else if (WholeNumber(*cell, &number))
                worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(c), number, f);
            else
                worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(c), text.constData(), f);
        }
    }

    // errno is cleared before the close and read right after it, so the reason reported belongs to
    // the close and not to an earlier call.
    errno = 0;
    const lxw_error closed = workbook_close(wb);
    const int err = errno;
    if (closed != LXW_NO_ERROR) {
        QFile::remove(temp);
        return fail(XlsxError(closed, err));
    }
    // On the disk before it replaces the old file.
    {
        // The finished file is reopened and flushed with fsync, so its bytes are on the disk
        // before the rename can make it the target.
        QFile f(temp);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0) {
            const QString why
                = f.errorString().isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : f.errorString();
            f.close();
            QFile::remove(temp);
            return fail(why);
        }
    }
    // Owner read and write, group and others read only.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // On POSIX, rename within one file system replaces the target in a single step. The temporary
    // file sits in the target's folder for exactly this reason.
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is saved first, because QFile::remove may change it.
        const int renameErr = errno;
        QFile::remove(temp);
        return fail(QString::fromLocal8Bit(std::strerror(renameErr)));
    }
    return true;
}

// ---- The sheet as a report ----

namespace {

// 96 report pixels per inch against 72 points per inch.
constexpr double kPointsToPixels = 96.0 / 72.0;

// A column's width in report pixels: the characters of the standard font
// (7 pixels each) and the cell's padding.
double ColumnPixels(double characters)
{
    // For example, 25 characters gives floor(180) = 180 pixels and 12 characters gives floor(89) =
    // 89 pixels.
    return std::floor(characters * 7 + 5);
}

// The height of a row: the default 15 points, more for larger or wrapped
// texts.
double RowPixels(const ClosingSheet& sheet, int row, const double* columns)
{
    // 20 pixels is the 15-point default row at 96/72 pixels per point. Each cell on the row can
    // only make the row taller.
    double height = 20;
    for (const SheetCell& c : sheet.cells) {
        if (c.row != row)
            continue;
        double width = columns[c.col];
        // A merged cell gets the widths of all the columns it covers added to its own.
        if (const SheetRange* m = sheet.mergeAt(row, c.col))
            for (int k = m->firstCol + 1; k <= m->lastCol; ++k)
                width += columns[k];
        // For example, a 12-point text gives 12 × 4/3 × 1.25 = 20 pixels per line.
        const double lineHeight = c.size * kPointsToPixels * 1.25;
        int lines = 1;
        if (c.wrap) {
            // The text width is estimated at 0.55 of the font size per character. For example, 20
            // characters at 12 points gives 176 pixels; in an 89-pixel column less 6 of padding
            // that is ceil(2.12) = 3 lines, so 3 × 20 + 4 = 64 pixels.
            const double textWidth = c.text.size() * c.size * kPointsToPixels * 0.55;
            // The max with 1.0 keeps the division away from zero or a negative width.
            lines = std::max(1, int(std::ceil(textWidth / std::max(1.0, width - 6))));
        }
        height = std::max(height, lines * lineHeight + 4);
    }
    return std::ceil(height);
}

QString Escaped(const QString& text)
{
    QString t = text;
    // Every '[' is doubled before the text reaches the report object, so "a[b" becomes "a[[b".
    return t.replace(QLatin1Char('['), QStringLiteral("[["));
}

} // namespace

void BuildClosingSheetReport(const ClosingSheet& sheet, report::Report& r)
{
    r.name = QStringLiteral("ClosingSheet");
    r.title = GetTextN(496);
    r.font = report::ReportFont{QStringLiteral("Times New Roman"), 11, 0, 0, 0};
    // The page list is cleared so that calling this again on the same report does not append a
    // second copy.
    r.pages.clear();

    double columns[4];
    // x holds the cumulative left edge of each column, and x[4] is the full width of the table.
    double x[5] = {0};
    for (int c = 0; c < 4; ++c) {
        columns[c] = ColumnPixels(sheet.widths[c]);
        x[c + 1] = x[c] + columns[c];
    }
    const double marginMm = sheet.marginPoints / 72.0 * 25.4;
    // An A4 height of 297 mm less both margins, in pixels, less 2. For example, a 12-point margin
    // is about 4.23 mm, which gives about 1088 pixels.
    const double pageHeight = (297 - 2 * marginMm) * 96 / 25.4 - 2;

    // Each new page holds a single Title band, and the function returns that band. Adding a page
    // can move the earlier pages, so the current band's height is always set before newPage is
    // called.
    auto newPage = [&]() -> report::ReportBand& {
        report::ReportPage page;
        page.name = QStringLiteral("Page%1").arg(r.pages.size() + 1);
        page.marginLeftMm = page.marginTopMm = page.marginRightMm = page.marginBottomMm = marginMm;
        report::ReportBand band;
        band.type = report::BandType::Title;
        page.bands.push_back(band);
        r.pages.push_back(page);
        return r.pages.back().bands.back();
    };
    report::ReportBand* band = &newPage();
    double y = 0;
    for (int row = 1; row <= sheet.lastRow; ++row) {
        const double h = RowPixels(sheet, row, columns);
        // `y > 0` keeps a row taller than a page on the current page instead of opening empty
        // pages for it without end.
        if (y + h > pageHeight && y > 0) {
            band->height = y;
            band = &newPage();
            y = 0;
        }
        for (int c = 0; c < 4; ++c) {
            const SheetRange* m = sheet.mergeAt(row, c);
            // Only the first column of a merge draws; its rectangle is stretched to the merge's
            // last column. Merges here are checked by column only, on each row.
            if (m && m->firstCol != c)
                continue;
            const int lastCol = m ? m->lastCol : c;
            const SheetCell* cell = sheet.cell(row, c);
            const bool border = sheet.bordered(row, c);
            if (!cell && !border)
                continue;
            report::ReportObject o;
            o.kind = report::ObjectKind::Text;
            o.rect = QRectF(x[c], y, x[lastCol + 1] - x[c], h);
            o.valign = report::VAlign::Center;
            if (cell) {
                o.text = Escaped(cell->text);
                o.font = report::ReportFont{QStringLiteral("Times New Roman"), cell->size, cell->bold ? 1 : 0, 0, 0};
                o.halign = cell->align;
                o.wrap = cell->wrap;
            }
            if (border) {
                o.frame = report::FrameAll;
                o.frameWidth = 0.5;
            }
            band->objects.push_back(o);
        }
        y += h;
    }
    // At least 1 pixel, so a sheet with no rows still yields a band with a height.
    band->height = std::max(y, 1.0);
}

int ClosingSheetCopies(const records::Settings& settings)
{
    // Zero or a negative setting still gives one copy.
    return std::max<int>(1, settings.SpinEdit_KolCopChek);
}

ClosingSheetResult SaveClosingSheet(const records::AListZDen& closing, const PeriodList& list,
                                    const records::Settings& settings, bool copy, const QString& documentsFolder)
{
    ClosingSheetResult result;
    result.sheet = ClosingSheetOf(closing, list, settings);
    // An empty argument falls back to the platform's writable documents location.
    const QString documents = documentsFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : documentsFolder;
    const QString folder = ClosingSheetFolder(documents);
    result.path = QDir(folder).filePath(ClosingSheetFileName(closing.KasDen, copy));
    // folderCreated is set only when this call made the folder. If mkpath fails, `saved` stays
    // false and `path` is still filled in.
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            result.error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
            return result;
        }
        result.folderCreated = true;
    }
    result.saved = WriteClosingSheet(result.sheet, result.path, &result.error);
    return result;
}

} // namespace kirvo::cashdesk
