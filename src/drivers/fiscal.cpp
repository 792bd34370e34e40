#include "drivers/fiscal.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"

#include <vector>

namespace kirvo::drivers {

using money::FormatMoney;
using money::RoundPrice;

namespace {

constexpr int kFiscalErrorAction = 71; // "Ошибка ККМ"
constexpr int kReceiptPrintedAction = 65;
constexpr int kOrderTable = 15;
constexpr int kTextDriverMissing = 1058;
constexpr int kTextRegistrarError = 1059;

// A non-zero result code at `step`: the operation ends there.
struct Stop {
    QString step;
    int code;
};

// One printed line of the receipt's text part.
struct ReceiptLine {
    enum Kind { Header, Text, Separator };
    Kind kind;
    QString text;
};

QString Texted(int n, const QString& value)
{
    return GetTextN(n) + QStringLiteral(": ") + value;
}

// The lines before the sales: the header, who sold, the card, its holder,
// the discount, the advance and the separator.
std::vector<ReceiptLine> ReceiptHead(const records::AListOplIIgri& order, const FiscalReceiptSettings& s)
{
    std::vector<ReceiptLine> lines;
    if (!s.Edit_Name_Zavd.isEmpty())
        lines.push_back({ReceiptLine::Header, s.Edit_Name_Zavd});
    if (!s.Edit_INN_Zavd.isEmpty())
        lines.push_back({ReceiptLine::Header, GetTextN(1244) + QLatin1Char(' ') + s.Edit_INN_Zavd});
    if (!s.Edit_Adr_Zavd.isEmpty())
        lines.push_back({ReceiptLine::Header, s.Edit_Adr_Zavd});
    lines.push_back({ReceiptLine::Header,
                     GetTextN(60) + QLatin1Char(' ') + money::FormatReceiptNumber(QString::number(order.NChet))});
    if (!order.Naim_Adm.isEmpty())
        lines.push_back({ReceiptLine::Text, Texted(78, order.Naim_Adm)});
    if (!order.Kod.isEmpty())
        lines.push_back({ReceiptLine::Text, Texted(476, order.Kod)});
    if (!order.FIO.isEmpty())
        lines.push_back({ReceiptLine::Text, Texted(1144, order.FIO)});
    if (s.CheckBox_IspDK && s.CheckBox_PetDanDK && order.Kod.size() > 3 && s.CardHolderList) {
        for (const records::AListKlSkid& holder : *s.CardHolderList) {
            if (holder.Kod != order.Kod)
                continue;
            if (!holder.Adres.isEmpty())
                lines.push_back({ReceiptLine::Text, Texted(445, holder.Adres)});
            if (!holder.Tel.isEmpty())
                lines.push_back({ReceiptLine::Text, Texted(446, holder.Tel)});
            if (!holder.Email.isEmpty())
                lines.push_back({ReceiptLine::Text, QStringLiteral("E-mail: ") + holder.Email});
            break;
        }
    }
    if (order.Skidka != 0)
        lines.push_back({ReceiptLine::Text,
                         Texted(61, QString::number(order.Skidka)) + QStringLiteral("% (")
                             + FormatMoney(RoundPrice(order.Stoim * order.Skidka / 100)) + QLatin1Char(')')});
    if (order.Avans >= 0.01)
        lines.push_back({ReceiptLine::Text, Texted(1083, FormatMoney(order.Avans))});
    lines.push_back({ReceiptLine::Separator, QStringLiteral(" ")});
    return lines;
}

// The closing line framed by empty lines, when it is to be printed.
std::vector<ReceiptLine> ReceiptTail(const FiscalReceiptSettings& s)
{
    if (!s.CheckBox_PoslNadpB || s.Edit_PoslNadp.isEmpty())
        return {};
    return {{ReceiptLine::Text, QStringLiteral(" ")},
            {ReceiptLine::Header, s.Edit_PoslNadp},
            {ReceiptLine::Text, QStringLiteral(" ")}};
}

// The cash handed over and the part paid without cash; each 0 below a
// kopeck. The order's Nalich already is the cash handed over (500 for a game
// of 450): the registrar works out the change itself, so adding Sdacha again
// would book 550 as received and print 100 as change.
double CashPayment(const records::AListOplIIgri& order)
{
    return order.Nalich >= 0.01 ? RoundPrice(order.Nalich) : 0.0;
}

double CashlessPayment(const records::AListOplIIgri& order)
{
    const double rest = order.StoimItg - order.Nalich;
    return rest >= 0.01 ? RoundPrice(rest) : 0.0;
}

// The first driver: every method answers its code; the device is enabled
// before and disabled after each operation.
class AtolCalls {
public:
    explicit AtolCalls(DriverObject& o)
        : o_(o)
    {
    }

    void Check(const QString& step, int code)
    {
        if (code != 0)
            throw Stop{step, code};
    }
    void Method(const QString& name) { Check(name, o_.Call(name)); }

    void Open(int mode, const QString& password)
    {
        o_.SetBool(QStringLiteral("DeviceEnabled"), true);
        Check(QStringLiteral("DeviceEnabled"), o_.ResultCode());
        Method(QStringLiteral("GetStatus"));
        o_.SetProperty(QStringLiteral("Password"), password);
        o_.SetInt(QStringLiteral("Mode"), mode);
        Method(QStringLiteral("SetMode"));
    }
    void Close()
    {
        o_.SetBool(QStringLiteral("DeviceEnabled"), false);
        Check(QStringLiteral("DeviceEnabled"), o_.ResultCode());
    }
    void PrintLine(const ReceiptLine& line)
    {
        const bool header = line.kind == ReceiptLine::Header;
        o_.SetBool(QStringLiteral("FontBold"), header);
        o_.SetBool(QStringLiteral("FontUnderline"), false);
        o_.SetInt(QStringLiteral("Alignment"), header ? 1 : 0); // 1 centred, 0 left
        o_.SetProperty(QStringLiteral("Caption"), line.text);
        Method(QStringLiteral("AddField"));
        Method(QStringLiteral("PrintField"));
    }
    DriverObject& o() { return o_; }

private:
    DriverObject& o_;
};

// The second driver: each method is followed by a read of ResultCode.
class ShtrihCalls {
public:
    explicit ShtrihCalls(DriverObject& o)
        : o_(o)
    {
    }

    void Method(const QString& name)
    {
        o_.Call(name);
        const int code = o_.ResultCode();
        if (code != 0)
            throw Stop{name, code};
    }
    void PrintLine(const ReceiptLine& line)
    {
        o_.SetBool(QStringLiteral("UseReceiptRibbon"), true);
        o_.SetBool(QStringLiteral("UseJournalRibbon"), true);
        o_.SetProperty(QStringLiteral("StringForPrinting"), line.text);
        Method(line.kind == ReceiptLine::Separator ? QStringLiteral("PrintWideString") : QStringLiteral("PrintString"));
    }
    void ZeroTaxes()
    {
        for (int i = 1; i <= 4; ++i)
            o_.SetInt(QStringLiteral("Tax%1").arg(i), 0);
    }
    DriverObject& o() { return o_; }

private:
    DriverObject& o_;
};

} // namespace

// ---------------------------------------------------------------------------

void DriverHooks::Warn(const QString& text) const
{
    if (showWarning)
        showWarning(text);
}

void DriverHooks::Tell(const QString& text) const
{
    if (showMessage)
        showMessage(text);
}

void DriverHooks::Log(int action, int table, int id, const QString& note) const
{
    if (logAction)
        logAction(action, table, id, note);
    else
        records::LogAction(action, table, id, note);
}

FiscalReceiptSettings FiscalReceiptSettingsFrom(const records::Settings& s)
{
    FiscalReceiptSettings r;
    r.Edit_Name_Zavd = s.Edit_Name_Zavd;
    r.Edit_INN_Zavd = s.Edit_INN_Zavd;
    r.Edit_Adr_Zavd = s.Edit_Adr_Zavd;
    r.CheckBox_IspDK = s.CheckBox_IspDK;
    r.CheckBox_PetDanDK = s.CheckBox_PetDanDK;
    r.CheckBox_PoslNadpB = s.CheckBox_PoslNadpB;
    r.Edit_PoslNadp = s.Edit_PoslNadp;
    r.CardHolderList = &s.CardHolderList;
    return r;
}

bool ShowDriverProperties(DriverObject* object, const DriverHooks& hooks)
{
    try {
        if (object) {
            object->Call(QStringLiteral("ShowProperties"));
            return true;
        }
    } catch (const DriverFailure&) {
    }
    hooks.Tell(GetTextN(kTextDriverMissing));
    return false;
}

FiscalRegistrar::FiscalRegistrar(FiscalPasswords passwords, DriverHooks hooks)
    : passwords_(std::move(passwords))
    , hooks_(std::move(hooks))
{
}

template <class Run> FiscalResult FiscalRegistrar::RunAtol(int mode, const QString& password, bool isReceipt, Run run)
{
    FiscalResult r;
    try {
        if (!atol_)
            throw DriverFailure(QStringLiteral("no driver object"));
        AtolCalls calls(*atol_);
        try {
            calls.Open(mode, password);
            run(calls);
            calls.Close();
        } catch (const Stop& stop) {
            // ReportAtolError: the operator sees the registrar's own words,
            // the action log keeps them.
            r.status = FiscalStatus::RegistrarError;
            r.step = stop.step;
            r.code = stop.code;
            const QString description = atol_->ResultDescription();
            hooks_.Warn(GetTextN(kTextRegistrarError) + QStringLiteral(": ") + description);
            hooks_.Log(kFiscalErrorAction, 0, 0, description);
        }
    } catch (const DriverFailure&) {
        r = {};
        r.status = FiscalStatus::DriverMissing;
        r.resetChange = isReceipt;
        hooks_.Tell(GetTextN(kTextDriverMissing));
    }
    return r;
}

DriverObject* FiscalRegistrar::Shtrih()
{
    if (!shtrih_ && !shtrihTried_ && shtrihFactory_) {
        shtrihTried_ = true;
        shtrih_ = shtrihFactory_();
    }
    return shtrih_.get();
}

template <class Run> FiscalResult FiscalRegistrar::RunShtrih(Run run)
{
    FiscalResult r;
    DriverObject* o = nullptr;
    try {
        o = Shtrih();
        if (!o)
            throw DriverFailure(QStringLiteral("no driver object"));
        ShtrihCalls calls(*o);
        try {
            run(calls);
        } catch (const Stop& stop) {
            // ReportShtrihError: only the action log hears of it.
            r.status = FiscalStatus::RegistrarError;
            r.step = stop.step;
            r.code = stop.code;
            hooks_.Log(kFiscalErrorAction, 0, 0, QStringLiteral("(%1) %2").arg(stop.code).arg(o->ResultDescription()));
        }
    } catch (const DriverFailure& failure) {
        // The second driver's failures are not shown; the log keeps them so
        // a receipt that never printed can be traced.
        r = {};
        r.status = FiscalStatus::DriverMissing;
        hooks_.Log(kFiscalErrorAction, 0, 0, QStringLiteral("(-1) ") + failure.text());
    }
    return r;
}

FiscalResult FiscalRegistrar::FiscalXReport()
{
    if (driver_ == FiscalDriver::Shtrih) {
        return RunShtrih([&](ShtrihCalls& c) {
            c.o().SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            c.Method(QStringLiteral("PrintReportWithoutCleaning"));
        });
    }
    return RunAtol(2, passwords_.administrator, false, [](AtolCalls& c) {
        c.o().SetInt(QStringLiteral("ReportType"), 2);
        c.Method(QStringLiteral("Report"));
    });
}

FiscalResult FiscalRegistrar::FiscalZReport()
{
    if (driver_ == FiscalDriver::Shtrih) {
        return RunShtrih([&](ShtrihCalls& c) {
            c.o().SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            c.Method(QStringLiteral("PrintReportWithCleaning"));
        });
    }
    return RunAtol(3, passwords_.systemAdministrator, false, [](AtolCalls& c) {
        c.o().SetInt(QStringLiteral("ReportType"), 1);
        c.Method(QStringLiteral("Report"));
    });
}

FiscalResult FiscalRegistrar::FiscalCashIn(double amount)
{
    if (driver_ == FiscalDriver::Shtrih) {
        return RunShtrih([&](ShtrihCalls& c) {
            c.o().SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            c.o().SetAmount(QStringLiteral("Summ1"), amount);
            c.Method(QStringLiteral("CashInCome"));
        });
    }
    return RunAtol(1, passwords_.cashier, false, [&](AtolCalls& c) {
        c.o().SetAmount(QStringLiteral("Summ"), amount);
        c.Method(QStringLiteral("CashIncome"));
    });
}

FiscalResult FiscalRegistrar::FiscalCashOut(double amount)
{
    if (driver_ == FiscalDriver::Shtrih) {
        return RunShtrih([&](ShtrihCalls& c) {
            c.o().SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            c.o().SetAmount(QStringLiteral("Summ1"), amount);
            c.Method(QStringLiteral("CashOutCome"));
        });
    }
    return RunAtol(1, passwords_.cashier, false, [&](AtolCalls& c) {
        c.o().SetAmount(QStringLiteral("Summ"), amount);
        c.Method(QStringLiteral("CashOutcome"));
    });
}

FiscalResult FiscalRegistrar::PrintFiscalReceipt(const records::AListOplIIgri& order,
                                                 const FiscalReceiptSettings& settings)
{
    const std::vector<ReceiptLine> head = ReceiptHead(order, settings);
    const std::vector<ReceiptLine> tail = ReceiptTail(settings);
    const double cash = CashPayment(order);
    const double cashless = CashlessPayment(order);
    FiscalResult r;
    if (driver_ == FiscalDriver::Shtrih) {
        r = RunShtrih([&](ShtrihCalls& c) {
            DriverObject& o = c.o();
            o.SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            for (const ReceiptLine& line : head)
                c.PrintLine(line);
            for (const records::AListKIgri& item : order.PLKIgri) {
                o.SetAmount(QStringLiteral("Price"), item.Stoim);
                o.SetInt(QStringLiteral("Quantity"), item.Kol);
                o.SetProperty(QStringLiteral("StringForPrinting"), item.NameIgri);
                c.ZeroTaxes();
                c.Method(QStringLiteral("Sale"));
            }
            for (const ReceiptLine& line : tail)
                c.PrintLine(line);
            o.SetAmount(QStringLiteral("Summ1"), cash);
            o.SetAmount(QStringLiteral("Summ2"), cashless);
            o.SetAmount(QStringLiteral("Summ3"), 0);
            o.SetAmount(QStringLiteral("Summ4"), 0);
            c.ZeroTaxes();
            o.SetInt(QStringLiteral("DiscountOnCheck"), order.Skidka);
            o.SetProperty(QStringLiteral("StringForPrinting"), QString());
            c.Method(QStringLiteral("CloseCheck"));
        });
    } else {
        r = RunAtol(1, passwords_.cashier, true, [&](AtolCalls& c) {
            DriverObject& o = c.o();
            c.Method(QStringLiteral("OpenCheck"));
            for (const ReceiptLine& line : head)
                c.PrintLine(line);
            for (const records::AListKIgri& item : order.PLKIgri) {
                o.SetBool(QStringLiteral("TextWrap"), true);
                o.SetProperty(QStringLiteral("Caption"), item.NameIgri);
                c.Method(QStringLiteral("PrintString"));
                o.SetAmount(QStringLiteral("Price"), item.Stoim);
                o.SetInt(QStringLiteral("Quantity"), item.Kol);
                o.SetInt(QStringLiteral("Department"), 1);
                c.Method(QStringLiteral("Registration"));
            }
            if (cash > 0) {
                o.SetAmount(QStringLiteral("Summ"), cash);
                o.SetInt(QStringLiteral("TypeClose"), 0);
                c.Method(QStringLiteral("Payment"));
            }
            if (cashless > 0) {
                o.SetAmount(QStringLiteral("Summ"), cashless);
                o.SetInt(QStringLiteral("TypeClose"), 1);
                c.Method(QStringLiteral("Payment"));
            }
            for (const ReceiptLine& line : tail)
                c.PrintLine(line);
            c.Method(QStringLiteral("CloseCheck"));
        });
    }
    if (r.ok())
        hooks_.Log(kReceiptPrintedAction, kOrderTable, order.ID, QString());
    return r;
}

bool FiscalRegistrar::ShowProperties()
{
    DriverObject* o = nullptr;
    try {
        o = driver_ == FiscalDriver::Shtrih ? Shtrih() : atol_.get();
    } catch (const DriverFailure&) {
        o = nullptr;
    }
    return ShowDriverProperties(o, hooks_);
}

} // namespace kirvo::drivers
