/*
 * Provides the pieces the SMTP tests share: certificate generation through openssl, a helper that
 * finds a loopback port nobody listens on, a wrapper that runs the Python SMTP script as a child
 * process, and a short event-loop runner. SharedPki::Get makes the certificates once per program
 * with MakeTestPki, which calls RunTool for every openssl step. SmtpTestServer::Launch starts the
 * script and reads its first stdout line to learn the port; afterwards Message, RawMessage and
 * Count read the numbered files the script writes into the output folder. Stop, also run by the
 * destructor, ends the process.
 */
#pragma once
// A real SMTP server over implicit TLS for tests (scripts/smtp-test-server
// run by /usr/bin/python3 with aiosmtpd), and the certificates it needs,
// made with the openssl command. A missing tool fails the test.
#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testutil.h"

namespace kirvo::test {

// The certificates of one test run, all PEM files in `dir`.
struct TestPki {
    QString dir;
    QString caCert;                // the CA the station trusts (kirvo.ini)
    QString serverCert, serverKey; // for 127.0.0.1, signed by that CA
    QString otherCaCert;
    QString foreignCert, foreignKey;     // for 127.0.0.1, signed by another CA
    QString wrongNameCert, wrongNameKey; // signed by the CA, for another name
};

// Runs one program in dir, waiting up to 10 s for it to start and up to 60 s for it to end; stdout
// and stderr are merged so the failure text holds both. A crash or non-zero exit puts the full
// command line and that output into *error.
inline bool RunTool(const QString& program, const QStringList& args, const QString& dir, QString* error)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        *error = program + QStringLiteral(" could not be started: ") + p.errorString();
        return false;
    }
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(" failed: ")
            + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

// Makes the CA, a second CA and three server certificates in `dir`.
inline bool MakeTestPki(const QString& dir, TestPki* pki, QString* error)
{
    // A fixed path: if openssl is absent there, the first RunTool fails and the tests stop with
    // its message.
    const QString ssl = QStringLiteral("/usr/bin/openssl");
    QDir d(dir);
    auto path = [&](const char* n) { return d.filePath(QString::fromLatin1(n)); };
    auto writeFile = [&](const char* n, const QByteArray& text) {
        QFile f(path(n));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    // Every key is a P-256 EC key written without a passphrase (-nodes), so the server can load it
    // unattended.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Self-signed CA valid for 3 days, writing <name>.key and <name>.pem; CA:TRUE and keyCertSign
    // let it sign the server certificates.
    auto makeCa = [&](const char* name, const char* cn) {
        return RunTool(ssl,
                       QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                           + QStringList{QStringLiteral("-keyout"), QString::fromLatin1(name) + QStringLiteral(".key"),
                                         QStringLiteral("-out"), QString::fromLatin1(name) + QStringLiteral(".pem"),
                                         QStringLiteral("-days"), QStringLiteral("3"), QStringLiteral("-subj"),
                                         QStringLiteral("/CN=") + QString::fromLatin1(cn), QStringLiteral("-addext"),
                                         QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                         QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                       dir, error);
    };
    // Two steps: a request <name>.csr with a new key, then <name>.pem signed by <ca>.pem and
    // <ca>.key with the extensions in ext; -CAcreateserial makes the CA's serial file on first
    // use. Every server certificate has the same CN, so the certificates differ in the names they
    // cover only through subjectAltName.
    auto makeServer = [&](const char* name, const char* ca, const char* ext) {
        const QString n = QString::fromLatin1(name);
        return RunTool(ssl,
                       QStringList{QStringLiteral("req")} + ec
                           + QStringList{QStringLiteral("-keyout"), n + QStringLiteral(".key"), QStringLiteral("-out"),
                                         n + QStringLiteral(".csr"), QStringLiteral("-subj"),
                                         QStringLiteral("/CN=kirvo test server")},
                       dir, error)
            && RunTool(ssl,
                       {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        n + QStringLiteral(".csr"), QStringLiteral("-CA"),
                        QString::fromLatin1(ca) + QStringLiteral(".pem"), QStringLiteral("-CAkey"),
                        QString::fromLatin1(ca) + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                        QStringLiteral("-out"), n + QStringLiteral(".pem"), QStringLiteral("-days"),
                        QStringLiteral("3"), QStringLiteral("-extfile"), QString::fromLatin1(ext)},
                       dir, error);
    };
    const QByteArray common = "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                              "extendedKeyUsage=serverAuth\nsubjectKeyIdentifier=hash\n"
                              "authorityKeyIdentifier=keyid\n";
    if (!writeFile("local.ext", common + "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
        || !writeFile("other.ext", common + "subjectAltName=DNS:mail.example.test\n")) {
        *error = QStringLiteral("cannot write the certificate extensions in ") + dir;
        return false;
    }
    // Both CAs must exist before any server certificate is signed. The || chain stops at the first
    // failure, with *error already set by RunTool, and leaves *pki untouched.
    if (!makeCa("ca", "Kirvo Test CA") || !makeCa("otherca", "Some Other CA")
        || !makeServer("server", "ca", "local.ext") || !makeServer("foreign", "otherca", "local.ext")
        || !makeServer("wrongname", "ca", "other.ext"))
        return false;
    pki->dir = dir;
    pki->caCert = path("ca.pem");
    pki->otherCaCert = path("otherca.pem");
    pki->serverCert = path("server.pem");
    pki->serverKey = path("server.key");
    pki->foreignCert = path("foreign.pem");
    pki->foreignKey = path("foreign.key");
    pki->wrongNameCert = path("wrongname.pem");
    pki->wrongNameKey = path("wrongname.key");
    return true;
}

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
inline quint16 ClosedPort()
{
    // Binding to port 0 on loopback makes the kernel choose a free port; getsockname reads which
    // one.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    quint16 p = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        p = ntohs(a.sin_port);
    // The socket is closed without ever calling listen(), so connections to the port are refused;
    // on any failure the result is 0.
    if (fd >= 0)
        ::close(fd);
    return p;
}

class SmtpTestServer {
public:
    SmtpTestServer() = default;
    // Not copyable: each object owns the running server process, which the destructor stops.
    SmtpTestServer(const SmtpTestServer&) = delete;
    ~SmtpTestServer() { Stop(); }

    // The TLS server with `cert`/`key`; messages go to `outDir`.
    bool Start(const QString& cert, const QString& key, const QString& outDir, const QString& user,
               const QString& password, QString* error)
    {
        // Records the output folder that Message, RawMessage and Count read; the script receives
        // the same folder and the only login it accepts.
        out_ = outDir;
        return Launch({QStringLiteral("--cert"), cert, QStringLiteral("--key"), key, QStringLiteral("--out"), outDir,
                       QStringLiteral("--user"), user, QStringLiteral("--password"), password},
                      error);
    }
    // A server that accepts connections and never answers.
    bool StartSilent(QString* error) { return Launch({QStringLiteral("--silent")}, error); }

    quint16 port() const { return port_; }

    void Stop()
    {
        // terminate asks the process to exit; after 5 s without exit it is killed and waited for
        // once more.
        if (p_.state() != QProcess::NotRunning) {
            p_.terminate();
            if (!p_.waitForFinished(5000)) {
                p_.kill();
                p_.waitForFinished(5000);
            }
        }
    }

    // The n-th message taken (from 1), as the server decoded it; empty when
    // it has not arrived.
    QJsonObject Message(int n) const
    {
        // Message n lives in n.json; a missing file or text that is not a JSON object yields an
        // empty object.
        QFile f(QDir(out_).filePath(QString::number(n) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QByteArray RawMessage(int n) const
    {
        QFile f(QDir(out_).filePath(QString::number(n) + QStringLiteral(".eml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts the .json files, so a message counts only once its decoded form has been written.
    int Count() const { return int(QDir(out_).entryList({QStringLiteral("*.json")}, QDir::Files).size()); }

private:
    bool Launch(const QStringList& args, QString* error)
    {
        // KIRVO_TEST_DATA is <source>/tests/data (the folder need not exist).
        const QString script = QDir::cleanPath(QStringLiteral(KIRVO_TEST_DATA "/../../scripts/smtp-test-server"));
        // Stdout is kept apart from stderr so the first stdout line can be parsed alone; stderr is
        // only added to the error text.
        p_.setProcessChannelMode(QProcess::SeparateChannels);
        p_.start(QStringLiteral("/usr/bin/python3"), QStringList{script, QStringLiteral("--watch-stdin")} + args);
        if (!p_.waitForStarted(10000)) {
            *error = QStringLiteral("/usr/bin/python3 could not be started: ") + p_.errorString();
            return false;
        }
        QByteArray line;
        // Polls in 10 ms steps for up to 20 s until a full line has arrived or the process has
        // exited; either way the line must begin with "PORT ".
        if (!WaitUntil(
                [&] {
                    p_.waitForReadyRead(10);
                    line += p_.readAllStandardOutput();
                    return line.contains('\n') || p_.state() == QProcess::NotRunning;
                },
                20000)
            || !line.startsWith("PORT ")) {
            *error = QStringLiteral("the SMTP test server did not start: ")
                + QString::fromLocal8Bit(line + p_.readAllStandardError());
            return false;
        }
        // For "PORT 40123\n", mid(5) leaves "40123\n" and trimmed gives 40123; text that is not a
        // number gives 0, which counts as failure.
        port_ = quint16(line.mid(5).trimmed().toUInt());
        return port_ != 0;
    }

    QProcess p_;
    QString out_;
    quint16 port_ = 0;
};

// The certificates of one test program: made once, at first use, in a
// folder removed when the program ends.
class SharedPki {
public:
    static const SharedPki& Get()
    {
        // A function-local static: built at the first Get, only once even if called from several
        // threads, and destroyed at program exit, when its QTemporaryDir deletes the files.
        static const SharedPki pki;
        return pki;
    }
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    const TestPki& operator*() const { return pki_; }
    const TestPki* operator->() const { return &pki_; }

private:
    // Members are built before this body, so dir_ already exists; ok_ stays false and error_ holds
    // the reason if any step fails.
    SharedPki() { ok_ = MakeTestPki(dir_.path(), &pki_, &error_); }
    QTemporaryDir dir_;
    TestPki pki_;
    QString error_;
    bool ok_ = false;
};

// Runs the event loop for `ms` milliseconds.
inline void RunLoop(int ms)
{
    QEventLoop loop;
    // The single-shot timer is tied to loop, so it quits exactly this loop after ms milliseconds,
    // while pending events, timers and sockets are served meanwhile.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace kirvo::test
