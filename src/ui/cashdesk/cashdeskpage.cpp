/*
 * Builds the cash desk toolbar on a page and connects its buttons to a cashdesk::CashDesk and a
 * cashdesk::DayClosing built over that desk. The page gives the desk a set of hook callbacks:
 * message boxes, input dialogs, the numeric pad, fiscal registrar commands, receipt printing, the
 * closing dialog and report, spreadsheet output and mail. Several hooks forward to public
 * std::function members the owner assigns; each call checks whether the member is set. Before each
 * day-closing action, the server closing hooks are bound again from the current settings.
 */
#include "ui/cashdesk/cashdeskpage.h"

#include "ui/cashdesk/closingdialog.h"
#include "ui/cashdesk/closingoutput.h"
#include "ui/input/numericpaddialog.h"
#include "ui/input/pads.h"
#include "ui/shell/captions.h"

#include "report/render/receiptprint.h"

#include "db/dblink.h"
#include "drivers/factory.h"
#include "drivers/fiscal.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace kirvo::ui {

CashDeskPage::CashDeskPage(QWidget* page, app::Station& station, Dialogs& dialogs, app::AccessPrompts* prompts,
                           QWidget* window)
    : QObject(page)
    , st_(station)
    , window_(window)
    , dialogs_(dialogs)
{
    // The hooks capture this, and closing_ is built from *desk_, so desk_ has to exist first.
    desk_ = std::make_unique<cashdesk::CashDesk>(station, MakeHooks(dialogs, prompts));
    closing_ = std::make_unique<cashdesk::DayClosing>(*desk_);
    BuildToolBar(page);
}

CashDeskPage::~CashDeskPage() = default;

void CashDeskPage::BuildToolBar(QWidget* page)
{
    bar_ = new QToolBar(page);
    bar_->setObjectName(QStringLiteral("ToolBar_Kassa"));
    bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar_->setIconSize(QSize(32, 32));
    bar_->setMovable(false);
    // One row per button: object name, text-table number with the Russian text passed alongside,
    // standard icon and click action.
    struct B {
        const char* name;
        int text;
        const char* russian;
        QStyle::StandardPixmap icon;
        std::function<void()> click;
    };
    const B buttons[] = {
        {"Podsc_Kass", 221, "Подсчёт кассы", QStyle::SP_FileDialogInfoView, [this] { Podsc_KassClick(); }},
        {"Ochist_Kass", 222, "Очистить кассу", QStyle::SP_DialogResetButton, [this] { Ochist_KassClick(); }},
        {"Ochist_Istor", 223, "Очистить историю заказов", QStyle::SP_TrashIcon, [this] { Ochist_IstorClick(); }},
        {"Izyat_DenegSredstv", 1025, "Изъятие денежных средств из кассы", QStyle::SP_ArrowUp,
         [this] { Izyat_DenegSredstvClick(); }},
        {"Vnesen_DenegSredstv", 1061, "Внесение денежных средств в кассу", QStyle::SP_ArrowDown,
         [this] { Vnesen_DenegSredstvClick(); }},
        {"Zakrit_Kassa", 496, "Закрытие кассового дня", QStyle::SP_DialogCloseButton, [this] { Zakrit_KassaClick(); }},
        // A receipt that did not print when it was paid, printed again.
        {"Pechat_Cheka", 574, "Печать чека", QStyle::SP_FileIcon, [this] { Pechat_ChekaClick(); }},
    };
    for (const B& b : buttons) {
        auto* btn = new QToolButton(bar_);
        btn->setObjectName(QString::fromLatin1(b.name));
        SetOwnText(btn, "text", b.text, b.russian);
        // The window's caption list gives the hints of the older buttons;
        // the reprint button's hint follows the text table like its text.
        if (qstrcmp(b.name, "Pechat_Cheka") == 0)
            SetOwnText(btn, "toolTip", b.text, b.russian);
        else
            btn->setToolTip(btn->text());
        // Icons come from the page's style, so they follow the platform theme instead of bundled
        // files.
        btn->setIcon(page->style()->standardIcon(b.icon));
        btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        btn->setAutoRaise(true);
        // The action is copied out of the row because the array is local to this function while
        // the connection outlives it.
        const std::function<void()> click = b.click;
        // With this as the context object, the connection ends when the page object is destroyed.
        connect(btn, &QToolButton::clicked, this, [click] { click(); });
        bar_->addWidget(btn);
    }
    bar_->addSeparator();

    // "Показать отчёт закрытия дня от" [date] "Показать"
    auto* old = new QWidget(bar_);
    old->setObjectName(QStringLiteral("Panel_PokZD"));
    auto* h = new QHBoxLayout(old);
    h->setContentsMargins(6, 0, 6, 0);
    auto* label = new QLabel(old);
    SetOwnText(label, "text", 511, "Показать отчёт закрытия дня от");
    label->setObjectName(QStringLiteral("Label_PokZD"));
    datePokZD_ = new QDateEdit(old);
    datePokZD_->setObjectName(QStringLiteral("DateEdit_PokZD"));
    datePokZD_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    datePokZD_->setCalendarPopup(true);
    // The date starts at today, so pressing Show without a change asks for the current day's
    // closing.
    datePokZD_->setDate(QDate::currentDate());
    auto* show = new QToolButton(old);
    show->setObjectName(QStringLiteral("Button_PokZD"));
    show->setText(GetTextOr(512, "Показать"));
    show->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(show, &QToolButton::clicked, this, [this] { Button_PokZDClick(); });
    h->addWidget(label);
    h->addWidget(datePokZD_);
    h->addWidget(show);
    bar_->addWidget(old);

    // First on the page, above the print choice and the report links.
    if (auto* v = qobject_cast<QBoxLayout*>(page->layout()))
        v->insertWidget(0, bar_);
    else
        (new QVBoxLayout(page))->addWidget(bar_);
}

QToolButton* CashDeskPage::Button(const char* name) const
{
    // Finds the button by the object name from the table above; an unknown name gives null.
    return bar_->findChild<QToolButton*>(QString::fromLatin1(name));
}

cashdesk::CashDeskHooks CashDeskPage::MakeHooks(Dialogs& dialogs, app::AccessPrompts* prompts)
{
    cashdesk::CashDeskHooks h;
    h.dialogs = &dialogs;
    h.prompts = prompts;
    // The sound setting is read at each beep, so a change in the settings takes effect at once.
    h.beep = [this] { BeepIfSound(st_.Settings); };

    // "Касса": the totals in the large message box, one OK, no sound.
    h.showCount = [this](const QString& caption, const QString& text) {
        // Carriage returns become line feeds, so a text like "A\rB" shows on two lines.
        QMessageBox box(QMessageBox::Information, caption, QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                        QMessageBox::Ok, window_);
        box.setObjectName(QStringLiteral("MessageBox_Kassa"));
        // The OK text comes from the current dialog kit, not from Qt's default.
        box.button(QMessageBox::Ok)->setText(CurrentDialogKit().ok);
        RunMessageBox(box);
    };
    h.inputText
        = [this](const QString& caption, const QString& prompt, const QString& initial) -> std::optional<QString> {
        QInputDialog d(window_);
        d.setObjectName(QStringLiteral("InputDialog_Kassa"));
        d.setWindowTitle(caption);
        d.setLabelText(prompt);
        d.setTextValue(initial);
        d.setInputMode(QInputDialog::TextInput);
        // A cancel gives nullopt, so it stays distinct from an accepted empty entry.
        if (RunPad(d) != QDialog::Accepted)
            return std::nullopt;
        return d.textValue();
    };
    h.amountPad = [this]() -> std::optional<QString> {
        double amount = 0;
        // The pad fills amount; a cancel gives nullopt, otherwise the number is turned into text
        // with the current decimal separator.
        if (!ShowNumericPad(window_, input::PadMode::CashInOut, amount, st_.Settings))
            return std::nullopt;
        return money::NumberToText(amount, money::DecimalSeparator());
    };

    h.fiscal.FiscalXReport = [this] {
        // Each fiscal hook fetches the registrar anew and does nothing when there is none.
        if (drivers::FiscalRegistrar* r = Registrar())
            r->FiscalXReport();
    };
    h.fiscal.FiscalZReport = [this] {
        if (drivers::FiscalRegistrar* r = Registrar())
            r->FiscalZReport();
    };
    h.fiscal.FiscalCashIn = [this](double x) {
        if (drivers::FiscalRegistrar* r = Registrar())
            r->FiscalCashIn(x);
    };
    h.fiscal.FiscalCashOut = [this](double x) {
        if (drivers::FiscalRegistrar* r = Registrar())
            r->FiscalCashOut(x);
    };
    // The receipt of a withdrawal or deposit, as a sale's: the receipt
    // layout on the receipt printer (the preview says why when it fails).
    h.fiscal.printReceipt = [this](const records::AListOplIIgri& order) {
        // An assigned printReceipt replaces the default print of the receipt layout.
        if (printReceipt)
            printReceipt(order);
        else
            report::PrintReceipt(order, st_.Settings);
    };

    h.flushHistoryWriter = [this] {
        // With no flushHistory assigned, the flush does nothing.
        if (flushHistory)
            flushHistory();
    };
    // With no saveSettings assigned, saving counts as successful and error is left alone.
    h.saveSettings = [this](QString* error) { return saveSettings ? saveSettings(error) : true; };
    h.statusText = [this](const QString& t) {
        if (statusText)
            statusText(t);
    };
    h.closingDialog = [this](cashdesk::ClosingForm& form) {
        // The dialog edits form directly; the result is true only when the dialog is accepted and
        // the form also reports that it is confirmed.
        ClosingDialog d(window_, form, st_.Settings, dialogs_);
        return RunPad(d) == QDialog::Accepted && form.confirmed();
    };
    h.showClosingReport = [this](const cashdesk::ClosingReport& r) { ShowClosingReport(r, st_.Settings); };
    h.writeSpreadsheet = [this](const cashdesk::ClosingReport& r) -> std::optional<QString> {
        // A sheet that was not saved gives nullopt; otherwise the hook returns the path of the
        // saved file.
        const ClosingSheetOutput out = OutputClosingSheet(r, st_.Settings, dialogs_, openDocument, documentsFolder);
        if (!out.saved)
            return std::nullopt;
        return out.path;
    };
    h.sendMail = [this](const QString& subject, const QString& body, const QString& to, const QString& attachment,
                        std::function<void(const net::SendResult&)> done) {
        // Without sendMail assigned, nothing is sent and done is never called.
        if (sendMail)
            sendMail(subject, body, to, attachment, std::move(done));
    };
    return h;
}

drivers::FiscalRegistrar* CashDeskPage::Registrar()
{
    // The driver is set on every fetch: Radio_VibFisReg equal to 0 selects one driver and any
    // other value the other, so a change in the settings applies to the next command.
    drivers::FiscalRegistrar* r = registrar ? registrar() : nullptr;
    if (r)
        r->SetDriver(st_.Settings.Radio_VibFisReg == 0 ? drivers::FiscalDriver::Atol : drivers::FiscalDriver::Shtrih);
    return r;
}

void CashDeskPage::BindServerClosings()
{
    // The three server hooks are cleared first, so no binding from an earlier server-mode call
    // survives; they are set again only in server mode with a database link.
    cashdesk::CashDeskHooks& h = desk_->hooks();
    h.ensureConnection = nullptr;
    h.serverClosingOn = nullptr;
    h.serverClosingAfter = nullptr;
    if (st_.Settings.DbMode == db::kDbServer && st_.Db)
        cashdesk::UseServerClosings(h, *st_.Db);
}

void CashDeskPage::Podsc_KassClick()
{
    desk_->Podsc_KassClick();
}

bool CashDeskPage::Ochist_KassClick()
{
    return desk_->Ochist_KassClick();
}

cashdesk::BookingResult CashDeskPage::Ochist_IstorClick()
{
    return desk_->Ochist_IstorClick();
}

cashdesk::BookingResult CashDeskPage::Izyat_DenegSredstvClick()
{
    return desk_->Izyat_DenegSredstvClick();
}

cashdesk::BookingResult CashDeskPage::Vnesen_DenegSredstvClick()
{
    return desk_->Vnesen_DenegSredstvClick();
}

bool CashDeskPage::Pechat_ChekaClick()
{
    return desk_->Pechat_ChekaClick();
}

cashdesk::ClosingResult CashDeskPage::Zakrit_KassaClick()
{
    // Bound again before each closing because the database mode or link may have changed since the
    // last call.
    BindServerClosings();
    return closing_->Zakrit_KassaClick();
}

bool CashDeskPage::CloseAtSwitchOff()
{
    // The same binding applies to the closing done at switch-off.
    BindServerClosings();
    return closing_->CloseAtSwitchOff();
}

bool CashDeskPage::Button_PokZDClick()
{
    return ShowOldClosing(datePokZD_->date());
}

bool CashDeskPage::ShowOldClosing(const QDate& date)
{
    BindServerClosings();
    // True when the closing returns a value for the day of the chosen date.
    return closing_->ShowOldClosing(DayOfDate(date)).has_value();
}

} // namespace kirvo::ui
