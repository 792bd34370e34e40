// The built-in simulators: the journal they keep (every call in order and
// the paper a registrar prints), the day's totals of X and Z reports kept
// across runs, refusals set in kirvo.ini, and a journal that cannot be
// written.
#include "drivers/factory.h"
#include "drivers/fiscal.h"
#include "drivers/simulator.h"
#include "drivertestutil.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::drivers;

namespace {

// The journal split into the calls (without their time) and the paper.
struct JournalText {
    // calls keeps each line that starts with a bracketed hh:mm:ss stamp, with the stamp and its
    // following space cut off. paper keeps each line that starts with eight spaces, a bar and a
    // space, taken from the eleventh character and trimmed. whole keeps the raw text, so a search
    // can cover both calls and paper.
    QStringList calls, paper;
    QString whole;

    explicit JournalText(const QString& path)
    {
        whole = QString::fromUtf8(test::ReadFile(path));
        // Static, so the pattern is compiled once for every JournalText. It is anchored at both
        // ends, so a stamp in the middle of a line does not make that line a call.
        static const QRegularExpression call(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] (.*)$"));
        for (const QString& line : whole.split(QLatin1Char('\n'))) {
            const auto m = call.match(line);
            // A matching call line is never also taken as paper. Lines of neither shape are
            // dropped.
            if (m.hasMatch())
                calls << m.captured(1);
            else if (line.startsWith(QLatin1String("        | ")))
                paper << line.mid(10).trimmed();
        }
    }
    // The paper lines with their blanks squeezed, for comparing.
    QStringList Squeezed() const
    {
        // simplified() trims each line and folds runs of blanks into one space, so "ИТОГ
        // =450.00" compares equal to "ИТОГ =450.00". A blank paper line stays an empty string,
        // which is why the expected lists contain QString().
        QStringList out;
        for (const QString& p : paper)
            out << p.simplified();
        return out;
    }
};

// One temporary directory per Station holds the journal and the day file, so every test and every
// loop pass starts with fresh totals. The directory is removed with the Station. seen gathers what
// the registrar reports through its hooks.
struct Station {
    QTemporaryDir dir;
    test::Seen seen;
    SimulatorOptions options;

    explicit Station(const char* kind)
    {
        // Called first, so the Russian paper and messages compared below are the texts in use.
        test::UseRussian();
        options.kind = QString::fromLatin1(kind);
        options.journalPath = dir.filePath(QStringLiteral("fiscal-journal.txt"));
        options.dayPath = dir.filePath(QStringLiteral("day.txt"));
    }
    std::unique_ptr<FiscalRegistrar> Registrar()
    {
        // The Atol kind gets one simulator built now from the current options. The Shtrih kind
        // gets a factory that builds simulators later. The lambda captures a copy of options, so
        // edits to st.options after Registrar() reach neither kind.
        auto r = std::make_unique<FiscalRegistrar>(FiscalPasswords{}, seen.Hooks());
        if (options.kind == QLatin1String(kAtolKind)) {
            r->SetAtol(CreateSimulator(options));
        } else {
            r->SetDriver(FiscalDriver::Shtrih);
            const SimulatorOptions o = options;
            r->SetShtrihFactory([o] { return CreateSimulator(o); });
        }
        return r;
    }
    JournalText Journal() const { return JournalText(options.journalPath); }
};

// A fixed order: receipt number 8, shown on paper as "Счёт № 000008", and a price of 450 from
// games of 300 and 150. The total after the discount is 450 - 450 * skidka / 100.0, so skidka 10
// gives 450 - 45 = 405.
records::AListOplIIgri Order(double nalich, double sdacha, int skidka = 0)
{
    records::AListOplIIgri o;
    o.ID = 11;
    o.NChet = 8;
    o.Stoim = 450;
    o.Skidka = uint8_t(skidka);
    o.StoimItg = 450 - 450 * skidka / 100.0;
    o.Nalich = nalich;
    o.Sdacha = sdacha;
    o.PLKIgri.push_back({0, QStringLiteral("Гонки"), 0, 1, 300});
    o.PLKIgri.push_back({0, QStringLiteral("Космос VR"), 0, 1, 150});
    return o;
}

// Gives the club name the paper shows after the header and the closing line it shows after the
// sales.
FiscalReceiptSettings Receipt()
{
    FiscalReceiptSettings s;
    s.Edit_Name_Zavd = QStringLiteral("Клуб «Орбита»");
    s.Edit_PoslNadp = QStringLiteral("Приходите к нам ещё");
    return s;
}

} // namespace

// With 200 in cash against 450 and no change, the test expects the other 250 as an electronic
// payment on the paper.
TEST(FiscalSimulator, FirstDriverReceiptInTheJournal)
{
    Station st(kAtolKind);
    auto registrar = st.Registrar();
    ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(200, 0), Receipt()).ok());
    const JournalText j = st.Journal();
    // Every call in order, the passwords hidden.
    ASSERT_GE(j.calls.size(), 10);
    // The simulator announces itself under the AddIn.FprnM45 name. Then come enabling, the status
    // check, the masked password and the mode set, all before any sale.
    EXPECT_TRUE(j.calls[0].contains(QLatin1String("AddIn.FprnM45: simulator ready")));
    EXPECT_EQ(j.calls.mid(1, 6),
              (QStringList{"DeviceEnabled := 1", "ResultCode? -> 0", "GetStatus() -> 0", "Password := ***", "Mode := 1",
                           "SetMode() -> 0"}));
    EXPECT_EQ(j.calls.mid(j.calls.size() - 3),
              (QStringList{"CloseCheck() -> 0", "DeviceEnabled := 0", "ResultCode? -> 0"}));
    // Searches the whole file, not only the calls, so an unmasked password anywhere in the journal
    // fails the test.
    EXPECT_FALSE(j.whole.contains(QLatin1String("Password := 1")));
    // The paper: header, sales, payments of both kinds, the closing line.
    const QStringList paper = j.Squeezed();
    const QStringList want = {QStringLiteral("КАССОВЫЙ ЧЕК / ПРИХОД"),
                              QStringLiteral("Клуб «Орбита»"),
                              QStringLiteral("Счёт № 000008"),
                              QString(),
                              QStringLiteral("Гонки"),
                              QStringLiteral("300.00 x 1 =300.00"),
                              QStringLiteral("Космос VR"),
                              QStringLiteral("150.00 x 1 =150.00"),
                              QString(),
                              QStringLiteral("Приходите к нам ещё"),
                              QString(),
                              QStringLiteral("ИТОГ =450.00"),
                              QStringLiteral("НАЛИЧНЫМИ =200.00"),
                              QStringLiteral("ЭЛЕКТРОННЫМИ =250.00")};
    // One line more than want is required, because the line after the expected block must end with
    // "ЧЕК 1", the first receipt of a fresh day file.
    ASSERT_GE(paper.size(), want.size() + 1);
    EXPECT_EQ(paper.mid(0, want.size()), want);
    EXPECT_TRUE(paper[want.size()].endsWith(QStringLiteral("ЧЕК 1")));
}

// 10 % off 450, 500 handed over: the receipt's total is the 405 due, its
// sales are at their discounted prices, and the 95 change is on the paper,
// with either driver.
TEST(FiscalSimulator, DiscountedReceiptInTheJournal)
{
    // Each kind gets its own Station, so the second pass reads no journal lines and no totals from
    // the first.
    for (const char* kind : {kAtolKind, kShtrihKind}) {
        Station st(kind);
        auto registrar = st.Registrar();
        // Worked figures: 10 % off 450 leaves 405 due. Each sale is scaled by 0.9, so 300 becomes
        // 270 and 150 becomes 135. The discount line shows 45.00, and the change is 500 - 405 =
        // 95. Cash covers everything, so no electronic line may appear.
        ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(500, 95, 10), Receipt()).ok()) << kind;
        const QStringList paper = st.Journal().Squeezed();
        EXPECT_TRUE(paper.contains(QStringLiteral("Клуб «Орбита»"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("Скидка: 10% (45.00)"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("270.00 x 1 =270.00"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("135.00 x 1 =135.00"))) << kind;
        EXPECT_FALSE(paper.contains(QStringLiteral("300.00 x 1 =300.00"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("ИТОГ =405.00"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("НАЛИЧНЫМИ =500.00"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("СДАЧА =95.00"))) << kind;
        EXPECT_FALSE(paper.join(QLatin1Char('\n')).contains(QStringLiteral("ЭЛЕКТРОННЫМИ"))) << kind;
    }
}

// 500 handed over for a game of 450: the registrar is paid the 500 and gives
// back the 50 the operator gave back, not 100.
TEST(FiscalSimulator, CashHandedOverAndItsChangeOnThePaper)
{
    for (const char* kind : {kAtolKind, kShtrihKind}) {
        Station st(kind);
        auto registrar = st.Registrar();
        // 450 due, 500 in cash, 50 change. The negative line checked below would be 450 - 500
        // printed as an electronic payment.
        ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(500, 50), Receipt()).ok()) << kind;
        const QStringList paper = st.Journal().Squeezed();
        EXPECT_TRUE(paper.contains(QStringLiteral("ИТОГ =450.00"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("НАЛИЧНЫМИ =500.00"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("СДАЧА =50.00"))) << kind;
        EXPECT_FALSE(paper.contains(QStringLiteral("ЭЛЕКТРОННЫМИ =-50.00"))) << kind;
    }
}

// The simulators close a receipt as a registrar does: the payments must
// cover the total, and the change comes out of the cash only; a refused
// receipt stays open until it is paid or cancelled.
TEST(FiscalSimulator, ClosingRefusesWhatARegistrarRefuses)
{
    // firstCode and secondCode are the CloseCheck codes expected from the Atol kind and the Shtrih
    // kind. Both are 0 for a receipt that closes.
    struct Case {
        const char* name;
        double cash, cashless, advance; // for sales of 450
        int firstCode, secondCode;
        const char* paperLine; // on the paper of a receipt that closed
    };
    // Worked sums against 450: 400 and 449.99 fall short. Card 500 leaves 50 of change that cash
    // cannot give. 100 + 300 + 200 = 600 leaves 150 of change, but there is only 100 in cash. 100
    // + 150 + 200 is exact, 500 in cash gives 50 change, and 450 in advance is exact.
    const Case cases[] = {
        {"payments short of the total", 400, 0, 0, kFirstUnderpaid, kSecondUnderpaid, ""},
        {"card short of the total", 0, 449.99, 0, kFirstUnderpaid, kSecondUnderpaid, ""},
        {"card above the total", 0, 500, 0, kFirstChangeOverCash, kSecondChangeOverCash, ""},
        {"card and advance above the total", 100, 300, 200, kFirstChangeOverCash, kSecondChangeOverCash, ""},
        {"cash, card and advance", 100, 150, 200, 0, 0, "ПРЕДОПЛАТОЙ =200.00"},
        {"cash with change", 500, 0, 0, 0, 0, "СДАЧА =50.00"},
        {"wholly from the advance", 0, 0, 450, 0, 0, "ПРЕДОПЛАТОЙ =450.00"},
    };
    for (const Case& c : cases) {
        for (const char* kind : {kAtolKind, kShtrihKind}) {
            // Compares pointers. This holds only because kind is always one of the two constants
            // themselves.
            const bool first = kind == kAtolKind;
            Station st(kind);
            // Drives a bare simulator without a registrar, so each call and its raw return code
            // are under the test's control.
            std::unique_ptr<DriverObject> o = CreateSimulator(st.options);
            ASSERT_NE(o, nullptr);
            // A failed ASSERT inside the lambda returns only from the lambda. The test then goes
            // on to the payments and the CloseCheck expectation.
            const auto sell = [&] {
                // The Atol kind needs enabling, a password, mode 1, SetMode and OpenCheck before
                // registering a sale of 450 x 1. The Shtrih kind takes a password and a single
                // Sale call.
                if (first) {
                    o->SetBool(QStringLiteral("DeviceEnabled"), true);
                    o->SetProperty(QStringLiteral("Password"), QStringLiteral("1"));
                    o->SetInt(QStringLiteral("Mode"), 1);
                    ASSERT_EQ(o->Call(QStringLiteral("SetMode")), 0);
                    ASSERT_EQ(o->Call(QStringLiteral("OpenCheck")), 0);
                    o->SetAmount(QStringLiteral("Price"), 450);
                    o->SetInt(QStringLiteral("Quantity"), 1);
                    ASSERT_EQ(o->Call(QStringLiteral("Registration")), 0);
                } else {
                    o->SetProperty(QStringLiteral("Password"), QStringLiteral("30"));
                    o->SetAmount(QStringLiteral("Price"), 450);
                    o->SetInt(QStringLiteral("Quantity"), 1);
                    ASSERT_EQ(o->Call(QStringLiteral("Sale")), 0);
                }
            };
            sell();
            if (first) {
                // One Payment call per nonzero sum, in the order cash, cashless, advance, as
                // TypeClose 0, 1 and 2. Zero sums are skipped, so a case pays only with what it
                // lists.
                const std::pair<double, int> payments[] = {{c.cash, 0}, {c.cashless, 1}, {c.advance, 2}};
                for (const auto& [sum, type] : payments) {
                    if (sum <= 0)
                        continue;
                    o->SetAmount(QStringLiteral("Summ"), sum);
                    o->SetInt(QStringLiteral("TypeClose"), type);
                    ASSERT_EQ(o->Call(QStringLiteral("Payment")), 0);
                }
            } else {
                // The Shtrih kind takes all four sums as properties before CloseCheck, zero ones
                // included. Summ4 is 0 in every case.
                o->SetAmount(QStringLiteral("Summ1"), c.cash);
                o->SetAmount(QStringLiteral("Summ2"), c.cashless);
                o->SetAmount(QStringLiteral("Summ3"), c.advance);
                o->SetAmount(QStringLiteral("Summ4"), 0);
            }
            const int want = first ? c.firstCode : c.secondCode;
            EXPECT_EQ(o->Call(QStringLiteral("CloseCheck")), want) << c.name << ", " << kind;
            const QStringList paper = st.Journal().Squeezed();
            // A refused closing must print no total and must leave the receipt open. So
            // CancelCheck has to succeed, and the cancel line has to appear on the paper.
            if (want != 0) {
                EXPECT_FALSE(paper.contains(QStringLiteral("ИТОГ =450.00"))) << c.name << ", " << kind;
                // Still open: the registrar takes no report until it is
                // cancelled.
                EXPECT_EQ(o->Call(QStringLiteral("CancelCheck")), 0) << c.name << ", " << kind;
                EXPECT_TRUE(st.Journal().Squeezed().contains(QStringLiteral("ЧЕК АННУЛИРОВАН")));
            } else {
                EXPECT_TRUE(paper.contains(QStringLiteral("ИТОГ =450.00"))) << c.name << ", " << kind;
                // Only the cases that close have a non-empty paperLine, so this never searches for
                // an empty line.
                EXPECT_TRUE(paper.contains(QString::fromUtf8(c.paperLine))) << c.name << ", " << kind;
            }
        }
    }
}

// A receipt refused after the registrar opened it is cancelled, so the
// next paid order still gets its fiscal receipt.
TEST(FiscalSimulator, RefusedReceiptIsCancelledAndTheNextPrints)
{
    // The simulator, refusing its next closing once.
    class RefuseOneClosing : public DriverObject {
    public:
        // Takes ownership of the wrapped simulator and forwards property reads and writes to it.
        explicit RefuseOneClosing(std::unique_ptr<DriverObject> o)
            : o_(std::move(o))
        {
        }
        void SetProperty(const QString& n, const QString& v) override { o_->SetProperty(n, v); }
        QString GetProperty(const QString& n) override { return o_->GetProperty(n); }
        int Call(const QString& m) override
        {
            // refused_ is recomputed on every call, so ResultCode and ResultDescription report the
            // refusal only until the next call. done_ latches after the first CloseCheck, so a
            // later CloseCheck reaches the simulator. The refused CloseCheck is never passed on,
            // so the simulator's receipt stays open.
            refused_ = m == QLatin1String("CloseCheck") && !done_;
            done_ = done_ || refused_;
            return refused_ ? -3 : o_->Call(m);
        }
        int ResultCode() override { return refused_ ? -3 : o_->ResultCode(); }
        QString ResultDescription() override
        {
            return refused_ ? QStringLiteral("Нет бумаги") : o_->ResultDescription();
        }

    private:
        std::unique_ptr<DriverObject> o_;
        bool done_ = false, refused_ = false;
    };
    for (const char* kind : {kAtolKind, kShtrihKind}) {
        Station st(kind);
        FiscalRegistrar registrar(FiscalPasswords{}, st.seen.Hooks());
        if (kind == kAtolKind) {
            registrar.SetAtol(std::make_unique<RefuseOneClosing>(CreateSimulator(st.options)));
        } else {
            registrar.SetDriver(FiscalDriver::Shtrih);
            const SimulatorOptions o = st.options;
            registrar.SetShtrihFactory([o] { return std::make_unique<RefuseOneClosing>(CreateSimulator(o)); });
        }
        // The first receipt is refused at closing and the second must print. The Z report counting
        // "ЧЕКОВ 1" shows the refused one was cancelled, not counted. Exactly one notice is
        // expected, for the single refusal.
        EXPECT_FALSE(registrar.PrintFiscalReceipt(Order(500, 50), Receipt()).ok()) << kind;
        EXPECT_TRUE(registrar.PrintFiscalReceipt(Order(500, 50), Receipt()).ok()) << kind;
        EXPECT_TRUE(registrar.FiscalZReport().ok()) << kind;
        const QStringList paper = st.Journal().Squeezed();
        EXPECT_TRUE(paper.contains(QStringLiteral("ЧЕК АННУЛИРОВАН"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("ЧЕКОВ 1"))) << kind;
        EXPECT_EQ(st.seen.notices.size(), 1) << kind;
    }
}

// X shows the day so far, Z prints it and starts a new shift; the day
// survives a restart of the program.
TEST(FiscalSimulator, DayTotalsOfXAndZReports)
{
    // The inner block destroys the first registrar. The second one, built over the same day path,
    // must read back the totals written by the first.
    for (const char* kind : {kAtolKind, kShtrihKind}) {
        Station st(kind);
        {
            auto registrar = st.Registrar();
            // Worked totals. 500 handed over for 450 with 50 change gives cash 450. Order(0, 0)
            // pays nothing in cash, so its 450 is expected as electronic. The order with a Kod and
            // a total of 0 is expected as a 200 prepayment. Sales are 450 + 450 + 200 = 1100, and
            // the drawer is 450 + 1000 - 300 = 1150.
            ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(500, 50), Receipt()).ok()) << kind;
            ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(0, 0), Receipt()).ok()) << kind;
            records::AListOplIIgri advance = Order(0, 0);
            advance.Kod = QStringLiteral("1234567");
            advance.Stoim = 200;
            advance.StoimItg = 0;
            advance.PLKIgri = {{0, QStringLiteral("Гонки"), 0, 1, 200}};
            ASSERT_TRUE(registrar->PrintFiscalReceipt(advance, Receipt()).ok()) << kind;
            ASSERT_TRUE(registrar->FiscalCashIn(1000).ok()) << kind;
            ASSERT_TRUE(registrar->FiscalCashOut(300).ok()) << kind;
        }
        auto registrar = st.Registrar(); // the next run
        ASSERT_TRUE(registrar->FiscalXReport().ok()) << kind;
        ASSERT_TRUE(registrar->FiscalZReport().ok()) << kind;
        ASSERT_TRUE(registrar->FiscalXReport().ok()) << kind;
        const QStringList paper = st.Journal().Squeezed();
        // Returns the nth report (0-based) with the ten lines after its title, found by lines
        // starting with "ОТЧЁТ". It returns an empty list when there are fewer reports, and
        // value() on that list gives an empty string, so a missing report fails a comparison
        // instead of crashing.
        const auto report = [&paper](int nth) {
            int seen = -1;
            for (int i = 0; i < paper.size(); ++i)
                if (paper[i].startsWith(QStringLiteral("ОТЧЁТ")) && ++seen == nth)
                    return paper.mid(i, 11);
            return QStringList();
        };
        // The receipt with 500 handed over for 450 pays 500 in cash, and the
        // registrar gives 50 back as change; the one paid from a card's
        // advance is a prepayment, not cash.
        const QStringList x = report(0);
        // Only the first ten lines are compared. The eleventh line that report() takes is left
        // unchecked.
        EXPECT_EQ(x.mid(0, 10),
                  (QStringList{"ОТЧЁТ БЕЗ ГАШЕНИЯ", "СМЕНА 1", "ЧЕКОВ 3", "ПРИХОД =1100.00", "НАЛИЧНЫМИ =450.00",
                               "ЭЛЕКТРОННЫМИ =450.00", "ПРЕДОПЛАТОЙ =200.00", "ВНЕСЕНИЯ =1000.00", "ВЫПЛАТЫ =300.00",
                               "НАЛИЧНЫХ В КАССЕ =1150.00"}))
            << kind;
        // The same totals on one line of the journal, for reading back.
        const QStringList calls = st.Journal().calls;
        // Keeps only the calls that start with "TOTALS ", in journal order: X, then Z, then X
        // again.
        const QStringList totals = calls.filter(QRegularExpression(QStringLiteral("^TOTALS ")));
        EXPECT_EQ(totals,
                  (QStringList{"TOTALS X shift=1 receipts=3 sales=1100.00 cash=450.00 cashless=450.00 advance=200.00 "
                               "cash_in=1000.00 cash_out=300.00 drawer=1150.00",
                               "TOTALS Z shift=1 receipts=3 sales=1100.00 cash=450.00 cashless=450.00 advance=200.00 "
                               "cash_in=1000.00 cash_out=300.00 drawer=1150.00",
                               "TOTALS X shift=2 receipts=0 sales=0.00 cash=0.00 cashless=0.00 advance=0.00 "
                               "cash_in=0.00 cash_out=0.00 drawer=0.00"}))
            << kind;
        // The Z report carries shift 1's three receipts. The X report after it is shift 2 with
        // nothing yet.
        EXPECT_EQ(report(1).value(0), QStringLiteral("ОТЧЁТ О ЗАКРЫТИИ СМЕНЫ")) << kind;
        EXPECT_EQ(report(1).value(2), QStringLiteral("ЧЕКОВ 3")) << kind;
        EXPECT_EQ(report(2).mid(1, 3), (QStringList{"СМЕНА 2", "ЧЕКОВ 0", "ПРИХОД =0.00"})) << kind;
        // The cash-in and cash-out documents must also be on the paper, the latter showing its
        // 300.
        EXPECT_TRUE(paper.contains(QStringLiteral("ВНЕСЕНИЕ"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("СУММА =300.00"))) << kind;
    }
}

// A refusal set in kirvo.ini stops the receipt at that call, with the code
// and description given there.
TEST(FiscalSimulator, RefusalFromKirvoIni)
{
    // driver picks the kind through Radio_VibFisReg (0 or 1). failAt is the method or property
    // named in kirvo.ini. lastCall is the exact journal line of the refused step. A refused
    // property write, like DeviceEnabled, shows no result text.
    struct Case {
        const char* name;
        int driver;
        const char* failAt;
        const char* lastCall;
    };
    const Case cases[] = {
        {"first driver, enabling", 0, "DeviceEnabled", "DeviceEnabled := 1"},
        {"first driver, opening", 0, "OpenCheck", "OpenCheck() -> -3 (Нет бумаги)"},
        {"first driver, sale", 0, "Registration", "Registration() -> -3 (Нет бумаги)"},
        {"first driver, payment", 0, "Payment", "Payment() -> -3 (Нет бумаги)"},
        {"first driver, closing", 0, "CloseCheck", "CloseCheck() -> -3 (Нет бумаги)"},
        {"second driver, text", 1, "PrintString", "PrintString() -> -3 (Нет бумаги)"},
        {"second driver, sale", 1, "Sale", "Sale() -> -3 (Нет бумаги)"},
        {"second driver, closing", 1, "CloseCheck", "CloseCheck() -> -3 (Нет бумаги)"},
    };
    for (const Case& c : cases) {
        test::UseRussian();
        QTemporaryDir dir;
        // %1 is replaced by failAt. The code -3 and the description are what the refused step and
        // the notice must carry.
        ASSERT_TRUE(test::WriteFile(dir.filePath(QStringLiteral("kirvo.ini")),
                                    QStringLiteral("[fiscal]\ndriver=simulator\nfail_at=%1\nfail_code=-3\n"
                                                   "fail_description=Нет бумаги\n")
                                        .arg(QLatin1String(c.failAt))
                                        .toUtf8()));
        test::Seen seen;
        DriverSettings s;
        s.Check_IspFisReg = true;
        s.Radio_VibFisReg = c.driver;
        // The configuration is loaded from the temporary directory, so the journal lands there as
        // fiscal-journal.txt.
        Drivers d = CreateDrivers(s, LoadDriverConfig(dir.path()), dir.path(), seen.Hooks(), 77);
        ASSERT_FALSE(d.registrarFailed) << c.name << d.registrarReason.toStdString();
        const FiscalResult r = d.registrar->PrintFiscalReceipt(Order(500, 50), Receipt());
        EXPECT_EQ(r.status, FiscalStatus::RegistrarError) << c.name;
        EXPECT_EQ(r.code, -3) << c.name;
        const JournalText j(dir.filePath(QStringLiteral("fiscal-journal.txt")));
        // An exact line match, which must exist before the calls that follow it are checked.
        const int at = j.calls.indexOf(QString::fromUtf8(c.lastCall));
        ASSERT_GE(at, 0) << c.name;
        // After the refused call only the reads of its result follow, and
        // the cancelling of a receipt the registrar holds open.
        for (const QString& later : j.calls.mid(at + 1))
            EXPECT_TRUE(later.startsWith(QLatin1String("Result")) || later.startsWith(QLatin1String("CancelCheck()"))
                        || later == QLatin1String("DeviceEnabled := 0"))
                << c.name << ": " << later.toStdString();
        // No receipt may close. The refusal must reach the operator as exactly one notice, with no
        // warning, ending with the receipt number line, plus a single log entry with action 71.
        EXPECT_FALSE(j.Squeezed().contains(QStringLiteral("ИТОГ =450.00"))) << c.name;
        EXPECT_TRUE(seen.warnings.isEmpty()) << c.name;
        EXPECT_EQ(seen.notices.size(), 1) << c.name;
        EXPECT_TRUE(seen.notices.value(0).startsWith(QStringLiteral("Ошибка ККМ: "))) << c.name;
        EXPECT_TRUE(seen.notices.value(0).endsWith(QStringLiteral("\nСчёт № 000008"))) << c.name;
        ASSERT_EQ(seen.log.size(), 1u) << c.name;
        EXPECT_EQ(seen.log[0].action, 71) << c.name;
    }
}

// A journal that cannot be written (a full disk) makes the call a refusal
// the operator is told about; nothing crashes and nothing is half done.
TEST(FiscalSimulator, FullDiskIsARefusal)
{
    // Every write to /dev/full fails with no space left, as on a full disk, so this test needs a
    // system that has that device.
    Station st(kAtolKind);
    st.options.journalPath = QStringLiteral("/dev/full");
    st.options.dayPath.clear();
    auto registrar = st.Registrar();
    const FiscalResult r = registrar->PrintFiscalReceipt(Order(500, 50), Receipt());
    EXPECT_EQ(r.status, FiscalStatus::RegistrarError);
    // The refusal carries kJournalNotWritten as its code. The notice starts with the journal
    // message, and the write error follows it.
    EXPECT_EQ(r.code, kJournalNotWritten);
    ASSERT_EQ(st.seen.notices.size(), 1);
    EXPECT_TRUE(st.seen.notices[0].startsWith(QStringLiteral("Ошибка ККМ: Журнал не записан: ")))
        << st.seen.notices[0].toStdString();
    EXPECT_TRUE(st.seen.warnings.isEmpty());
}

// An existing file keeps its earlier text, and each Append adds after it. An entry of several
// lines is written whole.
TEST(FiscalSimulator, JournalStartsEachEntryOnItsOwnLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.txt"));
    ASSERT_TRUE(test::WriteFile(path, "earlier entry\n"));
    Journal j(path);
    EXPECT_TRUE(j.Append(QStringLiteral("one\n")));
    EXPECT_TRUE(j.Append(QStringLiteral("two\nthree\n")));
    EXPECT_EQ(test::ReadFile(path), QByteArray("earlier entry\none\ntwo\nthree\n"));
    // Append on /dev/full must return false and leave a non-empty error() for the caller to show.
    Journal full(QStringLiteral("/dev/full"));
    EXPECT_FALSE(full.Append(QStringLiteral("x\n")));
    EXPECT_FALSE(full.error().isEmpty());
}

// The administrator password is set to 27 while the registrar sends 29, so the X report must stop
// at SetMode. This failure is expected as a warning, not a notice.
TEST(FiscalSimulator, WrongModePasswordIsRefused)
{
    Station st(kAtolKind);
    st.options.passwords.administrator = QStringLiteral("27");
    auto registrar = st.Registrar(); // sends 29
    const FiscalResult r = registrar->FiscalXReport();
    EXPECT_EQ(r.status, FiscalStatus::RegistrarError);
    EXPECT_EQ(r.step, QStringLiteral("SetMode"));
    EXPECT_EQ(st.seen.warnings, QStringList{QStringLiteral("Ошибка ККМ: Неверный пароль")});
}
