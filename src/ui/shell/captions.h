#pragma once
// The caption pass of the main window: every caption, hint, tab caption and
// column header that comes from the text table, written in one fixed order.
// Targets are found by object name under the window, so pages built by
// other parts of the program get their captions as soon as they exist;
// a target that is not there is skipped.
//
// Targets that are not widgets (the prompt and title of the password
// dialog, the titles of the skin and colour dialogs) become dynamic
// properties of the window, e.g. property "PasswordDialog1.prompt".
#include "i18n/texts.h"

#include <QString>

class QObject;
class QWidget;

namespace kirvo::ui {

// A caption of the program's own (text n of the table, or `russian` when
// the table has none there) on a control of the main window that the
// caption pass has no entry for, or that is made before the table is built:
// written now into `property` ("text", "toolTip", "title") and again at
// the start of every caption pass. In `format` "%1" is the text.
void SetOwnText(QObject* target, const char* property, int n, const char* russian,
                const QString& format = QStringLiteral("%1"));
// Writes every own text of `root` and its children from the current table.
void WriteOwnTexts(QObject* root);

// Texts that the pass puts next to table texts.
inline constexpr char kAuthorCredit[] = " Kirvo";
inline constexpr char kVersionDate[] = "12.12.2026";
inline constexpr char kVersionCaption[] = "2.17a";

class WindowCaptions : public CaptionWriter {
public:
    explicit WindowCaptions(QWidget* window)
        : window_(window)
    {
    }
    void WriteWelcomeCaptions(CaptionPass& pass) override;
    void WriteWindowCaptions(CaptionPass& pass) override;

    // The address for inquiries (kirvo.ini) that follows text 277 in the
    // status bar; without one that panel stays empty.
    void SetInquiryAddress(const QString& address) { inquiryAddress_ = address; }

    // How many targets the last pass wrote and skipped (missing widgets).
    int written() const { return written_; }
    int skipped() const { return skipped_; }

private:
    void Run(const char* table, CaptionPass& pass);
    QWidget* window_;
    QString inquiryAddress_;
    int written_ = 0;
    int skipped_ = 0;
};

} // namespace kirvo::ui
