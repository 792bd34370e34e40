/*
 * Implements the plain-data operations of a report: font inheritance, table lookups, search and
 * visibility by name over the page/band/object tree, copying a page between reports, and the [..]
 * text expansion. Pages, bands and objects are searched in document order by exact name. For
 * visibility, pages and objects share one set of names. expand reads the report's variables and
 * data sets, which the caller fills before layout, plus a per-call Context that gives the page,
 * the line and the current rows.
 */
#include "report/report.h"

namespace kirvo::report {

ReportFont ReportFont::inherit(const ReportFont& outer) const
{
    // Only members that are still open are taken from outer. A size of -1 under an outer size of
    // 10 becomes 10, while an explicit bold of 0 stays off.
    ReportFont f = *this;
    if (f.family.isEmpty())
        f.family = outer.family;
    if (f.size <= 0)
        f.size = outer.size;
    if (f.bold < 0)
        f.bold = outer.bold;
    if (f.italic < 0)
        f.italic = outer.italic;
    if (f.underline < 0)
        f.underline = outer.underline;
    return f;
}

QString TableDataSet::value(int row, const QString& field)
{
    // indexOf gives the first column when a field name is duplicated. A row shorter than the field
    // list gives an empty text through QStringList::value.
    const qsizetype column = fields_.indexOf(field);
    if (column < 0 || row < 0 || row >= rows_.size())
        return {};
    return rows_.at(row).value(column);
}

bool Report::setVisible(const QString& objectName, bool visible)
{
    bool found = false;
    // Every match is changed, not just the first, so a page and an object that share a name are
    // both switched.
    for (ReportPage& page : pages) {
        if (page.name == objectName) {
            page.visible = visible;
            found = true;
        }
        for (ReportBand& band : page.bands)
            for (ReportObject& object : band.objects)
                if (object.name == objectName) {
                    object.visible = visible;
                    found = true;
                }
    }
    return found;
}

bool Report::isVisible(const QString& objectName) const
{
    // The first match in page order wins, and a page's own name is tried before its objects.
    for (const ReportPage& page : pages) {
        if (page.name == objectName)
            return page.visible;
        for (const ReportBand& band : page.bands)
            for (const ReportObject& object : band.objects)
                if (object.name == objectName)
                    return object.visible;
    }
    return false;
}

ReportObject* Report::findObject(const QString& objectName)
{
    for (ReportPage& page : pages)
        for (ReportBand& band : page.bands)
            for (ReportObject& object : band.objects)
                if (object.name == objectName)
                    return &object;
    return nullptr;
}

ReportPage* Report::findPage(const QString& pageName)
{
    for (ReportPage& page : pages)
        if (page.name == pageName)
            return &page;
    return nullptr;
}

const ReportPage* Report::findPage(const QString& pageName) const
{
    // The non-const search modifies nothing, so casting away const only reuses it.
    return const_cast<Report*>(this)->findPage(pageName);
}

bool Report::embedPage(const Report& source, const QString& pageName, const QString& asName)
{
    const ReportPage* page = source.findPage(pageName);
    if (!page)
        return false;
    // The copy is taken before this report's pages are touched, so embedding a page from this same
    // report still reads the intact page.
    ReportPage copy = *page;
    copy.name = asName;
    copy.embedded = true;
    copy.visible = true;
    // The embedded page keeps the fonts it was made with.
    copy.font = page->font.inherit(source.font);
    if (ReportPage* existing = findPage(asName))
        *existing = std::move(copy);
    else
        pages.push_back(std::move(copy));
    return true;
}

bool SplitFieldReference(const QString& reference, QString* dataSet, QString* field)
{
    const qsizetype dot = reference.indexOf(QLatin1Char('.'));
    // dot <= 0 rejects both a missing point and an empty data set name such as ".Field". Only the
    // first point splits, so A.b.c gives field b.c.
    if (dot <= 0)
        return false;
    QString f = reference.mid(dot + 1).trimmed();
    // Quotes come off only as a matching pair around the field. A."Summa" gives Summa, and A.""
    // gives an empty field, which fails.
    if (f.size() >= 2 && f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')))
        f = f.mid(1, f.size() - 2);
    if (f.isEmpty())
        return false;
    *dataSet = reference.left(dot).trimmed();
    *field = f;
    return true;
}

QString Report::expand(const QString& text, const Context& context) const
{
    // Text without any bracket is returned unchanged, which skips building a copy.
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        // "[[" emits one bracket and skips both characters, so "[[x]" comes out as "[x]", with
        // "x]" copied as plain text.
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('[')) {
            out += QLatin1Char('[');
            i += 2;
            continue;
        }
        // An opening bracket without a closing one copies the rest of the text unchanged.
        const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        const QString ref = text.mid(i + 1, close - i - 1).trimmed();
        i = close + 1;
        // Variables are tried first, so a variable named Page or Line, or one with a point in its
        // name, hides the built-in meaning.
        auto v = variables_.constFind(ref);
        if (v != variables_.constEnd()) {
            out += v.value();
            continue;
        }
        QString setName, field;
        if (SplitFieldReference(ref, &setName, &field)) {
            if (ReportDataSet* set = dataSets_.value(setName)) {
                // Without a rows map, or without an entry for the set, row 0 is read. A row out of
                // range adds nothing.
                const int row = context.rows ? context.rows->value(setName, 0) : 0;
                if (row >= 0 && row < set->rowCount())
                    out += set->value(row, field);
            }
            // A field reference to an unknown data set also adds nothing.
            continue;
        }
        if (ref == QLatin1String("Page"))
            out += QString::number(context.page);
        else if (ref == QLatin1String("Line"))
            out += QString::number(context.line);
        else if (ref == QLatin1String("TotalPages"))
            out += QLatin1String("[TotalPages]");
        // Any other name is an unset variable: empty.
    }
    return out;
}

} // namespace kirvo::report
