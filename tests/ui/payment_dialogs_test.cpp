// The payment windows: the price choice AForm17 and the payment method
// AForm14 with their keys, the numeric pad on touch stations, a card the
// terminal declines, and the whole payment of the game window before and
// after a game (dialogs driven by keys, offscreen).
#include "ui/cards/carddialog.h"
#include "ui/payment/paymentdesk.h"
#include "ui/payment/paymentmethoddialog.h"
#include "ui/payment/pricechoicedialog.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "kiosk/gamesession.h"
#include "kiosk/historywriter.h"
#include "money/amounts.h"
#include "platform/process.h"
#include "records/datetime.h"
#include "records/history.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kirvo;
using namespace kirvo::ui;

namespace {

// Builds a price text the way the payment fields show it, e.g. the change expected for 500 paid
// against 450.
QString Money(double v)
{
    return money::ToDecimalPoint(money::PriceText(v));
}

// A game with both prices: 150 for 300 seconds of time, or 200 for one game. The tests pick
// between them with keys T and I.
records::AListIgri BothPrices()
{
    records::AListIgri g;
    g.Ispolz = true;
    g.Name = QStringLiteral("Гонки VR");
    g.VremIgr = 300;
    g.CenaVrem = 150;
    g.CenaIgri = 200;
    return g;
}

// Runs `act` on each modal window as it opens (in order), from the event
// loop of the modal window itself.
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget* modal)>;
    // Every 20 ms the timer looks at the active modal widget. A widget that is new and visible
    // gets the next step, and after the last step nothing more runs. Because `last_` holds the
    // previous widget, each window gets one step even if it stays open for many ticks. The timer
    // fires inside the modal's own nested event loop, so a blocking call like exec() or PayForGame
    // can be driven from the same thread.
    explicit ModalDriver(std::vector<Step> steps)
        : steps_(std::move(steps))
    {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || m == last_ || next_ >= steps_.size())
                return;
            if (!m->isVisible())
                return;
            last_ = m;
            seen << m->objectName();
            steps_[next_++](m);
        });
        timer_.start();
    }
    // The object names of the windows handled, in the order they opened, e.g. AForm17 then
    // AForm14.
    QStringList seen;

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    QWidget* last_ = nullptr;
    QTimer timer_;
};

class PaymentWindows : public ::testing::Test {
protected:
    // Loads built-in table 0, so window titles and messages match the strings the tests expect.
    void SetUp() override { SetCurrentTextTable(BuiltInTable(0)); }
};

// A terminal that answers fixed codes.
class FixedTerminal : public kiosk::PaymentTerminal {
public:
    // `prepare` is returned by every preparation and `authorise` by every authorisation; a
    // non-zero value is taken as a refusal.
    FixedTerminal(int prepare, int authorise)
        : prepare_(prepare)
        , authorise_(authorise)
    {
    }
    int PrepareOnLineAuthorization(int) override
    {
        // Counted so a test can check how many times the card step reached the terminal.
        ++prepared;
        return prepare_;
    }
    QString ResultDescription() override { return QStringLiteral("Карта отклонена"); }
    QString ResultPrompt() override { return QStringLiteral("Недостаточно средств"); }
    int OnLineAuthorization(const QString&, double sum) override
    {
        // Records each sum the payment tried to charge, whatever the answer.
        charged.push_back(sum);
        return authorise_;
    }
    int prepared = 0;
    std::vector<double> charged;

private:
    int prepare_, authorise_;
};

} // namespace

TEST_F(PaymentWindows, PriceChoiceButtonsAndKeys)
{
    const records::AListIgri g = BothPrices();
    {
        PriceChoiceDialog d(g);
        EXPECT_EQ(d.objectName(), QStringLiteral("AForm17"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Выбор стоимости"));
        auto* time = d.findChild<QPushButton*>(QStringLiteral("ButtonLabel_CenaVrem"));
        auto* game = d.findChild<QPushButton*>(QStringLiteral("ButtonLabel_CenaIgri"));
        ASSERT_TRUE(time && game);
        // The time button shows the price and the duration; the game button shows only the price.
        EXPECT_EQ(time->text(), money::FormatMoney(150) + money::CurrencySuffix() + QStringLiteral(" / 300 секунд"));
        EXPECT_EQ(game->text(), money::FormatMoney(200) + money::CurrencySuffix());
    }
    struct Case {
        const char* name;
        std::function<void(PriceChoiceDialog&)> act;
        double amount;
        int mode;
    };
    // Each case acts on a fresh dialog. A choice closes it with amount and mode set (150 with mode
    // 0 for time, 200 with mode 1 for game), while Ctrl+A and Esc close it with both left at -1.
    const Case cases[] = {
        {"T", [](PriceChoiceDialog& d) { QTest::keyClick(&d, Qt::Key_T); }, 150, 0},
        {"I", [](PriceChoiceDialog& d) { QTest::keyClick(&d, Qt::Key_I); }, 200, 1},
        {"time button",
         [](PriceChoiceDialog& d) {
             QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ButtonLabel_CenaVrem")), Qt::LeftButton);
         },
         150, 0},
        {"game button",
         [](PriceChoiceDialog& d) {
             QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ButtonLabel_CenaIgri")), Qt::LeftButton);
         },
         200, 1},
        {"Ctrl+A", [](PriceChoiceDialog& d) { QTest::keyClick(&d, Qt::Key_A, Qt::ControlModifier); }, -1, -1},
        {"Esc", [](PriceChoiceDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, -1, -1},
    };
    for (const Case& c : cases) {
        PriceChoiceDialog d(g);
        d.show();
        // Keys reach the dialog only once it is exposed, so the test waits for that before acting.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        c.act(d);
        EXPECT_FALSE(d.isVisible()) << c.name;
        EXPECT_EQ(d.amountDue(), c.amount) << c.name;
        EXPECT_EQ(d.priceMode(), c.mode) << c.name;
    }
    // Through ChoosePrice: a closed dialog leaves the amount at -1.
    double amount = 5;
    int32_t mode = 7;
    ModalDriver esc({[](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); }});
    // ChoosePrice blocks in the modal loop while the driver sends Esc to the dialog it opens.
    ChoosePrice(nullptr, g, amount, mode);
    EXPECT_EQ(amount, -1);
    ModalDriver t({[](QWidget* m) { QTest::keyClick(m, Qt::Key_T); }});
    ChoosePrice(nullptr, g, amount, mode);
    EXPECT_EQ(amount, 150);
    EXPECT_EQ(mode, 0);
}

TEST_F(PaymentWindows, PaymentMethodFieldsAndKeys)
{
    struct Case {
        const char* name;
        std::function<void(PaymentMethodDialog&)> act;
        bool closed, paid;
        QString cash, cashless, change;
        double cashPaid, changeGiven;
    };
    // Focuses the named field and types into it, like a user would.
    const auto type = [](const char* field, const char* text) {
        return [field, text](PaymentMethodDialog& d) {
            QLineEdit* e = d.findChild<QLineEdit*>(QString::fromLatin1(field));
            e->setFocus();
            QTest::keyClicks(e, QString::fromLatin1(text));
        };
    };
    // Runs two actions one after the other, so cases can build key sequences.
    const auto then = [](std::function<void(PaymentMethodDialog&)> a, std::function<void(PaymentMethodDialog&)> b) {
        return [a, b](PaymentMethodDialog& d) {
            a(d);
            b(d);
        };
    };
    const auto key = [](Qt::Key k) {
        return [k](PaymentMethodDialog& d) {
            // Sends the key to the focused field if there is one, so Enter and function keys reach
            // the widget that would get them.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, k);
        };
    };
    // Every case starts from 450 due. Cash 500 gives change Money(50). Cash 100 leaves Money(350)
    // cashless, since 450 - 100 = 350. F11 and F12 put all 450 on one side. Enter with nothing
    // typed keeps the window open and unpaid, and Esc closes it unpaid.
    const Case cases[] = {
        {"cash 500 for 450, Enter", then(type("Edit_Nal", "500"), key(Qt::Key_Return)), true, true, "500", "",
         Money(50), 500, 50},
        {"cash 100, the rest cashless", then(type("Edit_Nal", "100"), key(Qt::Key_Return)), true, true, "100",
         Money(350), "", 100, 0},
        {"cashless 450 typed, cash follows", then(type("Edit_Elektr", "450"), key(Qt::Key_Enter)), true, true, "",
         "450", "", 0, 0},
        {"F11 all in cash", then(key(Qt::Key_F11), key(Qt::Key_Return)), true, true, Money(450), Money(0), "", 450, 0},
        {"F12 all cashless", then(key(Qt::Key_F12), key(Qt::Key_Return)), true, true, Money(0), Money(450), "", 0, 0},
        {"Enter with nothing entered stays", key(Qt::Key_Return), false, false, "", "", "", 0, 0},
        // Clearing the cashless field, the one worked in, puts the whole
        // amount in cash.
        {"cashless cleared",
         then(then(type("Edit_Nal", "100"),
                   [](PaymentMethodDialog& d) {
                       QLineEdit* e = d.findChild<QLineEdit*>(QStringLiteral("Edit_Elektr"));
                       e->setFocus();
                       e->selectAll();
                       QTest::keyClick(e, Qt::Key_Backspace);
                   }),
              key(Qt::Key_Return)),
         true, true, Money(450), "", "", 450, 0},
        {"Esc", key(Qt::Key_Escape), true, false, "", "", "", 0, 0},
    };
    records::Settings s;
    for (const Case& c : cases) {
        // A new form and dialog per case, so no typed text carries over between cases.
        kiosk::PaymentMethodForm form(450);
        PaymentMethodDialog d(form, s);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Способ оплаты"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit_Summa"))->text(), money::FormatMoney(450));
        // Cash is the field that starts with focus, so typing with no click goes into Edit_Nal.
        EXPECT_EQ(QApplication::focusWidget(), d.findChild<QLineEdit*>(QStringLiteral("Edit_Nal"))) << c.name;
        c.act(d);
        EXPECT_EQ(!d.isVisible(), c.closed) << c.name;
        EXPECT_EQ(d.result() == QDialog::Accepted, c.paid) << c.name;
        // A cancelled window has nothing to check in its fields.
        if (c.closed && !c.paid)
            continue;
        // The fields are checked when the window was accepted or when a cash text is expected.
        if (c.paid || !c.cash.isEmpty()) {
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit_Nal"))->text(), c.cash) << c.name;
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit_Elektr"))->text(), c.cashless) << c.name;
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit_Sdach"))->text(), c.change) << c.name;
        }
        if (c.paid) {
            // The form keeps what was paid: for cash 500 against 450, CashPaid is 500 and
            // ChangeGiven 50.
            EXPECT_EQ(form.CashPaid(), c.cashPaid) << c.name;
            EXPECT_EQ(form.ChangeGiven(), c.changeGiven) << c.name;
        }
    }
}

TEST_F(PaymentWindows, TouchStationsEnterAmountsWithTheNumericPad)
{
    records::Settings s;
    for (const bool touch : {false, true}) {
        // Only with CheckBox_IspSensor on does a click in the cash field open the numeric pad.
        s.CheckBox_IspSensor = touch;
        kiosk::PaymentMethodForm form(450);
        PaymentMethodDialog d(form, s);
        int padOpened = 0;
        // The pad hook checks that it starts from 0 and answers 500, the way a user entering 500
        // on the pad would.
        d.numericPad = [&](double& amount) {
            ++padOpened;
            EXPECT_EQ(amount, 0);
            amount = 500;
            return true;
        };
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.findChild<QLineEdit*>(QStringLiteral("Edit_Nal")), Qt::LeftButton);
        EXPECT_EQ(padOpened, touch ? 1 : 0);
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit_Nal"))->text(), touch ? Money(500) : QString());
        // 500 against 450 due gives 50 change, and only when the pad was used.
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit_Sdach"))->text(), touch ? Money(50) : QString());
    }
}

// A card the terminal refuses keeps the window open with the terminal's
// words; nothing is booked; cash may still be taken.
TEST_F(PaymentWindows, DeclinedCardKeepsTheWindowOpenAndBooksNothing)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("game.sh"));
    // Only the script's path matters for the payment.
    ASSERT_TRUE(test::WriteFile(exe, "#!/bin/sh\n"));
    app::Station st;
    st.DataFolder = dir.path();
    // Payment method window and card payment on, so F12 leads to the terminal.
    st.Settings.CheckBox_IspSposOpl = 1;
    st.Settings.Check_IspPayCARD = 1;
    st.Settings.Edit_KodVal = QStringLiteral("643");
    records::AListIgri g = BothPrices();
    g.PutEXE = exe;
    struct Case {
        const char* name;
        int prepare, authorise;
        QString message;
    };
    // A failed preparation and a refused authorisation each leave their own message in the window,
    // built from the terminal's two texts.
    const Case cases[] = {
        {"preparation error", -3, 0, QStringLiteral("Событие ПС: Карта отклонена - Недостаточно средств")},
        {"authorisation refused", 0, -20000,
         QStringLiteral("Оплата нет: Карта отклонена - Недостаточно средств (код -20000)")},
    };
    for (const Case& c : cases) {
        FixedTerminal terminal(c.prepare, c.authorise);
        std::vector<std::tuple<int, int, QString>> logged;
        kiosk::Payment payment(st);
        payment.hooks().terminal = &terminal;
        // Each logged entry is kept, so its action, table and note can be checked.
        payment.hooks().logAction = [&](int a, int t, int, const QString& note) { logged.emplace_back(a, t, note); };
        int receipts = 0;
        payment.hooks().printReceipt = [&](const records::AListOplIIgri&) { ++receipts; };
        QString shown;
        bool stillOpen = false;
        payment.hooks().paymentMethodDialog
            = [&](kiosk::PaymentMethodForm& form) { return RunPaymentMethodDialog(nullptr, form, st.Settings); };
        // F12 and Enter: the card is refused, the window stays; then Esc.
        ModalDriver driver({[&](QWidget* m) {
            QTest::keyClick(m, Qt::Key_F12);
            QTest::keyClick(m, Qt::Key_Return);
            stillOpen = m->isVisible();
            shown = static_cast<PaymentMethodDialog*>(m)->message();
            QTest::keyClick(m, Qt::Key_Escape);
        }});
        double due = 200;
        // Esc after the refusal cancels the payment, so PayForGame fails with no order, no cash
        // booked and no receipt.
        EXPECT_FALSE(payment.PayForGame(g, due, 0)) << c.name;
        EXPECT_TRUE(stillOpen) << c.name;
        EXPECT_EQ(shown, c.message) << c.name;
        EXPECT_EQ(st.History.OrderHistory.size(), 0u) << c.name;
        EXPECT_EQ(st.History.KassaSumma, 0) << c.name;
        EXPECT_EQ(st.History.KassaNalich, 0) << c.name;
        EXPECT_EQ(receipts, 0) << c.name;
        // The preparation is logged; a declined authorisation too, with
        // what the window showed.
        ASSERT_EQ(logged.size(), c.authorise ? 2u : 1u) << c.name;
        for (const auto& [action, table, note] : logged) {
            EXPECT_EQ(action, 86);
            EXPECT_EQ(table, 9);
        }
        if (c.authorise)
            EXPECT_EQ(std::get<2>(logged[1]), c.message) << c.name;
    }
    // Refused, then paid in cash in the same window.
    FixedTerminal terminal(-3, 0);
    kiosk::Payment payment(st);
    payment.hooks().terminal = &terminal;
    payment.hooks().logAction = [](int, int, int, const QString&) {};
    payment.hooks().paymentMethodDialog
        = [&](kiosk::PaymentMethodForm& form) { return RunPaymentMethodDialog(nullptr, form, st.Settings); };
    ModalDriver driver({[&](QWidget* m) {
        QTest::keyClick(m, Qt::Key_F12);
        QTest::keyClick(m, Qt::Key_Return);
        QTest::keyClick(m, Qt::Key_F11);
        QTest::keyClick(m, Qt::Key_Return);
    }});
    double due = 200;
    EXPECT_TRUE(payment.PayForGame(g, due, 0));
    ASSERT_EQ(st.History.OrderHistory.size(), 1u);
    // The order and the till show the 200 taken in cash, and the terminal was asked only once.
    EXPECT_EQ(st.History.OrderHistory.back()->Nalich, 200);
    EXPECT_EQ(st.History.KassaNalich, 200);
    EXPECT_EQ(terminal.prepared, 1);
}

// The game window's payment: the price choice and the payment method as
// dialogs, before the game and after it; the order gets the played time and
// the history reaches the disk.
TEST_F(PaymentWindows, GameSessionPaysBeforeOrAfterTheGame)
{
    // Radio_ProizvOpl 1 pays before the game, so the order exists right after StartDecision. With
    // 0 the dialogs open only at FinishGame.
    for (const int timing : {1, 0}) {
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("game.sh"));
        ASSERT_TRUE(test::WriteFile(exe, "#!/bin/sh\n"));
        app::Station st;
        RecordingDialogs dialogs;
        st.dialogs = &dialogs;
        st.DataFolder = dir.path();
        st.Settings.Radio_ProizvOpl = timing;
        st.Settings.CheckBox_IspSposOpl = 1;
        st.Settings.CheckBox_IstorZakz = 1;
        // History of orders on and no receipt copies. The last order number is 41, so the new
        // order gets 42.
        st.Settings.SpinEdit_IstorZakz = 100;
        st.Settings.SpinEdit_KolCopChek = 0;
        st.Settings.SpinEdit_NomCheta = 41;
        records::AListIgri& g = st.Games.append(BothPrices());
        g.PutEXE = exe;
        platform::LinuxProcessControl processes;
        // Time is counted in days, so adding 95.0 / 86400 moves the clock by 95 seconds.
        double now = 46000.5;
        kiosk::SessionHooks sh;
        sh.now = [&] { return now; };
        sh.logAction = [](int, const QString&) {};
        kiosk::GameSession session(st, processes, sh);
        QWidget window;
        PaymentDesk desk(st, session, &window);
        desk.payment().hooks().now = [&] { return now; };
        ModalDriver price({[](QWidget* m) { QTest::keyClick(m, Qt::Key_I); },
                           [](QWidget* m) {
                               QTest::keyClicks(m->findChild<QLineEdit*>(QStringLiteral("Edit_Nal")),
                                                QStringLiteral("500"));
                               QTest::keyClick(m, Qt::Key_Return);
                           }});
        ASSERT_TRUE(session.StartDecision(g)) << timing;
        // No message went through st.dialogs during the decision.
        EXPECT_EQ(dialogs.shown, QStringList()) << timing;
        EXPECT_EQ(session.PriceMode, 1);
        EXPECT_EQ(st.History.OrderHistory.size(), timing == 1 ? 1u : 0u);
        // The game runs for 95 seconds.
        session.GameStartTime = now;
        now += 95.0 / 86400;
        session.FinishGame();
        if (timing == 0)
            EXPECT_EQ(price.seen, (QStringList{"AForm17", "AForm14"}));
        ASSERT_EQ(st.History.OrderHistory.size(), 1u) << timing;
        const records::AListOplIIgri& o = *st.History.OrderHistory.back();
        EXPECT_EQ(o.NChet, 42);
        EXPECT_EQ(o.StoimItg, 200);
        EXPECT_EQ(o.Nalich, 500);
        EXPECT_EQ(o.Sdacha, 300);
        ASSERT_EQ(o.PLKIgri.size(), 1u);
        // The played time is taken from the session clock, 95 seconds in both timings.
        EXPECT_EQ(o.PLKIgri[0].VremIgr, 95) << timing;
        EXPECT_EQ(st.History.KassaSumma, 200);
        EXPECT_EQ(st.History.KassaNalich, 200);
        EXPECT_EQ(g.Oplach, 200);
        // The history on disk holds the order with its played time.
        session.FlushHistory();
        records::History read;
        records::HistoryOptions opts;
        int32_t number = 0;
        ASSERT_EQ(records::LoadHistory(st.DataFolder, opts, read, number, now), records::HistoryLoadResult::Loaded)
            << timing;
        ASSERT_EQ(read.OrderHistory.size(), 1u);
        EXPECT_EQ(read.OrderHistory.back()->PLKIgri.at(0).VremIgr, 95);
        EXPECT_EQ(read.KassaNalich, 200);
    }
}

// The card step of the payment is the card entry dialog: a holder's card
// gives the discount and is written on the order; the holder's counters are
// booked and reported.
TEST_F(PaymentWindows, CardStepUsesTheCardEntryDialog)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("game.sh"));
    ASSERT_TRUE(test::WriteFile(exe, "#!/bin/sh\n"));
    app::Station st;
    RecordingDialogs dialogs;
    st.dialogs = &dialogs;
    st.DataFolder = dir.path();
    st.PhotoFolder = dir.filePath(QStringLiteral("foto"));
    // Card holders on and the payment method window off, so the card dialog is the only modal
    // step.
    st.Settings.CheckBox_IspDK = 1;
    st.Settings.CheckBox_IspSposOpl = 0;
    records::AListKlSkid holder;
    holder.ID = 5;
    holder.FIO = QStringLiteral("Анна Смирнова");
    holder.Kod = QStringLiteral("12345678");
    holder.Skidka = 10;
    // One holder with code 12345678 and a 10 percent discount: 200 less 10 percent books 180.
    st.Settings.CardHolderList = {holder};
    records::AListIgri g = BothPrices();
    g.PutEXE = exe;
    platform::LinuxProcessControl processes;
    kiosk::GameSession session(st, processes, kiosk::SessionHooks{});
    QWidget window;
    PaymentDesk desk(st, session, &window);
    int booked = 0;
    desk.cardHolderBooked = [&] { ++booked; };
    desk.printSaleReceipt = [](const records::AListOplIIgri&, QString*) { return true; };
    // Types the holder's code and Enter into the password field, then waits up to 5 s for the
    // dialog to close and returns its result.
    SetCardDialogRunner([](CardEntryDialog& d) {
        d.show();
        QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("PasswordEdit_KodDK")), QStringLiteral("12345678"));
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("PasswordEdit_KodDK")), Qt::Key_Return);
        test::WaitUntil([&] { return !d.isVisible(); }, 5000);
        return d.result();
    });
    double due = 200;
    const bool paid = desk.payment().PayForGame(g, due, 0);
    // The runner is reset before the assertions, so a failing ASSERT does not leave it set for
    // later tests.
    SetCardDialogRunner({});
    ASSERT_TRUE(paid);
    ASSERT_EQ(st.History.OrderHistory.size(), 1u);
    const records::AListOplIIgri& o = *st.History.OrderHistory.back();
    EXPECT_EQ(o.Kod, QStringLiteral("12345678"));
    EXPECT_EQ(o.IDKL, 5);
    EXPECT_EQ(o.Skidka, 10);
    EXPECT_EQ(o.StoimItg, 180);
    // The holder's counters are booked once for the one order.
    EXPECT_EQ(booked, 1);
    EXPECT_EQ(st.History.KassaSumma, 180);
}
