// The driver plug-in path with a real library built in the tree: objects of
// each kind, properties round-tripping UTF-8, result codes and descriptions,
// a receipt through it, and the libraries the program must refuse.
#include "drivers/fiscal.h"
#include "drivers/plugin.h"
#include "drivertestutil.h"

#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::drivers;

namespace {

// The test plug-in's own controls, reached in the same loaded library.
struct TestDriverControls {
    // Built from the path fixed at build time; resolve loads it if needed, so these controls act
    // on the library DriverPlugin loads from the same path.
    QLibrary lib{QStringLiteral(KIRVO_TESTDRIVER)};
    // Each pointer stays null if its symbol is absent; ready() requires all four.
    void (*failAt)(const char*, int, const char*) = nullptr;
    int (*calls)(char*, int) = nullptr;
    void (*reset)() = nullptr;
    int (*live)() = nullptr;

    TestDriverControls()
    {
        failAt = reinterpret_cast<decltype(failAt)>(lib.resolve("TestDriver_FailAt"));
        calls = reinterpret_cast<decltype(calls)>(lib.resolve("TestDriver_Calls"));
        reset = reinterpret_cast<decltype(reset)>(lib.resolve("TestDriver_Reset"));
        live = reinterpret_cast<decltype(live)>(lib.resolve("TestDriver_Live"));
        // Reset on construction clears call logs and refusals left by an earlier test.
        if (reset)
            reset();
    }
    bool ready() const { return failAt && calls && reset && live; }
    QStringList Calls() const
    {
        // The first call with no buffer gives the needed length; one extra byte leaves room for
        // the terminating zero, then the second call fills the buffer.
        QByteArray b(calls(nullptr, 0) + 1, '\0');
        calls(b.data(), int(b.size()));
        // The log comes back as UTF-8 with one call per line; empty pieces are dropped.
        return QString::fromUtf8(b.constData()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace

TEST(DriverPlugin, ObjectsOfEachKindAndPropertiesInUtf8)
{
    // Reports the expected path when the test library was not built.
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(KIRVO_TESTDRIVER))) << KIRVO_TESTDRIVER;
    TestDriverControls controls;
    ASSERT_TRUE(controls.ready());
    DriverPlugin plugin;
    ASSERT_TRUE(plugin.Load(QStringLiteral(KIRVO_TESTDRIVER))) << plugin.error().toStdString();
    // The same checks run for each of the three object kinds.
    for (const char* kind : {kAtolKind, kShtrihKind, kPayCardKind}) {
        std::unique_ptr<DriverObject> o = plugin.Create(QString::fromLatin1(kind));
        ASSERT_TRUE(o) << kind << ": " << plugin.error().toStdString();
        // Non-ASCII text, an empty string, 300 two-byte UTF-8 characters (600 bytes) and a plain
        // number must all read back unchanged.
        const QString values[] = {QStringLiteral("Клуб «Орбита» — ёлка"), QString(),
                                  QString(300, QChar(0x0416)), // longer than the first buffer
                                  QStringLiteral("550.00")};
        for (const QString& v : values) {
            o->SetProperty(QStringLiteral("Caption"), v);
            EXPECT_EQ(o->GetProperty(QStringLiteral("Caption")), v) << kind;
        }
        // Unknown names throw DriverFailure instead of returning a code: reading a property never
        // set, writing an unknown property and calling an unknown method.
        EXPECT_THROW(o->GetProperty(QStringLiteral("NeverSet")), DriverFailure);
        EXPECT_THROW(o->SetProperty(QStringLiteral("NoSuchProperty"), QStringLiteral("1")), DriverFailure);
        EXPECT_THROW(o->Call(QStringLiteral("NoSuchMethod")), DriverFailure);
        EXPECT_EQ(o->Call(QStringLiteral("ShowProperties")), 0);
        EXPECT_EQ(o->ResultCode(), 0);
    }
    // Each object is a unique_ptr scoped to one loop pass, so none is still alive here.
    EXPECT_EQ(controls.live(), 0) << "every object is destroyed with its owner";
    // An unknown kind gives no object and leaves an error text.
    EXPECT_FALSE(plugin.Create(QStringLiteral("AddIn.Unknown")));
    EXPECT_FALSE(plugin.error().isEmpty());
}

TEST(DriverPlugin, ResultCodeAndDescriptionOfARefusal)
{
    TestDriverControls controls;
    ASSERT_TRUE(controls.ready());
    DriverPlugin plugin;
    ASSERT_TRUE(plugin.Load(QStringLiteral(KIRVO_TESTDRIVER)));
    // Only this method refuses, with this code and description.
    controls.failAt("PrepareOnLineAuthorization", -3, "Нет связи с банком");
    std::unique_ptr<DriverObject> o = plugin.Create(QString::fromLatin1(kPayCardKind));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Call(QStringLiteral("PrepareOnLineAuthorization")), -3);
    EXPECT_EQ(o->ResultCode(), -3);
    EXPECT_EQ(o->ResultDescription(), QStringLiteral("Нет связи с банком"));
    // The next method succeeds and the result code drops back to 0.
    EXPECT_EQ(o->Call(QStringLiteral("OnLineAuthorization")), 0);
    EXPECT_EQ(o->ResultCode(), 0);
    // Reset so the refusal does not reach later tests in the same process.
    controls.reset();
}

// The first driver's receipt through the plug-in, stopped by a refused
// close: the operator's notice and the log get the plug-in's own
// description.
TEST(DriverPlugin, ReceiptThroughThePlugin)
{
    test::UseRussian();
    TestDriverControls controls;
    ASSERT_TRUE(controls.ready());
    DriverPlugin plugin;
    ASSERT_TRUE(plugin.Load(QStringLiteral(KIRVO_TESTDRIVER)));
    // Refused with code -3822, which the result must carry.
    controls.failAt("CloseCheck", -3822, "Смена превысила 24 часа");
    test::Seen seen;
    FiscalRegistrar registrar(FiscalPasswords{}, seen.Hooks());
    registrar.SetAtol(plugin.Create(QString::fromLatin1(kAtolKind)));
    records::AListOplIIgri order;
    order.ID = 3;
    order.NChet = 5;
    // One line of two units at 100 makes the 200 total; empty settings add no head or trailer
    // texts.
    order.Stoim = order.StoimItg = 200;
    order.PLKIgri.push_back({0, QStringLiteral("Гонки"), 0, 2, 100});
    const FiscalResult r = registrar.PrintFiscalReceipt(order, FiscalReceiptSettings{});
    EXPECT_EQ(r.status, FiscalStatus::RegistrarError);
    EXPECT_EQ(r.code, -3822);
    EXPECT_TRUE(seen.warnings.isEmpty());
    EXPECT_EQ(seen.notices, QStringList{QStringLiteral("Ошибка ККМ: Смена превысила 24 часа\nСчёт № 000005")});
    const QStringList calls = controls.Calls();
    EXPECT_TRUE(calls.contains(QStringLiteral("Caption := Гонки")));
    EXPECT_TRUE(calls.contains(QStringLiteral("Summ := 200.00")));
    // The receipt the registrar holds open is cancelled.
    const qsizetype closing = calls.lastIndexOf(QStringLiteral("CloseCheck()"));
    ASSERT_GE(closing, 0);
    // The cancel comes straight after the refused close.
    EXPECT_EQ(calls.value(closing + 1), QStringLiteral("CancelCheck()"));
    controls.reset();
}

// Libraries the program refuses, each with a reason for the log.
TEST(DriverPlugin, RefusedLibraries)
{
    // The temporary directory and the fake library in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath(QStringLiteral("fiscal.so"));
    ASSERT_TRUE(test::WriteFile(notALibrary, "not a library"));
    struct Case {
        const char* name;
        QString path;
        const char* reason;
    };
    // The absent file and the empty path share one reason; the empty reason of "not a library"
    // matches any error text, and the incomplete library's error names the exported function it
    // lacks.
    const Case cases[] = {
        {"missing file", dir.filePath(QStringLiteral("absent.so")), "no driver library"},
        {"empty setting", QString(), "no driver library"},
        {"not a library", notALibrary, ""},
        {"missing function", QStringLiteral(KIRVO_TESTDRIVER_INCOMPLETE), "kirvo_driver_call"},
    };
    for (const Case& c : cases) {
        DriverPlugin plugin;
        EXPECT_FALSE(plugin.Load(c.path)) << c.name;
        EXPECT_FALSE(plugin.error().isEmpty()) << c.name;
        EXPECT_TRUE(plugin.error().contains(QLatin1String(c.reason))) << c.name << ": " << plugin.error().toStdString();
        // After a failed Load, Create gives no object.
        EXPECT_FALSE(plugin.Create(QString::fromLatin1(kAtolKind))) << c.name;
    }
}

TEST(DriverPlugin, LibraryPathFromTheSetting)
{
    // A bare name is joined to the data directory, surrounding spaces are trimmed and an absolute
    // path is kept, and an empty setting stays empty.
    EXPECT_EQ(DriverLibraryPath(QStringLiteral("atol.so"), QStringLiteral("/data")), QStringLiteral("/data/atol.so"));
    EXPECT_EQ(DriverLibraryPath(QStringLiteral(" /opt/x/atol.so "), QStringLiteral("/data")),
              QStringLiteral("/opt/x/atol.so"));
    EXPECT_EQ(DriverLibraryPath(QString(), QStringLiteral("/data")), QString());
}
