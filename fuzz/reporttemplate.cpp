// Arbitrary bytes as a report template. Nothing may crash or hang; a
// template that is refused leaves the report as it was and says where; one
// that reads fills every text of the report with variables and data set
// fields and reads the same way a second time.
#include "report/reporttemplate.h"
#include "report/report.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace kirvo::report;

namespace {

// The shape of a report: pages, bands and objects with their names.
QString Shape(const Report& report)
{
    QString out = report.name + QLatin1Char('|') + report.font.family;
    for (const ReportPage& page : report.pages) {
        out += QLatin1String("|P:") + page.name;
        for (const ReportBand& band : page.bands) {
            out += QLatin1String("|B:") + QString::number(int(band.type)) + band.dataSet;
            for (const ReportObject& o : band.objects)
                out += QLatin1String("|O:") + QString::number(int(o.kind)) + o.name + o.text;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));

    // A report that already holds a layout, as when a template replaces the
    // built-in one.
    static const Report builtIn = [] {
        Report r;
        LoadBuiltInReport(QStringLiteral("frxReport_Chek"), r);
        return r;
    }();
    Report report = builtIn;
    TemplateError error;
    if (!ParseReportTemplate(xml, report, &error)) {
        if (Shape(report) != Shape(builtIn) || error.message.isEmpty() || error.line < 1)
            std::abort();
        (void)error.toString();
        return 0;
    }

    Report again;
    again.name = builtIn.name;
    if (!ParseReportTemplate(xml, again, nullptr) || Shape(again) != Shape(report))
        std::abort();

    // Every text, with a variable and a data set bound, at a few rows.
    report.setVariable(QStringLiteral("srrrr"), QStringLiteral("Sans"));
    report.setVariable(QStringLiteral("Zakr"), QStringLiteral("[Page]"));
    TableDataSet rows({QStringLiteral("A"), QStringLiteral("B")});
    rows.addRow({QStringLiteral("1"), QStringLiteral("[Zakr]")});
    rows.addRow({QStringLiteral("2")});
    QMap<QString, int> at;
    for (const ReportPage& page : report.pages)
        for (const ReportBand& band : page.bands)
            if (!band.dataSet.isEmpty()) {
                report.setDataSet(band.dataSet, &rows);
                at[band.dataSet] = int(size % 3);
            }
    Report::Context context;
    context.page = 2;
    context.line = 1;
    context.rows = &at;
    for (const ReportPage& page : report.pages)
        for (const ReportBand& band : page.bands)
            for (const ReportObject& o : band.objects) {
                (void)report.expand(o.text, context);
                (void)report.expand(o.title, context);
                (void)report.expand(o.font.family, context);
                QString set, field;
                (void)SplitFieldReference(o.source, &set, &field);
            }
    (void)CheckReport(report);

    // Names found in the template show, hide and embed as the program does.
    if (!report.pages.empty()) {
        const QString pageName = report.pages.front().name;
        Report host = builtIn;
        (void)host.embedPage(report, pageName, QStringLiteral("Embedded"));
        (void)CheckReport(host);
        for (const ReportBand& band : report.pages.front().bands)
            for (const ReportObject& o : band.objects)
                if (!o.name.isEmpty()) {
                    const bool found = report.setVisible(o.name, false);
                    if (!found || report.isVisible(o.name))
                        std::abort();
                }
    }
    return 0;
}
