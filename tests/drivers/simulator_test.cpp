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
    QStringList calls, paper;
    QString whole;

    explicit JournalText(const QString& path)
    {
        whole = QString::fromUtf8(test::ReadFile(path));
        static const QRegularExpression call(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] (.*)$"));
        for (const QString& line : whole.split(QLatin1Char('\n'))) {
            const auto m = call.match(line);
            if (m.hasMatch())
                calls << m.captured(1);
            else if (line.startsWith(QLatin1String("        | ")))
                paper << line.mid(10).trimmed();
        }
    }
    // The paper lines with their blanks squeezed, for comparing.
    QStringList Squeezed() const
    {
        QStringList out;
        for (const QString& p : paper)
            out << p.simplified();
        return out;
    }
};

struct Station {
    QTemporaryDir dir;
    test::Seen seen;
    SimulatorOptions options;

    explicit Station(const char* kind)
    {
        test::UseRussian();
        options.kind = QString::fromLatin1(kind);
        options.journalPath = dir.filePath(QStringLiteral("fiscal-journal.txt"));
        options.dayPath = dir.filePath(QStringLiteral("day.txt"));
    }
    std::unique_ptr<FiscalRegistrar> Registrar()
    {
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

FiscalReceiptSettings Receipt()
{
    FiscalReceiptSettings s;
    s.Edit_Name_Zavd = QStringLiteral("Клуб «Орбита»");
    s.Edit_PoslNadp = QStringLiteral("Приходите к нам ещё");
    return s;
}

} // namespace

TEST(FiscalSimulator, FirstDriverReceiptInTheJournal)
{
    Station st(kAtolKind);
    auto registrar = st.Registrar();
    ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(200, 0), Receipt()).ok());
    const JournalText j = st.Journal();
    // Every call in order, the passwords hidden.
    ASSERT_GE(j.calls.size(), 10);
    EXPECT_TRUE(j.calls[0].contains(QLatin1String("AddIn.FprnM45: simulator ready")));
    EXPECT_EQ(j.calls.mid(1, 6),
              (QStringList{"DeviceEnabled := 1", "ResultCode? -> 0", "GetStatus() -> 0", "Password := ***", "Mode := 1",
                           "SetMode() -> 0"}));
    EXPECT_EQ(j.calls.mid(j.calls.size() - 3),
              (QStringList{"CloseCheck() -> 0", "DeviceEnabled := 0", "ResultCode? -> 0"}));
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
    ASSERT_GE(paper.size(), want.size() + 1);
    EXPECT_EQ(paper.mid(0, want.size()), want);
    EXPECT_TRUE(paper[want.size()].endsWith(QStringLiteral("ЧЕК 1")));
}

TEST(FiscalSimulator, SecondDriverReceiptWithDiscountInTheJournal)
{
    Station st(kShtrihKind);
    auto registrar = st.Registrar();
    // 10 % off 450: 405 in cash, 500 handed over.
    ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(405, 0, 10), Receipt()).ok());
    const QStringList paper = st.Journal().Squeezed();
    EXPECT_TRUE(paper.contains(QStringLiteral("Клуб «Орбита»")));
    EXPECT_TRUE(paper.contains(QStringLiteral("300.00 x 1 =300.00")));
    EXPECT_TRUE(paper.contains(QStringLiteral("СКИДКА 10% =45.00")));
    EXPECT_TRUE(paper.contains(QStringLiteral("ИТОГ =405.00")));
    EXPECT_TRUE(paper.contains(QStringLiteral("НАЛИЧНЫМИ =405.00")));
    EXPECT_FALSE(paper.contains(QStringLiteral("СДАЧА")));
    EXPECT_TRUE(st.Journal().calls.contains(QStringLiteral("Sale() -> 0")));
}

// 500 handed over for a game of 450: the registrar is paid the 500 and gives
// back the 50 the operator gave back, not 100.
TEST(FiscalSimulator, CashHandedOverAndItsChangeOnThePaper)
{
    for (const char* kind : {kAtolKind, kShtrihKind}) {
        Station st(kind);
        auto registrar = st.Registrar();
        ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(500, 50), Receipt()).ok()) << kind;
        const QStringList paper = st.Journal().Squeezed();
        EXPECT_TRUE(paper.contains(QStringLiteral("ИТОГ =450.00"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("НАЛИЧНЫМИ =500.00"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("СДАЧА =50.00"))) << kind;
        EXPECT_FALSE(paper.contains(QStringLiteral("ЭЛЕКТРОННЫМИ =-50.00"))) << kind;
    }
}

// The registrar with the second driver refuses a receipt whose payments do
// not cover it, as the device does.
TEST(FiscalSimulator, SecondDriverRefusesAnUncoveredReceipt)
{
    Station st(kShtrihKind);
    auto registrar = st.Registrar();
    records::AListOplIIgri o = Order(100, 0);
    o.StoimItg = 100; // the sales are 450
    const FiscalResult r = registrar->PrintFiscalReceipt(o, Receipt());
    EXPECT_EQ(r.status, FiscalStatus::RegistrarError);
    EXPECT_EQ(r.step, QStringLiteral("CloseCheck"));
    ASSERT_EQ(st.seen.log.size(), 1u);
    EXPECT_EQ(st.seen.log[0].note, QStringLiteral("(69) Сумма всех типов оплаты меньше итога чека"));
}

// X shows the day so far, Z prints it and starts a new shift; the day
// survives a restart of the program.
TEST(FiscalSimulator, DayTotalsOfXAndZReports)
{
    for (const char* kind : {kAtolKind, kShtrihKind}) {
        Station st(kind);
        {
            auto registrar = st.Registrar();
            ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(500, 50), Receipt()).ok()) << kind;
            ASSERT_TRUE(registrar->PrintFiscalReceipt(Order(0, 0), Receipt()).ok()) << kind;
            ASSERT_TRUE(registrar->FiscalCashIn(1000).ok()) << kind;
            ASSERT_TRUE(registrar->FiscalCashOut(300).ok()) << kind;
        }
        auto registrar = st.Registrar(); // the next run
        ASSERT_TRUE(registrar->FiscalXReport().ok()) << kind;
        ASSERT_TRUE(registrar->FiscalZReport().ok()) << kind;
        ASSERT_TRUE(registrar->FiscalXReport().ok()) << kind;
        const QStringList paper = st.Journal().Squeezed();
        const auto report = [&paper](int nth) {
            int seen = -1;
            for (int i = 0; i < paper.size(); ++i)
                if (paper[i].startsWith(QStringLiteral("ОТЧЁТ")) && ++seen == nth)
                    return paper.mid(i, 10);
            return QStringList();
        };
        // The receipt with 500 handed over for 450 pays 500 in cash, and the
        // registrar gives 50 back as change.
        const QStringList x = report(0);
        EXPECT_EQ(
            x.mid(0, 9),
            (QStringList{"ОТЧЁТ БЕЗ ГАШЕНИЯ", "СМЕНА 1", "ЧЕКОВ 2", "ПРИХОД =900.00", "НАЛИЧНЫМИ =450.00",
                         "ЭЛЕКТРОННЫМИ =450.00", "ВНЕСЕНИЯ =1000.00", "ВЫПЛАТЫ =300.00", "НАЛИЧНЫХ В КАССЕ =1150.00"}))
            << kind;
        EXPECT_EQ(report(1).value(0), QStringLiteral("ОТЧЁТ О ЗАКРЫТИИ СМЕНЫ")) << kind;
        EXPECT_EQ(report(1).value(2), QStringLiteral("ЧЕКОВ 2")) << kind;
        EXPECT_EQ(report(2).mid(1, 3), (QStringList{"СМЕНА 2", "ЧЕКОВ 0", "ПРИХОД =0.00"})) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("ВНЕСЕНИЕ"))) << kind;
        EXPECT_TRUE(paper.contains(QStringLiteral("СУММА =300.00"))) << kind;
    }
}

// A refusal set in kirvo.ini stops the receipt at that call, with the code
// and description given there.
TEST(FiscalSimulator, RefusalFromKirvoIni)
{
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
        ASSERT_TRUE(test::WriteFile(dir.filePath(QStringLiteral("kirvo.ini")),
                                    QStringLiteral("[fiscal]\ndriver=simulator\nfail_at=%1\nfail_code=-3\n"
                                                   "fail_description=Нет бумаги\n")
                                        .arg(QLatin1String(c.failAt))
                                        .toUtf8()));
        test::Seen seen;
        DriverSettings s;
        s.Check_IspFisReg = true;
        s.Radio_VibFisReg = c.driver;
        Drivers d = CreateDrivers(s, LoadDriverConfig(dir.path()), dir.path(), seen.Hooks(), 77);
        ASSERT_FALSE(d.registrarFailed) << c.name << d.registrarReason.toStdString();
        const FiscalResult r = d.registrar->PrintFiscalReceipt(Order(500, 50), Receipt());
        EXPECT_EQ(r.status, FiscalStatus::RegistrarError) << c.name;
        EXPECT_EQ(r.code, -3) << c.name;
        const JournalText j(dir.filePath(QStringLiteral("fiscal-journal.txt")));
        const int at = j.calls.indexOf(QString::fromUtf8(c.lastCall));
        ASSERT_GE(at, 0) << c.name;
        // After the refused call only the reads of its result follow.
        for (const QString& later : j.calls.mid(at + 1))
            EXPECT_TRUE(later.startsWith(QLatin1String("Result"))) << c.name << ": " << later.toStdString();
        EXPECT_FALSE(j.Squeezed().contains(QStringLiteral("ИТОГ =450.00"))) << c.name;
        if (c.driver == 0)
            EXPECT_EQ(seen.warnings, QStringList{QStringLiteral("Ошибка ККМ: Нет бумаги")}) << c.name;
        else
            EXPECT_TRUE(seen.warnings.isEmpty()) << c.name;
        ASSERT_EQ(seen.log.size(), 1u) << c.name;
        EXPECT_EQ(seen.log[0].action, 71) << c.name;
    }
}

// A journal that cannot be written (a full disk) makes the call a refusal
// the operator is told about; nothing crashes and nothing is half done.
TEST(FiscalSimulator, FullDiskIsARefusal)
{
    Station st(kAtolKind);
    st.options.journalPath = QStringLiteral("/dev/full");
    st.options.dayPath.clear();
    auto registrar = st.Registrar();
    const FiscalResult r = registrar->PrintFiscalReceipt(Order(500, 50), Receipt());
    EXPECT_EQ(r.status, FiscalStatus::RegistrarError);
    EXPECT_EQ(r.code, kJournalNotWritten);
    ASSERT_EQ(st.seen.warnings.size(), 1);
    EXPECT_TRUE(st.seen.warnings[0].startsWith(QStringLiteral("Ошибка ККМ: Журнал не записан: ")))
        << st.seen.warnings[0].toStdString();
}

TEST(FiscalSimulator, JournalStartsEachEntryOnItsOwnLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.txt"));
    ASSERT_TRUE(test::WriteFile(path, "earlier entry\n"));
    Journal j(path);
    EXPECT_TRUE(j.Append(QStringLiteral("one\n")));
    EXPECT_TRUE(j.Append(QStringLiteral("two\nthree\n")));
    EXPECT_EQ(test::ReadFile(path), QByteArray("earlier entry\none\ntwo\nthree\n"));
    Journal full(QStringLiteral("/dev/full"));
    EXPECT_FALSE(full.Append(QStringLiteral("x\n")));
    EXPECT_FALSE(full.error().isEmpty());
}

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
