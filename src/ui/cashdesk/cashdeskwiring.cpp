#include "ui/cashdesk/cashdeskwiring.h"

#include <QDateEdit>
#include <QPointer>
#include <QPushButton>

#include "ui/cashdesk/cashdeskpage.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/payment/paymentdesk.h"
#include "ui/shell/mainwindow.h"

#include "kiosk/gamesession.h"
#include "net/mail.h"
#include "report/render/receiptprint.h"

#include <QFileInfo>
#include <QLabel>
#include <QVariant>

#include <memory>

namespace kirvo::ui {

CashDeskPage* AttachCashDesk(MainWindow& w, app::AccessPrompts* prompts)
{
    auto* page = new CashDeskPage(w.Page(kPageCashDesk), w.station(), w.dialogs(), prompts, &w);
    MainWindow* win = &w;

    // The administrator page has the same "Показать" of an old closing with
    // its own date.
    if (auto* show = w.SettingsTabs()->findChild<QPushButton*>(QStringLiteral("Button_PokZD"))) {
        QPointer<QDateEdit> date = w.SettingsTabs()->findChild<QDateEdit*>(QStringLiteral("DateEdit_PokZD"));
        QObject::connect(show, &QPushButton::clicked, page, [page, date] {
            if (date)
                page->ShowOldClosing(date->date());
        });
    }

    // The totals at start come from the history after the last closing.
    w.runtime().rebuildCashTotals = [](records::History& h, int dbMode) { cashdesk::RebuildCashTotals(h, dbMode); };

    // A game's background copy of the history must be on disk before the
    // cash desk writes its own, or the older copy could follow it.
    page->flushHistory = [win] { win->gameWindow().session().FlushHistory(); };
    page->saveSettings = [win](QString* error) { return win->runtime().Save(false, false, error); };
    page->registrar = [win]() -> drivers::FiscalRegistrar* {
        PaymentDesk& pay = win->gameWindow().payment();
        // The driver objects come with the first show of the window; a cash
        // operation before it makes them then.
        if (!pay.drivers().registrar)
            pay.CreateDrivers(quintptr(win->winId()));
        const drivers::Drivers& d = pay.drivers();
        return d.registrarFailed ? nullptr : d.registrar.get();
    };
    // The receipt as the payment prints a sale's.
    page->printReceipt = [win](const records::AListOplIIgri& order) {
        PaymentDesk& pay = win->gameWindow().payment();
        if (pay.printReceipt)
            pay.printReceipt(order);
        else
            report::PrintReceipt(order, win->station().Settings);
    };
    page->statusText = [win](const QString& text) {
        if (auto* panel = win->findChild<QLabel*>(QStringLiteral("StatusPanel1")))
            panel->setText(text);
    };
    // The closing tells its own mail failure (text 877, and the log entry
    // when there was no connection); the station's general notice of a
    // failed mail is held back for it, so the operator sees one message.
    auto ownFailures = std::make_shared<QStringList>();
    page->sendMail = [win, ownFailures](const QString& subject, const QString& body, const QString& to,
                                        const QString& attachment, std::function<void(const net::SendResult&)> done) {
        net::Mailer& mailer = win->mailer();
        if (!mailer.property("kirvoClosingMail").toBool()) {
            mailer.setProperty("kirvoClosingMail", true);
            mailer.failed = [general = mailer.failed, ownFailures](const QString& subj, const QString& reason) {
                if (ownFailures->removeOne(subj))
                    return;
                if (general)
                    general(subj, reason);
            };
        }
        QList<net::MailAttachment> files;
        if (!attachment.isEmpty()) {
            net::MailAttachment a;
            a.fileName = QFileInfo(attachment).fileName();
            a.path = attachment;
            files.append(a);
        }
        ownFailures->append(subject);
        const bool queued = mailer.SendMail(subject, body, to, files,
                                            [ownFailures, subject, done = std::move(done)](const net::SendResult& r) {
                                                ownFailures->removeOne(subject);
                                                if (done)
                                                    done(r);
                                            });
        if (!queued)
            ownFailures->removeOne(subject);
    };
    page->openDocument = [win](const QString& path) {
        return win->openDocument ? win->openDocument(path) : OpenWithDesktopHandler(path);
    };
    return page;
}

} // namespace kirvo::ui
