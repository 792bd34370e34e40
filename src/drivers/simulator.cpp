/*
 * Simulates three kinds of driver object (kAtolKind, kShtrihKind and kPayCardKind) behind the
 * DriverObject interface, and writes each accepted property access and call, with the paper it
 * would print, to a journal file. A Simulator checks each name against the sets NamesOf gives for
 * its kind, works out a call's result and paper in Run, and holds the change of state in pending_.
 * Call writes the journal first; only then does Commit apply the change and save the day's totals
 * through QSaveFile. So a call whose journal entry fails changes nothing and answers
 * kJournalNotWritten. DayTotals carries the counters across runs through the day file, and a
 * failAt name forces a chosen result.
 */
#include "drivers/simulator.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <map>
#include <random>

namespace kirvo::drivers {

bool Journal::Append(const QString& lines)
{
    // lineOpen_ records that an earlier failed write left part of a line in the file.
    QByteArray bytes = lines.toUtf8();
    // After a write that stopped inside a line, the next entry starts on a
    // line of its own.
    if (lineOpen_)
        bytes.prepend('\n');
    QFile f(path_);
    // The file is opened again for each entry, appending and unbuffered, so Qt keeps no bytes of
    // its own once write returns.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error_ = f.errorString();
        return false;
    }
    const qint64 written = f.write(bytes);
    // A short write counts as a failure. For example, 40 of 60 bytes leaves a cut line and turns
    // lineOpen_ on, while a write of nothing keeps the earlier state.
    if (written != bytes.size()) {
        error_ = f.errorString();
        lineOpen_ = written > 0 || lineOpen_;
        return false;
    }
    // The entries Write builds end with '\n', so after a whole write the next entry starts on its
    // own line.
    lineOpen_ = false;
    error_.clear();
    return true;
}

namespace {

constexpr int kPaperWidth = 32;

// Text that does not parse, or is infinite or NaN, reads as 0.
double Number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Rounds to two decimals. For example, 33.333 × 3 = 99.999 gives 9999.9 kopecks, which rounds to
// 10000, so the result is 100.00.
double Kopecks(double v)
{
    return std::round(v * 100) / 100;
}

QString Money(double v)
{
    return AmountText(v);
}

// "ИТОГ" ... "=450.00" across the paper.
QString Spread(const QString& left, const QString& right)
{
    // Fills the line to 32 columns with at least one space. For example, "ИТОГ" (4) and "=450.00"
    // (7) get 21 spaces; longer texts run past the width.
    const int gap = kPaperWidth - int(left.size()) - int(right.size());
    return left + QString(gap > 1 ? gap : 1, QLatin1Char(' ')) + right;
}

QString Centred(const QString& text)
{
    // Pads on the left only: a 10-character text gets (32 - 10) / 2 = 11 spaces, and a text of 32
    // columns or more is left as it is.
    const int pad = (kPaperWidth - int(text.size())) / 2;
    return pad > 0 ? QString(pad, QLatin1Char(' ')) + text : text;
}

// The day's totals a registrar keeps until its Z report.
struct DayTotals {
    int shift = 1;       // the number of the current shift
    int receipts = 0;    // receipts closed in the shift
    int documents = 0;   // every document printed since the start
    double sales = 0;    // sum of the receipts
    double cash = 0;     // taken in cash (change given back deducted)
    double cashless = 0; // taken without cash
    double advance = 0;  // paid by the prepayment type (a card's advance)
    double cashIn = 0;
    double cashOut = 0;

    // The drawer line is cash plus cash in minus cash out; cash already has the change deducted.
    QStringList Report(bool z) const
    {
        return {Centred(z ? QStringLiteral("ОТЧЁТ О ЗАКРЫТИИ СМЕНЫ") : QStringLiteral("ОТЧЁТ БЕЗ ГАШЕНИЯ")),
                Spread(QStringLiteral("СМЕНА"), QString::number(shift)),
                Spread(QStringLiteral("ЧЕКОВ"), QString::number(receipts)),
                Spread(QStringLiteral("ПРИХОД"), QLatin1Char('=') + Money(sales)),
                Spread(QStringLiteral("НАЛИЧНЫМИ"), QLatin1Char('=') + Money(cash)),
                Spread(QStringLiteral("ЭЛЕКТРОННЫМИ"), QLatin1Char('=') + Money(cashless)),
                Spread(QStringLiteral("ПРЕДОПЛАТОЙ"), QLatin1Char('=') + Money(advance)),
                Spread(QStringLiteral("ВНЕСЕНИЯ"), QLatin1Char('=') + Money(cashIn)),
                Spread(QStringLiteral("ВЫПЛАТЫ"), QLatin1Char('=') + Money(cashOut)),
                Spread(QStringLiteral("НАЛИЧНЫХ В КАССЕ"), QLatin1Char('=') + Money(cash + cashIn - cashOut))};
    }
    // The journal line of a report: see kTotalsLine in simulator.h.
    QString TotalsLine(bool z) const
    {
        // Each arg replaces the lowest markers still left: first %1 and %2, then %3 and %4, then
        // the seven money texts %5 to %11.
        return QStringLiteral("%1 %2 shift=%3 receipts=%4 sales=%5 cash=%6 cashless=%7 advance=%8 cash_in=%9 "
                              "cash_out=%10 drawer=%11")
            .arg(QLatin1String(kTotalsLine), z ? QStringLiteral("Z") : QStringLiteral("X"))
            .arg(shift)
            .arg(receipts)
            .arg(Money(sales), Money(cash), Money(cashless), Money(advance), Money(cashIn), Money(cashOut),
                 Money(cash + cashIn - cashOut));
    }
    // Writes key=value lines that Load reads back; money goes through Money, so the file holds the
    // same text as the reports.
    QByteArray Save() const
    {
        return QStringLiteral("shift=%1\nreceipts=%2\ndocuments=%3\nsales=%4\ncash=%5\ncashless=%6\nadvance=%7\n"
                              "cash_in=%8\ncash_out=%9\n")
            .arg(shift)
            .arg(receipts)
            .arg(documents)
            .arg(Money(sales), Money(cash), Money(cashless), Money(advance), Money(cashIn), Money(cashOut))
            .toUtf8();
    }
    // Lines without '=' and unknown keys are skipped, and a missing key keeps its current value.
    // Numbers that do not parse read as 0, and the shift is at least 1.
    void Load(const QByteArray& text)
    {
        for (const QByteArray& line : text.split('\n')) {
            const int eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray key = line.left(eq);
            const QString value = QString::fromUtf8(line.mid(eq + 1));
            if (key == "shift")
                shift = qMax(1, value.toInt());
            else if (key == "receipts")
                receipts = value.toInt();
            else if (key == "documents")
                documents = value.toInt();
            else if (key == "sales")
                sales = Number(value);
            else if (key == "cash")
                cash = Number(value);
            else if (key == "cashless")
                cashless = Number(value);
            else if (key == "advance")
                advance = Number(value);
            else if (key == "cash_in")
                cashIn = Number(value);
            else if (key == "cash_out")
                cashOut = Number(value);
        }
    }
};

struct KindNames {
    QSet<QString> properties; // settable and readable
    QSet<QString> methods;
};

// An unknown kind gets empty sets, which CreateSimulator reads as a kind the simulator does not
// have. ResultPrompt is listed so that it can be read; SetProperty refuses it by name.
KindNames NamesOf(const QString& kind)
{
    if (kind == QLatin1String(kAtolKind))
        return {{"ApplicationHandle", "DeviceEnabled", "Password", "Mode", "ReportType", "Summ", "FontBold",
                 "FontUnderline", "Alignment", "Caption", "TextWrap", "Price", "Quantity", "Department", "TypeClose"},
                {"GetStatus", "SetMode", "Report", "CashIncome", "CashOutcome", "OpenCheck", "AddField", "PrintField",
                 "PrintString", "Registration", "Payment", "CloseCheck", "CancelCheck", "ShowProperties"}};
    if (kind == QLatin1String(kShtrihKind))
        return {{"ApplicationHandle", "Password", "Summ1", "Summ2", "Summ3", "Summ4", "UseReceiptRibbon",
                 "UseJournalRibbon", "StringForPrinting", "Price", "Quantity", "Tax1", "Tax2", "Tax3", "Tax4",
                 "DiscountOnCheck"},
                {"PrintReportWithoutCleaning", "PrintReportWithCleaning", "CashInCome", "CashOutCome", "PrintString",
                 "PrintWideString", "Sale", "CloseCheck", "CancelCheck", "ShowProperties"}};
    if (kind == QLatin1String(kPayCardKind))
        return {{"ApplicationHandle", "OperationType", "Currency", "Sum", "ResultPrompt"},
                {"PrepareOnLineAuthorization", "OnLineAuthorization", "ShowProperties"}};
    return {};
}

class Simulator : public DriverObject {
public:
    // names_ and journal_ are built from o_, which works because o_ is declared before them.
    explicit Simulator(SimulatorOptions o)
        : o_(std::move(o))
        , names_(NamesOf(o_.kind))
        , journal_(o_.journalPath)
    {
        // A missing or unreadable day file leaves the defaults: shift 1 and zero sums.
        if (!o_.dayPath.isEmpty()) {
            QFile f(o_.dayPath);
            if (f.open(QIODevice::ReadOnly))
                day_.Load(f.readAll());
        }
        // If this line cannot be written, the object starts with the result kJournalNotWritten.
        Write({QStringLiteral("=== %1 %2: simulator ready ===")
                   .arg(Now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), o_.kind)},
              {});
    }

    void SetProperty(const QString& name, const QString& value) override
    {
        // ResultPrompt can only be read.
        if (!names_.properties.contains(name) || name == QLatin1String("ResultPrompt"))
            throw DriverFailure(o_.kind + QStringLiteral(": no property ") + name);
        // The registrar's passwords never reach the journal.
        const QString shown = name == QLatin1String("Password") ? QStringLiteral("***") : value;
        // The value is stored only after the journal holds the line; on failure the result is
        // already kJournalNotWritten and the old value stays.
        if (!Write({name + QStringLiteral(" := ") + shown}, {}))
            return;
        props_[name] = value;
        // A set clears the earlier result; when failAt names this property, the configured failure
        // replaces it.
        Result(0);
        if (name == o_.failAt)
            Result(o_.failCode, o_.failDescription);
    }

    QString GetProperty(const QString& name) override
    {
        if (!names_.properties.contains(name))
            throw DriverFailure(o_.kind + QStringLiteral(": no property ") + name);
        // ResultPrompt comes from prompt_, which the terminal's calls set; a property never set
        // reads as an empty string. A failed journal line changes the result code but still
        // returns the value.
        const QString value = name == QLatin1String("ResultPrompt") ? prompt_ : props_.value(name);
        Write({name + QStringLiteral("? -> ") + (name == QLatin1String("Password") ? QStringLiteral("***") : value)},
              {});
        return value;
    }

    int Call(const QString& method) override
    {
        if (!names_.methods.contains(method))
            throw DriverFailure(o_.kind + QStringLiteral(": no method ") + method);
        QStringList paper;
        // prompt_ and notes_ belong to a single call.
        prompt_.clear();
        notes_.clear();
        // When failAt names this method, the configured failure is answered without running it, so
        // nothing is printed or applied.
        if (method == o_.failAt)
            Result(o_.failCode, o_.failDescription);
        else
            Run(method, paper);
        // For example "CloseCheck() -> 0" on success; a failure adds its description in brackets.
        const QString line = method + QStringLiteral("() -> ") + QString::number(code_)
            + (code_ ? QStringLiteral(" (") + description_ + QLatin1Char(')') : QString());
        QStringList lines{line};
        // The totals lines of a report go to the journal only with a successful call.
        if (code_ == 0)
            lines << notes_;
        notes_.clear();
        // When the write fails, Write has replaced the result with kJournalNotWritten and dropped
        // pending_, so the call has no effect.
        if (!Write(lines, paper))
            return code_;
        // Only a successful call that the journal holds applies its pending change.
        if (code_ == 0)
            Commit();
        return code_;
    }

    int ResultCode() override
    {
        // Reads are journaled too; if that write fails, code_ becomes kJournalNotWritten, and that
        // is the value returned.
        Write({QStringLiteral("ResultCode? -> ") + QString::number(code_)}, {});
        return code_;
    }

    QString ResultDescription() override
    {
        Write({QStringLiteral("ResultDescription? -> ") + description_}, {});
        return description_;
    }

private:
    // When o_.now is set, it supplies every time used in the journal and on paper.
    QDateTime Now() const { return o_.now ? o_.now() : QDateTime::currentDateTime(); }

    // Code 0 always gets the no-errors text; a non-zero code without a description gets a generic
    // text with the number.
    void Result(int code, const QString& description = QString())
    {
        code_ = code;
        description_ = code ? (description.isEmpty() ? QStringLiteral("Ошибка %1").arg(code) : description)
                            : QStringLiteral("Ошибок нет");
    }

    // One journal entry: the call and the paper it printed. False when it
    // could not be written; the call then answers kJournalNotWritten.
    bool Write(const QStringList& calls, const QStringList& paper)
    {
        QString text;
        // All lines of one entry share one timestamp.
        const QString time = Now().toString(QStringLiteral("hh:mm:ss"));
        for (const QString& c : calls)
            text += QLatin1Char('[') + time + QStringLiteral("] ") + c + QLatin1Char('\n');
        // Paper lines are indented under the call behind a bar.
        for (const QString& p : paper)
            text += QStringLiteral("        | ") + p + QLatin1Char('\n');
        if (journal_.Append(text))
            return true;
        Result(kJournalNotWritten, QStringLiteral("Журнал не записан: ") + journal_.error());
        // Dropping the pending change keeps the state as it was when the journal misses the call.
        pending_ = {};
        return false;
    }

    QString Prop(const char* name) const { return props_.value(QLatin1String(name)); }
    double PropNumber(const char* name) const { return Number(Prop(name)); }
    bool PropOn(const char* name) const { return Prop(name) == QLatin1String("1"); }

    // Mode 1 accepts the cashier or system administrator password, mode 2 the administrator or
    // system administrator, and mode 3 the system administrator only; any other mode, 0 included,
    // needs none.
    bool PasswordOf(int mode) const
    {
        const QString p = Prop("Password");
        switch (mode) {
        case 1: return p == o_.passwords.cashier || p == o_.passwords.systemAdministrator;
        case 2: return p == o_.passwords.administrator || p == o_.passwords.systemAdministrator;
        case 3: return p == o_.passwords.systemAdministrator;
        default: return true;
        }
    }

    // The effect of a call that the journal has recorded.
    void Commit()
    {
        // Calls with nothing to change, such as printing a string, do not save the day file.
        if (!pending_.apply)
            return;
        pending_.apply();
        pending_ = {};
        SaveDay();
    }

    void SaveDay()
    {
        if (o_.dayPath.isEmpty())
            return;
        QSaveFile f(o_.dayPath);
        // QSaveFile replaces the day file only on commit, so a failed write leaves the totals last
        // saved; the failure is not reported.
        if (f.open(QIODevice::WriteOnly) && f.write(day_.Save()) >= 0)
            f.commit();
    }

    // Works out a method's answer and its paper; the change of state waits
    // in pending_ until the journal holds the call.
    void Run(const QString& m, QStringList& paper)
    {
        // Starts from success; the Run methods set a failure by returning Result. Any kind that is
        // neither kPayCardKind nor kAtolKind runs as RunShtrih.
        Result(0);
        if (o_.kind == QLatin1String(kPayCardKind))
            RunTerminal(m, paper);
        else if (o_.kind == QLatin1String(kAtolKind))
            RunAtol(m, paper);
        else
            RunShtrih(m, paper);
    }

    void RunAtol(const QString& m, QStringList& paper)
    {
        // ShowProperties succeeds even while the device is off.
        if (m == QLatin1String("ShowProperties"))
            return;
        // Every other method needs DeviceEnabled set to "1".
        if (!PropOn("DeviceEnabled"))
            return Result(-1, QStringLiteral("Нет связи: устройство не включено"));
        if (m == QLatin1String("GetStatus"))
            return;
        if (m == QLatin1String("SetMode")) {
            // SetMode takes the mode from the Mode property, checks its password with PasswordOf,
            // and sets mode_ directly.
            const int mode = Prop("Mode").toInt();
            if (!PasswordOf(mode))
                return Result(-3, QStringLiteral("Неверный пароль"));
            mode_ = mode;
            return;
        }
        const bool report = m == QLatin1String("Report");
        // A report needs mode 3 when ReportType is 1 (the Z report in ReportPaper) and mode 2
        // otherwise; every other method below needs mode 1. For example, Mode 2 with ReportType 0
        // prints an X report.
        const int needed = report ? (Prop("ReportType").toInt() == 1 ? 3 : 2) : 1;
        if (mode_ != needed)
            return Result(-16, QStringLiteral("Не поддерживается в данном режиме"));
        if (report)
            return ReportPaper(Prop("ReportType").toInt() == 1, paper);
        if (m == QLatin1String("CashIncome") || m == QLatin1String("CashOutcome"))
            return CashPaper(m == QLatin1String("CashIncome"), PropNumber("Summ"), paper);
        if (m == QLatin1String("OpenCheck")) {
            if (open_)
                return Result(-3, QStringLiteral("Чек уже открыт"));
            paper << Centred(QStringLiteral("КАССОВЫЙ ЧЕК / ПРИХОД"));
            // open_ turns on only in Commit, after the journal holds the heading.
            pending_.apply = [this] { OpenReceipt(); };
            return;
        }
        if (m == QLatin1String("AddField"))
            return;
        // These work with or without an open receipt; Alignment "1" centres a PrintField, and
        // PrintString prints Caption as given.
        if (m == QLatin1String("PrintField") || m == QLatin1String("PrintString")) {
            const QString text = Prop("Caption");
            paper << (m == QLatin1String("PrintField") && Prop("Alignment") == QLatin1String("1") ? Centred(text)
                                                                                                  : text);
            return;
        }
        // Every method from here on needs an open receipt.
        if (!open_)
            return Result(-3, QStringLiteral("Чек не открыт"));
        if (m == QLatin1String("Registration")) {
            const double price = PropNumber("Price"), quantity = PropNumber("Quantity");
            // For example, Price 33.333 and Quantity 3 give 100.00; the quantity is printed as its
            // property text.
            const double sum = Kopecks(price * quantity);
            paper << Spread(QStringLiteral("  %1 x %2").arg(Money(price), Prop("Quantity")),
                            QLatin1Char('=') + Money(sum));
            pending_.apply = [this, sum] { total_ += sum; };
            return;
        }
        if (m == QLatin1String("Payment")) {
            const double sum = PropNumber("Summ");
            const int type = Prop("TypeClose").toInt();
            // TypeClose must lie from kPaymentCash to kPaymentPrepaid. Cash goes to paidCash_,
            // kPaymentCashless to paidCashless_, and any other type in range to paidAdvance_.
            if (type < kPaymentCash || type > kPaymentPrepaid)
                return Result(kFirstWrongPaymentType, QStringLiteral("Неверный тип оплаты"));
            // Sums under 0.01, zero and negative ones included, get the same code.
            if (sum < 0.01)
                return Result(kFirstWrongPaymentType, QStringLiteral("Неверная сумма оплаты"));
            pending_.apply = [this, sum, type] {
                (type == kPaymentCash ? paidCash_ : type == kPaymentCashless ? paidCashless_ : paidAdvance_) += sum;
            };
            return;
        }
        if (m == QLatin1String("CancelCheck")) {
            paper << Centred(QStringLiteral("ЧЕК АННУЛИРОВАН")) << QString();
            // Only open_ is cleared; the next OpenReceipt resets the receipt's sums.
            pending_.apply = [this] { open_ = false; };
            return;
        }
        // The payments gathered by the Payment calls are passed as they stand.
        if (m == QLatin1String("CloseCheck"))
            CloseReceipt(Kopecks(total_), paidCash_, paidCashless_, paidAdvance_, kFirstUnderpaid, kFirstChangeOverCash,
                         paper);
    }

    void RunShtrih(const QString& m, QStringList& paper)
    {
        if (m == QLatin1String("ShowProperties"))
            return;
        // Every method other than ShowProperties needs a cashier, administrator or system
        // administrator password.
        if (!PasswordOf(1) && !PasswordOf(2))
            return Result(79, QStringLiteral("Неверный пароль"));
        if (m == QLatin1String("PrintReportWithoutCleaning") || m == QLatin1String("PrintReportWithCleaning")) {
            // Reports need the administrator or system administrator password and no open receipt.
            if (!PasswordOf(2))
                return Result(79, QStringLiteral("Неверный пароль"));
            if (open_)
                return Result(74, QStringLiteral("Открыт чек - операция невозможна"));
            return ReportPaper(m == QLatin1String("PrintReportWithCleaning"), paper);
        }
        if (m == QLatin1String("CashInCome") || m == QLatin1String("CashOutCome"))
            return CashPaper(m == QLatin1String("CashInCome"), PropNumber("Summ1"), paper);
        if (m == QLatin1String("PrintString")) {
            paper << Prop("StringForPrinting");
            return;
        }
        if (m == QLatin1String("PrintWideString")) {
            QString wide;
            // Each character is followed by a space and the end is trimmed, so "ABC" prints as "A
            // B C".
            for (const QChar c : Prop("StringForPrinting"))
                wide += c + QStringLiteral(" ");
            paper << wide.trimmed();
            return;
        }
        if (m == QLatin1String("Sale")) {
            const double price = PropNumber("Price"), quantity = PropNumber("Quantity");
            const double sum = Kopecks(price * quantity);
            if (!open_)
                paper << Centred(QStringLiteral("КАССОВЫЙ ЧЕК / ПРИХОД"));
            paper << Prop("StringForPrinting")
                  << Spread(QStringLiteral("  %1 x %2").arg(Money(price), Prop("Quantity")),
                            QLatin1Char('=') + Money(sum));
            // Whether this Sale opens the receipt is captured now, from open_ as it stands before
            // the commit.
            const bool opening = !open_;
            pending_.apply = [this, sum, opening] {
                if (opening)
                    OpenReceipt();
                total_ += sum;
            };
            return;
        }
        if (m == QLatin1String("CancelCheck")) {
            if (!open_)
                return Result(74, QStringLiteral("Чек не открыт"));
            paper << Centred(QStringLiteral("ЧЕК АННУЛИРОВАН")) << QString();
            pending_.apply = [this] { open_ = false; };
            return;
        }
        if (m == QLatin1String("CloseCheck")) {
            if (!open_)
                return Result(74, QStringLiteral("Чек не открыт"));
            // The discount on the receipt is a percent of its sales.
            const double percent = PropNumber("DiscountOnCheck");
            // For example, a total of 450.00 with DiscountOnCheck 10 takes 45.00 off and leaves
            // 405.00 to pay.
            const double off = percent > 0 ? Kopecks(total_ * percent / 100) : 0.0;
            const double total = Kopecks(total_ - off);
            if (off > 0)
                paper << Spread(QStringLiteral("СКИДКА %1%").arg(Prop("DiscountOnCheck")),
                                QLatin1Char('=') + Money(off));
            // Summ1 cash, Summ2 and Summ4 cashless, Summ3 the prepayment type.
            CloseReceipt(total, PropNumber("Summ1"), PropNumber("Summ2") + PropNumber("Summ4"), PropNumber("Summ3"),
                         kSecondUnderpaid, kSecondChangeOverCash, paper);
            // A refused close prints nothing, not even the discount line, and the receipt stays
            // open.
            if (code_ != 0)
                paper.clear();
        }
    }

    void RunTerminal(const QString& m, QStringList& paper)
    {
        if (m == QLatin1String("ShowProperties"))
            return;
        // Prepare only sets the prompt and description; code_ stays 0 from Run.
        if (m == QLatin1String("PrepareOnLineAuthorization")) {
            description_ = QStringLiteral("Терминал готов");
            prompt_ = QStringLiteral("Вставьте или приложите карту");
            return;
        }
        // OnLineAuthorization
        const QString line
            = Spread(Prop("OperationType").toInt() == 0 ? QStringLiteral("ОПЛАТА") : QStringLiteral("ВОЗВРАТ"),
                     Money(PropNumber("Sum")) + QLatin1Char(' ') + Prop("Currency"));
        // OperationType 0 prints as a payment and any other value as a refund, followed by the sum
        // and Currency. The terminal never sets pending_, so the day totals are untouched.
        paper << Centred(QStringLiteral("ТЕРМИНАЛ")) << Now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) << line;
        // decline forces a refusal with declineCode; an empty description or prompt falls back to
        // a default text.
        if (o_.decline) {
            code_ = o_.declineCode;
            description_ = o_.declineDescription.isEmpty() ? QStringLiteral("Отказ") : o_.declineDescription;
            prompt_ = o_.declinePrompt.isEmpty() ? QStringLiteral("Операция отклонена") : o_.declinePrompt;
            paper << Centred(QStringLiteral("ОТКАЗ")) << prompt_ << QString();
            return;
        }
        // One generator is shared by all simulator objects and seeded once. codes() % 900000 +
        // 100000 lies from 100000 to 999999, always six digits.
        static std::mt19937 codes(std::random_device{}());
        const QString approval = QString::number(100000 + codes() % 900000);
        description_ = QStringLiteral("Одобрено");
        prompt_ = QStringLiteral("Код авторизации ") + approval;
        paper << Centred(QStringLiteral("ОДОБРЕНО")) << prompt_ << QString();
    }

    void OpenReceipt()
    {
        // Opening a receipt zeroes its total and payments.
        open_ = true;
        total_ = paidCash_ = paidCashless_ = paidAdvance_ = 0;
    }

    // Closes the open receipt as a registrar does: the payments must cover
    // the total (nothing unpaid is ever booked to a payment type by the
    // registrar), and change comes from cash only, so the payments other
    // than cash may not exceed the total. Either refusal leaves the receipt
    // open, as a real registrar does, until it is paid or cancelled.
    void CloseReceipt(double total, double cash, double cashless, double advance, int underpaidCode,
                      int changeOverCashCode, QStringList& paper)
    {
        // Each payment is rounded first so the checks compare kopecks; the 0.001 margin absorbs
        // floating-point error.
        cash = Kopecks(cash);
        cashless = Kopecks(cashless);
        advance = Kopecks(advance);
        const double paid = Kopecks(cash + cashless + advance);
        // For example, a total of 405.00 paid with 500.00 cash passes both checks and gives 95.00
        // change; 410.00 cashless alone would be refused as more than the total.
        if (paid + 0.001 < total)
            return Result(underpaidCode, QStringLiteral("Сумма всех типов оплаты меньше итога чека"));
        if (Kopecks(cashless + advance) > total + 0.001)
            return Result(changeOverCashCode, QStringLiteral("Сумма безналичных оплат больше итога чека"));
        const double change = Kopecks(paid - total);
        // The receipt number is the next one in the shift; the count advances only on commit.
        const int number = day_.receipts + 1;
        paper << Spread(QStringLiteral("ИТОГ"), QLatin1Char('=') + Money(total));
        if (cash > 0)
            paper << Spread(QStringLiteral("НАЛИЧНЫМИ"), QLatin1Char('=') + Money(cash));
        if (cashless > 0)
            paper << Spread(QStringLiteral("ЭЛЕКТРОННЫМИ"), QLatin1Char('=') + Money(cashless));
        if (advance > 0)
            paper << Spread(QStringLiteral("ПРЕДОПЛАТОЙ"), QLatin1Char('=') + Money(advance));
        if (change > 0)
            paper << Spread(QStringLiteral("СДАЧА"), QLatin1Char('=') + Money(change));
        paper << Spread(Now().toString(QStringLiteral("dd.MM.yyyy hh:mm")), QStringLiteral("ЧЕК %1").arg(number))
              << QString();
        // Cash is booked net of change, so 500.00 cash with 95.00 change adds 405.00, and sales
        // add the total.
        pending_.apply = [this, total, cash, cashless, advance, change] {
            open_ = false;
            ++day_.receipts;
            ++day_.documents;
            day_.sales = Kopecks(day_.sales + total);
            day_.cash = Kopecks(day_.cash + cash - change);
            day_.cashless = Kopecks(day_.cashless + cashless);
            day_.advance = Kopecks(day_.advance + advance);
        };
    }

    void ReportPaper(bool z, QStringList& paper)
    {
        // The totals line is taken before the commit, so it shows the shift as printed.
        notes_ << day_.TotalsLine(z);
        paper << day_.Report(z) << Now().toString(QStringLiteral("dd.MM.yyyy hh:mm")) << QString();
        // A report counts as a document. A Z report then starts the next shift, for example 3 to
        // 4, with zero sums and the document count kept.
        pending_.apply = [this, z] {
            ++day_.documents;
            if (z) {
                const int next = day_.shift + 1, documents = day_.documents;
                day_ = DayTotals{};
                day_.shift = next;
                day_.documents = documents;
            }
        };
    }

    void CashPaper(bool in, double sum, QStringList& paper)
    {
        // Refused while a receipt is open.
        if (open_)
            return Result(-3, QStringLiteral("Чек уже открыт"));
        paper << Centred(in ? QStringLiteral("ВНЕСЕНИЕ") : QStringLiteral("ВЫПЛАТА"))
              << Spread(QStringLiteral("СУММА"), QLatin1Char('=') + Money(sum))
              << Now().toString(QStringLiteral("dd.MM.yyyy hh:mm")) << QString();
        // The sum is booked as given, without rounding to kopecks.
        pending_.apply = [this, in, sum] {
            ++day_.documents;
            (in ? day_.cashIn : day_.cashOut) += sum;
        };
    }

    // An empty apply means there is nothing to commit.
    struct Pending {
        std::function<void()> apply;
    };

    SimulatorOptions o_;
    KindNames names_;
    Journal journal_;
    QHash<QString, QString> props_;
    int code_ = 0;
    QString description_ = QStringLiteral("Ошибок нет");
    QString prompt_;
    // Starts at 0, so every method that checks the mode fails until SetMode.
    int mode_ = 0;
    // Receipt state is not kept in the day file, so a new simulator starts with no receipt open.
    bool open_ = false;
    double total_ = 0, paidCash_ = 0, paidCashless_ = 0, paidAdvance_ = 0;
    QStringList notes_; // journal lines of the call besides the paper (report totals)
    DayTotals day_;
    Pending pending_;
};

} // namespace

std::unique_ptr<DriverObject> CreateSimulator(const SimulatorOptions& options)
{
    // Returns null for a kind NamesOf does not know, since each known kind has methods.
    if (NamesOf(options.kind).methods.isEmpty())
        return nullptr;
    return std::make_unique<Simulator>(options);
}

} // namespace kirvo::drivers
