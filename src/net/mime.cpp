/*
 * Turns a MailMessage into the CR LF text of one e-mail and checks the address text it is given.
 * BuildMessage writes the headers, passing names and the subject through MailboxHeader and
 * EncodeHeaderText (RFC 2047 Q words) and file names through Parameter (RFC 2231). It then adds an
 * HTML part and, when there are attachments, a multipart/mixed body of base64 parts.
 * SplitRecipients and IsPlainAddress prepare and check the bare addresses used in To and by
 * SendSmtp.
 */
#include "net/mime.h"

#include <QFileInfo>
#include <QLocale>

#include <cstdlib>

namespace kirvo::net {

namespace {

constexpr char kCrLf[] = "\r\n";
// "=?UTF-8?Q?" and "?=" around at most this many characters keep a word
// within the 75 characters RFC 2047 allows.
constexpr int kWordPayload = 75 - 12;

// Only C0 controls and DEL; 0x80 to 0x9F count as ordinary characters.
bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// An empty text counts as printable.
bool IsPrintableAscii(const QString& t)
{
    for (QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// The Q form of one character's UTF-8 bytes: letters, digits and "!*+-/"
// as they are (the set allowed in a phrase), a blank as "_", the rest =XX.
QByteArray QEncode(const QByteArray& utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Works byte by byte, so 'é' (C3 A9) gives =C3=A9; '=', '?' and '_' are always escaped, which
    // keeps them from ending the word or reading as a blank.
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '!' || b == '*'
            || b == '+' || b == '-' || b == '/') {
            out += char(b);
        } else if (b == ' ') {
            out += '_';
        } else {
            out += '=';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

// Lines of at most 76 characters, each ending in CR LF, the last too: 100 bytes give 136
// characters, a line of 76 and one of 60. Empty data gives nothing.
QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) {
        out += b.mid(i, 76);
        out += kCrLf;
    }
    return out;
}

// Callers pass only printable ASCII, so toLatin1 loses nothing; the text a"b is written as "a\"b".
QByteArray QuotedString(const QString& t)
{
    QByteArray out = "\"";
    for (char c : t.toLatin1()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// A MIME parameter: name="value" for printable ASCII, else the RFC 2231
// form name*=UTF-8''%XX..., cut into numbered pieces name*0*=, name*1*=
// ... when long. Pieces never split a %XX.
QByteArray Parameter(const char* name, const QString& value)
{
    // Printable ASCII under 200 characters stays quoted; anything longer or non-ASCII takes the
    // encoded form.
    if (IsPrintableAscii(value) && value.size() < 200)
        return QByteArray(name) + '=' + QuotedString(value);
    static const char hex[] = "0123456789ABCDEF";
    QList<QByteArray> units; // one per byte: itself or %XX
    // Only letters, digits, '.', '-' and '_' stay as they are; a blank becomes %20 and 'ä' becomes
    // %C3%A4.
    for (char ch : value.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' || b == '-'
            || b == '_')
            units.append(QByteArray(1, char(b)));
        else
            units.append(QByteArray("%") + hex[b >> 4] + hex[b & 15]);
    }
    // The charset prefix opens the first piece only; a unit starts a new piece when it would push
    // the current one past 60 characters, so a %XX is never cut.
    QList<QByteArray> pieces{QByteArray("UTF-8''")};
    for (const QByteArray& u : units) {
        if (pieces.last().size() + u.size() > 60)
            pieces.append(QByteArray());
        pieces.last() += u;
    }
    // One piece uses the plain starred form: ä.pdf gives filename*=UTF-8''%C3%A4.pdf.
    if (pieces.size() == 1)
        return QByteArray(name) + "*=" + pieces[0];
    QByteArray out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i)
            out += QByteArray(";") + kCrLf + ' ';
        out += QByteArray(name) + '*' + QByteArray::number(i) + "*=" + pieces[i];
    }
    return out;
}

QByteArray DomainOf(const QString& address)
{
    // Takes what follows the last '@' and keeps ASCII letters, digits, dots and hyphens: a@b c.de
    // gives bc.de; no '@' or nothing left gives the fallback name.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    QString d = at >= 0 ? address.mid(at + 1) : QString();
    QString clean;
    for (QChar c : d)
        if ((c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('.') || c == QLatin1Char('-'))
            clean += c;
    return clean.isEmpty() ? QByteArray("kirvo.localhost") : clean.toLatin1();
}

QByteArray Header(const char* name, const QByteArray& value)
{
    return QByteArray(name) + ": " + value + kCrLf;
}

} // namespace

QStringList SplitRecipients(const QString& text, QString* error)
{
    // Checked over the whole text before splitting, so one tab or line break anywhere rejects
    // every recipient.
    for (QChar c : text) {
        if (IsControl(c)) {
            if (error)
                *error = QStringLiteral("the recipients hold a line break or a control character");
            return {};
        }
    }
    QStringList out;
    for (QString part : text.split(QLatin1Char(','))) {
        part = part.trimmed();
        const qsizetype lt = part.lastIndexOf(QLatin1Char('<'));
        const qsizetype gt = part.lastIndexOf(QLatin1Char('>'));
        if (lt >= 0 && gt > lt)
            part = part.mid(lt + 1, gt - lt - 1).trimmed();
        if (!part.isEmpty())
            out.append(part);
    }
    return out;
}

bool IsPlainAddress(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // Uses the last '@': it needs a character before it (0, or -1 for none, fails) and one after
    // it.
    if (at <= 0 || at == address.size() - 1)
        return false;
    for (QChar c : address) {
        if (IsControl(c) || c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',')
            || c == QLatin1Char('"'))
            return false;
    }
    return true;
}

QByteArray EncodeHeaderText(const QString& text)
{
    // Plain ASCII up to 900 characters passes as it is, the empty text included; longer text is
    // encoded so it can be folded between words.
    if (IsPrintableAscii(text) && text.size() <= 900)
        return text.toLatin1();
    // Each payload stays within 63 bytes, so with the 12 framing characters no word passes 75; a
    // code point's Q form, such as =E2=82=AC for the euro sign, always goes whole into one word.
    QList<QByteArray> words{QByteArray()};
    for (qsizetype i = 0; i < text.size();) {
        // One whole code point (a surrogate pair stays together).
        const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QString piece = text.mid(i, n);
        i += n;
        // A line break or another control character cannot appear in a
        // header, not even encoded: it becomes a blank.
        if (n == 1 && IsControl(piece[0]))
            piece = QStringLiteral(" ");
        const QByteArray q = QEncode(piece.toUtf8());
        if (words.last().size() + q.size() > kWordPayload)
            words.append(QByteArray());
        words.last() += q;
    }
    QByteArray out;
    // Words are joined by CR LF and a blank; decoders drop white space between adjacent encoded
    // words, so the text reads unbroken.
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i)
            out += QByteArray(kCrLf) + ' ';
        out += "=?UTF-8?Q?" + words[i] + "?=";
    }
    return out;
}

QByteArray MailboxHeader(const QString& name, const QString& address)
{
    const QByteArray addr = '<' + address.toUtf8() + '>';
    // A name of only blanks gives just <address>; the address goes in as UTF-8 without checks.
    if (name.trimmed().isEmpty())
        return addr;
    if (IsPrintableAscii(name) && name.size() < 200)
        return QuotedString(name) + ' ' + addr;
    return EncodeHeaderText(name) + ' ' + addr;
}

QString ContentTypeFor(const QString& fileName)
{
    // The suffix after the last dot, lowercased: Report.PDF matches pdf, while a.tar.gz gives gz
    // and falls to application/octet-stream.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    struct Row {
        const char* ext;
        const char* type;
    };
    static const Row rows[] = {
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"pdf", "application/pdf"},
        {"csv", "text/csv"},
        {"txt", "text/plain"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"xml", "application/xml"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"zip", "application/zip"},
    };
    for (const Row& r : rows)
        if (ext == QLatin1String(r.ext))
            return QString::fromLatin1(r.type);
    return QStringLiteral("application/octet-stream");
}

QByteArray BuildMessage(const MailMessage& m, const QDateTime& date, const QByteArray& unique)
{
    QByteArray out;
    // Date as RFC 5322 writes it, in English whatever the station's locale.
    const int offset = date.offsetFromUtc() / 60;
    const QByteArray zone = QByteArray(offset < 0 ? "-" : "+")
        + QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0')
        + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
    out += Header("Date", QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() + zone);
    out += Header("From", MailboxHeader(m.fromName, m.fromAddress));
    QByteArray to;
    for (const QString& r : m.to) {
        // Each recipient after the first follows a comma and a fold; an empty list leaves the To
        // value empty.
        if (!to.isEmpty())
            to += QByteArray(",") + kCrLf + ' ';
        to += '<' + r.toUtf8() + '>';
    }
    out += Header("To", to);
    out += Header("Subject", EncodeHeaderText(m.subject));
    out += Header("Message-ID", '<' + unique + '@' + DomainOf(m.fromAddress) + '>');
    out += Header("MIME-Version", "1.0");
    // The HTML headers, a blank line and the base64 body: the whole body when there is no
    // attachment, else the first part.
    const QByteArray html = Header("Content-Type", "text/html; charset=UTF-8")
        + Header("Content-Transfer-Encoding", "base64") + kCrLf + Base64Lines(m.htmlBody.toUtf8());
    if (m.attachments.isEmpty()) {
        out += html;
        return out;
    }
    // Every part holds only headers and base64 lines, and the base64 alphabet has no '-', so no
    // body line begins like the delimiter.
    const QByteArray boundary = "=_kirvo_" + unique;
    out += Header("Content-Type", "multipart/mixed; boundary=\"" + boundary + '"');
    // The blank line ends the headers; the text after it is the preamble, which MIME readers skip.
    out += kCrLf;
    out += "This is a message in MIME format.";
    out += kCrLf;
    out += "--" + boundary + kCrLf + html;
    for (const MailAttachment& a : m.attachments) {
        const QString type = a.contentType.isEmpty() ? ContentTypeFor(a.fileName) : a.contentType;
        out += "--" + boundary + kCrLf;
        out += Header("Content-Type", type.toLatin1() + ";" + kCrLf + ' ' + Parameter("name", a.fileName));
        out += Header("Content-Transfer-Encoding", "base64");
        out += Header("Content-Disposition",
                      QByteArray("attachment;") + kCrLf + ' ' + Parameter("filename", a.fileName));
        out += kCrLf;
        out += Base64Lines(a.data);
    }
    // The closing delimiter, with -- after the boundary, ends the multipart body.
    out += "--" + boundary + "--" + kCrLf;
    return out;
}

} // namespace kirvo::net
