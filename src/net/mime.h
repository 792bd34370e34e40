#pragma once
// The text of one e-mail as it goes over SMTP: headers (non-ASCII text as
// RFC 2047 encoded words), an HTML body in UTF-8 and optional attachments.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kirvo::net {

struct MailAttachment {
    QString fileName;    // the name the recipient sees (no folder)
    QByteArray data;     // the content, when it is in memory
    QString path;        // else a file read when the mail is sent
    QString contentType; // empty: guessed from the name's extension
};

struct MailMessage {
    QString fromAddress;
    QString fromName; // display name of the sender; may be empty
    QStringList to;   // bare addresses
    QString subject;
    QString htmlBody;                  // the whole HTML text, sent as UTF-8
    QList<MailAttachment> attachments; // every one with its data loaded
};

// The recipients text split at commas: each part trimmed, an address in
// angle brackets ("Name <a@b.c>") taken from inside them, empty parts
// dropped. A part holding a line break or a control character makes the
// whole text unusable: the result is then empty and `error` says why.
QStringList SplitRecipients(const QString& text, QString* error = nullptr);

// Whether `address` can be given to the server as one mailbox (one "@",
// no blanks, brackets or control characters).
bool IsPlainAddress(const QString& address);

// `text` as a header value: unchanged when it is printable ASCII, else as
// RFC 2047 encoded words ("=?UTF-8?Q?...?="), each at most 75 characters,
// separated by a folding line break. A multi-byte character is never
// split between two words.
QByteArray EncodeHeaderText(const QString& text);

// The display name and address as a From/To value: the name quoted or
// encoded as needed, then "<address>".
QByteArray MailboxHeader(const QString& name, const QString& address);

// The whole message (CR LF line ends). `date` gives the Date header;
// `unique` makes the Message-ID and the part boundary (any text of letters
// and digits that differs from message to message).
QByteArray BuildMessage(const MailMessage& m, const QDateTime& date, const QByteArray& unique);

// The content type sent for an attachment named `fileName`.
QString ContentTypeFor(const QString& fileName);

} // namespace kirvo::net
