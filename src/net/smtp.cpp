/*
 * Delivers one message over SMTPS with a libcurl easy handle. SendSmtp first checks host, port and
 * addresses without touching the network and builds the message text. It then hands libcurl the
 * URL from SmtpUrl, the envelope addresses, the limits and two callbacks: ReadMessage streams the
 * text from an Upload, and Progress ends the transfer once the abort flag turns true. Failure text
 * from libcurl passes through MaskSecret before it is returned.
 */
#include "net/smtp.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

#include <curl/curl.h>
#include <mutex>

namespace kirvo::net {

namespace {

// curl_global_init must run before any easy handle and is not meant to run concurrently; call_once
// does it once however many threads send.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

// Copies at most size*count bytes from the read position; returning 0 tells libcurl the message
// has ended. A 10000-byte message with 4096 bytes of room goes as 4096, 4096, 1808, then 0.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* u = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = size_t(u->data.size() - u->pos);
    const size_t n = std::min(room, left);
    memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

// A nonzero return makes libcurl stop the transfer as aborted; a null flag never stops it.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* abort = static_cast<const std::atomic_bool*>(user);
    return (abort && abort->load()) ? 1 : 0;
}

QByteArray UniqueId()
{
    const quint64 a = QRandomGenerator::system()->generate64();
    // Milliseconds and a random 64-bit number, both in base 36, so only lowercase letters, digits
    // and one dot.
    return QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.' + QByteArray::number(a, 36);
}

// Frees the whole list when it goes out of scope, which in SendSmtp is after curl_easy_cleanup, so
// the list outlives every use by libcurl.
struct CurlList {
    curl_slist* list = nullptr;
    ~CurlList() { curl_slist_free_all(list); }
    void add(const QByteArray& s) { list = curl_slist_append(list, s.constData()); }
};

} // namespace

QString SmtpUrl(const QString& host, int port)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return {};
    for (QChar c : h)
        if (c.isSpace() || c.unicode() < 0x20 || QStringLiteral("/\\?#@%<>\"'`").contains(c))
            return {};
    QString name;
    if (h.contains(QLatin1Char(':'))) {
        // An IPv6 address, bracketed or not.
        QString bare = h;
        if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
            bare = bare.mid(1, bare.size() - 2);
        // Only hex digits, colons and dots (an embedded IPv4 part) are kept: fe80::1 becomes
        // [fe80::1].
        for (QChar c : bare)
            if (!(c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                  || c == QLatin1Char(':') || c == QLatin1Char('.')))
                return {};
        name = QLatin1Char('[') + bare + QLatin1Char(']');
    } else {
        // A host name with other letters goes in its ASCII form.
        name = QString::fromLatin1(QUrl::toAce(h));
        if (name.isEmpty())
            return {};
    }
    // The port is cut to 16 bits: 65536 becomes 0, which SendSmtp then rejects, and 70000 becomes
    // 4464.
    return QStringLiteral("smtps://%1:%2").arg(name).arg(quint16(port));
}

namespace {

// What may stand right before and right after a password that the text
// quotes as a whole: a blank, the text's edge, quotes and brackets, "=", and
// after it the punctuation that ends a phrase.
bool OpensToken(QChar c)
{
    return c.isSpace() || QStringView(u"\"'<([{=").contains(c);
}

bool ClosesToken(QChar c)
{
    return c.isSpace() || QStringView(u"\"'>)]},.;:!?").contains(c);
}

} // namespace

QString MaskSecret(QString text, const QString& secret)
{
    // An empty secret would match at every position.
    if (secret.isEmpty())
        return text;
    const QString mask = QStringLiteral("***");
    // Only where the password stands as a token of its own: a short password
    // is also a piece of words and numbers ("p" in "port"), which stay.
    qsizetype from = 0;
    // Resumes after a mask so *** is not searched again, and one past a rejected match so
    // overlapping places are still tried. With secret ab, user=ab port becomes user=*** port while
    // tab stays.
    for (;;) {
        const qsizetype at = text.indexOf(secret, from);
        if (at < 0)
            break;
        const qsizetype end = at + secret.size();
        const bool whole
            = (at == 0 || OpensToken(text.at(at - 1))) && (end == text.size() || ClosesToken(text.at(end)));
        if (whole) {
            text.replace(at, secret.size(), mask);
            from = at + mask.size();
        } else {
            from = at + 1;
        }
    }
    return text;
}

SendResult SendSmtp(const MailServer& server, const MailMessage& m, const SendLimits& limits,
                    const std::atomic_bool* abort)
{
    SendResult r;
    const QString url = SmtpUrl(server.host, server.port);
    if (url.isEmpty()) {
        r.reason = QStringLiteral("The mail server's host name is not usable");
        return r;
    }
    // Checked apart from SmtpUrl, which would build a URL with port 0.
    if (quint16(server.port) == 0) {
        r.reason = QStringLiteral("The mail server's port is 0");
        return r;
    }
    if (!IsPlainAddress(m.fromAddress)) {
        r.reason = QStringLiteral("The sender's address is not an e-mail address");
        return r;
    }
    if (m.to.isEmpty()) {
        r.reason = QStringLiteral("No recipient");
        return r;
    }
    for (const QString& to : m.to) {
        if (!IsPlainAddress(to)) {
            r.reason = QStringLiteral("Not an e-mail address: %1").arg(to);
            return r;
        }
    }

    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.reason = QStringLiteral("The mail library could not start");
        return r;
    }
    Upload upload;
    upload.data = BuildMessage(m, QDateTime::currentDateTime(), UniqueId());
    CurlList rcpt;
    for (const QString& to : m.to)
        rcpt.add('<' + to.toUtf8() + '>');
    // The error buffer, the recipient list and the upload must stay valid while curl_easy_perform
    // runs, as libcurl keeps pointers to them.
    const QByteArray urlBytes = url.toLatin1();
    const QByteArray from = '<' + m.fromAddress.toUtf8() + '>';
    const QByteArray user = server.login.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray ca = server.trustStore.toLocal8Bit();
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    // Any other scheme, such as plain smtp, is refused by libcurl.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtps");
    // Without signals, as libcurl needs when it runs outside the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Verified TLS only; no setting turns it off.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host of the URL.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.list);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.totalMs));
    // Progress is called only while progress reporting is on.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool*>(abort));

    const CURLcode rc = curl_easy_perform(curl);
    curl_off_t tlsUp = 0;
    // Time to the end of the TLS handshake in microseconds; it stays 0 when the handshake never
    // finished.
    curl_easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &tlsUp);
    r.connected = tlsUp > 0;
    r.sent = rc == CURLE_OK;
    if (!r.sent) {
        QString text = QString::fromUtf8(error).trimmed();
        const QString general = QString::fromUtf8(curl_easy_strerror(rc));
        // The specific text alone when it already holds libcurl's general one, else general:
        // specific.
        if (text.isEmpty())
            text = general;
        else if (!text.contains(general))
            text = general + QStringLiteral(": ") + text;
        r.reason = MaskSecret(text, server.password);
    }
    curl_easy_cleanup(curl);
    return r;
}

} // namespace kirvo::net
