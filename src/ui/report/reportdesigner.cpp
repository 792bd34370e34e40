/*
 * Edits a report template as XML text, checks it and previews its first page, then saves it and
 * reports the template setting to store. Every edit restarts a short single-shot timer, and when
 * the timer fires updatePreview runs. updatePreview first calls checkNow, which parses the text
 * into a copy of the report and shows either the parse error or the check's notes. It then lays
 * out one page and draws it. Saving validates the text, writes it atomically, and updates both the
 * setting and the saved text that modified() compares against. done() intercepts every way of
 * closing so that unsaved edits can be saved or discarded.
 */
#include "ui/report/reportdesigner.h"

#include "i18n/texts.h"
#include "report/render/reportlayout.h"
#include "report/render/reportrender.h"
#include "report/reporttemplate.h"
#include "ui/shell/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace kirvo::ui {

using namespace kirvo::report;

namespace {

// The file filter of the template files, in the interface language.
QString TemplateFilter()
{
    return GetTextOr(756, "Шаблон отчёта") + QStringLiteral(" (*.xml)");
}

} // namespace

ReportDesigner::ReportDesigner(const Report& report, const QString& templateSetting, const QString& dataFolder,
                               const QString& builtInName, QWidget* parent)
    : QDialog(parent)
    , report_(report)
    , setting_(templateSetting)
    , dataFolder_(dataFolder)
    , builtInName_(builtInName)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    // The title names the receipt or the till-closing designer for those two built-in layouts; for
    // any other name it shows the name itself.
    setWindowTitle(builtInName == QLatin1String("frxReport_Chek") ? GetTextOr(1328, "Дизайнер Чека")
                       : builtInName == QLatin1String("frxReport_ZakitKassi")
                       ? GetTextOr(1069, "Дизайнер Закрытия Кассы")
                       : builtInName);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("TemplateText"));
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);

    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("PreviewPage"));
    scroll_->setWidget(preview_);

    auto* split = new QSplitter(this);
    split->addWidget(editor_);
    split->addWidget(scroll_);
    split->setSizes({700, 700});

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("TemplateStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* check = new QPushButton(GetTextOr(750, "Проверить"), this);
    check->setObjectName(QStringLiteral("Button_Check"));
    auto* builtIn = new QPushButton(GetTextOr(751, "Встроенный шаблон"), this);
    builtIn->setObjectName(QStringLiteral("Button_BuiltIn"));
    auto* saveButton = new QPushButton(GetTextOr(752, "Сохранить"), this);
    saveButton->setObjectName(QStringLiteral("Button_Save"));
    auto* saveAsButton = new QPushButton(GetTextOr(753, "Сохранить как…"), this);
    saveAsButton->setObjectName(QStringLiteral("Button_SaveAs"));
    auto* close = new QPushButton(GetTextOr(748, "Закрыть"), this);
    close->setObjectName(QStringLiteral("Button_Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check);
    buttons->addWidget(builtIn);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(saveAsButton);
    buttons->addWidget(close);

    // The check's notes scroll rather than push the buttons off the screen.
    auto* statusArea = new QScrollArea(this);
    statusArea->setObjectName(QStringLiteral("TemplateStatusArea"));
    statusArea->setWidget(status_);
    statusArea->setWidgetResizable(true);
    statusArea->setFrameShape(QFrame::NoFrame);
    statusArea->setMaximumHeight(110);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(statusArea);
    layout->addLayout(buttons);

    // Each textChanged restarts this 400 ms single-shot timer, so the preview is redrawn only once
    // typing has paused.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(400);
    connect(timer_, &QTimer::timeout, this, &ReportDesigner::updatePreview);
    connect(editor_, &QPlainTextEdit::textChanged, timer_, qOverload<>(&QTimer::start));
    connect(check, &QPushButton::clicked, this, [this] {
        checkNow();
        updatePreview();
    });
    connect(builtIn, &QPushButton::clicked, this,
            [this] { setTemplateText(QString::fromUtf8(BuiltInReportTemplate(builtInName_))); });
    connect(saveButton, &QPushButton::clicked, this, &ReportDesigner::save);
    connect(saveAsButton, &QPushButton::clicked, this, &ReportDesigner::saveAs);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    QString text;
    const QString path = templatePath();
    QFile file(path);
    // A template setting that names no file, or a file that cannot be opened, falls back to the
    // built-in layout.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    else
        text = QString::fromUtf8(BuiltInReportTemplate(builtInName_));
    setTemplateText(text);
    // The saved text is read back from the editor rather than taken from `text`, so modified()
    // compares like with like from the start.
    savedText_ = templateText();

    // As large as suits the work, within the screen (a 1280 x 800 station
    // included); the splitter and the scroll areas give way.
    QSize size(1400, 900);
    // The window is clamped to the available screen area minus 40 x 60. For example, an available
    // area of 1280 x 760 gives 1240 x 700.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
}

bool ReportDesigner::modified() const
{
    return templateText() != savedText_;
}

void ReportDesigner::done(int result)
{
    if (modified()) {
        // Save, Discard and Cancel are offered here; closing the box counts as neither Save nor
        // Discard, so the designer stays open.
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        GetTextOr(754, "Шаблон изменён и не сохранён. Сохранить изменения?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("AskSaveTemplate"));
        box.setDefaultButton(QMessageBox::Save);
        const int answer = RunMessageBox(box);
        if (answer == QMessageBox::Save) {
            save();
            // save() may open Save As, which can be cancelled, or the write can fail; in either
            // case the text is still unsaved and the designer stays open.
            if (modified()) // not saved (refused, cancelled or failed)
                return;
        } else if (answer != QMessageBox::Discard) {
            return;
        }
    }
    QDialog::done(result);
}

QString ReportDesigner::templatePath() const
{
    return ResolveTemplateFile(setting_, dataFolder_);
}

QString ReportDesigner::templateText() const
{
    return editor_->toPlainText();
}

void ReportDesigner::setTemplateText(const QString& text)
{
    editor_->setPlainText(text);
    // setPlainText has just started the debounce timer through textChanged; stopping it avoids a
    // second redraw after the immediate one below.
    timer_->stop();
    updatePreview();
}

QString ReportDesigner::status() const
{
    return status_->text();
}

QImage ReportDesigner::previewImage() const
{
    return image_;
}

bool ReportDesigner::checkNow()
{
    // The parse fills a copy, so the report given to the constructor stays untouched for later
    // checks and previews.
    Report r = report_;
    TemplateError error;
    if (!ParseReportTemplate(templateText().toUtf8(), r, &error)) {
        status_->setText(error.toString());
        status_->setStyleSheet(QStringLiteral("color: #b00000;"));
        // Put the cursor on the faulty line.
        const QTextBlock block = editor_->document()->findBlockByNumber(std::max(0, error.line - 1));
        if (block.isValid()) {
            QTextCursor cursor(block);
            editor_->setTextCursor(cursor);
        }
        return false;
    }
    const QStringList notes = CheckReport(r);
    QString text = GetTextOr(755, "Шаблон без ошибок.");
    if (!notes.isEmpty())
        text += QLatin1Char('\n') + notes.join(QLatin1Char('\n'));
    status_->setText(text);
    // Clearing the style sheet removes the red error colour left by an earlier failed check.
    status_->setStyleSheet(QString());
    return true;
}

void ReportDesigner::updatePreview()
{
    // checkNow also refreshes the status line; after a failed parse, the last good preview stays
    // on show.
    if (!checkNow())
        return;
    Report r = report_;
    // The text is parsed again into a fresh copy; it is already known to parse, so no error is
    // collected.
    ParseReportTemplate(templateText().toUtf8(), r, nullptr);
    if (!templatePath().isEmpty())
        r.folder = QFileInfo(templatePath()).absolutePath();
    else if (r.folder.isEmpty())
        r.folder = QStringLiteral(":/kirvo/reports");
    ReportLayouter layouter(r);
    // Only the first page is laid out; the preview counts as failed only when layout stops before
    // any page is ready.
    if (!layouter.layoutPages(1) && layouter.readyPages() == 0) {
        status_->setText(status_->text() + QLatin1Char('\n') + layouter.error());
        image_ = QImage();
        previewText_.clear();
        preview_->clear();
        return;
    }
    image_ = RenderPageImage(layouter.result(), 0, 1.0);
    previewText_ = PageText(layouter.result(), 0);
    preview_->setPixmap(QPixmap::fromImage(image_));
    preview_->adjustSize();
}

bool ReportDesigner::saveTo(const QString& path, QString* error)
{
    // The parse into an empty report only validates the text; a text that does not parse is never
    // written.
    Report r;
    TemplateError parse;
    const QByteArray bytes = templateText().toUtf8();
    if (!ParseReportTemplate(bytes, r, &parse)) {
        if (error)
            *error = parse.toString();
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write or failed commit leaves the old file intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QFileInfo info(path);
    // With data folder /data, saving to /data/chek.xml stores "chek.xml", while saving to
    // /home/x/chek.xml stores the full path.
    setting_ = QDir(info.absolutePath()) == QDir(dataFolder_) ? info.fileName() : info.absoluteFilePath();
    savedText_ = templateText();
    return true;
}

void ReportDesigner::save()
{
    const QString path = templatePath();
    // A path starting with ':' is a Qt resource, which cannot be written, so saving goes through
    // Save As like a template that has no file.
    if (path.isEmpty() || path.startsWith(QLatin1Char(':'))) {
        saveAs();
        return;
    }
    QString error;
    if (!saveTo(path, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

void ReportDesigner::saveAs()
{
    const QString start
        = templatePath().isEmpty() ? QDir(dataFolder_).filePath(builtInName_ + QStringLiteral(".xml")) : templatePath();
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), start, TemplateFilter());
    // A cancelled file dialog leaves the text unsaved, so a pending close in done() does not go
    // ahead.
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

} // namespace kirvo::ui
