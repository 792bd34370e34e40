// SendMail through a real SMTP server over implicit TLS, with certificates
// made for the test and the CA named in kirvo.ini.
#include "app/appconfig.h"
#include "i18n/texts.h"
#include "net/mail.h"
#include "net/smtpserver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>

using namespace kirvo;
using namespace kirvo::net;
using kirvo::test::SmtpTestServer;
using kirvo::test::WaitUntil;

namespace {

// Drives the mail sender end to end against the SMTP test server: each test fills settings_ with a
// login, password, sender and host, starts a server on a fresh port, builds a Mailer from those
// settings, and checks both the SendResult given to its callback and what the server stored.
// SendAndWait runs a private event loop until the callback fires, while a LoopWatch times how long
// that loop stood still. Certificates come from SharedPki, made once per program, and each fixture
// gets its own temporary data folder for the ini file, the spreadsheet and the received messages.
// Failure notices are compared in built-in text table 0, which TearDown replaces with the saved
// table.
const QString kUser = QStringLiteral("club-mailer");
// The server is started with this same pair, so authentication succeeds unless a row of the
// failure test swaps in another password; several checks also search for this text to prove it
// never leaks.
const QString kPassword = QStringLiteral("Pa55-word!");

// Measures the event loop while a send runs: a timer asks to tick every
// millisecond; the longest gap between ticks is the longest stall.
class LoopWatch {
public:
    LoopWatch()
    {
        // A precise 1 ms timer: on an idle loop the ticks land about a millisecond apart, so any
        // larger gap is time the loop spent elsewhere.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            // last_ starts at -1, so the first tick only sets the reference point and no gap is
            // measured from construction.
            if (last_ >= 0) {
                if (now - last_ > longestNs_) {
                    longestNs_ = now - last_;
                    // The stall is dated by the tick before it: for ticks at 5 ms and 32 ms the
                    // gap is 27 ms, longestAtNs_ becomes 5 ms, and since 27 ms is above 20 ms
                    // over20_ also grows.
                    longestAtNs_ = last_;
                }
                if (now - last_ > 20'000'000)
                    ++over20_;
            }
            last_ = now;
            ++ticks_;
        });
        // The clock starts just before the timer, so all times count from the start of the watch;
        // ticks arrive only while some event loop is running.
        clock_.start();
        timer_.start();
    }
    int ticks() const { return ticks_; }
    double longestMs() const { return longestNs_ / 1e6; }
    int over20ms() const { return over20_; }
    // When the longest stall began, in ms from the start of the watch.
    double longestAtMs() const { return longestAtNs_ / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longestNs_ = 0;
    qint64 longestAtNs_ = 0;
    int ticks_ = 0;
    int over20_ = 0;
};

using kirvo::test::RunLoop;

class SmtpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the certificates; if making them failed, openssl's message is shown and
        // the test stops here.
        ASSERT_TRUE(pki_.ok()) << pki_.error().toStdString();
        // The current table is saved for TearDown and replaced by built-in table 0, so the failure
        // notice compared in the failure test is always in that table's words.
        saved_ = CurrentTextTable();
        SetCurrentTextTable(BuiltInTable(0));
        ASSERT_TRUE(data_.isValid());
        // The test server writes each received message into this folder as a numbered .json and
        // .eml pair.
        QDir(data_.path()).mkpath(QStringLiteral("received"));
        // The login and password match what StartServer hands to the server; the sender address
        // and display name are what the first test expects back as from_address and from_name.
        settings_.Edit_PNLogin = kUser;
        settings_.PasswordEdit_PNParol = kPassword;
        settings_.Edit_PNEmail = QStringLiteral("club@arena.test");
        settings_.Edit_PNHost = QStringLiteral("127.0.0.1");
        settings_.Edit_Name_Zavd = QStringLiteral("VR Клуб «Арена»");
    }
    void TearDown() override { SetCurrentTextTable(saved_); }

    QString Received() const { return QDir(data_.path()).filePath(QStringLiteral("received")); }

    // The station's kirvo.ini names the test CA, as an owner would.
    QString TrustStoreFromIni(const QString& caFile)
    {
        {
            // The inner scope destroys the QSettings, which writes the file, before LoadAppConfig
            // reads it back from the same data folder.
            QSettings ini(app::AppConfigPath(data_.path()), QSettings::IniFormat);
            ini.setValue(QStringLiteral("mail/tls_trust_store"), caFile);
        }
        const app::AppConfig c = app::LoadAppConfig(data_.path());
        // The Mailer thus gets the trust store through the same config loading that reads the ini,
        // not a path set directly.
        return TrustStorePath(data_.path(), c.TlsTrustStore);
    }

    void StartServer(SmtpTestServer& server, const QString& cert, const QString& key)
    {
        QString error;
        // The server accepts only kUser with kPassword and writes into Received().
        ASSERT_TRUE(server.Start(cert, key, Received(), kUser, kPassword, &error)) << error.toStdString();
        // The port is chosen by the server process; tests call this before building the Mailer
        // from settings_, so the Mailer is built with that port.
        settings_.SpinEdit_PNPort = server.port();
    }

    struct Outcome {
        bool returned = false;
        // Set when the callback had already run before SendMail returned; every test here expects
        // false, since results must come back through the event loop.
        bool doneBeforeReturn = false;
        std::optional<SendResult> result;
        QStringList failures; // "subject|reason"
        // ticks and longestStallMs come from the LoopWatch that spans both the SendMail call and
        // the loop.
        int ticks = 0;
        double longestStallMs = 0;
    };

    // Sends one mail and runs the event loop until its result is back.
    Outcome SendAndWait(Mailer& mailer, const QString& subject, const QString& to,
                        const QList<MailAttachment>& attachments = {}, int waitMs = 30000)
    {
        Outcome o;
        // Each failure the mailer reports is appended to this call's Outcome, so the failure test
        // can require exactly one per send.
        mailer.failed = [&](const QString& s, const QString& reason) { o.failures.append(s + u'|' + reason); };
        QEventLoop loop;
        // The timeout ends the loop even when no result ever comes; callers then find result empty
        // and fail with their own message.
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        // Built before SendMail, so a stall inside the call itself is measured as well.
        LoopWatch watch;
        o.returned = mailer.SendMail(subject, subject, to, attachments, [&](const SendResult& r) {
            o.result = r;
            loop.quit();
        });
        // When the callback ran synchronously its loop.quit() came before exec() and would not end
        // it, so exec is skipped instead of waiting out the full timeout.
        o.doneBeforeReturn = o.result.has_value();
        if (!o.doneBeforeReturn)
            loop.exec();
        o.ticks = watch.ticks();
        o.longestStallMs = watch.longestMs();
        return o;
    }

    const kirvo::test::SharedPki& pki_ = kirvo::test::SharedPki::Get();
    QTemporaryDir data_;
    records::Settings settings_;
    QStringList saved_;
};

} // namespace

TEST_F(SmtpTest, MessageArrivesAsTheRecipientReadsIt)
{
    SmtpTestServer server;
    StartServer(server, pki_->serverCert, pki_->serverKey);
    Mailer mailer(settings_);
    mailer.trustStore = TrustStoreFromIni(pki_->caCert);

    // 70000 bytes, more than 64 KiB, cycling through i*7 mod 256; because 7 is odd, every byte
    // value from 0 to 255 appears, so any text or line-ending conversion of the attachment would
    // show.
    QByteArray sheet;
    for (int i = 0; i < 70000; ++i)
        sheet += char(i * 7 % 256);
    // A Cyrillic file name with a space, which must come back intact as the attachment's filename.
    const QString sheetPath = QDir(data_.path()).filePath(QStringLiteral("Закрытие кассы.xls"));
    {
        QFile f(sheetPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sheet);
    }
    MailAttachment fromFile;
    fromFile.path = sheetPath;
    // A line holding only a dot, plus a mix of CRLF and bare LF: in SMTP a lone dot line ends the
    // message data, so this checks the content crosses the transfer byte for byte.
    MailAttachment inMemory{QStringLiteral("notes.txt"), QByteArray("line 1\r\n.\r\nline 3\n"), {}, {}};

    const QString subject = QStringLiteral("Запущена Игра - Гонки «Ночь»");
    // Two recipients in one field, the second with a display name; the server must see exactly two
    // bare addresses. The subject also serves as the body.
    const Outcome o = SendAndWait(mailer, subject, QStringLiteral("owner@arena.test, Second <boss@arena.test>"),
                                  {fromFile, inMemory});
    ASSERT_TRUE(o.result.has_value()) << "no result within the wait";
    EXPECT_TRUE(o.returned);
    EXPECT_FALSE(o.doneBeforeReturn) << "the result must come back later, through the event loop";
    EXPECT_TRUE(o.result->sent) << o.result->reason.toStdString();
    EXPECT_TRUE(o.result->connected);
    EXPECT_TRUE(o.failures.isEmpty()) << o.failures.join(u'\n').toStdString();

    // The stored file can appear after the result has come back, so the count is polled for up to
    // 5 s.
    ASSERT_TRUE(WaitUntil([&] { return server.Count() == 1; }, 5000));
    const QJsonObject m = server.Message(1);
    EXPECT_EQ(m[u"from_name"].toString(), settings_.Edit_Name_Zavd);
    EXPECT_EQ(m[u"from_address"].toString(), QStringLiteral("club@arena.test"));
    EXPECT_EQ(m[u"subject"].toString(), subject);
    EXPECT_EQ(m[u"rcpt_tos"].toArray(),
              QJsonArray({QStringLiteral("owner@arena.test"), QStringLiteral("boss@arena.test")}));
    EXPECT_EQ(m[u"auth_mechanism"].toString(), QStringLiteral("LOGIN"));
    EXPECT_EQ(m[u"auth_login"].toString(), kUser);
    EXPECT_EQ(m[u"content_type"].toString(), QStringLiteral("multipart/mixed"));
    EXPECT_EQ(m[u"html_charset"].toString().toLower(), QStringLiteral("utf-8"));
    const QString html = m[u"html"].toString();
    // The body passed to SendMail is the subject, so the HTML begins with it and the fixed closing
    // line follows.
    EXPECT_TRUE(html.startsWith(subject)) << html.toStdString();
    EXPECT_TRUE(html.endsWith(QStringLiteral("Рассылка создана и отправлена автоматически. Отвечать не нужно. <br>")))
        << html.toStdString();
    const QJsonArray att = m[u"attachments"].toArray();
    ASSERT_EQ(att.size(), 2);
    EXPECT_EQ(att[0][u"filename"].toString(), QStringLiteral("Закрытие кассы.xls"));
    EXPECT_EQ(att[0][u"content_type"].toString(), QStringLiteral("application/vnd.ms-excel"));
    // The first attachment is decoded from base64 and must equal the generated bytes exactly.
    EXPECT_TRUE(QByteArray::fromBase64(att[0][u"data"].toString().toLatin1()) == sheet) << "the spreadsheet changed";
    EXPECT_EQ(QByteArray::fromBase64(att[1][u"data"].toString().toLatin1()), inMemory.data);
    // The raw .eml is searched for the password's UTF-8 bytes, so a leak anywhere in the stored
    // message fails the test.
    EXPECT_FALSE(server.RawMessage(1).contains(kPassword.toUtf8()));
}

TEST_F(SmtpTest, MessagesGoOutInTheOrderTheyWereAsked)
{
    SmtpTestServer server;
    StartServer(server, pki_->serverCert, pki_->serverKey);
    Mailer mailer(settings_);
    mailer.trustStore = TrustStoreFromIni(pki_->caCert);
    // Filled by the callbacks in the order they run; a failed send is marked but still counted, so
    // the wait below ends either way.
    QStringList done;
    for (int i = 1; i <= 4; ++i) {
        const QString subject = QStringLiteral("Письмо %1").arg(i);
        ASSERT_TRUE(mailer.SendMail(subject, subject, QStringLiteral("owner@arena.test"), {},
                                    [&done, subject](const SendResult& r) {
                                        done.append(subject + (r.sent ? QString() : QStringLiteral(" failed")));
                                    }));
    }
    // Pending() is 4 right after the four calls, so none of them finished inside SendMail.
    EXPECT_EQ(mailer.sender().Pending(), 4);
    ASSERT_TRUE(WaitUntil([&] { return done.size() == 4; }, 30000));
    EXPECT_EQ(done,
              QStringList({QStringLiteral("Письмо 1"), QStringLiteral("Письмо 2"), QStringLiteral("Письмо 3"),
                           QStringLiteral("Письмо 4")}));
    ASSERT_TRUE(WaitUntil([&] { return server.Count() == 4; }, 5000));
    // The server numbers its files in arrival order, so message i must carry subject i.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(server.Message(i)[u"subject"].toString(), QStringLiteral("Письмо %1").arg(i));
    EXPECT_EQ(mailer.sender().Pending(), 0);
}

// Every way a send fails: the caller gets a failed result and the program's
// message, the password appears nowhere, and the event loop ran throughout.
TEST_F(SmtpTest, FailuresAreReportedAndTheEventLoopKeepsRunning)
{
    enum Server { Good, Foreign, WrongName, Silent, Closed };
    struct Row {
        const char* what;
        Server server;
        const char* password;
        bool trustTestCa; // kirvo.ini names the test CA
        bool connected;   // the TLS connection came up
    } rows[] = {
        {"wrong password", Good, "wrong", true, true},
        {"closed port", Closed, nullptr, true, false},
        {"certificate signed by another CA", Foreign, nullptr, true, false},
        {"certificate for another name", WrongName, nullptr, true, false},
        {"private CA not named: the system store refuses it", Good, nullptr, false, false},
        {"server accepts and never answers", Silent, nullptr, true, false},
    };
    // Each row gets its own server and Mailer; settings_ is shared, so the port and password are
    // set again for every row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SmtpTestServer server;
        QString error;
        switch (r.server) {
        case Good: StartServer(server, pki_->serverCert, pki_->serverKey); break;
        case Foreign: StartServer(server, pki_->foreignCert, pki_->foreignKey); break;
        case WrongName: StartServer(server, pki_->wrongNameCert, pki_->wrongNameKey); break;
        case Silent:
            ASSERT_TRUE(server.StartSilent(&error)) << error.toStdString();
            settings_.SpinEdit_PNPort = server.port();
            break;
        // Nothing listens on this port, so the connection is refused.
        case Closed: settings_.SpinEdit_PNPort = kirvo::test::ClosedPort(); break;
        }
        // A null password keeps kPassword; the wrong-password row sends one the server rejects
        // after TLS is up, which is why only that row expects connected.
        settings_.PasswordEdit_PNParol = r.password ? QString::fromLatin1(r.password) : kPassword;
        Mailer mailer(settings_);
        // An empty trust store leaves only the system store, which does not know the test CA.
        mailer.trustStore = r.trustTestCa ? TrustStoreFromIni(pki_->caCert) : QString();
        // Short limits keep the test quick; the station's are 15 s and 60 s.
        mailer.sender().setLimits(SendLimits{2000, 4000});

        const QString subject = QStringLiteral("Вход в программу");
        const Outcome o = SendAndWait(mailer, subject, QStringLiteral("owner@arena.test"));
        // With limits of 2 s and 4 s, every row, the silent server included, must end well inside
        // SendAndWait's 30 s wait.
        ASSERT_TRUE(o.result.has_value()) << "no result: the limits did not end the send";
        EXPECT_TRUE(o.returned);
        EXPECT_FALSE(o.doneBeforeReturn);
        EXPECT_FALSE(o.result->sent);
        EXPECT_EQ(o.result->connected, r.connected) << o.result->reason.toStdString();
        ASSERT_EQ(o.failures.size(), 1);
        EXPECT_TRUE(o.failures[0].startsWith(subject + u'|'));
        EXPECT_FALSE(o.result->reason.isEmpty());
        EXPECT_FALSE(o.result->reason.contains(kPassword)) << o.result->reason.toStdString();
        // The notice built from the reason is compared in text table 0, set up in SetUp.
        EXPECT_TRUE(MailFailureNotice(o.result->reason)
                        .startsWith(QStringLiteral("Отсутствует выход в интернет или не верны почтовые настройки")));
        // Only the silent server holds the send until a limit ends it, long enough for a free
        // loop's 1 ms timer to tick well over 100 times.
        if (r.server == Silent)
            EXPECT_GT(o.ticks, 100) << "the event loop stood still while the mail was sent";
        // No row may leave a stored message on the server.
        EXPECT_EQ(server.Count(), 0);
        std::cout << "  [" << r.what << "] " << o.result->reason.toStdString() << "; longest UI stall "
                  << o.longestStallMs << " ms\n";
    }
}

// The figure for the station: the longest stall of the event loop while a
// mail goes to a server that never answers (with the station's limits, for
// six seconds of it), beside the same loop with no mail at all on the same
// machine. Reported, not asserted; run it with
//   build/tests/test_net --gtest_also_run_disabled_tests --gtest_filter='*MeasureLongestUiStall*'
TEST_F(SmtpTest, DISABLED_MeasureLongestUiStallWhileTheServerNeverAnswers)
{
    SmtpTestServer server;
    QString error;
    ASSERT_TRUE(server.StartSilent(&error)) << error.toStdString();
    settings_.SpinEdit_PNPort = server.port();
    // No setLimits call here, so the Mailer keeps its own limits.
    auto mailer = std::make_unique<Mailer>(settings_);

    double idleMs = 0;
    int idleOver = 0;
    {
        // Baseline: the same watch on an idle loop for 6 s, so the stall during the send can be
        // set beside the machine's own noise.
        LoopWatch idle;
        RunLoop(6000);
        idleMs = idle.longestMs();
        idleOver = idle.over20ms();
    }

    bool finished = false;
    LoopWatch watch;
    QElapsedTimer call;
    call.start();
    ASSERT_TRUE(mailer->SendMail(QStringLiteral("Вход в программу"), QStringLiteral("Вход в программу"),
                                 QStringLiteral("owner@arena.test"), {}, [&](const SendResult&) { finished = true; }));
    // Time spent inside SendMail itself, before the event loop runs again.
    const double callMs = call.nsecsElapsed() / 1e6;
    RunLoop(6000);
    EXPECT_FALSE(finished) << "the station's limits allow 15 s to connect";
    // The window closing while a send hangs: the sender ends it at once.
    QElapsedTimer close;
    close.start();
    // Destroying the Mailer while the send hangs; the time it takes shows whether destruction
    // waited for the connect limit.
    mailer.reset();
    const double closeMs = close.nsecsElapsed() / 1e6;
    EXPECT_LT(closeMs, 10000) << "closing waited for the hanging send";
    std::cout << "  SendMail call " << callMs << " ms; during the send: longest UI stall " << watch.longestMs()
              << " ms (from " << watch.longestAtMs() << " ms), " << watch.over20ms() << " gaps over 20 ms in "
              << watch.ticks() << " ticks; the same loop without mail: longest " << idleMs << " ms, " << idleOver
              << " gaps over 20 ms; closing with the send hanging " << closeMs << " ms\n";
    ::testing::Test::RecordProperty("longest_ui_stall_ms", std::to_string(watch.longestMs()));
}

// Closing the window while a send hangs must not wait for the mail limits.
TEST_F(SmtpTest, ClosingWhileASendHangsEndsIt)
{
    SmtpTestServer server;
    QString error;
    ASSERT_TRUE(server.StartSilent(&error)) << error.toStdString();
    settings_.SpinEdit_PNPort = server.port();
    auto mailer = std::make_unique<Mailer>(settings_);
    bool called = false;
    ASSERT_TRUE(mailer->SendMail(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("owner@arena.test"), {},
                                 [&](const SendResult&) { called = true; }));
    // A second mail queued behind the hanging one, so destruction meets both a running and a
    // waiting send.
    ASSERT_TRUE(mailer->SendMail(QStringLiteral("y"), QStringLiteral("y"), QStringLiteral("owner@arena.test"), {},
                                 [&](const SendResult&) { called = true; }));
    // Half a second lets the first send start connecting to the silent server.
    RunLoop(500);
    QElapsedTimer close;
    close.start();
    mailer.reset();
    EXPECT_LT(close.elapsed(), 10000) << "closing waited for the hanging send";
    // Events still queued after destruction get this time to run; neither callback may fire from
    // them.
    RunLoop(100);
    EXPECT_FALSE(called) << "a result came back after the sender was gone";
}

// A one-letter password against a closed port: the reason the operator reads
// keeps the host and the word "port" whole.
TEST_F(SmtpTest, AShortPasswordLeavesTheReasonReadable)
{
    MailServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = kirvo::test::ClosedPort();
    server.login = kUser;
    server.password = QStringLiteral("p");
    MailMessage m;
    m.fromAddress = QStringLiteral("club@arena.test");
    m.to = {QStringLiteral("owner@arena.test")};
    m.subject = QStringLiteral("x");
    // SendSmtp is called directly and returns its result synchronously, with no Mailer or event
    // loop.
    const SendResult r = SendSmtp(server, m, SendLimits{2000, 4000});
    ASSERT_FALSE(r.sent);
    EXPECT_TRUE(r.reason.contains(QStringLiteral("127.0.0.1 port %1").arg(server.port))) << r.reason.toStdString();
    EXPECT_FALSE(r.reason.contains(QStringLiteral("***"))) << r.reason.toStdString();
}
