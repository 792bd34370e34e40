#pragma once
// SendMail and the rules of its callers: which notice goes out when, to
// whom, with which text, and what a caller switches off when the mail
// settings are incomplete.
#include "net/mailsender.h"
#include "records/settings.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kirvo::net {

// Login, password, sender address and host all set.
bool MailSettingsComplete(const records::Settings& s);

// The CA file named in kirvo.ini: a relative path is taken from the data
// folder; empty stays empty (the system's trust store).
QString TrustStorePath(const QString& dataFolder, const QString& configured);

// The body as it is sent: the caller's HTML, three " <br>", text 1115 and
// " <br>".
QString MailBodyWithFooter(const QString& body);

// One notice a caller wants sent.
struct MailNotice {
    QString subject;
    QString body; // without the footer; SendMail adds it
    QString to;   // the recipients text
};

// The callers' rules. Each returns the notice to send, or nothing; the
// settings passed are the running ones, and a caller switches its option off
// in them where its rule says so.
// Program start: Check_OtprMailZP, complete settings, an address of more
// than 5 characters; in every other case the option is switched off.
std::optional<MailNotice> StartMail(records::Settings& s);
// Game start: Check_OtprMailZI, complete settings (else the option is
// switched off), an address of more than 5 characters.
std::optional<MailNotice> GameStartMail(records::Settings& s, const QString& gameName);
// A paid game, to the card holder: Check_OtprEmailVV, complete settings
// (else the option is switched off), a body that is not empty.
std::optional<MailNotice> PlayedGameMail(records::Settings& s, const QString& orderBody, const QString& email);
// The test button of the card holder page: complete settings (else
// Check_OtprEmailVV is switched off and nothing is sent), an address of
// more than 5 characters after trimming.
std::optional<MailNotice> TestMail(records::Settings& s, const QString& address);

// The action log entry written for a mail that failed while visitors use the
// station (no action of its own; the note says what failed).
inline constexpr int32_t kMailFailedLogAction = 0;
// The note of that entry: "E-mail", the subject, text 877 and the reason.
QString MailFailureLogNote(const QString& subject, const QString& reason);
// What the operator is shown: text 877, and the reason on a line below.
QString MailFailureNotice(const QString& reason);

// SendMail for the station: builds the message from the running settings
// and hands it to the sender. Lives on the user-interface thread.
class Mailer : public QObject {
    Q_OBJECT
public:
    // `settings` is read at every SendMail. The mailer has its own sender
    // (one worker thread).
    explicit Mailer(const records::Settings& settings, QObject* parent = nullptr);
    ~Mailer() override;

    // The CA file of kirvo.ini ([mail] tls_trust_store); empty: the system's.
    QString trustStore;
    // Tells of a failed send (on this thread): the subject and the mail
    // library's reason, never the password.
    std::function<void(const QString& subject, const QString& reason)> failed;

    using Done = std::function<void(const SendResult&)>;
    // False at once, without a message, when the recipients text has fewer
    // than 5 characters. Otherwise the mail is queued and true returned;
    // `done` runs with the result, after `failed` when it failed.
    bool SendMail(const QString& subject, const QString& body, const QString& recipients,
                  const QList<MailAttachment>& attachments = {}, Done done = {});
    bool SendMail(const MailNotice& n, Done done = {})
    {
        return SendMail(n.subject, n.body, n.to, {}, std::move(done));
    }
    // The same with the mail settings of `values` (the settings page's test
    // button tries what the page holds before it is applied).
    bool SendMailWith(const records::Settings& values, const MailNotice& n, Done done = {});

    MailSender& sender() { return *sender_; }

private:
    bool Queue(const records::Settings& s, const QString& subject, const QString& body, const QString& recipients,
               const QList<MailAttachment>& attachments, Done done);
    const records::Settings& settings_;
    std::unique_ptr<MailSender> sender_;
};

} // namespace kirvo::net
