// The rows, sums and variables of the cash desk's reports over a fixed
// history (sales across midnight and across a closing, cash and cashless,
// a card with a discount, a withdrawal and a deposit), and the reports laid
// out into PDF files and read back with pdftotext.
#include "cashdesk/reportdata.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/codepage.h"
#include "records/datetime.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/render/reportrender.h"
#include "report/reporttemplate.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::cashdesk;

namespace {

// Runs once before any test, for its side effect. It loads built-in text table 0 and sets the
// default locale to Russian, so labels, weekday names and report texts come out as the
// expectations spell them.
const bool kRussian = [] {
    SetCurrentTextTable(BuiltInTable(0));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return true;
}();

double At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return ToDayNumber(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)));
}

std::string S(const QString& s)
{
    return s.toStdString();
}

// One line of a sale: its name, quantity and unit price.
struct Line {
    const char* name;
    int kol;
    double price;
};

// A sale: the list price of its lines, the discount, cash handed and change.
records::AListOplIIgri Sale(double paid, std::initializer_list<Line> lines, int skidka = 0, double cash = -1,
                            double change = 0)
{
    // For beta, 2 x 150 gives Stoim 300; 10 % gives SumSk 30 and StoimItg 270, and passing cash 0
    // makes it cashless. If cash is left at -1, Nalich becomes StoimItg plus the change, a sale
    // paid wholly in cash.
    records::AListOplIIgri o;
    o.DT_Opl = paid;
    for (const Line& l : lines) {
        o.PLKIgri.push_back({paid, QString::fromUtf8(l.name), 600, l.kol, l.price});
        o.Stoim += l.kol * l.price;
    }
    o.Skidka = uint8_t(skidka);
    o.SumSk = money::RoundPrice(o.Stoim * skidka / 100);
    o.StoimItg = o.Stoim - o.SumSk;
    o.Nalich = cash < 0 ? o.StoimItg + change : cash;
    o.Sdacha = change;
    return o;
}

// A withdrawal (negative) or deposit (positive) as the cash desk books it.
records::AListOplIIgri CashOperation(double paid, double amount)
{
    records::AListOplIIgri o;
    o.DT_Opl = paid;
    // The signed amount goes into list price, final price and cash, and one line carries it as its
    // price, so sums over the lines see it too.
    o.Stoim = o.StoimItg = o.Nalich = amount;
    // Both ids are negative, which is what sets these records apart from sales when
    // CashOperationsChangeNoGroupedRow filters the history.
    o.ID_Adm = amount < 0 ? -2 : -5;
    o.FIO = GetTextN(amount < 0 ? 1027 : 1063);
    o.PLKIgri.push_back({paid, o.FIO, 0, 1, amount});
    return o;
}

// The fixed history: 01.03.2026 is a Sunday.
//   01.03 10:00  Alpha 1 x 100, cash 100, by Ivan
//   01.03 23:50  beta 2 x 150 with 10 % on card 555 (holder 7), cashless
//   02.03 00:10  Alpha 1 x 100, 200 handed, 100 change, by Olga
//   02.03 01:00  closing of cash day 01.03 (period from 01.03 09:00)
//   02.03 09:00  withdrawal 300
//   03.03 12:30  Gamma 1.5 x 200 half cash 100, card 777, by Ivan
//   03.03 18:00  deposit 100
records::History FixedHistory()
{
    // Orders go in by payment time; the closings follow them.
    records::History h;
    auto a = Sale(At(2026, 3, 1, 10), {{"Alpha", 1, 100}});
    a.Naim_Adm = "Ivan";
    a.ID_Adm = 3;
    a.NChet = 1;
    h.appendOrder(a);
    auto b = Sale(At(2026, 3, 1, 23, 50), {{"beta", 2, 150}}, 10, 0);
    b.Kod = "555";
    b.IDKL = 7;
    b.FIO = "Петров";
    b.Tel = "123";
    b.NChet = 2;
    h.appendOrder(b);
    auto c = Sale(At(2026, 3, 2, 0, 10), {{"Alpha", 1, 100}}, 0, 200, 100);
    c.Naim_Adm = "Olga";
    c.NChet = 3;
    h.appendOrder(c);
    h.appendOrder(CashOperation(At(2026, 3, 2, 9), -300));
    // Built with no lines, Sale leaves Stoim at 0 and Nalich at the 100 handed. The Gamma line and
    // the price of 200 are set afterwards, so cash covers half.
    auto d = Sale(At(2026, 3, 3, 12, 30), {}, 0, 100);
    d.PLKIgri.push_back({d.DT_Opl, "Gamma", 600, 1, 200});
    d.Stoim = d.StoimItg = 200;
    d.Kod = "777";
    d.Naim_Adm = "Ivan";
    d.NChet = 4;
    d.Prim = "полтора часа";
    h.appendOrder(d);
    h.appendOrder(CashOperation(At(2026, 3, 3, 18), 100));
    // The first cash day runs from 01.03 09:00 to 02.03 01:00, covering the sales at 10:00, 23:50
    // and 00:10. Its own count and sum are what the cash-day rows report.
    records::AListZDen z;
    z.KasDen = int(At(2026, 3, 1));
    z.VremNach = At(2026, 3, 1, 9);
    z.VremZkr = At(2026, 3, 2, 1);
    z.Chekov = 3;
    z.Summa = 500;
    h.appendClosing(z);
    // The copy keeps the first closing's other fields and starts at its closing moment, so the two
    // cash days meet without a gap.
    records::AListZDen z2 = z;
    z2.KasDen = int(At(2026, 3, 3));
    z2.VremNach = z.VremZkr;
    z2.VremZkr = At(2026, 3, 3, 23);
    z2.Chekov = 3;
    z2.Summa = 200.004; // the cash days' total is the plain sum
    h.appendClosing(z2);
    return h;
}

// March 2026 (a function: the day numbers need the epoch, set up at start).
ReportPeriod March()
{
    // The end at 23:59 is what the labels show as "31.03.2026 23:59:00".
    return {At(2026, 3, 1), At(2026, 3, 31, 23, 59)};
}

// gtest builds the fixture anew for each test, so each test gets a fresh history. SetUp resets the
// money options, which are global, to their defaults.
class ReportRows : public ::testing::Test {
protected:
    void SetUp() override { money::SetMoneyOptions(money::MoneyOptions{}); }
    records::History history = FixedHistory();
    // dbMode 0 is the mode in which orders are kept.
    PeriodList List(const ReportPeriod& p = March()) const { return LoadPeriodList(history, p, 0); }
};

// Turns rows into "label|count|amount" strings, with the amount passed through FormatMoney, so a
// whole set of rows compares as one string.
QStringList Labels(const DiagrRows& rows)
{
    QStringList l;
    for (const AListDiagr& r : rows)
        l << QStringLiteral("%1|%2|%3").arg(r.Dat).arg(r.Kol).arg(money::FormatMoney(r.Stoim));
    return l;
}

} // namespace

// The order groupings total 100 + 270 on 01.03, 100 on 02.03 and 200 on 03.03, which makes 670;
// the withdrawal of 300 and the deposit of 100 are left out.
TEST_F(ReportRows, VisitorsByEveryGrouping)
{
    struct Case {
        int grouping;
        bool askPeriod, showAll;
        const char* rows; // label|count|amount, joined by "; "
        const char* total;
    } cases[] = {
        // Days: the withdrawal on 02.03 and the deposit are not counted;
        // the sale at 00:10 belongs to 02.03.
        {GroupDays, false, false,
         "01.03.2026 10:00:00 (вс)|2|370.00; 02.03.2026 (пн)|1|100.00; 03.03.2026 (вт)|1|200.00", "670.00"},
        {GroupDays, true, false,
         "01.03.2026 10:00:00 (вс)|2|370.00; 02.03.2026 (пн)|1|100.00; 03.03.2026 12:30:00 (вт)|1|200.00", "670.00"},
        {GroupWeeks, false, false,
         "01.03.2026 00:00:00 - 01.03.2026|2|370.00; 02.03.2026 - 31.03.2026 23:59:00|2|300.00", "670.00"},
        {GroupMonths, false, false, "01.03.2026 00:00:00 - 31.03.2026 23:59:00|4|670.00", "670.00"},
        {GroupClosings, false, false, "01.03.2026|3|500.00; 03.03.2026|3|200.00", "700.004"},
        {GroupHours, false, false, "00|1|100.00; 10|1|100.00; 12|1|200.00; 23|1|270.00", "670.00"},
        {GroupWeekdays, false, false,
         "понедельник|1|100.00; вторник|1|200.00; среда|0|0.00; четверг|0|0.00; пятница|0|0.00; суббота|0|0.00; "
         "воскресенье|2|370.00",
         "670.00"},
    };
    const PeriodList list = List();
    // Hour rows are the hours of day that have sales, "00" for the 00:10 one. Weekday rows list
    // all seven days from Monday, empty ones included.
    for (const Case& c : cases) {
        double total = -1;
        // In the days grouping the first label carries the time of its first sale, 10:00:00, and
        // with askPeriod the last label also carries its sale's time, 12:30:00. Weeks run Monday
        // to Sunday and months by the calendar, but the first row starts at the period's start and
        // the last ends at its end, both with a time: the week of 02.03 is labelled up to
        // 31.03.2026 23:59:00.
        const DiagrRows rows = VisitorRows(list, c.grouping, March(), c.askPeriod, c.showAll, history, 0, &total);
        EXPECT_EQ(S(Labels(rows).join("; ")), c.rows) << "grouping " << c.grouping;
        // Cash-day rows take the closings' counts and sums instead of the orders. Their total is
        // the plain sum, 500 + 200.004, printed to three places to show the 700.004 that
        // FormatMoney would round.
        EXPECT_EQ(S(c.grouping == GroupClosings ? QString::number(total, 'f', 3) : money::FormatMoney(total)), c.total)
            << "grouping " << c.grouping;
    }
    // With "Показать все" every hour is listed.
    EXPECT_EQ(VisitorRows(list, GroupHours, March(), false, true, history, 0, nullptr).size(), 24u);
    // An empty period and the server give no rows.
    for (int g : {GroupDays, GroupWeeks, GroupMonths, GroupClosings, GroupHours, GroupWeekdays})
        EXPECT_TRUE(VisitorRows({}, g, March(), false, true, history, 0, nullptr).empty()) << g;
    // With dbMode 2 the cash-day rows are empty as well.
    EXPECT_TRUE(VisitorRows(list, GroupClosings, March(), false, false, history, 2, nullptr).empty());
    // Cash days count whole days, whatever time the period starts at.
    const ReportPeriod midday{At(2026, 3, 1, 12), At(2026, 3, 3, 8)};
    // Both closings count, though the 01.03 day number is that day's midnight, before 12:00, and
    // the 03.03 closing falls at 23:00, after 08:00.
    EXPECT_EQ(VisitorRows(list, GroupClosings, midday, false, false, history, 0, nullptr).size(), 2u);
}

TEST_F(ReportRows, CashOperationsChangeNoGroupedRow)
{
    // Drops the withdrawal and deposit by their negative admin ids. Every order grouping and the
    // game rows must then come out the same; cash days are left out because their rows come from
    // the closings.
    records::History plain;
    for (const auto& o : history.OrderHistory)
        if (o->ID_Adm >= 0)
            plain.appendOrder(*o);
    const PeriodList with = List();
    const PeriodList without = LoadPeriodList(plain, March(), 0);
    for (int g : {GroupDays, GroupWeeks, GroupMonths, GroupHours, GroupWeekdays})
        EXPECT_EQ(Labels(VisitorRows(with, g, March(), false, false, history, 0, nullptr)),
                  Labels(VisitorRows(without, g, March(), false, false, history, 0, nullptr)))
            << g;
    double q = 0, t = 0, q2 = 0, t2 = 0;
    EXPECT_EQ(Labels(GameRows(with, &q, &t)), Labels(GameRows(without, &q2, &t2)));
    EXPECT_EQ(q, q2);
    EXPECT_EQ(t, t2);
}

TEST_F(ReportRows, WeeksAndMonthsAreCalendarOnesAcrossTheYear)
{
    // 30.12.2026 and 02.01.2027 share ISO week 53 of 2026 (28.12 to
    // 03.01); week 10 comes again a year later and is another week, as is
    // March of the next year.
    records::History h;
    // A week or month without a sale gets no row: April to November 2026 and February 2027 are
    // absent, and the first and last rows are cut to the period's ends.
    h.appendOrder(Sale(At(2026, 3, 4, 12), {{"A", 1, 10}}));
    h.appendOrder(Sale(At(2026, 12, 30, 12), {{"A", 1, 20}}));
    h.appendOrder(Sale(At(2027, 1, 2, 12), {{"A", 1, 30}}));
    h.appendOrder(Sale(At(2027, 1, 5, 12), {{"A", 1, 40}}));
    h.appendOrder(Sale(At(2027, 3, 10, 12), {{"A", 1, 50}}));
    const ReportPeriod p{At(2026, 3, 1), At(2027, 3, 31)};
    const PeriodList list = LoadPeriodList(h, p, 0);
    EXPECT_EQ(S(Labels(VisitorRows(list, GroupWeeks, p, false, false, h, 0, nullptr)).join("; ")),
              "01.03.2026 00:00:00 - 08.03.2026|1|10.00; 28.12.2026 - 03.01.2027|2|50.00; "
              "04.01.2027 - 10.01.2027|1|40.00; 08.03.2027 - 31.03.2027 00:00:00|1|50.00");
    EXPECT_EQ(S(Labels(VisitorRows(list, GroupMonths, p, false, false, h, 0, nullptr)).join("; ")),
              "01.03.2026 00:00:00 - 31.03.2026|1|10.00; 01.12.2026 - 31.12.2026|1|20.00; "
              "01.01.2027 - 31.01.2027|2|70.00; 01.03.2027 - 31.03.2027 00:00:00|1|50.00");
}

TEST_F(ReportRows, HourlyRowsEndAtTheNextFullHour)
{
    records::History h;
    h.appendOrder(Sale(At(2026, 3, 5, 23, 5), {{"A", 1, 10}}));
    h.appendOrder(Sale(At(2026, 3, 5, 22, 59, 59), {{"A", 1, 20}}));
    h.appendOrder(Sale(At(2026, 3, 5, 22, 0), {{"A", 1, 30}}));
    h.appendOrder(CashOperation(At(2026, 3, 5, 22, 30), -50));
    h.appendOrder(Sale(At(2026, 3, 4, 10, 59), {{"A", 1, 40}})); // before the 37 hours
    struct Case {
        double now;
        const char* first;
        const char* last;
    } cases[] = {
        {At(2026, 3, 5, 23, 10), "05.03  23:00", "04.03  11:00"},
        {At(2026, 3, 5, 23, 0), "05.03  23:00", "04.03  11:00"},
        {At(2026, 3, 31, 23, 59), "31.03  23:00", "30.03  11:00"},
    };
    for (const Case& c : cases) {
        double total = -1;
        const DiagrRows rows = HourlyRows(h, 0, c.now, &total);
        ASSERT_EQ(rows.size(), 37u);
        EXPECT_EQ(S(rows.front().Dat), c.first);
        EXPECT_EQ(S(rows.back().Dat), c.last);
    }
    double total = -1;
    const DiagrRows rows = HourlyRows(h, 0, At(2026, 3, 5, 23, 10), &total);
    EXPECT_EQ(rows[0].Kol, 1); // 23:05, to 00:00 of the next day
    EXPECT_EQ(rows[0].Stoim, 10);
    EXPECT_EQ(rows[1].Kol, 2); // 22:00 and 22:59:59; the withdrawal not
    EXPECT_EQ(rows[1].Stoim, 50);
    EXPECT_EQ(rows[2].Kol, 0); // empty hours stay
    // 10 + 20 + 30 = 60 from the three sales inside the hours; the 04.03 10:59 sale and the
    // withdrawal stay out.
    EXPECT_EQ(total, 60);
    // The server case sets the total to 0 through the same pointer.
    EXPECT_EQ(HourlyRows(h, 2, At(2026, 3, 5, 23, 10), &total).size(), 37u) << "the server: 37 empty rows";
    EXPECT_EQ(total, 0);
}

// GameRows sums the lines by name after the discount and sorts the names ignoring case. Kol stays
// 0, and the quantity comes back through the pointer: Alpha 1 + 1, beta 2 and Gamma 1 make 5.
TEST_F(ReportRows, GamesCardsAndTheCardHolder)
{
    const PeriodList list = List();
    double quantity = 0, total = 0;
    // 2 x 150 at 10 % adds 270; names sorted ignoring case.
    EXPECT_EQ(S(Labels(GameRows(list, &quantity, &total)).join("; ")), "Alpha|0|200.00; beta|0|270.00; Gamma|0|200.00");
    EXPECT_EQ(quantity, 5);
    EXPECT_EQ(total, 670);

    // CardRows gives one row per order with a card code, labelled with its payment time, "   № "
    // and the code; the total is 270 + 200 = 470.
    EXPECT_EQ(S(Labels(CardRows(list, &total)).join("; ")),
              "01.03.2026 23:50:00   № 555|1|270.00; 03.03.2026 12:30:00   № 777|1|200.00");
    EXPECT_EQ(total, 470);

    // An order is taken when its Kod equals the code or its IDKL equals the id. Code 999 with id 7
    // finds order b by its holder, code 777 with id 7 finds both orders, and an unknown code with
    // id 0 finds none.
    struct Case {
        const char* kod;
        int32_t id;
        const char* rows;
    } cases[] = {
        {"555", 0, "01.03.2026 23:50:00|1|270.00"},
        {"999", 7, "01.03.2026 23:50:00|1|270.00"}, // by the holder's key
        {"777", 7, "01.03.2026 23:50:00|1|270.00; 03.03.2026 12:30:00|1|200.00"},
        {"999", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(Labels(CardHolderRows(list, c.kod, c.id, nullptr)).join("; ")), c.rows) << c.kod;
}

TEST_F(ReportRows, ClosingGoodsAndStaff)
{
    const PeriodList list = List();
    // Withdrawals and deposits are no goods; the largest quantity first.
    const DiagrRows goods = GoodsRowsOf(list);
    ASSERT_EQ(goods.size(), 3u);
    EXPECT_EQ(S(goods[0].Dat), "Alpha");
    EXPECT_EQ(goods[0].KolTU, 2);
    EXPECT_EQ(S(goods[1].Dat), "beta");
    EXPECT_EQ(goods[1].Stoim, 270);
    // StaffRowsOf counts orders and final amounts per Naim_Adm: Ivan has two orders, 100 + 200 =
    // 300, and Olga has one of 100. The orders with no admin name are in neither row.
    EXPECT_EQ(S(Labels(StaffRowsOf(list)).join("; ")), "Ivan|2|300.00; Olga|1|100.00");
}

// The figures fit averages over kl, the count of records: sst is st / kl (500 / 6 = 83.33), saa is
// aa / kl (470 / 6 = 78.33), ssks is sks / kl (30 / 6 = 5.00), and ssk is the discount percent
// over kl, 10 / 6 rounded to 1.7. st sums list prices, 100 + 300 + 100 - 300 + 200 + 100 = 500,
// and aa sums final prices, 470.
TEST_F(ReportRows, OrderListTotalsAndVariables)
{
    struct Case {
        ReportPeriod period;
        const char* vars; // kl ssk ssks skl sst saa sks st av aa
    } cases[] = {
        // Six records, six lines; one discount of 10 % and 30.
        {March(), "6 1.7 5.00 1.00 83.33 78.33 30.00 500.00 0.00 470.00"},
        // Across the closing: 01.03 09:00 to 02.03 01:00, three sales.
        {{At(2026, 3, 1, 9), At(2026, 3, 2, 1)}, "3 3.3 10.00 1.00 166.67 156.67 30.00 500.00 0.00 470.00"},
        // Only the withdrawal.
        {{At(2026, 3, 2, 8), At(2026, 3, 2, 10)}, "1 0 0.00 1.00 -300.00 -300.00 0.00 -300.00 0.00 -300.00"},
    };
    for (const Case& c : cases) {
        report::Report r;
        SetOrderListVariables(r, SumOrderList(List(c.period)));
        QStringList v;
        for (const char* name : {"kl", "ssk", "ssks", "skl", "sst", "saa", "sks", "st", "av", "aa"})
            v << r.variable(name);
        EXPECT_EQ(S(v.join(' ')), c.vars);
    }
    const PeriodList list = List();
    // One order is formatted per row. NChet is padded to six digits and SkidkaP shows the amount
    // with its percent. Discount fields are empty where there is no discount, Nalich is empty on
    // the cashless row and shows the 200 handed on row 2. Row 4 is the Gamma order, after the
    // withdrawal in row 3, and unknown fields or rows past the end give empty text.
    OrderListDataSet ds(list);
    struct Field {
        int row;
        const char* field;
        const char* value;
    } fields[] = {
        {1, "Kod", "555"},
        {1, "NChet", "000002"},
        {1, "FIO", "Петров"},
        {1, "Tel", "123"},
        {1, "DT_Opl", "01.03.2026 23:50:00"},
        {1, "Kol", "1"},
        {1, "Skidka", "10"},
        {1, "SkidkaP", "30.00 (10%)"},
        {1, "SumSk", "30.00"},
        {1, "Nalich", ""},
        {1, "Stoim", "300.00"},
        {1, "StoimItg", "270.00"},
        {0, "Skidka", ""},
        {0, "SkidkaP", ""},
        {2, "Nalich", "200.00"},
        {4, "Prim", "полтора часа"},
        {4, "NameIgri", "Gamma"},
        {0, "Other", ""},
        {9, "Kod", ""},
    };
    for (const Field& f : fields)
        EXPECT_EQ(S(ds.value(f.row, f.field)), f.value) << f.row << " " << f.field;
}

// Cash fits Nalich less change: 100 + 0 + (200 - 100) - 300 + 100 + 100 = 100, and cashless is the
// rest of paid, 470 - 100 = 370. On 03.03, 200 + 100 = 300 is paid, the 100 handed and the 100
// deposit are cash, and 100 is cashless.
TEST_F(ReportRows, FullOutputCashAndCashless)
{
    struct Case {
        ReportPeriod period;
        double paid, cash, cashless;
    } cases[] = {
        // 100 cash; 270 cashless; 200 handed - 100 change; -300; 200 with
        // 100 cash; +100.
        {March(), 470, 100, 370},
        {{At(2026, 3, 3), At(2026, 3, 3, 23)}, 300, 200, 100},
        {{At(2026, 4, 1), At(2026, 4, 2)}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const FullOutputTotals t = SumFullOutput(List(c.period));
        EXPECT_EQ(t.paid, c.paid);
        EXPECT_EQ(t.cash, c.cash);
        EXPECT_EQ(t.cashless, c.cashless);
    }
}

TEST_F(ReportRows, LogRowsWithTextsNotesAndPhotos)
{
    struct Code {
        int code;
        int text;
    } codes[] = {{1, 541},   {52, 592},  {53, 970},   {56, 961},   {64, 969},   {65, 130},  {66, 1135}, {67, 1027},
                 {68, 1051}, {71, 1059}, {72, 1109},  {73, 1131},  {77, 1165},  {82, 1170}, {83, 1174}, {84, 1175},
                 {85, 1182}, {92, 1061}, {100, 1283}, {101, 1306}, {105, 1310}, {0, -1},    {91, -1},   {106, -1}};
    // ActionTextNumber maps an action code to a text number, or to -1 for a code it does not know.
    for (const Code& c : codes)
        EXPECT_EQ(ActionTextNumber(c.code), c.text) << c.code;

    QTemporaryDir photos;
    const double t1 = At(2026, 3, 1, 10, 0, 5);
    const double t2 = At(2026, 3, 2, 11, 30);
    // A photo named FileStamp of a record's time plus .jpg belongs to that record; the expected
    // path shows the stamp as 2026_03_02__11_30_00.
    QImage(8, 8, QImage::Format_RGB32).save(QDir(photos.path()).filePath(FileStamp(t2) + ".jpg"));
    QByteArray file;
    // Each record holds a time, an action code and text in code page 1251, which the row appends
    // to the action's own text. The third record has none, so its row shows the action text alone.
    file += records::LogRecordBytes(t1, 104, records::ToCodePage1251(" - Alpha"));
    file += records::LogRecordBytes(t2, 47, records::ToCodePage1251("01.03.2026"));
    file += records::LogRecordBytes(At(2026, 3, 2, 12), 1, {});
    file += records::LogRecordBytes(At(2026, 4, 1), 2, {}); // after the period
    // The April record falls after the period and is dropped; the rest keep file order.
    const std::vector<LogRow> rows = LogRows(file, March(), photos.path());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(S(rows[0].Vremm), "01.03.2026  10:00:05");
    EXPECT_EQ(S(rows[0].Compp), "-");
    EXPECT_EQ(S(rows[0].Opiss), "Запущена Игра - Alpha");
    // No photo carries the 10:00:05 stamp, so Foto stays empty.
    EXPECT_TRUE(rows[0].Foto.isEmpty());
    EXPECT_EQ(S(rows[1].Opiss), "Закрытие дня - 01.03.2026");
    EXPECT_TRUE(rows[1].Foto.endsWith("2026_03_02__11_30_00.jpg"));
    EXPECT_EQ(S(rows[2].Opiss), "Вход в программу");
    EXPECT_TRUE(LogRows({}, March(), photos.path()).empty()) << "a missing log has no rows";
}

TEST_F(ReportRows, ChartSeriesAreTheRows)
{
    // Both series copy the rows' labels in row order, with Stoim or Kol as values: the days give
    // 370, 100, 200 and 2, 1, 1.
    const DiagrRows rows = VisitorRows(List(), GroupDays, March(), false, false, history, 0, nullptr);
    const ChartSeries amounts = AmountChart(rows);
    const ChartSeries counts = CountChart(rows);
    EXPECT_EQ(amounts.labels.size(), 3);
    EXPECT_EQ(amounts.values, (QList<double>{370, 100, 200}));
    EXPECT_EQ(counts.values, (QList<double>{2, 1, 1}));
    EXPECT_EQ(amounts.labels, counts.labels);
}

// ---- Laid out and read back ----

namespace {

QString PdfText(const QString& path)
{
    // Runs pdftotext with the layout kept and UTF-8 output to stdout, waiting up to 30 seconds.
    // simplified() folds each run of whitespace into one space, so the expectations use single
    // spaces between columns.
    QProcess p;
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

class ReportPdf : public ReportRows {
protected:
    void SetUp() override
    {
        ReportRows::SetUp();
        // A fatal assert in SetUp stops the test before its body runs.
        ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty()) << "pdftotext is not installed";
        settings.Edit_Name_Zavd = "VR Арена";
        // With CheckBox_Dob_DE set, the Edit_Dob_DES text follows the sums, as in "Сумма: 670.00
        // руб". CheckBox_IspSposOpl brings the cashless line, as the full-output test shows by
        // clearing it.
        settings.CheckBox_Dob_DE = 1;
        settings.Edit_Dob_DES = "руб";
        settings.CheckBox_IspSposOpl = 1;
        // ctx points at the fixture's settings and history, so a test that changes either after
        // SetUp changes what the builders read.
        ctx.settings = &settings;
        ctx.history = &history;
        ctx.period = March();
        // This now puts the hourly report's hours from 03.03 23:00 back to 02.03 11:00.
        ctx.now = At(2026, 3, 3, 23, 10);
        ctx.localNow = ctx.now;
    }
    QString Text(CashReport& r, const char* name)
    {
        // Checks and prepares the report, exports it as a PDF into the temporary directory and
        // returns its text. Failures are expected rather than asserted, so the test carries on and
        // reports each one. If KIRVO_SCREENSHOTS names a directory, the PDF is also copied there.
        EXPECT_TRUE(report::CheckReport(r.report).isEmpty()) << S(report::CheckReport(r.report).join("\n"));
        report::PreparedReport p;
        QString error;
        EXPECT_TRUE(report::PrepareReport(r.report, &p, &error)) << S(error);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(report::ExportPdf(p, path, &error)) << S(error);
        const QString keep = qEnvironmentVariable("KIRVO_SCREENSHOTS");
        if (!keep.isEmpty())
            QFile::copy(path, keep + "/" + name);
        return PdfText(path);
    }
    void ExpectAll(const QString& text, std::initializer_list<const char*> expected)
    {
        // On failure the missing fragment and the whole text are printed.
        for (const char* e : expected)
            EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << S(text);
    }
    records::Settings settings;
    ReportContext ctx;
    // QTemporaryDir removes the directory and its PDFs when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReportPdf, VisitorsByDaysAndByHours)
{
    PeriodChoice choice{GroupDays, false, List()};
    auto r = BuildVisitorsReport(ctx, choice);
    // The title joins the Zakr prefix with the grouping's word. The cash-days report totals the
    // closings and shows the total rounded, as 700.00.
    EXPECT_EQ(S(r->report.variable("Zakr")), "Посетители по ");
    EXPECT_EQ(S(r->report.title), "Посетители по дням");
    ExpectAll(Text(*r, "visitors-days.pdf"),
              {"VR Арена", "Посетители по", "01.03.2026 00:00:00 - 31.03.2026 23:59:00",
               "01.03.2026 10:00:00 (вс) 2 370.00", "02.03.2026 (пн) 1 100.00", "Сумма: 670.00 руб", "Диаграмма"});

    choice.grouping = GroupHours;
    r = BuildVisitorsReport(ctx, choice);
    EXPECT_EQ(S(r->report.title), "Посетители по часам");
    ExpectAll(Text(*r, "visitors-hours.pdf"), {"Часы", "23 1 270.00", "Сумма: 670.00 руб"});

    choice.grouping = GroupClosings;
    r = BuildVisitorsReport(ctx, choice);
    EXPECT_EQ(S(r->report.variable("Nk_kb")), "Кол. Заказов");
    ExpectAll(Text(*r, "visitors-cashdays.pdf"), {"01.03.2026 3 500.00", "03.03.2026 3 200.00", "Сумма: 700.00 руб"});
}

TEST_F(ReportPdf, HourlyGamesCardsAndTheCardHolder)
{
    auto r = BuildHourlyReport(ctx);
    EXPECT_EQ(r->rows, 37);
    ExpectAll(Text(*r, "hourly.pdf"),
              {"Нахождение посетителей в час за последние полтора суток", "03.03 23:00 0 0.00", "03.03 12:00 1 200.00",
               "02.03 11:00"});
    EXPECT_EQ(ctx.period.start, March().start) << "the shared period is left as it was";

    r = BuildGamesReport(ctx, List());
    ExpectAll(Text(*r, "games.pdf"), {"По Товарам/Услугам", "beta 2 270.00", "Сумма: 670.00 руб"});
    // kl holds the games' quantity, 5.
    EXPECT_EQ(S(r->report.variable("kl")), "5");

    r = BuildCardsReport(ctx, List());
    ExpectAll(Text(*r, "cards.pdf"), {"По Дисконтным Картам", "01.03.2026 23:50:00 № 555 1 270.00", "470.00 руб"});

    r = BuildCardHolderReport(ctx, List(), "555", 7);
    EXPECT_EQ(S(r->report.title), "Отчёт по Дисконтной Карте № 555");
    ExpectAll(Text(*r, "cardholder.pdf"), {"Отчёт по Дисконтной Карте № 555", "01.03.2026 23:50:00 1 270.00"});
    // A card that no order matches gives a report with no rows.
    EXPECT_EQ(BuildCardHolderReport(ctx, List(), "000", 0)->rows, 0) << "no orders with that card: not shown";
}

// The games' rows count what the games cost after the discount, the total
// what was paid; the cash days' rows are the closings' list prices: the
// part the cards' advances paid is stated on a line of its own, and only
// when there is one.
TEST_F(ReportPdf, ReportsStateTheAdvancePartOfTheirRows)
{
    // part lists 300 at 10 %, 270 after the discount, of which 70 is paid; whole lists 150 with
    // nothing paid. The rows hold after-discount costs: Alpha 200 + 270 = 470 and Gamma 200 + 150
    // = 350. total adds what was paid, 670 + 70 + 0 = 740, and advance the unpaid part, 200 + 150
    // = 350, so the rows sum to 1090.
    PeriodList list = List();
    // 300 at 10 %: 270, of which the advance pays 200 and cash 70; then 150
    // paid wholly from the advance.
    records::AListOplIIgri part = Sale(At(2026, 3, 3, 13), {{"Alpha", 1, 300}}, 10);
    part.StoimItg = part.Nalich = 70;
    records::AListOplIIgri whole = Sale(At(2026, 3, 3, 14), {{"Gamma", 1, 150}});
    whole.StoimItg = whole.Nalich = 0;
    list.push_back(part);
    list.push_back(whole);
    double quantity = 0, total = 0, advance = 0;
    const DiagrRows rows = GameRows(list, &quantity, &total, &advance);
    EXPECT_EQ(S(Labels(rows).join("; ")), "Alpha|0|470.00; beta|0|270.00; Gamma|0|350.00");
    EXPECT_EQ(total, 740);
    EXPECT_EQ(advance, 350);
    double rowSum = 0;
    for (const AListDiagr& r : rows)
        rowSum += r.Stoim;
    EXPECT_DOUBLE_EQ(rowSum, total + advance);

    auto r = BuildGamesReport(ctx, list);
    ExpectAll(Text(*r, "games-advance.pdf"), {"Alpha 3 470.00", "Сумма: 740.00 руб", "Аванс / Бонус: 350.00 руб"});
    r = BuildGamesReport(ctx, List());
    EXPECT_FALSE(Text(*r, "games-no-advance.pdf").contains(QStringLiteral("Аванс")));

    // An advance of 40 on the second closing brings its line into the cash-days report; the days
    // and cards reports print no such line.
    history.ClosingList[1]->Avans = 40;
    PeriodChoice choice{GroupClosings, false, List()};
    r = BuildVisitorsReport(ctx, choice);
    ExpectAll(Text(*r, "visitors-cashdays-advance.pdf"),
              {"03.03.2026 3 200.00", "Сумма: 700.00 руб", "Аванс / Бонус: 40.00 руб"});
    choice.grouping = GroupDays;
    r = BuildVisitorsReport(ctx, choice);
    EXPECT_FALSE(Text(*r, "visitors-days-no-advance.pdf").contains(QStringLiteral("Аванс")));
    r = BuildCardsReport(ctx, List());
    EXPECT_FALSE(Text(*r, "cards-no-advance.pdf").contains(QStringLiteral("Аванс")));
}

TEST_F(ReportPdf, OrderListsAndTheFullOutputWithItsReceipts)
{
    // false builds the short list and true the medium one, which adds the receipt number, the
    // discount with its percent, the note and the averages 78.33 and 1.7%.
    auto r = BuildOrderListReport(ctx, List(), false);
    EXPECT_EQ(S(r->report.title), "Краткое (основная информация)");
    ExpectAll(Text(*r, "short.pdf"), {"Петров", "01.03.2026 23:50:00", "270.00", "Gamma"});

    r = BuildOrderListReport(ctx, List(), true);
    ExpectAll(Text(*r, "medium.pdf"), {"000002", "30.00 (10%)", "полтора часа", "78.33", "1.7%"});

    r = BuildFullOutputReport(ctx, List());
    EXPECT_EQ(r->rows, 6);
    const QString text = Text(*r, "full.pdf");
    ExpectAll(text,
              {"Полное (вывод чеков)", "Наличные: 100.00 руб", "Безналичные: 370.00 руб", "Сумма: 470.00 руб", "000002",
               "000004", "beta"});

    // The builder reads this setting through ctx, so clearing it drops the cashless line from the
    // next report.
    settings.CheckBox_IspSposOpl = 0;
    r = BuildFullOutputReport(ctx, List());
    const QString plain = Text(*r, "full-plain.pdf");
    EXPECT_FALSE(plain.contains("Безналичные:")) << S(plain);
}

TEST_F(ReportPdf, LogWithAndWithoutPhotos)
{
    const double t = At(2026, 3, 2, 11, 30);
    QByteArray file = records::LogRecordBytes(t, 47, records::ToCodePage1251("01.03.2026"));
    // With no photo the log uses the frxReportLog layout; once a photo stamped with the record's
    // time exists, frxReportFotoLog is chosen.
    auto r = BuildLogReport(ctx, file, dir.path());
    EXPECT_EQ(S(r->report.name), "frxReportLog");
    ExpectAll(Text(*r, "log.pdf"), {"Журнал событий", "02.03.2026 11:30:00", "Закрытие дня - 01.03.2026"});

    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(QDir(dir.path()).filePath(FileStamp(t) + ".jpg")));
    r = BuildLogReport(ctx, file, dir.path());
    EXPECT_EQ(S(r->report.name), "frxReportFotoLog");
    ExpectAll(Text(*r, "fotolog.pdf"), {"Фото", "Закрытие дня - 01.03.2026"});
}

TEST_F(ReportPdf, RunShowsOnlyReportsWithRows)
{
    // RunCashReport hands a report to env.output only when it has rows and returns whether it did.
    // With CheckBox_DiapVrem cleared, no dialog is run.
    ReportState state{March(), {}};
    ReportRunEnv env;
    env.period.now = [] { return At(2026, 3, 3, 23, 10); };
    QStringList shown;
    env.output = [&](report::Report& r) { shown << r.title; };
    settings.CheckBox_DiapVrem = 0;

    EXPECT_TRUE(RunCashReport(CashReportKind::Games, state, settings, history, env));
    EXPECT_TRUE(RunCashReport(CashReportKind::Hourly, state, settings, history, env));
    // An empty period: nothing shown, no message.
    state.period = {At(2026, 4, 1), At(2026, 4, 2)};
    for (CashReportKind k :
         {CashReportKind::Visitors, CashReportKind::Games, CashReportKind::ShortList, CashReportKind::FullOutput})
        EXPECT_FALSE(RunCashReport(k, state, settings, history, env));
    // The period dialog cancelled.
    settings.CheckBox_DiapVrem = 1;
    // With CheckBox_DiapVrem set, the dialog's answer decides: false ends the medium list and the
    // card-holder report, and true lets the card-holder report run.
    env.period.runDialog = [](PeriodDialog&) { return false; };
    state.period = March();
    EXPECT_FALSE(RunCashReport(CashReportKind::MediumList, state, settings, history, env));
    EXPECT_FALSE(RunCardHolderReport("555", 7, state, settings, history, env));
    env.period.runDialog = [](PeriodDialog&) { return true; };
    EXPECT_TRUE(RunCardHolderReport("555", 7, state, settings, history, env));
    // Three titles reach output: the games, the hourly and the card-holder reports.
    EXPECT_EQ(S(shown.join("; ")),
              "По Товарам/Услугам; Нахождение посетителей в час за последние полтора суток; "
              "Отчёт по Дисконтной Карте № 555");

    // The cards report is offered once CheckBox_IspDK is set.
    EXPECT_FALSE(CashReportEnabled(CashReportKind::Cards, settings));
    settings.CheckBox_IspDK = 1;
    EXPECT_TRUE(CashReportEnabled(CashReportKind::Cards, settings));
    EXPECT_EQ(CashReportList().size(), 8u);
}
