// The cash desk page end to end on a started station: the tool bar, the
// totals rebuilt at start, counting, withdrawals and deposits through the
// input dialog or the numeric pad with their receipts, clearing the cash
// and the history behind the closing password, and the fiscal registrar
// simulator's journal when the registrar is in use.
#include "cashdesk_test_window.h"

#include "ui/input/numericpaddialog.h"

#include <QPushButton>
#include <QStackedWidget>

using namespace kirvo;
using namespace kirvo::ui;
using namespace kirvo::ui::test;

namespace {

QString Money(double v)
{
    return money::FormatMoney(v);
}

class CashDeskPageTest : public CashDeskWindow { };

} // namespace

// The stored totals are those of an older write; the start counts the
// orders after the last closing again.
TEST_F(CashDeskPageTest, StartRebuildsTheTotalsFromTheHistory)
{
    FewOrders();
    records::AListZDen old;
    old.KasDen = int32_t(now) - 3;
    old.VremNach = now - 4;
    old.VremZkr = now - 0.15; // the first sale was before it
    history.appendClosing(old);
    Start();
    EXPECT_DOUBLE_EQ(st().History.KassaSumma, 500);
    EXPECT_DOUBLE_EQ(st().History.KassaNalich, 300);
}

TEST_F(CashDeskPageTest, ToolBarOnTheCashDeskPage)
{
    for (const bool allowed : {true, false}) {
        s.CheckBox_RazrIzyt_Deneg = allowed ? 1 : 0;
        Start();
        EXPECT_EQ(window->PageControl1()->currentIndex(), int(kPageCashDesk));
        QWidget* pageWidget = window->Page(kPageCashDesk);
        for (const char* name : {"Podsc_Kass", "Ochist_Kass", "Ochist_Istor", "Izyat_DenegSredstv",
                                 "Vnesen_DenegSredstv", "Zakrit_Kassa", "Pechat_Cheka"}) {
            QToolButton* b = pageWidget->findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_NE(b, nullptr) << name;
            const bool money = QByteArray(name).contains("DenegSredstv");
            EXPECT_EQ(b->isEnabled(), !money || allowed) << name;
            EXPECT_FALSE(b->text().isEmpty()) << name;
        }
        EXPECT_NE(pageWidget->findChild<QWidget*>(QStringLiteral("Button_PokZD")), nullptr);
        EXPECT_NE(pageWidget->findChild<QWidget*>(QStringLiteral("DateEdit_PokZD")), nullptr);
    }
}

// "Печать чека": a stored sale's receipt printed again by its number (here
// the printer is missing, so it ends in the preview, where the operator is).
TEST_F(CashDeskPageTest, ReceiptPrintedAgainByItsNumber)
{
    FewOrders();
    Start();
    Then(Type(QStringLiteral("12")));
    Click("Pechat_Cheka");
    EXPECT_EQ(dialogsSeen.size(), 1);
    ASSERT_EQ(previews, 1);
    EXPECT_TRUE(previewTexts[0].contains(QStringLiteral("Космос"))) << previewTexts[0].toStdString();
    EXPECT_FALSE(previewTexts[0].contains(QStringLiteral("Гонки VR"))) << previewTexts[0].toStdString();
}

TEST_F(CashDeskPageTest, CountShowsTheTotalsAndTheCashPart)
{
    FewOrders();
    s.Edit_Dob_DES = QStringLiteral("руб.");
    for (const bool cashPart : {true, false}) {
        s.CheckBox_IspSposOpl = cashPart ? 1 : 0;
        Start();
        boxes.clear();
        Click("Podsc_Kass");
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].name, QStringLiteral("MessageBox_Kassa"));
        EXPECT_EQ(boxes[0].title, QStringLiteral("Касса"));
        EXPECT_EQ(boxes[0].buttons, QStringList{QStringLiteral("OK")});
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Касса составляет ") + Money(800) + QStringLiteral(" руб.")))
            << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].text.contains(QStringLiteral("Наличные ") + Money(600)), cashPart)
            << boxes[0].text.toStdString();
    }
}

// Each case on a fresh station with 800 taken, 600 of it in cash.
TEST_F(CashDeskPageTest, WithdrawalAndDepositThroughTheInputDialog)
{
    struct Case {
        const char* name;
        const char* button;
        const char* typed; // null: the amount dialog is cancelled
        bool booked;
        double amount;       // signed, as booked
        const char* message; // shown instead of booking
    };
    const Case cases[] = {
        {"withdrawal", "Izyat_DenegSredstv", "250", true, -250, nullptr},
        {"withdrawal of all the cash", "Izyat_DenegSredstv", "600", true, -600, nullptr},
        {"minus read as the amount", "Izyat_DenegSredstv", "-50", true, -50, nullptr},
        {"decimal comma", "Izyat_DenegSredstv", "12,5", true, -12.5, nullptr},
        {"more than the cash", "Izyat_DenegSredstv", "600.01", false, 0, "Неверно указана сумма изъятия"},
        {"withdrawal of letters", "Izyat_DenegSredstv", "abc", false, 0, "Неверно указана сумма изъятия"},
        {"withdrawal cancelled", "Izyat_DenegSredstv", nullptr, false, 0, nullptr},
        {"deposit", "Vnesen_DenegSredstv", "100", true, 100, nullptr},
        {"deposit without limit", "Vnesen_DenegSredstv", "5000", true, 5000, nullptr},
        {"deposit of 0", "Vnesen_DenegSredstv", "0", false, 0, "Неверно указана сумма внесения"},
        {"deposit of letters", "Vnesen_DenegSredstv", "сто", false, 0, "Неверно указана сумма внесения"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        history = records::History();
        s.SpinEdit_NomCheta = 10;
        FewOrders();
        Start(folder.path());
        boxes.clear();
        previews = 0;
        previewTexts.clear();
        dialogsSeen.clear();
        Then(c.typed ? Type(QString::fromUtf8(c.typed)) : Cancel());
        Then(Type(QStringLiteral("Инкассация")));
        Click(c.button);

        const double sum = 800 + (c.booked ? c.amount : 0);
        const double cash = 600 + (c.booked ? c.amount : 0);
        EXPECT_DOUBLE_EQ(st().History.KassaSumma, sum);
        EXPECT_DOUBLE_EQ(st().History.KassaNalich, cash);
        EXPECT_EQ(Messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        EXPECT_EQ(dialogsSeen.size(), c.booked ? 2 : 1);

        // What a restart reads: the record and the same totals.
        const records::History disk = OnDisk(folder.path());
        ASSERT_EQ(disk.OrderHistory.size(), c.booked ? 4u : 3u);
        if (!c.booked)
            continue;
        const records::AListOplIIgri& r = *disk.OrderHistory.back();
        const bool in = c.amount > 0;
        EXPECT_EQ(r.FIO, in ? QStringLiteral("Внесение денег в кассу") : QStringLiteral("Изъятие денег из кассы"));
        EXPECT_EQ(r.ID_Adm, in ? -5 : -2);
        EXPECT_DOUBLE_EQ(r.StoimItg, c.amount);
        EXPECT_DOUBLE_EQ(r.Nalich, c.amount);
        EXPECT_EQ(r.NChet, 14);
        EXPECT_EQ(r.Prim, QStringLiteral("Инкассация"));
        ASSERT_EQ(r.PLKIgri.size(), 1u);
        EXPECT_EQ(r.PLKIgri[0].NameIgri, r.FIO);
        EXPECT_DOUBLE_EQ(disk.KassaSumma, sum);
        EXPECT_DOUBLE_EQ(disk.KassaNalich, cash);
        // The paper receipt through the receipt layout (no printer here:
        // the preview shows it with the reason).
        ASSERT_EQ(previews, 1);
        EXPECT_TRUE(previewTexts[0].contains(Money(std::abs(c.amount)))) << previewTexts[0].toStdString();
    }
}

// Confirmation first when warnings are on; No ends it without a dialog.
TEST_F(CashDeskPageTest, WarningQuestionBeforeTheAmount)
{
    FewOrders();
    s.CheckBox_PokPedpr = 1;
    Start();
    answers = {false};
    Click("Izyat_DenegSredstv");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text.trimmed(), QStringLiteral("Вы уверены, что хотите изъять денежные средства из кассы ?"));
    EXPECT_TRUE(dialogsSeen.isEmpty());
    EXPECT_DOUBLE_EQ(st().History.KassaSumma, 800);
}

// On a touch station the amount comes from the numeric pad.
TEST_F(CashDeskPageTest, AmountOnTheNumericPad)
{
    FewOrders();
    s.CheckBox_IspSensor = 1;
    Start();
    Then([](QDialog& d) {
        auto* pad = qobject_cast<NumericPadDialog*>(&d);
        EXPECT_NE(pad, nullptr) << d.objectName().toStdString();
        if (!pad)
            return int(QDialog::Rejected);
        for (input::PadButton b :
             {input::PadButton::D1, input::PadButton::D5, input::PadButton::D0, input::PadButton::Ok})
            pad->Button(b)->click();
        return int(QDialog::Accepted);
    });
    Then(Cancel()); // the note: Cancel gives an empty note
    Click("Izyat_DenegSredstv");
    EXPECT_EQ(dialogsSeen.value(0), QStringLiteral("AForm7"));
    EXPECT_DOUBLE_EQ(st().History.KassaNalich, 450);
    ASSERT_EQ(OnDisk().OrderHistory.size(), 4u);
    EXPECT_EQ(OnDisk().OrderHistory.back()->Prim, QString());

    // Leaving the pad without OK books nothing.
    Then([](QDialog&) { return int(QDialog::Rejected); });
    Click("Vnesen_DenegSredstv");
    EXPECT_DOUBLE_EQ(st().History.KassaNalich, 450);
    EXPECT_EQ(OnDisk().OrderHistory.size(), 4u);
}

// Clearing the cash or the history: the closing password, then the
// question; a wrong password ends it silently.
TEST_F(CashDeskPageTest, ClearingBehindTheClosingPassword)
{
    struct Case {
        const char* name;
        const char* button;
        const char* password; // typed
        bool yes;
        bool cleared;
    };
    const Case cases[] = {
        {"cash, wrong password", "Ochist_Kass", "99", true, false},
        {"cash, No", "Ochist_Kass", "1234", false, false},
        {"cash", "Ochist_Kass", "1234", true, true},
        {"history, wrong password", "Ochist_Istor", "12", true, false},
        {"history, No", "Ochist_Istor", "1234", false, false},
        {"history", "Ochist_Istor", "1234", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        history = records::History();
        FewOrders();
        s.CheckBox_ParolZakDen = 1;
        s.Password_ParolZakDen = QStringLiteral("1234");
        Start(folder.path());
        boxes.clear();
        answers = {c.yes};
        Then(Type(QString::fromLatin1(c.password)));
        Click(c.button);
        const bool rightPassword = QByteArray(c.password) == "1234";
        ASSERT_EQ(boxes.size(), rightPassword ? 1 : 0);
        const bool cash = QByteArray(c.button) == "Ochist_Kass";
        if (rightPassword)
            EXPECT_EQ(boxes[0].text.trimmed(),
                      cash ? QStringLiteral("Вы хотите очистить кассу?")
                           : QStringLiteral("Вы хотите очистить историю заказов?"));
        if (cash) {
            EXPECT_DOUBLE_EQ(st().History.KassaSumma, c.cleared ? 0 : 800);
            EXPECT_DOUBLE_EQ(st().History.KassaNalich, c.cleared ? 0 : 600);
            EXPECT_EQ(OnDisk(folder.path()).OrderHistory.size(), 3u);
        } else {
            EXPECT_EQ(st().History.OrderHistory.size(), c.cleared ? 0u : 3u);
            EXPECT_EQ(OnDisk(folder.path()).OrderHistory.size(), c.cleared ? 0u : 3u);
            EXPECT_DOUBLE_EQ(st().History.KassaSumma, 800);
        }
    }
}

// With the registrar in use: the X report after counting, cash out and
// cash in on the registrar instead of the paper receipt.
TEST_F(CashDeskPageTest, FiscalRegistrarSimulatorJournal)
{
    for (const int driver : {0, 1}) {
        SCOPED_TRACE(driver);
        QTemporaryDir folder;
        history = records::History();
        FewOrders();
        s.Check_IspFisReg = 1;
        s.Radio_VibFisReg = uint8_t(driver);
        ASSERT_TRUE(kirvo::test::WriteFile(QDir(folder.path()).filePath(QStringLiteral("kirvo.ini")),
                                           "[fiscal]\ndriver=simulator\n"));
        Start(folder.path());
        const QString journalPath = QDir(folder.path()).filePath(QStringLiteral("fiscal-journal.txt"));
        auto journal = [&] { return QString::fromUtf8(kirvo::test::ReadFile(journalPath)); };
        previews = 0;

        Click("Podsc_Kass");
        const QString afterCount = journal();
        EXPECT_TRUE(
            afterCount.contains(driver == 0 ? QStringLiteral("Report") : QStringLiteral("PrintReportWithoutCleaning")))
            << afterCount.toStdString();

        Then(Type(QStringLiteral("250")));
        Then(Type(QString()));
        Click("Izyat_DenegSredstv");
        const QString afterOut = journal().mid(afterCount.size());
        EXPECT_TRUE(afterOut.contains(driver == 0 ? QStringLiteral("CashOutcome") : QStringLiteral("CashOutCome")))
            << afterOut.toStdString();
        EXPECT_TRUE(afterOut.contains(QStringLiteral("250"))) << afterOut.toStdString();

        Then(Type(QStringLiteral("75")));
        Then(Type(QString()));
        Click("Vnesen_DenegSredstv");
        const QString afterIn = journal().mid(afterCount.size() + afterOut.size());
        EXPECT_TRUE(afterIn.contains(driver == 0 ? QStringLiteral("CashIncome") : QStringLiteral("CashInCome")))
            << afterIn.toStdString();
        EXPECT_TRUE(afterIn.contains(QStringLiteral("75"))) << afterIn.toStdString();

        EXPECT_EQ(previews, 0); // no paper receipt beside the registrar
        EXPECT_DOUBLE_EQ(st().History.KassaNalich, 600 - 250 + 75);
        EXPECT_EQ(Messages(), QStringList());
    }
}
