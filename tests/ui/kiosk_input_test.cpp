// The windows of operator access and on-screen input: pads, keyboard, the
// action menu and the staff list page, driven through their buttons and keys.
#include "app/station.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "ui/access/accessprompts.h"
#include "ui/access/accesstimer.h"
#include "ui/access/actionmenu.h"
#include "ui/access/windowaccess.h"
#include "ui/input/numericpaddialog.h"
#include "ui/input/pads.h"
#include "ui/input/passwordpaddialog.h"
#include "ui/input/screenkeyboard.h"
#include "ui/settings/staffpage.h"

#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/screenshots.h"

#include <functional>

using namespace kirvo;
using namespace kirvo::ui;

namespace {

// Runs the pads with a script instead of a person; the script gets the
// open dialog and acts on it.
class PadScript {
public:
    // Moving hands the runner over: the moved-from script stops owning it, so its destructor
    // leaves the runner in place and only the new object clears it.
    PadScript(PadScript&& o) noexcept { o.owner_ = false; }
    // Installs a runner that gets the pad's dialog, shows it so that visibility and key checks
    // behave as on screen, lets the script act, and then returns the dialog's result code, which
    // the script's Ok, Enter, Cancel or Escape has set.
    explicit PadScript(std::function<void(QDialog&)> act)
    {
        SetPadRunner([act](QDialog& d) {
            d.show();
            act(d);
            return d.result();
        });
    }
    // Clears the runner with an empty function when the script goes out of scope, so no script
    // outlives its block and reaches a later dialog or test.
    ~PadScript()
    {
        if (owner_)
            SetPadRunner({});
    }

private:
    // True for a script that still owns the installed runner; the move constructor sets it to
    // false on the source.
    bool owner_ = true;
};

// Each test gets a fresh station; SetUp swaps the global text table and money options for known
// ones, and TearDown restores the saved values so later tests see the globals unchanged.
class InputWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the swap, because TearDown restores exactly this value.
        savedTexts = CurrentTextTable();
        SetCurrentTextTable(BuiltInTable(0));
        savedMoney = money::CurrentMoneyOptions();
        money::MoneyOptions o;
        // With '.' as the separator the pad shows the amount 150 as "150.00", which the first test
        // compares.
        o.DecimalSeparator = QLatin1Char('.');
        money::SetMoneyOptions(o);
        // Fixed so that the opacity check in NumericPadButtonsAndKeys has a known input; with this
        // value the pad is expected at 250/255.
        s().SpinEdit_ProzKl = 100;
        s().IspolZvuk = 0;
    }
    void TearDown() override
    {
        SetCurrentTextTable(savedTexts);
        money::SetMoneyOptions(savedMoney);
    }
    // The tests change these settings and pass them to the windows under test.
    records::Settings& s() { return st.Settings; }
    void Shot(QWidget& w, const char* name) { kirvo::test::SaveScreenshot(w, QString::fromLatin1(name)); }
    app::Station st;
    QStringList savedTexts;
    money::MoneyOptions savedMoney;
};

} // namespace

TEST_F(InputWindows, NumericPadButtonsAndKeys)
{
    // Passed by reference: the pad reads the start value from it and writes the result back only
    // when accepted.
    double amount = 150;
    {
        PadScript script([this](QDialog& d) {
            auto& pad = static_cast<NumericPadDialog&>(d);
            EXPECT_EQ(pad.windowTitle(), QStringLiteral("Стоимость"));
            EXPECT_EQ(pad.Display()->text(), QStringLiteral("150.00"));
            EXPECT_NEAR(pad.windowOpacity(), 250 / 255.0, 0.01);
            Shot(pad, "AForm7_st");
            // The step key adds ten to the shown amount: 150.00 becomes 160.00.
            pad.Button(input::PadButton::PlusTen)->click();
            EXPECT_EQ(pad.Display()->text(), QStringLiteral("160.00"));
            // A typed digit after a step replaces the whole display, so "160.00" becomes "5"
            // rather than growing.
            QTest::keyClick(&pad, Qt::Key_5, Qt::KeypadModifier);
            EXPECT_EQ(pad.Display()->text(), QStringLiteral("5"));
            pad.Button(input::PadButton::Ok)->click();
        });
        // Returns true because Ok accepted the dialog, and amount becomes 5.
        EXPECT_TRUE(ShowNumericPad(nullptr, input::PadMode::Price, amount, s()));
    }
    EXPECT_DOUBLE_EQ(amount, 5);

    // "so": disabled step keys, Escape keeps the amount.
    amount = 12.5;
    {
        PadScript script([](QDialog& d) {
            auto& pad = static_cast<NumericPadDialog&>(d);
            // In Payment mode the title differs, the display starts at "0" instead of the passed
            // 12.5, and the step, Del and "+" buttons are disabled.
            EXPECT_EQ(pad.windowTitle(), QStringLiteral("Экранная клавиатура  "));
            EXPECT_EQ(pad.Display()->text(), QStringLiteral("0"));
            EXPECT_FALSE(pad.Button(input::PadButton::PlusTen)->isEnabled());
            EXPECT_FALSE(pad.Button(input::PadButton::Del)->isEnabled());
            EXPECT_FALSE(pad.Button(input::PadButton::Plus)->isEnabled());
            // The keypad's "+" acts all the same.
            QTest::keyClick(&pad, Qt::Key_Plus, Qt::KeypadModifier);
            QTest::keyClick(&pad, Qt::Key_7);
            EXPECT_EQ(pad.Display()->text(), QStringLiteral("+7"));
            // Escape rejects the dialog, so ShowNumericPad returns false and amount keeps 12.5.
            QTest::keyClick(&pad, Qt::Key_Escape);
        });
        EXPECT_FALSE(ShowNumericPad(nullptr, input::PadMode::Payment, amount, s()));
    }
    EXPECT_DOUBLE_EQ(amount, 12.5);
}

TEST_F(InputWindows, PasswordPadFromASettingsField)
{
    // The pad opens only with both touch options set; the last block of this test clears one of
    // them and expects nothing to open.
    s().CheckBox_IspSensor = 1;
    s().CheckBox_EkranKL = 1;
    QWidget w;
    auto* field = new QLineEdit(&w);
    field->setObjectName(QStringLiteral("PasEdit_ParolN"));
    field->setEchoMode(QLineEdit::Password);
    field->setText(QStringLiteral("999"));
    w.show();
    {
        PadScript script([this](QDialog& d) {
            auto& pad = static_cast<PasswordPadDialog&>(d);
            EXPECT_EQ(pad.windowTitle(), QStringLiteral("Введите пароль  "));
            // The field's current text "999" shows masked, one dot per character.
            EXPECT_EQ(pad.Display()->text(), QStringLiteral("●●●"));
            pad.Button(QStringLiteral("1"))->click();
            pad.Button(QStringLiteral("2"))->click();
            QTest::keyClick(&pad, Qt::Key_3);
            // Still three dots after typing 1, 2 and 3: the new entry replaced the old text and
            // did not append to it.
            EXPECT_EQ(pad.Display()->text(), QStringLiteral("●●●"));
            Shot(pad, "AForm8");
            pad.Button(QStringLiteral("ENTER"))->click();
        });
        // ENTER accepts, so the call returns true and the field receives "123".
        EXPECT_TRUE(EditWithPasswordPad(field, s()));
    }
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    // CANCEL keeps what the field held.
    {
        PadScript script(
            [](QDialog& d) { static_cast<PasswordPadDialog&>(d).Button(QStringLiteral("CANCEL"))->click(); });
        EXPECT_FALSE(EditWithPasswordPad(field, s()));
    }
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    // Without both touch options nothing opens.
    s().CheckBox_EkranKL = 0;
    {
        // The script fails the test if it ever runs, proving that no pad was shown.
        PadScript script([](QDialog&) { ADD_FAILURE() << "a pad opened"; });
        EXPECT_FALSE(EditWithPasswordPad(field, s()));
    }
}

TEST_F(InputWindows, ScreenKeyboardTypesIntoTheLineAndSwitchesLayouts)
{
    s().CheckBox_IspSensor = 1;
    s().CheckBox_EkranKL = 1;
    s().KeyboardWindowBounds = {30, 40, 700, 1400}; // left, top, height, width
    QWidget w;
    auto* field = new QLineEdit(&w);
    field->setObjectName(QStringLiteral("Edit_Name_Zavd"));
    field->setText(QStringLiteral("Клуб"));
    w.show();
    // Hooks the window's fields to the on-screen keyboard; the mouse click below is what opens it.
    AttachScreenInput(&w, s());
    {
        PadScript script([this](QDialog& d) {
            auto& kb = static_cast<ScreenKeyboardDialog&>(d);
            EXPECT_EQ(kb.windowTitle(), QStringLiteral("Экранная клавиатура"));
            // QSize is width by height, so the stored width 1400 and height 700 give 1400 × 700.
            EXPECT_EQ(kb.size(), QSize(1400, 700));
            EXPECT_EQ(kb.Line()->text(), QStringLiteral("Клуб"));
            EXPECT_FALSE(kb.English()->isChecked());
            // With "Английская" unticked the keyboard reports layout 1049; ticking it gives 1033.
            EXPECT_EQ(kb.Language(), 1049);
            ASSERT_NE(kb.Key(QStringLiteral("й")), nullptr);
            EXPECT_EQ(kb.Key(QStringLiteral("й"))->font().pointSize(), 39); // one character at 1400 × 700
            EXPECT_EQ(kb.Key(QStringLiteral("Enter"))->font().pointSize(), 19);
            kb.Key(QStringLiteral(" "))->click();
            kb.Key(QStringLiteral("и"))->click();
            // Keys append to the keyboard's own line: "Клуб" plus " " plus "и".
            EXPECT_EQ(kb.Line()->text(), QStringLiteral("Клуб и"));
            kb.English()->click();
            EXPECT_EQ(kb.Language(), 1033);
            ASSERT_NE(kb.Key(QStringLiteral("q")), nullptr);
            Shot(kb, "AForm20");
            kb.Key(QStringLiteral("q"))->click();
            kb.English()->click();
            EXPECT_EQ(kb.Language(), 1049);
            // Enter closes the keyboard and writes its line back into the field, so the field
            // reads "Клуб иq".
            kb.Key(QStringLiteral("Enter"))->click();
        });
        QTest::mouseClick(field, Qt::LeftButton);
    }
    EXPECT_EQ(field->text(), QStringLiteral("Клуб иq"));
    // After closing, the stored bounds still hold the window's width and height.
    EXPECT_EQ(s().KeyboardWindowBounds.Width, 1400);
    EXPECT_EQ(s().KeyboardWindowBounds.Height, 700);
}

TEST_F(InputWindows, ClosingTheKeyboardKeepsItsLayoutUnlessUsEnglish)
{
    s().CheckBox_IspSensor = 1;
    s().CheckBox_EkranKL = 1;
    QWidget w;
    auto* field = new QLineEdit(&w);
    field->setObjectName(QStringLiteral("Edit_Name_Zavd"));
    w.show();
    // Stands in for the stored InputKeyboardLayout setting; the two lambdas passed below read and
    // write it.
    int inputLayout = 1049;
    int stored = 0;
    AttachScreenInput(
        &w, s(), [&] { return inputLayout; },
        [&](int l) {
            inputLayout = l;
            // Counts writes, so the final check can tell which steps stored a layout.
            ++stored;
        });
    const struct {
        int desktop;  // the desktop's input layout while the keyboard is open
        bool english; // "Английская" ticked
        bool enter;   // closed with Enter, else with Escape
        int expect;   // InputKeyboardLayout afterwards
    } steps[] = {
        {1058, false, true, 1058},  // the Ukrainian layout becomes the national one
        {1059, false, false, 1059}, // Escape closes too
        {1033, false, true, 1059},  // US English is never kept
        {1049, true, true, 1059},   // nor the keyboard's own English
        {1049, false, true, 1049},
    };
    for (const auto& step : steps) {
        // The desktop layout this step reports while the keyboard is open; the lambda holds a
        // reference to step, so the source is cleared after the loop.
        SetInputLayoutSource([&] { return step.desktop; });
        // A new script for each step; the one from the previous step has already cleared its
        // runner at the end of its iteration.
        PadScript script([&](QDialog& d) {
            auto& kb = static_cast<ScreenKeyboardDialog&>(d);
            if (step.english)
                kb.English()->click();
            if (step.enter)
                kb.Key(QStringLiteral("Enter"))->click();
            else
                QTest::keyClick(&kb, Qt::Key_Escape);
        });
        QTest::mouseClick(field, Qt::LeftButton);
        EXPECT_EQ(inputLayout, step.expect) << step.desktop << (step.english ? " English" : "");
    }
    SetInputLayoutSource({});
    // Steps one, two and five store a layout (1058, 1059, then 1049 again); the US English step
    // and the ticked English step store nothing, which makes three writes.
    EXPECT_EQ(stored, 3);
}

TEST_F(InputWindows, ActionMenuHidesButtonsAndAsksBeforeSwitchingOff)
{
    s().Panel_IspDanAdm = 1;
    s().StaffList = {records::AListAdm{0, QStringLiteral("A"), QStringLiteral("1"), false}};
    s().Check_DelatZKpriViklPC = 0;
    // Each recorder answers every question with the given value and keeps the question texts in
    // asked.
    RecordingDialogs no(false), yes(true);
    {
        ActionMenuDialog menu(nullptr, s(), no);
        EXPECT_EQ(menu.width(), 838);
        EXPECT_EQ(menu.windowTitle(), QStringLiteral("Выберите действие"));
        menu.show();
        Shot(menu, "TAForm18");
        // Switching off first asks for confirmation through the dialogs object.
        menu.Button("ButtonLabel_Vikl_PC")->click();
        EXPECT_EQ(no.asked, QStringList{QStringLiteral("Вы уверены, что хотите выключить аттракцион?")});
        EXPECT_EQ(menu.choice(), app::MenuChoice::None);
        // "No" closes the menu too, without a choice.
        EXPECT_FALSE(menu.isVisible());
        // Answering no closes the menu as rejected, with the choice left at None.
        EXPECT_EQ(menu.result(), QDialog::Rejected);
    }
    {
        ActionMenuDialog menu(nullptr, s(), yes);
        menu.show();
        menu.Button("ButtonLabel_Vikl_PC")->click();
        EXPECT_EQ(menu.choice(), app::MenuChoice::SwitchOff);
    }
    s().Panel_IspDanAdm = 0;
    s().Check_DelatZKpriViklPC = 1;
    // With Panel_IspDanAdm off and Check_DelatZKpriViklPC on, the menu narrows from 838 to 506 and
    // the two buttons checked below are hidden.
    ActionMenuDialog menu(nullptr, s(), yes);
    menu.show();
    EXPECT_EQ(menu.width(), 506);
    EXPECT_FALSE(menu.Button("ButtonLabel_VihodAdm")->isVisible());
    EXPECT_FALSE(menu.Button("ButtonLabel_Zakrit_Kassa")->isVisible());
    menu.Button("ButtonLabel_Nastr")->click();
    EXPECT_EQ(int(menu.choice()), 4);
}

TEST_F(InputWindows, StaffPageAddsEditsDeletesAndMasks)
{
    // The tab carries widgets under the object names the page expects; Attached() confirms that
    // the page took them.
    QWidget tab;
    auto* list = new QTreeWidget(&tab);
    list->setObjectName(QStringLiteral("ListView4"));
    list->setColumnCount(3);
    auto* name = new QLineEdit(&tab);
    name->setObjectName(QStringLiteral("Edit_FIO"));
    auto* pw = new QLineEdit(&tab);
    pw->setObjectName(QStringLiteral("Edit_IspCvOfPar"));
    QPushButton* add = new QPushButton(&tab);
    add->setObjectName(QStringLiteral("Button_Adm_Dobav"));
    add->setEnabled(false);
    QPushButton* edit = new QPushButton(&tab);
    edit->setObjectName(QStringLiteral("Button_Adm_Korrk"));
    QPushButton* del = new QPushButton(&tab);
    del->setObjectName(QStringLiteral("Button_Adm_Udal"));
    RecordingDialogs dialogs(true);
    StaffPage page(&tab, st, dialogs);
    ASSERT_TRUE(page.Attached());
    EXPECT_TRUE(add->isEnabled());
    // The page re-enables the add button after the next event pass, so the button stays usable
    // whatever disables it.
    add->setEnabled(false); // as the pages' enable couplings do
    QCoreApplication::processEvents();
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    int changes = 0;
    QObject::connect(&page, &StaffPage::changed, [&] { ++changes; });

    name->setText(QStringLiteral("Иванов"));
    pw->setText(QStringLiteral("4321"));
    add->click();
    name->setText(QStringLiteral("Петров"));
    pw->setText(QStringLiteral("1234"));
    add->click();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The password column shows one dot for each character, so "1234" becomes four dots.
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("●●●●"));
    // A successful add empties the entry fields, and each add emits changed once, giving two.
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(changes, 2);

    // Selecting a row fills the fields; editing with another's password is refused.
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(name->text(), QStringLiteral("Иванов"));
    // "1234" already belongs to Петров, so editing Иванов with it is refused.
    pw->setText(QStringLiteral("1234"));
    edit->click();
    EXPECT_EQ(dialogs.shown.size(), 1);
    // The refusal message must not repeat the password, and the stored password stays "4321".
    EXPECT_FALSE(dialogs.shown.value(0).contains(QStringLiteral("1234")));
    EXPECT_EQ(st.Settings.StaffList[0].Parol, QStringLiteral("4321"));

    // Sorting by the password column: 1234 first.
    page.SortByColumn(2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Петров"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("1"));

    list->setCurrentItem(list->topLevelItem(1));
    // Deletes Иванов, who is now in row 1, after the recorder answers yes to the question.
    del->click();
    EXPECT_EQ(dialogs.asked.value(0), QStringLiteral("Удалить работника Иванов ?"));
    ASSERT_EQ(st.Settings.StaffList.size(), 1);
    // The selection moves to the one remaining row.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
}

TEST_F(InputWindows, PasswordQuestionOnATouchScreenIsThePad)
{
    s().CheckBox_IspSensor = 1;
    s().CheckBox_ParolZ = 1;
    s().PasEdit_ParolZ = QStringLiteral("55");
    WindowAccessPrompts prompts(nullptr, s());
    {
        PadScript script([](QDialog& d) {
            auto& pad = static_cast<PasswordPadDialog&>(d);
            pad.Button(QStringLiteral("5"))->click();
            pad.Button(QStringLiteral("5"))->click();
            pad.Button(QStringLiteral("ENTER"))->click();
        });
        // On a touch screen the question is the password pad; "55" matches PasEdit_ParolZ, so the
        // guard passes.
        EXPECT_TRUE(app::PassGuard(app::Guard::CashDesk, s(), st.Config, prompts));
    }
    // Without a touch screen: PasswordDialog1, masked.
    s().CheckBox_IspSensor = 0;
    {
        PadScript script([](QDialog& d) {
            auto& dlg = static_cast<QInputDialog&>(d);
            EXPECT_EQ(dlg.objectName(), QStringLiteral("PasswordDialog1"));
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Введите пароль"));
            EXPECT_EQ(dlg.labelText(), QStringLiteral("Пароль: "));
            EXPECT_EQ(dlg.textEchoMode(), QLineEdit::Password);
            dlg.setTextValue(QStringLiteral("56"));
            dlg.accept();
        });
        // Accepted but wrong ("56" against "55"), so the guard refuses even though the dialog
        // itself was accepted.
        EXPECT_FALSE(app::PassGuard(app::Guard::CashDesk, s(), st.Config, prompts));
    }
}

TEST_F(InputWindows, WindowAccessGuardsAndIdentification)
{
    QWidget window;
    QTimer autoExit;
    QTabWidget tabs;
    RecordingDialogs dialogs(true);
    WindowAccess access(&window, st, dialogs, &autoExit, &tabs, {});
    s().CheckBox_ParolN = 1;
    s().PasEdit_ParolN = QStringLiteral("111");
    s().CheckBox_ParolZ = 1;
    s().PasEdit_ParolZ = QStringLiteral("222");
    // Returns the script by value; the move constructor makes sure that only the returned object
    // clears the runner.
    auto answer = [](const QString& text) {
        return PadScript([text](QDialog& d) {
            auto& dlg = static_cast<QInputDialog&>(d);
            dlg.setTextValue(text);
            dlg.accept();
        });
    };
    {
        // The same answer serves both calls below: it is neither configured password, yet Settings
        // lets it through while CashDesk refuses it.
        PadScript p = answer(QStringLiteral("4182093657120"));
        EXPECT_TRUE(access.PassModeGuard(app::Guarded::Settings));
        EXPECT_FALSE(access.PassModeGuard(app::Guarded::CashDesk));
    }
    // Identification in the game window: the dialog comes back until a
    // staff password; the caption names the operator; automatic exit runs.
    s().Panel_IspDanAdm = 1;
    s().WorkMode = app::kModeGameWindow;
    s().Check_AutVihRP = 1;
    s().SpinEdit_AutVihRPI = 10;
    s().StaffList = {records::AListAdm{5, QStringLiteral("Иванов"), QStringLiteral("77"), false}};
    int asked = 0;
    {
        PadScript p([&asked](QDialog& d) {
            auto& dlg = static_cast<QInputDialog&>(d);
            // Calls one and two answer "1", which matches no staff password; call three answers
            // "77", which matches Иванов, and the dialog stops returning.
            dlg.setTextValue(++asked < 3 ? QStringLiteral("1") : QStringLiteral("77"));
            dlg.accept();
        });
        access.OperatorLogin(false);
    }
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(st.CurrentOperator.Naim, QStringLiteral("Иванов"));
    // The operator's name is appended to the window caption after " - ".
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" - Иванов")));
    EXPECT_TRUE(autoExit.isActive());
    // SpinEdit_AutVihRPI of 10 becomes an interval of 10 × 1000 = 10000 ms.
    EXPECT_EQ(autoExit.interval(), 10000);
}
