#pragma once
// A station for the cash desk tests: a data folder of its own, a text table
// whose line n reads "text n", scripted dialogs and hooks that record what
// the cash desk asked for.
#include "app/access.h"
#include "app/station.h"
#include "cashdesk/cashbook.h"
#include "cashdesk/dayclosing.h"
#include "db/dbtestutil.h"
#include "i18n/dialogs.h"
#include "money/amounts.h"
#include "records/history.h"
#include "records/settings.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>

namespace kirvo::cashdesk::test {

// Answers the questions from a list (Yes when it runs out) and records
// every notice and question in order.
class ScriptedDialogs : public Dialogs {
public:
    void ShowMsg(const QString& text) override { events.append(QStringLiteral("msg:") + text); }
    bool AskYesNo(const QString& text) override
    {
        events.append(QStringLiteral("ask:") + text);
        if (onAsk)
            onAsk();
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList messages() const
    {
        QStringList m;
        for (const QString& e : events)
            if (e.startsWith(QStringLiteral("msg:")))
                m.append(e.mid(4));
        return m;
    }
    std::deque<bool> answers;
    std::function<void()> onAsk; // runs while a question is open
    QStringList events;
};

// The password dialog types `typed`.
class TypedPassword : public app::AccessPrompts {
public:
    explicit TypedPassword(QString typed)
        : typed(std::move(typed))
    {
    }
    std::optional<QString> PasswordPad() override { return typed; }
    std::optional<QString> PasswordDialog() override { return typed; }
    std::optional<QString> StaffCard() override { return typed; }
    QString typed;
};

struct LoggedEntry {
    int action = 0;
    int table = 0;
    int id = 0;
    QString note;
    QString context;
};

// 1 March 2025 12:00 as a day number, the clock of most tests.
inline constexpr double kNoon = 45717.5;

class CashStation {
public:
    CashStation()
        : CashStation(QString())
    {
    }
    explicit CashStation(const QString& folder)
    {
        st.DataFolder = folder.isEmpty() ? dir.path() : folder;
        st.dialogs = &dialogs;
        st.Settings.DbMode = 0;
        st.Settings.CheckBox_IstorZakz = 1;
        st.Settings.SpinEdit_IstorZakz = 100000;
        st.Settings.CheckBox_PokPedpr = 0;
        st.Settings.CheckBox_IspSensor = 0;
        st.Settings.CheckBox_ParolZakDen = 0;
        st.Settings.Check_IspFisReg = 0;
        st.Settings.CheckBox_ZaprZakPustKas = 0;
        st.Settings.Check_NNomChetaZK = 0;
        st.Settings.CheckBox_OtprOtchMail = 0;
        st.Settings.SpinEdit_NomCheta = 10;
        money::MoneyOptions mo;
        mo.DecimalSeparator = QLatin1Char('.');
        money::SetMoneyOptions(mo);

        hooks.dialogs = &dialogs;
        hooks.now = [this] { return clock; };
        hooks.logAction = [this](int a, int t, int id, const QString& note, const QString& ctx) {
            log.push_back({a, t, id, note, ctx});
        };
        hooks.inputText = [this](const QString& caption, const QString& prompt, const QString& initial) {
            inputs.append(caption + QLatin1Char('|') + prompt + QLatin1Char('|') + initial);
            if (typed.empty())
                return std::optional<QString>();
            std::optional<QString> t = typed.front();
            typed.pop_front();
            return t;
        };
        hooks.closingDialog = [this](ClosingForm& form) {
            proposedDays.push_back(form.proposedDay());
            for (;;) {
                if (closingInputs.empty())
                    return false;
                const auto [day, name] = closingInputs.front();
                closingInputs.pop_front();
                if (onClosingDialog)
                    onClosingDialog();
                if (form.Confirm(day, name) == ClosingForm::Verdict::Confirmed)
                    return true;
            }
        };
        hooks.fiscal.FiscalXReport = [this] { fiscal.append(QStringLiteral("X")); };
        hooks.fiscal.FiscalZReport = [this] { fiscal.append(QStringLiteral("Z")); };
        hooks.fiscal.FiscalCashIn = [this](double x) { fiscal.append(QStringLiteral("in %1").arg(x)); };
        hooks.fiscal.FiscalCashOut = [this](double x) { fiscal.append(QStringLiteral("out %1").arg(x)); };
        hooks.fiscal.printReceipt
            = [this](const records::AListOplIIgri& r) { fiscal.append(QStringLiteral("receipt %1").arg(r.StoimItg)); };
    }

    // A sale paid at `t`: list price, amount paid, cash handed over and
    // change; added to the totals as the payment does.
    records::AListOplIIgri& Sale(double t, double stoim, double paid, double cash, double change = 0,
                                 uint8_t discount = 0, const QString& game = QStringLiteral("Race"),
                                 const QString& staff = QString())
    {
        records::AListOplIIgri r;
        r.NChet = ++st.Settings.SpinEdit_NomCheta;
        r.DT_Opl = t;
        r.Stoim = stoim;
        r.Skidka = discount;
        r.SumSk = stoim - paid;
        r.StoimItg = paid;
        r.Nalich = cash;
        r.Sdacha = change;
        r.ID_Adm = staff.isEmpty() ? 0 : 7;
        r.Naim_Adm = staff;
        records::AListKIgri line;
        line.DT_Zap = t;
        line.NameIgri = game;
        line.Kol = 1;
        line.Stoim = stoim;
        r.PLKIgri.push_back(line);
        st.History.KassaSumma = money::RoundPrice(st.History.KassaSumma + paid);
        st.History.KassaNalich = money::RoundPrice(st.History.KassaNalich + cash - change);
        return st.History.appendOrder(std::move(r));
    }

    // The history as a restart reads it, with the totals rebuilt.
    records::History Reread(int32_t* number = nullptr) const
    {
        records::History h;
        int32_t n = 0;
        records::LoadHistory(st.DataFolder, cashdesk::HistoryOptionsOf(st.Settings), h, n, clock);
        cashdesk::RebuildCashTotals(h, st.Settings.DbMode);
        if (number)
            *number = n;
        return h;
    }

    bool Logged(int action) const
    {
        for (const LoggedEntry& e : log)
            if (e.action == action)
                return true;
        return false;
    }

    db::test::NumberedTexts texts;
    QTemporaryDir dir;
    app::Station st;
    ScriptedDialogs dialogs;
    CashDeskHooks hooks;
    double clock = kNoon;
    std::deque<QString> typed;                             // what the input dialog returns, in turn
    QStringList inputs;                                    // caption|prompt|initial of each input dialog
    std::deque<std::pair<int32_t, QString>> closingInputs; // day and name per OK
    std::function<void()> onClosingDialog;
    std::vector<int32_t> proposedDays;
    QStringList fiscal;
    std::vector<LoggedEntry> log;
};

} // namespace kirvo::cashdesk::test
