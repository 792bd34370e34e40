/*
 * Tests for ApplySettingsPage, which takes the values of the settings page onto the stored record.
 * The fixture builds a stored record whose name and address pass the checks and copies it into the
 * page. It wires an environment with recording dialogs, a temporary data folder and hooks that
 * append numbers to actions. Each test edits the page and calls Apply. It then checks the stored
 * record, the returned ApplyResult, the dialogs shown or asked and the order of the recorded
 * actions.
 */
#include "app/settingsapply.h"
#include "app/station.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::app;
using records::Settings;

namespace {

// A record that passes the checks, the page values taken from it, and an
// environment that records what applying did.
class ApplyTest : public ::testing::Test {
protected:
    // Text state is reset and the table emptied so each test starts without wording; tests that
    // check shown texts install their own table.
    void SetUp() override
    {
        ResetTextState();
        SetCurrentTextTable({});
        // Seven characters, above the name minimum that the first test's cases show: 3 is refused
        // and 4 accepted.
        stored.Edit_Name_Zavd = QStringLiteral("Зал игр");
        // Thirteen characters; the cases show an address of 9 refused and 10 accepted.
        stored.Edit_Adr_Zavd = QStringLiteral("ул. Ленина, 1");
        env.dialogs = &dialogs;
        env.dataFolder = dir.path();
        // Records each action number in call order so the logging test can compare whole
        // sequences.
        env.logAction = [this](int a) { actions.append(a); };
        // Records 1000 or -1000 depending on whether the settings handed over have logging on, so
        // a config update can be told apart from a log action.
        env.updateLogConfig = [this](const Settings& s) { actions.append(s.CheckBox_VestiLog ? 1000 : -1000); };
        // The page starts equal to the stored record, so each test changes only the fields it
        // checks.
        page = stored;
    }
    // Passes whether logging was on before, taken from the stored record, so the apply can tell
    // whether logging was switched.
    ApplyResult Apply() { return ApplySettingsPage(stored, page, stored.CheckBox_VestiLog != 0, env); }

    QTemporaryDir dir;
    Settings stored;
    Settings page;
    RecordingDialogs dialogs;
    ApplyEnv env;
    QList<int> actions;
};

} // namespace

TEST_F(ApplyTest, NameAndAddressChecksStopBeforeAnythingIsTaken)
{
    struct Case {
        const char* name;
        const char* address;
        const char* focus;
    } cases[] = {
        {"abc", "ул. Ленина, 1", "Edit_Name_Zavd"},      // 3 characters
        {"  a'bc  ", "ул. Ленина, 1", "Edit_Name_Zavd"}, // cleaned: "abc"
        {"", "", "Edit_Name_Zavd"},                      // the name is checked first
        {"abcd", "123456789", "Edit_Adr_Zavd"},          // 9 characters
        {"abcd", " '123456789' ", "Edit_Adr_Zavd"},
        {"abcd", "1234567890", nullptr},
    };
    // 400 entries of "x" with an empty entry after them, then entry 352 gets the missing-name
    // wording that the refused name cases expect.
    SetCurrentTextTable(QStringList(400, QStringLiteral("x")) << QString());
    QStringList table = CurrentTextTable();
    table[352] = QStringLiteral("Отсутствует название заведения.");
    SetCurrentTextTable(table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings before = stored;
        page.Edit_Name_Zavd = QString::fromUtf8(c.name);
        page.Edit_Adr_Zavd = QString::fromUtf8(c.address);
        // The page asks for IspolZvuk 0, so a refused apply shows up as the stored value staying
        // at 1.
        page.IspolZvuk = 0;
        dialogs.shown.clear();
        const ApplyResult r = Apply();
        if (c.focus) {
            EXPECT_FALSE(r.applied);
            EXPECT_EQ(r.focusField, QString::fromLatin1(c.focus));
            EXPECT_EQ(r.tabIndex, 0);
            ASSERT_EQ(dialogs.shown.size(), 1);
            // A refused name shows entry 352; a refused address shows the wording from
            // AddressTooShortText(0).
            EXPECT_EQ(dialogs.shown[0],
                      r.focusField == u"Edit_Name_Zavd" ? QStringLiteral("Отсутствует название заведения.")
                                                        : AddressTooShortText(0));
            EXPECT_EQ(stored.IspolZvuk, 1);
            EXPECT_EQ(stored.Edit_Name_Zavd, before.Edit_Name_Zavd);
            // Neither the log hook nor the log config hook ran, so a refusal happens before
            // anything is applied.
            EXPECT_TRUE(actions.isEmpty());
        } else {
            EXPECT_TRUE(r.applied);
            EXPECT_EQ(stored.IspolZvuk, 0);
            EXPECT_TRUE(dialogs.shown.isEmpty());
        }
    }
}

TEST_F(ApplyTest, AddressNoticeHasAWordingWhenTheTableLacksLine1448)
{
    // The empty table set in SetUp has no entry 1448, yet both wordings are non-empty.
    EXPECT_FALSE(AddressTooShortText(0).isEmpty());
    EXPECT_FALSE(AddressTooShortText(1).isEmpty());
    // With 1449 entries, index 1448 exists, and AddressTooShortText(1) returns it as it stands.
    QStringList table(1449, QStringLiteral("x"));
    table[1448] = QStringLiteral("Адрес?");
    SetCurrentTextTable(table);
    EXPECT_EQ(AddressTooShortText(1), QStringLiteral("Адрес?"));
}

TEST_F(ApplyTest, TextsAreCleanedOrTrimmed)
{
    // Most texts lose their apostrophes and outer whitespace: "  ООО 'Ромашка'\t" becomes "ООО
    // Ромашка".
    page.Edit_Name_Firm = QStringLiteral("  ООО 'Ромашка'\t");
    page.Edit_Name_Zavd = QStringLiteral(" Зал 'Север' ");
    page.Edit31 = QStringLiteral("\tДиректор' ");
    // Whitespace only, so it is stored empty.
    page.Edit36 = QStringLiteral("  ");
    page.Edit_PNHost = QStringLiteral("  smtp.example.org ");
    page.PasswordEdit_PNParol = QStringLiteral(" se'cret ");
    page.Edit_IPServer = QStringLiteral(" 10.0.0.5 ");
    page.Edit_OtprMail = QStringLiteral("  boss@example.org ");
    page.Edit_PoslNadp = QStringLiteral("  as typed ");
    ASSERT_TRUE(Apply().applied);
    EXPECT_EQ(stored.Edit_Name_Firm, QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(stored.Edit_Name_Zavd, QStringLiteral("Зал Север"));
    EXPECT_EQ(stored.Edit31, QStringLiteral("Директор"));
    EXPECT_EQ(stored.Edit36, QString());
    EXPECT_EQ(stored.Edit_PNHost, QStringLiteral("smtp.example.org"));
    EXPECT_EQ(stored.PasswordEdit_PNParol, QStringLiteral("se'cret")); // trimmed only
    EXPECT_EQ(stored.Edit_IPServer, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(stored.Edit_OtprMail, QStringLiteral("boss@example.org"));
    // The closing inscription is taken exactly as typed, spaces included.
    EXPECT_EQ(stored.Edit_PoslNadp, QStringLiteral("  as typed "));
}

TEST_F(ApplyTest, NumberFieldsKeepTheirRanges)
{
    // Each value lies outside its range or on its edge: 0 rises to 1, 120000 drops to 99999, 24 to
    // 23, 1550 to 1500, 255 stays, and a timer of 1 rises to 2.
    page.SpinEdit_NomCheta = 0;
    page.SpinEdit_Portt = 120000;
    page.SpinEdit_KonRab = 24;
    page.TrackEdit_FotoLogChustv = 1550;
    page.SpinEdit_ZakrDanSekDK = 255;
    page.Spin_KolVDpoGor = 0;
    page.SpinEdit_FotoLogTimer = 1;
    ASSERT_TRUE(Apply().applied);
    EXPECT_EQ(stored.SpinEdit_NomCheta, 1);
    EXPECT_EQ(stored.SpinEdit_Portt, 99999);
    EXPECT_EQ(stored.SpinEdit_KonRab, 23);
    EXPECT_EQ(stored.TrackEdit_FotoLogChustv, 1500);
    EXPECT_EQ(stored.SpinEdit_ZakrDanSekDK, 255);
    EXPECT_EQ(stored.Spin_KolVDpoGor, 1);
    EXPECT_EQ(stored.SpinEdit_FotoLogTimer, 2);
    // Every entry of the range table must have min not above max.
    for (const SettingRange& r : SettingRanges())
        EXPECT_LE(r.min, r.max) << r.name;
}

TEST_F(ApplyTest, PasswordsKeepTheirDigitsAndAnEmptyOneTurnsItsGuardOff)
{
    // Non-digits are removed: "12ab-34" becomes "1234" and its guard stays on.
    page.CheckBox_ParolN = 1;
    page.PasEdit_ParolN = QStringLiteral("12ab-34");
    // "abc" has no digits, so the password is emptied and its guard switched off.
    page.CheckBox_ParolZ = 1;
    page.PasEdit_ParolZ = QStringLiteral("abc");
    page.CheckBox_ParolZakDen = 1;
    page.Password_ParolZakDen = QString();
    // With its guard off, "77" is kept as it stands.
    page.CheckBox_ParolZapIgr = 0;
    page.Password_ParolZapIgr = QStringLiteral("77");
    ASSERT_TRUE(Apply().applied);
    EXPECT_EQ(stored.CheckBox_ParolN, 1);
    EXPECT_EQ(stored.PasEdit_ParolN, QStringLiteral("1234"));
    EXPECT_EQ(stored.CheckBox_ParolZ, 0);
    EXPECT_EQ(stored.PasEdit_ParolZ, QString());
    EXPECT_EQ(stored.CheckBox_ParolZakDen, 0);
    EXPECT_EQ(stored.CheckBox_ParolZapIgr, 0);
    EXPECT_EQ(stored.Password_ParolZapIgr, QStringLiteral("77"));
}

TEST_F(ApplyTest, OptionsThatMissWhatTheyNeedSwitchOff)
{
    // Progressive discount without steps, staff access without staff,
    // media folders that do not exist, a recipient of 6 characters.
    page.RadioBox_SkidDK = 1;
    page.Panel_IspDanAdm = 1;
    page.Check_IspFonMuzk = 1;
    page.Edit_PapFonMuzk = dir.filePath(QStringLiteral("missing"));
    page.Check_ZapReklVideo = 1;
    // The data folder itself exists, so the advert option stays on, while the missing music folder
    // turns its option off.
    page.Edit_ZapReklVideoS = dir.path();
    // Trimmed to six characters, which clears the recipient and turns off all three mail options.
    page.Edit_OtprMail = QStringLiteral(" a@b.cd ");
    page.CheckBox_OtprOtchMail = page.Check_OtprMailZP = page.Check_OtprMailZI = 1;
    // With no touch sensor, the cursor is forced on and showCursor reported.
    page.CheckBox_IspSensor = 0;
    page.CheckBox_Kursor = 0;
    ApplyResult r = Apply();
    ASSERT_TRUE(r.applied);
    EXPECT_EQ(stored.RadioBox_SkidDK, 0);
    EXPECT_EQ(stored.Panel_IspDanAdm, 0);
    EXPECT_EQ(stored.Check_IspFonMuzk, 0);
    EXPECT_EQ(stored.Check_ZapReklVideo, 1);
    EXPECT_EQ(stored.Edit_OtprMail, QString());
    EXPECT_EQ(stored.CheckBox_OtprOtchMail + stored.Check_OtprMailZP + stored.Check_OtprMailZI, 0);
    EXPECT_EQ(stored.CheckBox_Kursor, 1);
    EXPECT_TRUE(r.showCursor);

    // With what they need they stay on.
    stored.NarSkidList.append({0, 1000, 5, 0});
    stored.StaffList.append({0, QStringLiteral("Иванов"), QStringLiteral("12"), false});
    // Seven characters are kept.
    page.Edit_OtprMail = QStringLiteral("a@b.cde");
    // With the sensor on, the page's cursor value of 0 is taken.
    page.CheckBox_IspSensor = 1;
    r = Apply();
    EXPECT_EQ(stored.RadioBox_SkidDK, 1);
    EXPECT_EQ(stored.Panel_IspDanAdm, 1);
    EXPECT_EQ(stored.Edit_OtprMail, QStringLiteral("a@b.cde"));
    EXPECT_EQ(stored.Check_OtprMailZI, 1);
    EXPECT_EQ(stored.CheckBox_Kursor, 0);
    EXPECT_FALSE(r.showCursor);
}

TEST_F(ApplyTest, SwitchingTheFiscalRegistrarOnClearsTheCopies)
{
    // Switching the registrar on from off sets the copies to 0, whatever the page says.
    page.Check_IspFisReg = 1;
    page.SpinEdit_KolCopChek = 3;
    Apply();
    EXPECT_EQ(stored.SpinEdit_KolCopChek, 0);
    // The stored record now has the registrar on, so the next apply is not a switch and the page's
    // 2 is kept.
    page = stored;
    page.SpinEdit_KolCopChek = 2; // already on: taken as it is
    Apply();
    EXPECT_EQ(stored.SpinEdit_KolCopChek, 2);
}

TEST_F(ApplyTest, ReportTemplatesAreLoadedOrEmptied)
{
    // An empty file in the data folder, so the name resolves to an existing path.
    QFile f(dir.filePath(QStringLiteral("chek.fr3")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QStringList loaded;
    env.useReceiptTemplate = [&](const QString& p) {
        loaded << p;
        return true;
    };
    // Loads only the empty path, so a real template fails and the apply falls back to loading the
    // empty one.
    env.useDayClosingTemplate = [&](const QString& p) {
        loaded << p;
        return p.isEmpty();
    };
    page.EditF_Chek = QStringLiteral("chek.fr3");
    page.EditF_ZK = QStringLiteral("chek.fr3"); // exists but fails to load
    ApplyResult r = Apply();
    EXPECT_EQ(stored.EditF_Chek, QStringLiteral("chek.fr3"));
    EXPECT_FALSE(r.useBuiltInReceipt);
    EXPECT_EQ(stored.EditF_ZK, QString());
    EXPECT_TRUE(r.useBuiltInDayClosing);
    // Both templates are loaded by full path, then the failed day-closing template is retried with
    // an empty path.
    EXPECT_EQ(loaded, QStringList({f.fileName(), f.fileName(), QString()}));

    // A missing file is cleared without being loaded and selects the built-in receipt.
    page.EditF_Chek = QStringLiteral("missing.fr3");
    r = Apply();
    EXPECT_EQ(stored.EditF_Chek, QString());
    EXPECT_TRUE(r.useBuiltInReceipt);
}

TEST_F(ApplyTest, LoggingSwitchesAreLoggedInTheLogThatIsOn)
{
    // -1000 / 1000: the log options updated with logging off / on.
    page.CheckBox_VestiLog = 0;
    // Switching off: entry 3 is logged before the config is updated twice with logging off, then
    // entry 5.
    ApplyResult r = ApplySettingsPage(stored, page, true, env);
    EXPECT_EQ(r.loggingSwitched, -1);
    EXPECT_EQ(actions, QList<int>({3, -1000, -1000, 5}));
    actions.clear();
    page.CheckBox_VestiLog = 1;
    // Switching on: the config is updated with logging on before entry 4, then again, then entry
    // 5.
    r = ApplySettingsPage(stored, page, false, env);
    EXPECT_EQ(r.loggingSwitched, 1);
    EXPECT_EQ(actions, QList<int>({1000, 4, 1000, 5}));
    actions.clear();
    // No switch: one config update and entry 5, and loggingSwitched is 0.
    r = ApplySettingsPage(stored, page, true, env);
    EXPECT_EQ(r.loggingSwitched, 0);
    EXPECT_EQ(actions, QList<int>({1000, 5}));
}

TEST_F(ApplyTest, PhotoLogAndTimers)
{
    page.CheckBox_VestiFotoLog = 1;
    page.RadioBox_FotoLog = 1;
    page.SpinEdit_FotoLogTimer = 5;
    page.FotoLogCamera = QStringLiteral("USB Camera");
    page.SpinEdit_AutVihRPI = 15;
    page.Spin_ZapReklVideoI = 45;
    ApplyResult r = Apply();
    // A timer value of 5 gives 2500 ms; the seconds values 15 and 45 become 15000 and 45000 ms.
    EXPECT_EQ(r.photoLogMs, 2500);
    EXPECT_TRUE(r.photoLogTimerRuns);
    EXPECT_TRUE(r.restartCamera);
    EXPECT_EQ(r.autoExitMs, 15000);
    EXPECT_EQ(r.idleVideoMs, 45000);
    EXPECT_EQ(stored.FotoLogCamera, QStringLiteral("USB Camera"));

    // With the radio off and the camera cleared, the timer does not run and the camera is not
    // restarted.
    page.RadioBox_FotoLog = 0;
    page.FotoLogCamera.clear();
    r = Apply();
    EXPECT_FALSE(r.photoLogTimerRuns);
    EXPECT_FALSE(r.restartCamera);
}

TEST_F(ApplyTest, LanguageIsRebuiltOnlyWhenItChanged)
{
    QList<int> built;
    // The hook records the index and clears the file name, standing for a build that refused the
    // file.
    env.buildTextTable = [&](int index, QString& file) {
        built << index;
        file.clear(); // the build refused the file
    };
    // Same language as stored: nothing is rebuilt.
    Apply();
    EXPECT_TRUE(built.isEmpty());
    page.LanguageIndex = 1;
    page.Edit_lang = QStringLiteral("missing.lng");
    ApplyResult r = Apply();
    EXPECT_TRUE(r.languageChanged);
    EXPECT_EQ(built, QList<int>({1}));
    EXPECT_EQ(stored.LanguageIndex, 1);
    // The file name cleared by the hook is what gets stored.
    EXPECT_EQ(stored.Edit_lang, QString());
}

TEST_F(ApplyTest, ServerModeWithoutAConnectionAsksAndFallsBack)
{
    // Gives the notice and the question wording, so both dialogs can be counted.
    SetCurrentTextTable(QStringList(400, QStringLiteral("text")));
    page.DbMode = 2;
    page.CheckBox_ZaprRabProg = 1;
    page.Edit_FileBD = QStringLiteral("  kirvo.gdb ");
    // Server mode with no connection: the apply still succeeds, falls back to mode 0 and stores
    // the trimmed file name.
    ApplyResult r = Apply();
    EXPECT_TRUE(r.applied);
    EXPECT_FALSE(r.endProgram);
    EXPECT_EQ(stored.DbMode, 0);
    EXPECT_EQ(stored.Edit_FileBD, QStringLiteral("kirvo.gdb"));
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.asked.size(), 1);
    // The operator refuses to work without the server: the modes stay locked.
    EXPECT_TRUE(r.workLocked);
    EXPECT_EQ(stored.WorkMode, kModeCashDesk);

    // Dialogs built with false give the other answer, and the apply then reports that the program
    // ends.
    RecordingDialogs no(false);
    env.dialogs = &no;
    r = Apply();
    EXPECT_TRUE(r.endProgram);

    // The own files: the lock setting goes off with it.
    env.dialogs = &dialogs;
    // Returning to own files turns the lock setting off and unlocks the modes.
    page.DbMode = 0;
    r = Apply();
    EXPECT_EQ(stored.CheckBox_ZaprRabProg, 0);
    EXPECT_FALSE(r.workLocked);
}

TEST_F(ApplyTest, RoundingTakesEffectAtOnce)
{
    page.RadioBox_Okrug = 3;
    page.CheckBox_Dob_DE = 0;
    Apply();
    // The shared money options change during the apply itself, with no further call.
    EXPECT_EQ(money::CurrentMoneyOptions().RoundingMode, 3);
    EXPECT_FALSE(money::CurrentMoneyOptions().CheckBox_Dob_DE);
    // Leaves mode 1 rather than 3 in the shared money options for the tests that follow.
    page.RadioBox_Okrug = 1;
    Apply();
}

// Music and advert folders stored without a path are folders of the data
// folder, wherever the program was started from.
TEST_F(ApplyTest, MediaFoldersWithoutAPathAreInTheDataFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("music")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("adverts")));
    page.Check_IspFonMuzk = 1;
    page.Edit_PapFonMuzk = QStringLiteral("music");
    page.Check_ZapReklVideo = 1;
    page.Edit_ZapReklVideoS = QStringLiteral("adverts");
    // The working folder differs from the data folder, so resolving the relative names against it
    // would miss the folders just made.
    ASSERT_NE(QDir::currentPath(), dir.path());
    ASSERT_TRUE(Apply().applied);
    EXPECT_EQ(stored.Check_IspFonMuzk, 1);
    EXPECT_EQ(stored.Check_ZapReklVideo, 1);

    // Loading keeps the music on as well.
    records::SettingsEnv senv;
    senv.dataFolder = dir.path();
    // The record is saved and read back, and the relative music name is resolved against the data
    // folder again.
    ASSERT_TRUE(records::SaveSettings(stored, senv, false, false));
    Settings back;
    ASSERT_EQ(records::LoadSettings(back, senv).state, records::SettingsFileState::Read);
    EXPECT_EQ(back.Check_IspFonMuzk, 1);
    EXPECT_EQ(records::ResolveFileSetting(back.Edit_PapFonMuzk, dir.path()), dir.filePath(QStringLiteral("music")));
}
