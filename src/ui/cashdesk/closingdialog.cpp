/*
 * The AForm13 dialog where the operator enters a name and a cash day for the closing. The date
 * field starts on the form's proposed day. OK, or Enter when the on-screen keyboard is not in use,
 * hands the day and name to the ClosingForm. The form's verdict either accepts the dialog or moves
 * the focus to the field to change. Cash days are whole day numbers counted from 30 December 1899,
 * and DateOfDay and DayOfDate convert between them and dates.
 */
#include "ui/cashdesk/closingdialog.h"

#include "ui_closingdialog.h"

#include "i18n/texts.h"
#include "records/settings.h"
#include "ui/input/screenkeyboard.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kirvo::ui {

namespace {
// Day 0 is this date, day 1 is 31 December 1899 and day 2 is 1 January 1900.
const QDate kDayZero(1899, 12, 30);
}

QDate DateOfDay(int32_t day)
{
    return kDayZero.addDays(day);
}

int32_t DayOfDate(const QDate& date)
{
    // Dates before day zero give negative day numbers.
    return int32_t(kDayZero.daysTo(date));
}

ClosingDialog::ClosingDialog(QWidget* parent, cashdesk::ClosingForm& form, records::Settings& settings,
                             Dialogs& dialogs)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::AForm13>())
    , form_(form)
    , s_(settings)
{
    ui_->setupUi(this);
    SetCaptions(dialogs);
    // If the operator leaves the date alone, Day() returns the proposed day unchanged.
    ui_->DateEditZD->setDate(DateOfDay(form.proposedDay()));
    connect(ui_->Button_OK, &QPushButton::clicked, this, &ClosingDialog::Button_OKClick);
    connect(ui_->Button_Cansel, &QPushButton::clicked, this, &QDialog::reject);
    // A click into the name field opens the on-screen keyboard on touch
    // stations.
    ui_->Edit1->installEventFilter(this);
    ui_->Edit1->setFocus();
    // The stay-on-top flag is copied from the parent's top window, or a stay-on-top main window
    // could hide the dialog.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

ClosingDialog::~ClosingDialog() = default;

QLineEdit* ClosingDialog::Edit1() const
{
    return ui_->Edit1;
}
QDateEdit* ClosingDialog::DateEditZD() const
{
    return ui_->DateEditZD;
}
QPushButton* ClosingDialog::Button_OK() const
{
    return ui_->Button_OK;
}
QPushButton* ClosingDialog::Button_Cansel() const
{
    return ui_->Button_Cansel;
}

void ClosingDialog::SetCaptions(Dialogs& dialogs)
{
    // Each caption from the text table; a text longer than its place is
    // reported and the captions after it keep their built-in words.
    const QString title = GetTextMax(19, 30, dialogs);
    // With no title text nothing is set at all, not even the window title.
    if (title.isEmpty())
        return;
    setWindowTitle(title);
    struct Caption {
        int text;
        int max;
        std::function<void(const QString&)> set;
    };
    const Caption captions[] = {
        {498, 50, [this](const QString& t) { ui_->Label10->setText(t); }},
        {508, 40, [this](const QString& t) { ui_->Label2->setText(t); }},
        {261, 12, [this](const QString& t) { ui_->Button_OK->setText(t); }},
        {262, 12, [this](const QString& t) { ui_->Button_Cansel->setText(t); }},
    };
    for (const Caption& c : captions) {
        const QString t = GetTextMax(c.text, c.max, dialogs);
        // The array order decides what stays built-in: if text 508 fails, Label2, OK and Cancel
        // keep their own words.
        if (t.isEmpty())
            return;
        c.set(t);
    }
}

int32_t ClosingDialog::Day() const
{
    return DayOfDate(ui_->DateEditZD->date());
}

void ClosingDialog::Button_OKClick()
{
    using Verdict = cashdesk::ClosingForm::Verdict;
    // Only Confirmed closes the dialog; every other verdict leaves it open for another try.
    switch (form_.Confirm(Day(), ui_->Edit1->text())) {
    case Verdict::Confirmed: accept(); return;
    case Verdict::DayClosed:
    case Verdict::DayBefore: ui_->DateEditZD->setFocus(); return;
    case Verdict::NoName: ui_->Edit1->setFocus(); return;
    case Verdict::NotChecked: return;
    }
}

void ClosingDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // With the on-screen keyboard in use Enter belongs to it.
        if (!ScreenInputInUse(s_))
            Button_OKClick();
        // Enter is consumed either way, so QDialog's default-button handling never runs a second
        // confirmation.
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool ClosingDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui_->Edit1 && e->type() == QEvent::MouseButtonRelease) {
        EditWithScreenKeyboard(ui_->Edit1, s_);
        // Returning false lets the click still reach the line edit after the keyboard is offered.
        return false;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace kirvo::ui
