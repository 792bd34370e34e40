#pragma once
// The template designer ("Дизайнер Чека", "Дизайнер Закрытия Кассы"): an
// editor of the template file with a live preview of its first page, filled
// with the report's current variables and data, and a check of the template.
// It saves into the file the template setting names, or into a file chosen
// then, and gives back the setting to store.
//
//   ReportDesigner designer(report, settings.EditF_Chek, dataFolder, "frxReport_Chek", parent);
//   if (designer.exec(), designer.savedSetting() != settings.EditF_Chek) ...
#include "report/report.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTimer;

namespace kirvo::ui {

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // `report` gives the variables and data sets of the preview; it is not
    // changed. `builtInName` is the layout shown when the setting names no
    // file.
    ReportDesigner(const report::Report& report, const QString& templateSetting, const QString& dataFolder,
                   const QString& builtInName, QWidget* parent = nullptr);

    QString templateText() const;
    void setTemplateText(const QString& text);
    // Reads the text now: the error with its place, or "the template is
    // correct" followed by the notes of the check. True when it reads.
    bool checkNow();
    QString status() const;
    // The preview's first page as drawn now, and its texts (one per line).
    QImage previewImage() const;
    QString previewText() const { return previewText_; }
    // Writes the text to `path` (temporary file and rename); refuses a text
    // that does not read. The setting becomes the bare name for a file in
    // the data folder, else the full path.
    bool saveTo(const QString& path, QString* error = nullptr);
    QString savedSetting() const { return setting_; }
    QString templatePath() const;
    // The text differs from the one loaded or last saved.
    bool modified() const;

protected:
    // Closing (the button, Esc, the window's frame) with unsaved edits asks
    // first: save, close without saving, or stay.
    void done(int result) override;

private:
    void save();
    void saveAs();
    void updatePreview();

    report::Report report_;
    QString setting_;
    QString dataFolder_;
    QString builtInName_;
    QPlainTextEdit* editor_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* preview_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QTimer* timer_ = nullptr;
    QImage image_;
    QString savedText_;
    QString previewText_;
};

} // namespace kirvo::ui
