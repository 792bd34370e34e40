// Creating the driver objects from the settings and kirvo.ini: which
// objects are made, the failures the caller turns into its messages, and
// kirvo.ini getting the missing keys without anything else in it changing.
#include "drivers/factory.h"
#include "drivertestutil.h"

#include "app/appconfig.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::drivers;

// An empty folder has no kirvo.ini, so loading must create it with every default.
TEST(DriverConfig, NewFileGetsEveryDefault)
{
    QTemporaryDir dir;
    const DriverConfig c = LoadDriverConfig(dir.path());
    EXPECT_EQ(c.fiscal.driver, QStringLiteral("none"));
    EXPECT_EQ(c.terminal.driver, QStringLiteral("none"));
    EXPECT_EQ(c.passwords.cashier, QStringLiteral("1"));
    EXPECT_EQ(c.passwords.administrator, QStringLiteral("29"));
    EXPECT_EQ(c.passwords.systemAdministrator, QStringLiteral("30"));
    EXPECT_FALSE(c.decline);
    const QString path = app::AppConfigPath(dir.path());
    const QString text = QString::fromUtf8(test::ReadFile(path));
    // The program's own defaults are there too, and the file stays private.
    EXPECT_TRUE(text.contains(QStringLiteral("master_code="))) << text.toStdString();
    // The keys must appear in exactly this order and layout, so this check fixes how a new section
    // is written.
    EXPECT_TRUE(text.contains(QStringLiteral("[fiscal]\ndriver=none\npassword_cashier=1\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[terminal]\ndriver=none\n"))) << text.toStdString();
    // Masking with ReadOther|ReadGroup and comparing to no permissions requires that neither group
    // nor others can read the file, whatever the owner's bits are.
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST(DriverConfig, MissingKeysAddedNothingElseTouched)
{
    QTemporaryDir dir;
    const QString path = app::AppConfigPath(dir.path());
    // The file holds a comment line, a trailing comment, a section the driver config does not own,
    // a non-ASCII value with a comma, and [database] after [fiscal]; all of these must survive
    // loading.
    const QByteArray before = "; the club's station\n"
                              "[mail]\n"
                              "tls_trust_store=ca/club.pem   ; relative to the data folder\n"
                              "\n"
                              "[fiscal]\n"
                              "driver=simulator\n"
                              "password_administrator=27\n"
                              "fail_description=Нет бумаги, замените рулон\n"
                              "\n"
                              "[database]\n"
                              "user=kassa\n";
    ASSERT_TRUE(test::WriteFile(path, before));
    // The rights are set before loading, so the later check shows they are kept when missing keys
    // are added.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const DriverConfig c = LoadDriverConfig(dir.path());
    EXPECT_EQ(c.fiscal.driver, QStringLiteral("simulator"));
    EXPECT_EQ(c.passwords.administrator, QStringLiteral("27"));
    // The file has no cashier password, so the default "1" is used.
    EXPECT_EQ(c.passwords.cashier, QStringLiteral("1"));
    EXPECT_EQ(c.fiscal.failDescription, QStringLiteral("Нет бумаги, замените рулон"));

    const QByteArray after = test::ReadFile(path);
    // Every line that was there is still there, in its order; the missing
    // [fiscal] keys sit in that section.
    const QList<QByteArray> was = before.split('\n'), is = after.split('\n');
    // `at` only moves forward, so each old line must be found at or after the previous match; for
    // example, was [a, b] and is [a, x, b] match at 0 and 2, while a line that disappeared pushes
    // `at` to the end.
    int at = 0;
    for (const QByteArray& line : was) {
        while (at < is.size() && is[at] != line)
            ++at;
        EXPECT_LT(at, is.size()) << "lost or moved: " << line.toStdString();
    }
    // Byte offsets: the cashier key must lie after the [fiscal] header and before [database], i.e.
    // inside the [fiscal] section.
    const int fiscal = after.indexOf("[fiscal]"), database = after.indexOf("[database]");
    const int cashier = after.indexOf("password_cashier=1");
    EXPECT_GT(cashier, fiscal);
    EXPECT_LT(cashier, database);
    // The missing [terminal] section is appended at the end, with all its keys in this order.
    EXPECT_TRUE(after.endsWith("[terminal]\ndriver=none\nfail_at=\nfail_code=0\nfail_description=\ndecline=0\n"
                               "decline_code=-1\ndecline_description=\ndecline_prompt=\n"))
        << after.toStdString();
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // Nothing more to add: the file is not written again.
    LoadDriverConfig(dir.path());
    EXPECT_EQ(test::ReadFile(path), after);
}

// Which objects are created for which settings and kirvo.ini, and the
// failures the caller shows (1060 for the registrar, which is then off for
// the run; 1188 for the terminal).
TEST(CreateDrivers, ObjectsAndFailures)
{
    // Serves as the data folder; the missing-library case also points inside it.
    QTemporaryDir dir;
    const QString plugin = QStringLiteral(KIRVO_TESTDRIVER);
    const QString incomplete = QStringLiteral(KIRVO_TESTDRIVER_INCOMPLETE);
    struct Case {
        const char* name;
        DriverSettings settings;
        QString fiscalDriver, terminalDriver;
        bool atol, registrarFailed, terminal, terminalFailed;
    };
    const DriverSettings atolOn{true, 0, false, false}, shtrihOn{true, 1, false, false};
    const DriverSettings terminalOn{false, 0, true, true}, terminalNoMethod{false, 0, false, true};
    const DriverSettings both{true, 0, true, true};
    // Each case gives the settings and the two driver strings, then the expected results: ATOL
    // object present, registrar failed, terminal present, terminal failed.
    const Case cases[] = {
        {"nothing asked for", {}, "simulator", "simulator", false, false, false, false},
        {"registrar, none configured", atolOn, "none", "none", false, true, false, false},
        {"registrar, nothing written", atolOn, "", "", false, true, false, false},
        {"registrar simulator", atolOn, "simulator", "none", true, false, false, false},
        {"second registrar waits for its first use", shtrihOn, "none", "none", false, false, false, false},
        {"terminal, none configured", terminalOn, "none", "none", false, false, false, true},
        {"terminal without the payment method", terminalNoMethod, "none", "simulator", false, false, false, false},
        {"both simulated", both, "simulator", "simulator", true, false, true, false},
        {"both from the plug-in", both, plugin, plugin, true, false, true, false},
        {"missing library", both, dir.filePath(QStringLiteral("absent.so")), QStringLiteral("absent.so"), false, true,
         false, true},
        {"library without a function", both, incomplete, incomplete, false, true, false, true},
    };
    for (const Case& c : cases) {
        // Set again in every round so the expected Russian messages match, whatever the previous
        // round changed.
        test::UseRussian();
        DriverConfig config;
        config.fiscal.driver = c.fiscalDriver;
        config.terminal.driver = c.terminalDriver;
        test::Seen seen;
        // 4242 is the window handle the plug-in objects receive, as the next test's
        // "ApplicationHandle := 4242" shows.
        Drivers d = CreateDrivers(c.settings, config, dir.path(), seen.Hooks(), 4242);
        // A registrar object exists in every case, even when its creation failed.
        ASSERT_TRUE(d.registrar) << c.name;
        EXPECT_EQ(d.registrar->atol() != nullptr, c.atol) << c.name;
        EXPECT_EQ(d.registrarFailed, c.registrarFailed) << c.name;
        // The fiscal registrar counts as in use only when it was asked for and did not fail.
        EXPECT_EQ(d.fiscalInUse, c.settings.Check_IspFisReg && !c.registrarFailed) << c.name;
        EXPECT_EQ(d.registrarMessage,
                  c.registrarFailed ? QStringLiteral("Не удалось создать объект общего драйвера ККМ") : QString())
            << c.name;
        EXPECT_EQ(d.registrarReason.isEmpty(), !c.registrarFailed) << c.name;
        EXPECT_EQ(d.terminal != nullptr, c.terminal) << c.name;
        EXPECT_EQ(d.terminalFailed, c.terminalFailed) << c.name;
        EXPECT_EQ(d.terminalMessage, c.terminalFailed ? GetTextN(1188) : QString()) << c.name;
        // Creating shows and logs nothing: the caller does.
        EXPECT_TRUE(seen.messages.isEmpty() && seen.warnings.isEmpty() && seen.log.empty()) << c.name;
    }
    // Checks the table entry itself, so the comparison with text 1188 above cannot pass with an
    // empty string on both sides.
    EXPECT_TRUE(GetTextN(1188).startsWith(QStringLiteral("Не удалось создать объект драйвера")));
}

// The plug-in's objects get the main window's handle; the second registrar
// is made when it is first used, once.
TEST(CreateDrivers, WindowHandleAndSecondDriverOnFirstUse)
{
    test::UseRussian();
    QLibrary lib(QStringLiteral(KIRVO_TESTDRIVER));
    // Functions of the test plug-in that return and clear its record of calls.
    auto calls = reinterpret_cast<int (*)(char*, int)>(lib.resolve("TestDriver_Calls"));
    auto reset = reinterpret_cast<void (*)()>(lib.resolve("TestDriver_Reset"));
    ASSERT_TRUE(calls && reset);
    reset();
    const auto callText = [calls] {
        // A first call with no buffer returns the length; the buffer is one byte longer so the
        // text ends with a zero, which fromUtf8 of constData relies on.
        QByteArray b(calls(nullptr, 0) + 1, '\0');
        calls(b.data(), int(b.size()));
        return QString::fromUtf8(b.constData());
    };
    QTemporaryDir dir;
    DriverConfig config;
    config.fiscal.driver = config.terminal.driver = QStringLiteral(KIRVO_TESTDRIVER);
    test::Seen seen;
    // Only the FprnM45 and PayCARD objects may be created now; the second registrar is not.
    Drivers d = CreateDrivers(DriverSettings{true, 0, true, true}, config, dir.path(), seen.Hooks(), 4242);
    EXPECT_EQ(callText(),
              QStringLiteral("create AddIn.FprnM45\nApplicationHandle := 4242\ncreate AddIn.PayCARD\n"
                             "ApplicationHandle := 4242\n"));
    // Clears the record so only the calls made after switching drivers are compared.
    reset();
    // The switch to Shtrih creates Addin.DrvFR on its first use; both reports share it, so the
    // expected text has one "create".
    d.registrar->SetDriver(FiscalDriver::Shtrih);
    EXPECT_TRUE(d.registrar->FiscalXReport().ok());
    EXPECT_TRUE(d.registrar->FiscalZReport().ok());
    // Password 30 is set before each report; 30 matches the system administrator default from the
    // first test.
    EXPECT_EQ(callText(),
              QStringLiteral("create Addin.DrvFR\nPassword := 30\nPrintReportWithoutCleaning()\n"
                             "Password := 30\nPrintReportWithCleaning()\n"));
    // Leaves the plug-in's record empty for later tests.
    reset();
}
