/*
 * Decides which mail notices go out, then builds and queues them. The rule functions check an
 * option and MailSettingsComplete, return a MailNotice or nothing, and may clear an option in the
 * running settings. Mailer turns a notice, or a subject, body and recipients, into a MailJob from
 * a settings record, adds the footer and hands the job to its own MailSender. The result comes
 * back through a callback that reports a failure through `failed` before it calls `done`.
 */
#include "net/mail.h"

#include "i18n/texts.h"

#include <QDir>

namespace kirvo::net {

bool MailSettingsComplete(const records::Settings& s)
{
    return !s.Edit_PNLogin.isEmpty() && !s.PasswordEdit_PNParol.isEmpty() && !s.Edit_PNEmail.isEmpty()
        && !s.Edit_PNHost.isEmpty();
}

QString TrustStorePath(const QString& dataFolder, const QString& configured)
{
    const QString t = configured.trimmed();
    // Only a relative, non-empty path is joined to the data folder: "ca.pem" with folder "/data"
    // gives "/data/ca.pem", while an absolute path comes back trimmed as it is.
    if (t.isEmpty() || QDir::isAbsolutePath(t))
        return t;
    return QDir(dataFolder).absoluteFilePath(t);
}

QString MailBodyWithFooter(const QString& body)
{
    return body + QStringLiteral(" <br> <br> <br>") + GetTextN(1115) + QStringLiteral(" <br>");
}

std::optional<MailNotice> StartMail(records::Settings& s)
{
    if (s.Check_OtprMailZP && MailSettingsComplete(s) && s.Edit_OtprMail.size() > 5) {
        const QString text = GetTextN(541);
        return MailNotice{text, text, s.Edit_OtprMail};
    }
    // This line is also reached when the address has 5 characters or fewer, so any failed check
    // clears the option, unlike the other rules.
    s.Check_OtprMailZP = 0;
    return std::nullopt;
}

std::optional<MailNotice> GameStartMail(records::Settings& s, const QString& gameName)
{
    if (!s.Check_OtprMailZI)
        return std::nullopt;
    if (!MailSettingsComplete(s)) {
        s.Check_OtprMailZI = 0;
        return std::nullopt;
    }
    // A short address leaves the option on; only incomplete settings switch it off.
    if (s.Edit_OtprMail.size() <= 5)
        return std::nullopt;
    const QString text = GetTextN(1309) + QStringLiteral(" - ") + gameName;
    return MailNotice{text, text, s.Edit_OtprMail};
}

std::optional<MailNotice> PlayedGameMail(records::Settings& s, const QString& orderBody, const QString& email)
{
    if (!s.Check_OtprEmailVV)
        return std::nullopt;
    if (!MailSettingsComplete(s)) {
        s.Check_OtprEmailVV = 0;
        return std::nullopt;
    }
    if (orderBody.isEmpty())
        return std::nullopt;
    return MailNotice{GetTextN(1287), orderBody, email};
}

std::optional<MailNotice> TestMail(records::Settings& s, const QString& address)
{
    if (!MailSettingsComplete(s)) {
        // TestMail has no option of its own, so incomplete settings clear the paid-game option
        // instead.
        s.Check_OtprEmailVV = 0;
        return std::nullopt;
    }
    const QString to = address.trimmed();
    if (to.size() <= 5)
        return std::nullopt;
    const QString text = GetTextN(1222);
    return MailNotice{text, text, to};
}

QString MailFailureLogNote(const QString& subject, const QString& reason)
{
    QString note = QStringLiteral("E-mail \"%1\": %2").arg(subject, GetTextN(877));
    if (!reason.isEmpty())
        note += QStringLiteral(" (") + reason + QLatin1Char(')');
    return note;
}

QString MailFailureNotice(const QString& reason)
{
    QString text = GetTextN(877);
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    return text;
}

// settings_ is a reference, read at each SendMail, so the record must outlive the mailer.
Mailer::Mailer(const records::Settings& settings, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , sender_(std::make_unique<MailSender>())
{
}

// The sender goes first: a result still on its way is dropped with it.
Mailer::~Mailer() = default;

bool Mailer::SendMail(const QString& subject, const QString& body, const QString& recipients,
                      const QList<MailAttachment>& attachments, Done done)
{
    return Queue(settings_, subject, body, recipients, attachments, std::move(done));
}

bool Mailer::SendMailWith(const records::Settings& values, const MailNotice& n, Done done)
{
    return Queue(values, n.subject, n.body, n.to, {}, std::move(done));
}

bool Mailer::Queue(const records::Settings& s, const QString& subject, const QString& body, const QString& recipients,
                   const QList<MailAttachment>& attachments, Done done)
{
    // A text of exactly 5 characters passes here, while the rule functions ask for more than 5.
    if (recipients.size() < 5)
        return false;
    MailJob job;
    job.server.host = s.Edit_PNHost.trimmed();
    job.server.port = s.SpinEdit_PNPort;
    job.server.login = s.Edit_PNLogin.trimmed();
    job.server.password = s.PasswordEdit_PNParol.trimmed();
    job.server.trustStore = trustStore;
    job.message.fromAddress = s.Edit_PNEmail.trimmed();
    job.message.fromName = s.Edit_Name_Zavd;
    job.message.to = SplitRecipients(recipients.trimmed());
    job.message.subject = subject;
    job.message.htmlBody = MailBodyWithFooter(body);
    job.message.attachments = attachments;
    // The subject is captured by value so the failure report names this mail, and `failed` is read
    // when the result arrives, so it may be set after queuing.
    sender_->Send(std::move(job), [this, subject, done = std::move(done)](const SendResult& r) {
        if (!r.sent && failed)
            failed(subject, r.reason);
        if (done)
            done(r);
    });
    return true;
}

} // namespace kirvo::net
