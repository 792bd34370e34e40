// The registrar operations against a driver object that records every call:
// the exact call order of the receipt, the reports and cash in/out for both
// drivers, the payments and their rounding, a refusal at every step, and a
// missing driver.
#include "drivers/fiscal.h"
#include "drivertestutil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kirvo;
using namespace kirvo::drivers;
using kirvo::test::LoggedAction;
using kirvo::test::RecordingObject;
using kirvo::test::Seen;

namespace {

records::AListOplIIgri SampleOrder()
{
    records::AListOplIIgri o;
    o.ID = 7;
    o.NChet = 42;
    o.Naim_Adm = QStringLiteral("Иванова");
    o.Stoim = 450;
    o.StoimItg = 450;
    o.Nalich = 500; // cash 500 handed over for 450
    o.Sdacha = 50;
    o.PLKIgri.push_back({0, QStringLiteral("Гонки"), 0, 1, 300});
    o.PLKIgri.push_back({0, QStringLiteral("Космос VR"), 0, 1, 150});
    return o;
}

FiscalReceiptSettings SampleSettings()
{
    FiscalReceiptSettings s;
    s.Edit_Name_Zavd = QStringLiteral("Клуб «Орбита»");
    s.Edit_INN_Zavd = QStringLiteral("7701234567");
    s.Edit_Adr_Zavd = QStringLiteral("Москва, ул. Ленина, 1");
    s.CheckBox_PoslNadpB = true;
    s.Edit_PoslNadp = QStringLiteral("Приходите к нам ещё");
    return s;
}

// A registrar over a recording object it does not own (the test keeps it).
class Borrowed : public DriverObject {
public:
    explicit Borrowed(DriverObject& o)
        : o_(o)
    {
    }
    void SetProperty(const QString& n, const QString& v) override { o_.SetProperty(n, v); }
    QString GetProperty(const QString& n) override { return o_.GetProperty(n); }
    int Call(const QString& m) override { return o_.Call(m); }
    int ResultCode() override { return o_.ResultCode(); }
    QString ResultDescription() override { return o_.ResultDescription(); }

private:
    DriverObject& o_;
};

struct Bench {
    RecordingObject rec;
    Seen seen;
    FiscalRegistrar registrar{FiscalPasswords{}, seen.Hooks()};

    explicit Bench(FiscalDriver d)
    {
        test::UseRussian();
        registrar.SetDriver(d);
        if (d == FiscalDriver::Atol)
            registrar.SetAtol(std::make_unique<Borrowed>(rec));
        else
            registrar.SetShtrihFactory([this] { return std::make_unique<Borrowed>(rec); });
    }
};

QStringList AtolLine(bool header, const QString& text)
{
    return {QStringLiteral("FontBold := ") + (header ? "1" : "0"),
            QStringLiteral("FontUnderline := 0"),
            QStringLiteral("Alignment := ") + (header ? "1" : "0"),
            QStringLiteral("Caption := ") + text,
            QStringLiteral("AddField()"),
            QStringLiteral("PrintField()")};
}

QStringList ShtrihLine(const QString& text, const QString& method = QStringLiteral("PrintString"))
{
    return {QStringLiteral("UseReceiptRibbon := 1"), QStringLiteral("UseJournalRibbon := 1"),
            QStringLiteral("StringForPrinting := ") + text, method + QStringLiteral("()"),
            QStringLiteral("ResultCode?")};
}

QStringList Taxes()
{
    return {"Tax1 := 0", "Tax2 := 0", "Tax3 := 0", "Tax4 := 0"};
}

} // namespace

TEST(FiscalReceipt, FirstDriverCallsInOrder)
{
    Bench b(FiscalDriver::Atol);
    const FiscalResult r = b.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
    EXPECT_TRUE(r.ok());

    QStringList want = {"DeviceEnabled := 1", "ResultCode?", "GetStatus()", "Password := 1",
                        "Mode := 1",          "SetMode()",   "OpenCheck()"};
    want << AtolLine(true, QStringLiteral("Клуб «Орбита»")) << AtolLine(true, QStringLiteral("ИНН 7701234567"))
         << AtolLine(true, QStringLiteral("Москва, ул. Ленина, 1")) << AtolLine(true, QStringLiteral("Счёт № 000042"))
         << AtolLine(false, QStringLiteral("Администратор: Иванова")) << AtolLine(false, QStringLiteral(" "));
    want << "TextWrap := 1" << QStringLiteral("Caption := Гонки") << "PrintString()"
         << "Price := 300.00"
         << "Quantity := 1"
         << "Department := 1"
         << "Registration()";
    want << "TextWrap := 1" << QStringLiteral("Caption := Космос VR") << "PrintString()"
         << "Price := 150.00"
         << "Quantity := 1"
         << "Department := 1"
         << "Registration()";
    // Cash 500 for 450 with change 50: one cash payment of the 500 handed
    // over (the registrar gives the 50 back), no cashless.
    want << "Summ := 500.00"
         << "TypeClose := 0"
         << "Payment()";
    want << AtolLine(false, QStringLiteral(" ")) << AtolLine(true, QStringLiteral("Приходите к нам ещё"))
         << AtolLine(false, QStringLiteral(" "));
    want << "CloseCheck()"
         << "DeviceEnabled := 0"
         << "ResultCode?";
    EXPECT_EQ(b.rec.calls, want);
    EXPECT_TRUE(b.seen.warnings.isEmpty());
    ASSERT_EQ(b.seen.log.size(), 1u);
    EXPECT_EQ(b.seen.log[0], (LoggedAction{65, 15, 7, QString()}));
}

TEST(FiscalReceipt, SecondDriverCallsInOrder)
{
    Bench b(FiscalDriver::Shtrih);
    const FiscalResult r = b.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
    EXPECT_TRUE(r.ok());

    QStringList want = {"Password := 30"};
    want << ShtrihLine(QStringLiteral("Клуб «Орбита»")) << ShtrihLine(QStringLiteral("ИНН 7701234567"))
         << ShtrihLine(QStringLiteral("Москва, ул. Ленина, 1")) << ShtrihLine(QStringLiteral("Счёт № 000042"))
         << ShtrihLine(QStringLiteral("Администратор: Иванова"))
         << ShtrihLine(QStringLiteral(" "), QStringLiteral("PrintWideString"));
    want << "Price := 300.00"
         << "Quantity := 1" << QStringLiteral("StringForPrinting := Гонки") << Taxes() << "Sale()"
         << "ResultCode?";
    want << "Price := 150.00"
         << "Quantity := 1" << QStringLiteral("StringForPrinting := Космос VR") << Taxes() << "Sale()"
         << "ResultCode?";
    want << ShtrihLine(QStringLiteral(" ")) << ShtrihLine(QStringLiteral("Приходите к нам ещё"))
         << ShtrihLine(QStringLiteral(" "));
    want << "Summ1 := 500.00"
         << "Summ2 := 0.00"
         << "Summ3 := 0.00"
         << "Summ4 := 0.00" << Taxes() << "DiscountOnCheck := 0"
         << "StringForPrinting := "
         << "CloseCheck()"
         << "ResultCode?";
    EXPECT_EQ(b.rec.calls, want);
    ASSERT_EQ(b.seen.log.size(), 1u);
    EXPECT_EQ(b.seen.log[0], (LoggedAction{65, 15, 7, QString()}));
}

TEST(FiscalReceipt, CardDiscountAdvanceAndHolderLines)
{
    Bench b(FiscalDriver::Atol);
    QList<records::AListKlSkid> holders;
    records::AListKlSkid other;
    other.Kod = QStringLiteral("99");
    holders << other;
    records::AListKlSkid h;
    h.Kod = QStringLiteral("1234567");
    h.Adres = QStringLiteral("ул. Мира, 5");
    h.Email = QStringLiteral("anna@example.org"); // no phone: no phone line
    holders << h;
    records::AListKlSkid second = h;
    second.Adres = QStringLiteral("не эта");
    holders << second;

    FiscalReceiptSettings s = SampleSettings();
    s.Edit_INN_Zavd.clear();
    s.Edit_Adr_Zavd.clear();
    s.CheckBox_PoslNadpB = false;
    s.CheckBox_IspDK = true;
    s.CardHolderList = &holders;
    records::AListOplIIgri o = SampleOrder();
    o.Naim_Adm.clear();
    o.Kod = QStringLiteral("1234567");
    o.FIO = QStringLiteral("Анна Петрова");
    o.Skidka = 15;
    o.Stoim = 333.33; // 15 % of it is 49.9995 -> 50.00
    o.Avans = 20;
    b.registrar.PrintFiscalReceipt(o, s);

    QStringList captions;
    for (const QString& c : b.rec.calls)
        if (c.startsWith(QLatin1String("Caption := ")))
            captions << c.mid(11);
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Клуб «Орбита»"), QStringLiteral("Счёт № 000042"),
                           QStringLiteral("Дисконтная Карта: 1234567"), QStringLiteral("Посетитель: Анна Петрова"),
                           QStringLiteral("Адрес: ул. Мира, 5"), QStringLiteral("E-mail: anna@example.org"),
                           QStringLiteral("Скидка: 15% (50.00)"), QStringLiteral("Аванс / Бонус: 20.00"),
                           QStringLiteral(" "), QStringLiteral("Гонки"), QStringLiteral("Космос VR")}));
}

// The payments of both drivers from the cash, change and amount of an order.
TEST(FiscalReceipt, PaymentsOfBothDrivers)
{
    struct Case {
        const char* name;
        int rounding;
        double nalich, sdacha, stoimItg;
        QStringList atol;   // Summ and TypeClose pairs
        QStringList shtrih; // Summ1, Summ2
    };
    const Case cases[] = {
        {"cash 500 for 450", 1, 500, 50, 450, {"500.00/0"}, {"500.00", "0.00"}},
        {"mixed", 1, 200, 0, 450, {"200.00/0", "250.00/1"}, {"200.00", "250.00"}},
        {"cashless only", 1, 0, 0, 450, {"450.00/1"}, {"0.00", "450.00"}},
        {"cash below a kopeck", 1, 0.004, 0, 450, {"450.00/1"}, {"0.00", "450.00"}},
        {"rest below a kopeck", 1, 450, 0, 450.005, {"450.00/0"}, {"450.00", "0.00"}},
        {"rounded to whole units", 3, 100.4, 0, 300.2, {"100.00/0", "200.00/1"}, {"100.00", "200.00"}},
    };
    for (const Case& c : cases) {
        for (FiscalDriver d : {FiscalDriver::Atol, FiscalDriver::Shtrih}) {
            Bench b(d);
            money::MoneyOptions mo = money::CurrentMoneyOptions();
            mo.RoundingMode = c.rounding;
            money::SetMoneyOptions(mo);
            records::AListOplIIgri o = SampleOrder();
            o.Nalich = c.nalich;
            o.Sdacha = c.sdacha;
            o.StoimItg = c.stoimItg;
            b.registrar.PrintFiscalReceipt(o, SampleSettings());
            QStringList got;
            const QStringList& calls = b.rec.calls;
            for (int i = 0; i < calls.size(); ++i) {
                if (d == FiscalDriver::Atol && calls[i].startsWith(QLatin1String("Summ := ")))
                    got << calls[i].mid(8) + QLatin1Char('/') + calls[i + 1].mid(13);
                if (d == FiscalDriver::Shtrih
                    && (calls[i].startsWith(QLatin1String("Summ1 := "))
                        || calls[i].startsWith(QLatin1String("Summ2 := "))))
                    got << calls[i].mid(9);
            }
            EXPECT_EQ(got, d == FiscalDriver::Atol ? c.atol : c.shtrih)
                << c.name << (d == FiscalDriver::Atol ? " (first driver)" : " (second driver)");
        }
    }
}

// The reports and cash operations, each with its mode and password.
TEST(FiscalOperations, CallsInOrder)
{
    struct Case {
        const char* name;
        FiscalDriver driver;
        std::function<FiscalResult(FiscalRegistrar&)> run;
        QStringList want;
    };
    const QStringList open1 = {"DeviceEnabled := 1", "ResultCode?", "GetStatus()"};
    const QStringList close1 = {"DeviceEnabled := 0", "ResultCode?"};
    const Case cases[] = {
        {"X report", FiscalDriver::Atol, [](FiscalRegistrar& r) { return r.FiscalXReport(); },
         open1 + QStringList{"Password := 29", "Mode := 2", "SetMode()", "ReportType := 2", "Report()"} + close1},
        {"Z report", FiscalDriver::Atol, [](FiscalRegistrar& r) { return r.FiscalZReport(); },
         open1 + QStringList{"Password := 30", "Mode := 3", "SetMode()", "ReportType := 1", "Report()"} + close1},
        {"cash in", FiscalDriver::Atol, [](FiscalRegistrar& r) { return r.FiscalCashIn(1000); },
         open1 + QStringList{"Password := 1", "Mode := 1", "SetMode()", "Summ := 1000.00", "CashIncome()"} + close1},
        {"cash out", FiscalDriver::Atol, [](FiscalRegistrar& r) { return r.FiscalCashOut(250.5); },
         open1 + QStringList{"Password := 1", "Mode := 1", "SetMode()", "Summ := 250.50", "CashOutcome()"} + close1},
        {"X report",
         FiscalDriver::Shtrih,
         [](FiscalRegistrar& r) { return r.FiscalXReport(); },
         {"Password := 30", "PrintReportWithoutCleaning()", "ResultCode?"}},
        {"Z report",
         FiscalDriver::Shtrih,
         [](FiscalRegistrar& r) { return r.FiscalZReport(); },
         {"Password := 30", "PrintReportWithCleaning()", "ResultCode?"}},
        {"cash in",
         FiscalDriver::Shtrih,
         [](FiscalRegistrar& r) { return r.FiscalCashIn(1000); },
         {"Password := 30", "Summ1 := 1000.00", "CashInCome()", "ResultCode?"}},
        {"cash out",
         FiscalDriver::Shtrih,
         [](FiscalRegistrar& r) { return r.FiscalCashOut(250.5); },
         {"Password := 30", "Summ1 := 250.50", "CashOutCome()", "ResultCode?"}},
    };
    for (const Case& c : cases) {
        Bench b(c.driver);
        EXPECT_TRUE(c.run(b.registrar).ok()) << c.name;
        EXPECT_EQ(b.rec.calls, c.want) << c.name << " driver " << int(c.driver);
        EXPECT_TRUE(b.seen.log.empty()) << c.name;
    }
}

// A refusal at any call that answers a code stops the operation right
// there: the first driver shows "Ошибка ККМ: <description>" and logs it,
// the second only logs "(code) description"; no receipt is logged as printed.
TEST(FiscalReceipt, RefusalAtEveryStepStopsThere)
{
    for (FiscalDriver d : {FiscalDriver::Atol, FiscalDriver::Shtrih}) {
        Bench whole(d);
        whole.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
        const int steps = whole.rec.codedCalls;
        ASSERT_GT(steps, 10);
        for (int k = 0; k < steps; ++k) {
            Bench b(d);
            b.rec.failAt = k;
            const FiscalResult r = b.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
            const QString where = QStringLiteral("driver %1 step %2").arg(int(d)).arg(k);
            EXPECT_EQ(r.status, FiscalStatus::RegistrarError) << where.toStdString();
            EXPECT_EQ(r.code, -3) << where.toStdString();
            EXPECT_FALSE(r.resetChange);
            EXPECT_EQ(b.rec.codedCalls, k + 1) << "calls went on after the refusal, " << where.toStdString();
            ASSERT_GE(b.rec.calls.size(), 2);
            EXPECT_EQ(b.rec.calls.last(), QStringLiteral("ResultDescription?")) << where.toStdString();
            ASSERT_EQ(b.seen.log.size(), 1u) << where.toStdString();
            if (d == FiscalDriver::Atol) {
                EXPECT_EQ(b.seen.warnings, QStringList{QStringLiteral("Ошибка ККМ: Нет бумаги")});
                EXPECT_EQ(b.seen.log[0], (LoggedAction{71, 0, 0, QStringLiteral("Нет бумаги")}));
            } else {
                EXPECT_TRUE(b.seen.warnings.isEmpty());
                EXPECT_EQ(b.seen.log[0], (LoggedAction{71, 0, 0, QStringLiteral("(-3) Нет бумаги")}));
                EXPECT_EQ(b.rec.calls[b.rec.calls.size() - 2], QStringLiteral("ResultCode?"));
            }
        }
    }
}

TEST(FiscalOperations, RefusalOfTheCashOperation)
{
    Bench b(FiscalDriver::Atol);
    b.rec.failAt = 3; // GetStatus, DeviceEnabled, SetMode, then CashOutcome
    const FiscalResult r = b.registrar.FiscalCashOut(100);
    EXPECT_EQ(r.status, FiscalStatus::RegistrarError);
    EXPECT_EQ(r.step, QStringLiteral("CashOutcome"));
    EXPECT_EQ(b.seen.warnings, QStringList{QStringLiteral("Ошибка ККМ: Нет бумаги")});
    EXPECT_FALSE(b.rec.calls.contains(QStringLiteral("DeviceEnabled := 0")));
}

// No first-driver object, or one that fails to take a call: "Драйвер не
// установлен..." and, for a receipt, the change is to be reset.
TEST(FiscalReceipt, MissingFirstDriver)
{
    test::UseRussian();
    {
        Seen seen;
        FiscalRegistrar r(FiscalPasswords{}, seen.Hooks());
        const FiscalResult got = r.PrintFiscalReceipt(SampleOrder(), SampleSettings());
        EXPECT_EQ(got.status, FiscalStatus::DriverMissing);
        EXPECT_TRUE(got.resetChange);
        EXPECT_EQ(seen.messages, QStringList{GetTextN(1058)});
        EXPECT_TRUE(GetTextN(1058).startsWith(QStringLiteral("Драйвер не установлен")));
        EXPECT_TRUE(seen.log.empty());
        EXPECT_FALSE(r.FiscalZReport().resetChange);
        EXPECT_FALSE(r.ShowProperties());
        EXPECT_EQ(seen.messages.size(), 3);
    }
    {
        Bench b(FiscalDriver::Atol);
        b.rec.unknown << QStringLiteral("TextWrap");
        const FiscalResult got = b.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
        EXPECT_EQ(got.status, FiscalStatus::DriverMissing);
        EXPECT_TRUE(got.resetChange);
        EXPECT_EQ(b.seen.messages, QStringList{GetTextN(1058)});
        EXPECT_FALSE(b.rec.calls.contains(QStringLiteral("Registration()")));
    }
}

// The second driver keeps quiet about a missing object; the log says why.
TEST(FiscalReceipt, MissingSecondDriver)
{
    test::UseRussian();
    Seen seen;
    FiscalRegistrar r(FiscalPasswords{}, seen.Hooks());
    r.SetDriver(FiscalDriver::Shtrih);
    int created = 0;
    r.SetShtrihFactory([&created]() -> std::unique_ptr<DriverObject> {
        ++created;
        return nullptr;
    });
    const FiscalResult got = r.PrintFiscalReceipt(SampleOrder(), SampleSettings());
    EXPECT_EQ(got.status, FiscalStatus::DriverMissing);
    EXPECT_FALSE(got.resetChange);
    EXPECT_TRUE(seen.messages.isEmpty());
    ASSERT_EQ(seen.log.size(), 1u);
    EXPECT_EQ(seen.log[0].action, 71);
    r.FiscalXReport();
    EXPECT_EQ(created, 1) << "the object is created once, at the first use";
}

TEST(FiscalOperations, ShowProperties)
{
    Bench b(FiscalDriver::Atol);
    EXPECT_TRUE(b.registrar.ShowProperties());
    EXPECT_EQ(b.rec.calls, QStringList{"ShowProperties()"});
    b.rec.unknown << QStringLiteral("ShowProperties");
    EXPECT_FALSE(b.registrar.ShowProperties());
    EXPECT_EQ(b.seen.messages, QStringList{GetTextN(1058)});
}
