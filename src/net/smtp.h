#pragma once
// One SMTP delivery over implicit TLS (smtps) through libcurl. The server's
// certificate is always verified: against the system's trust store, or the
// CA file (PEM) the station names for a private mail server.
#include "net/mime.h"

#include <QString>
#include <atomic>

namespace kirvo::net {

struct MailServer {
    QString host;
    int port = 465; // taken as a 16-bit number, as the settings store it
    QString login;
    QString password;   // never logged, never part of a message
    QString trustStore; // CA file; empty: the system's trust store
};

// The longest a delivery may take. Connecting covers the name lookup, the
// TCP connection and the TLS handshake.
struct SendLimits {
    int connectMs = 15000;
    int totalMs = 60000;
};

struct SendResult {
    bool sent = false;      // the server took the message
    bool connected = false; // the TLS connection came up
    QString reason;         // why not, in the mail library's words
};

// Sends `m` (its attachments already loaded) and waits for the end. Runs on
// any thread; `abort`, when it turns true, ends the delivery early as a
// failure.
SendResult SendSmtp(const MailServer& server, const MailMessage& m, const SendLimits& limits,
                    const std::atomic_bool* abort = nullptr);

// The URL for the host and port ("smtps://host:port"), or empty when the
// host cannot be one (empty, blanks, characters of a path or a login).
QString SmtpUrl(const QString& host, int port);

// `text` with `secret` masked wherever it stands as a token of its own
// (bounded by blanks, the text's edges, quotes, brackets or closing
// punctuation); the same letters inside other words are left alone.
QString MaskSecret(QString text, const QString& secret);

} // namespace kirvo::net
