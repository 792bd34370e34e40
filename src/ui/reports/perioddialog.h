#pragma once
// The period dialog AForm9 over the period dialog's rules
// (cashdesk::PeriodDialog): the from and to dates and times, the grouping
// radio buttons, "Кассовые дни" and "Показать все" as the mode shows them.
// Confirming writes the fields back into the rules object; the caller then
// asks it for the period (PeriodDialog::confirm).
//
//   cashdesk::PeriodDialog logic(mode, period, memory);
//   if (RunPeriodDialog(logic, settings, dialogs, parent)) ... logic.confirm(now, memory)
#include "cashdesk/periods.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kirvo {
class Dialogs;
}
namespace kirvo::records {
struct Settings;
}

namespace Ui {
class AForm9;
}

namespace kirvo::ui {

class PeriodDialogWindow : public QDialog {
    Q_OBJECT
public:
    PeriodDialogWindow(QWidget* parent, cashdesk::PeriodDialog& logic, records::Settings& settings, Dialogs& dialogs);
    ~PeriodDialogWindow() override;

    QLineEdit* DateEdit_S() const;
    QLineEdit* TimeEdit_S() const;
    QLineEdit* DateEdit_PO() const;
    QLineEdit* TimeEdit_PO() const;
    // RadioBox_TD1 ... RadioBox_TD6 for codes 1 to 6.
    QRadioButton* RadioBox_TD(int code) const;
    QCheckBox* CheckBox_TD4() const;
    QCheckBox* CheckBox_PokVseComp() const;
    QPushButton* Button_OK() const;
    QPushButton* Button_Cansel() const;

    // Button_OK: the fields into the rules object, and the dialog accepted.
    void Button_OKClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SetCaptions(Dialogs& dialogs);
    // The boxes into the rules object, and the time fields enabled as it
    // says.
    void FollowChoice();
    void ReadFields();

    std::unique_ptr<Ui::AForm9> ui_;
    cashdesk::PeriodDialog& logic_;
    records::Settings& s_;
};

// Shows the dialog modally (through RunPad, so tests can answer it); true
// when it was confirmed: `logic` then holds what the operator entered.
bool RunPeriodDialog(cashdesk::PeriodDialog& logic, records::Settings& settings, Dialogs& dialogs, QWidget* parent);

} // namespace kirvo::ui
