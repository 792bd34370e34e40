/*
 * Reads report layouts from XML templates and keeps track of which template each report uses. A
 * Parser walks a QXmlStreamReader top-down through report, pages, bands and objects. It rejects
 * any unknown element or attribute and any out-of-range value by throwing Fail, which
 * ParseReportTemplate turns into a TemplateError at the reader's position. Parsing goes into a
 * separate Report, so the target keeps its layout when a template fails. Built-in layouts come
 * from Qt resources, while a file chosen in the settings is parsed by UseTemplateFile and cached
 * per report name for LoadReportInUse, which otherwise falls back to the built-in layout.
 */
#include "report/reporttemplate.h"

#include "i18n/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

// The built-in layouts are resources of this static library; they must be
// registered before the first look-up.
static void InitReportResources()
{
    // The initialiser of the static runs the registration once, on the first call.
    static const bool done = [] {
        Q_INIT_RESOURCE(reports);
        return true;
    }();
    (void)done;
}

namespace kirvo::report {

QString TemplateError::toString() const
{
    if (line <= 0)
        return message;
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message);
}

namespace {

// Parse failure inside the reader: carries the message to the top.
struct Fail {
    // Thrown rather than returned, so that any nested read can stop the whole parse at once;
    // ParseReportTemplate catches it.
    QString message;
};

class Parser {
public:
    explicit Parser(const QByteArray& xml)
        : xml_(xml)
    {
    }

    void run(Report& out)
    {
        // Top-level tokens other than start elements, such as the XML declaration or comments, are
        // skipped.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement()) {
                if (xml_.name() != QLatin1String("report"))
                    throw Fail{QStringLiteral("the template must start with <report>, not <%1>").arg(xml_.name())};
                // readReport consumes everything up to </report>, so the loop only sees what
                // follows it.
                readReport(out);
                seenReport_ = true;
            }
        }
        // atEnd also turns true on a reader error, so malformed XML ends the loop and is reported
        // here.
        if (xml_.hasError())
            throw Fail{xml_.errorString()};
        if (!seenReport_)
            throw Fail{QStringLiteral("no <report> element")};
    }

    // Public so that ParseReportTemplate can read the line and column after a Fail.
    QXmlStreamReader xml_;

private:
    bool seenReport_ = false;

    [[noreturn]] void fail(const QString& message) { throw Fail{message}; }

    // Any attribute missing from the element's list is an error, so a misspelt attribute fails
    // instead of being ignored.
    void checkAttributes(const QStringList& allowed)
    {
        for (const QXmlStreamAttribute& a : xml_.attributes()) {
            const QString n = a.name().toString();
            if (!allowed.contains(n))
                fail(QStringLiteral("unknown attribute \"%1\" of <%2>").arg(n, xml_.name().toString()));
        }
    }

    // The fallback applies only when the attribute is absent; a present but empty attribute gives
    // an empty text.
    QString attr(const char* name, const QString& fallback = {}) const
    {
        const QXmlStreamAttributes a = xml_.attributes();
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : fallback;
    }
    bool has(const char* name) const { return xml_.attributes().hasAttribute(QLatin1String(name)); }

    double number(const char* name, double fallback, double min = -1e6, double max = 1e6)
    {
        if (!has(name))
            return fallback;
        bool ok = false;
        const double v = attr(name).trimmed().toDouble(&ok);
        // The negated test also rejects NaN, for which every comparison is false. For example,
        // font-size="0" fails against the range 1 to 400.
        if (!ok || !(v >= min && v <= max))
            fail(QStringLiteral("attribute \"%1\" must be a number from %2 to %3, not \"%4\"")
                     .arg(QLatin1String(name))
                     .arg(min)
                     .arg(max)
                     .arg(attr(name)));
        return v;
    }

    // Case and surrounding spaces are ignored. Anything but the six accepted words reaches fail,
    // which never returns.
    bool boolean(const char* name, bool fallback)
    {
        if (!has(name))
            return fallback;
        const QString v = attr(name).trimmed().toLower();
        if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"))
            return false;
        fail(QStringLiteral("attribute \"%1\" must be yes or no, not \"%2\"").arg(QLatin1String(name), attr(name)));
    }

    // An absent attribute gives -1, the inherit value of ReportFont; a present one gives 0 or 1.
    int tristate(const char* name) { return has(name) ? int(boolean(name, false)) : -1; }

    uint32_t colour(const char* name, uint32_t fallback)
    {
        if (!has(name))
            return fallback;
        const QString v = attr(name).trimmed();
        // none gives 0, which as a fill means no background.
        if (v == QLatin1String("none"))
            return 0;
        static const QRegularExpression re(QStringLiteral("^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
        if (!re.match(v).hasMatch())
            fail(QStringLiteral("attribute \"%1\" must be a colour #rrggbb, #aarrggbb or none, not \"%2\"")
                     .arg(QLatin1String(name), v));
        // Six digits get an opaque alpha: #3b6eb5 becomes 0xff3b6eb5, while #80ff0000 keeps its
        // alpha of 0x80.
        uint32_t c = v.mid(1).toUInt(nullptr, 16);
        if (v.size() == 7)
            c |= 0xff000000u;
        return c;
    }

    // Absent font attributes stay open (empty family, size -1, tristates -1) so they can be
    // inherited later.
    ReportFont font()
    {
        ReportFont f;
        f.family = attr("font-family");
        f.size = number("font-size", -1, 1, 400);
        f.bold = tristate("bold");
        f.italic = tristate("italic");
        f.underline = tristate("underline");
        return f;
    }

    void readReport(Report& out)
    {
        checkAttributes({"name", "font-family", "font-size", "bold", "italic", "underline"});
        if (has("name"))
            out.name = attr("name");
        const ReportFont f = font();
        // Members the template leaves open take the built-in defaults, so the report font is
        // always complete.
        out.font = f.inherit(ReportFont{QStringLiteral("MS Sans Serif"), 10, 0, 0, 0});
        QSet<QString> pageNames;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("page"))
                fail(QStringLiteral("<report> holds <page> elements, not <%1>").arg(xml_.name()));
            ReportPage page;
            readPage(page);
            // Generated names take part in the check, so an explicit name such as Page2 can clash
            // with an unnamed second page.
            if (pageNames.contains(page.name))
                fail(QStringLiteral("two pages are named \"%1\"").arg(page.name));
            pageNames.insert(page.name);
            out.pages.push_back(std::move(page));
        }
        if (out.pages.empty())
            fail(QStringLiteral("the report has no page"));
    }

    void readPage(ReportPage& page)
    {
        checkAttributes({"name", "width", "height", "margins", "embedded", "visible", "font-family", "font-size",
                         "bold", "italic", "underline"});
        page.sourceLine = int(xml_.lineNumber());
        // The fallback is built before attr runs, so the counter advances for every page: an
        // unnamed third page is Page3 even when the first two were named.
        page.name = attr("name", QStringLiteral("Page%1").arg(++pageCounter_));
        page.widthMm = number("width", 210, 20, 2000);
        page.heightMm = number("height", 297, 20, 2000);
        if (has("margins")) {
            // simplified collapses runs of whitespace, so "10  5 10 5" splits into four parts. An
            // empty attribute gives one empty part, which fails.
            const QStringList parts = attr("margins").simplified().split(QLatin1Char(' '));
            QList<double> m;
            for (const QString& p : parts) {
                bool ok = false;
                const double v = p.toDouble(&ok);
                if (!ok || v < 0 || v > 500)
                    fail(QStringLiteral("attribute \"margins\" takes one or four numbers of millimetres, not \"%1\"")
                             .arg(attr("margins")));
                m.append(v);
            }
            // One value is used for all four sides, and four values are left, top, right and
            // bottom; two or three values fail below.
            if (m.size() == 1)
                m = {m[0], m[0], m[0], m[0]};
            if (m.size() != 4)
                fail(QStringLiteral("attribute \"margins\" takes one or four numbers (left top right bottom)"));
            page.marginLeftMm = m[0];
            page.marginTopMm = m[1];
            page.marginRightMm = m[2];
            page.marginBottomMm = m[3];
        }
        // The check also runs when margins is absent, using the defaults. A 20 mm wide page with
        // 10 mm side margins leaves no width and fails.
        if (page.marginLeftMm + page.marginRightMm >= page.widthMm
            || page.marginTopMm + page.marginBottomMm >= page.heightMm)
            fail(QStringLiteral("the margins leave no room on the page"));
        page.embedded = boolean("embedded", false);
        page.visible = boolean("visible", true);
        page.font = font();
        // readNextStartElement returns false at this element's end tag and skips the text and
        // comments between children.
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("band"))
                fail(QStringLiteral("<page> holds <band> elements, not <%1>").arg(xml_.name()));
            ReportBand band;
            readBand(band);
            page.bands.push_back(std::move(band));
        }
    }

    void readBand(ReportBand& band)
    {
        checkAttributes({"type", "name", "height", "dataset", "collapse", "repeat"});
        band.sourceLine = int(xml_.lineNumber());
        static const QMap<QString, BandType> types{
            {QStringLiteral("title"), BandType::Title},           {QStringLiteral("page-header"), BandType::PageHeader},
            {QStringLiteral("header"), BandType::Header},         {QStringLiteral("data"), BandType::Data},
            {QStringLiteral("footer"), BandType::Footer},         {QStringLiteral("summary"), BandType::Summary},
            {QStringLiteral("page-footer"), BandType::PageFooter}};
        const QString type = attr("type");
        // A missing type reads as an empty text and fails here as well.
        if (!types.contains(type))
            fail(QStringLiteral("band type must be title, page-header, header, data, footer, summary or "
                                "page-footer, not \"%1\"")
                     .arg(type));
        band.type = types.value(type);
        band.name = attr("name");
        band.height = number("height", 0, 0, 20000);
        band.dataSet = attr("dataset");
        // Only data bands need a data set; other band types may still name one.
        if (band.type == BandType::Data && band.dataSet.isEmpty())
            fail(QStringLiteral("a data band needs a \"dataset\""));
        band.collapse = boolean("collapse", false);
        band.repeat = boolean("repeat", false);
        while (xml_.readNextStartElement()) {
            ReportObject o;
            // The line is taken at the object's start tag, so errors and CheckReport notes point
            // at the object.
            o.sourceLine = int(xml_.lineNumber());
            const auto n = xml_.name();
            if (n == QLatin1String("text"))
                readText(o);
            else if (n == QLatin1String("picture"))
                readPicture(o);
            else if (n == QLatin1String("line"))
                readLine(o);
            else if (n == QLatin1String("chart"))
                readChart(o);
            else if (n == QLatin1String("subreport"))
                readSubReport(o);
            else
                fail(QStringLiteral("<band> holds text, picture, line, chart and subreport objects, not <%1>").arg(n));
            band.objects.push_back(std::move(o));
        }
    }

    void readBox(ReportObject& o)
    {
        o.name = attr("name");
        // x and y may go as low as -5000, while width and height may not be negative.
        o.rect = QRectF(number("x", 0, -5000, 20000), number("y", 0, -5000, 20000), number("width", 0, 0, 20000),
                        number("height", 0, 0, 20000));
        o.visible = boolean("visible", true);
    }

    void readFrame(ReportObject& o)
    {
        if (has("frame")) {
            // A frame attribute replaces the default frame instead of adding to it.
            o.frame = FrameNone;
            // Sides may be separated by spaces or commas, so "left, top" gives 1|2 = 3. "none"
            // adds nothing, so "all none" is still all.
            const QStringList sides
                = attr("frame").split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
            for (const QString& s : sides) {
                if (s == QLatin1String("all"))
                    o.frame |= FrameAll;
                else if (s == QLatin1String("left"))
                    o.frame |= FrameLeft;
                else if (s == QLatin1String("top"))
                    o.frame |= FrameTop;
                else if (s == QLatin1String("right"))
                    o.frame |= FrameRight;
                else if (s == QLatin1String("bottom"))
                    o.frame |= FrameBottom;
                else if (s != QLatin1String("none"))
                    fail(QStringLiteral("frame sides are all, none, left, top, right, bottom, not \"%1\"").arg(s));
            }
        }
        o.frameWidth = number("frame-width", 1, 0, 50);
        o.frameColor = colour("frame-color", 0xff000000);
        o.fill = colour("fill", 0);
    }

    void readText(ReportObject& o)
    {
        checkAttributes({"name",        "x",           "y",       "width",     "height",    "visible",
                         "font-family", "font-size",   "bold",    "italic",    "underline", "align",
                         "valign",      "wrap",        "stretch", "fill-band", "padding",   "frame",
                         "frame-width", "frame-color", "color",   "fill"});
        o.kind = ObjectKind::Text;
        readBox(o);
        o.font = font();
        const QString a = attr("align", QStringLiteral("left"));
        if (a == QLatin1String("left"))
            o.halign = HAlign::Left;
        else if (a == QLatin1String("center"))
            o.halign = HAlign::Center;
        else if (a == QLatin1String("right"))
            o.halign = HAlign::Right;
        else if (a == QLatin1String("justify"))
            o.halign = HAlign::Justify;
        else
            fail(QStringLiteral("align must be left, center, right or justify, not \"%1\"").arg(a));
        const QString v = attr("valign", QStringLiteral("top"));
        if (v == QLatin1String("top"))
            o.valign = VAlign::Top;
        else if (v == QLatin1String("center"))
            o.valign = VAlign::Center;
        else if (v == QLatin1String("bottom"))
            o.valign = VAlign::Bottom;
        else
            fail(QStringLiteral("valign must be top, center or bottom, not \"%1\"").arg(v));
        o.wrap = boolean("wrap", true);
        o.stretch = boolean("stretch", false);
        o.fillBand = boolean("fill-band", false);
        o.padding = number("padding", 2, 0, 100);
        readFrame(o);
        o.color = colour("color", 0xff000000);
        // A child element inside <text> makes the reader fail instead of being dropped, and the
        // whole element is consumed.
        o.text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError())
            fail(QStringLiteral("a <text> holds only text: %1").arg(xml_.errorString()));
    }

    void readPicture(ReportObject& o)
    {
        checkAttributes({"name", "x", "y", "width", "height", "visible", "src", "data", "keep-aspect", "frame",
                         "frame-width", "frame-color", "fill"});
        o.kind = ObjectKind::Picture;
        readBox(o);
        o.source = attr("src");
        if (has("data")) {
            const QByteArray::FromBase64Result r
                = QByteArray::fromBase64Encoding(attr("data").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!r)
                fail(QStringLiteral("attribute \"data\" is not base64"));
            o.data = r.decoded;
        }
        o.keepAspect = boolean("keep-aspect", true);
        readFrame(o);
        // The content of a <picture> is ignored; this moves the reader to its end tag so the band
        // loop goes on with the next object.
        xml_.skipCurrentElement();
    }

    void readLine(ReportObject& o)
    {
        checkAttributes({"name", "x1", "y1", "x2", "y2", "visible", "width", "color"});
        o.kind = ObjectKind::Line;
        o.name = attr("name");
        const double x1 = number("x1", 0, -5000, 20000), y1 = number("y1", 0, -5000, 20000);
        const double x2 = number("x2", 0, -5000, 20000), y2 = number("y2", 0, -5000, 20000);
        // The points are kept as given, not normalised, so the line keeps its direction even when
        // x2 < x1.
        o.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        o.visible = boolean("visible", true);
        // A line's stroke width is stored in frameWidth.
        o.frameWidth = number("width", 1, 0, 50);
        o.color = colour("color", 0xff000000);
        xml_.skipCurrentElement();
    }

    void readChart(ReportObject& o)
    {
        checkAttributes(
            {"name", "x", "y", "width", "height", "visible", "dataset", "label", "value", "title", "color"});
        o.kind = ObjectKind::Chart;
        readBox(o);
        o.dataSet = attr("dataset");
        o.labelField = attr("label");
        o.valueField = attr("value");
        // A chart that lacks any of the three names fails to parse.
        if (o.dataSet.isEmpty() || o.labelField.isEmpty() || o.valueField.isEmpty())
            fail(QStringLiteral("a chart needs \"dataset\", \"label\" and \"value\""));
        o.title = attr("title");
        o.barColor = colour("color", 0xff3b6eb5);
        xml_.skipCurrentElement();
    }

    void readSubReport(ReportObject& o)
    {
        checkAttributes({"name", "x", "y", "width", "height", "visible", "page"});
        o.kind = ObjectKind::SubReport;
        readBox(o);
        o.page = attr("page");
        // The named page is not looked up here; ParseReportTemplate and CheckReport do that.
        if (o.page.isEmpty())
            fail(QStringLiteral("a subreport needs a \"page\""));
        xml_.skipCurrentElement();
    }

    int pageCounter_ = 0;
};

} // namespace

bool ParseReportTemplate(const QByteArray& xml, Report& report, TemplateError* error)
{
    // Parsing into a fresh Report leaves the caller's report untouched on failure. The name is
    // preset so that a template without a name keeps the caller's name.
    Report parsed;
    parsed.name = report.name;
    Parser parser(xml);
    try {
        parser.run(parsed);
    } catch (const Fail& f) {
        if (error) {
            // The reader's current position is where the failing element or attribute was read.
            error->line = int(parser.xml_.lineNumber());
            error->column = int(parser.xml_.columnNumber());
            if (error->line <= 0)
                error->line = 1;
            error->message = f.message;
        }
        return false;
    }
    // Sub-reports must not name their own page or run in a circle; a missing
    // page is only noted by CheckReport (it may be embedded later).
    for (const ReportPage& page : parsed.pages)
        for (const ReportBand& band : page.bands)
            for (const ReportObject& o : band.objects)
                if (o.kind == ObjectKind::SubReport && o.page == page.name) {
                    // The error points at the sub-report's own line, column 1.
                    if (error)
                        *error = {o.sourceLine, 1,
                                  QStringLiteral("a subreport cannot show its own page \"%1\"").arg(o.page)};
                    return false;
                }
    // Only the name, font and pages are replaced; the variables, data sets, title and folder of
    // the report stay.
    report.name = parsed.name;
    report.font = parsed.font;
    report.pages = std::move(parsed.pages);
    return true;
}

bool LoadReportTemplate(const QString& path, Report& report, TemplateError* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = {0, 0, QStringLiteral("cannot read the template file %1: %2").arg(path, file.errorString())};
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (!ParseReportTemplate(bytes, report, error)) {
        if (error)
            error->message = QFileInfo(path).fileName() + QStringLiteral(", ") + error->message;
        return false;
    }
    // Relative picture paths later resolve against the template's own directory.
    report.folder = QFileInfo(path).absolutePath();
    return true;
}

QStringList BuiltInReportNames()
{
    return {QStringLiteral("frxReport_Chek"),      QStringLiteral("frxReport_ZakitKassi"),
            QStringLiteral("frxReport1"),          QStringLiteral("frxReport_poTU"),
            QStringLiteral("frxReport_Kl"),        QStringLiteral("frxReport_KlPoln"),
            QStringLiteral("frxReport_PolnVivod"), QStringLiteral("frxReportLog"),
            QStringLiteral("frxReportFotoLog"),    QStringLiteral("frxReport_SpisIgri"),
            QStringLiteral("frxReport_SpisDK")};
}

QByteArray BuiltInReportTemplate(const QString& reportName)
{
    // Names outside the list give an empty result without touching the resources.
    if (!BuiltInReportNames().contains(reportName))
        return {};
    // Registration must come before the resource file is opened.
    InitReportResources();
    QFile file(QStringLiteral(":/kirvo/reports/%1.xml").arg(reportName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool LoadBuiltInReport(const QString& reportName, Report& report, TemplateError* error)
{
    const QByteArray xml = BuiltInReportTemplate(reportName);
    // An unknown name and an unreadable resource both give empty bytes and this error.
    if (xml.isEmpty()) {
        if (error)
            *error = {0, 0, QStringLiteral("no built-in report \"%1\"").arg(reportName)};
        return false;
    }
    if (!ParseReportTemplate(xml, report, error))
        return false;
    // The built-in name wins over any name in the template, and the folder points at the resource
    // directory for pictures.
    report.name = reportName;
    report.folder = QStringLiteral(":/kirvo/reports");
    return true;
}

QString ResolveTemplateFile(const QString& setting, const QString& dataFolder)
{
    const QString s = setting.trimmed();
    if (s.isEmpty())
        return {};
    // A setting with any path separator is taken as a path as it stands. A bare name such as
    // chek.xml resolves to dataFolder/chek.xml.
    if (s.contains(QLatin1Char('/')) || s.contains(QLatin1Char('\\')))
        return s;
    return QDir(dataFolder).filePath(s);
}

bool LoadReportWithSetting(const QString& setting, const QString& dataFolder, const QString& builtInName,
                           Report& report, TemplateError* error)
{
    // The built-in layout is loaded first and its result ignored. When the file is missing or
    // fails to parse, the report therefore still holds the built-in layout.
    LoadBuiltInReport(builtInName, report);
    const QString path = ResolveTemplateFile(setting, dataFolder);
    // An empty setting means the built-in layout alone.
    if (path.isEmpty())
        return true;
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = {0, 0, QStringLiteral("the template file %1 does not exist").arg(path)};
        return false;
    }
    // LoadReportTemplate may take the template's own name, so the built-in name is put back
    // afterwards.
    const QString keepName = report.name;
    if (!LoadReportTemplate(path, report, error))
        return false;
    report.name = keepName;
    return true;
}

namespace {

// The parsed layout of a chosen template file, kept per report name.
struct LayoutInUse {
    QString path;
    Report layout; // pages, font and folder of the file
};

QMap<QString, LayoutInUse>& LayoutsInUse()
{
    static QMap<QString, LayoutInUse> layouts;
    return layouts;
}

} // namespace

bool UseTemplateFile(const QString& reportName, const QString& path, TemplateError* error)
{
    // The old entry is removed first, so a failed or empty path leaves the report on its built-in
    // layout.
    LayoutsInUse().remove(reportName);
    if (path.isEmpty())
        return true;
    LayoutInUse use;
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = {0, 0, QStringLiteral("the template file %1 does not exist").arg(path)};
        return false;
    }
    // The file is parsed here, once, so its errors appear when the setting is made rather than at
    // each print.
    if (!LoadReportTemplate(path, use.layout, error))
        return false;
    use.path = path;
    LayoutsInUse().insert(reportName, std::move(use));
    return true;
}

QString TemplateFileInUse(const QString& reportName)
{
    // An unknown report gives a default entry, whose path is empty.
    return LayoutsInUse().value(reportName).path;
}

bool LoadReportInUse(const QString& reportName, Report& report)
{
    const auto it = LayoutsInUse().constFind(reportName);
    if (it == LayoutsInUse().constEnd())
        return LoadBuiltInReport(reportName, report);
    report.name = reportName;
    report.font = it->layout.font;
    report.folder = it->layout.folder;
    // The cached pages are copied, so changes to the report, such as visibility, do not reach the
    // cache.
    report.pages = it->layout.pages;
    return true;
}

QString TemplateRefusedText(const QString& reportName, const QString& path, const TemplateError& error,
                            int languageIndex)
{
    const bool receipt = reportName == QLatin1String("frxReport_Chek");
    const bool closing = reportName == QLatin1String("frxReport_ZakitKassi");
    // Index 0 selects the Russian text; any other index selects the English one.
    if (languageIndex == 0) {
        const QString what = receipt ? QStringLiteral("Шаблон чека")
            : closing                ? QStringLiteral("Шаблон закрытия кассы")
                                     : QStringLiteral("Шаблон отчёта %1").arg(reportName);
        return QStringLiteral("%1 «%2» не читается: %3.\nФайл не используется, печатается встроенный шаблон.")
            .arg(what, QDir::toNativeSeparators(path), error.toString());
    }
    const QString what = receipt ? QStringLiteral("The receipt template")
        : closing                ? QStringLiteral("The day closing template")
                                 : QStringLiteral("The template of report %1").arg(reportName);
    return QStringLiteral("%1 \"%2\" does not read: %3.\nThe file is not used; the built-in template prints.")
        .arg(what, QDir::toNativeSeparators(path), error.toString());
}

std::function<bool(const QString& path)> TemplateSettingHook(const QString& reportName, Dialogs* dialogs,
                                                             std::function<int()> languageIndex)
{
    // The report name and the language callback are copied into the closure, while dialogs is kept
    // as a pointer.
    return [reportName, dialogs, languageIndex](const QString& path) {
        TemplateError error;
        // Returning true lets the setting take the path. On refusal the user is told, and the
        // built-in layout stays in use.
        if (UseTemplateFile(reportName, path, &error))
            return true;
        if (dialogs)
            dialogs->ShowMsg(TemplateRefusedText(reportName, path, error, languageIndex ? languageIndex() : 0));
        return false;
    };
}

QStringList CheckReport(const Report& report)
{
    QStringList notes;
    // Matches a bracket pair with no bracket inside it and captures what lies between.
    static const QRegularExpression refs(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    auto checkText = [&](const QString& text, int line) {
        QString t = text;
        // "[[" is the escaped bracket. Replacing it with two spaces hides it from the pattern
        // while keeping the text's length.
        t.replace(QLatin1String("[["), QLatin1String("  "));
        for (auto it = refs.globalMatch(t); it.hasNext();) {
            const QString ref = it.next().captured(1).trimmed();
            // Variables are checked by name only, so the notes mean something only after the
            // caller has set the report's variables and data sets.
            if (report.hasVariable(ref) || ref == QLatin1String("Page") || ref == QLatin1String("TotalPages")
                || ref == QLatin1String("Line"))
                continue;
            QString set, field;
            // A field reference only needs its data set to be given; the field itself is not
            // checked.
            if (SplitFieldReference(ref, &set, &field)) {
                if (!report.dataSet(set))
                    notes << QStringLiteral("line %1: the data set \"%2\" is not given").arg(line).arg(set);
                continue;
            }
            notes << QStringLiteral("line %1: the variable \"%2\" is not set").arg(line).arg(ref);
        }
    };
    for (const ReportPage& page : report.pages) {
        // A page's font family may hold a variable, so it is checked like text.
        checkText(page.font.family, page.sourceLine);
        for (const ReportBand& band : page.bands) {
            // A data band's data set must be given; a chart's data set is checked the same way
            // below.
            if (band.type == BandType::Data && !report.dataSet(band.dataSet))
                notes << QStringLiteral("line %1: the data set \"%2\" is not given")
                             .arg(band.sourceLine)
                             .arg(band.dataSet);
            for (const ReportObject& o : band.objects) {
                switch (o.kind) {
                case ObjectKind::Text:
                    checkText(o.text, o.sourceLine);
                    checkText(o.font.family, o.sourceLine);
                    break;
                case ObjectKind::Picture: checkText(o.source, o.sourceLine); break;
                case ObjectKind::Chart:
                    checkText(o.title, o.sourceLine);
                    if (!report.dataSet(o.dataSet))
                        notes << QStringLiteral("line %1: the data set \"%2\" is not given")
                                     .arg(o.sourceLine)
                                     .arg(o.dataSet);
                    break;
                case ObjectKind::SubReport:
                    if (!report.findPage(o.page))
                        notes << QStringLiteral("line %1: the page \"%2\" of the subreport is missing")
                                     .arg(o.sourceLine)
                                     .arg(o.page);
                    break;
                // Lines hold no references.
                case ObjectKind::Line: break;
                }
            }
        }
    }
    // Repeated references on one template line give one note.
    notes.removeDuplicates();
    return notes;
}

} // namespace kirvo::report
