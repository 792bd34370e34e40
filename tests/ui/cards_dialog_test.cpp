// The card entry dialog TAForm12 as a window: the payment use with typed
// and read codes, typing forbidden, the countdown and the automatic close,
// the labels, and the staff card in the access guards.
#include "ui/cards/carddialog.h"

#include "app/access.h"
#include "app/station.h"
#include "cards/cardstestutil.h"
#include "i18n/dialogs.h"
#include "testutil.h"
#include "ui/access/accessprompts.h"
#include "ui/screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kirvo;
using records::AListKlSkid;

namespace {

using Drive = std::function<void(ui::CardEntryDialog& dlg)>;

// A station with two holders and cards in use; the dialog is shown and
// driven by `drive`, then closed the way the drive left it.
struct DialogFixture {
    // Every path lives in the temporary folder. RecordingDialogs keeps the messages shown, so
    // tests can count them. Holder a is the one typed codes find, and holder b has the code the
    // reader test expects.
    DialogFixture()
    {
        station.DataFolder = dir.path();
        station.PhotoFolder = dir.filePath(QStringLiteral("foto"));
        station.dialogs = &dialogs;
        records::Settings& s = station.Settings;
        s.CheckBox_IspDK = 1;
        s.CheckBox_AutEntrDK = 1;
        s.CheckBox_PokDanDK = 1;
        AListKlSkid a;
        a.FIO = QStringLiteral("Анна Смирнова");
        a.Tel = QStringLiteral("+7 900 1");
        a.Email = QStringLiteral("anna@club.test");
        a.Kod = QStringLiteral("12345678");
        a.Skidka = 7;
        // The dialog shows this advance with two decimals, as "250.50".
        a.Avans = 250.5;
        AListKlSkid b;
        b.FIO = QStringLiteral("Борис");
        b.Kod = QStringLiteral("00040112233445");
        b.Skidka = 3;
        s.CardHolderList = {a, b};
    }
    // Clearing the runner keeps a later dialog from calling a lambda that refers to this fixture
    // and to a drive that no longer exist.
    ~DialogFixture() { ui::SetCardDialogRunner({}); }
    // Runs the payment dialog with `drive`; returns whether it was confirmed.
    bool Pay(const Drive& drive)
    {
        // The runner shows the dialog non-modally and lets it lay out before drive acts. It then
        // waits up to 15 s for the dialog to hide, and returns whatever accept or reject left in
        // result(). A drive that never closes the dialog therefore costs 15 s.
        ui::SetCardDialogRunner([&](ui::CardEntryDialog& dlg) {
            dlg.show();
            QApplication::processEvents();
            drive(dlg);
            test::WaitUntil([&] { return !dlg.isVisible(); }, 15000);
            return dlg.result();
        });
        // The dialog's choices end up in order, and the return value is what the cases call
        // confirmed.
        return ui::AskDiscountCard(nullptr, station, order);
    }

    cards::test::CardTexts texts;
    QTemporaryDir dir;
    app::Station station;
    RecordingDialogs dialogs;
    records::AListOplIIgri order;
};

QLineEdit* Code(QDialog& d)
{
    // Callers use the result without a null check, so the dialog must keep this object name.
    return d.findChild<QLineEdit*>(QStringLiteral("PasswordEdit_KodDK"));
}

void ClickOk(QDialog& d)
{
    // A real click runs the dialog's own OK handling, including the code lookup, instead of
    // calling accept() directly.
    d.findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
}

// The test card reader library and its control function.
struct TestReader {
    TestReader()
        : lib(QStringLiteral(KIRVO_TESTREADER))
    {
        // A failed load or lookup is only recorded as a failure, so callers may be left with null
        // function pointers.
        EXPECT_TRUE(lib.load()) << lib.errorString().toStdString();
        // The casts must match the library's exported signatures exactly, because calling through
        // a mismatched type is undefined behaviour.
        setNext = reinterpret_cast<void (*)(const char16_t*)>(lib.resolve("TestReader_SetNextCard"));
        calls = reinterpret_cast<int (*)()>(lib.resolve("TestReader_Calls"));
        EXPECT_TRUE(setNext && calls);
    }
    QLibrary lib;
    void (*setNext)(const char16_t*) = nullptr;
    int (*calls)() = nullptr;
};

} // namespace

// Each case runs in a fresh fixture, so an order filled by one case cannot leak into the next.
TEST(CardDialog, PaymentUseTypedCodes)
{
    const struct {
        const char* what;
        bool forbidTyping;
        Drive drive;
        bool confirmed;
        QString kod, fio;
        int percent;
        double advance;
    } cases[] = {
        {"typed, found while typing", false,
         [](ui::CardEntryDialog& d) {
             QTest::keyClicks(Code(d), QStringLiteral("12345678"));
             EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit_FIOKientDK"))->text(),
                       QStringLiteral("Анна Смирнова"));
             EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("Edit_FIOKientDK"))->isReadOnly());
             EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidKientDK"))->value(), 7);
             EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("CalcEdit_PredoplKientDK"))->text(),
                       QStringLiteral("250.50"));
             ClickOk(d);
         },
         true, QStringLiteral("12345678"), QStringLiteral("Анна Смирнова"), 7, 250.5},
        {"typed with Enter", false,
         [](ui::CardEntryDialog& d) {
             // The expected Kod is "12345678", so the dash is not kept. Enter alone confirms,
             // without OK.
             QTest::keyClicks(Code(d), QStringLiteral("1234-5678"));
             QTest::keyClick(Code(d), Qt::Key_Return);
         },
         true, QStringLiteral("12345678"), QStringLiteral("Анна Смирнова"), 7, 250.5},
        {"unknown code", false,
         [](ui::CardEntryDialog& d) {
             // An unknown code is still confirmed and kept as typed, with no holder name, percent
             // or advance.
             QTest::keyClicks(Code(d), QStringLiteral("999"));
             ClickOk(d);
         },
         true, QStringLiteral("999"), QString(), 0, 0},
        {"empty code with cards in use", false, [](ui::CardEntryDialog& d) { ClickOk(d); }, false, QString(), QString(),
         0, 0},
        {"Escape", false,
         [](ui::CardEntryDialog& d) {
             // The expected order still holds Anna's data after Escape. The lookup fills the order
             // while typing, and rejecting does not undo it.
             QTest::keyClicks(Code(d), QStringLiteral("12345678"));
             QTest::keyClick(&d, Qt::Key_Escape);
         },
         false, QStringLiteral("12345678"), QStringLiteral("Анна Смирнова"), 7, 250.5},
        {"typing forbidden: a typed digit is emptied", true,
         [](ui::CardEntryDialog& d) {
             // With typing forbidden, each single keystroke is emptied again. OK with an empty
             // code then gives an unconfirmed result.
             QTest::keyClicks(Code(d), QStringLiteral("1"));
             EXPECT_EQ(Code(d)->text(), QString());
             QTest::keyClicks(Code(d), QStringLiteral("2"));
             EXPECT_EQ(Code(d)->text(), QString());
             ClickOk(d);
         },
         false, QString(), QString(), 0, 0},
        {"typing forbidden: a code arriving whole stays", true,
         [](ui::CardEntryDialog& d) {
             // Setting the whole text in one step stands in for a reader that delivers the code at
             // once, and that text survives.
             Code(d)->setText(QStringLiteral("12345678"));
             EXPECT_EQ(Code(d)->text(), QStringLiteral("12345678"));
             ClickOk(d);
         },
         true, QStringLiteral("12345678"), QStringLiteral("Анна Смирнова"), 7, 250.5},
    };
    for (const auto& c : cases) {
        DialogFixture f;
        f.station.Settings.CheckBox_ZaprVdDK = c.forbidTyping;
        const bool confirmed = f.Pay(c.drive);
        EXPECT_EQ(confirmed, c.confirmed) << c.what;
        EXPECT_EQ(f.order.Kod, c.kod) << c.what;
        EXPECT_EQ(f.order.FIO, c.fio) << c.what;
        EXPECT_EQ(f.order.Skidka, c.percent) << c.what;
        EXPECT_EQ(f.order.Avans, c.advance) << c.what;
        // Email is checked only in cases where a holder was found.
        if (!c.fio.isEmpty())
            EXPECT_EQ(f.order.Email, QStringLiteral("anna@club.test")) << c.what;
        // Once Pay has returned, no card dialog may be counted as open.
        EXPECT_FALSE(ui::CardEntryDialog::AnyOpen()) << c.what;
    }
}

TEST(CardDialog, ReaderCodeArrivesEvery700Ms)
{
    DialogFixture f;
    f.station.Settings.Check_IspRFID = 1;
    // With RFID on and the library named in the config, the dialog loads the reader itself.
    f.station.Config.CardReaderLibrary = QStringLiteral(KIRVO_TESTREADER);
    TestReader reader;
    // The main window holds the library too; the dialog closing leaves it.
    cards::CardReader mainWindow;
    ASSERT_TRUE(mainWindow.Load(QStringLiteral(KIRVO_TESTREADER)));
    // The library's call counter must grow while the dialog is shown, which shows that it polled.
    const int callsBefore = reader.calls();
    bool loadedWhileShown = false;
    int interval = 0;
    const bool confirmed = f.Pay([&](ui::CardEntryDialog& d) {
        loadedWhileShown = d.reader().ready();
        interval = d.readerTimer()->interval();
        EXPECT_TRUE(ui::CardEntryDialog::AnyOpen());
        // setNext queues this card for the reader's next poll. The 3 s wait covers about four
        // ticks of the 700 ms timer.
        const char16_t card[7] = {0x00, 0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5};
        reader.setNext(card);
        ASSERT_TRUE(test::WaitUntil([&] { return !Code(d)->text().isEmpty(); }, 3000)) << "no card read";
        EXPECT_EQ(Code(d)->text(), QStringLiteral("00040112233445"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit_FIOKientDK"))->text(), QStringLiteral("Борис"));
        ClickOk(d);
    });
    EXPECT_TRUE(loadedWhileShown);
    EXPECT_EQ(interval, 700);
    EXPECT_GT(reader.calls(), callsBefore);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(f.order.Kod, QStringLiteral("00040112233445"));
    EXPECT_EQ(f.order.FIO, QStringLiteral("Борис"));
    EXPECT_EQ(f.order.Skidka, 3);
    const char16_t next[7] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    reader.setNext(next);
    // Read succeeds on the handle kept outside, so unloading in the dialog did not take the
    // library away.
    EXPECT_EQ(mainWindow.Read(), std::optional<QString>(QStringLiteral("01020304050607")))
        << "the main window still reads after the dialog unloaded its use";

    // RFID off: the library is not loaded and not called.
    f.station.Settings.Check_IspRFID = 0;
    // The count is taken before the dialog opens and must not move while it is shown.
    const int callsOff = reader.calls();
    f.Pay([&](ui::CardEntryDialog& d) {
        EXPECT_FALSE(d.reader().ready());
        // 800 ms is longer than one 700 ms interval, so a running reader timer would have polled
        // at least once.
        QTest::qWait(800);
        ClickOk(d);
    });
    EXPECT_EQ(reader.calls(), callsOff);
    mainWindow.Unload();
}

TEST(CardDialog, CountdownInTheTitleThenClosesConfirmed)
{
    // The dialog closes itself 2 s after a holder is found. The timer interval is this value times
    // 1000, so 2000 ms.
    DialogFixture f;
    f.station.Settings.CheckBox_ZakrDanDK = 1;
    f.station.Settings.SpinEdit_ZakrDanSekDK = 2;
    QStringList titles;
    QElapsedTimer t;
    qint64 closedAfter = 0;
    const bool confirmed = f.Pay([&](ui::CardEntryDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("text 472"));
        // The title is checked before connecting, so only the countdown titles are collected.
        QObject::connect(&d, &QWidget::windowTitleChanged, [&](const QString& title) { titles << title; });
        t.start();
        // A code arriving whole (a reader that types it).
        Code(d)->setText(QStringLiteral("12345678"));
        EXPECT_EQ(d.autoCloseTimer()->interval(), 2000);
        EXPECT_TRUE(d.autoCloseTimer()->isActive());
        test::WaitUntil([&] { return !d.isVisible(); }, 5000);
        closedAfter = t.elapsed();
    });
    EXPECT_TRUE(confirmed) << "closed as confirmed";
    // There is one title a second, the holder's name followed by the seconds left: "- 2", then "-
    // 1". No "- 0" title is expected before the close.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Анна Смирнова - 2"), QStringLiteral("Анна Смирнова - 1")}));
    // 1900 rather than 2000 leaves 100 ms of slack for timer accuracy.
    EXPECT_GE(closedAfter, 1900);
    EXPECT_EQ(f.order.Kod, QStringLiteral("12345678"));
}

TEST(CardDialog, LabelsStopAtTheFirstOverlongText)
{
    DialogFixture f;
    QStringList table = CurrentTextTable();
    // Only this one entry is made too long. The texts before it still come from the table.
    table[1083] = QString(26, u'x'); // the advance label allows 25
    SetCurrentTextTable(table);
    f.Pay([&](ui::CardEntryDialog& d) {
        auto label = [&](const char* n) { return d.findChild<QLabel*>(QString::fromLatin1(n))->text(); };
        EXPECT_EQ(label("Label_KodDK"), QStringLiteral("text 448"));
        EXPECT_EQ(label("Label_SkidKientDK"), QStringLiteral("text 61"));
        EXPECT_EQ(label("Label_PredoplKientDK"), QStringLiteral("Аванс / Бонус")) << "the form's own caption stays";
        // The OK button keeps the form's caption too, though its entry was not changed.
        EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("Button_OK"))->text(), QStringLiteral("Применить"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    // The overlong text produces exactly one message through the station's dialogs.
    EXPECT_EQ(f.dialogs.shown.size(), 1) << "the overlong line is told";
}

TEST(CardDialog, StaffCardOpensEveryGuard)
{
    DialogFixture f;
    records::Settings& s = f.station.Settings;
    s.CheckBox_IspPaswPK = 1;
    s.CheckBox_ParolN = 1;
    s.PasEdit_ParolN = QStringLiteral("1111");
    s.CheckBox_ParolZ = 1;
    s.PasEdit_ParolZ = QStringLiteral("2222");
    s.CheckBox_ParolZapIgr = 1;
    s.Password_ParolZapIgr = QStringLiteral("3333");
    s.CheckBox_ParolZakDen = 1;
    s.Password_ParolZakDen = QStringLiteral("4444");
    // This staff member's code equals the DayClosing password. For that case the name shown is the
    // staff member's rather than a text-table name.
    s.StaffList = {records::AListAdm{0, QStringLiteral("Кассир Ольга"), QStringLiteral("4444"), false}};
    QWidget window;
    ui::WindowAccessPrompts prompts(&window, s);
    // Guards that need a password ask through the staff card dialog, which uses whatever runner
    // present installs.
    prompts.SetStaffCard([&] { return ui::AskStaffCard(&window, f.station); });

    QString nameShown, title;
    bool staffForm = false;
    auto present = [&](const QString& code, bool cancel) {
        // code and cancel are captured by value because the runner is called later, from
        // PassGuard, after present has returned.
        ui::SetCardDialogRunner([&, code, cancel](ui::CardEntryDialog& d) {
            d.show();
            title = d.windowTitle();
            // The staff form is recognised by its hidden phone field.
            staffForm = !d.findChild<QLineEdit*>(QStringLiteral("Edit_TelKientDK"))->isVisible();
            if (cancel) {
                QTest::keyClicks(Code(d), code);
                // Cancel after typing rejects the dialog, so the guard stays closed and no name is
                // checked.
                d.findChild<QPushButton*>(QStringLiteral("Button_Cansel"))->click();
            } else {
                // A reader that types the code; the lookup closes the
                // staff dialog by itself after a second.
                QTest::keyClicks(Code(d), code);
                nameShown = d.findChild<QLineEdit*>(QStringLiteral("Edit_FIOKientDK"))->text();
                // The lookup closes the dialog by itself, so no button is clicked here. The wait
                // allows 3 s.
                test::WaitUntil([&] { return !d.isVisible(); }, 3000);
            }
            return d.result();
        });
    };
    // Each password opens its own guard. The Settings code is recognised, with its name shown, but
    // does not open CashDesk. A cancelled entry opens nothing.
    const struct {
        app::Guard guard;
        const char* code;
        bool cancel;
        bool open;
        const char* name;
    } cases[] = {
        {app::Guard::Settings, "1111", false, true, "text 97"},
        {app::Guard::CashDesk, "2222", false, true, "text 19"},
        {app::Guard::GameStart, "3333", false, true, "text 1360"},
        {app::Guard::DayClosing, "4444", false, true, "Кассир Ольга"},
        {app::Guard::CashDesk, "1111", false, false, "text 97"},
        {app::Guard::CashDesk, "2222", true, false, ""},
    };
    for (const auto& c : cases) {
        nameShown.clear();
        present(QString::fromLatin1(c.code), c.cancel);
        // PassGuard runs the prompt, which opens the card dialog through the runner installed just
        // before.
        EXPECT_EQ(app::PassGuard(c.guard, s, f.station.Config, prompts), c.open) << c.code;
        if (!c.cancel)
            EXPECT_EQ(nameShown, QString::fromUtf8(c.name)) << c.code;
        // Every guard uses the same dialog title.
        EXPECT_EQ(title, QStringLiteral("text 478"));
        EXPECT_TRUE(staffForm) << "phone, percent and advance hidden";
    }
}

TEST(CardDialog, Screenshots)
{
    // The dialog with a holder found, in the form's Russian captions and in
    // the test table's; written for people to look at.
    for (const bool russian : {true, false}) {
        DialogFixture f;
        if (russian)
            SetCurrentTextTable({});
        f.Pay([&](ui::CardEntryDialog& d) {
            QTest::keyClicks(Code(d), QStringLiteral("12345678"));
            // SaveScreenshot returns the written path, and an empty path means nothing was saved.
            EXPECT_FALSE(test::SaveScreenshot(
                             d, russian ? QStringLiteral("card_dialog_ru") : QStringLiteral("card_dialog_texts"))
                             .isEmpty());
            ClickOk(d);
        });
    }
}
