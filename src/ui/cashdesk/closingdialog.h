#pragma once
// The closing dialog AForm13: who closes the cash day and under which cash
// day, checked by the closing form (cashdesk::ClosingForm) when OK is
// pressed; a refusal keeps the dialog open with the focus on the field at
// fault.
//
//   cashdesk::ClosingForm form(desk, proposedDay);
//   ClosingDialog d(parent, form, settings, dialogs);
//   if (RunPad(d) == QDialog::Accepted) ... form.day(), form.name()
#include "cashdesk/dayclosing.h"

#include <QDialog>
#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace kirvo {
class Dialogs;
}
namespace kirvo::records {
struct Settings;
}

namespace Ui {
class AForm13;
}

namespace kirvo::ui {

class ClosingDialog : public QDialog {
    Q_OBJECT
public:
    ClosingDialog(QWidget* parent, cashdesk::ClosingForm& form, records::Settings& settings, Dialogs& dialogs);
    ~ClosingDialog() override;

    QLineEdit* Edit1() const;
    QDateEdit* DateEditZD() const;
    QPushButton* Button_OK() const;
    QPushButton* Button_Cansel() const;

    // The date field's whole day number (days since 30 December 1899).
    int32_t Day() const;
    // Button_OK: the form's checks; accepted when it confirms.
    void Button_OKClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SetCaptions(Dialogs& dialogs);

    std::unique_ptr<Ui::AForm13> ui_;
    cashdesk::ClosingForm& form_;
    records::Settings& s_;
};

// A cash day as the date the field shows, and back.
QDate DateOfDay(int32_t day);
int32_t DayOfDate(const QDate& date);

} // namespace kirvo::ui
