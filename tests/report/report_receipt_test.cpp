// The receipt's variables, visible objects and order lines.
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/datetime.h"
#include "records/history.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/reportreceipt.h"
#include "report/reporttemplate.h"

#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::report;

namespace {

// Same as the day helper of the PDF tests but without seconds.
double Day(int y, int m, int d, int hh = 0, int mm = 0)
{
    return ToDayNumber(QDateTime(QDate(y, m, d), QTime(hh, mm)));
}

class Receipt : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentTextTable(BuiltInTable(0));
        money::MoneyOptions o;
        o.SpinEdit_Kol_Schet = 6;
        // With SpinEdit_Kol_Schet at 6 the sample's receipt number is expected as six digits,
        // "000017".
        money::SetMoneyOptions(o);
        ASSERT_TRUE(LoadBuiltInReport(kReceiptReport, report));
        settings.Edit_Name_Zavd = "Клуб Север";
        settings.Edit_Name_Firm = "ООО Игра";
        // Turns on the closing line; the second test clears it and expects poslednya_nadpis empty.
        settings.CheckBox_PoslNadpB = 1;
        settings.Edit_PoslNadp = "Приходите ещё";
    }
    Report report;
    records::Settings settings;
};

} // namespace

TEST_F(Receipt, SampleOrderFillsEveryVariableAndLine)
{
    settings.CheckBox_IspSposOpl = 1;
    // The sample's amounts, traced: 500 total, 10 percent discount 50, a further 100 off, 350 to
    // pay, 400 in cash, 50 change.
    const records::AListOplIIgri order = SampleReceiptOrder(Day(2024, 3, 5, 14, 7));
    SetReceiptVariables(report, order, settings);
    ReceiptDataSet lines(order);
    report.setDataSet(kReceiptDataSet, &lines);
    const std::pair<const char*, const char*> expected[] = {
        {"Name_Zavd", "Клуб Север"},
        {"Name_Predpr", "ООО Игра"},
        {"Nchet", "000017"},
        {"times", "14:07"},
        {"datas", "5 марта 2024 года"},
        {"DatOpl", "05.03.2024  14:07:00"},
        {"FIODK", "Иванов Иван"},
        {"KodDK", "000123"},
        {"summa3", "500.00 руб"},
        {"procent", "10"},
        {"summa4", "50.00 руб"},
        {"summaA", "100.00 руб"},
        {"Koplate", "350.00 руб"},
        {"Nal", "400.00 руб"},
        {"Sdacha", "50.00 руб"},
        {"poslednya_nadpis", "Приходите ещё"},
        {"FIOAdm", "Петрова А."},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(report.variable(name), QString::fromUtf8(value)) << name;
    // In the full sample every one of these five objects is expected visible.
    for (const char* memo : {"Memo16", "Memo18", "Memo19", "Memo20", "Memo30"})
        EXPECT_TRUE(report.isVisible(memo)) << memo;
    EXPECT_EQ(lines.value(0, "NameIgr"), "Гонки VR");
    EXPECT_EQ(lines.value(0, "VremIgr"), "600 секунд");
    EXPECT_EQ(lines.value(0, "KolIgr"), "2");
    EXPECT_EQ(lines.value(0, "Summa"), "300.00");
    // A row without a play time gives an empty VremIgr; row 2 is past the sample's lines and an
    // unknown field is empty too.
    EXPECT_EQ(lines.value(1, "VremIgr"), "");
    EXPECT_EQ(lines.value(2, "NameIgr"), "");
    EXPECT_EQ(lines.value(0, "Other"), "");
    EXPECT_TRUE(CheckReport(report).isEmpty()) << CheckReport(report).join("\n").toStdString();
    PreparedReport p;
    ASSERT_TRUE(PrepareReport(report, &p));
    // "Квест" is not set in any variable here; it must come from the sample order's lines through
    // the data band.
    EXPECT_TRUE(PageText(p, 0).contains("Квест"));
}

TEST_F(Receipt, OrderWithoutCardOrCashierHidesTheirLines)
{
    // Only a number and sums: no card, no cashier, no payment date, so DatOpl is empty.
    records::AListOplIIgri order;
    order.NChet = 5;
    order.Stoim = order.StoimItg = 150;
    // Card data printed while cards are not in use: FIODK falls back to "Посетитель" and the card
    // line stays hidden.
    settings.CheckBox_PetDanDK = 1;
    settings.CheckBox_IspDK = 0;
    settings.CheckBox_PoslNadpB = 0;
    SetReceiptVariables(report, order, settings);
    EXPECT_EQ(report.variable("FIODK"), "Посетитель");
    EXPECT_EQ(report.variable("poslednya_nadpis"), "");
    EXPECT_EQ(report.variable("DatOpl"), "");
    for (const char* memo : {"Memo16", "Memo18", "Memo19", "Memo20", "Memo30"})
        EXPECT_FALSE(report.isVisible(memo)) << memo;
    // Cards in use and their data printed: the card line shows even without
    // a card.
    settings.CheckBox_IspDK = 1;
    // Calling again on the same report shows Memo19 again, so each call sets visibility anew
    // rather than only hiding.
    SetReceiptVariables(report, order, settings);
    EXPECT_TRUE(report.isVisible("Memo19"));
}
