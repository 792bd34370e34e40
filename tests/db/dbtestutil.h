#pragma once
// Helpers of the database tests: the ordered dialog recorder, a text table
// with recognisable lines, and the test server's connection details.
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace kirvo::db::test {

// Records notices and questions in the order they come.
class OrderedDialogs : public Dialogs {
public:
    explicit OrderedDialogs(bool answer = true)
        : answer(answer)
    {
    }
    void ShowMsg(const QString& text) override { events.append(QStringLiteral("msg:") + text); }
    bool AskYesNo(const QString& text) override
    {
        events.append(QStringLiteral("ask:") + text);
        return answer;
    }
    bool answer;
    QStringList events;
};

// A text table whose line n reads "text n", installed for one test.
class NumberedTexts {
public:
    NumberedTexts()
        : saved_(CurrentTextTable())
    {
        QStringList lines;
        for (int i = 0; i < 1500; ++i)
            lines.append(QStringLiteral("text %1").arg(i));
        SetCurrentTextTable(lines);
    }
    ~NumberedTexts() { SetCurrentTextTable(saved_); }

private:
    QStringList saved_;
};

inline const QStringList kLostServerEvents = {QStringLiteral("msg:text 335"), QStringLiteral("ask:text 333")};

// The test server from scripts/firebird-test-server (KIRVO_TEST_FB_*);
// nullopt when the variables are absent.
struct FbEnv {
    QString host;
    int port = 3050;
    QString db;
    QString user;
    QString password;
};

inline std::optional<FbEnv> ReadFbEnv()
{
    if (qEnvironmentVariableIsEmpty("KIRVO_TEST_FB_HOST") || qEnvironmentVariableIsEmpty("KIRVO_TEST_FB_DB"))
        return std::nullopt;
    FbEnv e;
    e.host = qEnvironmentVariable("KIRVO_TEST_FB_HOST");
    e.port = qEnvironmentVariable("KIRVO_TEST_FB_PORT", QStringLiteral("3050")).toInt();
    e.db = qEnvironmentVariable("KIRVO_TEST_FB_DB");
    e.user = qEnvironmentVariable("KIRVO_TEST_FB_USER", QStringLiteral("SYSDBA"));
    e.password = qEnvironmentVariable("KIRVO_TEST_FB_PASSWORD", QStringLiteral("masterkey"));
    return e;
}

// A number no other test process uses at the same time (rows of the shared
// test database are told apart by it).
inline int UniqueNumber()
{
    static int n = 0;
    return int(QCoreApplication::applicationPid() % 100000) * 1000 + 100 + ++n;
}

// A port on the loopback address where nothing listens.
inline constexpr int kDeadPort = 1;

// A loopback port that was free a moment ago (the system picks it).
inline int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A Firebird server of the test's own, started with
// scripts/firebird-test-server in a folder of its own (whose name holds a
// blank and an apostrophe), so stopping it disturbs no other test.
class PrivateServer {
public:
    ~PrivateServer() { Stop(); }

    // Starts the server; false with `error` set when it does not come up.
    bool Start(QString* error)
    {
        if (!parent_.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        dir_ = QDir(parent_.path()).filePath(QStringLiteral("server o'hara"));
        const int port = FreeLoopbackPort();
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KIRVO_TEST_FB_PORT"), QString::number(port));
        e.insert(QStringLiteral("KIRVO_TEST_FB_PASSWORD"), QStringLiteral("pa'ss\"word"));
        p.setProcessEnvironment(e);
        p.start(QStringLiteral("bash"), {Script(), QStringLiteral("start"), dir_});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *error = QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        started_ = true;
        env.host = QStringLiteral("127.0.0.1");
        env.port = port;
        env.db = QDir(dir_).filePath(QStringLiteral("kirvo.fdb"));
        env.user = QStringLiteral("SYSDBA");
        env.password = QStringLiteral("pa'ss\"word");
        return true;
    }

    // Stops the server process and removes its folder.
    void Stop()
    {
        if (!started_)
            return;
        started_ = false;
        QProcess p;
        p.start(QStringLiteral("bash"), {Script(), QStringLiteral("stop"), dir_});
        p.waitForFinished(60000);
    }

    FbEnv env;

private:
    static QString Script()
    {
        // KIRVO_TEST_DATA is the tests/data folder of the source tree.
        return QDir(QStringLiteral(KIRVO_TEST_DATA "/../.."))
            .absoluteFilePath(QStringLiteral("scripts/firebird-test-server"));
    }

    QTemporaryDir parent_;
    QString dir_;
    bool started_ = false;
};

// The note of entry `i` of a station of the two-stations test: a name
// with quotes, so the bound statements are tried too.
inline QString StationNote(const QString& tag, int i)
{
    return QStringLiteral("%1 O'Brien \"%2\"").arg(tag).arg(i);
}

} // namespace kirvo::db::test
