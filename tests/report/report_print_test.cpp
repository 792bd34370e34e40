// Printing through real CUPS queues (scripts/cups-test-printer): a queue
// that writes PDF files and one that refuses every job. A job counts as
// printed only when the queue took it; otherwise the preview is shown with
// the reason.
#include "app/gameslist.h"
#include "i18n/texts.h"
#include "records/games.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/render/reportprint.h"
#include "report/render/reportrender.h"
#include "report/reportoutput.h"
#include "report/reporttemplate.h"
#include "test_printer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::report;
using namespace kirvo::app;
using namespace kirvo::test;

namespace {

// A process keeps the print server it first talks to, so the test printers
// are set up before any test of this program prints.
struct PrintersFirst : ::testing::Environment {
    void SetUp() override { CupsTestPrinters(); }
};
[[maybe_unused]] ::testing::Environment* const printersFirst = ::testing::AddGlobalTestEnvironment(new PrintersFirst);

class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CupsTestPrinters().error.isEmpty()) << CupsTestPrinters().error.toStdString();
        printer_ = CupsTestPrinters().queue;
        out_ = CupsTestPrinters().out;
        refusing_ = CupsTestPrinters().refusing;
        SetCurrentTextTable(BuiltInTable(0));
        for (int i = 0; i < 70; ++i) {
            records::AListIgri g;
            g.Name = QString("Game-%1").arg(i + 1, 3, 10, QChar('0'));
            games_.append(g);
        }
        data_ = std::make_unique<GamesListDataSet>(games_);
        PrepareGamesListReport(list_, *data_, records::Settings{}, 45000);
    }
    QString printer_, out_, refusing_;
    records::GameCatalogue games_;
    std::unique_ptr<GamesListDataSet> data_;
    Report list_; // the games list: A4 across
};

} // namespace

TEST_F(CupsPrinting, GamesListByNameWithCopiesStaysAcross)
{
    PreparedReport p;
    ASSERT_TRUE(PrepareReport(list_, &p));
    const int pages = int(p.pages.size());
    ASSERT_GE(pages, 2);

    PrintRequest request;
    request.printer = printer_;
    request.copies = 3;
    QString error;
    int job = 0;
    ASSERT_TRUE(PrintReport(p, request, &error, &job)) << error.toStdString();
    ASSERT_GT(job, 0);
    const QString file = WaitForJobPdf(out_, job);
    ASSERT_FALSE(file.isEmpty()) << "job " << job << " gave no file";
    // The queue's PDF goes through PostScript and loses the text encoding,
    // so the sheets are checked by number and by where their ink reaches:
    // each page across is printed whole, turned on the A4 sheet.
    EXPECT_EQ(PdfPageSizes(file).size(), 3 * pages);
    for (int page : {1, pages, 3 * pages})
        EXPECT_GT(InkReach(file, page).first, 0.85) << "page " << page;
    EXPECT_GT(InkReach(file, 1).second, 0.5); // a full page of rows
}

TEST_F(CupsPrinting, OutputStepPrintsOnTheDefaultPrinterWithoutAPreview)
{
    // The empty name is the system default (the test queue is the default
    // of its private server).
    int previews = 0;
    QString error;
    EXPECT_EQ(OutputReport(
                  list_, {true, QString(), 1}, [&](Report&, const QString&) { ++previews; }, &error),
              OutputResult::Printed)
        << error.toStdString();
    EXPECT_EQ(previews, 0);
}

TEST_F(CupsPrinting, ARefusedOrMissingQueueIsNotPrintedAndShowsThePreviewWithTheReason)
{
    PreparedReport p;
    ASSERT_TRUE(PrepareReport(list_, &p));
    struct Case {
        QString printer;
        const char* reason;
    } cases[] = {
        {refusing_, "not accepting jobs"},
        {QStringLiteral("KirvoNoSuchQueue"), "there is no printer \"KirvoNoSuchQueue\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer.toStdString());
        QString error;
        int job = -1;
        PrintRequest request;
        request.printer = c.printer;
        EXPECT_FALSE(PrintReport(p, request, &error, &job));
        EXPECT_EQ(job, 0);
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        error.clear();
        EXPECT_FALSE(PrintPrepared(p, c.printer, 2, &error));
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();

        QString shownWith;
        int previews = 0;
        error.clear();
        EXPECT_EQ(OutputReport(
                      list_, {true, c.printer, 1},
                      [&](Report&, const QString& why) {
                          ++previews;
                          shownWith = why;
                      },
                      &error),
                  OutputResult::PrintFailed);
        EXPECT_EQ(previews, 1);
        EXPECT_TRUE(shownWith.contains(c.reason)) << shownWith.toStdString();
        EXPECT_EQ(error, shownWith);
        // Without a preview window the caller still learns it failed.
        EXPECT_EQ(OutputReport(list_, {true, c.printer, 1}, ReportPreviewer(), &error), OutputResult::Failed);
    }
}

TEST(ReportPrinting, APrintServerThatCannotBeReachedIsSaid)
{
    // A child process: the print server of a process is fixed at its first
    // job.
    if (qEnvironmentVariableIsSet("KIRVO_PRINT_NO_SERVER")) {
        PreparedReport p;
        p.pages.resize(1);
        p.pages[0].size = QSizeF(210, 297) * kPixelsPerMm;
        QString error;
        const bool printed = PrintPrepared(p, QString(), 1, &error);
        printf("%d|%s\n", int(printed), qPrintable(error));
        fflush(stdout);
        std::_Exit(0);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KIRVO_PRINT_NO_SERVER", "1");
    env.insert("CUPS_SERVER", QDir::temp().filePath("kirvo-no-such-cups.sock"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ReportPrinting.APrintServerThatCannotBeReachedIsSaid"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_TRUE(
        out.contains("0|the print server " + QDir::temp().filePath("kirvo-no-such-cups.sock") + " cannot be reached"))
        << out.toStdString();
}

TEST(ReportPrinting, PagesOfARequestAndThePaperTheyAskFor)
{
    PreparedReport p;
    p.pages.resize(3);
    for (auto& page : p.pages)
        page.size = QSizeF(210, 297) * kPixelsPerMm;
    struct Case {
        int copies;
        bool collate;
        int from, to;
        bool reverse;
        QList<int> pages;
    } cases[] = {
        {1, true, 0, -1, false, {0, 1, 2}},
        {2, true, 0, -1, false, {0, 1, 2, 0, 1, 2}},
        {2, false, 0, -1, false, {0, 0, 1, 1, 2, 2}},
        {1, true, 1, 1, false, {1}},
        {1, true, 1, 9, true, {2, 1}},
        {0, true, 0, -1, false, {0, 1, 2}}, // at least one copy
    };
    for (const Case& c : cases) {
        PrintRequest r;
        r.copies = c.copies;
        r.collate = c.collate;
        r.fromPage = c.from;
        r.toPage = c.to;
        r.lastPageFirst = c.reverse;
        EXPECT_EQ(PrintedPages(p, r), c.pages) << c.copies << c.collate << c.from << c.to << c.reverse;
    }
    EXPECT_EQ(PrintedPages(p, {.copies = 500}).size(), 300); // at most 100 copies

    EXPECT_EQ(MediaName(QSizeF(210, 297) * kPixelsPerMm), "A4");
    EXPECT_EQ(MediaName(QSizeF(297, 210) * kPixelsPerMm), "A4");
    EXPECT_EQ(MediaName(QSizeF(148, 210) * kPixelsPerMm), "A5");
    EXPECT_EQ(MediaName(QSizeF(200, 80) * kPixelsPerMm), "Custom.80x200mm");
}
