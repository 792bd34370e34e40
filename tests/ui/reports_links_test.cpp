// The report link bars of the cash desk page and the card holder's report
// on a station with a small fixed history: each link asks for its period
// in AForm9 (answered by the test), builds its report and opens the
// preview, read back from the laid-out PDF; printing goes to the private
// CUPS queue and is read back with pdftotext; an empty period and a
// cancelled dialog show nothing; the card and log links follow the
// settings.
#include "ui/reports/perioddialog.h"
#include "ui/reports/reportlinks.h"

#include "ui/cards/cardtab.h"
#include "ui/input/pads.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include "i18n/texts.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/history.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/render/reportrender.h"
#include "report/reportoutput.h"
#include "report/test_printer.h"
#include "ui/childprocess.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>

#include <deque>
#include <memory>

#include "testutil.h"

#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;
using cashdesk::CashReportKind;

namespace {

// Turns a calendar date and time into the day-number form that the history's payment times use, so
// the sales below fall on known days and hours of March 2026.
double At(int y, int m, int d, int hh = 0, int mm = 0)
{
    return ToDayNumber(QDateTime(QDate(y, m, d), QTime(hh, mm)));
}

// The text of a PDF file; a missing pdftotext fails the test.
QString PdfText(const QString& path)
{
    // EXPECT_FALSE does not stop the test, so a missing program still fails it; the call then goes
    // on and returns an empty text.
    EXPECT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext (poppler-utils) is not installed";
    QProcess p;
    // "-layout" keeps the report's columns on one line, "-enc UTF-8" keeps the Cyrillic text
    // readable by QString::fromUtf8, and "-" sends the text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // The 30-second wait is an upper bound; whatever the process wrote by then is read.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One preview request seen by the test's previewer, filled in the order the reports ask for
// previews.
struct Shown {
    QString name; // the report's name ("Zakr")
    QString text; // its pages as pdftotext reads them
    int pages = 0;
    bool chart = false;
};

// How the test answers the period dialog.
struct Answer {
    QString from, fromTime, to, toTime;
    // The index passed to RadioBox_TD, so 1 and 5 pick different groupings of the same report.
    int grouping = 0; // a radio button to click, 0: none
    bool cashDays = false;
    bool cancel = false;
};

class ReportLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetTextState();
        // Every message box is recorded and answered Ok, so a test can require that no message
        // appeared.
        SetMessageBoxRunner([this](QMessageBox& box) {
            boxes << box.text();
            return int(QMessageBox::Ok);
        });
        SetSoundPlayer([](SystemSound) {});
        // Each dialog's object name is noted; only a period dialog with a queued answer is
        // answered, and any other dialog is rejected. Answers are taken from the front, one per
        // dialog.
        SetPadRunner([this](QDialog& d) {
            dialogsSeen << d.objectName();
            auto* w = qobject_cast<PeriodDialogWindow*>(&d);
            if (!w || answers.empty())
                return int(QDialog::Rejected);
            const Answer a = answers.front();
            answers.pop_front();
            // Three letters record which controls the dialog offered: G for the grouping radio
            // buttons, C for the cash-days box, A for "show all"; a hidden control gives '-'. For
            // example, "G-A" means groupings and "show all" but no cash days. isVisibleTo works
            // before the dialog is ever shown.
            modes << QStringLiteral("%1%2%3")
                         .arg(w->RadioBox_TD(1)->isVisibleTo(w) ? "G" : "-")
                         .arg(w->CheckBox_TD4()->isVisibleTo(w) ? "C" : "-")
                         .arg(w->CheckBox_PokVseComp()->isVisibleTo(w) ? "A" : "-");
            if (a.cancel) {
                // The dialog's own cancel button is clicked so its cancel path runs, not just a
                // rejected return value.
                w->Button_Cansel()->click();
                return int(QDialog::Rejected);
            }
            w->DateEdit_S()->setText(a.from);
            w->TimeEdit_S()->setText(a.fromTime);
            w->DateEdit_PO()->setText(a.to);
            w->TimeEdit_PO()->setText(a.toTime);
            if (a.grouping)
                w->RadioBox_TD(a.grouping)->click();
            if (a.cashDays)
                w->CheckBox_TD4()->click();
            w->Button_OK()->click();
            // Returns what the OK click left as the dialog's result instead of assuming Accepted.
            return w->result();
        });
        // Replaces the preview window: notes whether the template holds any chart object, lays the
        // report out, exports it to PDF and reads the text back.
        report::SetReportPreviewer([this](report::Report& r, const QString& printError) {
            Shown s;
            s.name = r.title;
            previewError = printError;
            for (const report::ReportPage& p : r.pages)
                for (const auto& band : p.bands)
                    for (const auto& o : band.objects)
                        s.chart = s.chart || o.kind == report::ObjectKind::Chart;
            report::PreparedReport prepared;
            QString why;
            EXPECT_TRUE(report::PrepareReport(r, &prepared, &why)) << why.toStdString();
            // Numbering the file by the count of earlier previews gives each preview in one test
            // its own PDF.
            const QString pdf = dir.filePath(QStringLiteral("preview-%1.pdf").arg(shown.size()));
            EXPECT_TRUE(report::ExportPdf(prepared, pdf, &why)) << why.toStdString();
            s.pages = int(prepared.pages.size());
            s.text = PdfText(pdf);
            shown.push_back(s);
        });

        s.Check_IspFonMuzk = 0;
        s.CheckBox_IstorZakz = 1;
        s.SpinEdit_IstorZakz = 100000;
        // With this option on, the links ask for their period; the test that sets it to 0 shows no
        // dialog opening.
        s.CheckBox_DiapVrem = 1;
        // These two options decide whether the card and log links are visible.
        s.CheckBox_IspDK = 1;
        s.CheckBox_VestiLog = 1;
        s.CheckBox_IspSposOpl = 1;
        // With 1 the reports go to the preview; the printing test sets 0 to send them to the
        // report printer.
        s.Print_N = 1;
        s.Edit_Name_Zavd = QStringLiteral("Клуб Орбита");
        // Sale increments this counter first, so the three orders get numbers 11, 12 and 13, and
        // 13 is the value SaveHistory receives.
        s.SpinEdit_NomCheta = 10;
        // A printer name that no test queue has.
        s.ReportPrinter = QStringLiteral("kirvo-test-no-such-printer");
        s.ReceiptPrinter = s.ReportPrinter;
        records::AListKlSkid holder;
        holder.FIO = QStringLiteral("Иванов Пётр");
        // The same code as the second sale's card, which is how the card and card-holder reports
        // find that order.
        holder.Kod = QStringLiteral("000123");
        holder.Skidka = 10;
        s.CardHolderList.append(holder);
        // Sales on 1 and 3 March; one paid with the card.
        Sale(At(2026, 3, 1, 14, 30), 300, QStringLiteral("Гонки VR"));
        Sale(At(2026, 3, 3, 11, 0), 200, QStringLiteral("Космос"), QStringLiteral("000123"));
        Sale(At(2026, 3, 3, 18, 15), 450, QStringLiteral("Гонки VR"));
    }

    void TearDown() override
    {
        window.reset();
        SetMessageBoxRunner({});
        SetSoundPlayer({});
        SetPadRunner({});
        report::SetReportPreviewer({});
        records::SetActionLogConfig({});
        ResetTextState();
    }

    // One order with one game line; the full price is paid in cash, and a non-empty kod marks the
    // card it was paid with.
    void Sale(double paid, double price, const QString& game, const QString& kod = QString())
    {
        records::AListOplIIgri r;
        r.NChet = ++s.SpinEdit_NomCheta;
        r.DT_Opl = paid;
        r.Stoim = r.StoimItg = r.Nalich = price;
        r.FIO = QStringLiteral("Гость");
        r.Kod = kod;
        records::AListKIgri line;
        line.DT_Zap = paid;
        line.NameIgri = game;
        line.Kol = 1;
        line.Stoim = price;
        r.PLKIgri.push_back(line);
        history.appendOrder(std::move(r));
    }

    // Settings and history must be on disk before Start, because the window reads them from the
    // data folder; messages raised while starting are then dropped so that tests see only their
    // own.
    void Start()
    {
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        ASSERT_TRUE(records::SaveSettings(s, env, false, false));
        ASSERT_EQ(records::SaveHistory(dir.path(), {0, true, 100000}, history, s.SpinEdit_NomCheta),
                  records::HistorySaveResult::Written);
        window = std::make_unique<MainWindow>();
        StartOptions o;
        o.dataFolder = dir.path();
        o.yazikPath = QStringLiteral("/nonexistent/yazik.txt");
        o.interactive = false;
        ASSERT_TRUE(window->Start(o));
        // Lets work the window queued during Start run before a test triggers anything.
        QCoreApplication::processEvents();
        boxes.clear();
        ASSERT_NE(window->reportLinks(), nullptr);
    }

    QAction* Link(CashReportKind kind) { return window->reportLinks()->Item(kind); }

    QTemporaryDir dir;
    records::Settings s{};
    records::History history;
    std::unique_ptr<MainWindow> window;
    std::deque<Answer> answers;
    QStringList dialogsSeen, modes, boxes;
    std::vector<Shown> shown;
    QString previewError;
};

// 1 March 00:00 to 4 March 00:00 covers all three sales, including the one at 18:15 on 3 March.
const Answer kMarch{QStringLiteral("01.03.2026"), QStringLiteral("00:00"), QStringLiteral("04.03.2026"),
                    QStringLiteral("00:00")};

TEST_F(ReportLinks, TheBarsSitOnTheCashDeskPageWithTheirCaptions)
{
    Start();
    auto* fas = window->findChild<QToolBar*>(QStringLiteral("LinkBar_FasReport"));
    auto* kas = window->findChild<QToolBar*>(QStringLiteral("LinkBar_Kas"));
    ASSERT_NE(fas, nullptr);
    ASSERT_NE(kas, nullptr);
    EXPECT_TRUE(window->Page(kPageCashDesk)->isAncestorOf(fas));
    EXPECT_TRUE(window->Page(kPageCashDesk)->isAncestorOf(kas));
    // Headers, then the links, as the caption pass wrote them.
    QStringList f, k;
    for (QAction* a : fas->actions())
        f << a->text();
    for (QAction* a : kas->actions())
        k << a->text();
    // Each bar holds its headers followed by its links, so the sizes fix both counts.
    ASSERT_EQ(f.size(), 6);
    ASSERT_EQ(k.size(), 4);
    EXPECT_EQ(f[0], GetTextN(1162));
    // The second caption is text 1366 followed by a space and more text, so only its start is
    // compared.
    EXPECT_TRUE(f[1].startsWith(GetTextN(1366) + QLatin1Char(' '))) << f[1].toStdString();
    EXPECT_EQ(f[2], GetTextN(1367));
    EXPECT_EQ(f[3], GetTextN(1335));
    EXPECT_EQ(f[4], GetTextN(881));
    EXPECT_EQ(f[5], GetTextN(540));
    EXPECT_EQ(k, (QStringList{GetTextN(224), GetTextN(918), GetTextN(919), GetTextN(227)}));
}

// Each link on the fixed history: the dialog's mode, the report's name and
// what its pages say.
TEST_F(ReportLinks, EachLinkOpensThePreviewWithItsReport)
{
    Start();
    // An event of today for the log.
    records::LogAction(104, 0, 0, QStringLiteral("Гонки VR"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    struct Case {
        CashReportKind kind;
        std::vector<Answer> answers;
        QString mode; // the dialog's controls: groupings, cash days, "show all"
        QString name;
        QStringList texts;
        bool chart;
    };
    // Grouping 1 and grouping 5 are different radio buttons of the same Visitors report; the
    // expected texts show the first lists dates and the second lists the hours 14 and 18 of the
    // sales.
    Answer byDays = kMarch;
    byDays.grouping = 1;
    Answer byHours = kMarch;
    byHours.grouping = 5;
    const Answer logToday{today, QStringLiteral("00:00"), tomorrow, QStringLiteral("00:00")};
    const Case cases[] = {
        {CashReportKind::Visitors,
         {byDays},
         QStringLiteral("G-A"),
         GetTextN(921) + QLatin1Char(' ') + GetTextN(389),
         {QStringLiteral("01.03.2026 14:30:00"), QStringLiteral("03.03.2026"), QStringLiteral("950")},
         true},
        {CashReportKind::Visitors,
         {byHours},
         QStringLiteral("G-A"),
         GetTextN(921) + QLatin1Char(' ') + GetTextN(1140),
         {QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("950")},
         true},
        {CashReportKind::Hourly, {}, QString(), GetTextN(923), {GetTextN(923)}, true},
        {CashReportKind::Games,
         {kMarch},
         QStringLiteral("-C-"),
         GetTextN(1163),
         {QStringLiteral("Гонки VR"), QStringLiteral("Космос"), QStringLiteral("750")},
         true},
        {CashReportKind::Cards, {kMarch}, QStringLiteral("-C-"), GetTextN(881), {QStringLiteral("№ 000123")}, true},
        {CashReportKind::Log,
         {logToday},
         QStringLiteral("---"),
         GetTextN(540),
         {GetTextN(cashdesk::ActionTextNumber(104)), QStringLiteral("Гонки VR")},
         false},
        {CashReportKind::ShortList,
         {kMarch},
         QStringLiteral("-C-"),
         GetTextN(918),
         {QStringLiteral("Космос"), QStringLiteral("Гость"), QStringLiteral("950")},
         true},
        {CashReportKind::MediumList,
         {kMarch},
         QStringLiteral("-C-"),
         GetTextN(919),
         {QStringLiteral("000123"), QStringLiteral("Гонки VR"), QStringLiteral("950")},
         true},
        {CashReportKind::FullOutput,
         {kMarch},
         QStringLiteral("-C-"),
         GetTextN(227),
         {QStringLiteral("Космос"), QStringLiteral("950")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        answers.assign(c.answers.begin(), c.answers.end());
        modes.clear();
        shown.clear();
        ASSERT_NE(Link(c.kind), nullptr);
        Link(c.kind)->trigger();
        // An empty queue shows the dialog opened exactly as many times as the case queued answers;
        // Hourly queues none and expects no dialog.
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(modes.join(QLatin1Char(' ')), c.mode);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].name, c.name);
        // Every report carries the club name from the settings.
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Клуб Орбита")));
        for (const QString& t : c.texts)
            EXPECT_TRUE(shown[0].text.contains(t)) << t.toStdString() << "\n" << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].chart, c.chart);
        EXPECT_TRUE(previewError.isEmpty());
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// Nothing in the period, a cancelled dialog, or the cash days of no
// closing: no report and no message.
TEST_F(ReportLinks, AnEmptyPeriodOrACancelShowsNothing)
{
    Start();
    // January 2025 holds no sale, so each report has nothing to show.
    const Answer empty{QStringLiteral("01.01.2025"), QStringLiteral("00:00"), QStringLiteral("31.01.2025"),
                       QStringLiteral("23:59")};
    Answer cancel;
    cancel.cancel = true;
    for (const CashReportKind kind :
         {CashReportKind::Visitors, CashReportKind::Games, CashReportKind::Cards, CashReportKind::Log,
          CashReportKind::ShortList, CashReportKind::MediumList, CashReportKind::FullOutput}) {
        for (const Answer& a : {empty, cancel}) {
            // kind * 10 + cancel tells the two answers of one link apart in the trace.
            SCOPED_TRACE(int(kind) * 10 + a.cancel);
            answers = {a};
            Link(kind)->trigger();
            EXPECT_TRUE(answers.empty());
            EXPECT_TRUE(shown.empty());
        }
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

// Without the period question the links take the remembered period as
// cash days: today holds no sale, so nothing is shown and no dialog opens.
TEST_F(ReportLinks, WithoutThePeriodQuestionNoDialogOpens)
{
    // Without the question, ShortList uses the remembered cash days, which hold no sale today,
    // while Hourly still shows its report; so exactly one preview is expected and no AForm9
    // appears.
    s.CheckBox_DiapVrem = 0;
    Start();
    Link(CashReportKind::ShortList)->trigger();
    Link(CashReportKind::Hourly)->trigger();
    EXPECT_FALSE(dialogsSeen.contains(QStringLiteral("AForm9")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, GetTextN(923));
}

// The card and log links follow their options.
TEST_F(ReportLinks, CardAndLogLinksFollowTheirOptions)
{
    // Each pass saves the changed settings and starts a new window; the old window is destroyed at
    // the end of the pass.
    for (const int on : {0, 1}) {
        SCOPED_TRACE(on);
        s.CheckBox_IspDK = uint8_t(on);
        s.CheckBox_VestiLog = uint8_t(on);
        Start();
        EXPECT_EQ(Link(CashReportKind::Cards)->isVisible(), bool(on));
        EXPECT_EQ(Link(CashReportKind::Log)->isVisible(), bool(on));
        EXPECT_TRUE(Link(CashReportKind::Games)->isVisible());
        answers = {kMarch};
        // Run returns true only when the card report actually runs, which follows the same option
        // as the link's visibility.
        EXPECT_EQ(window->reportLinks()->Run(CashReportKind::Cards), bool(on));
        window.reset();
    }
}

// With "Вывод информации на принтер" the report goes to the report printer
// without a dialog; a printer that refuses opens the preview with why.
TEST_F(ReportLinks, PrintsOnTheReportPrinter)
{
    const kirvo::test::TestPrinters& printers = kirvo::test::CupsTestPrinters();
    ASSERT_TRUE(printers.error.isEmpty()) << printers.error.toStdString();
    s.Print_N = 0;
    s.ReportPrinter = printers.queue;
    Start();
    // PDFs already in the queue's folder are ignored so only this job's file is found.
    const QStringList before = QDir(printers.out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    answers = {kMarch};
    Link(CashReportKind::ShortList)->trigger();
    EXPECT_TRUE(shown.empty());
    // The queue names its file by the job's title, the report's name, in
    // octal UTF-8 bytes.
    QString prefix;
    // Each UTF-8 byte of the first word becomes its octal value plus '_', so a byte 208 (0xD0)
    // gives "320_".
    for (const char c : GetTextN(918).section(QLatin1Char(' '), 0, 0).toUtf8())
        prefix += QString::number(uchar(c), 8) + QLatin1Char('_');
    QString found;
    // Waits up to 90 seconds for a new file with the prefix whose pages can already be read, so a
    // file still being written is not taken.
    kirvo::test::WaitFor(
        [&] {
            for (const QString& f : QDir(printers.out).entryList({QStringLiteral("*.pdf")}, QDir::Files))
                if (!before.contains(f) && f.startsWith(prefix)
                    && !kirvo::test::PdfPageSizes(QDir(printers.out).filePath(f)).isEmpty()) {
                    found = QDir(printers.out).filePath(f);
                    return true;
                }
            return false;
        },
        90000);
    ASSERT_FALSE(found.isEmpty()) << "the report did not reach the queue " << printers.out.toStdString() << ": "
                                  << QDir(printers.out).entryList().join(QLatin1Char(' ')).toStdString();
    const int printedPages = int(kirvo::test::PdfPageSizes(found).size());
    EXPECT_GT(kirvo::test::InkReach(found, 1).first, 0.1);

    // The setting is changed on the running station, so the next trigger prints to the refusing
    // queue and falls back to the preview with the reason.
    window->station().Settings.ReportPrinter = printers.refusing;
    answers = {kMarch};
    Link(CashReportKind::ShortList)->trigger();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, GetTextN(918));
    EXPECT_FALSE(previewError.isEmpty());
    // One copy: the pages of the report once.
    EXPECT_EQ(printedPages, shown[0].pages);
}

// "Отчёт" of the card tab: the selected holder's orders in the period.
TEST_F(ReportLinks, CardHolderReportOfTheSelectedHolder)
{
    Start();
    auto* button = window->findChild<QAbstractButton*>(QStringLiteral("Button_OtchetDK"));
    ASSERT_NE(button, nullptr);
    CardTab* tab = window->cardTab();
    ASSERT_TRUE(tab->Attached());
    // No holder selected: nothing.
    tab->List()->clearSelection();
    tab->List()->setCurrentIndex(QModelIndex());
    window->reportLinks()->RunCardHolder(records::AListKlSkid{});
    EXPECT_TRUE(shown.empty());
    // Row 0 is the only holder, with card 000123.
    tab->List()->setCurrentIndex(tab->List()->model()->index(0, 0));
    tab->List()->selectionModel()->select(tab->List()->currentIndex(),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    answers = {kMarch};
    // The button is enabled here so that the click goes through whatever state the selection left
    // it in.
    button->setEnabled(true);
    button->click();
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].name.contains(QStringLiteral("000123"))) << shown[0].name.toStdString();
    EXPECT_TRUE(shown[0].name.startsWith(GetTextN(880)));
    // Only the 11:00 sale on 3 March was paid with this card; the 18:15 sale of the same day must
    // not appear.
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("03.03.2026 11:00:00")));
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("18:15")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("200")));
}

} // namespace
