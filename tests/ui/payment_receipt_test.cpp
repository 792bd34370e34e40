// What a paid order leaves behind: the paper receipt (read back from PDF
// with pdftotext, printed through the CUPS test queue with two copies), the
// mail body, and, through the payment of the game window, the fiscal
// receipt and the card terminal of the driver simulators with their
// journals.
#include "ui/payment/paymentdesk.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "kiosk/gamesession.h"
#include "money/amounts.h"
#include "platform/process.h"
#include "records/history.h"
#include "report/receiptmail.h"
#include "report/render/receiptprint.h"
#include "report/test_printer.h"
#include "ui/childprocess.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace kirvo;

namespace {

// The text of a PDF file; a missing pdftotext fails the test.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext did not read " << pdf.toStdString() << ": " << p.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A receipt's job file that the test queue wrote and that was not among
// `before`: its name starts with the job's title "Чек" as cups-pdf writes
// it (the UTF-8 bytes in octal). Empty when none came in time.
QString WaitForReceiptJob(const QString& out, const QStringList& before, int ms = 90000)
{
    QString found;
    test::WaitFor(
        [&] {
            for (const QString& f : QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files))
                if (!before.contains(f) && f.startsWith(QStringLiteral("320_247_320_265_320_272"))
                    && !test::PdfPageSizes(QDir(out).filePath(f)).isEmpty()) {
                    found = QDir(out).filePath(f);
                    return true;
                }
            return false;
        },
        ms);
    return found;
}

records::AListOplIIgri Order(int number)
{
    records::AListOplIIgri o;
    o.ID = 7;
    o.NChet = number;
    o.DT_Opl = 46000.75;
    records::AListKIgri line;
    line.DT_Zap = o.DT_Opl;
    line.NameIgri = QStringLiteral("Гонки VR");
    line.Kol = 1;
    line.Stoim = 500;
    o.PLKIgri.push_back(line);
    o.Stoim = 500;
    o.StoimItg = 500;
    return o;
}

class PaymentReceipt : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentTextTable(BuiltInTable(0));
        ASSERT_TRUE(dir.isValid());
        s.Edit_Name_Zavd = QStringLiteral("Клуб Орбита");
        s.CheckBox_PoslNadpB = 1;
        s.Edit_PoslNadp = QStringLiteral("Приходите к нам ещё");
        s.CheckBox_IspSposOpl = 1;
        s.CheckBox_PetDanDK = 1;
        s.CheckBox_IspDK = 0;
    }
    QTemporaryDir dir;
    records::Settings s;
};

} // namespace

// Every part of the receipt shows only when the order has it.
TEST_F(PaymentReceipt, PdfShowsWhatTheOrderHas)
{
    struct Case {
        const char* name;
        std::function<void(records::AListOplIIgri&)> fill;
        QStringList shown, hidden;
    };
    const Case cases[] = {
        {"plain",
         [](records::AListOplIIgri&) {},
         {"Клуб Орбита", "Гонки VR", "500", "Приходите к нам ещё"},
         {"Администратор", "Дисконтная карта", "Скидка", "Наличные", "Сдача"}},
        {"cashier, card, discount, cash and change",
         [](records::AListOplIIgri& o) {
             o.Naim_Adm = QStringLiteral("Петрова А.");
             o.Kod = QStringLiteral("00A1B2C3D4E5F6");
             o.Skidka = 10;
             o.SumSk = 50;
             o.StoimItg = 450;
             o.Nalich = 500;
             o.Sdacha = 50;
         },
         {"Администратор", "Петрова А.", "Дисконтная карта", "00A1B2C3D4E5F6", "Скидка", "10%", "Наличные", "Сдача",
          "450"},
         {}},
        {"cash without change", [](records::AListOplIIgri& o) { o.Nalich = 500; }, {"Наличные"}, {"Сдача", "Скидка"}},
    };
    int number = 810;
    for (const Case& c : cases) {
        records::AListOplIIgri o = Order(++number);
        c.fill(o);
        const QString pdf = dir.filePath(QStringLiteral("r%1.pdf").arg(number));
        QString error;
        ASSERT_TRUE(report::ReceiptToPdf(o, s, dir.path(), pdf, &error)) << c.name << error.toStdString();
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QString::number(number))) << c.name << "\n" << text.toStdString();
        for (const QString& w : c.shown)
            EXPECT_TRUE(text.contains(w)) << c.name << ": " << w.toStdString() << "\n" << text.toStdString();
        for (const QString& w : c.hidden)
            EXPECT_FALSE(text.contains(w)) << c.name << ": " << w.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(PaymentReceipt, MissingTemplateFallsBackToTheBuiltInOne)
{
    s.EditF_Chek = QStringLiteral("nowhere.xml");
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QString error, note;
    ASSERT_TRUE(report::ReceiptToPdf(Order(55), s, dir.path(), pdf, &error, &note)) << error.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("nowhere.xml"))) << note.toStdString();
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Гонки VR")));
}

// Printed on the receipt printer with the copies setting and no dialog; a
// queue that refuses shows the preview with the reason instead.
TEST_F(PaymentReceipt, PrintsOnTheReceiptPrinterWithCopies)
{
    const test::TestPrinters& printers = test::CupsTestPrinters();
    ASSERT_TRUE(printers.error.isEmpty()) << printers.error.toStdString();
    const int number = 100000 + int(QCoreApplication::applicationPid() % 800000);
    s.ReceiptPrinter = printers.queue;
    s.SpinEdit_KolCopChek = 2;
    std::vector<std::tuple<int, int, int>> logged;
    int previews = 0;
    report::ReceiptPrintHooks hooks;
    hooks.logAction = [&](int a, int t, int id, const QString&) { logged.emplace_back(a, t, id); };
    hooks.previewer = [&](report::Report&, const QString&) { ++previews; };
    const QStringList before = QDir(printers.out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QString error;
    ASSERT_EQ(report::PrintReceipt(Order(number), s, &error, hooks), report::OutputResult::Printed)
        << error.toStdString();
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], std::make_tuple(65, 15, 7));
    // The queue's PDF: the job named "Чек", the receipt twice. (The test
    // queue passes the job through Ghostscript, whose fonts pdftotext
    // cannot read back; the receipt's text is read from its own PDF above.)
    const QString found = WaitForReceiptJob(printers.out, before);
    ASSERT_FALSE(found.isEmpty()) << "the receipt did not reach the queue " << printers.out.toStdString();
    EXPECT_EQ(test::PdfPageSizes(found).size(), 2);
    EXPECT_GT(test::InkReach(found, 2).first, 0);

    s.ReceiptPrinter = printers.refusing;
    QString why;
    hooks.previewer = [&](report::Report&, const QString& reason) {
        ++previews;
        why = reason;
    };
    EXPECT_EQ(report::PrintReceipt(Order(number + 1), s, &error, hooks), report::OutputResult::PrintFailed);
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(PaymentReceipt, MailBody)
{
    records::AListOplIIgri o = Order(42);
    o.Email = QStringLiteral("a@b.ru");
    o.Naim_Adm = QStringLiteral("Петрова А.");
    o.Kod = QStringLiteral("000123");
    o.FIO = QStringLiteral("Иванов Иван");
    o.Skidka = 10;
    o.SumSk = 50;
    o.StoimItg = 450;
    o.Nalich = 500;
    o.Sdacha = 50;
    const auto money = [](double v) { return money::FormatMoney(v) + money::CurrencySuffix(); };
    const QString body = report::BuildMailBody(o, s);
    const QStringList lines = body.split(QStringLiteral(" <br>"));
    ASSERT_GE(lines.size(), 14) << body.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Клуб Орбита"));
    EXPECT_EQ(lines[1], QStringLiteral("Администратор: Петрова А."));
    EXPECT_EQ(lines[2], QStringLiteral("Счёт № ") + money::FormatReceiptNumber(QStringLiteral("42")));
    EXPECT_EQ(lines[4], QStringLiteral("Дисконтная Карта: 000123"));
    EXPECT_EQ(lines[5], QStringLiteral("Посетитель: Иванов Иван"));
    EXPECT_EQ(lines[6], QString());
    EXPECT_EQ(lines[7],
              QStringLiteral("Гонки VR  |  1  |  ") + money::FormatMoney(500) + QStringLiteral("  |  ")
                  + money::FormatMoney(500));
    EXPECT_EQ(lines[9], QStringLiteral("Сумма: ") + money(500));
    EXPECT_EQ(lines[10], QStringLiteral("Скидка: 10%  ") + money(50));
    EXPECT_EQ(lines[11], QStringLiteral("К оплате: ") + money(450));
    EXPECT_EQ(lines[12], QStringLiteral("Наличные: ") + money(500));
    EXPECT_EQ(lines[13], QStringLiteral("Сдача: ") + money(50));
    EXPECT_TRUE(body.endsWith(QStringLiteral(" <br> <br>Приходите к нам ещё"))) << body.toStdString();
    // No advance line for no advance; no cash line without the payment
    // method; no mail for an address under 6 characters.
    EXPECT_FALSE(body.contains(QStringLiteral("Аванс")));
    s.CheckBox_IspSposOpl = 0;
    EXPECT_FALSE(report::BuildMailBody(o, s).contains(QStringLiteral("Наличные")));
    o.Email = QStringLiteral("a@b.r");
    EXPECT_EQ(report::BuildMailBody(o, s), QString());
}

namespace {

// The payment of the game window over the driver simulators of kirvo.ini.
struct DeskFixture {
    explicit DeskFixture(const QString& ini)
    {
        SetCurrentTextTable(BuiltInTable(0));
        exe = dir.filePath(QStringLiteral("game.sh"));
        test::WriteFile(exe, "#!/bin/sh\n");
        test::WriteFile(dir.filePath(QStringLiteral("kirvo.ini")), ini.toUtf8());
        st.DataFolder = dir.path();
        st.dialogs = &dialogs;
        st.Settings.CheckBox_IspSposOpl = 1;
        st.Settings.SpinEdit_KolCopChek = 1;
        st.Settings.Edit_KodVal = QStringLiteral("643");
        session = std::make_unique<kiosk::GameSession>(st, processes, kiosk::SessionHooks{});
        desk = std::make_unique<ui::PaymentDesk>(st, *session, &window);
        realSalePrint = desk->printSaleReceipt;
        desk->printSaleReceipt = [this](const records::AListOplIIgri&, QString*) {
            ++receipts;
            return true;
        };
        game.Name = QStringLiteral("Гонки VR");
        game.PutEXE = exe;
    }
    // Pays `due` as the game window does; the receipts follow once the
    // order is on disk.
    bool Pay(double due)
    {
        const bool paid = desk->payment().PayForGame(game, due, 0);
        session->FlushHistory();
        return paid;
    }
    QString Journal(const char* name) const
    {
        return QString::fromUtf8(test::ReadFile(dir.filePath(QString::fromLatin1(name))));
    }
    QTemporaryDir dir;
    QString exe;
    app::Station st;
    RecordingDialogs dialogs;
    platform::LinuxProcessControl processes;
    std::unique_ptr<kiosk::GameSession> session;
    QWidget window;
    std::unique_ptr<ui::PaymentDesk> desk;
    records::AListIgri game;
    int receipts = 0;
    std::function<bool(const records::AListOplIIgri&, QString*)> realSalePrint;
};

} // namespace

// Cash 500 for 450: the fiscal receipt takes the 500 handed over in cash
// (the registrar gives the 50 change itself) and nothing cashless; a
// refusal at any step stops the fiscal receipt, the paid game goes on with
// no box over it, and the operator gets a notice with the receipt number;
// the paper receipt still prints.
TEST(PaymentDrivers, FiscalReceiptThroughTheSimulator)
{
    struct Case {
        const char* name;
        int driver;
        const char* failAt;
    };
    const Case cases[] = {
        {"first driver", 0, ""},
        {"second driver", 1, ""},
        {"first, opening", 0, "OpenCheck"},
        {"first, sale", 0, "Registration"},
        {"first, payment", 0, "Payment"},
        {"first, closing", 0, "CloseCheck"},
        {"second, sale", 1, "Sale"},
        {"second, closing", 1, "CloseCheck"},
    };
    for (const Case& c : cases) {
        DeskFixture f(
            QStringLiteral("[fiscal]\ndriver=simulator\nfail_at=%1\nfail_code=-3\nfail_description=Нет бумаги\n")
                .arg(QLatin1String(c.failAt)));
        f.st.Settings.Check_IspFisReg = 1;
        f.st.Settings.Radio_VibFisReg = uint8_t(c.driver);
        f.desk->CreateDrivers(0);
        EXPECT_EQ(f.dialogs.shown, QStringList()) << c.name;
        f.desk->paymentMethod = [](kiosk::PaymentMethodForm& form) {
            form.SetCash(QStringLiteral("500"));
            return form.Pay() == kiosk::PaymentMethodForm::PayStep::Paid;
        };
        ASSERT_TRUE(f.Pay(450)) << c.name;
        EXPECT_EQ(f.receipts, 1) << c.name;
        EXPECT_EQ(f.st.History.OrderHistory.size(), 1u) << c.name;
        const QString journal = f.Journal("fiscal-journal.txt");
        const bool failed = *c.failAt != 0;
        EXPECT_EQ(f.desk->fiscalResult().ok(), !failed) << c.name;
        if (!failed) {
            EXPECT_TRUE(journal.contains(QRegularExpression(QStringLiteral("НАЛИЧНЫМИ +=500\\.00"))))
                << c.name << "\n"
                << journal.toStdString();
            EXPECT_TRUE(journal.contains(QRegularExpression(QStringLiteral("СДАЧА +=50\\.00")))) << c.name;
            EXPECT_FALSE(journal.contains(QStringLiteral("ЭЛЕКТРОННЫМИ"))) << c.name;
            EXPECT_TRUE(journal.contains(QStringLiteral("Гонки VR"))) << c.name;
        } else {
            EXPECT_TRUE(journal.contains(QStringLiteral("%1() -> -3 (Нет бумаги)").arg(QLatin1String(c.failAt))))
                << c.name << "\n"
                << journal.toStdString();
            EXPECT_FALSE(journal.contains(QRegularExpression(QStringLiteral("ИТОГ +=450\\.00")))) << c.name;
            // Nothing stands over the visitors' screen: the operator reads
            // which receipt lacks its fiscal receipt when an operator mode
            // opens.
            EXPECT_EQ(f.dialogs.shown, QStringList()) << c.name;
            const QString number = money::FormatReceiptNumber(QString::number(f.st.History.OrderHistory.back()->NChet));
            EXPECT_EQ(f.st.Notices.take(),
                      QStringList{QStringLiteral("Ошибка ККМ: %1Нет бумаги\nСчёт № %2")
                                      .arg(c.driver == 0 ? QString() : QStringLiteral("(-3) "), number)})
                << c.name;
        }
    }
}

// A short paying day through the payment and the simulators: cash with
// change, a discount card paid 100 in cash and 179 by card, a game paid
// wholly from a card's advance, one all by card. The registrar's Z report,
// by payment type, reads what the till took: cash = the drawer's takings,
// cash + cashless = the till's takings, the advance as prepayment.
TEST(PaymentDrivers, ZReportByPaymentTypeAgreesWithTheTill)
{
    for (const int driver : {0, 1}) {
        DeskFixture f(QStringLiteral("[fiscal]\ndriver=simulator\n[terminal]\ndriver=simulator\n"));
        records::Settings& s = f.st.Settings;
        s.Check_IspFisReg = 1;
        s.Radio_VibFisReg = uint8_t(driver);
        s.Check_IspPayCARD = 1;
        s.CheckBox_IspDK = 1;
        records::AListKlSkid discount;
        discount.Kod = QStringLiteral("111");
        discount.Skidka = 10;
        records::AListKlSkid advance;
        advance.Kod = QStringLiteral("222");
        advance.Avans = 200;
        s.CardHolderList = {discount, advance};
        f.desk->CreateDrivers(0);
        ASSERT_NE(f.desk->drivers().terminal, nullptr);

        QString card;
        f.desk->cardDialog = [&card](records::AListOplIIgri& order) {
            order.Kod = card;
            return !card.isEmpty();
        };
        std::function<void(kiosk::PaymentMethodForm&)> enter;
        f.desk->paymentMethod = [&enter](kiosk::PaymentMethodForm& form) {
            enter(form);
            return form.Pay() == kiosk::PaymentMethodForm::PayStep::Paid;
        };
        const auto pay = [&](double price, const QString& code, std::function<void(kiosk::PaymentMethodForm&)> e) {
            card = code;
            enter = std::move(e);
            double due = price;
            const bool paid = f.desk->payment().PayForGame(f.game, due, 0);
            // The fiscal receipt follows once the order is on disk.
            f.session->FlushHistory();
            return paid;
        };
        ASSERT_TRUE(pay(450, QString(), [](kiosk::PaymentMethodForm& form) { form.SetCash(QStringLiteral("500")); }));
        ASSERT_TRUE(pay(300, QStringLiteral("111"), [](kiosk::PaymentMethodForm& form) {
            form.SetCash(QStringLiteral("100"));
            form.SetCashless(QStringLiteral("179"));
        }));
        ASSERT_TRUE(pay(200, QStringLiteral("222"), [](kiosk::PaymentMethodForm&) { FAIL() << "nothing is due"; }));
        ASSERT_TRUE(pay(150, QString(), [](kiosk::PaymentMethodForm& form) { form.AllCashless(); }));
        EXPECT_EQ(f.desk->fiscalResult().notice, QString());
        EXPECT_TRUE(f.desk->drivers().registrar->FiscalZReport().ok());

        EXPECT_DOUBLE_EQ(f.st.History.KassaSumma, 450 + 270 + 0 + 150);
        EXPECT_DOUBLE_EQ(f.st.History.KassaNalich, 450 + 91);
        const QString journal = f.Journal("fiscal-journal.txt");
        EXPECT_FALSE(journal.contains(QStringLiteral("CloseCheck() -> -"))) << journal.toStdString();
        const QRegularExpressionMatch z
            = QRegularExpression(QStringLiteral("TOTALS Z shift=1 receipts=(\\d+) sales=(\\S+) cash=(\\S+) "
                                                "cashless=(\\S+) advance=(\\S+) "))
                  .match(journal);
        ASSERT_TRUE(z.hasMatch()) << journal.toStdString();
        EXPECT_EQ(z.captured(1), QStringLiteral("4")) << driver;
        EXPECT_EQ(z.captured(2), QStringLiteral("1070.00")) << driver;
        EXPECT_EQ(z.captured(3), QStringLiteral("541.00")) << driver;
        EXPECT_EQ(z.captured(4), QStringLiteral("329.00")) << driver;
        EXPECT_EQ(z.captured(5), QStringLiteral("200.00")) << driver;
        EXPECT_DOUBLE_EQ(z.captured(3).toDouble(), f.st.History.KassaNalich);
        EXPECT_DOUBLE_EQ(z.captured(3).toDouble() + z.captured(4).toDouble(), f.st.History.KassaSumma);
        // The card was charged what the registrar booked as cashless.
        const QString terminal = f.Journal("terminal-journal.txt");
        EXPECT_TRUE(terminal.contains(QRegularExpression(QStringLiteral("ОПЛАТА +179\\.00 643"))))
            << terminal.toStdString();
        EXPECT_TRUE(terminal.contains(QRegularExpression(QStringLiteral("ОПЛАТА +150\\.00 643"))))
            << terminal.toStdString();
        EXPECT_EQ(f.dialogs.shown, QStringList()) << driver;
    }
}

// No registrar configured: the operator is told at the first show, the
// fiscal receipt stays off for the run, the paper receipt prints.
TEST(PaymentDrivers, RegistrarThatCannotBeCreated)
{
    DeskFixture f(QStringLiteral("[fiscal]\ndriver=none\n"));
    f.st.Settings.Check_IspFisReg = 1;
    f.st.Settings.CheckBox_IspSposOpl = 0;
    f.desk->CreateDrivers(0);
    EXPECT_EQ(f.dialogs.shown, QStringList{GetTextN(1060)});
    ASSERT_TRUE(f.Pay(450));
    EXPECT_EQ(f.receipts, 1);
    EXPECT_EQ(f.dialogs.shown.size(), 1);
}

// The card terminal of the payment method: an approved card is paid
// cashless; a declined one books nothing and the terminal's journal holds
// the refusal.
TEST(PaymentDrivers, CardTerminalThroughTheSimulator)
{
    for (const bool decline : {false, true}) {
        DeskFixture f(
            QStringLiteral("[terminal]\ndriver=simulator\ndecline=%1\ndecline_code=-20000\n").arg(decline ? 1 : 0));
        f.st.Settings.Check_IspPayCARD = 1;
        f.desk->CreateDrivers(0);
        ASSERT_NE(f.desk->drivers().terminal, nullptr);
        kiosk::PaymentMethodForm::PayStep step{};
        QString message;
        f.desk->paymentMethod = [&](kiosk::PaymentMethodForm& form) {
            form.AllCashless();
            step = form.Pay();
            message = form.message();
            return step == kiosk::PaymentMethodForm::PayStep::Paid;
        };
        EXPECT_EQ(f.Pay(450), !decline);
        const QString journal = f.Journal("terminal-journal.txt");
        if (decline) {
            EXPECT_EQ(step, kiosk::PaymentMethodForm::PayStep::Declined);
            // The terminal's reason, as the simulator gives it.
            EXPECT_EQ(message, QStringLiteral("Оплата нет: Отказ - Операция отклонена (код -20000)"));
            EXPECT_TRUE(f.st.History.OrderHistory.empty());
            EXPECT_EQ(f.st.History.KassaSumma, 0);
            EXPECT_EQ(f.receipts, 0);
            EXPECT_TRUE(journal.contains(QStringLiteral("ОТКАЗ"))) << journal.toStdString();
        } else {
            ASSERT_EQ(f.st.History.OrderHistory.size(), 1u);
            EXPECT_EQ(f.st.History.OrderHistory.back()->Nalich, 0);
            EXPECT_EQ(f.st.History.KassaSumma, 450);
            EXPECT_EQ(f.st.History.KassaNalich, 0);
            EXPECT_TRUE(journal.contains(QStringLiteral("ОДОБРЕНО"))) << journal.toStdString();
            EXPECT_TRUE(journal.contains(QStringLiteral("450.00"))) << journal.toStdString();
        }
    }
}

// A receipt that cannot be printed (the queue is missing): no preview opens
// in front of the visitor, the order is on disk and the payment goes on;
// the operator gets a notice naming the receipt.
TEST(PaymentDrivers, UnprintableReceiptBecomesAnOperatorNotice)
{
    const test::TestPrinters& printers = test::CupsTestPrinters();
    ASSERT_TRUE(printers.error.isEmpty()) << printers.error.toStdString();
    DeskFixture f(QStringLiteral("[fiscal]\ndriver=none\n"));
    f.desk->printSaleReceipt = f.realSalePrint;
    f.st.Settings.CheckBox_IspSposOpl = 0;
    f.st.Settings.CheckBox_IstorZakz = 1;
    f.st.Settings.SpinEdit_NomCheta = 76;
    f.st.Settings.ReceiptPrinter = QStringLiteral("kirvo-no-such-queue");
    int previews = 0;
    report::SetReportPreviewer([&previews](report::Report&, const QString&) { ++previews; });
    const bool paid = f.Pay(450);
    report::SetReportPreviewer({});
    ASSERT_TRUE(paid);
    EXPECT_EQ(previews, 0) << "a preview opened in front of the visitor";
    EXPECT_FALSE(f.desk->receiptError().isEmpty());
    const QStringList notices = f.st.Notices.take();
    ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notices[0].contains(QRegularExpression(QStringLiteral("№ 0*77 не напечатан"))))
        << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains(QStringLiteral("Печать чека"))) << notices[0].toStdString();
    records::History stored;
    int32_t number = 0;
    records::HistoryOptions o;
    ASSERT_EQ(records::LoadHistory(f.dir.path(), o, stored, number, 0.0), records::HistoryLoadResult::Loaded);
    ASSERT_EQ(stored.OrderHistory.size(), 1u);
    EXPECT_EQ(stored.OrderHistory[0]->NChet, 77);
}

// The settings buttons of the registrar and the terminal open the drivers'
// own settings windows; without a driver the operator reads text 1058.
TEST(PaymentDrivers, DriverSettingsWindows)
{
    {
        DeskFixture f(QStringLiteral("[fiscal]\ndriver=simulator\n[terminal]\ndriver=simulator\n"));
        f.st.Settings.Check_IspFisReg = 1;
        f.st.Settings.Check_IspPayCARD = 1;
        f.desk->CreateDrivers(0);
        f.desk->ShowRegistrarProperties();
        f.desk->ShowTerminalProperties();
        EXPECT_EQ(f.dialogs.shown, QStringList());
        EXPECT_TRUE(f.Journal("fiscal-journal.txt").contains(QStringLiteral("ShowProperties()")));
        EXPECT_TRUE(f.Journal("terminal-journal.txt").contains(QStringLiteral("ShowProperties()")));
    }
    {
        DeskFixture f(QStringLiteral("[fiscal]\ndriver=none\n[terminal]\ndriver=none\n"));
        f.desk->CreateDrivers(0);
        f.desk->ShowRegistrarProperties();
        f.desk->ShowTerminalProperties();
        EXPECT_EQ(f.dialogs.shown, (QStringList{GetTextN(1058), GetTextN(1058)}));
    }
}

// The registrar and terminal options switched on or off in a running
// station: applying the settings makes or releases the objects, so the
// driver's own settings window opens without a restart and a released
// terminal is no longer used by the payment.
TEST(PaymentDrivers, ObjectsFollowTheAppliedSettings)
{
    DeskFixture f(QStringLiteral("[fiscal]\ndriver=simulator\n[terminal]\ndriver=simulator\n"));
    // Before the first show applying makes nothing.
    f.desk->UpdateDrivers();
    EXPECT_EQ(f.desk->drivers().registrar, nullptr);

    // The first show with both options off.
    f.desk->CreateDrivers(0);
    f.desk->ShowRegistrarProperties();
    EXPECT_EQ(f.dialogs.shown, QStringList{GetTextN(1058)});
    EXPECT_EQ(f.desk->drivers().terminal, nullptr);

    // Both switched on and applied.
    f.dialogs.shown.clear();
    f.st.Settings.Check_IspFisReg = 1;
    f.st.Settings.Check_IspPayCARD = 1;
    f.desk->UpdateDrivers();
    EXPECT_TRUE(f.desk->drivers().fiscalInUse);
    ASSERT_NE(f.desk->drivers().terminal, nullptr);
    EXPECT_EQ(f.desk->payment().hooks().terminal, f.desk->drivers().terminal.get());
    f.desk->ShowRegistrarProperties();
    f.desk->ShowTerminalProperties();
    EXPECT_EQ(f.dialogs.shown, QStringList());
    EXPECT_TRUE(f.Journal("fiscal-journal.txt").contains(QStringLiteral("ShowProperties()")));
    EXPECT_TRUE(f.Journal("terminal-journal.txt").contains(QStringLiteral("ShowProperties()")));

    // Applied again with nothing changed: the same objects stay.
    const drivers::TerminalDriver* terminal = f.desk->drivers().terminal.get();
    const drivers::FiscalRegistrar* registrar = f.desk->drivers().registrar.get();
    f.desk->UpdateDrivers();
    EXPECT_EQ(f.desk->drivers().terminal.get(), terminal);
    EXPECT_EQ(f.desk->drivers().registrar.get(), registrar);

    // Both switched off: released, and the payment uses no terminal.
    f.st.Settings.Check_IspFisReg = 0;
    f.st.Settings.CheckBox_IspSposOpl = 0;
    f.desk->UpdateDrivers();
    EXPECT_FALSE(f.desk->drivers().fiscalInUse);
    EXPECT_EQ(f.desk->drivers().terminal, nullptr);
    EXPECT_EQ(f.desk->payment().hooks().terminal, nullptr);
    f.desk->ShowRegistrarProperties();
    EXPECT_EQ(f.dialogs.shown, QStringList{GetTextN(1058)});
}

// A registrar switched on whose driver cannot be made is told when the
// settings are applied (text 1060), and tried again at the next apply.
TEST(PaymentDrivers, ApplyingTellsARegistrarThatCannotBeMade)
{
    DeskFixture f(QStringLiteral("[fiscal]\ndriver=none\n"));
    f.st.Settings.CheckBox_IspSposOpl = 0;
    f.desk->CreateDrivers(0);
    EXPECT_EQ(f.dialogs.shown, QStringList());
    f.st.Settings.Check_IspFisReg = 1;
    f.desk->UpdateDrivers();
    EXPECT_EQ(f.dialogs.shown, QStringList{GetTextN(1060)});
    EXPECT_FALSE(f.desk->drivers().fiscalInUse);
    f.desk->UpdateDrivers();
    EXPECT_EQ(f.dialogs.shown, (QStringList{GetTextN(1060), GetTextN(1060)}));
}
