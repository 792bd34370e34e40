// Laying reports out: variables and fields, hidden objects, stretching,
// page breaks with repeated headers, page numbers and sub-reports.
#include "report/render/reportlayout.h"
#include "report/reporttemplate.h"

#include <gtest/gtest.h>

using namespace kirvo::report;

namespace {

// Parses a template string into a Report. A parse failure is recorded as a non-fatal test failure
// that carries the error text, and the partly filled Report is still returned, so the calling test
// keeps running.
Report FromXml(const QByteArray& xml)
{
    Report r;
    TemplateError e;
    EXPECT_TRUE(ParseReportTemplate(xml, r, &e)) << e.toString().toStdString();
    return r;
}

// Collects pointers to the text draw items of one page, in stored order. pages.at throws for a
// page index out of range, and the pointers point into p, so they stay valid only while p is
// unchanged.
std::vector<const DrawItem*> Texts(const PreparedReport& p, int page)
{
    std::vector<const DrawItem*> out;
    for (const DrawItem& i : p.pages.at(size_t(page)).items)
        if (i.kind == DrawItem::Text)
            out.push_back(&i);
    return out;
}

// Returns the first text item on the page whose text matches exactly, or nullptr when none does.
// Tests use the null result to check that an object was left out.
const DrawItem* FindText(const PreparedReport& p, int page, const QString& text)
{
    for (const DrawItem* i : Texts(p, page))
        if (i->text == text)
            return i;
    return nullptr;
}

} // namespace

TEST(ReportExpand, VariablesFieldsAndBuiltInNames)
{
    Report r;
    TableDataSet rows({"Name", "Sum"});
    rows.addRow({"Race", "10.00"});
    rows.addRow({"Quest", "20.00"});
    r.setDataSet("Set", &rows);
    r.setVariable("Zakr", "Список игр");
    r.setVariable("Quote", "it's [not] expanded again");
    // The current row of "Set" is 1, counted from zero, so its fields come from the second row and
    // give "Quest" and "20.00".
    QMap<QString, int> current{{"Set", 1}};
    // As the expected outputs show, the first value feeds [Page] and the second feeds [Line].
    // [TotalPages] stays literal in this context.
    Report::Context c{3, 2, &current};
    // The cases cover these rules: spaces inside brackets are trimmed, and unknown variables,
    // fields or data sets expand to nothing. "[[" gives a literal bracket, a bracket with no
    // closing one stays as written, and a variable's value is inserted once without being expanded
    // again.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"[Zakr]", "Список игр"},
        {"[Set.\"Name\"] / [Set.Sum]", "Quest / 20.00"},
        {"[ Zakr ]", "Список игр"},
        {"[Page] of [TotalPages], row [Line]", "3 of [TotalPages], row 2"},
        {"[Unset]x", "x"},
        {"[Set.\"Nothing\"]|[Other.\"Name\"]", "|"},
        {"[[Zakr]", "[Zakr]"},
        {"open [bracket", "open [bracket"},
        {"[Quote]", "it's [not] expanded again"},
    };
    // Streaming k.in labels each failure with the input that caused it.
    for (const Case& k : cases)
        EXPECT_EQ(r.expand(QString::fromUtf8(k.in), c), QString::fromUtf8(k.out)) << k.in;
}

TEST(ReportLayout, HiddenObjectsAreLeftOutAndCollapseTheirBand)
{
    // With collapse="yes" and "Hidden" removed, "third" moves up by the 20 px gap and the band
    // shrinks from 60 to 40, so "end" starts 40 below "first".
    Report r = FromXml(R"(<report><page><band type="title" height="60" collapse="yes">
<text name="A" x="0" y="0" width="100" height="20">first</text>
<text name="Hidden" x="0" y="20" width="100" height="20">second</text>
<text name="C" x="0" y="40" width="100" height="20">third</text>
</band><band type="summary" height="10"><text x="0" y="0" width="10" height="10">end</text></band></page></report>)");
    // setVisible returns whether an object with that name was found. A missing name only yields
    // false.
    ASSERT_TRUE(r.setVisible("Hidden", false));
    EXPECT_FALSE(r.setVisible("NoSuchMemo", false)); // callers may ignore this
    PreparedReport p;
    ASSERT_TRUE(PrepareReport(r, &p));
    EXPECT_EQ(FindText(p, 0, "second"), nullptr);
    const DrawItem* first = FindText(p, 0, "first");
    const DrawItem* third = FindText(p, 0, "third");
    const DrawItem* end = FindText(p, 0, "end");
    ASSERT_TRUE(first && third && end);
    EXPECT_DOUBLE_EQ(third->rect.top() - first->rect.top(), 20); // moved up into the gap
    EXPECT_DOUBLE_EQ(end->rect.top() - first->rect.top(), 40);   // the band is 40 high now
}

TEST(ReportLayout, StretchedTextGrowsItsBandAndPushesObjectsBelow)
{
    // In row one the stretched text stays 20 high, and "below" sits at y 20 with height 10, so
    // each row takes at least 30.
    Report r = FromXml(R"(<report><page><band type="data" dataset="S" height="20">
<text x="0" y="0" width="60" height="20" stretch="yes">[S."T"]</text>
<text x="60" y="0" width="60" height="10" fill-band="yes" frame="all">[Line]</text>
<text x="0" y="20" width="60" height="10">below</text>
</band></page></report>)");
    TableDataSet s({"T"});
    s.addRow({"short"});
    s.addRow({"a long text that needs several lines in a narrow column of sixty pixels"});
    s.addRow({"after"});
    r.setDataSet("S", &s);
    PreparedReport p;
    ASSERT_TRUE(PrepareReport(r, &p));
    const auto texts = Texts(p, 0);
    // There are three texts per row and three rows. Indices 0 to 2 belong to "short", 3 to 5 to
    // the long text and 6 to 8 to "after", each in template order.
    ASSERT_EQ(texts.size(), 9u);
    const double rowTop1 = texts[3]->rect.top(), rowTop2 = texts[6]->rect.top();
    EXPECT_DOUBLE_EQ(rowTop1 - texts[0]->rect.top(), 30); // first row: 20 + "below" 10
    EXPECT_GT(texts[3]->rect.height(), 40);               // the long text took several lines
    // "below" in the long row is pushed under the grown text. The 0.01 allows for rounding.
    EXPECT_GE(texts[5]->rect.top(), texts[3]->rect.bottom() - 0.01);
    EXPECT_DOUBLE_EQ(rowTop2, texts[5]->rect.bottom()); // the next row starts below the grown band
    // [Line] counts rows from 1, so the second row shows "2".
    EXPECT_EQ(texts[4]->text, "2");
    EXPECT_DOUBLE_EQ(texts[4]->rect.bottom(), texts[5]->rect.bottom()); // fill-band takes the grown height
}

TEST(ReportLayout, PagesBreakWithHeadersRepeatedAndPageNumbers)
{
    // 297 mm, no margins: 1122.5 px; header 30, footer 22.5: 1070 px for rows of 100.
    Report r = FromXml(R"(<report><page margins="0 0 0 0.1">
<band type="title" height="30"><text x="0" y="0" width="100" height="30">Title</text></band>
<band type="header" height="30" repeat="yes"><text x="0" y="0" width="100" height="30">Head</text></band>
<band type="data" dataset="S" height="100"><text x="0" y="0" width="100" height="100">[S."N"]</text></band>
<band type="footer" height="30"><text x="0" y="0" width="100" height="30">Total</text></band>
<band type="page-footer" height="20"><text x="0" y="0" width="100" height="20">[Page]/[TotalPages]</text></band>
</page></report>)");
    TableDataSet s({"N"});
    for (int i = 1; i <= 25; ++i)
        s.addRow({QString::number(i)});
    r.setDataSet("S", &s);
    PreparedReport p;
    ASSERT_TRUE(PrepareReport(r, &p));
    ASSERT_EQ(p.pages.size(), 3u);
    // Page 1: title, head, rows 1-10; page 2: head, rows 11-20; page 3: head, rows 21-25, total.
    EXPECT_EQ(PageText(p, 0).split('\n').mid(0, 3), QStringList({"Title", "Head", "1"}));
    EXPECT_TRUE(PageText(p, 0).endsWith("10\n1/3"));
    EXPECT_EQ(PageText(p, 1).split('\n').mid(0, 2), QStringList({"Head", "11"}));
    EXPECT_TRUE(PageText(p, 2).endsWith("25\nTotal\n3/3"));
    // No text on any page may reach past the page height. The 0.01 is a rounding allowance.
    for (int i = 0; i < 3; ++i)
        for (const DrawItem* t : Texts(p, i))
            EXPECT_LE(t->rect.bottom(), p.pages[size_t(i)].size.height() + 0.01);
}

TEST(ReportLayout, HeaderOfAnEmptyDataBandIsLeftOut)
{
    Report r = FromXml(R"(<report><page>
<band type="header" height="20"><text width="50" height="20">Head</text></band>
<band type="data" dataset="S" height="20"><text width="50" height="20">[S."N"]</text></band>
<band type="footer" height="20"><text width="50" height="20">Foot</text></band>
</page></report>)");
    TableDataSet s({"N"});
    r.setDataSet("S", &s);
    PreparedReport p;
    ASSERT_TRUE(PrepareReport(r, &p));
    // With no rows, both the header and the data band print nothing, while the footer still
    // prints.
    EXPECT_EQ(PageText(p, 0), "Foot");
}

TEST(ReportLayout, LayoutCanStopAfterTheFirstPage)
{
    Report r = FromXml(R"(<report><page>
<band type="data" dataset="S" height="100"><text width="50" height="20">[S."N"]</text></band>
</page></report>)");
    TableDataSet s({"N"});
    for (int i = 0; i < 1000; ++i)
        s.addRow({QString::number(i)});
    r.setDataSet("S", &s);
    ReportLayouter layouter(r);
    // layoutPages(1) stops once one page is ready. The result may already hold a following, partly
    // filled page, which is why only an upper bound of fewer than 3 is checked.
    ASSERT_TRUE(layouter.layoutPages(1));
    EXPECT_FALSE(layouter.done());
    EXPECT_EQ(layouter.readyPages(), 1);
    EXPECT_LT(layouter.result().pages.size(), 3u);
    // layoutAll continues from where the first call stopped and marks the result complete.
    ASSERT_TRUE(layouter.layoutAll());
    EXPECT_TRUE(layouter.done());
    EXPECT_TRUE(layouter.result().complete);
    EXPECT_EQ(layouter.readyPages(), int(layouter.result().pages.size()));
    // 1000 rows of 100 px, with ten on a page, give 100 pages.
    EXPECT_EQ(layouter.result().pages.size(), 100u); // 10 rows of 100 px on a page
}

TEST(ReportLayout, SubReportRepeatsAnEmbeddedPagePerRow)
{
    Report inner = FromXml(R"(<report font-size="7"><page name="Page1">
<band type="title" height="20"><text width="100" height="20">No [Nchet]</text></band>
<band type="data" dataset="Lines" height="20"><text width="100" height="20">[Lines."NameIgr"]</text></band>
</page></report>)");
    Report outer = FromXml(R"(<report><page>
<band type="data" dataset="Orders" height="30">
<text width="50" height="20">#[Orders."Nom"]</text>
<subreport x="10" y="30" page="Page2"/>
</band>
<band type="footer" height="20"><text width="50" height="20">end</text></band>
</page></report>)");
    // Without the embedded page the layout fails with a clear message.
    PreparedReport p;
    QString error;
    // The subreport names "Page2", which outer does not have yet, so preparation fails and the
    // error names that page.
    EXPECT_FALSE(PrepareReport(outer, &p, &error));
    EXPECT_TRUE(error.contains("Page2")) << error.toStdString();

    // Makes inner's "Page1" available in outer under the name "Page2". A source page that does not
    // exist returns false, as the "Page9" call shows.
    ASSERT_TRUE(outer.embedPage(inner, "Page1", "Page2"));
    EXPECT_FALSE(outer.embedPage(inner, "Page9", "Page3"));
    // The order data set sets the receipt's variables and lines per row.
    TableDataSet lines({"NameIgr"});
    // A two-row data set whose beginRow runs before each of its rows is laid out. It sets "Nchet"
    // on outer and refills the "Lines" table, so the embedded page sees fresh values for every
    // order.
    struct Orders : ReportDataSet {
        Report* report;
        TableDataSet* lines;
        int rowCount() const override { return 2; }
        QString value(int row, const QString& f) override { return f == "Nom" ? QString::number(row + 1) : QString(); }
        void beginRow(int row) override
        {
            // Row 0 gives 0+7, which produces "000007". Row 1 gives "000008".
            report->setVariable("Nchet", QString("00000%1").arg(row + 7));
            lines->clear();
            // Row r gets r+1 lines: one for the first order and two for the second.
            for (int i = 0; i <= row; ++i)
                lines->addRow({QString("Game %1.%2").arg(row + 1).arg(i + 1)});
        }
    } orders;
    orders.report = &outer;
    orders.lines = &lines;
    outer.setDataSet("Orders", &orders);
    outer.setDataSet("Lines", &lines);
    ASSERT_TRUE(PrepareReport(outer, &p, &error)) << error.toStdString();
    EXPECT_EQ(PageText(p, 0), "#1\nNo 000007\nGame 1.1\n#2\nNo 000008\nGame 2.1\nGame 2.2\nend");
    const DrawItem* receiptTitle = FindText(p, 0, "No 000007");
    const DrawItem* secondOrder = FindText(p, 0, "#2");
    ASSERT_TRUE(receiptTitle && secondOrder);
    EXPECT_DOUBLE_EQ(receiptTitle->rect.left() - FindText(p, 0, "#1")->rect.left(), 10);
    // Order #1 takes its own 30 px band, followed by the embedded title of 20 and one line of 20.
    // Order #2 therefore starts 30+20+20 = 70 below it.
    EXPECT_DOUBLE_EQ(secondOrder->rect.top() - FindText(p, 0, "#1")->rect.top(), 30 + 20 + 20);
    // A draw item's font is an index into p.fonts. The embedded text keeps the inner report's size
    // of 7.
    EXPECT_EQ(p.fonts.at(size_t(receiptTitle->font)).pointSizeF(), 7); // the receipt keeps its own font
}

TEST(ReportLayout, SubReportShowingItselfIsRefused)
{
    Report r;
    TemplateError e;
    // A page that embeds itself directly is rejected already while parsing.
    EXPECT_FALSE(ParseReportTemplate(
        R"(<report><page name="P"><band type="title"><subreport page="P"/></band></page></report>)", r, &e));
    // Two pages showing each other stop at a fixed depth instead of running forever.
    Report loop = FromXml(
        R"(<report><page name="A" embedded="yes"><band type="title" height="1"><subreport page="B"/></band></page>
<page name="B" embedded="yes"><band type="title" height="1"><subreport page="A"/></band></page>
<page name="Main"><band type="title" height="1"><subreport page="A"/></band></page></report>)");
    PreparedReport p;
    QString error;
    // A and B embed each other, so layout recurses until it hits a fixed depth and reports an
    // error mentioning "nested".
    EXPECT_FALSE(PrepareReport(loop, &p, &error));
    EXPECT_TRUE(error.contains("nested")) << error.toStdString();
}

TEST(ReportLayout, ChartTakesEveryRowOfItsDataSet)
{
    // The chart's title is expanded like text. Labels and values are read from the named fields of
    // every row of D.
    Report r = FromXml(R"(<report><page><band type="title" height="200">
<chart x="0" y="0" width="300" height="200" dataset="D" label="Naim" value="Cena" title="[t]"/>
</band></page></report>)");
    TableDataSet d({"Naim", "Cena"});
    d.addRow({"Mon", "1200.50"});
    d.addRow({"Tue", "80,25 руб"});
    d.addRow({"Wed", ""});
    r.setDataSet("D", &d);
    r.setVariable("t", "Сумма");
    PreparedReport p;
    ASSERT_TRUE(PrepareReport(r, &p));
    ASSERT_EQ(p.charts.size(), 1u);
    EXPECT_EQ(p.charts[0].title, "Сумма");
    EXPECT_EQ(p.charts[0].labels, QStringList({"Mon", "Tue", "Wed"}));
    // "80,25 руб" parses to 80.25, with the comma taken as the decimal sign and the trailing text
    // ignored. The empty value becomes 0.
    EXPECT_EQ(p.charts[0].values, QList<double>({1200.5, 80.25, 0}));
}
