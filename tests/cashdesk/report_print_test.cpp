// Printing by printer name through a real CUPS queue that writes PDF files
// (scripts/cups-test-printer, started by scripts/test). Skipped when no test
// queue is given.
#include "cashdesk/gameslist.h"
#include "cashdesk/reportlayout.h"
#include "cashdesk/reportoutput.h"
#include "cashdesk/reportrender.h"
#include "i18n/texts.h"
#include "records/games.h"
#include "records/settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::cashdesk;

namespace {

QString Tool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int Pages(const QString& pdf)
{
    for (const QString& line : Tool("pdfinfo", {pdf}).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Waits for `count` finished PDF files in the queue's folder.
QStringList WaitForFiles(const QString& folder, int count)
{
    QDeadlineTimer deadline(90000);
    QStringList files;
    while (!deadline.hasExpired()) {
        files = QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Time | QDir::Reversed);
        // A file is complete once pdfinfo can read it.
        if (files.size() >= count && Pages(QDir(folder).filePath(files.last())) > 0)
            break;
        QThread::msleep(200);
    }
    for (QString& f : files)
        f = QDir(folder).filePath(f);
    return files;
}

class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        printer_ = qEnvironmentVariable("KIRVO_TEST_PRINTER");
        out_ = qEnvironmentVariable("KIRVO_TEST_PRINTER_OUT");
        if (printer_.isEmpty() || out_.isEmpty())
            GTEST_SKIP() << "no test printer (scripts/cups-test-printer sets KIRVO_TEST_PRINTER)";
        SetCurrentTextTable(BuiltInTable(0));
        for (const QString& f : QDir(out_).entryList({"*.pdf"}, QDir::Files))
            QFile::remove(QDir(out_).filePath(f));
        for (int i = 0; i < 70; ++i) {
            records::AListIgri g;
            g.Name = QString("Game-%1").arg(i + 1, 3, 10, QChar('0'));
            games_.append(g);
        }
    }
    QString printer_, out_;
    records::GameCatalogue games_;
};

} // namespace

TEST_F(CupsPrinting, GamesListByNameWithCopiesAndOnTheDefaultPrinter)
{
    Report r;
    GamesListDataSet data(games_);
    PrepareGamesListReport(r, data, records::Settings{}, 45000);
    PreparedReport p;
    ASSERT_TRUE(PrepareReport(r, &p));
    const int pages = int(p.pages.size());
    ASSERT_GE(pages, 2);

    QString error;
    ASSERT_TRUE(PrintPrepared(p, printer_, 3, &error)) << error.toStdString();
    QStringList files = WaitForFiles(out_, 1);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(Pages(files[0]), 3 * pages);
    // The queue's PDF goes through PostScript and loses the text encoding,
    // so the sheets are checked by number and size: A4 across.
    EXPECT_TRUE(Tool("pdfinfo", {files[0]}).contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595")))
        << Tool("pdfinfo", {files[0]}).toStdString();

    // The empty name is the system default (the test queue is the default
    // of its private server); the output step prints without a preview.
    int previews = 0;
    EXPECT_EQ(OutputReport(r, {true, QString(), 1}, [&](Report&) { ++previews; }, &error), OutputResult::Printed)
        << error.toStdString();
    EXPECT_EQ(previews, 0);
    files = WaitForFiles(out_, 2);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(Pages(files[1]), pages);
}
