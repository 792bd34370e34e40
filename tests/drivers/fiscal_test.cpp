// The registrar operations against a driver object that records every call:
// the exact call order of the receipt, the reports and cash in/out for both
// drivers, the payments and their rounding, a refusal at every step, and a
// missing driver.
#include "drivers/fiscal.h"
#include "drivertestutil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <vector>

using namespace kirvo;
using namespace kirvo::drivers;
using kirvo::test::LoggedAction;
using kirvo::test::RecordingObject;
using kirvo::test::Seen;

namespace {

// Order that every receipt test starts from: number 42 (printed zero-padded as "Счёт № 000042"),
// two one-unit lines of 300 and 150 that make the 450 total, and 500 handed over with 50 back.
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

// Head and trailer texts for the receipt: the name, the number and the address each print as a
// header line, and the enabled closing text prints between two blank body lines.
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
    // Keeps only a reference, so the recording object must outlive every wrapper given to a
    // registrar; Bench keeps both side by side for that reason.
    explicit Borrowed(DriverObject& o)
        : o_(o)
    {
    }
    // Every override forwards unchanged, so the recording object sees exactly the registrar's
    // calls even after the registrar takes the wrapper's unique_ptr.
    void SetProperty(const QString& n, const QString& v) override { o_.SetProperty(n, v); }
    QString GetProperty(const QString& n) override { return o_.GetProperty(n); }
    int Call(const QString& m) override { return o_.Call(m); }
    int ResultCode() override { return o_.ResultCode(); }
    QString ResultDescription() override { return o_.ResultDescription(); }

private:
    DriverObject& o_;
};

// Members are built in declaration order, so rec and seen exist before registrar; the registrar is
// destroyed first and never outlives the object its wrapper points to.
struct Bench {
    RecordingObject rec;
    Seen seen;
    // Default passwords; the expected calls show 1 for sales and cash, 29 for the X report and 30
    // for the Z report on the first driver, and 30 for every operation of the second.
    FiscalRegistrar registrar{FiscalPasswords{}, seen.Hooks()};

    explicit Bench(FiscalDriver d)
    {
        test::UseRussian();
        // The first driver gets its object up front, the second a factory; MissingSecondDriver
        // shows the factory runs once, at first use.
        registrar.SetDriver(d);
        if (d == FiscalDriver::Atol)
            registrar.SetAtol(std::make_unique<Borrowed>(rec));
        else
            registrar.SetShtrihFactory([this] { return std::make_unique<Borrowed>(rec); });
    }
};

// Six calls that print one first-driver text line: header lines set FontBold and Alignment to 1
// and body lines set them to 0, and the text goes into Caption before AddField and PrintField.
QStringList AtolLine(bool header, const QString& text)
{
    return {QStringLiteral("FontBold := ") + (header ? "1" : "0"),
            QStringLiteral("FontUnderline := 0"),
            QStringLiteral("Alignment := ") + (header ? "1" : "0"),
            QStringLiteral("Caption := ") + text,
            QStringLiteral("AddField()"),
            QStringLiteral("PrintField()")};
}

// Five calls for one second-driver text line: both ribbons chosen, the text set, the print method
// called (PrintString unless another is given) and the result code read back.
QStringList ShtrihLine(const QString& text, const QString& method = QStringLiteral("PrintString"))
{
    return {QStringLiteral("UseReceiptRibbon := 1"), QStringLiteral("UseJournalRibbon := 1"),
            QStringLiteral("StringForPrinting := ") + text, method + QStringLiteral("()"),
            QStringLiteral("ResultCode?")};
}

// Four tax slots that the second driver zeroes for every sale and again before closing.
QStringList Taxes()
{
    return {"Tax1 := 0", "Tax2 := 0", "Tax3 := 0", "Tax4 := 0"};
}

} // namespace

// Both drivers' call lists below are compared whole, so any added, dropped or reordered driver
// call fails the test.
TEST(FiscalReceipt, FirstDriverCallsInOrder)
{
    Bench b(FiscalDriver::Atol);
    const FiscalResult r = b.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
    EXPECT_TRUE(r.ok());

    // Opening: enable the device and check its code, read the status, then enter mode 1 with
    // password 1 before OpenCheck.
    QStringList want = {"DeviceEnabled := 1", "ResultCode?", "GetStatus()", "Password := 1",
                        "Mode := 1",          "SetMode()",   "OpenCheck()"};
    // Head: the three settings texts and the receipt number in header style, then the
    // administrator line and a blank spacer in body style.
    want << AtolLine(true, QStringLiteral("Клуб «Орбита»")) << AtolLine(true, QStringLiteral("ИНН 7701234567"))
         << AtolLine(true, QStringLiteral("Москва, ул. Ленина, 1")) << AtolLine(true, QStringLiteral("Счёт № 000042"))
         << AtolLine(false, QStringLiteral("Администратор: Иванова")) << AtolLine(false, QStringLiteral(" "));
    // A sale prints its name with TextWrap on, then registers price with two decimals, quantity
    // and department 1.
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
    // On this driver the trailer prints after the payment and before CloseCheck; the second driver
    // prints it before its sums.
    want << AtolLine(false, QStringLiteral(" ")) << AtolLine(true, QStringLiteral("Приходите к нам ещё"))
         << AtolLine(false, QStringLiteral(" "));
    // Closing disables the device again and checks that code.
    want << "CloseCheck()"
         << "DeviceEnabled := 0"
         << "ResultCode?";
    EXPECT_EQ(b.rec.calls, want);
    EXPECT_TRUE(b.seen.warnings.isEmpty());
    ASSERT_EQ(b.seen.log.size(), 1u);
    // A printed receipt leaves exactly one log entry, action 65, with an empty note, and shows no
    // warning.
    EXPECT_EQ(b.seen.log[0], (LoggedAction{65, 15, 7, QString()}));
}

TEST(FiscalReceipt, SecondDriverCallsInOrder)
{
    Bench b(FiscalDriver::Shtrih);
    const FiscalResult r = b.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
    EXPECT_TRUE(r.ok());

    // Only the password is set first; nothing is enabled, and neither status nor mode is asked for
    // as on the first driver.
    QStringList want = {"Password := 30"};
    // The blank spacer after the head is the one line printed with PrintWideString.
    want << ShtrihLine(QStringLiteral("Клуб «Орбита»")) << ShtrihLine(QStringLiteral("ИНН 7701234567"))
         << ShtrihLine(QStringLiteral("Москва, ул. Ленина, 1")) << ShtrihLine(QStringLiteral("Счёт № 000042"))
         << ShtrihLine(QStringLiteral("Администратор: Иванова"))
         << ShtrihLine(QStringLiteral(" "), QStringLiteral("PrintWideString"));
    // Each sale sets price, quantity, name and the zeroed taxes, then calls Sale and reads the
    // result code.
    want << "Price := 300.00"
         << "Quantity := 1" << QStringLiteral("StringForPrinting := Гонки") << Taxes() << "Sale()"
         << "ResultCode?";
    want << "Price := 150.00"
         << "Quantity := 1" << QStringLiteral("StringForPrinting := Космос VR") << Taxes() << "Sale()"
         << "ResultCode?";
    want << ShtrihLine(QStringLiteral(" ")) << ShtrihLine(QStringLiteral("Приходите к нам ещё"))
         << ShtrihLine(QStringLiteral(" "));
    // The whole 500 goes into Summ1 with the other three sums at zero, no discount on the check
    // and an empty text before CloseCheck.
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
    // Three holders: one with another code, the matching one, and a second with the same code but
    // another address; the expected "Адрес: ул. Мира, 5" shows the first match is the one printed.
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
    // Clearing these two texts and switching off the closing text drops their lines, so the
    // captions hold little besides what the card adds.
    s.Edit_INN_Zavd.clear();
    s.Edit_Adr_Zavd.clear();
    s.CheckBox_PoslNadpB = false;
    // With this flag set and the holder list attached, the card, visitor, address, e-mail,
    // discount and advance lines appear after the receipt number.
    s.CheckBox_IspDK = true;
    s.CardHolderList = &holders;
    records::AListOplIIgri o = SampleOrder();
    // An empty name drops the administrator line; none appears among the expected captions.
    o.Naim_Adm.clear();
    o.Kod = QStringLiteral("1234567");
    o.FIO = QStringLiteral("Анна Петрова");
    o.Skidka = 15;
    o.Stoim = 333.33; // 15 % of it is 49.9995 -> 50.00
    // Printed with two decimals as "Аванс / Бонус: 20.00".
    o.Avans = 20;
    b.registrar.PrintFiscalReceipt(o, s);

    QStringList captions;
    // Only Caption writes are kept, with the 11-character "Caption := " prefix cut off; this
    // checks the text of every line but no formatting call.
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

// What the fiscal receipt of an order registers: the total is the amount
// due after the discount, the sales are at their discounted prices, and the
// payments by type add up to the total, the cash exceeding it by the change.
TEST(FiscalReceipt, SumsAddUpToTheAmountDueAfterTheDiscount)
{
    // One order line: its price and quantity.
    struct Line {
        double stoim;
        int kol;
    };
    // Inputs carry the order fields they fill; the expected sums are in kopecks.
    struct Case {
        const char* name;
        // Becomes the RoundingMode of the money options; the case set to 3 is the one named whole
        // units, and its sums come out whole.
        int rounding;
        const char* kod; // card code, empty without a card
        double stoim;
        int skidka;
        double sumSk, stoimItg, nalich, sdacha;
        std::vector<Line> lines;
        // expected, in kopecks; sales as "price x quantity"
        qint64 total, cash, change, cashless, advance;
        QStringList sales;
    };
    // Worked through the rows: the total is stoim minus sumSk (500 − 50 = 450), the advance is the
    // total less stoimItg (450 − 150 = 300), cash is what was handed over, and cashless is what
    // stoimItg leaves after cash less change (270 − 100 = 170).
    const Case cases[] = {
        {"10 % off 500, 500 cash, 50 change",
         1,
         "1234",
         500,
         10,
         50,
         450,
         500,
         50,
         {{500, 1}},
         45000,
         50000,
         5000,
         0,
         0,
         {"45000x1"}},
        {"10 % off 300: 100 cash, the card charged 170",
         1,
         "1234",
         300,
         10,
         30,
         270,
         100,
         0,
         {{300, 1}},
         27000,
         10000,
         0,
         17000,
         0,
         {"27000x1"}},
        {"all cashless, no payment dialog",
         1,
         "",
         450,
         0,
         0,
         450,
         0,
         0,
         {{450, 1}},
         45000,
         0,
         0,
         45000,
         0,
         {"45000x1"}},
        {"paid wholly from the card's advance",
         1,
         "1234",
         200,
         0,
         0,
         0,
         0,
         0,
         {{200, 1}},
         20000,
         0,
         0,
         0,
         20000,
         {"20000x1"}},
        {"advance 300 and 10 % off 500, 200 cash for the 150 left",
         1,
         "1234",
         500,
         10,
         50,
         150,
         200,
         50,
         {{500, 1}},
         45000,
         20000,
         5000,
         0,
         30000,
         {"45000x1"}},
        {"a card without discount or advance",
         1,
         "1234",
         450,
         0,
         0,
         450,
         450,
         0,
         {{450, 1}},
         45000,
         45000,
         0,
         0,
         0,
         {"45000x1"}},
        {"15 % spread over two lines",
         1,
         "1234",
         450,
         15,
         67.5,
         382.5,
         400,
         17.5,
         {{300, 1}, {150, 1}},
         38250,
         40000,
         1750,
         0,
         0,
         {"25500x1", "12750x1"}},
        {"odd kopecks of a line of three",
         1,
         "1234",
         300,
         0,
         100,
         200,
         0,
         0,
         {{100, 3}},
         20000,
         0,
         0,
         20000,
         0,
         {"6666x2", "6668x1"}},
        {"whole units: 33 % off 100.40",
         3,
         "1234",
         100.4,
         33,
         33,
         67,
         70,
         3,
         {{100.4, 1}},
         6700,
         7000,
         300,
         0,
         0,
         {"6700x1"}},
        {"cash below a kopeck", 1, "", 450, 0, 0, 450, 0.004, 0, {{450, 1}}, 45000, 0, 0, 45000, 0, {"45000x1"}},
    };
    // Each case builds a fresh order and checks the sums without any driver or recording object.
    for (const Case& c : cases) {
        // Language and rounding mode are set again for every case, because the money options are
        // read and written through free functions and the previous case changed them.
        test::UseRussian();
        money::MoneyOptions mo = money::CurrentMoneyOptions();
        mo.RoundingMode = c.rounding;
        money::SetMoneyOptions(mo);
        records::AListOplIIgri o;
        o.Kod = QString::fromLatin1(c.kod);
        o.Stoim = c.stoim;
        o.Skidka = uint8_t(c.skidka);
        o.SumSk = c.sumSk;
        o.StoimItg = c.stoimItg;
        o.Nalich = c.nalich;
        o.Sdacha = c.sdacha;
        // Every line gets the same name; only quantity and price reach the sums. With 15 % off,
        // 300 and 150 become 255 and 127.5, that is 25500 + 12750 = 38250.
        for (const Line& l : c.lines)
            o.PLKIgri.push_back({0, QStringLiteral("Игра"), 0, l.kol, l.stoim});
        // Three units sharing 200 cannot each be 66.67, so the sales split into 6666×2 and 6668×1,
        // which still add up to 20000.
        const FiscalReceiptSums got = FiscalSumsOf(o);
        EXPECT_EQ(got.total, c.total) << c.name;
        EXPECT_EQ(got.cash, c.cash) << c.name;
        EXPECT_EQ(got.change, c.change) << c.name;
        EXPECT_EQ(got.cashless, c.cashless) << c.name;
        EXPECT_EQ(got.advance, c.advance) << c.name;
        QStringList sales;
        qint64 salesSum = 0;
        for (const FiscalReceiptSums::Sale& sale : got.sales) {
            // Sales are written as price x quantity in kopecks, so a line that splits shows as two
            // entries.
            sales << QStringLiteral("%1x%2").arg(sale.price).arg(sale.quantity);
            salesSum += sale.price * sale.quantity;
        }
        EXPECT_EQ(sales, c.sales) << c.name;
        // What a registrar checks: the sales make the total, the payments
        // cover it, the change comes out of the cash.
        EXPECT_EQ(salesSum, got.total) << c.name;
        // Payments cover the total exactly: in the change case 50000 + 0 + 0 − 5000 = 45000.
        EXPECT_EQ(got.cash + got.cashless + got.advance - got.change, got.total) << c.name;
        EXPECT_LE(got.change, got.cash) << c.name;
    }
}

// Both drivers register the discounted sales and pass every payment type:
// the first with TypeClose 0 cash, 1 cashless, 2 prepayment (the card's
// advance); the second with Summ1, Summ2, Summ3 and no percent on the
// receipt, the sales carrying the discount.
TEST(FiscalReceipt, PaymentsOfBothDrivers)
{
    struct Case {
        const char* name;
        // Sums handed over, change given and amount still due with the card, for the order built
        // below.
        double nalich, sdacha, stoimItg;
        QStringList atolPrices; // Price of each Registration
        QStringList atol;       // Summ and TypeClose pairs
        QStringList shtrih;     // Summ1 to Summ4, then DiscountOnCheck
    };
    // The sample order with a card: 10 % off 450 is 405 due.
    const Case cases[] = {
        {"cash 500 for 405", 500, 95, 405, {"270.00", "135.00"}, {"500.00/0"}, {"500.00", "0.00", "0.00", "0.00", "0"}},
        {"cash and card",
         200,
         0,
         405,
         {"270.00", "135.00"},
         {"200.00/0", "205.00/1"},
         {"200.00", "205.00", "0.00", "0.00", "0"}},
        {"card only", 0, 0, 405, {"270.00", "135.00"}, {"405.00/1"}, {"0.00", "405.00", "0.00", "0.00", "0"}},
        {"advance covers 305, 100 in cash",
         100,
         0,
         100,
         {"270.00", "135.00"},
         {"100.00/0", "305.00/2"},
         {"100.00", "0.00", "305.00", "0.00", "0"}},
        {"wholly from the advance",
         0,
         0,
         0,
         {"270.00", "135.00"},
         {"405.00/2"},
         {"0.00", "0.00", "405.00", "0.00", "0"}},
    };
    for (const Case& c : cases) {
        // Every case runs on both drivers with its own Bench, so no recorded calls carry over.
        for (FiscalDriver d : {FiscalDriver::Atol, FiscalDriver::Shtrih}) {
            Bench b(d);
            records::AListOplIIgri o = SampleOrder();
            o.Kod = QStringLiteral("1234567");
            o.Skidka = 10;
            // 45 is 10 % of the 450 in SampleOrder.
            o.SumSk = 45;
            o.Nalich = c.nalich;
            o.Sdacha = c.sdacha;
            // What is due after the advance: 405 − 100 = 305 comes from the advance in the fourth
            // case, and 0 puts the whole 405 there.
            o.StoimItg = c.stoimItg;
            b.registrar.PrintFiscalReceipt(o, SampleSettings());
            QStringList prices, got;
            const QStringList& calls = b.rec.calls;
            for (int i = 0; i < calls.size(); ++i) {
                if (calls[i].startsWith(QLatin1String("Price := ")))
                    prices << calls[i].mid(9);
                // TypeClose always follows its Summ on this driver, so calls[i + 1] with its
                // 13-character "TypeClose := " prefix cut gives the type.
                if (d == FiscalDriver::Atol && calls[i].startsWith(QLatin1String("Summ := ")))
                    got << calls[i].mid(8) + QLatin1Char('/') + calls[i + 1].mid(13);
                // For the second driver, the four numbered sums and DiscountOnCheck are kept with
                // everything up to ":= " cut off.
                if (d == FiscalDriver::Shtrih
                    && (calls[i].contains(QRegularExpression(QStringLiteral("^Summ[1-4] := ")))
                        || calls[i].startsWith(QLatin1String("DiscountOnCheck := "))))
                    got << calls[i].mid(calls[i].indexOf(QLatin1String(":= ")) + 3);
            }
            const char* which = d == FiscalDriver::Atol ? " (first driver)" : " (second driver)";
            // Prices are collected for both drivers and compared with the same list: 270 and 135
            // are 300 and 150 less 10 %.
            EXPECT_EQ(prices, c.atolPrices) << c.name << which;
            EXPECT_EQ(got, d == FiscalDriver::Atol ? c.atol : c.shtrih) << c.name << which;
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
    // Opening and closing calls that wrap every first-driver operation; the second driver's
    // operations need only the password, the method and a code read.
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
        // Each operation runs on a fresh Bench, so the recorded calls belong to that case alone.
        EXPECT_TRUE(c.run(b.registrar).ok()) << c.name;
        EXPECT_EQ(b.rec.calls, c.want) << c.name << " driver " << int(c.driver);
        // A successful report or cash operation leaves no log entry, unlike a printed receipt.
        EXPECT_TRUE(b.seen.log.empty()) << c.name;
    }
}

// A refusal at any call that answers a code stops the receipt right there.
// The paid game does not wait for it: nobody is shown a box; the operator
// gets a notice with the receipt number ("Ошибка ККМ: <description>" and
// "Счёт № ..."), the action log entry 71 carries the number and the
// registrar's words, and a receipt the registrar already holds open is
// cancelled so that the next one can print. No receipt is logged as printed.
TEST(FiscalReceipt, RefusalAtEveryStepStopsThere)
{
    for (FiscalDriver d : {FiscalDriver::Atol, FiscalDriver::Shtrih}) {
        // A run with no refusal counts the calls that answer a code; that count bounds the step
        // loop.
        Bench whole(d);
        whole.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
        const int steps = whole.rec.codedCalls;
        // A run with this few coded calls could not have covered a whole receipt.
        ASSERT_GT(steps, 10);
        // The coded call after which the registrar holds an open receipt:
        // the first driver's OpenCheck (after DeviceEnabled, GetStatus,
        // SetMode), the second driver's first Sale (after the six text
        // lines of the sample's head).
        const int opensAt = d == FiscalDriver::Atol ? 3 : 6;
        for (int k = 0; k < steps; ++k) {
            Bench b(d);
            // The k-th coded call, counted from 0, refuses; the expected -3 and "Нет бумаги" are
            // the recording object's refusal.
            b.rec.failAt = k;
            const FiscalResult r = b.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
            const QString where = QStringLiteral("driver %1 step %2").arg(int(d)).arg(k);
            EXPECT_EQ(r.status, FiscalStatus::RegistrarError) << where.toStdString();
            EXPECT_EQ(r.code, -3) << where.toStdString();
            // A refusal never asks for the change to be reset; a first driver that cannot take a
            // call does.
            EXPECT_FALSE(r.resetChange);
            QStringList cancel;
            // A cancel is expected only after the opening call; a refusal at that call or before
            // it leaves nothing to cancel. The first driver cancels and then disables the device,
            // and the second cancels and reads its code.
            if (k > opensAt)
                cancel = d == FiscalDriver::Atol ? QStringList{"CancelCheck()", "DeviceEnabled := 0"}
                                                 : QStringList{"CancelCheck()", "ResultCode?"};
            // The k + 1 coded calls up to the refused one, plus those of the cancel: two on the
            // first driver, one on the second.
            EXPECT_EQ(b.rec.codedCalls, k + 1 + (k > opensAt ? (d == FiscalDriver::Atol ? 2 : 1) : 0))
                << "calls went on after the refusal, " << where.toStdString();
            ASSERT_GE(b.rec.calls.size(), 2 + cancel.size());
            EXPECT_EQ(b.rec.calls.mid(b.rec.calls.size() - cancel.size()), cancel) << where.toStdString();
            // The description is read right after the refusal and before any cancel call.
            EXPECT_EQ(b.rec.calls[b.rec.calls.size() - cancel.size() - 1], QStringLiteral("ResultDescription?"))
                << where.toStdString();
            EXPECT_TRUE(b.seen.warnings.isEmpty()) << where.toStdString();
            EXPECT_TRUE(b.seen.messages.isEmpty()) << where.toStdString();
            ASSERT_EQ(b.seen.log.size(), 1u) << where.toStdString();
            // The first driver's description is passed on as is; the second's gets its code in
            // parentheses in front.
            const QString words
                = d == FiscalDriver::Atol ? QStringLiteral("Нет бумаги") : QStringLiteral("(-3) Нет бумаги");
            // The log note starts with the receipt number; the receipt's entries carry 15 and 7
            // where the cash desk's operations carry 0 and 0.
            EXPECT_EQ(b.seen.log[0], (LoggedAction{71, 15, 7, QStringLiteral("Счёт № 000042: ") + words}));
            EXPECT_EQ(b.seen.notices,
                      QStringList{QStringLiteral("Ошибка ККМ: ") + words + QStringLiteral("\nСчёт № 000042")})
                << where.toStdString();
            // The result carries the same notice text that went to the hooks.
            EXPECT_EQ(r.notice, b.seen.notices.value(0));
            // On the second driver the refused call's code read comes just before the description.
            if (d == FiscalDriver::Shtrih)
                EXPECT_EQ(b.rec.calls[b.rec.calls.size() - cancel.size() - 2], QStringLiteral("ResultCode?"));
        }
    }
}

// The cash desk's own operations run in an operator mode: a refusal of
// either driver is shown there at once and logged.
TEST(FiscalOperations, RefusalOfTheCashOperation)
{
    Bench b(FiscalDriver::Atol);
    b.rec.failAt = 3; // GetStatus, DeviceEnabled, SetMode, then CashOutcome
    const FiscalResult r = b.registrar.FiscalCashOut(100);
    EXPECT_EQ(r.status, FiscalStatus::RegistrarError);
    // The result names the method that refused.
    EXPECT_EQ(r.step, QStringLiteral("CashOutcome"));
    // Here the refusal is a warning shown at once, not a notice as on a receipt.
    EXPECT_EQ(b.seen.warnings, QStringList{QStringLiteral("Ошибка ККМ: Нет бумаги")});
    // After a refused cash-out the device is not disabled, unlike a receipt, which disables it
    // after cancelling.
    EXPECT_FALSE(b.rec.calls.contains(QStringLiteral("DeviceEnabled := 0")));
    EXPECT_TRUE(b.seen.notices.isEmpty());

    Bench second(FiscalDriver::Shtrih);
    // Step 0 refuses the very first coded call, the Z report itself.
    second.rec.failAt = 0;
    second.registrar.FiscalZReport();
    EXPECT_EQ(second.seen.warnings, QStringList{QStringLiteral("Ошибка ККМ: (-3) Нет бумаги")});
    ASSERT_EQ(second.seen.log.size(), 1u);
    // The cash desk's entry has no receipt number in its note.
    EXPECT_EQ(second.seen.log[0], (LoggedAction{71, 0, 0, QStringLiteral("(-3) Нет бумаги")}));
}

// No first-driver object, or one that fails to take a call: a receipt
// becomes a notice ("Драйвер не установлен..." or the failure, with the
// receipt number) and its change is to be reset; the cash desk's operations
// show "Драйвер не установлен..." at once.
TEST(FiscalReceipt, MissingFirstDriver)
{
    test::UseRussian();
    {
        Seen seen;
        // With neither SetDriver nor SetAtol called, the registrar has no object to talk to.
        FiscalRegistrar r(FiscalPasswords{}, seen.Hooks());
        const FiscalResult got = r.PrintFiscalReceipt(SampleOrder(), SampleSettings());
        EXPECT_EQ(got.status, FiscalStatus::DriverMissing);
        // Unlike a refusal, a receipt that could not reach a driver asks for its change to be
        // reset.
        EXPECT_TRUE(got.resetChange);
        EXPECT_TRUE(seen.messages.isEmpty());
        EXPECT_EQ(seen.notices, QStringList{GetTextN(1058) + QStringLiteral("\nСчёт № 000042")});
        EXPECT_TRUE(GetTextN(1058).startsWith(QStringLiteral("Драйвер не установлен")));
        ASSERT_EQ(seen.log.size(), 1u);
        EXPECT_EQ(seen.log[0].action, 71);
        EXPECT_TRUE(seen.log[0].note.startsWith(QStringLiteral("Счёт № 000042: ")));
        // The Z report and ShowProperties each add the same text as a message shown at once, which
        // gives two messages.
        EXPECT_FALSE(r.FiscalZReport().resetChange);
        EXPECT_FALSE(r.ShowProperties());
        EXPECT_EQ(seen.messages, (QStringList{GetTextN(1058), GetTextN(1058)}));
    }
    {
        Bench b(FiscalDriver::Atol);
        // TextWrap is first set at the first sale, after OpenCheck, so marking it unknown stops
        // the receipt before any Registration and the open receipt is cancelled.
        b.rec.unknown << QStringLiteral("TextWrap");
        const FiscalResult got = b.registrar.PrintFiscalReceipt(SampleOrder(), SampleSettings());
        EXPECT_EQ(got.status, FiscalStatus::DriverMissing);
        EXPECT_TRUE(got.resetChange);
        EXPECT_TRUE(b.seen.messages.isEmpty());
        EXPECT_EQ(b.seen.notices, QStringList{QStringLiteral("Ошибка ККМ: unknown name TextWrap\nСчёт № 000042")});
        EXPECT_FALSE(b.rec.calls.contains(QStringLiteral("Registration()")));
        EXPECT_TRUE(b.rec.calls.contains(QStringLiteral("CancelCheck()")));
    }
}

// A second driver that cannot be created: the receipt becomes a notice with
// its number, the log says why; the object is asked for once.
TEST(FiscalReceipt, MissingSecondDriver)
{
    test::UseRussian();
    Seen seen;
    FiscalRegistrar r(FiscalPasswords{}, seen.Hooks());
    r.SetDriver(FiscalDriver::Shtrih);
    int created = 0;
    // Counts every request and always returns null, so each use that reaches the factory would
    // show in created.
    r.SetShtrihFactory([&created]() -> std::unique_ptr<DriverObject> {
        ++created;
        return nullptr;
    });
    const FiscalResult got = r.PrintFiscalReceipt(SampleOrder(), SampleSettings());
    EXPECT_EQ(got.status, FiscalStatus::DriverMissing);
    // Unlike the first driver, a second driver that cannot be created does not ask for the change
    // to be reset.
    EXPECT_FALSE(got.resetChange);
    EXPECT_TRUE(seen.messages.isEmpty());
    EXPECT_TRUE(seen.warnings.isEmpty());
    EXPECT_EQ(seen.notices, QStringList{QStringLiteral("Ошибка ККМ: (-1) no driver object\nСчёт № 000042")});
    ASSERT_EQ(seen.log.size(), 1u);
    EXPECT_EQ(seen.log[0], (LoggedAction{71, 15, 7, QStringLiteral("Счёт № 000042: (-1) no driver object")}));
    // The X report does not ask the factory again, yet it shows the same failure as a warning.
    r.FiscalXReport();
    EXPECT_EQ(created, 1) << "the object is created once, at the first use";
    EXPECT_EQ(seen.warnings, QStringList{QStringLiteral("Ошибка ККМ: (-1) no driver object")});
}

TEST(FiscalOperations, ShowProperties)
{
    Bench b(FiscalDriver::Atol);
    // With a working object this is the one call made.
    EXPECT_TRUE(b.registrar.ShowProperties());
    EXPECT_EQ(b.rec.calls, QStringList{"ShowProperties()"});
    // Marking the method unknown makes the call fail: false comes back and the not-installed text
    // is shown as a message.
    b.rec.unknown << QStringLiteral("ShowProperties");
    EXPECT_FALSE(b.registrar.ShowProperties());
    EXPECT_EQ(b.seen.messages, QStringList{GetTextN(1058)});
}
