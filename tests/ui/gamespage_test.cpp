/*
 * Tests the games settings page and the video length reader. A fixture rebuilds the seven settings
 * tabs by the main window's object names, builds GamesPage inside the games tab over a station
 * holding three games, installs the built-in Russian text table and routes action log entries into
 * a vector through a fixed clock. Tests drive the page only through named widgets, synthetic mouse
 * events and the callbacks it exposes (openFile, chooseFolder, hooks, the pad runner), then check
 * the list, the station's catalogue, recorded messages, focus and the log together. Video tests
 * need ffmpeg on the path and fail with a note when it is missing. TearDown restores the log
 * config and the text table.
 */
#include "ui/games/gamespage.h"
#include "ui/games/videolength.h"
#include "ui/input/numericpaddialog.h"
#include "ui/input/pads.h"
#include "ui/shell/captions.h"

#include "app/station.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/actionlog.h"
#include "records/settingsfields.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ui/screenshots.h"

#include <vector>

using namespace kirvo;
using namespace kirvo::ui;
using kirvo::records::AListIgri;

namespace {

// Fixed value returned by both the log config's and the editor's `now` callbacks, so nothing a
// test checks depends on the real clock.
constexpr double kNow = 45500.5;

// Paths come from the name lowercased with spaces removed, e.g. "Mars Base" gives
// "/games/marsbase/run.exe"; these files never exist, which is why edits of fixture games are
// refused until a real program path is set. A zero `kolZap` also zeroes the last launch and the
// factor, and the list then shows empty cells for that game.
AListIgri Game(const QString& name, uint8_t hotKey, int kolZap, double oplach)
{
    AListIgri g;
    g.Ispolz = true;
    g.Name = name;
    g.DT_Dob = 45300;
    g.KolZap = kolZap;
    g.DT_PosIgr = kolZap ? 45480.75 : 0;
    g.KoefZap = kolZap * 5;
    g.PutEXE = QStringLiteral("/games/") + name.toLower().remove(QLatin1Char(' ')) + QStringLiteral("/run.exe");
    g.PutVideo = QStringLiteral("/games/") + name.toLower().remove(QLatin1Char(' ')) + QStringLiteral("/intro.avi");
    g.VremIgr = 15;
    g.CenaVrem = 250;
    g.CenaIgri = 0;
    g.Oplach = oplach;
    g.GorKlv = hotKey;
    return g;
}

// A missing widget records a non-fatal failure naming it and yields nullptr; Click checks for
// that, other callers use the result directly.
template <class W> W* Find(QWidget* root, const char* name)
{
    W* w = root->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void Click(QWidget* root, const char* button)
{
    if (auto* b = Find<QAbstractButton>(root, button))
        b->click();
}

// A press and release of the left button at `pos` of `w`, optionally a
// double click.
void Mouse(QWidget* w, QPoint pos, bool doubleClick = false)
{
    // Events go through sendEvent, so they are delivered before this returns and no event loop is
    // needed.
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    // Press, release, double-click, release: the order in which Qt delivers a real double click.
    if (doubleClick) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dbl);
        QApplication::sendEvent(w, &release);
    }
}

using kirvo::test::ScreenshotFolder;

// Same index order in both arrays; the games tab is at index 3 and is the one the page is built
// in.
const char* const kTabs[] = {"TabSheet_NOsn", "TabSheet_NKlient", "TabSheet_NChek", "TabSheet_Igri",
                             "TabSheet_NDK",  "TabSheet_NAdm",    "TabSheet_NBD"};
const char* const kTabCaptions[]
    = {"Основные", "Игровое окно", "Чек", "Игры", "Дисконтные Карты", "Администратор", "База Данных"};

// The settings tabs as the main window has them, the games page in its tab,
// a station with three games, the Russian table and the action log caught
// in memory.
class GamesPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        // Expected messages below are the table-0 texts, so that table is installed and the
        // previous one saved for TearDown.
        savedTexts = CurrentTextTable();
        SetCurrentTextTable(BuiltInTable(0));
        records::ActionLogConfig c;
        c.CheckBox_VestiLog = true;
        c.DbMode = 2;
        c.now = [] { return kNow; };
        // With this config every action the tests trigger lands in `log`; the lambda captures the
        // fixture, which is why TearDown clears the config.
        c.serverInsert = [this](const records::LogEntry& e) { log.push_back(e); };
        records::SetActionLogConfig(c);

        station.DataFolder = data.path();
        station.dialogs = &dialogs;
        // Hot keys 2, none and 1: index 2 is taken (the hot key refusal case) and the hot key sort
        // puts F1, F2, then the game without one.
        station.Games.append(Game(QStringLiteral("Zero Gravity"), 2, 40, 12000));
        station.Games.append(Game(QStringLiteral("Alpine Race"), 0, 0, 0));
        station.Games.append(Game(QStringLiteral("Mars Base"), 1, 7, 2100.5));

        tabs.setObjectName(QStringLiteral("PageControl_Nastr"));
        // Object names must match the main window's so the caption pass in the screenshot test
        // finds the same widgets.
        for (int i = 0; i < 7; ++i) {
            auto* tab = new QWidget(&tabs);
            tab->setObjectName(QLatin1String(kTabs[i]));
            tabs.addTab(tab, QString::fromUtf8(kTabCaptions[i]));
        }
        tab = tabs.findChild<QWidget*>(QStringLiteral("TabSheet_Igri"));
        tabs.setCurrentWidget(tab);
        tabs.resize(1200, 700);
        // Built after the catalogue is filled: the list test expects three rows without a refill.
        // The page is owned by `tab` through its parent.
        page = new GamesPage(tab, station);
        page->editor().now = [] { return kNow; };
        list = Find<QTreeWidget>(tab, "ListView_Igri");
    }
    // Without clearing, a later action would call `serverInsert` on a fixture that no longer
    // exists.
    void TearDown() override
    {
        records::SetActionLogConfig({});
        SetCurrentTextTable(savedTexts);
    }

    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(tab, name); }
    QString Cell(int row, int column) { return list->topLevelItem(row)->text(column); }
    // Compared with CatalogueNames to prove the list mirrors station.Games row for row, in order.
    QStringList ListNames()
    {
        QStringList r;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            r << Cell(i, app::kColName);
        return r;
    }
    QStringList CatalogueNames()
    {
        QStringList r;
        for (qsizetype i = 0; i < station.Games.size(); ++i)
            r << station.Games.at(i).Name;
        return r;
    }
    // Shown and activated so focus checks and mouse clicks reach the widgets as they would on
    // screen.
    void ShowActive()
    {
        tabs.show();
        tabs.activateWindow();
        QApplication::processEvents();
    }
    QWidget* Focused() { return tabs.focusWidget(); }

    QTemporaryDir data;
    QStringList savedTexts;
    std::vector<records::LogEntry> log;
    // Records messages in `shown` and questions in `asked`; built with true, its questions come
    // back accepted, which the deletion test relies on.
    RecordingDialogs dialogs{true};
    app::Station station;
    // Declared after the station and dialogs, so it is destroyed first and takes the page down
    // while the station it was built over still exists.
    QTabWidget tabs;
    QWidget* tab = nullptr;
    GamesPage* page = nullptr;
    QTreeWidget* list = nullptr;
};

} // namespace

TEST_F(GamesPageTest, ControlsCarryTheNamesTheCaptionPassLooksFor)
{
    for (const char* name :
         {"Button_Igri_Dobav", "Button_Igri_Korrk", "Button_Igri_Poisk", "Button_Igri_Udal", "Button_Igri_Spisok",
          "Button_ZapIgru", "Button_PokVideoIgru", "Button_PutEXE", "Button_PutVideo"})
        Find<QAbstractButton>(tab, name);
    for (const char* name : {"Label_NameIgri", "Label_PutEXE", "Label_PutVideo", "Label_VremIgr", "Label_VremZad",
                             "Label_GKIgri", "Label_StoimVrem", "Label_StoimIgri", "Label_PrimIgri"})
        Find<QLabel>(tab, name);
    EXPECT_EQ(Find<QSpinBox>(tab, "SpinEdit_VremIgr")->maximum(), 9999);
    EXPECT_EQ(Find<QSpinBox>(tab, "SpinEdit_VremIgr")->value(), 30);
    EXPECT_EQ(Find<QSpinBox>(tab, "SpinEdit_VremZad")->maximum(), 999);
    Find<QDoubleSpinBox>(tab, "Calc_CenaVrem");
    Find<QDoubleSpinBox>(tab, "Calc_CenaIgri");
    Edit("Edit_PrimIgri");
    auto* hot = Find<QComboBox>(tab, "Combo_GKIgri");
    // Thirteen items: an empty one for no hot key, then F1 to F12 at indexes 1 to 12.
    ASSERT_EQ(hot->count(), 13);
    EXPECT_EQ(hot->itemText(0), QString());
    EXPECT_EQ(hot->itemText(12), QStringLiteral("F12"));
    ASSERT_EQ(list->columnCount(), 15);
    EXPECT_EQ(list->headerItem()->text(5), QStringLiteral("Рейтинг"));
    // The caption pass writes column headers through the model.
    EXPECT_TRUE(list->model()->setHeaderData(1, Qt::Horizontal, QStringLiteral("Name")));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Name"));
}

TEST_F(GamesPageTest, ListShowsTheCatalogueInOrder)
{
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(ListNames(), CatalogueNames());
    EXPECT_EQ(Cell(0, app::kColHotKey), QStringLiteral("F2"));
    EXPECT_EQ(Cell(0, app::kColLaunches), QStringLiteral("40"));
    // A game never launched shows empty launch cells, not "0".
    EXPECT_EQ(Cell(1, app::kColLaunches), QString());
    EXPECT_EQ(Cell(1, app::kColLastLaunch), QString());
    EXPECT_EQ(Cell(0, app::kColAdded), QStringLiteral("09.01.2024"));
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(GamesPageTest, SelectingARowLoadsItsFields)
{
    // Changed directly in the catalogue, so a refill is needed before selecting shows them; index
    // 1 in the combo is hot key 1, F1.
    station.Games.at(2).Prim = QStringLiteral("VR");
    station.Games.at(2).VremZad = 4;
    page->FillSettingsPage();
    page->SelectRow(2);
    EXPECT_EQ(Edit("Edit_NameIgri")->text(), QStringLiteral("Mars Base"));
    EXPECT_EQ(Edit("Edit_PutEXE")->text(), QStringLiteral("/games/marsbase/run.exe"));
    EXPECT_EQ(Edit("Edit_PrimIgri")->text(), QStringLiteral("VR"));
    EXPECT_EQ(Find<QSpinBox>(tab, "SpinEdit_VremZad")->value(), 4);
    EXPECT_EQ(Find<QComboBox>(tab, "Combo_GKIgri")->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(tab, "Calc_CenaVrem")->value(), 250);
}

TEST_F(GamesPageTest, AddingSelectsTheNewRowAndFocusesTheName)
{
    ShowActive();
    // The program path must name an existing file, so an empty one is created.
    QFile exe(data.filePath("race.exe"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    page->SetFormValues({});
    // Surrounding spaces are trimmed: the row and the field both end up "Night Drive".
    Edit("Edit_NameIgri")->setText(QStringLiteral("  Night Drive "));
    Edit("Edit_PutEXE")->setText(exe.fileName());
    Find<QComboBox>(tab, "Combo_GKIgri")->setCurrentIndex(7);
    // Focus is moved away first so the check after adding proves the page returns it to the name
    // field.
    Edit("Edit_PutVideo")->setFocus();
    Click(tab, "Button_Igri_Dobav");

    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(station.Games.size(), 4);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(page->SelectedRow(), 3);
    EXPECT_EQ(Cell(3, app::kColName), QStringLiteral("Night Drive"));
    EXPECT_EQ(Cell(3, app::kColHotKey), QStringLiteral("F7"));
    EXPECT_EQ(Edit("Edit_NameIgri")->text(), QStringLiteral("Night Drive"));
    EXPECT_EQ(Focused(), Edit("Edit_NameIgri"));
    ASSERT_EQ(log.size(), 1u);
    // One entry with action 101 for the addition.
    EXPECT_EQ(log[0].action, 101);
}

TEST_F(GamesPageTest, RefusedChecksShowTheirTextAndFocusTheirField)
{
    ShowActive();
    struct Case {
        const char* what;
        std::function<void()> change;
        QString message;
        const char* focus;
    };
    // Each case starts from a valid form (name "New Game", an existing program) and changes one
    // field, so exactly one check fails: one message, focus on that field, catalogue still three
    // games.
    const Case cases[] = {
        {"short name", [&] { Edit("Edit_NameIgri")->setText(QStringLiteral("ab")); },
         QStringLiteral("Наименование Игры отсутствует или слишком мало"), "Edit_NameIgri"},
        {"duplicate", [&] { Edit("Edit_NameIgri")->setText(QStringLiteral("alpine race")); },
         QStringLiteral("Игра Alpine Race уже существует в списке."), "Edit_NameIgri"},
        {"program", [&] { Edit("Edit_PutEXE")->setText(data.filePath("gone.exe")); },
         QStringLiteral("Путь к файлу игры неверен"), "Edit_PutEXE"},
        {"video", [&] { Edit("Edit_PutVideo")->setText(data.filePath("gone.avi")); },
         QStringLiteral("Путь к файлу видео игры неверен"), "Edit_PutVideo"},
        {"play time",
         [&] {
             // A play time of zero next to a time price of 10 is refused.
             Find<QSpinBox>(tab, "SpinEdit_VremIgr")->setValue(0);
             Find<QDoubleSpinBox>(tab, "Calc_CenaVrem")->setValue(10);
         },
         QStringLiteral("Не указано время игры"), "SpinEdit_VremIgr"},
        {"hot key", [&] { Find<QComboBox>(tab, "Combo_GKIgri")->setCurrentIndex(2); },
         QStringLiteral("Выбранная горячая клавиша уже занята"), "Combo_GKIgri"},
    };
    // Every program path must name an existing file: the cases start from one.
    QFile program(data.filePath("new_game"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        page->SetFormValues({});
        Edit("Edit_NameIgri")->setText(QStringLiteral("New Game"));
        Edit("Edit_PutEXE")->setText(program.fileName());
        c.change();
        // Focus is put on the button so a refused check visibly moves it to the field.
        Find<QAbstractButton>(tab, "Button_Igri_Dobav")->setFocus();
        Click(tab, "Button_Igri_Dobav");
        EXPECT_EQ(dialogs.shown, QStringList{c.message});
        EXPECT_EQ(Focused(), tab->findChild<QWidget*>(QLatin1String(c.focus)));
        EXPECT_EQ(station.Games.size(), 3);
    }
    // Refused additions log nothing.
    EXPECT_TRUE(log.empty());
}

TEST_F(GamesPageTest, EditingTheSelectedRowKeepsItSelected)
{
    page->SelectRow(1);
    // The fixture's paths name no files: the program path is refused first.
    Click(tab, "Button_Igri_Korrk");
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Путь к файлу игры неверен")});
    dialogs.shown.clear();
    // A program without extension names an existing file: accepted.
    QFile program(data.filePath("alpine_race"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    Edit("Edit_PutEXE")->setText(program.fileName());
    Edit("Edit_PutVideo")->clear();
    // Renaming the edited game itself is not a duplicate; an empty video path is accepted.
    Edit("Edit_NameIgri")->setText(QStringLiteral("Alpine Race 2"));
    Find<QDoubleSpinBox>(tab, "Calc_CenaIgri")->setValue(99);
    Click(tab, "Button_Igri_Korrk");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(station.Games.at(1).Name, QStringLiteral("Alpine Race 2"));
    EXPECT_EQ(Cell(1, app::kColName), QStringLiteral("Alpine Race 2"));
    EXPECT_FALSE(Cell(1, app::kColGamePrice).isEmpty());
    EXPECT_EQ(page->SelectedRow(), 1);
    ASSERT_EQ(log.size(), 1u);
    // One entry with action 102; the refused first attempt logged nothing.
    EXPECT_EQ(log[0].action, 102);
}

TEST_F(GamesPageTest, DeletingTheLastRowSelectsTheNewLastRow)
{
    page->SelectRow(2);
    // Removing the last row selects the new last row, index 1, and loads its fields.
    Click(tab, "Button_Igri_Udal");
    EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("Удалить игру Mars Base из списка?")});
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(page->SelectedRow(), 1);
    EXPECT_EQ(Edit("Edit_NameIgri")->text(), QStringLiteral("Alpine Race"));

    page->SelectRow(0);
    // Removing row 0 leaves one game and no selection (-1); both deletions are logged, the second
    // with action 103 and the name as note.
    Click(tab, "Button_Igri_Udal");
    EXPECT_EQ(ListNames(), QStringList{QStringLiteral("Alpine Race")});
    EXPECT_EQ(page->SelectedRow(), -1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].action, 103);
    EXPECT_EQ(log[1].note, QStringLiteral("Zero Gravity"));
}

TEST_F(GamesPageTest, HeaderClicksSortTheCatalogueAndKeepTheSelection)
{
    ShowActive();
    page->SelectRow(0); // Zero Gravity
    QHeaderView* header = list->header();
    // Clicks the middle of the section in the header's viewport, where the header handles mouse
    // input.
    auto clickColumn = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        Mouse(header->viewport(), QPoint(x, header->height() / 2));
    };
    clickColumn(app::kColName);
    const QStringList byName{"Alpine Race", "Mars Base", "Zero Gravity"};
    // Sorting reorders station.Games itself, and the selection follows the game: Zero Gravity
    // moves from row 0 to row 2, then back to 0 when the second click reverses the order.
    EXPECT_EQ(CatalogueNames(), byName);
    EXPECT_EQ(ListNames(), byName);
    EXPECT_EQ(page->SelectedRow(), 2);
    clickColumn(app::kColName);
    EXPECT_EQ(CatalogueNames(), (QStringList{"Zero Gravity", "Mars Base", "Alpine Race"}));
    EXPECT_EQ(page->SelectedRow(), 0);
    // Hot keys: F1, F2, then the game without one.
    clickColumn(app::kColHotKey);
    EXPECT_EQ(ListNames(), (QStringList{"Mars Base", "Zero Gravity", "Alpine Race"}));
    // Paid amounts compare as numbers, not as texts.
    clickColumn(app::kColPaid);
    EXPECT_EQ(ListNames(), (QStringList{"Alpine Race", "Mars Base", "Zero Gravity"}));
    // The check box column sorts nothing.
    clickColumn(app::kColUsed);
    EXPECT_EQ(ListNames(), (QStringList{"Alpine Race", "Mars Base", "Zero Gravity"}));
}

TEST_F(GamesPageTest, CheckBoxSwitchesTheGameOnAndOff)
{
    // Changing a check box writes `Ispolz` at once.
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(station.Games.at(1).Ispolz);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(station.Games.at(1).Ispolz);
    // Refilling does not write back.
    station.Games.at(0).Ispolz = false;
    // A refill sets the boxes from the catalogue without writing back, so Zero Gravity stays off.
    page->FillSettingsPage();
    EXPECT_FALSE(station.Games.at(0).Ispolz);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

TEST_F(GamesPageTest, PickersStartInTheRememberedFolderAndCancelEmpties)
{
    const QString games = data.filePath("games");
    QDir().mkpath(games);
    QFile f(games + "/run.exe");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QStringList starts, titles;
    QString answer = f.fileName();
    // Records each picker's title and start folder and returns `answer`; an empty answer acts as a
    // cancel.
    page->openFile = [&](const QString& title, const QString&, const QString& start) {
        titles << title;
        starts << start;
        return answer;
    };
    // With empty fields the program picker starts in the data folder.
    page->SetFormValues({});
    Click(tab, "Button_PutEXE");
    EXPECT_EQ(Edit("Edit_PutEXE")->text(), f.fileName());
    // The video picker with an empty field starts where the program was found.
    answer.clear();
    Click(tab, "Button_PutVideo");
    EXPECT_EQ(Edit("Edit_PutVideo")->text(), QString());
    // The program picker proposes the current file; cancelled, it empties.
    Click(tab, "Button_PutEXE");
    EXPECT_EQ(Edit("Edit_PutEXE")->text(), QString());
    EXPECT_EQ(starts, (QStringList{data.path(), games, f.fileName()}));
    EXPECT_EQ(titles, (QStringList{"Открыть файл игры", "Открыть файл видео игры", "Открыть файл игры"}));
}

// On a touch station a click on either price field opens the numeric pad in
// its price mode with the field's value; OK writes the amount back, Escape
// leaves the field alone. Without touch control the field is typed into.
TEST_F(GamesPageTest, PriceFieldsOpenTheNumericPadOnTouchStations)
{
    ShowActive();
    QStringList opened;
    bool confirm = true;
    // Replaces the modal run of the pad: records mode code and display, types 4 and 2, then
    // confirms or escapes. From a display of "150.00" the confirmed amount is 42, so typing
    // replaces the shown value.
    SetPadRunner([&](QDialog& d) {
        auto& pad = static_cast<NumericPadDialog&>(d);
        opened << input::PadModeCode(pad.pad().mode()) + QLatin1Char(' ') + pad.Display()->text();
        QTest::keyClick(&pad, Qt::Key_4);
        QTest::keyClick(&pad, Qt::Key_2);
        if (confirm)
            pad.Button(input::PadButton::Ok)->click();
        else
            QTest::keyClick(&pad, Qt::Key_Escape);
        return d.result();
    });
    auto* timePrice = Find<QDoubleSpinBox>(tab, "Calc_CenaVrem");
    auto* gamePrice = Find<QDoubleSpinBox>(tab, "Calc_CenaIgri");
    auto clickOn = [](QDoubleSpinBox* field) {
        QWidget* inner = field->findChild<QLineEdit*>();
        QTest::mouseClick(inner ? inner : field, Qt::LeftButton);
    };
    timePrice->setValue(150);
    gamePrice->setValue(0);

    // With touch control off the click opens no pad and the field is typed into.
    station.Settings.CheckBox_IspSensor = 0;
    clickOn(timePrice);
    EXPECT_TRUE(opened.isEmpty());

    station.Settings.CheckBox_IspSensor = 1;
    clickOn(timePrice);
    clickOn(gamePrice);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("st 150.00"), QStringLiteral("st 0.00")}));
    EXPECT_DOUBLE_EQ(timePrice->value(), 42);
    EXPECT_DOUBLE_EQ(gamePrice->value(), 42);
    confirm = false;
    clickOn(timePrice);
    EXPECT_EQ(opened.size(), 3);
    EXPECT_DOUBLE_EQ(timePrice->value(), 42);
    // Cleared so other tests run the real pad.
    SetPadRunner({});
}

TEST_F(GamesPageTest, HooksGetTheSelectedGame)
{
    ShowActive();
    std::vector<qsizetype> started, shown;
    int printed = 0;
    // Both hooks receive the catalogue index of the selected game and are not called while nothing
    // is selected.
    page->hooks.testStart = [&](qsizetype g) { started.push_back(g); };
    page->hooks.showVideo = [&](qsizetype g) { shown.push_back(g); };

    // The list report without its engine: nothing at all.
    Click(tab, "Button_Igri_Spisok");
    EXPECT_TRUE(dialogs.shown.isEmpty());

    Click(tab, "Button_ZapIgru");
    EXPECT_TRUE(started.empty());
    page->SelectRow(2);
    Click(tab, "Button_ZapIgru");
    Click(tab, "Button_PokVideoIgru");
    QLineEdit* exe = Edit("Edit_PutEXE");
    QLineEdit* video = Edit("Edit_PutVideo");
    // A double click on the program or video field calls the same hooks as the buttons, hence
    // index 2 twice for each.
    Mouse(exe, exe->rect().center(), true);
    Mouse(video, video->rect().center(), true);
    EXPECT_EQ(started, (std::vector<qsizetype>{2, 2}));
    EXPECT_EQ(shown, (std::vector<qsizetype>{2, 2}));

    page->hooks.printList = [&] { ++printed; };
    Click(tab, "Button_Igri_Spisok");
    EXPECT_EQ(printed, 1);
    station.Games.clear();
    page->FillSettingsPage();
    // An empty catalogue shows "Список пуст" and the print hook is not called.
    Click(tab, "Button_Igri_Spisok");
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Список пуст")});
}

TEST_F(GamesPageTest, ColumnWidthsComeFromAndGoToTheSettings)
{
    records::Settings s;
    // Widths 40 + 10 * i: column 6 gets 100, column 14 gets 180.
    for (int i = 0; i < 15; ++i)
        s.ListView_Igri_Widths[size_t(i)] = 40 + 10 * i;
    page->ApplyColumnWidths(s);
    EXPECT_EQ(list->header()->sectionSize(6), 100);
    list->header()->resizeSection(1, 333);
    records::Settings out;
    // Stored widths are read back from the header, so the resized column gives 333.
    page->StoreColumnWidths(out);
    EXPECT_EQ(out.ListView_Igri_Widths[1], 333);
    EXPECT_EQ(out.ListView_Igri_Widths[14], 180);
}

namespace {

// Makes a video with ffmpeg; false when ffmpeg is not there.
// A noisy picture makes a large file (the folder search wants more than
// 500,000 bytes).
bool MakeVideo(const QString& path, int seconds, bool large = false)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).path());
    QProcess p;
    // A test pattern at 320x240, 10 frames a second, for the given seconds; `-y` overwrites an
    // existing file.
    QStringList args{"-loglevel",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     "testsrc=size=320x240:rate=10",
                     "-t",
                     QString::number(seconds)};
    // Noise on every frame at a fixed quality defeats compression so the file passes the
    // 500,000-byte size the folder search wants.
    if (large)
        args << "-vf"
             << "noise=alls=20:allf=t"
             << "-q:v"
             << "4";
    args << "-c:v"
         << "mpeg4" << path;
    p.start(ffmpeg, args);
    // Waits up to 60 seconds; success needs exit code 0 and the file on disk, so any failure reads
    // as "not installed" to the callers.
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFileInfo(path).isFile();
}

void MakeFile(const QString& path, qint64 size, char fill = 0)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A fill byte writes real bytes; otherwise the file is only resized to `size`. The ASSERTs in
    // this void helper end only the helper, not the calling test.
    if (fill)
        f.write(QByteArray(int(size), fill));
    else
        ASSERT_TRUE(f.resize(size));
}

} // namespace

TEST(VideoLength, ReadsThePlayLengthInWholeSeconds)
{
    QTemporaryDir dir;
    const QString video = dir.filePath("clip.avi");
    ASSERT_TRUE(MakeVideo(video, 3)) << "ffmpeg is not installed";
    EXPECT_EQ(VideoLengthSeconds(video), 3);
    const QString fake = dir.filePath("fake.avi");
    // A file of 'x' bytes, a missing file and an empty path all give 0.
    MakeFile(fake, 4096, 'x');
    EXPECT_EQ(VideoLengthSeconds(fake), 0);
    EXPECT_EQ(VideoLengthSeconds(dir.filePath("none.avi")), 0);
    EXPECT_EQ(VideoLengthSeconds(QString()), 0);
}

TEST_F(GamesPageTest, FolderSearchReadsVideoLengths)
{
    const QString root = data.filePath("Games");
    // Long enough: added. Too short: skipped. Unreadable: counts as 30 s.
    ASSERT_TRUE(MakeVideo(root + "/night_drive/intro.avi", 12, true) && MakeVideo(root + "/short/intro.avi", 6, true))
        << "ffmpeg is not installed";
    ASSERT_GT(QFileInfo(root + "/night_drive/intro.avi").size(), 500000);
    ASSERT_GT(QFileInfo(root + "/short/intro.avi").size(), 500000);
    MakeFile(root + "/night_drive/run.exe", 5000001);
    MakeFile(root + "/short/run.exe", 5000001);
    MakeFile(root + "/broken/run.exe", 5000001);
    MakeFile(root + "/broken/intro.avi", 600000, 'x');

    QString title, start;
    page->chooseFolder = [&](const QString& t, const QString& folder) {
        title = t;
        start = folder;
        return root;
    };
    Click(tab, "Button_Igri_Poisk");
    EXPECT_EQ(title, QStringLiteral("Место поиска игр"));
    EXPECT_EQ(start, data.path());
    EXPECT_TRUE(page->isEnabled());
    // Folder names become game names with underscores as spaces and a capital first letter, e.g.
    // "night_drive" gives "Night drive"; new games are appended after the existing three.
    EXPECT_EQ(ListNames(), (QStringList{"Zero Gravity", "Alpine Race", "Mars Base", "Broken", "Night drive"}));
    EXPECT_EQ(station.Games.at(4).PutVideo, root + "/night_drive/intro.avi");
    // One entry for each game found: Broken first, then Night drive.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].note, QStringLiteral("Night drive"));
    // The next search starts in the folder searched.
    Click(tab, "Button_Igri_Poisk");
    EXPECT_EQ(start, root);
    EXPECT_EQ(station.Games.size(), 5);
}

TEST_F(GamesPageTest, ScreenshotsInRussianAndEnglish)
{
    // Gives the screenshot a note, an unchecked game and a hit, so those show in the picture.
    station.Games.at(1).Prim = QStringLiteral("Для двоих");
    station.Games.at(1).Ispolz = false;
    station.Games.at(2).Hit = true;
    page->FillSettingsPage();
    page->ApplyColumnWidths(station.Settings);
    page->SelectRow(0);
    ShowActive();
    const QString folder = ScreenshotFolder();
    const QString ru = folder + "/gamespage_ru.png";
    ASSERT_TRUE(tabs.grab().save(ru));

    RecordingDialogs quiet;
    QString langFile;
    // The main window's caption pass, run over the settings tabs.
    WindowCaptions writer(&tabs);
    // Language index 1 with an empty language file, in the temporary folder; the writer runs the
    // caption pass over the tabs, rewriting button texts and list headers.
    const BuildResult built = BuildTextTable(1, langFile, data.path(), quiet, &writer);
    EXPECT_TRUE(built.captionPass);
    EXPECT_TRUE(quiet.shown.isEmpty()) << quiet.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Find<QAbstractButton>(tab, "Button_Igri_Dobav")->text(), GetTextN(203));
    EXPECT_EQ(list->headerItem()->text(3), GetTextN(1297));
    // Proves the English text really replaced the Russian caption rather than matching it by
    // chance.
    EXPECT_NE(GetTextN(203), QStringLiteral("Добавить"));
    QApplication::processEvents();
    const QString en = folder + "/gamespage_en.png";
    ASSERT_TRUE(tabs.grab().save(en));
    EXPECT_GT(QFileInfo(ru).size(), 1000);
    EXPECT_GT(QFileInfo(en).size(), 1000);
    // Resets texts set by the build; TearDown then restores the saved table.
    ResetTextState();
}

TEST(GamesPageStartUp, DialogsAndDataFolderSetAfterThePageAreUsed)
{
    // The window builds its pages before the start-up finds the data folder.
    app::Station station;
    QWidget tab;
    GamesPage page(&tab, station);
    RecordingDialogs dialogs;
    station.dialogs = &dialogs;
    station.DataFolder = QStringLiteral("/srv/kirvo");
    QString start;
    page.openFile = [&](const QString&, const QString&, const QString& s) {
        start = s;
        return QString();
    };
    tab.findChild<QAbstractButton*>(QStringLiteral("Button_PutVideo"))->click();
    EXPECT_EQ(start, QStringLiteral("/srv/kirvo"));
    tab.findChild<QAbstractButton*>(QStringLiteral("Button_Igri_Dobav"))->click();
    EXPECT_EQ(dialogs.shown.size(), 1);
}
