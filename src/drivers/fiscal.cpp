/*
 * Carries out the registrar's operations for both drivers and works out what a fiscal receipt
 * registers. Each public operation picks RunAtol or RunShtrih by driver_ and hands it a lambda
 * that issues that driver's call sequence through AtolCalls or ShtrihCalls. These wrappers throw
 * Stop on the first non-zero code, while a DriverFailure from the object itself is caught one
 * level further out. Both runners turn either exception into a FiscalResult and report it through
 * DriverHooks, routing receipt failures to ReceiptFailed. PrintFiscalReceipt builds the head, tail
 * and FiscalSumsOf sales before any driver call, and cancels a receipt it left open when the run
 * failed.
 */
#include "drivers/fiscal.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"

#include <cmath>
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
    // The driver property or method name that failed; it is copied into FiscalResult::step.
    QString step;
    int code;
};

// One printed line of the receipt's text part.
struct ReceiptLine {
    // Header prints bold and centred on the first driver; Separator is printed with
    // PrintWideString on the second driver and like Text on the first.
    enum Kind { Header, Text, Separator };
    Kind kind;
    QString text;
};

// The label from text n, then ": ", then the value; Texted(78, name) gives the text of 78 followed
// by ": name".
QString Texted(int n, const QString& value)
{
    return GetTextN(n) + QStringLiteral(": ") + value;
}

// Rounds to the nearest kopeck, halves away from zero (0.125 gives 13, -0.125 gives -13); NaN and
// infinities become 0 rather than an undefined conversion.
qint64 ToKopecks(double v)
{
    return std::isfinite(v) ? qint64(std::llround(v * 100)) : 0;
}

// Back to roubles for the driver's amount properties; 1999 gives 19.99.
double FromKopecks(qint64 k)
{
    return double(k) / 100;
}

// The receipt number as the receipt and its notices show it: "Счёт № 000042".
QString ReceiptNumberText(const records::AListOplIIgri& order)
{
    return GetTextN(60) + QLatin1Char(' ') + money::FormatReceiptNumber(QString::number(order.NChet));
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
    lines.push_back({ReceiptLine::Header, ReceiptNumberText(order)});
    if (!order.Naim_Adm.isEmpty())
        lines.push_back({ReceiptLine::Text, Texted(78, order.Naim_Adm)});
    if (!order.Kod.isEmpty())
        lines.push_back({ReceiptLine::Text, Texted(476, order.Kod)});
    if (!order.FIO.isEmpty())
        lines.push_back({ReceiptLine::Text, Texted(1144, order.FIO)});
    // Holder details print only when card discounts and printing holder data are both on, the card
    // code is longer than 3 characters and the list is set; only the first holder with the same
    // code is used.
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
    // The discount line shows the percent and the amount RoundPrice(Stoim * Skidka / 100); Stoim
    // 500 with Skidka 10 shows 10% and the amount 50.
    if (order.Skidka != 0)
        lines.push_back({ReceiptLine::Text,
                         Texted(61, QString::number(order.Skidka)) + QStringLiteral("% (")
                             + FormatMoney(RoundPrice(order.Stoim * order.Skidka / 100)) + QLatin1Char(')')});
    // Advances below one kopeck are not printed.
    if (order.Avans >= 0.01)
        lines.push_back({ReceiptLine::Text, Texted(1083, FormatMoney(order.Avans))});
    // The separator is a single space, so the second driver prints it as a wide empty line.
    lines.push_back({ReceiptLine::Separator, QStringLiteral(" ")});
    return lines;
}

// The closing line framed by empty lines, when it is to be printed.
std::vector<ReceiptLine> ReceiptTail(const FiscalReceiptSettings& s)
{
    // No closing block when the closing line is switched off or empty.
    if (!s.CheckBox_PoslNadpB || s.Edit_PoslNadp.isEmpty())
        return {};
    return {{ReceiptLine::Text, QStringLiteral(" ")},
            {ReceiptLine::Header, s.Edit_PoslNadp},
            {ReceiptLine::Text, QStringLiteral(" ")}};
}

// The first driver: every method answers its code; the device is enabled
// before and disabled after each operation.
class AtolCalls {
public:
    explicit AtolCalls(DriverObject& o)
        : o_(o)
    {
    }

    // Any non-zero code ends the whole operation by throwing Stop up to RunAtol, which skips the
    // remaining calls, Close included.
    void Check(const QString& step, int code)
    {
        if (code != 0)
            throw Stop{step, code};
    }
    // For this driver the call's own return value is the result code.
    void Method(const QString& name) { Check(name, o_.Call(name)); }

    // Property writes return no code, so ResultCode is read right after enabling; the password and
    // mode must be set before SetMode, and every operation of this driver starts here.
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
    // Each line is one AddField followed by PrintField; header lines are bold and centred, all
    // others left-aligned.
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

    // The return value of Call is ignored here; only the ResultCode read after it decides success.
    void Method(const QString& name)
    {
        o_.Call(name);
        const int code = o_.ResultCode();
        if (code != 0)
            throw Stop{name, code};
    }
    void PrintLine(const ReceiptLine& line)
    {
        // Every line goes to both the receipt and the journal ribbon.
        o_.SetBool(QStringLiteral("UseReceiptRibbon"), true);
        o_.SetBool(QStringLiteral("UseJournalRibbon"), true);
        o_.SetProperty(QStringLiteral("StringForPrinting"), line.text);
        Method(line.kind == ReceiptLine::Separator ? QStringLiteral("PrintWideString") : QStringLiteral("PrintString"));
    }
    // Tax1 to Tax4 are cleared before each Sale and before CloseCheck, so no tax group is applied.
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

FiscalReceiptSums FiscalSumsOf(const records::AListOplIIgri& order)
{
    FiscalReceiptSums r;
    // The amounts are taken as the payment rounded them (RoundPrice, the
    // rounding the till adds them with), then in kopecks.
    const qint64 due = qMax<qint64>(0, ToKopecks(RoundPrice(order.StoimItg)));
    // With a card, StoimItg is what was left after the discount and the
    // advance; the amount after the discount alone is the price less the
    // discount, rounded as the discount rules round it.
    if (!order.Kod.isEmpty())
        r.advance = qMax<qint64>(0, ToKopecks(RoundPrice(order.Stoim - order.SumSk)) - due);
    // Without a card code the advance stays 0 and the total is the amount due; in the example the
    // total is 90000.
    r.total = due + r.advance;
    r.cash = order.Nalich >= 0.01 ? ToKopecks(RoundPrice(order.Nalich)) : 0;
    r.change = order.Sdacha >= 0.01 ? ToKopecks(RoundPrice(order.Sdacha)) : 0;
    // With Nalich 700 and Sdacha 100, cash is 70000 and change 10000, so cashless is max(0, 60000
    // - 60000) = 0, and 70000 + 0 + 30000 equals the total 90000 plus the change 10000.
    r.cashless = qMax<qint64>(0, due - (r.cash - r.change));

    // The lines at their discounted prices: the difference between the
    // lines' sums and the total is spread over the lines by their sums.
    std::vector<qint64> sums;
    qint64 lines = 0;
    for (const records::AListKIgri& item : order.PLKIgri) {
        // A quantity below 1 counts as 1 and a negative line sum as 0, both here and when the
        // sales are built.
        sums.push_back(qMax<qint64>(0, ToKopecks(item.Stoim * qMax(1, item.Kol))));
        lines += sums.back();
    }
    // Positive when the lines cost more than the total and are lowered; negative when they are
    // raised.
    const qint64 off = lines - r.total;
    qint64 spread = 0;
    for (size_t i = 0; i < sums.size(); ++i) {
        qint64 part = 0;
        // The last line takes whatever the rounded parts left over, so the parts add up to off
        // exactly; example: sums 60000 and 40000 with total 90000 give off 10000, parts 6000 and
        // 4000, sums 54000 and 36000.
        if (i + 1 == sums.size())
            part = off - spread;
        else if (lines > 0)
            part = qint64(std::llround(double(off) * double(sums[i]) / double(lines)));
        spread += part;
        const qint64 sum = qMax<qint64>(0, sums[i] - part);
        const qint64 quantity = qMax(1, order.PLKIgri[i].Kol);
        const QString& name = order.PLKIgri[i].NameIgri;
        // A sum that does not divide by the quantity: all units but one at
        // the lower price, the last one with the odd kopecks.
        if (sum % quantity == 0) {
            // Example: a sum of 1000 for 3 units gives 333 for 2 units and 334 for the last one.
            r.sales.push_back({name, sum / quantity, quantity});
        } else {
            const qint64 unit = sum / quantity;
            if (quantity > 1)
                r.sales.push_back({name, unit, quantity - 1});
            // The split-off unit is marked continued only when units were registered before it, so
            // its name is not printed again.
            r.sales.push_back({name, sum - unit * (quantity - 1), 1, quantity > 1});
        }
    }
    return r;
}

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

// Unlike the other hooks, an unset log is not dropped but written through records::LogAction.
void DriverHooks::Log(int action, int table, int id, const QString& note) const
{
    if (logAction)
        logAction(action, table, id, note);
    else
        records::LogAction(action, table, id, note);
}

void DriverHooks::Notice(const QString& text) const
{
    if (notice)
        notice(text);
}

// CardHolderList points into `s`, so `s` must outlive the returned settings while a receipt is
// printed.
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

// A null object and a DriverFailure from the call are handled alike: text 1058 through Tell and
// false.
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

// The notice is the text, a line break and the receipt number; the log entry is tied to the
// order's table and ID.
void FiscalRegistrar::ReceiptFailed(const records::AListOplIIgri& order, const QString& text, const QString& detail,
                                    FiscalResult& r)
{
    // The receipt was paid and recorded; only its fiscal receipt is
    // missing. The operator hears which one when an operator mode opens,
    // the action log keeps the registrar's words with the number.
    r.notice = text + QLatin1Char('\n') + ReceiptNumberText(order);
    hooks_.Log(kFiscalErrorAction, kOrderTable, order.ID, ReceiptNumberText(order) + QStringLiteral(": ") + detail);
    hooks_.Notice(r.notice);
}

// The inner try handles result codes, the outer one DriverFailure; a DriverFailure raised while
// reporting a Stop (ResultDescription included) also reaches the outer handler.
template <class Run>
FiscalResult FiscalRegistrar::RunAtol(int mode, const QString& password, const records::AListOplIIgri* receipt, Run run)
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
            // Read first in the handler, so the description belongs to the code that stopped the
            // run.
            const QString description = atol_->ResultDescription();
            const QString text = GetTextN(kTextRegistrarError) + QStringLiteral(": ") + description;
            if (receipt) {
                ReceiptFailed(*receipt, text, description, r);
            } else {
                hooks_.Warn(text);
                hooks_.Log(kFiscalErrorAction, 0, 0, description);
            }
        }
    } catch (const DriverFailure& failure) {
        // Clears anything a Stop handler had already filled in, step and code included.
        r = {};
        r.status = FiscalStatus::DriverMissing;
        if (receipt) {
            // Only this runner asks the caller to reset the change; RunShtrih never sets it.
            r.resetChange = true;
            // No object at all: the driver is not installed; an object that
            // stopped taking calls: the device was lost on the way.
            if (!atol_)
                ReceiptFailed(*receipt, GetTextN(kTextDriverMissing), failure.text(), r);
            else
                ReceiptFailed(*receipt, GetTextN(kTextRegistrarError) + QStringLiteral(": ") + failure.text(),
                              failure.text(), r);
        } else {
            hooks_.Tell(GetTextN(kTextDriverMissing));
        }
    }
    return r;
}

// The factory is called at most once: shtrihTried_ is set before the call, so a null result or a
// thrown DriverFailure is never retried and later calls return null.
DriverObject* FiscalRegistrar::Shtrih()
{
    if (!shtrih_ && !shtrihTried_ && shtrihFactory_) {
        shtrihTried_ = true;
        shtrih_ = shtrihFactory_();
    }
    return shtrih_.get();
}

// No open or close step here: every lambda sets Password itself, and a Stop leaves the device as
// the driver left it.
template <class Run> FiscalResult FiscalRegistrar::RunShtrih(const records::AListOplIIgri* receipt, Run run)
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
            // ReportShtrihError: the code and the registrar's words go to
            // the action log; the operator is told as well, so a refusal
            // is never silent.
            r.status = FiscalStatus::RegistrarError;
            r.step = stop.step;
            r.code = stop.code;
            // Example: code 5 gives "(5) " followed by the driver's description, for both the log
            // and the operator.
            const QString detail = QStringLiteral("(%1) %2").arg(stop.code).arg(o->ResultDescription());
            const QString text = GetTextN(kTextRegistrarError) + QStringLiteral(": ") + detail;
            if (receipt) {
                ReceiptFailed(*receipt, text, detail, r);
            } else {
                hooks_.Log(kFiscalErrorAction, 0, 0, detail);
                hooks_.Warn(text);
            }
        }
    } catch (const DriverFailure& failure) {
        // The driver could not be created or stopped taking calls.
        r = {};
        r.status = FiscalStatus::DriverMissing;
        // Driver failures carry the code -1 in the same "(code) text" form.
        const QString detail = QStringLiteral("(-1) ") + failure.text();
        if (receipt) {
            ReceiptFailed(*receipt, GetTextN(kTextRegistrarError) + QStringLiteral(": ") + detail, detail, r);
        } else {
            hooks_.Log(kFiscalErrorAction, 0, 0, detail);
            hooks_.Warn(GetTextN(kTextRegistrarError) + QStringLiteral(": ") + detail);
        }
    }
    return r;
}

// The first driver runs the X report in mode 2 with the administrator password and ReportType 2;
// the second driver uses the system administrator password for it.
FiscalResult FiscalRegistrar::FiscalXReport()
{
    if (driver_ == FiscalDriver::Shtrih) {
        return RunShtrih(nullptr, [&](ShtrihCalls& c) {
            c.o().SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            c.Method(QStringLiteral("PrintReportWithoutCleaning"));
        });
    }
    return RunAtol(2, passwords_.administrator, nullptr, [](AtolCalls& c) {
        c.o().SetInt(QStringLiteral("ReportType"), 2);
        c.Method(QStringLiteral("Report"));
    });
}

// The Z report uses mode 3 with ReportType 1 on the first driver and PrintReportWithCleaning on
// the second.
FiscalResult FiscalRegistrar::FiscalZReport()
{
    if (driver_ == FiscalDriver::Shtrih) {
        return RunShtrih(nullptr, [&](ShtrihCalls& c) {
            c.o().SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            c.Method(QStringLiteral("PrintReportWithCleaning"));
        });
    }
    return RunAtol(3, passwords_.systemAdministrator, nullptr, [](AtolCalls& c) {
        c.o().SetInt(QStringLiteral("ReportType"), 1);
        c.Method(QStringLiteral("Report"));
    });
}

// Cash in goes through mode 1 with the cashier password and Summ on the first driver, and through
// Summ1 on the second.
FiscalResult FiscalRegistrar::FiscalCashIn(double amount)
{
    if (driver_ == FiscalDriver::Shtrih) {
        return RunShtrih(nullptr, [&](ShtrihCalls& c) {
            c.o().SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            c.o().SetAmount(QStringLiteral("Summ1"), amount);
            c.Method(QStringLiteral("CashInCome"));
        });
    }
    return RunAtol(1, passwords_.cashier, nullptr, [&](AtolCalls& c) {
        c.o().SetAmount(QStringLiteral("Summ"), amount);
        c.Method(QStringLiteral("CashIncome"));
    });
}

// Same as cash in, with the outcome method of each driver.
FiscalResult FiscalRegistrar::FiscalCashOut(double amount)
{
    if (driver_ == FiscalDriver::Shtrih) {
        return RunShtrih(nullptr, [&](ShtrihCalls& c) {
            c.o().SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            c.o().SetAmount(QStringLiteral("Summ1"), amount);
            c.Method(QStringLiteral("CashOutCome"));
        });
    }
    return RunAtol(1, passwords_.cashier, nullptr, [&](AtolCalls& c) {
        c.o().SetAmount(QStringLiteral("Summ"), amount);
        c.Method(QStringLiteral("CashOutcome"));
    });
}

FiscalResult FiscalRegistrar::PrintFiscalReceipt(const records::AListOplIIgri& order,
                                                 const FiscalReceiptSettings& settings)
{
    // The lines and sums are built before any driver call, so an error in them cannot leave a
    // receipt open.
    const std::vector<ReceiptLine> head = ReceiptHead(order, settings);
    const std::vector<ReceiptLine> tail = ReceiptTail(settings);
    const FiscalReceiptSums sums = FiscalSumsOf(order);
    FiscalResult r;
    // Set once the registrar holds an open receipt: a failure after it
    // cancels that receipt, or the registrar would refuse every later
    // receipt and the Z report while it stays open.
    DriverObject* opened = nullptr;
    // On this driver no receipt is open until the first Sale succeeds, so a failure while printing
    // the head needs no cancel.
    if (driver_ == FiscalDriver::Shtrih) {
        r = RunShtrih(&order, [&](ShtrihCalls& c) {
            DriverObject& o = c.o();
            o.SetProperty(QStringLiteral("Password"), passwords_.systemAdministrator);
            for (const ReceiptLine& line : head)
                c.PrintLine(line);
            for (const FiscalReceiptSums::Sale& sale : sums.sales) {
                o.SetAmount(QStringLiteral("Price"), FromKopecks(sale.price));
                o.SetInt(QStringLiteral("Quantity"), sale.quantity);
                o.SetProperty(QStringLiteral("StringForPrinting"), sale.name);
                c.ZeroTaxes();
                c.Method(QStringLiteral("Sale"));
                opened = &o;
            }
            for (const ReceiptLine& line : tail)
                c.PrintLine(line);
            // Summ1 cash, Summ2 cashless, Summ3 the prepayment type.
            o.SetAmount(QStringLiteral("Summ1"), FromKopecks(sums.cash));
            o.SetAmount(QStringLiteral("Summ2"), FromKopecks(sums.cashless));
            o.SetAmount(QStringLiteral("Summ3"), FromKopecks(sums.advance));
            // Summ4 is cleared so no amount from an earlier operation is left in it.
            o.SetAmount(QStringLiteral("Summ4"), 0);
            c.ZeroTaxes();
            // The sales already carry the discount.
            o.SetInt(QStringLiteral("DiscountOnCheck"), 0);
            // StringForPrinting still holds the last line printed and is cleared before the
            // receipt is closed.
            o.SetProperty(QStringLiteral("StringForPrinting"), QString());
            c.Method(QStringLiteral("CloseCheck"));
        });
    } else {
        r = RunAtol(1, passwords_.cashier, &order, [&](AtolCalls& c) {
            DriverObject& o = c.o();
            c.Method(QStringLiteral("OpenCheck"));
            // On this driver the receipt is open as soon as OpenCheck succeeds.
            opened = &o;
            for (const ReceiptLine& line : head)
                c.PrintLine(line);
            for (const FiscalReceiptSums::Sale& sale : sums.sales) {
                // A line split for its odd kopecks prints its name once.
                if (!sale.continued) {
                    o.SetBool(QStringLiteral("TextWrap"), true);
                    o.SetProperty(QStringLiteral("Caption"), sale.name);
                    c.Method(QStringLiteral("PrintString"));
                }
                o.SetAmount(QStringLiteral("Price"), FromKopecks(sale.price));
                o.SetInt(QStringLiteral("Quantity"), sale.quantity);
                // Every sale goes to department 1.
                o.SetInt(QStringLiteral("Department"), 1);
                c.Method(QStringLiteral("Registration"));
            }
            // Payments are made in the order cash, cashless, prepaid; sums of 0 are skipped, and
            // cash is passed in full, change included.
            const std::pair<qint64, int> payments[]
                = {{sums.cash, kPaymentCash}, {sums.cashless, kPaymentCashless}, {sums.advance, kPaymentPrepaid}};
            for (const auto& [sum, type] : payments) {
                if (sum <= 0)
                    continue;
                o.SetAmount(QStringLiteral("Summ"), FromKopecks(sum));
                o.SetInt(QStringLiteral("TypeClose"), type);
                c.Method(QStringLiteral("Payment"));
            }
            for (const ReceiptLine& line : tail)
                c.PrintLine(line);
            c.Method(QStringLiteral("CloseCheck"));
        });
    }
    // Only a printed receipt is logged, with an empty note; failures were logged by ReceiptFailed.
    if (r.ok()) {
        hooks_.Log(kReceiptPrintedAction, kOrderTable, order.ID, QString());
    } else if (opened) {
        // The second driver reads ResultCode after the cancel and ignores it; the first disables
        // the device, because the Stop skipped Close. A DriverFailure here is swallowed, and the
        // result keeps the original failure.
        try {
            opened->Call(QStringLiteral("CancelCheck"));
            if (driver_ == FiscalDriver::Shtrih)
                opened->ResultCode();
            else
                opened->SetBool(QStringLiteral("DeviceEnabled"), false);
        } catch (const DriverFailure&) {
        }
    }
    return r;
}
// The object is picked by driver_; creating the second driver's object may throw, and that is
// treated as a missing driver.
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
