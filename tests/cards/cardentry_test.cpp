// The card entry without its window: the lookup in the register, typing
// rules, the countdown, confirming, the staff form, and the reader path from
// a real shared library (tests/cards/testreader) to the holder.
#include "app/appconfig.h"
#include "cards/cardentry.h"
#include "cards/reader.h"
#include "cardstestutil.h"
#include "i18n/dialogs.h"

#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kirvo::cards {
namespace {

using records::AListKlSkid;
using records::AListOplIIgri;
using test::CardTexts;

// Fixture for one registered holder with cards in use and every optional behaviour off (automatic
// entry, auto close, showing holder data, typing lock, RFID), so each test switches on only what
// it checks before calling Make.
class Entry : public ::testing::Test {
protected:
    Entry()
    {
        s.CheckBox_IspDK = 1;
        s.CheckBox_AutEntrDK = 0;
        s.CheckBox_ZakrDanDK = 0;
        s.CheckBox_PokDanDK = 0;
        s.CheckBox_ZaprVdDK = 0;
        s.Check_IspRFID = 0;
        // The only holder; its code is the decimal form that the reader text "04A1B2C3D4E5F6"
        // turns into, so typed and read codes find the same entry.
        AListKlSkid k;
        k.ID = 0;
        k.FIO = QStringLiteral("Смирнова Ольга");
        k.Tel = QStringLiteral("+7 911 000");
        k.Email = QStringLiteral("olga@example.org");
        k.Kod = QStringLiteral("04011223344556");
        k.Skidka = 12;
        k.Avans = 150.5;
        holders = {k};
    }

    // Takes the fixture's current settings, holders and order, so settings changed before Make
    // apply; the checks read the fixture's order afterwards to see what the entry wrote.
    CardEntry Make(int use = kUsePayment) { return CardEntry(s, use, holders, order, dialogs, env); }

    // Declared first and alive for the whole test, so titles and labels compare as "text n" and
    // amounts round to 0.01.
    CardTexts texts;
    records::Settings s;
    QList<AListKlSkid> holders;
    AListOplIIgri order;
    // Records the messages the entry shows; LabelsStopAtAnOverlongText reads them from
    // dialogs.shown.
    RecordingDialogs dialogs;
    // Default environment: no card database and no touch keyboard, until a test sets
    // touchKeyboard.
    CardEntryEnv env;
};

TEST(CardReaderText, HexadecimalUnitsBecomeTheCode)
{
    // Digits stay and letters count from A, so A gives 0 and F gives 5: "04A1" becomes "0401". K
    // is 10 and Z is 25, so "K-Z 9x" gives "10" "25" "9"; the dash, the blank and the lowercase x
    // are dropped.
    EXPECT_EQ(CardCodeFromReader("04A1B2C3D4E5F6"), "04011223344556");
    EXPECT_EQ(CardCodeFromReader("K-Z 9x"), "10259") << "letters from K on give two digits; others dropped";
    ReaderBuffer b;
    b.fill(u' ');
    // Seven 16-bit units at the front of a buffer of blanks; each becomes two hex digits, and the
    // blanks after them add nothing to the text.
    const char16_t units[7] = {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6};
    std::copy(units, units + 7, b.begin());
    EXPECT_EQ(ReaderBufferText(b), "04A1B2C3D4E5F6");
    // 0x1234 is written as "1234", and the zero unit after it as "00", so the text starts
    // "123400".
    b[0] = 0x1234; // a whole 16-bit unit takes as many digits as it needs
    b[1] = 0;
    EXPECT_EQ(ReaderBufferText(b).left(6), "123400");
}

TEST_F(Entry, RegisterLookupFillsTheOrder)
{
    CardEntry e = Make();
    EXPECT_EQ(e.title(), "text 472");
    EXPECT_TRUE(e.codeEnabled());
    // The name keeps its blanks and the code keeps its dashes here; the code is cut down to digits
    // when it is taken.
    e.NameChanged(" Гость ");
    e.CodeChanged("0401-1223-3445-56");
    EXPECT_EQ(order.Kod, QString()) << "no automatic entry: nothing looked up yet";
    // With automatic entry off, Confirm does the register lookup. It copies the holder's code,
    // name, phone, email, percent and advance into the order.
    e.Confirm();
    EXPECT_TRUE(e.closed());
    EXPECT_TRUE(e.confirmed());
    EXPECT_EQ(e.enteredCode(), "04011223344556");
    EXPECT_EQ(order.Kod, "04011223344556");
    EXPECT_EQ(order.FIO, "Смирнова Ольга");
    EXPECT_EQ(order.Tel, "+7 911 000");
    EXPECT_EQ(order.Email, "olga@example.org");
    EXPECT_EQ(order.Skidka, 12);
    EXPECT_EQ(order.Avans, 150.5);
    EXPECT_EQ(e.nameText(), " Гость ") << "the holder's data are shown only with CheckBox_PokDanDK";
    // A found holder locks the holder fields and shows the amounts, with the holder's 12 percent.
    EXPECT_TRUE(e.holderFieldsReadOnly());
    EXPECT_TRUE(e.amountsShown());
    EXPECT_EQ(e.percentShown(), 12);

    // With CheckBox_PokDanDK set, Enter_DK looks the code up and puts the holder's name and phone
    // in the form; entryCount counts that one lookup.
    s.CheckBox_PokDanDK = 1;
    AListOplIIgri fresh;
    order = fresh;
    CardEntry shown = Make();
    shown.CodeChanged("04011223344556");
    shown.Enter_DK();
    EXPECT_EQ(shown.nameText(), "Смирнова Ольга");
    EXPECT_EQ(shown.phoneText(), "+7 911 000");
    EXPECT_EQ(shown.entryCount(), 1);

    // An unknown code leaves the order without a holder; the typed name stays.
    order = fresh;
    CardEntry unknown = Make();
    unknown.NameChanged(" Гость ");
    unknown.CodeChanged("5555");
    unknown.Confirm();
    EXPECT_TRUE(unknown.confirmed());
    EXPECT_EQ(order.Kod, "5555");
    // The typed name is trimmed, " Гость " becoming "Гость". The percent stays 0 and the fields
    // stay editable.
    EXPECT_EQ(order.FIO, "Гость");
    EXPECT_EQ(order.Skidka, 0);
    EXPECT_FALSE(unknown.holderFieldsReadOnly());
}

TEST_F(Entry, AutomaticEntryAndTypingForbidden)
{
    // Automatic entry looks up on each change once the code has three characters: "04" is skipped,
    // "040" is the first lookup and the full code the second, which fills the order.
    s.CheckBox_AutEntrDK = 1;
    CardEntry e = Make();
    e.CodeChanged("04");
    EXPECT_EQ(e.entryCount(), 0) << "two digits are not looked up";
    e.CodeChanged("040");
    EXPECT_EQ(e.entryCount(), 1);
    e.CodeChanged("04011223344556");
    EXPECT_EQ(e.entryCount(), 2);
    EXPECT_EQ(order.FIO, "Смирнова Ольга");

    // With typing forbidden, CodeChanged returns what the field may keep. One- and two-character
    // changes are emptied, while an eight-digit code arriving in one change is kept and looked up
    // once.
    s.CheckBox_ZaprVdDK = 1;
    CardEntry locked = Make();
    EXPECT_EQ(locked.CodeChanged("0"), QString()) << "a typed first digit is emptied at once";
    EXPECT_EQ(locked.CodeChanged("12"), QString());
    EXPECT_EQ(locked.CodeChanged("12345678"), "12345678") << "a code that arrives whole stays";
    EXPECT_EQ(locked.entryCount(), 1);
    // The OK button stays for the payment use even with typing locked; the same settings under
    // kUseOther hide it.
    EXPECT_TRUE(locked.okVisible());
    EXPECT_FALSE(CardEntry(s, kUseOther, holders, order, dialogs).okVisible());
}

TEST_F(Entry, CountdownInTheTitleThenClosesConfirmed)
{
    // With a 10-second auto close, the first lookup starts the countdown, and the title becomes
    // the holder's name followed by the seconds left.
    s.CheckBox_ZakrDanDK = 1;
    s.SpinEdit_ZakrDanSekDK = 10;
    s.CheckBox_AutEntrDK = 1;
    CardEntry e = Make();
    e.CodeChanged("04011223344556");
    EXPECT_EQ(e.autoCloseMs(), 10000);
    EXPECT_TRUE(e.countdownRunning());
    EXPECT_EQ(e.title(), "Смирнова Ольга - 10");
    e.CodeChanged("040112233445561"); // another lookup does not restart it
    EXPECT_EQ(e.autoCloseMs(), 10000);
    // Each tick takes one second off the title, from 9 down to 1, without closing the entry.
    for (int left = 9; left >= 1; --left) {
        e.CountdownTick();
        EXPECT_EQ(e.title(), "Смирнова Ольга - " + QString::number(left));
    }
    EXPECT_FALSE(e.closed());
    // Firing the auto close confirms with the last code given, the 15-digit one from the second
    // lookup.
    e.AutoCloseFired();
    EXPECT_TRUE(e.closed());
    EXPECT_TRUE(e.confirmed());
    EXPECT_EQ(e.enteredCode(), "040112233445561");
}

TEST_F(Entry, ConfirmOrCancelWithoutACode)
{
    CardEntry e = Make();
    e.Confirm();
    EXPECT_TRUE(e.closed());
    EXPECT_FALSE(e.confirmed()) << "an empty code with cards in use is a cancel";

    CardEntry c = Make();
    c.CodeChanged("04011223344556");
    c.Enter_DK();
    // Cancel after a found holder still leaves no entered code.
    c.Cancel();
    EXPECT_FALSE(c.confirmed());
    EXPECT_EQ(c.enteredCode(), QString());

    // Enter confirms, except with the on-screen keyboard of a touch station.
    env.touchKeyboard = true;
    CardEntry touch = Make();
    touch.CodeChanged("04011223344556");
    // Under the touch keyboard, Enter does not close the entry; with ordinary keys, the same Enter
    // confirms.
    touch.EnterKey();
    EXPECT_FALSE(touch.closed());
    env.touchKeyboard = false;
    CardEntry keys = Make();
    keys.CodeChanged("04011223344556");
    keys.EnterKey();
    EXPECT_TRUE(keys.confirmed());

    // Cards not in use: the payment use has no code field and confirms.
    s.CheckBox_IspDK = 0;
    CardEntry off = Make();
    // With cards off, the payment use has no code field; Confirm succeeds with an empty code.
    EXPECT_FALSE(off.codeEnabled());
    off.Confirm();
    EXPECT_TRUE(off.confirmed());
    EXPECT_EQ(off.enteredCode(), QString());
}

// In the staff use, each of the four passwords from the settings names a mode by its text, a staff
// list code names the member, and an unknown code leaves the name empty. Every case closes itself
// after 1000 ms, confirmed with the typed code.
TEST_F(Entry, StaffCardNamesTheModeOrTheMember)
{
    s.PasEdit_ParolZ = "1111";
    s.PasEdit_ParolN = "2222";
    s.Password_ParolZapIgr = "3333";
    s.Password_ParolZakProg = "4444";
    s.StaffList = {{1, "Кравцова Е.", "5555", false}};
    struct Case {
        const char* code;
        QString name;
    };
    const Case cases[] = {{"1111", "text 19"},  {"2222", "text 97"},     {"3333", "text 1360"},
                          {"4444", "text 475"}, {"5555", "Кравцова Е."}, {"9999", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CardEntry e = Make(kUseStaff);
        EXPECT_EQ(e.title(), "text 478");
        EXPECT_TRUE(e.staffForm());
        EXPECT_TRUE(e.holderFieldsReadOnly());
        e.CodeChanged(c.code);
        e.Enter_DK();
        EXPECT_EQ(e.nameText(), c.name);
        EXPECT_EQ(e.autoCloseMs(), 1000);
        e.AutoCloseFired();
        EXPECT_TRUE(e.confirmed());
        EXPECT_EQ(e.enteredCode(), QString::fromLatin1(c.code));
    }
}

TEST_F(Entry, LabelsStopAtAnOverlongText)
{
    // Starts from the table that CardTexts installed; the edited copy is set back at 232, and
    // CardTexts restores the original on teardown.
    QStringList lines = CurrentTextTable();
    CardEntry e = Make();
    EXPECT_EQ(e.Labels(),
              (QStringList{"text 448", "text 444", "text 446", "text 61", "text 1083", "text 261", "text 262"}));
    // Index 446 is the third label. A 21-character text there cuts the list before it, leaving the
    // first two labels, and reports the line as 447, one-based.
    lines[446] = QString(21, 'x');
    SetCurrentTextTable(lines);
    // The entry was made before the table changed, yet Labels reflects the new table, so the
    // labels are read on each call.
    EXPECT_EQ(e.Labels(), (QStringList{"text 448", "text 444"}));
    EXPECT_EQ(dialogs.shown, QStringList{FileLineErrorMessage(447)});
}

TEST(CardReaderRules, MainWindowPolling)
{
    records::Settings s;
    s.CheckBox_IspDK = 1;
    s.Check_IspRFID = 1;
    // Per these cases, polling needs cards and RFID on, a tick count of at least 4, the card
    // dialog closed and the card tab showing.
    EXPECT_FALSE(MainWindowPollsReader(s, 3, false, true)) << "from the fourth tick on";
    EXPECT_TRUE(MainWindowPollsReader(s, 4, false, true));
    EXPECT_FALSE(MainWindowPollsReader(s, 9, true, true)) << "not while the card dialog is open";
    EXPECT_FALSE(MainWindowPollsReader(s, 9, false, false)) << "only on the card tab";
    s.Check_IspRFID = 0;
    EXPECT_FALSE(MainWindowPollsReader(s, 9, false, true));
    // Keys go to the hidden card field only with automatic card input on and RFID off.
    EXPECT_FALSE(KeysGoToHiddenCardField(s));
    s.CheckBox_IspAutoVvodDK = 1;
    EXPECT_TRUE(KeysGoToHiddenCardField(s));
    s.Check_IspRFID = 1;
    EXPECT_FALSE(KeysGoToHiddenCardField(s));
    // An empty name gives no path. A bare name is trimmed and placed in the data folder, and an
    // absolute path is kept as given.
    EXPECT_EQ(ReaderLibraryPath("", "/data"), QString());
    EXPECT_EQ(ReaderLibraryPath(" function.so ", "/data"), "/data/function.so");
    EXPECT_EQ(ReaderLibraryPath("/opt/r/lib.so", "/data"), "/opt/r/lib.so");
}

// The test reader library, loaded a second time by the test to set the
// next card (the same file gives the same loaded library).
class TestReaderControl {
public:
    // Loads the same file that CardReader loads, so the control functions act on the same loaded
    // library that the reader calls.
    TestReaderControl()
        : lib_(QStringLiteral(KIRVO_TESTREADER))
    {
        EXPECT_TRUE(lib_.load()) << lib_.errorString().toStdString();
        // resolve returns null for a missing symbol; all four are checked together at 270.
        set_ = reinterpret_cast<void (*)(const char16_t*)>(lib_.resolve("TestReader_SetNextCard"));
        mode_ = reinterpret_cast<int (*)()>(lib_.resolve("TestReader_LastMode"));
        blank_ = reinterpret_cast<int (*)()>(lib_.resolve("TestReader_LastBufferBlank"));
        calls_ = reinterpret_cast<int (*)()>(lib_.resolve("TestReader_Calls"));
        EXPECT_TRUE(set_ && mode_ && blank_ && calls_);
    }
    void SetNextCard(std::initializer_list<char16_t> units)
    {
        // resize pads with zero units to the seven that the library takes, and cuts anything
        // longer.
        std::vector<char16_t> u(units);
        u.resize(7);
        set_(u.data());
    }
    int lastMode() { return mode_(); }
    bool lastBufferBlank() { return blank_() == 1; }
    int calls() { return calls_(); }

private:
    QLibrary lib_;
    void (*set_)(const char16_t*) = nullptr;
    int (*mode_)() = nullptr;
    int (*blank_)() = nullptr;
    int (*calls_)() = nullptr;
};

TEST_F(Entry, CardFromTheReaderLibraryFindsTheHolder)
{
    TestReaderControl control;
    CardReader reader;
    ASSERT_TRUE(reader.Load(QStringLiteral(KIRVO_TESTREADER)));
    // With no card set, Read gives nothing, and the library saw mode 0 and a blank buffer.
    EXPECT_EQ(reader.Read(), std::nullopt) << "no card on the reader";
    EXPECT_EQ(control.lastMode(), 0);
    EXPECT_TRUE(control.lastBufferBlank());

    s.Check_IspRFID = 1;
    s.CheckBox_AutEntrDK = 1;
    s.CheckBox_ZaprVdDK = 1; // only whole codes: the reader's survives
    s.CheckBox_PokDanDK = 1;
    CardEntry e = Make();
    EXPECT_TRUE(e.usesReader());
    // No card has been set for this entry yet, so the tick finds nothing.
    EXPECT_FALSE(e.ReaderTick(reader));
    control.SetNextCard({0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6});
    const int before = control.calls();
    // One library call per tick. The seven units read as "04A1B2C3D4E5F6", which becomes the
    // holder's code; automatic entry fills the order, and CheckBox_PokDanDK fills the name.
    EXPECT_TRUE(e.ReaderTick(reader));
    EXPECT_EQ(control.calls(), before + 1);
    EXPECT_TRUE(control.lastBufferBlank()) << "the buffer is filled with blanks before each call";
    EXPECT_EQ(e.codeText(), "04011223344556");
    EXPECT_EQ(e.nameText(), "Смирнова Ольга");
    EXPECT_EQ(order.Skidka, 12);
    EXPECT_FALSE(e.ReaderTick(reader)) << "the card was read once";

    // RFID off: the dialog does not poll.
    s.Check_IspRFID = 0;
    CardEntry off = Make();
    control.SetNextCard({0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6});
    const int callsBefore = control.calls();
    // Without RFID, the tick returns false and never calls the library.
    EXPECT_FALSE(off.ReaderTick(reader));
    EXPECT_EQ(control.calls(), callsBefore);
    reader.Unload();
    EXPECT_FALSE(reader.ready());
}

TEST(CardReaderLibrary, OneReaderUnloadingLeavesTheOtherReading)
{
    // The main window's reader and a card dialog's use the same library;
    // the dialog closing must not pull it from under the main window.
    TestReaderControl control;
    CardReader mainWindow;
    ASSERT_TRUE(mainWindow.Load(QStringLiteral(KIRVO_TESTREADER)));
    {
        CardReader dialog;
        ASSERT_TRUE(dialog.Load(QStringLiteral(KIRVO_TESTREADER)));
        dialog.Unload();
        // Unload may be repeated; the main window's reader must still read afterwards.
        dialog.Unload(); // twice, and again in its destructor
    }
    control.SetNextCard({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
    // Units 1 to 7, as two hex digits each, give "01020304050607".
    EXPECT_EQ(mainWindow.Read(), std::optional<QString>(QStringLiteral("01020304050607")));
    mainWindow.Unload();
    EXPECT_FALSE(mainWindow.ready());
    EXPECT_EQ(mainWindow.Read(), std::nullopt);
}

TEST(CardReaderLibrary, MissingLibraryOrFunctionReadsNothing)
{
    QTemporaryDir dir;
    CardReader reader;
    // Load fails on an empty path, a missing file and a file that is not a library, and Read then
    // gives nothing.
    EXPECT_FALSE(reader.Load(QString()));
    EXPECT_FALSE(reader.Load(dir.filePath("function.so")));
    QFile notALibrary(dir.filePath("garbage.so"));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a library");
    notALibrary.close();
    EXPECT_FALSE(reader.Load(notALibrary.fileName()));
    EXPECT_EQ(reader.Read(), std::nullopt);
    // A library without UL_Request.
    const QString zlib = QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.so.1");
    ASSERT_TRUE(QFile::exists(zlib));
    EXPECT_FALSE(reader.Load(zlib));
    EXPECT_FALSE(reader.ready());
    EXPECT_EQ(reader.Read(), std::nullopt);
}

} // namespace
} // namespace kirvo::cards

namespace kirvo::cards {
namespace {

TEST(CardReaderLibrary, NamedInTheStationsIni)
{
    QTemporaryDir dir;
    // A new kirvo.ini names the default library of the data folder.
    const app::AppConfig defaults = app::LoadAppConfig(dir.path());
    EXPECT_EQ(defaults.CardReaderLibrary, "function.so");
    QSettings written(app::AppConfigPath(dir.path()), QSettings::IniFormat);
    EXPECT_EQ(written.value("cards/reader_library").toString(), "function.so");
    CardReader reader;
    EXPECT_FALSE(reader.Load(ReaderLibraryPath(defaults.CardReaderLibrary, dir.path())));

    // The library copied into the data folder under the configured name.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIRVO_TESTREADER), dir.filePath("reader one.so")));
    written.setValue("cards/reader_library", "reader one.so");
    // sync writes to disk so that LoadAppConfig reads the new name.
    written.sync();
    const app::AppConfig c = app::LoadAppConfig(dir.path());
    EXPECT_EQ(c.CardReaderLibrary, "reader one.so");
    EXPECT_TRUE(reader.Load(ReaderLibraryPath(c.CardReaderLibrary, dir.path())));
    // Loaded from the copied file, the reader reads no card.
    EXPECT_EQ(reader.Read(), std::nullopt);
}

} // namespace
} // namespace kirvo::cards
