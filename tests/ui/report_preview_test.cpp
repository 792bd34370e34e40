// The report preview and the template designer.
#include "app/gameslist.h"
#include "app/settingsapply.h"
#include "app/station.h"
#include "i18n/texts.h"
#include "records/actionlog.h"
#include "records/games.h"
#include "records/settings.h"
#include "report/reportoutput.h"
#include "report/reporttemplate.h"
#include "report/test_printer.h"
#include "ui/report/reportdesigner.h"
#include "ui/report/reportpreview.h"
#include "ui/report/reportprinter.h"
#include "ui/settings/settingspages.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::report;
using namespace kirvo::app;
using namespace kirvo::ui;

namespace {

records::GameCatalogue Games(int n)
{
    records::GameCatalogue games;
    for (int i = 0; i < n; ++i) {
        records::AListIgri g;
        g.Name = QString("Игра %1").arg(i + 1);
        g.KolZap = i;
        g.CenaIgri = 100 + i;
        games.append(g);
    }
    return games;
}

// Saves a picture of a window when KIRVO_SCREENSHOTS names a folder.
void Screenshot(QWidget& w, const char* name)
{
    const QString folder = qEnvironmentVariable("KIRVO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        w.grab().save(QDir(folder).filePath(QLatin1String(name)));
    }
}

// A process keeps the print server it first talks to, so the test printers
// are set up before any test of this program prints or lists printers.
struct PrintersFirst : ::testing::Environment {
    void SetUp() override { kirvo::test::CupsTestPrinters(); }
};
[[maybe_unused]] ::testing::Environment* const printersFirst = ::testing::AddGlobalTestEnvironment(new PrintersFirst);

// Answers the modal dialogs that open while it lives: a print dialog is
// put on `printer` (when given) and accepted or cancelled; a message box is
// noted and closed.
class DialogAnswerer {
public:
    DialogAnswerer(bool accept, const QString& printer = QString())
        : accept_(accept)
        , printer_(printer)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(50);
    }
    QStringList messages;
    QStringList printDialogPrinters; // the printers each print dialog offered
    QString error;

private:
    void answer()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            messages << box->text();
            box->accept();
        } else if (auto* dialog = qobject_cast<QPrintDialog*>(w)) {
            QComboBox* list = nullptr;
            for (QComboBox* c : dialog->findChildren<QComboBox*>())
                if (c->findText(qEnvironmentVariable("KIRVO_TEST_PRINTER")) >= 0)
                    list = c;
            QStringList names;
            if (list)
                for (int i = 0; i < list->count(); ++i)
                    names << list->itemText(i);
            printDialogPrinters << names.join(", ");
            if (!printer_.isEmpty()) {
                if (!list || list->findText(printer_) < 0)
                    error = QStringLiteral("the print dialog does not offer ") + printer_;
                else
                    list->setCurrentIndex(list->findText(printer_));
            }
            if (accept_)
                dialog->accept();
            else
                dialog->reject();
        }
    }
    bool accept_;
    QString printer_;
    QTimer timer_;
};

class ReportWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentTextTable(BuiltInTable(0));
        InstallReportWindows();
    }
};

} // namespace

// The program's report windows also give the reports the font the
// settings choose from the installed families.
TEST_F(ReportWindows, ReportsGetTheChosenFont)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_GT(families.size(), 1) << "fewer than two fonts installed";
    records::Settings s;
    s.FontComboBox_ShriftOtch = 1;
    Report r;
    SetCommonReportVariables(r, s, 0, 0);
    EXPECT_EQ(r.variable("srrrr"), families.at(1));
}

TEST_F(ReportWindows, PreviewShowsTheFirstPageBeforeALongReportIsDone)
{
    records::GameCatalogue games = Games(3000);
    Report r;
    GamesListDataSet data(games);
    PrepareGamesListReport(r, data, records::Settings{}, 45000);
    ReportPreview preview(r);
    preview.show();
    QApplication::processEvents();
    EXPECT_GE(preview.pageCount(), 1);
    EXPECT_FALSE(preview.layoutDone());
    auto* view = preview.findChild<QLabel*>("PageView");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->pixmap().isNull());
    // "By width" fills the page area.
    EXPECT_GT(view->pixmap().width(), preview.width() / 2);
    Screenshot(preview, "report_preview.png");

    ASSERT_TRUE(preview.finishLayout());
    EXPECT_TRUE(preview.layoutDone());
    const int pages = preview.pageCount();
    EXPECT_GT(pages, 50);
    preview.showPage(pages + 10);
    EXPECT_EQ(preview.currentPage(), pages - 1);
    preview.showPage(-3);
    EXPECT_EQ(preview.currentPage(), 0);

    preview.setZoom(2.0);
    const int wide = view->pixmap().width();
    preview.setZoom(1.0);
    EXPECT_NEAR(view->pixmap().width() * 2.0, wide, 2);

    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(preview.savePdf(dir.filePath("list.pdf"), &error)) << error.toStdString();
    EXPECT_GT(QFile(dir.filePath("list.pdf")).size(), 1000);
}

TEST_F(ReportWindows, ChartPageIsDrawnWithQtCharts)
{
    Report r;
    ASSERT_TRUE(LoadBuiltInReport("frxReport1", r));
    TableDataSet rows({"Naim", "Kol", "Cena"});
    rows.addRow({"01.03.2024 (Пт)", "3", "450.00"});
    rows.addRow({"03.03.2024 (Вс)", "5", "1200.00"});
    r.setDataSet("frxUserDataSet_Diagr", &rows);
    r.setVariable("diagram", "Диаграмма");
    ReportPreview preview(r);
    preview.finishLayout();
    ASSERT_EQ(preview.pageCount(), 2);
    preview.showPage(1);
    preview.setZoom(1.0);
    const QImage page = preview.findChild<QLabel*>("PageView")->pixmap().toImage();
    // Something besides white paper is drawn in the chart's area.
    int inked = 0;
    for (int y = page.height() / 4; y < page.height() / 2; y += 3)
        for (int x = 0; x < page.width(); x += 3)
            inked += page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 200);
    Screenshot(preview, "report_chart.png");
}

TEST_F(ReportWindows, DesignerShowsTheErrorOfABrokenTemplateAndSavesAGoodOne)
{
    QTemporaryDir data;
    Report receipt;
    ASSERT_TRUE(LoadBuiltInReport("frxReport_Chek", receipt));
    receipt.setVariable("Name_Zavd", "Клуб");
    ReportDesigner designer(receipt, "", data.path(), "frxReport_Chek");
    designer.show();
    EXPECT_TRUE(designer.checkNow()) << designer.status().toStdString();
    EXPECT_FALSE(designer.previewImage().isNull());
    const QString good = designer.templateText();

    QString broken = good;
    broken.replace("<band type=\"header\"", "<band type=\"heading\"");
    designer.setTemplateText(broken);
    EXPECT_FALSE(designer.checkNow());
    EXPECT_TRUE(designer.status().contains("band type must be")) << designer.status().toStdString();
    EXPECT_TRUE(designer.status().startsWith("line ")) << designer.status().toStdString();
    QString error;
    EXPECT_FALSE(designer.saveTo(data.filePath("chek.xml"), &error));
    EXPECT_FALSE(QFile::exists(data.filePath("chek.xml")));
    Screenshot(designer, "report_designer_error.png");

    QString changed = good;
    changed.replace("Сумма  [summa3]", "Итого  [summa3]");
    designer.setTemplateText(changed);
    ASSERT_TRUE(designer.saveTo(data.filePath("chek.xml"), &error)) << error.toStdString();
    EXPECT_EQ(designer.savedSetting(), "chek.xml"); // in the data folder: the bare name
    Report loaded;
    ASSERT_TRUE(LoadReportWithSetting(designer.savedSetting(), data.path(), "frxReport_Chek", loaded));
    EXPECT_TRUE(loaded.findObject("Memo16") != nullptr);

    // A designer opened on that setting starts with the file's text.
    ReportDesigner again(receipt, "chek.xml", data.path(), "frxReport_Chek");
    EXPECT_TRUE(again.templateText().contains("Итого  [summa3]"));
}

// "Печать" in the preview goes through the print dialog to a real CUPS
// queue: the games list, A4 across, comes out whole on every sheet whatever
// paper the dialog shows; a queue that refuses the job is reported with the
// queue's reason.
TEST_F(ReportWindows, PrintFromThePreviewKeepsThePagesAcrossAndReportsARefusingQueue)
{
    using namespace kirvo::test;
    const TestPrinters& printers = CupsTestPrinters();
    ASSERT_TRUE(printers.error.isEmpty()) << printers.error.toStdString();
    records::GameCatalogue games = Games(70);
    Report r;
    GamesListDataSet data(games);
    PrepareGamesListReport(r, data, records::Settings{}, 45000);
    ReportPreview preview(r);
    ASSERT_TRUE(preview.finishLayout());
    const int pages = preview.pageCount();
    ASSERT_GE(pages, 2);
    ASSERT_GT(preview.prepared().pages[0].size.width(), preview.prepared().pages[0].size.height());
    EXPECT_TRUE(preview.notice().isEmpty());

    {
        DialogAnswerer answer(true, printers.queue);
        preview.printWithDialog();
        ASSERT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
        EXPECT_TRUE(answer.messages.isEmpty()) << answer.messages.join("; ").toStdString();
    }
    ASSERT_GT(preview.lastJob(), 0);
    const QString file = WaitForJobPdf(printers.out, preview.lastJob());
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(PdfPageSizes(file).size(), pages);
    for (int page = 1; page <= pages; ++page)
        EXPECT_GT(InkReach(file, page).first, 0.85) << "page " << page << " is cut";

    {
        DialogAnswerer answer(true, printers.refusing);
        preview.printWithDialog();
        ASSERT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
        ASSERT_EQ(answer.messages.size(), 1);
        EXPECT_TRUE(answer.messages[0].contains("not accepting jobs")) << answer.messages[0].toStdString();
    }
    EXPECT_EQ(preview.lastJob(), 0);
    EXPECT_TRUE(preview.notice().contains("not accepting jobs")) << preview.notice().toStdString();

    // Cancelled: nothing is printed and nothing is said.
    DialogAnswerer cancel(false);
    preview.printWithDialog();
    EXPECT_TRUE(cancel.messages.isEmpty());

    // The preview that stands in for a failed print says why.
    ReportPreview fallback(r, nullptr, "the queue is not accepting jobs");
    EXPECT_EQ(fallback.notice(), "Не напечатано: the queue is not accepting jobs");
}

// Choosing the report or receipt printer: the dialog's printer when
// confirmed; the name given (cut to the setting's 250 characters), or the
// default printer for none, when cancelled.
TEST_F(ReportWindows, ChoosePrinterStoresTheChoiceOrKeepsTheGivenName)
{
    using namespace kirvo::test;
    const TestPrinters& printers = CupsTestPrinters();
    ASSERT_TRUE(printers.error.isEmpty()) << printers.error.toStdString();
    const QString longName = QString(300, QChar('P'));
    struct Case {
        QString given;
        bool accept;
        QString pick;
        QString result;
    } cases[] = {
        {printers.queue, true, printers.refusing, printers.refusing},
        {printers.refusing, true, QString(), printers.refusing}, // opens on the named printer
        {QStringLiteral("Gone"), false, QString(), QStringLiteral("Gone")},
        {longName, false, QString(), longName.left(250)},
        {QString(), false, QString(), printers.queue}, // the default printer of the test server
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.left(40).toStdString());
        DialogAnswerer answer(c.accept, c.pick);
        EXPECT_EQ(ChoosePrinter(c.given, nullptr), c.result);
        EXPECT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
        EXPECT_EQ(answer.printDialogPrinters.size(), 1);
    }
    // The same rule without a dialog.
    EXPECT_EQ(ChosenPrinterSetting("A", true, "B", "D"), "B");
    EXPECT_EQ(ChosenPrinterSetting("A", false, "B", "D"), "A");
    EXPECT_EQ(ChosenPrinterSetting("", false, "B", "D"), "D");
    EXPECT_EQ(ChosenPrinterSetting("", true, longName, "D"), longName.left(250));
}

// The station program loads the template files its settings name when it
// starts and when the settings are applied: a file that exists but does not
// read is named with its error, the setting cleared, the built-in layout
// used.
TEST(ReportTemplatesOfTheStation, AFileThatDoesNotReadIsClearedAtStartAndOnApply)
{
    QTemporaryDir dir;
    ResetTextState();
    QStringList boxes;
    SetMessageBoxRunner([&](QMessageBox& box) {
        boxes << box.text();
        return int(QMessageBox::Ok);
    });
    QFile bad(dir.filePath("chek.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<report><page><band type=\"title\"><text x=\"-\"/></band></page></report>");
    bad.close();
    QFile good(dir.filePath("good.xml"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(BuiltInReportTemplate("frxReport_Chek"));
    good.close();

    records::Settings stored;
    stored.Check_IspFonMuzk = 0;
    stored.EditF_Chek = "chek.xml";
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    ASSERT_TRUE(records::SaveSettings(stored, env, false, false));

    {
        auto owned = std::make_unique<MainWindow>();
        MainWindow& window = *owned;
        StartOptions o;
        o.dataFolder = dir.path();
        o.yazikPath = "/nonexistent/yazik.txt";
        o.interactive = false;
        ASSERT_TRUE(window.Start(o));
        EXPECT_EQ(window.station().Settings.EditF_Chek, QString());
        EXPECT_EQ(TemplateFileInUse("frxReport_Chek"), QString());
        ASSERT_EQ(boxes.filter("chek.xml").size(), 1) << boxes.join("\n").toStdString();
        EXPECT_TRUE(boxes.filter("chek.xml")[0].contains("line 1, column")) << boxes.join("\n").toStdString();

        // Applying: the good file is taken and in use; the bad one again
        // cleared with the message.
        records::Settings& s = window.station().Settings;
        s.Edit_Name_Zavd = "Клуб Север";
        s.Edit_Adr_Zavd = "ул. Ленина, 1";
        records::Settings page = s;
        page.EditF_Chek = "good.xml";
        boxes.clear();
        app::ApplySettingsPage(s, page, s.CheckBox_VestiLog != 0, window.settingsPages()->Env());
        EXPECT_EQ(s.EditF_Chek, "good.xml");
        EXPECT_EQ(TemplateFileInUse("frxReport_Chek"), good.fileName());
        EXPECT_TRUE(boxes.filter("good.xml").isEmpty());
        page = s;
        page.EditF_Chek = "chek.xml";
        app::ApplySettingsPage(s, page, s.CheckBox_VestiLog != 0, window.settingsPages()->Env());
        EXPECT_EQ(s.EditF_Chek, QString());
        EXPECT_EQ(TemplateFileInUse("frxReport_Chek"), QString());
        EXPECT_EQ(boxes.filter("chek.xml").size(), 1) << boxes.join("\n").toStdString();
    }
    SetMessageBoxRunner({});
    records::SetActionLogConfig({});
    ResetTextState();
}

// "Дизайнер Чека" on the receipt settings page: the designer previews a
// sample order (the receipt's variables and two order lines), so its check
// warns only about names that exist nowhere; it fits a 1280 x 800 station
// and asks before closing with unsaved edits.
TEST(ReceiptDesignerFromTheSettings, PreviewsASampleOrderWarnsOnlyOfUnknownNamesFitsAndAsksBeforeClosing)
{
    QTemporaryDir dir;
    ResetTextState();
    SetCurrentTextTable(BuiltInTable(0));
    app::Station station;
    station.DataFolder = dir.path();
    station.Settings.Edit_Name_Zavd = "Клуб Север";
    station.Settings.CheckBox_IspSposOpl = 1;
    station.Settings.CheckBox_PoslNadpB = 1;
    station.Settings.Edit_PoslNadp = "Приходите ещё";
    RecordingDialogs dialogs;
    station.dialogs = &dialogs;
    QTabWidget tabs;
    for (const char* name : {"TabSheet_NOsn", "TabSheet_NKlient", "TabSheet_NChek", "TabSheet_Igri", "TabSheet_NDK",
                             "TabSheet_NAdm", "TabSheet_NBD"}) {
        auto* w = new QWidget;
        w->setObjectName(name);
        tabs.addTab(w, name);
    }
    SettingsPages pages(&tabs, station);
    pages.Env().updateLogConfig = [](const records::Settings&) {};

    QStringList asked;
    int answer = QMessageBox::Cancel;
    SetMessageBoxRunner([&](QMessageBox& box) {
        asked << box.text();
        return answer;
    });
    QString status, statusWithUnknown, text;
    bool previewDrawn = false, openAfterCancel = false, closedAfterDiscard = false;
    QSize size, screen, minimum;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<ReportDesigner*>(QApplication::activeModalWidget());
        if (!d)
            return;
        poll.stop();
        status = d->status();
        text = d->previewText();
        previewDrawn = !d->previewImage().isNull();
        size = d->frameGeometry().size();
        screen = d->screen()->availableGeometry().size();
        minimum = d->minimumSizeHint();
        QString edited = d->templateText();
        edited.replace("Сумма  [summa3]", "Сумма  [summa3] [Skidka_Itogo]");
        d->setTemplateText(edited);
        d->checkNow();
        statusWithUnknown = d->status();
        answer = QMessageBox::Cancel;
        d->reject();
        openAfterCancel = d->isVisible();
        answer = QMessageBox::Discard;
        d->reject();
        closedAfterDiscard = !d->isVisible();
    });
    poll.start(20);
    auto* button = tabs.findChild<QPushButton*>("Button_Disin_Chek");
    ASSERT_NE(button, nullptr);
    button->click();
    SetMessageBoxRunner({});

    EXPECT_EQ(status, "Шаблон без ошибок.");
    EXPECT_TRUE(previewDrawn);
    for (const char* shown : {"Клуб Север", "Гонки VR", "Квест", "300.00", "Наличные  400.00", "Сдача  50.00",
                              "Дисконтная карта:  000123", "Приходите ещё"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    const QStringList notes = statusWithUnknown.split('\n').mid(1);
    ASSERT_EQ(notes.size(), 1) << statusWithUnknown.toStdString();
    EXPECT_TRUE(notes[0].contains("\"Skidka_Itogo\" is not set")) << notes[0].toStdString();

    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_TRUE(closedAfterDiscard);
    EXPECT_TRUE(dir.isValid());
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.xml"}).isEmpty()); // nothing saved
    // Within the screen it opens on, and small enough for 1280 x 800.
    EXPECT_LE(size.width(), screen.width());
    EXPECT_LE(size.height(), screen.height());
    EXPECT_LE(minimum.width(), 1240);
    EXPECT_LE(minimum.height(), 740);
    ResetTextState();
}
