#pragma once
// A report: its layout (pages of bands of objects, read from a template),
// the named variables and data sets that fill it, and the visibility of its
// named objects. The layout is described in docs/report-templates.md.
//
// Everything here is plain data and text; laying a report out into pages
// and drawing them is in the render library (render/reportlayout.h,
// render/reportrender.h).
#include <QByteArray>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kirvo::report {

// ---- Layout ----

// A font as a template gives it; empty or negative members are taken from
// the enclosing page or report.
struct ReportFont {
    QString family;   // may hold a variable, e.g. "[srrrr]"
    double size = -1; // points
    int bold = -1;    // -1 inherit, 0 off, 1 on
    int italic = -1;
    int underline = -1;
    // Fills the members left open from `outer`.
    ReportFont inherit(const ReportFont& outer) const;
};

enum class HAlign : uint8_t { Left, Center, Right, Justify };
enum class VAlign : uint8_t { Top, Center, Bottom };

// Frame sides, combinable.
enum FrameSide : uint8_t { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

enum class ObjectKind : uint8_t { Text, Picture, Line, Chart, SubReport };

// One object of a band. Positions and sizes are report pixels (1/96 inch)
// from the band's top left corner.
struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name; // for visibility; may be empty
    QRectF rect;  // a line runs from rect's top left to its bottom right
    bool visible = true;
    int sourceLine = 0; // line in the template file

    // Text
    QString text; // with [variable] and [DataSet."Field"] parts
    ReportFont font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = true;
    bool stretch = false;  // grows downwards to hold all its text
    bool fillBand = false; // takes the full (stretched) height of its band
    double padding = 2;    // inner distance of the text from the rect
    uint8_t frame = FrameNone;
    double frameWidth = 1;
    uint32_t frameColor = 0xff000000;
    uint32_t color = 0xff000000; // text or line colour (ARGB)
    uint32_t fill = 0;           // background (ARGB), 0 = none

    // Picture: a file (relative to the template's folder), inline image
    // bytes, or a field/variable expression giving a file path.
    QString source;
    QByteArray data;
    bool keepAspect = true;

    // Chart: bars of `valueField` over `labelField` for every row of `dataSet`.
    QString dataSet;
    QString labelField;
    QString valueField;
    QString title; // expression
    uint32_t barColor = 0xff3b6eb5;

    // Sub-report: the embedded page laid out in place, once per band print.
    QString page;
};

enum class BandType : uint8_t { Title, PageHeader, Header, Data, Footer, Summary, PageFooter };

struct ReportBand {
    BandType type = BandType::Data;
    QString name;
    double height = 0;     // report pixels
    QString dataSet;       // Data bands: the data set whose rows repeat it
    bool collapse = false; // hidden objects give their height back
    bool repeat = false;   // Header bands: printed again on every new page
    int sourceLine = 0;
    std::vector<ReportObject> objects;
};

struct ReportPage {
    QString name;
    double widthMm = 210, heightMm = 297;
    double marginLeftMm = 10, marginTopMm = 10, marginRightMm = 10, marginBottomMm = 10;
    bool embedded = false; // only laid out through a sub-report object
    bool visible = true;
    ReportFont font;
    int sourceLine = 0;
    std::vector<ReportBand> bands;
};

// ---- Data ----

// A data set answers field names row by row. beginRow is called when a row
// is about to be laid out, before any of its fields is asked; a data set may
// use it to change variables of the report (the order list with embedded
// receipts does).
class ReportDataSet {
public:
    virtual ~ReportDataSet() = default;
    virtual int rowCount() const = 0;
    virtual QString value(int row, const QString& field) = 0;
    virtual void beginRow(int row) { (void)row; }
};

// Rows of texts under named fields; an unknown field gives an empty text.
class TableDataSet : public ReportDataSet {
public:
    explicit TableDataSet(QStringList fields = {})
        : fields_(std::move(fields))
    {
    }
    void setFields(const QStringList& fields) { fields_ = fields; }
    void addRow(const QStringList& row) { rows_.append(row); }
    void clear() { rows_.clear(); }
    int rowCount() const override { return int(rows_.size()); }
    QString value(int row, const QString& field) override;

private:
    QStringList fields_;
    QList<QStringList> rows_;
};

// A data set whose rows come from a function (the handler answering field
// names for the current row).
class FunctionDataSet : public ReportDataSet {
public:
    using Handler = std::function<QString(int row, const QString& field)>;
    FunctionDataSet(int rows, Handler handler)
        : rows_(rows)
        , handler_(std::move(handler))
    {
    }
    int rowCount() const override { return rows_; }
    QString value(int row, const QString& field) override { return handler_ ? handler_(row, field) : QString(); }
    void setRowCount(int rows) { rows_ = rows; }

private:
    int rows_;
    Handler handler_;
};

// ---- The report ----

class Report {
public:
    // Internal name (frxReport_Chek, ...) and the report name the caller
    // gives (the print job's title, also the common variable "Zakr").
    QString name;
    QString title;
    ReportFont font{QStringLiteral("MS Sans Serif"), 10, 0, 0, 0};
    QString folder; // where relative picture files are looked up
    std::vector<ReportPage> pages;

    // Variables: plain texts, shown as they stand.
    void setVariable(const QString& name, const QString& value) { variables_[name] = value; }
    QString variable(const QString& name) const { return variables_.value(name); }
    bool hasVariable(const QString& name) const { return variables_.contains(name); }
    const QMap<QString, QString>& variables() const { return variables_; }
    void clearVariables() { variables_.clear(); }

    // Data sets are not owned and must outlive the layout of the report.
    void setDataSet(const QString& name, ReportDataSet* dataSet) { dataSets_[name] = dataSet; }
    ReportDataSet* dataSet(const QString& name) const { return dataSets_.value(name); }
    const QMap<QString, ReportDataSet*>& dataSets() const { return dataSets_; }

    // Shows or hides every object (or page) of that name; false when the
    // report has none (callers may ignore it: a template need not have
    // every object).
    bool setVisible(const QString& objectName, bool visible);
    // Whether an object or page of that name exists and is visible.
    bool isVisible(const QString& objectName) const;
    ReportObject* findObject(const QString& objectName);
    ReportPage* findPage(const QString& pageName);
    const ReportPage* findPage(const QString& pageName) const;

    // Puts a copy of page `pageName` of `source` into this report under
    // `asName` as an embedded page (replacing one of that name), for a
    // sub-report object. The copy keeps the fonts of its own report. False
    // when `source` has no such page.
    bool embedPage(const Report& source, const QString& pageName, const QString& asName);

    // Text with its [..] parts replaced: variables, data set fields at the
    // current row of their data set, and [Page] / [Line]. [TotalPages] stays
    // as it is (it is filled in when the pages are drawn). "[[" is a "[".
    struct Context {
        int page = 1;                             // page number from 1
        int line = 0;                             // row number from 1 within the current data band
        const QMap<QString, int>* rows = nullptr; // current row of each data set
    };
    QString expand(const QString& text, const Context& context) const;

private:
    QMap<QString, QString> variables_;
    QMap<QString, ReportDataSet*> dataSets_;
};

// Splits "DataSet."Field"" / "DataSet.Field" into its two names; false when
// there is no point.
bool SplitFieldReference(const QString& reference, QString* dataSet, QString* field);

} // namespace kirvo::report
