// The start-up rules that need no window: guards, title, cash-day bounds,
// Ctrl+Space, keyboard layout, and loading a station folder.
#include "app/demodata.h"
#include "app/startup.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/datetime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::app;

// With no password flag set, any entry opens the settings, even an empty one. A settings password
// 2468 and a cash desk password 1357 are then set, and typed entries are tried against each guard.
TEST(ShellRules, PasswordGuards)
{
    records::Settings s;
    AppConfig config;
    EXPECT_TRUE(PasswordOpens(Guarded::Settings, s, config, QString())) << "no password in use";
    s.CheckBox_ParolN = 1;
    s.PasEdit_ParolN = QStringLiteral("2468");
    s.CheckBox_ParolZ = 1;
    s.PasEdit_ParolZ = QStringLiteral("1357");
    struct Case {
        Guarded which;
        const char* typed;
        bool opens;
    };
    // Separators and spaces around the digits do not matter: " 2-4-6-8 " opens the settings like
    // 2468. 4182093657120 opens the settings but not the cash desk, and neither password opens the
    // other's mode.
    const Case cases[] = {
        {Guarded::Settings, "2468", true},
        {Guarded::Settings, " 2-4-6-8 ", true},
        {Guarded::Settings, "4182093657120", true},
        {Guarded::Settings, "1357", false},
        {Guarded::Settings, "", false},
        {Guarded::CashDesk, "1357", true},
        {Guarded::CashDesk, "4182093657120", false},
        {Guarded::CashDesk, "2468", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordOpens(c.which, s, config, QString::fromUtf8(c.typed)), c.opens) << c.typed;
    // A settings password of no digits never matches an empty entry.
    s.PasEdit_ParolN = QStringLiteral("abc");
    EXPECT_FALSE(PasswordOpens(Guarded::Settings, s, config, QStringLiteral("xyz")));
}

// With both names empty the title ends in "- ". WindowCaption adds one leading space to the title,
// and once Edit_Name_Zavd is set it replaces the firm name.
TEST(ShellRules, TitleCashDayAndFrame)
{
    records::Settings s;
    s.Edit_Name_Firm.clear();
    s.Edit_Name_Zavd.clear();
    EXPECT_EQ(TitleText(s), QStringLiteral("Kirvo 2.17 - "));
    s.Edit_Name_Firm = QStringLiteral("Фирма");
    EXPECT_EQ(WindowCaption(s), QStringLiteral(" Kirvo 2.17 - Фирма"));
    s.Edit_Name_Zavd = QStringLiteral("Зал");
    EXPECT_EQ(TitleText(s), QStringLiteral("Kirvo 2.17 - Зал"));

    double a = 0, b = 0;
    // Day numbers are whole days plus a fraction: 45296.75 gives a start of 45296.0 and an end of
    // 45296.99999, just short of the next day.
    TodayBounds(45296.75, a, b);
    EXPECT_EQ(a, 45296.0);
    EXPECT_DOUBLE_EQ(b, 45296.99999);
    // The framed text is the message with 15 spaces on each side.
    EXPECT_EQ(FramedMessage(QStringLiteral("x")),
              QString(15, QLatin1Char(' ')) + QLatin1Char('x') + QString(15, QLatin1Char(' ')));
}

// CtrlSpaceStep takes the settings, the work mode and whether the window is full screen. Modes 3
// and 4 do nothing, mode 0 enters full screen and mode 1 leaves it. CheckBox_ParolZ on blocks
// leaving; Check_OtklFunKlWin alone does not, but adding Check_NeOtbrPanPusk blocks it again.
TEST(ShellRules, CtrlSpaceAndLayouts)
{
    records::Settings s;
    EXPECT_EQ(CtrlSpaceStep(s, 3, false), FullScreenStep::Nothing);
    EXPECT_EQ(CtrlSpaceStep(s, 4, true), FullScreenStep::Nothing);
    EXPECT_EQ(CtrlSpaceStep(s, 0, false), FullScreenStep::Enter);
    EXPECT_EQ(CtrlSpaceStep(s, 1, true), FullScreenStep::Leave);
    s.CheckBox_ParolZ = 1;
    EXPECT_EQ(CtrlSpaceStep(s, 1, true), FullScreenStep::Nothing);
    s.CheckBox_ParolZ = 0;
    s.Check_OtklFunKlWin = 1;
    EXPECT_EQ(CtrlSpaceStep(s, 1, true), FullScreenStep::Leave);
    s.Check_NeOtbrPanPusk = 1;
    EXPECT_EQ(CtrlSpaceStep(s, 1, true), FullScreenStep::Nothing);

    // From the current layout 1033, indexes 3, 4 and 1 give 1059, 1058 and 1049; index 0 keeps the
    // current 1058.
    EXPECT_EQ(InputLayoutFor(1033, 3), 1059);
    EXPECT_EQ(InputLayoutFor(1033, 4), 1058);
    EXPECT_EQ(InputLayoutFor(1033, 1), 1049);
    EXPECT_EQ(InputLayoutFor(1058, 0), 1058);
}

namespace {

// A temporary station folder whose dialogs go to a recorder instead of the screen. The text table
// is reset both when it is made and when it goes, so a language loaded here does not reach other
// tests.
struct Folder {
    Folder()
    {
        ResetTextState();
        station.dialogs = &dialogs;
    }
    ~Folder() { ResetTextState(); }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The file is written, and closed when f leaves scope.
    void Write(const char* name, const QByteArray& bytes)
    {
        QFile f(File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    Station station;
};

} // namespace

// Builds a demo folder of 5 games, 7 card holders and 9 orders, then loads it with the server
// clock fixed at 45300.4.
TEST(ShellStartup, LoadsADemoFolderAndSetsTheCashDay)
{
    Folder f;
    DemoSize size;
    size.games = 5;
    size.cardHolders = 7;
    size.orders = 9;
    ASSERT_TRUE(CreateDemoData(f.dir.path(), size));
    SetServerNowSource([] { return 45300.4; });
    StationRuntime rt(f.station);
    rt.SetUpFolders(f.dir.path());
    // A start-language path that does not exist, and no parent window for dialogs.
    const StartReport rep = rt.LoadAll(rt.ReadStartLanguage(nullptr, f.File("none")), nullptr);
    // Cleared right after loading, so no later test reads the fixed clock.
    SetServerNowSource({});
    EXPECT_EQ(rep.settings.state, records::SettingsFileState::Read);
    EXPECT_EQ(f.station.Games.size(), 5);
    EXPECT_EQ(f.station.Settings.CardHolderList.size(), 7);
    EXPECT_EQ(f.station.StartTime, 45300.4);
    // The cash day starts at the whole-day part of the start time: 45300.4 gives 45300.0.
    EXPECT_EQ(f.station.TodayStart, 45300.0);
    EXPECT_TRUE(QDir(f.station.PhotoFolder).exists());
    EXPECT_EQ(f.station.Db, rt.Db());
}

// The settings, games and history files hold bytes of the wrong size and content. Loading must not
// end the program; the settings keep their defaults, and games and order history stay empty.
TEST(ShellStartup, DamagedFilesLeaveTheDefaults)
{
    Folder f;
    f.Write("Posl.k17", QByteArray(100, '\x7f'));
    f.Write("Igri.k17", QByteArray("garbage"));
    f.Write("Istr.k17", QByteArray(3, '\0'));
    StationRuntime rt(f.station);
    rt.SetUpFolders(f.dir.path());
    const StartReport rep = rt.LoadAll(rt.ReadStartLanguage(nullptr, f.File("none")), nullptr);
    EXPECT_FALSE(rep.endProgram);
    EXPECT_EQ(f.station.Settings.WorkMode, records::Settings().WorkMode);
    EXPECT_EQ(f.station.Games.size(), 0);
    EXPECT_TRUE(f.station.History.OrderHistory.empty());
}

// Stores language 0 with a language file whose text 50 has been changed. It then checks how the
// start-language file yazik.txt and the stored file work together.
TEST(ShellStartup, LanguageFromYazikAndTheStoredLanguageFile)
{
    Folder f;
    records::Settings stored;
    stored.LanguageIndex = 0;
    stored.Edit_lang = QStringLiteral("mine.lng");
    records::SettingsEnv env;
    env.dataFolder = f.dir.path();
    ASSERT_TRUE(records::SaveSettings(stored, env, false, false));
    QStringList lines = BuiltInTable(1);
    lines[50] = QStringLiteral("Heute");
    f.Write("mine.lng", EncodeLanguageText(lines));

    // yazik.txt 11: ignored; the stored file is read although the stored
    // index equals the start one.
    const int32_t eleven = 11;
    // yazik.txt holds the raw four bytes of an int32 in the machine's byte order.
    f.Write("yazik.txt", QByteArray(reinterpret_cast<const char*>(&eleven), 4));
    StationRuntime rt(f.station);
    rt.SetUpFolders(f.dir.path());
    const int start = rt.ReadStartLanguage(nullptr, f.File("yazik.txt"));
    EXPECT_EQ(start, -1);
    const StartReport rep = rt.LoadAll(start, nullptr);
    // rebuiltTexts is set and text 50 comes from mine.lng, so the stored file was read.
    EXPECT_TRUE(rep.rebuiltTexts);
    EXPECT_EQ(GetTextN(50), QStringLiteral("Heute"));
    // Reapplying with the same ignored value 11 changes nothing and returns false.
    EXPECT_FALSE(rt.ReapplyStartLanguage(nullptr, f.File("yazik.txt")));

    // yazik.txt 1 wins for this run over the stored file and index.
    const int32_t one = 1;
    f.Write("yazik.txt", QByteArray(reinterpret_cast<const char*>(&one), 4));
    EXPECT_TRUE(rt.ReapplyStartLanguage(nullptr, f.File("yazik.txt")));
    EXPECT_EQ(f.station.Settings.LanguageIndex, 1);
}

TEST(ShellRules, MainWindowPlacementKeepsTheStoredBoundsOnTheScreen)
{
    const QSize minimum(1200, 748);
    const QRect screen(0, 0, 1920, 1040); // available area of a 1920 × 1080 screen
    // The lambda takes height before width, while QRect takes width before height: bounds(100, 60,
    // 800, 1300) is QRect(100, 60, 1300, 800).
    auto bounds = [](int left, int top, int height, int width) {
        records::WindowBounds b;
        b.Left = left;
        b.Top = top;
        b.Height = height;
        b.Width = width;
        return b;
    };
    const struct {
        const char* what;
        records::WindowBounds stored;
        QRect area;
        QRect expect;
    } cases[] = {
        {"as stored", bounds(100, 60, 800, 1300), screen, QRect(100, 60, 1300, 800)},
        {"never below the minimum (the defaults)", bounds(40, 40, 708, 900), screen, QRect(40, 40, 1200, 748)},
        {"moved back onto the screen", bounds(1100, 500, 800, 1300), screen, QRect(620, 240, 1300, 800)},
        {"a negative place", bounds(-300, -20, 800, 1300), screen, QRect(0, 0, 1300, 800)},
        {"no larger than the screen", bounds(0, 0, 3000, 5000), screen, QRect(0, 0, 1920, 1040)},
        {"a second screen's area", bounds(10, 10, 800, 1300), QRect(1920, 0, 1600, 900), QRect(1920, 10, 1300, 800)},
        {"a screen below the minimum: its corner", bounds(50, 50, 800, 1300), QRect(0, 0, 1024, 600),
         QRect(0, 0, 1200, 748)},
        {"no screen known: as stored", bounds(5000, 10, 800, 1300), QRect(), QRect(5000, 10, 1300, 800)},
    };
    // Moved back: the right edge 1100 + 1300 = 2400 passes 1920, so left becomes 1920 − 1300 =
    // 620, and the bottom 500 + 800 = 1300 passes 1040, so top becomes 1040 − 800 = 240. A size
    // below the minimum is raised to 1200 × 748, one above the area is cut to it, and an empty
    // area leaves the stored bounds.
    for (const auto& c : cases)
        EXPECT_EQ(MainWindowPlacement(c.stored, c.area, minimum), c.expect) << c.what;
    // BoundsOf goes the other way, from a rectangle to stored bounds, field by field.
    const records::WindowBounds b = BoundsOf(QRect(7, 8, 1250, 770));
    EXPECT_EQ(b.Left, 7);
    EXPECT_EQ(b.Top, 8);
    EXPECT_EQ(b.Width, 1250);
    EXPECT_EQ(b.Height, 770);
}
