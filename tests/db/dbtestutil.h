#pragma once
// Helpers of the database tests: the ordered dialog recorder, a text table
// with recognisable lines, and the test server's connection details.
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"

#include <QCoreApplication>
#include <QStringList>

#include <optional>

namespace kirvo::db::test {

// Records notices and questions in the order they come.
class OrderedDialogs : public Dialogs {
public:
    explicit OrderedDialogs(bool answer = true) : answer(answer) {}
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
    NumberedTexts() : saved_(CurrentTextTable())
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

inline const QStringList kLostServerEvents = {QStringLiteral("msg:text 335"),
                                              QStringLiteral("ask:text 333")};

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

} // namespace kirvo::db::test
