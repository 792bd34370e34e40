/*
 * Runs the AForm9 window over a cashdesk::PeriodDialog rules object. The constructor copies the
 * rules' dates, times, radio choices and check boxes into the controls. FollowChoice writes the
 * boxes back on every toggle, so the rules decide at once whether the time fields are enabled. On
 * OK, ReadFields also copies the four text fields and "Показать все" into the rules object before
 * the dialog is accepted. A cancel leaves the texts and showAll untouched, but the radio and
 * cash-day values already match the boxes. Enter, Escape, double clicks on the dates and releases
 * on the time fields are handled here, the last two through an event filter on the four edits.
 */
#include "ui/reports/perioddialog.h"

#include "ui_perioddialog.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/settings.h"
#include "ui/input/pads.h"
#include "ui/input/screenkeyboard.h"

#include <QKeyEvent>

#include <functional>

namespace kirvo::ui {

PeriodDialogWindow::PeriodDialogWindow(QWidget* parent, cashdesk::PeriodDialog& logic, records::Settings& settings,
                                       Dialogs& dialogs)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::AForm9>())
    , logic_(logic)
    , s_(settings)
{
    ui_->setupUi(this);
    SetCaptions(dialogs);

    ui_->DateEdit_S->setText(logic.fromDate);
    ui_->TimeEdit_S->setText(logic.fromTime);
    ui_->DateEdit_PO->setText(logic.toDate);
    ui_->TimeEdit_PO->setText(logic.toTime);

    ui_->Panel_TD->setVisible(logic.groupingsVisible());
    ui_->CheckBox_TD4->setVisible(logic.cashDaysVisible());
    ui_->CheckBox_PokVseComp->setVisible(logic.showAllVisible());
    // Entry code - 1 of logic.radio belongs to RadioBox_TD(code); for example, radio[0] sets
    // RadioBox_TD1 and radio[5] sets RadioBox_TD6.
    for (int code = 1; code <= 6; ++code)
        RadioBox_TD(code)->setChecked(logic.radio[size_t(code - 1)]);
    ui_->CheckBox_TD4->setChecked(logic.cashDays);
    ui_->CheckBox_PokVseComp->setChecked(logic.showAll);
    // Called once by hand so the time fields start enabled or disabled to match the loaded
    // choices.
    FollowChoice();

    // Connected only after the initial setChecked calls, so loading the values does not run
    // FollowChoice once per button.
    for (int code = 1; code <= 6; ++code)
        connect(RadioBox_TD(code), &QRadioButton::toggled, this, &PeriodDialogWindow::FollowChoice);
    connect(ui_->CheckBox_TD4, &QCheckBox::toggled, this, &PeriodDialogWindow::FollowChoice);
    connect(ui_->Button_OK, &QPushButton::clicked, this, &PeriodDialogWindow::Button_OKClick);
    connect(ui_->Button_Cansel, &QPushButton::clicked, this, &QDialog::reject);

    // Double clicks on the dates copy the other date; clicks into the
    // times open the on-screen keyboard on touch stations.
    for (QLineEdit* e : {ui_->DateEdit_S, ui_->DateEdit_PO, ui_->TimeEdit_S, ui_->TimeEdit_PO})
        e->installEventFilter(this);
    ui_->DateEdit_S->setFocus();
    // The dialog takes the stay-on-top flag from the parent's window so it matches that window.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

PeriodDialogWindow::~PeriodDialogWindow() = default;

QLineEdit* PeriodDialogWindow::DateEdit_S() const
{
    return ui_->DateEdit_S;
}
QLineEdit* PeriodDialogWindow::TimeEdit_S() const
{
    return ui_->TimeEdit_S;
}
QLineEdit* PeriodDialogWindow::DateEdit_PO() const
{
    return ui_->DateEdit_PO;
}
QLineEdit* PeriodDialogWindow::TimeEdit_PO() const
{
    return ui_->TimeEdit_PO;
}
QCheckBox* PeriodDialogWindow::CheckBox_TD4() const
{
    return ui_->CheckBox_TD4;
}
QCheckBox* PeriodDialogWindow::CheckBox_PokVseComp() const
{
    return ui_->CheckBox_PokVseComp;
}
QPushButton* PeriodDialogWindow::Button_OK() const
{
    return ui_->Button_OK;
}
QPushButton* PeriodDialogWindow::Button_Cansel() const
{
    return ui_->Button_Cansel;
}

// Codes outside 1 to 6 give nullptr; every caller here passes only 1 to 6.
QRadioButton* PeriodDialogWindow::RadioBox_TD(int code) const
{
    switch (code) {
    case 1: return ui_->RadioBox_TD1;
    case 2: return ui_->RadioBox_TD2;
    case 3: return ui_->RadioBox_TD3;
    case 4: return ui_->RadioBox_TD4;
    case 5: return ui_->RadioBox_TD5;
    case 6: return ui_->RadioBox_TD6;
    default: return nullptr;
    }
}

void PeriodDialogWindow::SetCaptions(Dialogs& dialogs)
{
    // Each caption from the text table within its place; a text too long
    // is reported and the captions after it keep their built-in words.
    struct Caption {
        // Number of the text in the text table.
        int text;
        // Length limit handed to GetTextMax for this place.
        int max;
        // Puts the text on its control or on the window title.
        std::function<void(const QString&)> set;
    };
    const Caption captions[] = {
        {355, 30, [this](const QString& t) { setWindowTitle(t); }},
        {356, 10, [this](const QString& t) { ui_->LabelS->setText(t); }},
        {357, 10, [this](const QString& t) { ui_->LabelPO->setText(t); }},
        {233, 30, [this](const QString& t) { ui_->Label1->setText(t); }},
        {389, 25, [this](const QString& t) { ui_->RadioBox_TD1->setText(t); }},
        {390, 25, [this](const QString& t) { ui_->RadioBox_TD2->setText(t); }},
        {391, 25, [this](const QString& t) { ui_->RadioBox_TD3->setText(t); }},
        {514, 25, [this](const QString& t) { ui_->RadioBox_TD4->setText(t); }},
        {1140, 25, [this](const QString& t) { ui_->RadioBox_TD5->setText(t); }},
        {1141, 25, [this](const QString& t) { ui_->RadioBox_TD6->setText(t); }},
        {515, 25, [this](const QString& t) { ui_->CheckBox_TD4->setText(t); }},
        {865, 25, [this](const QString& t) { ui_->CheckBox_PokVseComp->setText(t); }},
        {261, 12, [this](const QString& t) { ui_->Button_OK->setText(t); }},
        {262, 12, [this](const QString& t) { ui_->Button_Cansel->setText(t); }},
    };
    for (const Caption& c : captions) {
        // An empty result ends the pass at that caption; for example, an empty title (355) leaves
        // all fourteen captions as designed.
        const QString t = GetTextMax(c.text, c.max, dialogs);
        if (t.isEmpty())
            return;
        c.set(t);
    }
}

void PeriodDialogWindow::FollowChoice()
{
    for (int code = 1; code <= 6; ++code)
        logic_.radio[size_t(code - 1)] = RadioBox_TD(code)->isChecked();
    logic_.cashDays = ui_->CheckBox_TD4->isChecked();
    // timeFieldsEnabled reads the radio and cash-day values stored just above, so they must be
    // written first.
    const bool times = logic_.timeFieldsEnabled();
    ui_->TimeEdit_S->setEnabled(times);
    ui_->TimeEdit_PO->setEnabled(times);
}

void PeriodDialogWindow::ReadFields()
{
    // The shown text keeps the blanks of a time typed in part ("1 :3 "),
    // which the rules read as zeros.
    logic_.fromDate = ui_->DateEdit_S->displayText();
    logic_.fromTime = ui_->TimeEdit_S->displayText();
    logic_.toDate = ui_->DateEdit_PO->displayText();
    logic_.toTime = ui_->TimeEdit_PO->displayText();
    // Run again so the choices are current even if no toggle signal fired.
    FollowChoice();
    // showAll has no toggle handler; it reaches the rules object only here, on confirm.
    logic_.showAll = ui_->CheckBox_PokVseComp->isChecked();
}

void PeriodDialogWindow::Button_OKClick()
{
    // Fields are read before accept(), so the caller finds them in the rules object once the
    // dialog returns.
    ReadFields();
    accept();
}

void PeriodDialogWindow::keyPressEvent(QKeyEvent* e)
{
    // Enter is consumed even when it does not confirm, so QDialog's default-button handling never
    // closes the dialog behind the keyboard's back.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // With the on-screen keyboard in use Enter belongs to it.
        if (cashdesk::PeriodDialogEnterConfirms(s_.CheckBox_IspSensor, s_.CheckBox_EkranKL))
            Button_OKClick();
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

bool PeriodDialogWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true consumes the double click, so the edit does no word selection of its own;
    // each date takes the other's shown text.
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui_->DateEdit_S) {
            ui_->DateEdit_S->setText(ui_->DateEdit_PO->displayText());
            return true;
        }
        if (watched == ui_->DateEdit_PO) {
            ui_->DateEdit_PO->setText(ui_->DateEdit_S->displayText());
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease && (watched == ui_->TimeEdit_S || watched == ui_->TimeEdit_PO)
        && cashdesk::PeriodDialogTimeOpensKeyboard(s_.CheckBox_IspSensor, s_.CheckBox_EkranKL)) {
        EditWithScreenKeyboard(static_cast<QLineEdit*>(watched), s_);
        // Returning false still lets the edit receive the release after the keyboard was used.
        return false;
    }
    return QDialog::eventFilter(watched, e);
}

bool RunPeriodDialog(cashdesk::PeriodDialog& logic, records::Settings& settings, Dialogs& dialogs, QWidget* parent)
{
    // The window lives only for this call; what the operator entered stays in `logic`.
    PeriodDialogWindow dialog(parent, logic, settings, dialogs);
    return RunPad(dialog) == QDialog::Accepted;
}

} // namespace kirvo::ui
