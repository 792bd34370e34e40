// The message text, the server address and the callers' rules, without a
// server.
#include "i18n/texts.h"
#include "net/mail.h"
#include "net/mime.h"
#include "net/smtp.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::net;

namespace {

class RussianTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = CurrentTextTable();
        SetCurrentTextTable(BuiltInTable(0));
    }
    void TearDown() override { SetCurrentTextTable(saved); }
    QStringList saved;
};

// The text of encoded words as a reader decodes them (Q form, UTF-8).
QString DecodeWords(const QByteArray& header, bool* wordsValid)
{
    *wordsValid = true;
    QByteArray bytes;
    static const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?Q\?([^?]*)\?=)"));
    auto it = word.globalMatch(QString::fromLatin1(header));
    while (it.hasNext()) {
        const QByteArray q = it.next().captured(1).toLatin1();
        QByteArray one;
        for (qsizetype i = 0; i < q.size(); ++i) {
            if (q[i] == '_')
                one += ' ';
            else if (q[i] == '=' && i + 2 < q.size() + 1) {
                one += char(q.mid(i + 1, 2).toUInt(nullptr, 16));
                i += 2;
            } else
                one += q[i];
        }
        // Every word must hold whole characters on its own.
        if (QString::fromUtf8(one).toUtf8() != one)
            *wordsValid = false;
        bytes += one;
    }
    return QString::fromUtf8(bytes);
}

} // namespace

// Each text is encoded and checked in four ways: every byte is 7-bit, each folded line is one
// whole encoded word of at most 75 characters, the words decode back to the exact text, and no
// word ends inside a character. The fourth case puts a surrogate-pair emoji right after 40
// two-byte letters, so it lands near a word's edge.
TEST(MailHeaders, EncodedWordsKeepEveryCharacterAndTheLimits)
{
    const QString cases[] = {
        QStringLiteral("Запущена Игра - Need for Speed"),
        QStringLiteral("Закрытие кассового дня 13.12.2026"),
        QStringLiteral("ა ბ გ დ ე ვ ზ თ ი კ ლ მ ნ ო პ ჟ რ ს ტ უ ფ ქ ღ ყ შ ჩ ც ძ წ ჭ ხ ჯ ჰ"), // Georgian
        QString(40, QChar(0x0416)) + QStringLiteral("😀 end"), // a surrogate pair at a word's edge
        QStringLiteral("Тест = ? _ \"quotes\""),
    };
    for (const QString& text : cases) {
        const QByteArray h = EncodeHeaderText(text);
        SCOPED_TRACE(text.toStdString());
        for (char c : h)
            EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << "raw 8-bit byte in the header";
        // Splitting at '\n' and trimming removes the '\r' and the leading folding blank, leaving
        // just the word to measure.
        for (const QByteArray& line : h.split('\n')) {
            const QByteArray w = line.trimmed();
            EXPECT_LE(w.size(), 75) << w.constData();
            EXPECT_TRUE(w.startsWith("=?UTF-8?Q?") && w.endsWith("?=")) << w.constData();
        }
        bool valid = false;
        EXPECT_EQ(DecodeWords(h, &valid), text);
        EXPECT_TRUE(valid) << "a character split between two words";
    }
}

// ASCII-only text comes back unchanged. Text with a CR LF comes back encoded, and each break
// character decodes as a blank (hence the two blanks before "Bcc"), so no injected header line can
// start.
TEST(MailHeaders, PlainAsciiStaysAsItIsAndLineBreaksNeverReachAHeader)
{
    EXPECT_EQ(EncodeHeaderText(QStringLiteral("Game started - Doom")), QByteArray("Game started - Doom"));
    const QByteArray h = EncodeHeaderText(QStringLiteral("Игра\r\nBcc: x@y.z"));
    EXPECT_FALSE(h.contains("\r\nBcc")) << h.constData();
    bool valid = false;
    EXPECT_EQ(DecodeWords(h, &valid), QStringLiteral("Игра  Bcc: x@y.z"));

    // A display name is quoted with its inner quotes backslash-escaped, an empty name leaves only
    // the angle-bracket address, and a non-ASCII name becomes an encoded word.
    EXPECT_EQ(MailboxHeader(QStringLiteral("VR \"Arena\""), QStringLiteral("a@b.c")),
              QByteArray(R"("VR \"Arena\"" <a@b.c>)"));
    EXPECT_EQ(MailboxHeader(QString(), QStringLiteral("a@b.c")), QByteArray("<a@b.c>"));
    EXPECT_TRUE(MailboxHeader(QStringLiteral("Клуб"), QStringLiteral("a@b.c")).startsWith("=?UTF-8?Q?"));
}

// SplitRecipients trims each comma piece, drops empty ones and takes the address from angle
// brackets. Text containing a CR LF gives no recipients at all, so nothing can be smuggled into an
// RCPT command.
TEST(MailHeaders, RecipientsSplitAtCommas)
{
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"owner@club.ru", {QStringLiteral("owner@club.ru")}},
        {" a@b.ru ,c@d.ru,, ", {QStringLiteral("a@b.ru"), QStringLiteral("c@d.ru")}},
        {"Владелец <boss@club.ru>, x@y.ru", {QStringLiteral("boss@club.ru"), QStringLiteral("x@y.ru")}},
        {"a@b.ru\r\nRCPT TO:<evil@x.ru>", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitRecipients(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_TRUE(IsPlainAddress(QStringLiteral("a.b@c.ru")));
    // IsPlainAddress needs something before and after the '@' and rejects blanks and stray
    // brackets.
    for (const char* bad : {"abc", "@c.ru", "a@", "a b@c.ru", "a@b.ru>"})
        EXPECT_FALSE(IsPlainAddress(QString::fromLatin1(bad))) << bad;
}

// SmtpUrl trims the host and always uses the smtps scheme. The port is cut to 16 bits, so 99999 -
// 65536 = 34463. IPv6 hosts get brackets and Unicode hosts go out in their ASCII form. An empty
// host, or one with '/', '@' or a blank, yields an empty URL.
TEST(MailServerAddress, HostAndPortMakeTheUrl)
{
    struct Case {
        const char* host;
        int port;
        const char* url;
    } cases[] = {
        {"smtp.yandex.ru", 465, "smtps://smtp.yandex.ru:465"},
        {" smtp.mail.ru ", 465, "smtps://smtp.mail.ru:465"},
        {"127.0.0.1", 99999, "smtps://127.0.0.1:34463"}, // the setting goes out as a 16-bit port
        {"::1", 465, "smtps://[::1]:465"},
        {"почта.рф", 465, "smtps://xn--80a1acny.xn--p1ai:465"},
        {"", 465, ""},
        {"evil.ru/path", 465, ""},
        {"user@host", 465, ""},
        {"host name", 465, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmtpUrl(QString::fromUtf8(c.host), c.port), QString::fromLatin1(c.url)) << c.host;
}

TEST(MailServerAddress, LimitsAreBounded)
{
    const SendLimits l;
    // Both timeouts have ceilings so a dead server cannot hold a send open for long, and the
    // connect timeout must be positive.
    EXPECT_LE(l.connectMs, 15000);
    EXPECT_LE(l.totalMs, 60000);
    EXPECT_GT(l.connectMs, 0);
    EXPECT_EQ(MaskSecret(QStringLiteral("Login denied for pw s3cret!"), QStringLiteral("s3cret!")),
              QStringLiteral("Login denied for pw ***"));
}

// The password is masked where the text quotes it, not where its letters
// happen to stand inside the host, the port or the library's words.
TEST(MailServerAddress, PasswordIsMaskedOnlyWhereItStandsAsAToken)
{
    struct Case {
        const char* text;
        const char* secret;
        const char* masked;
    };
    const Case cases[] = {
        {"Failed to connect to 127.0.0.1 port 1: Connection refused", "p",
         "Failed to connect to 127.0.0.1 port 1: Connection refused"},
        {"Failed to connect to 127.0.0.1 port 1: Connection refused", "1",
         "Failed to connect to 127.0.0.1 port ***: Connection refused"},
        {"Failed to connect to 127.0.0.1 port 1: Connection refused", "Connection",
         "Failed to connect to 127.0.0.1 port 1: *** refused"},
        {"535 Authentication failed for pass p", "p", "535 Authentication failed for pass ***"},
        {"rejected password \"p\".", "p", "rejected password \"***\"."},
        {"pw=p, user=p (p)", "p", "pw=***, user=*** (***)"},
        {"p p", "p", "*** ***"},
        {"login with secret words failed", "secret words", "login with *** failed"},
        {"nothing to hide", "", "nothing to hide"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskSecret(QString::fromUtf8(c.text), QString::fromUtf8(c.secret)).toStdString(), c.masked)
            << c.text << " / " << c.secret;
}

// The fixed time and the id "u1" make the headers predictable. The Date header comes out in the
// RFC 5322 form in UTC, and the To header folds after each address. The Message-ID joins the id to
// the sender's domain. With no attachment the message is a single text/html part.
TEST(MailMessageText, BodyAttachmentsAndHeadersOfTheWholeMessage)
{
    MailMessage m;
    m.fromAddress = QStringLiteral("club@example.ru");
    m.fromName = QStringLiteral("Арена");
    m.to = {QStringLiteral("a@b.ru"), QStringLiteral("c@d.ru")};
    m.subject = QStringLiteral("Тест E-mail");
    m.htmlBody = QStringLiteral("Тест <br>");
    const QByteArray plain = BuildMessage(m, QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5), Qt::UTC), "u1");
    EXPECT_TRUE(plain.contains("Date: Sun, 13 Dec 2026 03:04:05 +0000\r\n")) << plain.constData();
    EXPECT_TRUE(plain.contains("To: <a@b.ru>,\r\n <c@d.ru>\r\n"));
    EXPECT_TRUE(plain.contains("Content-Type: text/html; charset=UTF-8\r\n"));
    EXPECT_TRUE(plain.contains("Message-ID: <u1@example.ru>\r\n"));
    EXPECT_FALSE(plain.contains("multipart"));
    // Splitting at '\n' keeps the '\r' on each line, so 999 here means at most 998 characters plus
    // CR, within SMTP's line limit.
    for (const QByteArray& line : plain.split('\n'))
        EXPECT_LE(line.size(), 999);

    // A binary attachment with a long Cyrillic file name turns the message into multipart/mixed.
    m.attachments = {MailAttachment{QStringLiteral("Закрытие кассы 13.12.2026 с очень длинным названием файла.xls"),
                                    QByteArray("\x00\x01\xff", 3),
                                    {},
                                    {}}};
    const QByteArray mixed = BuildMessage(m, QDateTime::currentDateTimeUtc(), "u2");
    // The boundary is built from the message id, and the last line of the message must be its
    // closing boundary.
    EXPECT_TRUE(mixed.contains("Content-Type: multipart/mixed; boundary=\"=_kirvo_u2\""));
    EXPECT_TRUE(mixed.contains("application/vnd.ms-excel;"));
    EXPECT_TRUE(mixed.contains("filename*0*=UTF-8''")) << "a long name continues over RFC 2231 pieces";
    EXPECT_TRUE(mixed.endsWith("--=_kirvo_u2--\r\n"));
    // The content type comes from the extension regardless of case; a name without an extension
    // falls back to octet-stream.
    EXPECT_EQ(ContentTypeFor(QStringLiteral("x.XLSX")),
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    EXPECT_EQ(ContentTypeFor(QStringLiteral("noext")), QStringLiteral("application/octet-stream"));
}

// The footer appends three <br> breaks and the automatic-mail sentence. An empty failure detail
// gives the stock no-internet notice, while a non-empty one is appended after a blank line.
// TrustStorePath puts a relative path under the base folder, keeps an absolute one, and turns a
// blank one into no path.
TEST_F(RussianTexts, EveryBodyEndsWithTheAutomaticMailSentence)
{
    const QString body = MailBodyWithFooter(QStringLiteral("Вход в программу"));
    EXPECT_EQ(body,
              QStringLiteral("Вход в программу <br> <br> <br>Рассылка создана и отправлена автоматически. "
                             "Отвечать не нужно. <br>"));
    EXPECT_EQ(MailFailureNotice(QString()),
              QStringLiteral("Отсутствует выход в интернет или не верны почтовые настройки"));
    EXPECT_TRUE(MailFailureNotice(QStringLiteral("Login denied")).endsWith(QStringLiteral("\n\nLogin denied")));
    EXPECT_EQ(TrustStorePath(QStringLiteral("/data"), QStringLiteral("ca/club.pem")),
              QStringLiteral("/data/ca/club.pem"));
    EXPECT_EQ(TrustStorePath(QStringLiteral("/data"), QStringLiteral("/etc/ca.pem")), QStringLiteral("/etc/ca.pem"));
    EXPECT_EQ(TrustStorePath(QStringLiteral("/data"), QStringLiteral("  ")), QString());
}

// The callers' conditions: each row is one caller with one state of the
// settings; `sent` is the subject of the notice (empty: none), `optionAfter`
// the caller's option afterwards.
TEST_F(RussianTexts, CallersConditionsTable)
{
    // Test has no option of its own. It reads and clears Check_OtprEmailVV, the played-game
    // option, as the table's test rows show.
    enum Caller { Start, GameStart, PlayedGame, Test };
    struct Row {
        const char* what;
        Caller caller;
        bool option;   // the caller's own option (the test button has none)
        bool complete; // login, password, sender and host all set
        const char* address;
        const char* subject; // empty: nothing is sent
        bool optionAfter;
    } rows[] = {
        {"start: all set", Start, true, true, "owner@club.ru", "Вход в программу", true},
        {"start: option off", Start, false, true, "owner@club.ru", "", false},
        {"start: empty host", Start, true, false, "owner@club.ru", "", false},
        {"start: short address", Start, true, true, "a@b.r", "", false},
        {"start: 6 characters", Start, true, true, "a@b.ru", "Вход в программу", true},
        {"game: all set", GameStart, true, true, "owner@club.ru", "Запущена Игра - Гонки", true},
        {"game: option off", GameStart, false, true, "owner@club.ru", "", false},
        {"game: incomplete", GameStart, true, false, "owner@club.ru", "", false},
        {"game: short address keeps the option", GameStart, true, true, "a@b.r", "", true},
        {"played: all set", PlayedGame, true, true, "holder@mail.ru", "Игра", true},
        {"played: incomplete", PlayedGame, true, false, "holder@mail.ru", "", false},
        {"played: no body", PlayedGame, true, true, "", "", true},
        {"test: all set", Test, true, true, "  holder@mail.ru ", "Тест E-mail", true},
        {"test: incomplete switches the played-game option off", Test, true, false, "holder@mail.ru", "", false},
        {"test: 5 characters after trimming", Test, true, true, " a@b.r ", "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh Settings for every row keeps one row's changed option from reaching the next.
        records::Settings s;
        s.Edit_PNLogin = QStringLiteral("login");
        s.PasswordEdit_PNParol = QStringLiteral("pw");
        s.Edit_PNEmail = QStringLiteral("club@example.ru");
        s.Edit_PNHost = r.complete ? QStringLiteral("smtp.example.ru") : QString();
        s.Edit_OtprMail = QString::fromUtf8(r.address);
        // All three options start cleared, so only the caller's own option can be on during its
        // row.
        s.Check_OtprMailZP = s.Check_OtprMailZI = s.Check_OtprEmailVV = 0;
        std::optional<MailNotice> n;
        uint8_t* option = nullptr;
        switch (r.caller) {
        case Start:
            option = &s.Check_OtprMailZP;
            *option = r.option;
            n = StartMail(s);
            break;
        case GameStart:
            option = &s.Check_OtprMailZI;
            *option = r.option;
            n = GameStartMail(s, QStringLiteral("Гонки"));
            break;
        case PlayedGame:
            option = &s.Check_OtprEmailVV;
            *option = r.option;
            // An empty address also sends an empty order body, which is the "played: no body" row:
            // nothing is sent and the option stays on.
            n = PlayedGameMail(s, QString::fromUtf8(r.address).isEmpty() ? QString() : QStringLiteral("Заказ <br>"),
                               QString::fromUtf8(r.address));
            break;
        case Test:
            option = &s.Check_OtprEmailVV;
            *option = r.option;
            n = TestMail(s, QString::fromUtf8(r.address));
            break;
        }
        const QString subject = QString::fromUtf8(r.subject);
        // A notice exists exactly when the row names a subject. The assertion stops the test
        // before the notice is dereferenced with the wrong expectation.
        ASSERT_EQ(n.has_value(), !subject.isEmpty());
        if (n) {
            EXPECT_EQ(n->subject, subject);
            // The recipient is the address as typed, trimmed of blanks.
            EXPECT_EQ(n->to, QString::fromUtf8(r.address).trimmed());
            // Only the played-game mail carries the order text; the other notices use the subject
            // as their body.
            if (r.caller != PlayedGame)
                EXPECT_EQ(n->body, subject);
        }
        EXPECT_EQ(*option != 0, r.optionAfter);
    }
}

// The address "a@b." is shorter than the six-character minimum. SendMail refuses it, queues
// nothing on its sender and does not report a failure through the callback.
TEST_F(RussianTexts, ShortRecipientsAreSkippedWithoutASend)
{
    records::Settings s;
    Mailer mailer(s);
    int failures = 0;
    mailer.failed = [&](const QString&, const QString&) { ++failures; };
    EXPECT_FALSE(mailer.SendMail(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("a@b.")));
    EXPECT_EQ(mailer.sender().Pending(), 0);
    EXPECT_EQ(failures, 0);
}
