#pragma once
// What the driver tests share: a driver object that records every call in
// order and can refuse at a chosen call, the Russian texts, and hooks that
// keep what the operator was shown and what was logged.
#include "drivers/driverobject.h"
#include "drivers/fiscal.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "testutil.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <ostream>
#include <vector>

// Failure output shows texts as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kirvo::test {

// Records "Name := value", "Method()", "ResultCode?", "ResultDescription?"
// and "Name?" in order. The call numbered `failAt` among the calls that
// answer a code (methods, and the sets of the properties in codedSets)
// answers `failCode`; so does every ResultCode read after it.
class RecordingObject : public drivers::DriverObject {
public:
    QStringList calls;
    int failAt = -1;
    int failCode = -3;
    QString failDescription = QStringLiteral("Нет бумаги");
    QSet<QString> codedSets{QStringLiteral("DeviceEnabled")};
    std::map<QString, QString> values; // what property reads answer
    QSet<QString> unknown;             // names that throw DriverFailure
    int codedCalls = 0;                // how many code-answering calls came

    void SetProperty(const QString& name, const QString& value) override
    {
        Known(name);
        calls << name + QStringLiteral(" := ") + value;
        if (codedSets.contains(name))
            Coded();
    }
    QString GetProperty(const QString& name) override
    {
        Known(name);
        calls << name + QLatin1Char('?');
        const auto it = values.find(name);
        return it == values.end() ? QString() : it->second;
    }
    int Call(const QString& method) override
    {
        Known(method);
        calls << method + QStringLiteral("()");
        return Coded();
    }
    int ResultCode() override
    {
        calls << QStringLiteral("ResultCode?");
        return code_;
    }
    QString ResultDescription() override
    {
        calls << QStringLiteral("ResultDescription?");
        return code_ ? failDescription : QStringLiteral("Ошибок нет");
    }

private:
    void Known(const QString& name)
    {
        if (unknown.contains(name))
            throw drivers::DriverFailure(QStringLiteral("unknown name ") + name);
    }
    int Coded()
    {
        code_ = codedCalls++ == failAt ? failCode : 0;
        return code_;
    }
    int code_ = 0;
};

struct LoggedAction {
    int action, table, id;
    QString note;
    bool operator==(const LoggedAction& o) const
    {
        return action == o.action && table == o.table && id == o.id && note == o.note;
    }
};

// The operator's messages and the action log of one test.
struct Seen {
    QStringList warnings, messages, notices;
    std::vector<LoggedAction> log;

    drivers::DriverHooks Hooks()
    {
        drivers::DriverHooks h;
        h.showWarning = [this](const QString& t) { warnings << t; };
        h.showMessage = [this](const QString& t) { messages << t; };
        h.logAction = [this](int a, int t, int id, const QString& n) { log.push_back({a, t, id, n}); };
        h.notice = [this](const QString& t) { notices << t; };
        return h;
    }
};

inline void UseRussian()
{
    SetCurrentTextTable(BuiltInTable(0));
    money::MoneyOptions o;
    o.RoundingMode = 1;
    o.DecimalSeparator = QLatin1Char(',');
    o.Check_Kol_SchetB = true;
    o.SpinEdit_Kol_Schet = 6;
    money::SetMoneyOptions(o);
}

} // namespace kirvo::test
