// The day closing in the window: the closing dialog AForm13 and its checks,
// the cash desk button and the Home menu's item, the closing at switch-off
// (the power-off replaced by the test), the engine's closing report read
// back from PDF with both bands, the spreadsheet saved and opened or its
// path said, an old closing shown again, and a closing whose history write
// fails on a full disk.
#include "cashdesk_test_window.h"

#include "ui/cashdesk/closingdialog.h"
#include "ui/cashdesk/closingoutput.h"

#include "cashdesk/closingsheet.h"

#include "fulldisk.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kirvo;
using namespace kirvo::ui;
using namespace kirvo::ui::test;

namespace {

class CashDeskClosingTest : public CashDeskWindow {
protected:
    void SetUp() override
    {
        CashDeskWindow::SetUp();
        // The staff band is filled when the staff list is in use.
        s.Panel_IspDanAdm = 1;
        s.StaffList = {{0, QStringLiteral("Анна"), QStringLiteral("11"), false},
                       {0, QStringLiteral("Борис"), QStringLiteral("22"), false}};
    }

    int32_t Today() const { return int32_t(now); }

    // The closing dialog: the name and the day typed, OK pressed once per
    // entry; the field given the focus after each refusal is kept. Returns
    // the dialog's result.
    Step Close(std::vector<std::pair<QString, int32_t>> entries)
    {
        return [this, entries](QDialog& d) {
            auto* dlg = qobject_cast<ClosingDialog*>(&d);
            EXPECT_NE(dlg, nullptr) << d.objectName().toStdString();
            if (!dlg)
                return int(QDialog::Rejected);
            proposed = dlg->Day();
            title = dlg->windowTitle();
            for (const auto& [name, day] : entries) {
                dlg->Edit1()->setText(name);
                dlg->DateEditZD()->setDate(DateOfDay(day));
                dlg->Button_OK()->click();
                if (dlg->result() == QDialog::Accepted)
                    break;
                QWidget* f = dlg->focusWidget();
                focus << (f && (f == dlg->DateEditZD() || dlg->DateEditZD()->isAncestorOf(f)) ? QStringLiteral("date")
                              : f == dlg->Edit1()                                             ? QStringLiteral("name")
                                                                                              : QString());
            }
            return dlg->result();
        };
    }

    QString Status1() { return window->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(); }
    bool SwitchingOff() { return window->Timer(QStringLiteral("Timer_ViklPC"))->isActive(); }
    QString SheetFolder() const { return cashdesk::ClosingSheetFolder(docs.path()); }

    int32_t proposed = -1;
    QString title;
    QStringList focus;
};

} // namespace

// The dialog's checks against the recorded closings: the day closed
// already, a day before a recorded one, no name; the dialog stays open on
// each with the focus on the field at fault.
TEST_F(CashDeskClosingTest, ClosingDialogChecks)
{
    FewOrders();
    records::AListZDen last;
    last.KasDen = Today() - 2;
    last.VremNach = now - 3;
    last.VremZkr = now - 0.5;
    history.appendClosing(last);
    Start();
    boxes.clear();
    Then(Close({{QStringLiteral("Ирина"), Today() - 2},
                {QStringLiteral("Ирина"), Today() - 3},
                {QStringLiteral("   "), Today()},
                {QStringLiteral(" Ирина "), Today()}}));
    Click("Zakrit_Kassa");

    EXPECT_EQ(title, QStringLiteral("Закрытие Кассы"));
    EXPECT_EQ(proposed, Today() - 1); // the last closing's day + 1
    EXPECT_EQ(Messages(),
              (QStringList{QStringLiteral("Вы уверены, что хотите закрыть кассовый день?"),
                           QStringLiteral("На эту кассовую дату уже оформлено закрытие дня."),
                           QStringLiteral("Неверная кассовая дата так, как она не может быть меньше имеющих."),
                           QStringLiteral("Не введён работник закрывающий кассу.")}));
    EXPECT_EQ(focus, (QStringList{"date", "date", "name"}));
    ASSERT_EQ(st().History.ClosingList.size(), 2u);
    EXPECT_EQ(st().History.ClosingList.back()->Zakril, QStringLiteral("Ирина"));
    EXPECT_EQ(st().History.ClosingList.back()->KasDen, Today());
}

// Enter presses OK unless the on-screen keyboard is in use; Escape cancels.
TEST_F(CashDeskClosingTest, ClosingDialogKeys)
{
    struct Case {
        bool touch;
        Qt::Key key;
        int result;
    };
    const Case cases[] = {
        {false, Qt::Key_Return, QDialog::Accepted},
        {true, Qt::Key_Return, -1},
        {false, Qt::Key_Escape, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        Start();
        records::Settings settings = st().Settings;
        settings.CheckBox_IspSensor = c.touch;
        settings.CheckBox_EkranKL = c.touch;
        cashdesk::ClosingForm form(page()->desk(), Today());
        ClosingDialog d(window.get(), form, settings, window->dialogs());
        d.setResult(-1);
        d.Edit1()->setText(QStringLiteral("Ирина"));
        QTest::keyClick(&d, c.key);
        EXPECT_EQ(d.result(), c.result) << c.touch << ' ' << int(c.key);
        EXPECT_EQ(form.confirmed(), c.result == QDialog::Accepted);
    }
}

// The cash desk button in engine mode: the question, the dialog, the
// closing on disk, the totals 0, the status bar, and the closing report
// with the summary, the games band and the staff band.
TEST_F(CashDeskClosingTest, CloseFromTheButtonWithTheEngineReport)
{
    FewOrders();
    Start();
    Then(Close({{QStringLiteral("Ирина"), Today()}}));
    Click("Zakrit_Kassa");

    EXPECT_EQ(proposed, Today());
    EXPECT_DOUBLE_EQ(st().History.KassaSumma, 0);
    EXPECT_DOUBLE_EQ(st().History.KassaNalich, 0);
    EXPECT_EQ(Status1(), QStringLiteral("Закрытие Кассы"));
    const records::History disk = OnDisk();
    ASSERT_EQ(disk.ClosingList.size(), 1u);
    const records::AListZDen& z = *disk.ClosingList[0];
    EXPECT_EQ(z.Zakril, QStringLiteral("Ирина"));
    EXPECT_DOUBLE_EQ(z.SummaZkr, 800);
    EXPECT_DOUBLE_EQ(z.Nalich, 600);
    EXPECT_DOUBLE_EQ(disk.KassaSumma, 0);

    ASSERT_EQ(previews, 1);
    const QString pdf = previewTexts[0];
    for (const QString& part :
         {QStringLiteral("Клуб Орбита"), QStringLiteral("Системный балансовый отчёт"),
          QStringLiteral("Кассовый день ") + DateOfDay(Today()).toString(QStringLiteral("dd.MM.yyyy")),
          QStringLiteral("Закрыл кассу: Ирина"), QStringLiteral("В кассе: ") + money::FormatMoney(800),
          QStringLiteral("Наличные: ") + money::FormatMoney(600),
          QStringLiteral("Безналичные: ") + money::FormatMoney(200)})
        EXPECT_TRUE(pdf.contains(part)) << part.toStdString() << "\n" << pdf.toStdString();
    // Games band: one row per game, the largest quantity first.
    const QRegularExpression games(QStringLiteral("Гонки VR\\s+2\\s+%1\\s*\\n\\s*Космос\\s+1\\s+%2")
                                       .arg(QRegularExpression::escape(money::FormatMoney(600)),
                                            QRegularExpression::escape(money::FormatMoney(200))));
    EXPECT_TRUE(games.match(pdf).hasMatch()) << pdf.toStdString();
    // Staff band: one row per staff member with the orders, guests and sum.
    const QRegularExpression staff(QStringLiteral("Анна\\s+2\\s+2\\s+%1\\s*\\n\\s*Борис\\s+1\\s+1\\s+%2")
                                       .arg(QRegularExpression::escape(money::FormatMoney(500)),
                                            QRegularExpression::escape(money::FormatMoney(300))));
    EXPECT_TRUE(staff.match(pdf).hasMatch()) << pdf.toStdString();
}

// The Home menu's closing item: the same closing from the welcome page.
TEST_F(CashDeskClosingTest, HomeMenuClosing)
{
    FewOrders();
    Start(QString(), false);
    ASSERT_EQ(window->WorkMode(), int(app::kModeWelcome));
    menuChoice = 2;
    answers = {false};
    window->HomeKey();
    EXPECT_TRUE(st().History.ClosingList.empty()); // No to question 497
    EXPECT_TRUE(dialogsSeen.isEmpty());

    Then(Close({{QStringLiteral("Ирина"), Today()}}));
    window->HomeKey();
    EXPECT_EQ(dialogsSeen, QStringList{QStringLiteral("AForm13")});
    ASSERT_EQ(OnDisk().ClosingList.size(), 1u);
    EXPECT_DOUBLE_EQ(st().History.KassaSumma, 0);
    EXPECT_FALSE(SwitchingOff());
}

// The switch-off from the Home menu: with Check_DelatZKpriViklPC the day is
// closed first (no password, no question), and only a closing that
// happened lets the station go off.
TEST_F(CashDeskClosingTest, SwitchOffClosesTheDayFirst)
{
    struct Case {
        const char* name;
        bool closeAtSwitchOff;
        int reportMode; // RadioBox_ZK: 0 spreadsheet, 1 engine
        bool emptyTill; // nothing sold and closing an empty till refused
        bool confirm;   // the dialog confirmed (else cancelled)
        bool switchedOff;
        const char* message;
    };
    const Case cases[] = {
        {"option off", false, 1, false, true, true, nullptr},
        {"engine mode", true, 1, false, true, true, nullptr},
        {"spreadsheet mode", true, 0, false, true, true, nullptr},
        {"dialog cancelled", true, 1, false, false, false, nullptr},
        {"empty till refused", true, 1, true, true, false, "Извините, но касса пуста."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        QDir(SheetFolder()).removeRecursively();
        history = records::History();
        if (!c.emptyTill)
            FewOrders();
        s.Check_DelatZKpriViklPC = c.closeAtSwitchOff;
        s.RadioBox_ZK = uint8_t(c.reportMode);
        s.CheckBox_ZaprZakPustKas = 1;
        s.CheckBox_ParolZakDen = 1;
        s.Password_ParolZakDen = QStringLiteral("1234");
        Start(folder.path(), false);
        previews = 0;
        opened.clear();
        dialogsSeen.clear();
        powerOffs = 0;
        Then(c.confirm ? Close({{QStringLiteral("Ирина"), Today()}}) : Cancel());
        menuChoice = 5;
        window->HomeKey();

        const bool closed = c.closeAtSwitchOff && c.confirm && !c.emptyTill;
        EXPECT_EQ(SwitchingOff(), c.switchedOff);
        EXPECT_EQ(OnDisk(folder.path()).ClosingList.size(), closed ? 1u : 0u);
        EXPECT_EQ(dialogsSeen,
                  c.closeAtSwitchOff && !c.emptyTill ? QStringList{QStringLiteral("AForm13")} : QStringList());
        EXPECT_EQ(Messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        // At switch-off the engine's report is not shown; the spreadsheet is
        // made.
        EXPECT_EQ(previews, 0);
        EXPECT_EQ(opened.size(), closed && c.reportMode == 0 ? 1 : 0);
        if (closed && c.reportMode == 0) {
            EXPECT_TRUE(QFileInfo(opened[0]).isFile());
            EXPECT_TRUE(opened[0].startsWith(SheetFolder()));
        }
        if (SwitchingOff()) {
            // The switch-off timer's first run asks for the power-off.
            QTimer* t = window->Timer(QStringLiteral("Timer_ViklPC"));
            t->start(1);
            QTest::qWaitFor([this] { return powerOffs > 0; }, 2000);
            t->stop();
        }
        EXPECT_EQ(powerOffs, c.switchedOff ? 1 : 0);
    }
}

// Spreadsheet mode: the sheet is saved under the documents folder and
// opened with the desktop's program; without one the path is said.
TEST_F(CashDeskClosingTest, SpreadsheetOpenedOrItsPathSaid)
{
    for (const bool handler : {true, false}) {
        SCOPED_TRACE(handler);
        QTemporaryDir folder;
        QDir(SheetFolder()).removeRecursively();
        history = records::History();
        FewOrders();
        s.RadioBox_ZK = 0;
        Start(folder.path());
        desktopHandler = handler;
        opened.clear();
        Then(Close({{QStringLiteral("Ирина"), Today()}}));
        Click("Zakrit_Kassa");
        const QString file = QDir(SheetFolder()).filePath(cashdesk::ClosingSheetFileName(Today(), false));
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        EXPECT_EQ(opened, QStringList{file});
        const QStringList m = Messages();
        ASSERT_FALSE(m.isEmpty());
        EXPECT_EQ(m.last().contains(QDir::toNativeSeparators(file)), !handler) << m.last().toStdString();
        EXPECT_EQ(previews, 0);
    }
}

// Showing an old closing by its cash day: the report of that closing again,
// nothing recorded; a day without a closing gives text 513.
TEST_F(CashDeskClosingTest, ShowOldClosing)
{
    FewOrders();
    Start();
    Then(Close({{QStringLiteral("Ирина"), Today()}}));
    Click("Zakrit_Kassa");
    ASSERT_EQ(previews, 1);
    boxes.clear();

    page()->DateEdit_PokZD()->setDate(DateOfDay(Today()));
    window->findChild<QToolButton*>(QStringLiteral("Button_PokZD"))->click();
    ASSERT_EQ(previews, 2);
    EXPECT_TRUE(previewTexts[1].contains(QStringLiteral("Закрыл кассу: Ирина")));
    EXPECT_TRUE(previewTexts[1].contains(QStringLiteral("Гонки VR")));
    EXPECT_EQ(OnDisk().ClosingList.size(), 1u);

    page()->DateEdit_PokZD()->setDate(DateOfDay(Today() - 1));
    window->findChild<QToolButton*>(QStringLiteral("Button_PokZD"))->click();
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Нет такой кассовой даты в списке закрытых дней.")});

    // The administrator page's button of the same name, with its own date.
    auto* settingsShow = window->SettingsTabs()->findChild<QPushButton*>(QStringLiteral("Button_PokZD"));
    auto* settingsDate = window->SettingsTabs()->findChild<QDateEdit*>(QStringLiteral("DateEdit_PokZD"));
    ASSERT_NE(settingsShow, nullptr);
    ASSERT_NE(settingsDate, nullptr);
    settingsDate->setDate(DateOfDay(Today()));
    EXPECT_TRUE(settingsShow->isEnabled());
    settingsShow->click();
    EXPECT_EQ(previews, 3);
}

// The closing's history write fails on a full disk: the operator is told
// why, nothing is recorded and the till keeps its totals.
TEST_F(CashDeskClosingTest, FullDiskKeepsTheTill)
{
    kirvo::test::SmallDisk disk;
    FewOrders();
    Start(disk.path());
    disk.Fill();
    Then(Close({{QStringLiteral("Ирина"), Today()}}));
    Click("Zakrit_Kassa");
    const QStringList m = Messages();
    ASSERT_EQ(m.size(), 2) << m.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m[1].startsWith(QStringLiteral("Ошибка сохранения данных."))) << m[1].toStdString();
    EXPECT_TRUE(m[1].contains(QStringLiteral("Istr.k17"))) << m[1].toStdString();
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(st().History.ClosingList.empty());
    EXPECT_DOUBLE_EQ(st().History.KassaSumma, 800);
    EXPECT_DOUBLE_EQ(st().History.KassaNalich, 600);
    disk.Free();
    EXPECT_TRUE(OnDisk(disk.path()).ClosingList.empty());
    EXPECT_EQ(OnDisk(disk.path()).OrderHistory.size(), 3u);
}

// Printer output (Print_Y): the engine's report and the spreadsheet go to
// the report printer; a queue that does not exist ends in the preview with
// the reason, showing the same closing.
TEST_F(CashDeskClosingTest, ClosingReportOnThePrinter)
{
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        QTemporaryDir folder;
        history = records::History();
        FewOrders();
        s.Print_N = 0;
        s.RadioBox_ZK = uint8_t(mode);
        Start(folder.path());
        previews = 0;
        previewTexts.clear();
        opened.clear();
        Then(Close({{QStringLiteral("Ирина"), Today()}}));
        Click("Zakrit_Kassa");
        ASSERT_EQ(previews, 1);
        EXPECT_FALSE(previewError.isEmpty());
        EXPECT_TRUE(previewTexts[0].contains(QStringLiteral("Системный балансовый отчёт")));
        EXPECT_TRUE(previewTexts[0].contains(QStringLiteral("Ирина")));
        EXPECT_TRUE(opened.isEmpty());
        if (mode == 0) // the sheet is saved as well
            EXPECT_TRUE(
                QFileInfo::exists(QDir(SheetFolder()).filePath(cashdesk::ClosingSheetFileName(Today(), false))));
    }
}

// The printed closing sheet is the saved one: its staff table follows
// staff identification, not the bare staff list.
TEST_F(CashDeskClosingTest, PrintedSheetIsTheSavedSheet)
{
    const char script[] = "import sys, openpyxl\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                          "print(any(c.value == sys.argv[2] for row in ws.iter_rows() for c in row))\n";
    for (const uint8_t identification : {1, 0}) {
        SCOPED_TRACE(int(identification));
        QTemporaryDir folder;
        QDir(SheetFolder()).removeRecursively();
        history = records::History();
        FewOrders();
        s.Print_N = 0;
        s.RadioBox_ZK = 0;
        s.Panel_IspDanAdm = identification;
        Start(folder.path());
        previews = 0;
        previewTexts.clear();
        Then(Close({{QStringLiteral("Ирина"), Today()}}));
        Click("Zakrit_Kassa");
        ASSERT_EQ(previews, 1);
        const QString staffTitle = QStringLiteral("Заказы по работникам");
        EXPECT_EQ(previewTexts[0].contains(staffTitle), identification == 1) << previewTexts[0].toStdString();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromLatin1(script),
                 QDir(SheetFolder()).filePath(cashdesk::ClosingSheetFileName(Today(), false)), staffTitle});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                  identification == 1 ? QStringLiteral("True") : QStringLiteral("False"));
    }
}

// The order numbering restarts from 1 at the next start: the settings
// file is written by the closing.
TEST_F(CashDeskClosingTest, NumberingRestartsAfterTheClosing)
{
    FewOrders();
    s.Check_NNomChetaZK = 1;
    s.CheckBox_NNomChetaB = 1;
    s.SpinEdit_NNomCheta = 500;
    Start();
    Then(Close({{QStringLiteral("Ирина"), Today()}}));
    Click("Zakrit_Kassa");
    ASSERT_EQ(st().History.ClosingList.size(), 1u);
    Restart();
    EXPECT_EQ(st().Settings.SpinEdit_NNomCheta, 1);
    EXPECT_EQ(st().Settings.SpinEdit_NomCheta, 1);
    EXPECT_EQ(st().History.ClosingList.size(), 1u);
    EXPECT_DOUBLE_EQ(st().History.KassaSumma, 0);
}
