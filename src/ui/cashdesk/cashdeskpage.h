#pragma once
// The cash desk page's own controls and what they do: the tool bar of the
// till (count, clear the cash, clear the history, withdraw, deposit, close
// the day) and the showing of an old closing, over the cash desk logic
// (cashdesk::CashDesk, cashdesk::DayClosing). The page also serves the Home
// menu's closing item and the closing at switch-off.
//
// The window connects what the cash desk needs from the rest of the
// station through the public functions below (see AttachCashDesk in
// cashdeskwiring.h); each one may be left empty.
#include "cashdesk/cashbook.h"
#include "cashdesk/dayclosing.h"
#include "ui/shell/dialogs.h"

#include <QObject>
#include <functional>
#include <memory>

class QDateEdit;
class QToolBar;
class QToolButton;
class QWidget;

namespace kirvo::app {
class AccessPrompts;
}
namespace kirvo::drivers {
class FiscalRegistrar;
}

namespace kirvo::ui {

class CashDeskPage : public QObject {
    Q_OBJECT
public:
    // Builds the tool bar at the top of `page`; `window` parents the dialogs.
    CashDeskPage(QWidget* page, app::Station& station, Dialogs& dialogs, app::AccessPrompts* prompts, QWidget* window);
    ~CashDeskPage() override;

    cashdesk::CashDesk& desk() { return *desk_; }
    cashdesk::DayClosing& closing() { return *closing_; }
    QToolBar* ToolBar() const { return bar_; }
    // A tool button by its name (Podsc_Kass, Ochist_Kass, ...).
    QToolButton* Button(const char* name) const;
    QDateEdit* DateEdit_PokZD() const { return datePokZD_; }

    // ---- the buttons ----
    void Podsc_KassClick();
    bool Ochist_KassClick();
    cashdesk::BookingResult Ochist_IstorClick();
    cashdesk::BookingResult Izyat_DenegSredstvClick();
    cashdesk::BookingResult Vnesen_DenegSredstvClick();
    // A stored receipt printed again.
    bool Pechat_ChekaClick();
    // Zakrit_Kassa and the Home menu's closing item.
    cashdesk::ClosingResult Zakrit_KassaClick();
    // The Home menu's switch-off: true when the station may be switched off
    // now (closing at switch-off is off, or the closing succeeded).
    bool CloseAtSwitchOff();
    // Button_PokZD: the closing of the cash day in DateEdit_PokZD.
    bool Button_PokZDClick();
    // The closing of the cash day `date` shown again (also for the same
    // button and date of the settings pages).
    bool ShowOldClosing(const QDate& date);

    // ---- what the station connects ----
    // The game session's background history writer, flushed before the
    // cash desk writes the history itself.
    std::function<void()> flushHistory;
    // Writes the settings file (false with the reason).
    std::function<bool(QString* error)> saveSettings;
    // The fiscal registrar (null: none on this station, or it could not be
    // created at the start).
    std::function<drivers::FiscalRegistrar*()> registrar;
    // The first panel of the status bar.
    std::function<void(const QString&)> statusText;
    // Sends a mail with an optional attachment (a file path); `done` gets
    // the result.
    std::function<void(const QString& subject, const QString& body, const QString& to, const QString& attachment,
                       std::function<void(const net::SendResult&)> done)>
        sendMail;
    // The paper receipt of a withdrawal or deposit (empty: the receipt
    // layout on the receipt printer, report::PrintReceipt).
    std::function<void(const records::AListOplIIgri& order)> printReceipt;
    // Hands a saved spreadsheet to the desktop's program (empty: the
    // desktop's handler).
    DocumentHandler openDocument;
    // Where the closings folder is made (empty: the user's documents).
    QString documentsFolder;

private:
    void BuildToolBar(QWidget* page);
    cashdesk::CashDeskHooks MakeHooks(Dialogs& dialogs, app::AccessPrompts* prompts);
    drivers::FiscalRegistrar* Registrar();
    // The database hooks of the closing, bound to the link in use now (the
    // link is made again when the settings are applied).
    void BindServerClosings();

    app::Station& st_;
    QWidget* window_;
    Dialogs& dialogs_;
    std::unique_ptr<cashdesk::CashDesk> desk_;
    std::unique_ptr<cashdesk::DayClosing> closing_;
    QToolBar* bar_ = nullptr;
    QDateEdit* datePokZD_ = nullptr;
};

} // namespace kirvo::ui
