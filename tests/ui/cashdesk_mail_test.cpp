// The closing mail of the window through a real SMTP server over implicit
// TLS: in spreadsheet mode the saved sheet goes as the attachment and the
// action log keeps the sending; in engine mode the summary goes alone.
#include "cashdesk_test_window.h"

#include "cashdesk/closingsheet.h"
#include "net/mail.h"
#include "net/smtpserver.h"
#include "records/codepage.h"
#include "ui/cashdesk/closingdialog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSettings>

using namespace kirvo;
using namespace kirvo::ui;
using namespace kirvo::ui::test;
using kirvo::test::SmtpTestServer;
using kirvo::test::WaitUntil;

namespace {

// The account the test server accepts. SetUp gives the station the same values; the refused-mail
// test changes only the station's password.
const QString kUser = QStringLiteral("club-mail");
const QString kPassword = QStringLiteral("Secret-17");

// Fixture that starts a local SMTP server with implicit TLS, using the shared test certificates.
// Mail it receives is kept under the received folder, and the station's mail settings point at it.
class CashDeskMailTest : public CashDeskWindow {
protected:
    void SetUp() override
    {
        CashDeskWindow::SetUp();
        ASSERT_TRUE(pki.ok()) << pki.error().toStdString();
        QDir(dir.path()).mkpath(QStringLiteral("received"));
        QString error;
        // The error text is filled when the server cannot start and is printed with the failed
        // assertion.
        ASSERT_TRUE(server.Start(pki->serverCert, pki->serverKey, dir.filePath(QStringLiteral("received")), kUser,
                                 kPassword, &error))
            << error.toStdString();
        // The action log is on so that the sending can be checked through the log entry.
        s.CheckBox_VestiLog = 1;
        s.CheckBox_OtprOtchMail = 1;
        s.Edit_OtprMail = QStringLiteral("owner@club.test");
        s.Edit_PNLogin = kUser;
        s.PasswordEdit_PNParol = kPassword;
        s.Edit_PNEmail = QStringLiteral("station@club.test");
        s.Edit_PNHost = QStringLiteral("127.0.0.1");
        s.SpinEdit_PNPort = server.port();
        // The INI file in the data folder names the test CA as the mail trust store, so the
        // station accepts the local server's certificate.
        QSettings ini(dir.filePath(QStringLiteral("kirvo.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("mail/tls_trust_store"), pki->caCert);
    }

    void CloseDay()
    {
        FewOrders();
        Start();
        window->mailer().sender().setLimits(net::SendLimits{3000, 6000});
        // The closing dialog step types only the name and presses OK once, so the day the dialog
        // proposes is kept.
        Then([](QDialog& d) {
            auto* dlg = qobject_cast<ClosingDialog*>(&d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->Edit1()->setText(QStringLiteral("Ирина"));
            dlg->Button_OK()->click();
            return dlg->result();
        });
        Click("Zakrit_Kassa");
        ASSERT_EQ(st().History.ClosingList.size(), 1u);
        // The closing is recorded at once, but the mail goes out in the background, so the test
        // waits up to 20 s for the first message.
        ASSERT_TRUE(WaitUntil([&] { return server.Count() == 1; }, 20000)) << "no closing mail arrived";
    }

    QStringList LogNotes()
    {
        // A missing log file gives an empty list. Each record becomes "action text", with the text
        // converted from code page 1251.
        QFile f(dir.filePath(QStringLiteral("log.k17")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList notes;
        for (const records::LogRecord& r : records::ReadLogRecords(f.readAll()).records)
            notes.append(QString::number(r.action) + QLatin1Char(' ') + records::FromCodePage1251(r.text));
        return notes;
    }

    const kirvo::test::SharedPki& pki = kirvo::test::SharedPki::Get();
    SmtpTestServer server;
};

} // namespace

TEST_F(CashDeskMailTest, SpreadsheetAttachedToTheClosingMail)
{
    s.RadioBox_ZK = 0;
    CloseDay();
    // The subject carries today's date in dd.MM.yyyy form.
    const QString day = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QJsonObject m = server.Message(1);
    EXPECT_EQ(m[u"subject"].toString(), QStringLiteral("Закрытие кассового дня ") + day);
    EXPECT_EQ(m[u"rcpt_tos"].toArray(), QJsonArray({QStringLiteral("owner@club.test")}));
    EXPECT_TRUE(m[u"html"].toString().contains(QStringLiteral("Закрыл кассу: Ирина")))
        << m[u"html"].toString().toStdString();
    const QJsonArray att = m[u"attachments"].toArray();
    ASSERT_EQ(att.size(), 1);
    // The sheet is expected at the path the closing code builds for today's cash day; the
    // attachment's decoded bytes must equal that file.
    const QString file
        = QDir(cashdesk::ClosingSheetFolder(docs.path())).filePath(cashdesk::ClosingSheetFileName(int32_t(now), false));
    EXPECT_EQ(att[0][u"filename"].toString(), QFileInfo(file).fileName());
    EXPECT_TRUE(QByteArray::fromBase64(att[0][u"data"].toString().toLatin1()) == kirvo::test::ReadFile(file))
        << "the attachment is not the saved sheet";
    // Entry 45 once the mail is sent.
    ASSERT_TRUE(WaitUntil([&] { return LogNotes().join(QLatin1Char('|')).contains(QStringLiteral("45 ")); }, 5000))
        << LogNotes().join(QLatin1Char('|')).toStdString();
    // Only the question before the closing: no mail failure.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Вы уверены, что хотите закрыть кассовый день?")});
}

TEST_F(CashDeskMailTest, EngineModeMailsTheSummary)
{
    // In engine mode there is no attachment, and the report is still shown once in the preview.
    s.RadioBox_ZK = 1;
    CloseDay();
    const QJsonObject m = server.Message(1);
    EXPECT_TRUE(m[u"attachments"].toArray().isEmpty());
    const QString html = m[u"html"].toString();
    EXPECT_TRUE(html.contains(QStringLiteral("Безналичные - ") + money::FormatMoney(200))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Закрыл кассу:Ирина"))) << html.toStdString();
    EXPECT_EQ(previews, 1);
}

// A closing mail the server refuses: the closing stands and the operator
// reads text 877 once (the closing's own message, not the station's
// general one as well).
TEST_F(CashDeskMailTest, RefusedMailToldOnce)
{
    s.RadioBox_ZK = 0;
    // Only the station's password is changed, so the server refuses the login and no message is
    // stored.
    s.PasswordEdit_PNParol = QStringLiteral("wrong-password");
    FewOrders();
    Start();
    window->mailer().sender().setLimits(net::SendLimits{3000, 6000});
    Then([](QDialog& d) {
        auto* dlg = qobject_cast<ClosingDialog*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Edit1()->setText(QStringLiteral("Ирина"));
        dlg->Button_OK()->click();
        return dlg->result();
    });
    Click("Zakrit_Kassa");
    ASSERT_EQ(st().History.ClosingList.size(), 1u);
    const QString failure = QStringLiteral("Отсутствует выход в интернет или не верны почтовые настройки");
    // Waits until the failure box has joined the closing question.
    ASSERT_TRUE(WaitUntil([&] { return Messages().size() >= 2; }, 20000)) << "no failure told";
    // A predicate that never holds makes this a fixed 500 ms wait, leaving time for a second
    // notice to show up in the list checked next.
    kirvo::test::WaitUntil([] { return false; }, 500); // a second notice would come now
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Вы уверены, что хотите закрыть кассовый день?"), failure}));
    EXPECT_EQ(server.Count(), 0);
}
