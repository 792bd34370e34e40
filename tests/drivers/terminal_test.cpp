// The card terminal as the payment method dialog charges a card
// (kiosk::ChargeCard) over the terminal simulator set up in kirvo.ini:
// approval, declines, preparation errors, and a driver that fails.
#include "drivers/factory.h"
#include "drivers/simulator.h"
#include "drivers/terminal.h"
#include "drivertestutil.h"
#include "kiosk/payment.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::drivers;
using kirvo::test::LoggedAction;

TEST(TerminalSimulator, ChargeCardOutcomes)
{
    // slip may be null, and the slip checks are skipped then. authorised tells whether the journal
    // must show an OnLineAuthorization call.
    struct Case {
        const char* name;
        const char* ini; // the [terminal] keys besides driver=simulator
        bool approved;
        const char* message;
        const char* logged; // the note of action 86
        bool authorised;    // OnLineAuthorization was called
        const char* slip;   // a line of the slip, or null when none is printed
    };
    // A decline with code -1 is refused, while -10500 counts as paid even though the slip says
    // ОТКАЗ. A preparation error of -3 stops before authorisation and prints no slip, but -5
    // carries on. An authorisation failure of -2 is refused with no slip.
    const Case cases[] = {
        {"approved", "", true, "", "Терминал готов - Вставьте или приложите карту", true, "ОДОБРЕНО"},
        {"declined", "decline=1\ndecline_code=-1\ndecline_prompt=Недостаточно средств\n", false,
         "Оплата нет: Отказ - Недостаточно средств (код -1)",
         "Терминал готов - Вставьте или приложите карту", true, "Недостаточно средств"},
        {"declined in the range taken as paid", "decline=1\ndecline_code=-10500\n", true, "",
         "Терминал готов - Вставьте или приложите карту", true, "ОТКАЗ"},
        {"preparation error", "fail_at=PrepareOnLineAuthorization\nfail_code=-3\nfail_description=Нет связи с банком\n",
         false, "Событие ПС: Нет связи с банком - ", "Нет связи с банком - ", false, nullptr},
        {"preparation answers -5 and goes on",
         "fail_at=PrepareOnLineAuthorization\nfail_code=-5\nfail_description=Карта уже вставлена\n", true, "",
         "Карта уже вставлена - ", true, "ОДОБРЕНО"},
        {"authorisation fails", "fail_at=OnLineAuthorization\nfail_code=-2\nfail_description=Таймаут\n", false,
         "Оплата нет: Таймаут (код -2)", "Терминал готов - Вставьте или приложите карту", true, nullptr},
    };
    for (const Case& c : cases) {
        test::UseRussian();
        QTemporaryDir dir;
        ASSERT_TRUE(test::WriteFile(dir.filePath(QStringLiteral("kirvo.ini")),
                                    "[terminal]\ndriver=simulator\n" + QByteArray(c.ini)));
        test::Seen seen;
        DriverSettings s;
        // Both flags are set, and the assert right after checks that a terminal was built, showing
        // terminalReason if not.
        s.CheckBox_IspSposOpl = true;
        s.Check_IspPayCARD = true;
        Drivers d = CreateDrivers(s, LoadDriverConfig(dir.path()), dir.path(), seen.Hooks(), 1);
        ASSERT_TRUE(d.terminal) << c.name << ": " << d.terminalReason.toStdString();

        // The currency 643 is passed on as Currency. logAction routes ChargeCard's log entries
        // into seen.log.
        kiosk::CardTerminalUse use;
        use.inUse = true;
        use.currency = QStringLiteral("643");
        use.terminal = d.terminal.get();
        use.logAction = seen.Hooks().logAction;
        const kiosk::CardCharge charge = kiosk::ChargeCard(use, 450);
        EXPECT_EQ(charge.approved, c.approved) << c.name;
        if (!c.approved)
            EXPECT_EQ(charge.message, QString::fromUtf8(c.message)) << c.name;
        // The preparation's words, then a refused authorisation with the
        // terminal's reason as the dialog shows it.
        const bool declined = !c.approved && c.authorised;
        ASSERT_EQ(seen.log.size(), declined ? 2u : 1u) << c.name;
        EXPECT_EQ(seen.log[0], (LoggedAction{86, 9, 0, QString::fromUtf8(c.logged)})) << c.name;
        if (declined)
            EXPECT_EQ(seen.log[1], (LoggedAction{86, 9, 0, charge.message})) << c.name;

        const QString journal
            = QString::fromUtf8(test::ReadFile(dir.filePath(QString::fromLatin1(kTerminalJournalName))));
        // OperationType is set before preparation, so it is in the journal even when preparation
        // fails.
        EXPECT_TRUE(journal.contains(QStringLiteral("OperationType := 0"))) << c.name;
        // The leading "] " matches only a call line of its own. Without it,
        // "PrepareOnLineAuthorization()" would also match, since it contains
        // "OnLineAuthorization()".
        EXPECT_EQ(journal.contains(QStringLiteral("] OnLineAuthorization()")), c.authorised) << c.name;
        if (c.authorised)
            EXPECT_TRUE(journal.contains(QStringLiteral("Currency := 643\n"))) << c.name;
        if (c.slip) {
            EXPECT_TRUE(journal.contains(QString::fromUtf8(c.slip))) << c.name;
            // " +" allows any run of padding blanks between ОПЛАТА and the amount of 450.
            EXPECT_TRUE(journal.contains(QRegularExpression(QStringLiteral("ОПЛАТА +450.00 643")))) << c.name;
        }
    }
}

// A driver that cannot take the call answers like a refusing terminal: the
// card is not taken, and the reason is what the operator reads.
TEST(TerminalDriver, FailingDriverRefuses)
{
    // PrepareOnLineAuthorization is marked unknown, so the driver's call fails before
    // authorisation. The message is "Событие ПС: " with the driver's error, then " - " and an
    // empty prompt.
    test::UseRussian();
    auto rec = std::make_unique<test::RecordingObject>();
    rec->unknown << QStringLiteral("PrepareOnLineAuthorization");
    TerminalDriver t(std::move(rec));
    test::Seen seen;
    kiosk::CardTerminalUse use;
    use.inUse = true;
    use.terminal = &t;
    use.logAction = seen.Hooks().logAction;
    const kiosk::CardCharge charge = kiosk::ChargeCard(use, 100);
    EXPECT_FALSE(charge.approved);
    EXPECT_EQ(charge.message, QStringLiteral("Событие ПС: unknown name PrepareOnLineAuthorization - "));
}

TEST(TerminalDriver, CallsInOrder)
{
    // rec is a reference kept before ownership moves into t. It stays valid while t lives, so the
    // test can read calls and add unknown names afterwards.
    auto owned = std::make_unique<test::RecordingObject>();
    test::RecordingObject& rec = *owned;
    rec.values[QStringLiteral("ResultPrompt")] = QStringLiteral("Приложите карту");
    TerminalDriver t(std::move(owned));
    EXPECT_EQ(t.PrepareOnLineAuthorization(0), 0);
    EXPECT_EQ(t.ResultDescription(), QStringLiteral("Ошибок нет"));
    EXPECT_EQ(t.ResultPrompt(), QStringLiteral("Приложите карту"));
    // The sum is written with two decimals: 1234.5 becomes "Sum := 1234.50", after Currency and
    // before the call.
    EXPECT_EQ(t.OnLineAuthorization(QStringLiteral("643"), 1234.5), 0);
    EXPECT_EQ(rec.calls,
              (QStringList{"OperationType := 0", "PrepareOnLineAuthorization()", "ResultDescription?", "ResultPrompt?",
                           "Currency := 643", "Sum := 1234.50", "OnLineAuthorization()"}));
    test::Seen seen;
    // ShowProperties succeeds at first. Once it is unknown it must fail and show the operator
    // exactly one message, text 1058.
    EXPECT_TRUE(t.ShowProperties(seen.Hooks()));
    rec.unknown << QStringLiteral("ShowProperties");
    EXPECT_FALSE(t.ShowProperties(seen.Hooks()));
    EXPECT_EQ(seen.messages, QStringList{GetTextN(1058)});
}
