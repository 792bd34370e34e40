// Taking the money without a window: the receipt number, the payment method
// rules with the card terminal, and PayForGame over the money cases, each
// refusal checked to leave the history, the card holders and the counters
// as they were.
#include "kiosk/payment.h"

#include "i18n/texts.h"
#include "money/amounts.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace kirvo;
using namespace kirvo::kiosk;
using records::AListKlSkid;
using records::AListOplIIgri;

namespace {

// Tests the kiosk payment code without a window: NextOrderNumber's wrap-around, how ChargeCard
// reads the terminal's return codes, how PaymentMethodForm fills its fields and what each Pay step
// does, and PayForGame over a table of money cases. FakeTerminal records every call it gets and
// answers with preset codes. PayForGameTest builds a station with one card holder and a Payment
// whose hooks write each dialog, print, mail and holder booking into one event list. A refusal is
// checked by comparing a Snapshot taken before the call with one taken after it. Each test
// installs the texts and money options first, because the expected messages and amounts are built
// from them.
void UseTexts()
{
    // The table is padded to kTextTableLines empty lines so that any text number below that count
    // is a valid index. Only the lines the expected messages use get words.
    QStringList table;
    for (int i = 0; i < kTextTableLines; ++i)
        table << QString();
    // Tests compare 1188 whole when no terminal is set. 1190 starts every preparation-error
    // message, and 1287 comes back as the mail subject.
    table[1188] = QStringLiteral("Не удалось создать объект драйвера Платёжных Систем");
    table[1190] = QStringLiteral("Событие ПС");
    table[1287] = QStringLiteral("Игра");
    SetCurrentTextTable(table);
}

// Installs money options with RoundingMode 1 and the given decimal separator. The form tests
// depend on the separator to parse typed text, such as "200,50" with the default comma.
void UseMoney(QChar separator = QLatin1Char(','))
{
    money::MoneyOptions o;
    o.RoundingMode = 1;
    o.DecimalSeparator = separator;
    money::SetMoneyOptions(o);
}

// ---------------------------------------------------------------------------

TEST(NextOrderNumber, RunsFromOneToSixDigitsAndAroundToOne)
{
    struct Case {
        int32_t counter;
        int32_t next;
    };
    // Each case gives the counter before the call and the number expected both as the result and
    // in the counter afterwards. The counter steps up by one to 999999. At 999999 or above, or
    // below zero, it restarts at 1, so 999999, 1000000, -7 and INT32_MAX all give 1.
    const Case cases[] = {{0, 1}, {41, 42}, {999998, 999999}, {999999, 1}, {1000000, 1}, {-7, 1}, {INT32_MAX, 1}};
    for (const Case& c : cases) {
        // This is a copy because the call writes the new number back into the counter, as the
        // second check shows.
        int32_t counter = c.counter;
        EXPECT_EQ(NextOrderNumber(counter), c.next) << "counter " << c.counter;
        EXPECT_EQ(counter, c.next) << "counter " << c.counter;
    }
}

// ---------------------------------------------------------------------------

class FakeTerminal : public PaymentTerminal {
public:
    // Logs the operation type and returns the preset code. Description and prompt keep their
    // preparation values, so a preparation error reports "Нет связи - Повторите".
    int PrepareOnLineAuthorization(int operationType) override
    {
        calls << QStringLiteral("prepare %1").arg(operationType);
        return prepare;
    }
    QString ResultDescription() override { return description; }
    QString ResultPrompt() override { return prompt; }
    // Logs currency and sum with two decimals, so a charge of 250 appears as "authorise 643
    // 250.00". Tests count or compare these lines to see whether the card was charged and for how
    // much.
    int OnLineAuthorization(const QString& currency, double sum) override
    {
        calls << QStringLiteral("authorise %1 %2").arg(currency).arg(sum, 0, 'f', 2);
        // The terminal's words now tell the authorisation's outcome.
        description = QStringLiteral("Недостаточно средств");
        prompt = QStringLiteral("Обратитесь в банк");
        return authorise;
    }
    // Return codes set per case. Both default to 0, which every table treats as success.
    int prepare = 0;
    int authorise = 0;
    // Preparation-time words. OnLineAuthorization replaces them, so messages after authorisation
    // carry the new words.
    QString description = QStringLiteral("Нет связи");
    QString prompt = QStringLiteral("Повторите");
    // Every call in order. Tests clear it between phases so that later checks see only new calls.
    QStringList calls;
};

TEST(ChargeCard, TerminalAnswersTellApprovalFromRefusal)
{
    UseTexts();
    struct Case {
        const char* name;
        int prepare;
        int authorise;
        bool approved;
        const char* message;
        int authorisations;
    };
    // Preparation codes -1 and -9999 stop before any authorisation, while -5 and -10000 go on to
    // charge. Authorisation 0 and anything from -10000 to -10999 counts as approved, while -1 and
    // -11000 are refused with their code in brackets.
    const Case cases[] = {
        {"approved", 0, 0, true, "", 1},
        {"preparation error", -1, 0, false, "Событие ПС: Нет связи - Повторите", 0},
        {"preparation error at the range end", -9999, 0, false, "Событие ПС: Нет связи - Повторите", 0},
        {"preparation -5 goes on", -5, 0, true, "", 1},
        {"preparation below the range goes on", -10000, 0, true, "", 1},
        {"authorisation refused", 0, -1, false, "Оплата нет: Недостаточно средств - Обратитесь в банк (код -1)", 1},
        {"authorisation -10000 counts as done", 0, -10000, true, "", 1},
        {"authorisation -10999 counts as done", 0, -10999, true, "", 1},
        {"authorisation -11000 refused", 0, -11000, false,
         "Оплата нет: Недостаточно средств - Обратитесь в банк (код -11000)", 1},
    };
    for (const Case& c : cases) {
        FakeTerminal t;
        t.prepare = c.prepare;
        t.authorise = c.authorise;
        QStringList log;
        CardTerminalUse use;
        use.inUse = true;
        use.currency = QStringLiteral("643");
        use.terminal = &t;
        // Each logged action is captured as "action/table/id note" so that the whole log can be
        // compared with an expected list.
        use.logAction = [&log](int a, int table, int id, const QString& note) {
            log << QStringLiteral("%1/%2/%3 %4").arg(a).arg(table).arg(id).arg(note);
        };
        // With currency "643", a charge of 250 is logged by the fake as "authorise 643 250.00".
        const CardCharge r = ChargeCard(use, 250);
        EXPECT_EQ(r.approved, c.approved) << c.name;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(t.calls.filter(QStringLiteral("authorise 643 250.00")).size(), c.authorisations) << c.name;
        // Every preparation is logged with the terminal's words, and a
        // declined authorisation with the terminal's reason.
        QStringList logged{QStringLiteral("86/9/0 Нет связи - Повторите")};
        // A refusal after authorisation adds a second log line holding the refusal message. A
        // preparation error logs only the preparation words.
        if (c.authorisations && !c.approved)
            logged << QStringLiteral("86/9/0 ") + QString::fromUtf8(c.message);
        EXPECT_EQ(log, logged) << c.name;
    }
}

TEST(ChargeCard, DeclineWithoutWordsStillGivesItsCode)
{
    UseTexts();
    // The description is empty and the prompt is only spaces. The expected message drops the colon
    // and both words but keeps "(код -7)", so blank terminal words are left out.
    struct Silent : FakeTerminal {
        QString ResultDescription() override { return {}; }
        QString ResultPrompt() override { return QStringLiteral("  "); }
    } silent;
    silent.authorise = -7;
    CardTerminalUse use;
    use.inUse = true;
    use.terminal = &silent;
    use.logAction = [](int, int, int, const QString&) {};
    EXPECT_EQ(ChargeCard(use, 10).message, QStringLiteral("Оплата нет (код -7)"));
}

TEST(ChargeCard, NoTerminalRefusesTheCard)
{
    UseTexts();
    // No terminal pointer is set. The refusal message is text 1188 taken from the installed table.
    CardTerminalUse use;
    use.inUse = true;
    use.logAction = [](int, int, int, const QString&) {};
    const CardCharge r = ChargeCard(use, 10);
    EXPECT_FALSE(r.approved);
    EXPECT_EQ(r.message, GetTextN(1188));
}

// ---------------------------------------------------------------------------

TEST(PaymentMethodForm, FieldsFollowEachOther)
{
    UseTexts();
    UseMoney(QLatin1Char(','));
    using F = PaymentMethodForm::Field;
    struct Case {
        const char* name;
        F active;
        // the operator's action: "cash:TEXT", "cashless:TEXT", "F11", "F12"
        const char* action;
        const char* cash;
        const char* cashless;
        const char* change;
    };
    // For 450: cash 500 leaves cashless empty and shows 50.00 change, and cash 200 fills cashless
    // with 250.00. "200,50" parses with the comma and leaves 249.50, and cashless 100 fills cash
    // with 350.00. Typed text stays as typed, while amounts the form fills in have two decimals.
    const Case cases[] = {
        {"cash 500 for 450", F::Cash, "cash:500", "500", "", "50.00"},
        {"cash 500 typed before a click", F::None, "cash:500", "500", "", "50.00"},
        {"cash part, the rest cashless", F::Cash, "cash:200", "200", "250.00", ""},
        {"cash with a comma", F::Cash, "cash:200,50", "200,50", "249.50", ""},
        {"cashless part, the rest in cash", F::Cashless, "cashless:100", "350.00", "100", ""},
        // Only cash gives change: the card's excess is refused at Pay.
        {"cashless more than due", F::Cashless, "cashless:460", "", "460", ""},
        // A field emptied stands for nothing, not for -1.
        {"cash emptied", F::Cash, "cash:", "", "450.00", ""},
        {"letters in cash", F::Cash, "cash:abc", "abc", "450.00", ""},
        {"F11 all cash", F::None, "F11", "450.00", "0.00", ""},
        {"F12 all cashless", F::None, "F12", "0.00", "450.00", ""},
        {"F11 with cash active", F::Cash, "F11", "450.00", "0.00", ""},
    };
    for (const Case& c : cases) {
        // Each case starts a new form for 450 so no earlier entry carries over. summaText shows
        // the amount with two decimals.
        PaymentMethodForm f(450);
        EXPECT_EQ(f.summaText(), QStringLiteral("450.00"));
        // F::None means no field has been clicked. The case "cash 500 typed before a click"
        // expects the same result as with Cash active.
        f.Activate(c.active);
        const QString action = QString::fromUtf8(c.action);
        // mid(5) and mid(9) strip the "cash:" and "cashless:" prefixes, so the action "cash:"
        // hands SetCash an empty string.
        if (action.startsWith(QLatin1String("cash:")))
            f.SetCash(action.mid(5));
        else if (action.startsWith(QLatin1String("cashless:")))
            f.SetCashless(action.mid(9));
        else if (action == QLatin1String("F11"))
            f.AllCash();
        else
            f.AllCashless();
        EXPECT_EQ(f.cashText(), QString::fromUtf8(c.cash)) << c.name;
        EXPECT_EQ(f.cashlessText(), QString::fromUtf8(c.cashless)) << c.name;
        EXPECT_EQ(f.changeText(), QString::fromUtf8(c.change)) << c.name;
    }
}

TEST(PaymentMethodForm, PayTakesCashAndChange)
{
    UseTexts();
    UseMoney();
    PaymentMethodForm empty(450);
    // With nothing typed, Pay reports NothingEntered instead of paying with zero.
    EXPECT_EQ(empty.Pay(), PaymentMethodForm::PayStep::NothingEntered);

    PaymentMethodForm f(450);
    f.Activate(PaymentMethodForm::Field::Cash);
    f.SetCash(QStringLiteral("500"));
    // CashPaid and ChangeGiven are read only after a Paid step. Paying 500 for 450 gives 50 back.
    ASSERT_EQ(f.Pay(), PaymentMethodForm::PayStep::Paid);
    EXPECT_DOUBLE_EQ(f.CashPaid(), 500);
    EXPECT_DOUBLE_EQ(f.ChangeGiven(), 50);
}

// The dialog opens with the focus in the cash field: cash typed there
// first is followed by the cashless field, and the terminal is asked for
// the rest. What does not cover the amount is never recorded as paid.
TEST(PaymentMethodForm, CashTypedFirstIsFollowedAndAShortfallIsNotPaid)
{
    UseTexts();
    UseMoney();
    FakeTerminal t;
    CardTerminalUse use;
    use.inUse = true;
    use.currency = QStringLiteral("643");
    use.terminal = &t;
    use.logAction = [](int, int, int, const QString&) {};
    PaymentMethodForm f(450, use);
    EXPECT_EQ(f.active(), PaymentMethodForm::Field::Cash);
    f.SetCash(QStringLiteral("200"));
    // Cash 200 for 450 fills the cashless part with 250.00, and Pay then charges that amount
    // through the terminal.
    EXPECT_EQ(f.cashlessText(), QStringLiteral("250.00"));
    ASSERT_EQ(f.Pay(), PaymentMethodForm::PayStep::Paid);
    EXPECT_FALSE(t.calls.isEmpty()) << "the card is charged for the rest";
    EXPECT_DOUBLE_EQ(f.CashPaid(), 200);

    // The cashless part lowered by hand while the cash field leads (reached
    // with Tab, not a click): 200 and 100 do not pay 450.
    PaymentMethodForm g(450, use);
    // There is no Activate call, so the cash field stays active. Setting cashless to 100 leaves
    // cash at 200 instead of recomputing it, and 200 + 100 falls 150 short of 450.
    g.SetCash(QStringLiteral("200"));
    g.SetCashless(QStringLiteral("100"));
    EXPECT_EQ(g.cashText(), QStringLiteral("200"));
    t.calls.clear();
    EXPECT_EQ(g.Pay(), PaymentMethodForm::PayStep::NotCovered);
    EXPECT_TRUE(t.calls.isEmpty()) << "nothing is charged";
    // A form that does not cover the amount records no cash, even though 200 was typed.
    EXPECT_EQ(g.CashPaid(), 0);
}

// Cash and a card part that together exceed the amount: the change is what
// they hold above it and comes out of the cash, so the card is charged what
// the order books as cashless (100 cash, 9 back, 179 by card for 270). A
// card part above the whole amount is never charged.
TEST(PaymentMethodForm, ChangeComesOutOfTheCashAndTheCardNeverPaysMore)
{
    UseTexts();
    UseMoney();
    FakeTerminal t;
    CardTerminalUse use;
    use.inUse = true;
    use.currency = QStringLiteral("643");
    use.terminal = &t;
    use.logAction = [](int, int, int, const QString&) {};

    // 270 is due, with 100 cash and 179 in the cashless field, 279 together. The 9 over comes out
    // of the cash as change, and the card is charged exactly 179.
    PaymentMethodForm f(270, use);
    f.SetCash(QStringLiteral("100"));
    f.SetCashless(QStringLiteral("179")); // reached with Tab: the cash field leads
    EXPECT_EQ(f.cashText(), QStringLiteral("100"));
    EXPECT_EQ(f.changeText(), QStringLiteral("9.00"));
    ASSERT_EQ(f.Pay(), PaymentMethodForm::PayStep::Paid);
    EXPECT_EQ(t.calls, (QStringList{"prepare 0", "authorise 643 179.00"}));
    EXPECT_DOUBLE_EQ(f.CashPaid(), 100);
    EXPECT_DOUBLE_EQ(f.ChangeGiven(), 9);
    // The books balance: 100 cash minus 9 change plus 179 by card equals 270.
    EXPECT_DOUBLE_EQ(f.CashPaid() - f.ChangeGiven() + 179, 270);

    // Cashless 460 alone for 450 is refused before any terminal call, and no change is given.
    PaymentMethodForm g(450, use);
    g.Activate(PaymentMethodForm::Field::Cashless);
    g.SetCashless(QStringLiteral("460"));
    t.calls.clear();
    EXPECT_EQ(g.Pay(), PaymentMethodForm::PayStep::CashlessOverAmount);
    EXPECT_TRUE(t.calls.isEmpty()) << "the card is not charged above the amount";
    EXPECT_EQ(g.ChangeGiven(), 0);
}

TEST(PaymentMethodForm, DeclinedCardKeepsTheFormOpenAndCashStillPays)
{
    UseTexts();
    UseMoney();
    FakeTerminal t;
    // The terminal answers authorisation with -3. The form reports Declined and puts code -3 in
    // its message.
    t.authorise = -3;
    CardTerminalUse use;
    use.inUse = true;
    use.currency = QStringLiteral("643");
    use.terminal = &t;
    use.logAction = [](int, int, int, const QString&) {};
    PaymentMethodForm f(450, use);
    f.AllCashless();
    EXPECT_EQ(f.Pay(), PaymentMethodForm::PayStep::Declined);
    EXPECT_EQ(f.message(), QStringLiteral("Оплата нет: Недостаточно средств - Обратитесь в банк (код -3)"));
    EXPECT_EQ(f.CashPaid(), 0);
    // The visitor pays in cash instead: the terminal is not asked again.
    f.AllCash();
    t.calls.clear();
    EXPECT_EQ(f.Pay(), PaymentMethodForm::PayStep::Paid);
    EXPECT_TRUE(t.calls.isEmpty());
    EXPECT_DOUBLE_EQ(f.CashPaid(), 450);
}

// 500 typed in the cashless field for 450: the card would be charged 500
// and 50 would come out of the drawer. Refused with a message; nothing is
// charged until the cashless part is at most the amount.
TEST(PaymentMethodForm, CashlessOverTheAmountIsRefusedAndGivesNoChange)
{
    UseTexts();
    // This test uses a dot separator. The refusal message must show both 500.00 and 450.00.
    UseMoney(QLatin1Char('.'));
    FakeTerminal t;
    CardTerminalUse use;
    use.inUse = true;
    use.currency = QStringLiteral("643");
    use.terminal = &t;
    use.logAction = [](int, int, int, const QString&) {};
    PaymentMethodForm f(450, use);
    f.Activate(PaymentMethodForm::Field::Cashless);
    f.SetCashless(QStringLiteral("500"));
    // Cashless 500 for 450 gives no change text because only cash produces change.
    EXPECT_EQ(f.changeText(), QString());
    EXPECT_EQ(f.Pay(), PaymentMethodForm::PayStep::CashlessOverAmount);
    EXPECT_TRUE(f.message().contains(QStringLiteral("500.00")) && f.message().contains(QStringLiteral("450.00")))
        << f.message().toStdString();
    EXPECT_TRUE(t.calls.isEmpty()) << "nothing is charged";
    EXPECT_EQ(f.CashPaid(), 0);
    EXPECT_EQ(f.ChangeGiven(), 0);

    // Corrected to the amount: the card is charged 450 and no change.
    f.SetCashless(QStringLiteral("450"));
    ASSERT_EQ(f.Pay(), PaymentMethodForm::PayStep::Paid);
    EXPECT_EQ(t.calls.filter(QStringLiteral("authorise 643 450.00")).size(), 1);
    EXPECT_EQ(f.ChangeGiven(), 0);
    EXPECT_TRUE(f.message().isEmpty());
}

// ---------------------------------------------------------------------------
// PayForGame

constexpr double kNow = 46000.5;

// The fixture holds a station in a temporary folder with an existing game program, every optional
// feature off and one card holder at index 0. The kassa counters start at 1000 total and 700 cash,
// and the order counter starts at 41, so the first paid order is number 42. Make builds a Payment
// whose hooks write to events, and Take captures what a refusal must leave unchanged.
class PayForGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTexts();
        UseMoney();
        ASSERT_TRUE(dir.isValid());
        st.DataFolder = dir.path();
        game.Name = QStringLiteral("Beat Saber");
        // The program file is created empty because PayForGame refuses once it is removed, as
        // MissingProgramRefusesAfterTheDialogs shows.
        game.PutEXE = dir.filePath(QStringLiteral("game.sh"));
        QFile f(game.PutEXE);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        records::Settings& s = st.Settings;
        s.CheckBox_IspDK = 0;
        s.CheckBox_IspSposOpl = 0;
        s.Check_IspPayCARD = 0;
        s.Check_IspFisReg = 0;
        s.Check_OtprEmailVV = 0;
        s.Check_RabAntiKafe = 0;
        s.Check_IgrpoDK = 0;
        s.Check_ZapIgrMenAvans = 0;
        s.RadioBox_SkidDK = 0;
        // One copy by default. The receipt test later sets 0 to show that no copies means no paper
        // receipt.
        s.SpinEdit_KolCopChek = 1;
        s.SpinEdit_NomCheta = 41;
        s.DbMode = 0;
        st.History.KassaSumma = 1000;
        st.History.KassaNalich = 700;
        st.CurrentOperator = {7, QStringLiteral("Кравцова Е.")};
        AListKlSkid h;
        h.ID = 12;
        h.Kod = QStringLiteral("123456");
        // The spaces and the apostrophe let OrderCarriesHolderOperatorAndLine check how the
        // order's FIO is cleaned.
        h.FIO = QStringLiteral(" Д'Артаньян Шарль ");
        h.Tel = QStringLiteral("+7 900");
        h.Email = QStringLiteral("guest@example.org");
        s.CardHolderList = {h};
    }

    // Builds a Payment over the fixture's station with the clock fixed at kNow and each side
    // effect written as one line in events. The card dialog writes presentCard into the order's
    // Kod and succeeds only when that code is non-empty. The method dialog defers to methodDialog
    // and counts as closed when none is set. printReceipt throws when receiptFails is set, so
    // tests can show that later steps still run.
    Payment Make()
    {
        PaymentHooks h;
        h.now = [] { return kNow; };
        h.logAction = [this](int a, int t, int id, const QString& note) {
            events << QStringLiteral("log %1/%2/%3 %4").arg(a).arg(t).arg(id).arg(note);
        };
        h.cardDialog = [this](AListOplIIgri& order) {
            events << QStringLiteral("card dialog %1").arg(order.StoimItg);
            order.Kod = presentCard;
            return !presentCard.isEmpty();
        };
        h.paymentMethodDialog = [this](PaymentMethodForm& form) {
            events << QStringLiteral("method %1").arg(form.amount());
            return methodDialog ? methodDialog(form) : false;
        };
        h.terminal = &terminal;
        h.printFiscalReceipt = [this](const AListOplIIgri& o) { events << QStringLiteral("fiscal %1").arg(o.NChet); };
        h.printReceipt = [this](const AListOplIIgri& o) {
            events << QStringLiteral("receipt %1").arg(o.NChet);
            if (receiptFails)
                throw std::runtime_error("printer gone");
        };
        h.buildMailBody = [](const AListOplIIgri& o) { return QStringLiteral("body %1").arg(o.NChet); };
        h.sendMail = [this](const QString& subject, const QString& body, const QString& to) {
            events << QStringLiteral("mail %1|%2|%3").arg(subject, body, to);
        };
        h.cardHolderBooked = [this](int row) { events << QStringLiteral("holder %1").arg(row); };
        return Payment(st, h);
    }

    // Everything a refusal must leave as it was.
    struct Snapshot {
        size_t orders;
        double summa, nalich;
        int32_t number;
        double avans, smSkid, summaHolder, utog;
        uint8_t skidka;
        bool izm;
        // The defaulted comparison lets one EXPECT_EQ check every field.
        bool operator==(const Snapshot&) const = default;
    };
    // Reads the order count, both kassa counters, the order counter and the fields of holder 0
    // that a payment changes. A refused payment must yield an equal Snapshot.
    Snapshot Take() const
    {
        const AListKlSkid& h = st.Settings.CardHolderList.at(0);
        return {st.History.OrderHistory.size(),
                st.History.KassaSumma,
                st.History.KassaNalich,
                st.Settings.SpinEdit_NomCheta,
                h.Avans,
                h.SmSkid,
                h.Summa,
                h.UtogSm,
                h.Skidka,
                h.Izm};
    }

    // QTemporaryDir deletes the data folder and the game program when the fixture is destroyed.
    QTemporaryDir dir;
    app::Station st;
    records::AListIgri game;
    FakeTerminal terminal;
    // The code the card dialog hands over. Empty means no card is shown and the dialog fails.
    QString presentCard;
    // Plays the operator in the payment method dialog.
    std::function<bool(PaymentMethodForm&)> methodDialog;
    bool receiptFails = false;
    // The ordered record of hook calls. Tests check it for presence and for order.
    QStringList events;
};

// The money cases: what the visitor owes, what the order says and how the
// counters and the card move.
struct MoneyCase {
    const char* name;
    double price;
    // the station
    bool cards;
    bool progressive;
    // Maps to Check_ZapIgrMenAvans. Both rows that set it with an advance expect a refusal,
    // whether the advance is 300 below the 450 due or equal to it.
    bool refuseBelowAdvance;
    // Maps to Check_IgrpoDK. With no card shown, the table expects the game to be refused.
    bool onlyWithCard;
    bool methodDialog;
    // the card (when cards are used): its percent, advance and counter
    bool withCard;
    uint8_t percent;
    double avans;
    double summa;
    // the operator in the payment method dialog: the cash typed, "F11",
    // "F12" or "Esc"
    const char* method;
    // expected
    bool paid;
    uint8_t skidka;
    double sumSk;
    double toPay;     // StoimItg
    double avansLeft; // order Avans and the card's new balance
    double nalich;
    double sdacha;
    // KassaSumma grows by what is paid beyond the advance, and KassaNalich only by the cash kept
    // after change. For example, cash 500 for 450 adds 450 to each.
    double summaGrows;
    double nalichGrows;
};

// clang-format off
const MoneyCase kMoneyCases[] = {
    // name                                   price cards prog  refAv onlyC meth  card  p   avans summa  method  | paid p  sumSk toPay  avLeft nal  sd  +summa +nal
    {"plain game, no method dialog",          450,  false,false,false,false,false,false,0,  0,    0,     "",     true, 0, 0,    450,   0,     0,   0,  450,   0},
    {"cash 500 for 450",                      450,  false,false,false,false,true, false,0,  0,    0,     "500",  true, 0, 0,    450,   0,     500, 50, 450,   450},
    {"all cash with F11",                     450,  false,false,false,false,true, false,0,  0,    0,     "F11",  true, 0, 0,    450,   0,     450, 0,  450,   450},
    {"all cashless with F12",                 450,  false,false,false,false,true, false,0,  0,    0,     "F12",  true, 0, 0,    450,   0,     0,   0,  450,   0},
    {"cash and cashless",                     450,  false,false,false,false,true, false,0,  0,    0,     "200",  true, 0, 0,    450,   0,     200, 0,  450,   200},
    {"method dialog closed",                  450,  false,false,false,false,true, false,0,  0,    0,     "Esc",  false},
    {"cashless 500 for 450 refused",          450,  false,false,false,false,true, false,0,  0,    0,     "cashless:500", false},
    {"card 10 % and advance 300",             500,  true, false,false,false,false,true, 10, 300,  0,     "",     true, 10,50,   150,   0,     0,   0,  150,   0},
    {"card 10 %, advance refused",            500,  true, false,true, false,false,true, 10, 300,  0,     "",     false},
    {"advance equals due, refusing",          450,  true, false,true, false,false,true, 0,  450,  0,     "",     false},
    {"advance equals due, not refusing",      450,  true, false,false,false,true, true, 0,  450,  0,     "",     true, 0, 0,    0,     0,     0,   0,  0,     0},
    {"advance larger than due",               450,  true, false,false,false,true, true, 0,  500,  0,     "",     true, 0, 0,    0,     50,    0,   0,  0,     0},
    {"progressive threshold strictly below",  100,  true, true, false,false,false,true, 0,  0,    5000,  "",     true, 5, 5,    95,    0,     0,   0,  95,    0},
    {"progressive, dialog closed",            100,  true, true, false,false,true, true, 0,  0,    5000,  "Esc",  false},
    {"card and cash with change",             500,  true, false,false,false,true, true, 10, 0,    0,     "500",  true, 10,50,   450,   0,     500, 50, 450,   450},
    {"cards used, no card shown",             450,  true, false,false,false,false,false,0,  0,    0,     "",     true, 0, 0,    450,   0,     0,   0,  450,   0},
    {"only with card, no card shown",         450,  true, false,false,true, false,false,0,  0,    0,     "",     false},
};
// clang-format on

TEST_F(PayForGameTest, MoneyCases)
{
    // The progressive steps are 5 % from 1000 and 10 % from 5000. A card counter of exactly 5000
    // gets only 5 %, so a step applies only when strictly below the counter, and 100 becomes 95.
    const QList<records::AListNarSkid> steps = {{0, 1000, 5, 0}, {0, 5000, 10, 0}};
    for (const MoneyCase& c : kMoneyCases) {
        // SetUp runs again for each case to reset settings, counters and the holder after the
        // previous case changed them.
        SetUp();
        // The history is emptied as well, so each paid case must leave exactly one order.
        st.History.clear();
        events.clear();
        records::Settings& s = st.Settings;
        s.CheckBox_IspDK = c.cards;
        s.RadioBox_SkidDK = c.progressive ? 1 : 0;
        s.NarSkidList = steps;
        s.Check_ZapIgrMenAvans = c.refuseBelowAdvance;
        s.Check_IgrpoDK = c.onlyWithCard;
        s.Radio_ProizvOpl = 1;
        s.CheckBox_IspSposOpl = c.methodDialog;
        AListKlSkid& h = s.CardHolderList[0];
        h.Skidka = c.percent;
        h.Avans = c.avans;
        h.Summa = c.summa;
        presentCard = c.withCard ? h.Kod : QString();
        const QString method = QString::fromUtf8(c.method);
        // Plain text goes into the cash field and "cashless:" text into the cashless field. The
        // dialog succeeds only when Pay reaches Paid, so the refused cashless 500 closes it as
        // failed.
        methodDialog = [method](PaymentMethodForm& f) {
            if (method == QLatin1String("Esc"))
                return false;
            if (method == QLatin1String("F11"))
                f.AllCash();
            else if (method == QLatin1String("F12"))
                f.AllCashless();
            else if (method.startsWith(QLatin1String("cashless:"))) {
                f.Activate(PaymentMethodForm::Field::Cashless);
                f.SetCashless(method.mid(9));
            } else {
                f.Activate(PaymentMethodForm::Field::Cash);
                f.SetCash(method);
            }
            return f.Pay() == PaymentMethodForm::PayStep::Paid;
        };
        const Snapshot before = Take();
        Payment p = Make();
        // due is passed so the call can write into it. A paid call leaves StoimItg there, for
        // example 150 for a 500 game with 10 % off and 300 advance.
        double due = c.price;
        const bool paid = p.PayForGame(game, due, 0);
        ASSERT_EQ(paid, c.paid) << c.name;
        // A refusal must leave the snapshot unchanged and no last order.
        if (!paid) {
            EXPECT_EQ(Take(), before) << c.name;
            EXPECT_EQ(p.lastOrder(), nullptr) << c.name;
            continue;
        }
        ASSERT_EQ(st.History.OrderHistory.size(), 1u) << c.name;
        const AListOplIIgri& o = *st.History.OrderHistory.back();
        EXPECT_EQ(p.lastOrder(), &o) << c.name;
        EXPECT_DOUBLE_EQ(o.Stoim, c.price) << c.name;
        EXPECT_EQ(o.Skidka, c.skidka) << c.name;
        EXPECT_DOUBLE_EQ(o.SumSk, c.sumSk) << c.name;
        EXPECT_DOUBLE_EQ(o.StoimItg, c.toPay) << c.name;
        EXPECT_DOUBLE_EQ(o.Avans, c.avansLeft) << c.name;
        EXPECT_DOUBLE_EQ(o.Nalich, c.nalich) << c.name;
        EXPECT_DOUBLE_EQ(o.Sdacha, c.sdacha) << c.name;
        EXPECT_DOUBLE_EQ(due, c.toPay) << c.name;
        EXPECT_DOUBLE_EQ(st.History.KassaSumma, 1000 + c.summaGrows) << c.name;
        EXPECT_DOUBLE_EQ(st.History.KassaNalich, 700 + c.nalichGrows) << c.name;
        // Only a paid order takes a number, moving the counter from 41 to 42.
        EXPECT_EQ(st.Settings.SpinEdit_NomCheta, 42) << c.name;
        EXPECT_EQ(o.NChet, 42) << c.name;
        // After the call, Payment's CashPaid and ChangeGiven read 0 even when cash and change were
        // taken. The amounts are found on the order instead.
        EXPECT_EQ(p.CashPaid, 0) << c.name;
        EXPECT_EQ(p.ChangeGiven, 0) << c.name;
        // A card counts only when cards are used. The holder then carries the advance left, the
        // amount paid and the discount, and row 0 is reported booked.
        if (c.withCard && c.cards) {
            EXPECT_DOUBLE_EQ(h.Avans, c.avansLeft) << c.name;
            EXPECT_DOUBLE_EQ(h.UtogSm, c.toPay) << c.name;
            EXPECT_DOUBLE_EQ(h.SmSkid, c.sumSk) << c.name;
            EXPECT_TRUE(events.contains(QStringLiteral("holder 0"))) << c.name;
        } else {
            EXPECT_TRUE(o.Kod.isEmpty()) << c.name;
            EXPECT_EQ(o.IDKL, 0) << c.name;
        }
    }
}

TEST_F(PayForGameTest, FreeGameNeedsNoDialogAndMakesNoOrder)
{
    st.Settings.CheckBox_IspDK = 1;
    st.Settings.CheckBox_IspSposOpl = 1;
    // Prices of 0 and -1 both count as free: the call returns true with no dialog, event or order,
    // and the counter stays at 41.
    for (double price : {0.0, -1.0}) {
        Payment p = Make();
        double due = price;
        EXPECT_TRUE(p.PayForGame(game, due, 0));
        EXPECT_TRUE(events.isEmpty()) << events.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(st.History.OrderHistory.empty());
        EXPECT_EQ(st.Settings.SpinEdit_NomCheta, 41);
    }
}

TEST_F(PayForGameTest, OrderCarriesHolderOperatorAndLine)
{
    st.Settings.CheckBox_IspDK = 1;
    presentCard = QStringLiteral("123456");
    st.Settings.CardHolderList[0].Skidka = 10;
    Payment p = Make();
    double due = 300;
    ASSERT_TRUE(p.PayForGame(game, due, 0));
    const AListOplIIgri& o = *st.History.OrderHistory.back();
    EXPECT_EQ(o.ID, 0);
    EXPECT_EQ(o.Kod, QStringLiteral("123456"));
    EXPECT_EQ(o.IDKL, 12);
    // The name is trimmed and loses its apostrophe.
    EXPECT_EQ(o.FIO, QStringLiteral("ДАртаньян Шарль"));
    EXPECT_EQ(o.Tel, QStringLiteral("+7 900"));
    EXPECT_EQ(o.Email, QStringLiteral("guest@example.org"));
    EXPECT_DOUBLE_EQ(o.DT_Opl, kNow);
    EXPECT_EQ(o.ID_Adm, 7);
    EXPECT_EQ(o.Naim_Adm, QStringLiteral("Кравцова Е."));
    EXPECT_TRUE(o.Prim.isEmpty());
    ASSERT_EQ(o.PLKIgri.size(), 1u);
    const records::AListKIgri& l = o.PLKIgri[0];
    // No game running yet: the line starts at the payment.
    EXPECT_DOUBLE_EQ(l.DT_Zap, kNow);
    EXPECT_EQ(l.NameIgri, QStringLiteral("Beat Saber"));
    EXPECT_EQ(l.VremIgr, 0);
    EXPECT_EQ(l.Kol, 1);
    EXPECT_DOUBLE_EQ(l.Stoim, 300);

    // Paid after the game: the line starts when the game did.
    double due2 = 100;
    presentCard.clear();
    // A game start of kNow - 0.01 is kept on the line, and the second paid order takes number 43.
    ASSERT_TRUE(p.PayForGame(game, due2, kNow - 0.01));
    EXPECT_DOUBLE_EQ(st.History.OrderHistory.back()->PLKIgri[0].DT_Zap, kNow - 0.01);
    EXPECT_EQ(st.History.OrderHistory.back()->NChet, 43);
}

TEST_F(PayForGameTest, MissingProgramRefusesAfterTheDialogs)
{
    st.Settings.CheckBox_IspDK = 1;
    st.Settings.RadioBox_SkidDK = 1;
    st.Settings.NarSkidList = {{0, 1000, 5, 0}};
    // A counter of 2000 passes the 1000 step, so 450 drops 5 % to the 427.5 the method dialog is
    // shown.
    st.Settings.CardHolderList[0].Summa = 2000;
    st.Settings.CheckBox_IspSposOpl = 1;
    presentCard = QStringLiteral("123456");
    methodDialog = [](PaymentMethodForm& f) {
        f.AllCash();
        return f.Pay() == PaymentMethodForm::PayStep::Paid;
    };
    // The program is removed after setup. The dialogs still run, but nothing is booked and the
    // counters stay as they were.
    ASSERT_TRUE(QFile::remove(game.PutEXE));
    const Snapshot before = Take();
    Payment p = Make();
    double due = 450;
    EXPECT_FALSE(p.PayForGame(game, due, 0));
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(events.contains(QStringLiteral("method 427.5")));
}

TEST_F(PayForGameTest, DeclinedCardBooksNothingAndCashOrCancelFollow)
{
    st.Settings.CheckBox_IspSposOpl = 1;
    st.Settings.Check_IspPayCARD = 1;
    st.Settings.Edit_KodVal = QStringLiteral("643");
    // Preparation code -2 fails before any authorisation. The form stays open with the message,
    // and in this first round the operator closes it.
    terminal.prepare = -2;
    QStringList shown;
    bool thenCash = false;
    methodDialog = [&](PaymentMethodForm& f) {
        f.AllCashless();
        if (f.Pay() != PaymentMethodForm::PayStep::Declined)
            return true;
        shown << f.message();
        // The dialog is still open: cash, or Esc.
        if (!thenCash)
            return false;
        f.AllCash();
        return f.Pay() == PaymentMethodForm::PayStep::Paid;
    };
    const Snapshot before = Take();
    {
        Payment p = Make();
        double due = 450;
        EXPECT_FALSE(p.PayForGame(game, due, 0));
        EXPECT_EQ(Take(), before);
        EXPECT_EQ(shown, QStringList{QStringLiteral("Событие ПС: Нет связи - Повторите")});
        EXPECT_TRUE(events.contains(QStringLiteral("log 86/9/0 Нет связи - Повторите")));
    }
    // In the second round, preparation passes and authorisation -1 is declined. The operator
    // switches to all cash, which books 450 in cash.
    thenCash = true;
    terminal.prepare = 0;
    terminal.authorise = -1;
    shown.clear();
    Payment p = Make();
    double due = 450;
    ASSERT_TRUE(p.PayForGame(game, due, 0));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Оплата нет: Недостаточно средств - Обратитесь в банк (код -1)")});
    EXPECT_TRUE(
        events.contains(QStringLiteral("log 86/9/0 Оплата нет: Недостаточно средств - Обратитесь в банк (код -1)")));
    const AListOplIIgri& o = *st.History.OrderHistory.back();
    EXPECT_DOUBLE_EQ(o.Nalich, 450);
    EXPECT_DOUBLE_EQ(st.History.KassaNalich, 700 + 450);
    EXPECT_DOUBLE_EQ(st.History.KassaSumma, 1000 + 450);
}

TEST_F(PayForGameTest, ApprovedCardIsChargedTheCashlessPart)
{
    st.Settings.CheckBox_IspSposOpl = 1;
    st.Settings.Check_IspPayCARD = 1;
    st.Settings.Edit_KodVal = QStringLiteral("643");
    methodDialog = [](PaymentMethodForm& f) {
        f.Activate(PaymentMethodForm::Field::Cash);
        f.SetCash(QStringLiteral("200"));
        return f.Pay() == PaymentMethodForm::PayStep::Paid;
    };
    Payment p = Make();
    double due = 450;
    ASSERT_TRUE(p.PayForGame(game, due, 0));
    // Cash 200 for 450 sends only the remaining 250 to the card, and only the 200 reaches
    // KassaNalich.
    EXPECT_EQ(terminal.calls, (QStringList{QStringLiteral("prepare 0"), QStringLiteral("authorise 643 250.00")}));
    EXPECT_DOUBLE_EQ(st.History.KassaNalich, 700 + 200);
}

TEST_F(PayForGameTest, ReceiptsAndMailFollowTheSettingsAndTheirFailuresDoNotUndo)
{
    records::Settings& s = st.Settings;
    s.CheckBox_IspDK = 1;
    presentCard = QStringLiteral("123456");
    s.Check_IspFisReg = 1;
    s.Check_OtprEmailVV = 1;
    s.Edit_PNLogin = QStringLiteral("club");
    s.PasswordEdit_PNParol = QStringLiteral("secret");
    s.Edit_PNEmail = QStringLiteral("club@example.org");
    s.Edit_PNHost = QStringLiteral("mail.example.org");
    // The paper receipt throws. The order must stay booked, and the mail still goes out after it.
    receiptFails = true;
    Payment p = Make();
    double due = 100;
    ASSERT_TRUE(p.PayForGame(game, due, 0));
    // The expected order is fiscal, receipt, then mail. All carry order number 42, and the mail
    // goes to the holder with text 1287 as its subject.
    EXPECT_EQ(events.filter(QRegularExpression(QStringLiteral("^(fiscal|receipt|mail)"))),
              (QStringList{QStringLiteral("fiscal 42"), QStringLiteral("receipt 42"),
                           QStringLiteral("mail Игра|body 42|guest@example.org")}));
    EXPECT_EQ(st.History.OrderHistory.size(), 1u);

    // No copies: no paper receipt. Incomplete mail settings switch the
    // mail option off.
    events.clear();
    s.Check_IspFisReg = 0;
    // With no copies and the fiscal flag off, no receipt events follow. Clearing the host leaves
    // the mail settings incomplete, and the payment writes 0 into Check_OtprEmailVV.
    s.SpinEdit_KolCopChek = 0;
    s.Edit_PNHost.clear();
    double due2 = 100;
    ASSERT_TRUE(p.PayForGame(game, due2, 0));
    EXPECT_TRUE(events.filter(QRegularExpression(QStringLiteral("^(fiscal|receipt|mail)"))).isEmpty());
    EXPECT_EQ(s.Check_OtprEmailVV, 0);
}

// The order is handed to the disk first; the fiscal receipt, the paper one
// and the mail wait until the disk has it, and carry the order as paid.
TEST_F(PayForGameTest, ReceiptsWaitUntilTheOrderIsOnDisk)
{
    records::Settings& s = st.Settings;
    s.CheckBox_IspDK = 1;
    presentCard = QStringLiteral("123456");
    s.Check_IspFisReg = 1;
    s.Check_OtprEmailVV = 1;
    s.Edit_PNLogin = QStringLiteral("club");
    s.PasswordEdit_PNParol = QStringLiteral("secret");
    s.Edit_PNEmail = QStringLiteral("club@example.org");
    s.Edit_PNHost = QStringLiteral("mail.example.org");
    std::vector<std::function<void()>> onDisk;
    const QRegularExpression receipts(QStringLiteral("^(fiscal|receipt|mail)"));
    {
        Payment p = Make();
        // This recordOrder only stores its continuation. The receipts wait until the test calls
        // that continuation, as if the disk finished later.
        p.hooks().recordOrder = [&onDisk](std::function<void()> then) { onDisk.push_back(std::move(then)); };
        double due = 100;
        ASSERT_TRUE(p.PayForGame(game, due, 0));
        ASSERT_EQ(onDisk.size(), 1u);
        EXPECT_TRUE(events.filter(receipts).isEmpty()) << events.join(QLatin1Char('\n')).toStdString();
        // The history changes meanwhile (the next payment, a cleared
        // history): the receipts still carry their own order.
        st.History.clear();
        // The continuation runs after the history was cleared and still prints and mails order 42.
        onDisk[0]();
        EXPECT_EQ(events.filter(receipts),
                  (QStringList{QStringLiteral("fiscal 42"), QStringLiteral("receipt 42"),
                               QStringLiteral("mail Игра|body 42|guest@example.org")}));

        events.clear();
        double due2 = 100;
        ASSERT_TRUE(p.PayForGame(game, due2, 0));
        ASSERT_EQ(onDisk.size(), 2u);
    }
    // The payment is gone when the disk answers: nothing is called.
    onDisk[1]();
    EXPECT_TRUE(events.filter(receipts).isEmpty());
}

TEST_F(PayForGameTest, HandedOverPaymentKeepsAdvanceAndSkipsTheMethodDialog)
{
    records::Settings& s = st.Settings;
    s.CheckBox_IspDK = 1;
    s.CheckBox_IspSposOpl = 1;
    s.Check_RabAntiKafe = 1;
    // With Check_RabAntiKafe on and DbMode 2, the method dialog is not shown even though
    // CheckBox_IspSposOpl is set.
    s.DbMode = 2;
    s.CardHolderList[0].Avans = 300;
    presentCard = QStringLiteral("123456");
    Payment p = Make();
    double due = 500;
    ASSERT_TRUE(p.PayForGame(game, due, 0));
    EXPECT_FALSE(events.filter(QStringLiteral("method")).size() > 0);
    const AListOplIIgri& o = *st.History.OrderHistory.back();
    // The order books no advance, and the holder's 300 is left untouched.
    EXPECT_DOUBLE_EQ(o.Avans, 0);
    EXPECT_DOUBLE_EQ(s.CardHolderList[0].Avans, 300);
}

} // namespace
