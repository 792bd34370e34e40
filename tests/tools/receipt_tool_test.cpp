// kirvo-records receipt DATA_DIR NUMBER --pdf OUT: the receipt of a stored
// order rendered with the data folder's settings and template, read back
// with pdftotext.
#include "recordstool.h"

#include "records/history.h"
#include "records/settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "testutil.h"

#include <gtest/gtest.h>

using namespace kirvo;

namespace {

// Runs pdftotext with -layout and "-" as the output, so the text arrives on stdout, and waits at
// most 30 s. On a timeout, a crash or a nonzero exit it records a non-fatal failure and returns an
// empty string, so the test goes on and every later "shown" check fails as well.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext did not read " << pdf.toStdString() << ": " << p.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds an order with a single game line whose amounts are always 450, 500 and 50. Orders from
// this helper differ only in number, game name and paid time, which lets the tests tell orders
// apart by game name alone.
records::AListOplIIgri Order(int number, const QString& game, double paidAt)
{
    records::AListOplIIgri o;
    o.NChet = number;
    o.DT_Opl = paidAt;
    o.Naim_Adm = QStringLiteral("Петрова А.");
    records::AListKIgri line;
    line.DT_Zap = paidAt;
    line.NameIgri = game;
    line.Kol = 1;
    line.Stoim = 450;
    line.VremIgr = 95;
    o.PLKIgri.push_back(line);
    o.Stoim = 450;
    o.StoimItg = 450;
    o.Nalich = 500;
    o.Sdacha = 50;
    return o;
}

// SetUp stores the same history for every test. Each test then writes its own settings through
// WriteSettings, because the template setting differs between tests.
class ReceiptTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp only leaves SetUp, but gtest then skips the test body because
        // a fatal failure was recorded.
        ASSERT_TRUE(dir.isValid());
        records::History h;
        // Receipt 17 twice: the numbers started again after a closing; the
        // newer order is the one asked for.
        h.appendOrder(Order(17, QStringLiteral("Старый квест"), 45990.5));
        // The paid times rise from order to order, so the second order numbered 17 is also the
        // latest of the three.
        h.appendOrder(Order(18, QStringLiteral("Гонки VR"), 46000.5));
        h.appendOrder(Order(17, QStringLiteral("Космос"), 46001.5));
        records::HistoryOptions opts;
        QString error;
        ASSERT_EQ(records::SaveHistory(dir.path(), opts, h, 18, &error), records::HistorySaveResult::Written)
            << error.toStdString();
    }
    // Writes settings with the club name, CheckBox_IspSposOpl set to 1 and EditF_Chek set to the
    // given template file name; two tests pass an empty name.
    void WriteSettings(const QString& receiptTemplate)
    {
        records::Settings s;
        s.Edit_Name_Zavd = QStringLiteral("Клуб Орбита");
        s.CheckBox_IspSposOpl = 1;
        s.EditF_Chek = receiptTemplate;
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        QString error;
        // ASSERT inside a void helper only returns from the helper, so the calling test keeps
        // running after a failed save.
        ASSERT_TRUE(records::SaveSettings(s, env, false, false, &error)) << error.toStdString();
    }
    // The PDF goes inside the data folder, so the temporary folder removes it together with
    // everything else.
    QString Out() const { return dir.filePath(QStringLiteral("copy.pdf")); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReceiptTool, RendersTheStoredOrderWithTheStationsSettings)
{
    // The order number is the third argument and is passed as text, because the tool parses it
    // itself.
    WriteSettings(QString());
    struct Case {
        const char* number;
        QStringList shown, hidden;
    };
    const Case cases[] = {
        {"18", {"Клуб Орбита", "Гонки VR", "Счёт № 18", "Петрова А.", "Наличные", "Сдача"}, {"Космос", "Старый квест"}},
        {"17", {"Космос", "Счёт № 17"}, {"Старый квест", "Гонки VR"}},
    };
    for (const Case& c : cases) {
        // Removing the old PDF stops a run that exits 0 without writing from passing on the
        // previous case's file.
        QFile::remove(Out());
        const test::ToolRun r = test::RunRecordsTool(
            {QStringLiteral("receipt"), dir.path(), QLatin1String(c.number), QStringLiteral("--pdf"), Out()});
        ASSERT_EQ(r.code, 0) << c.number << ": " << r.err.toStdString();
        const QString text = PdfText(Out());
        for (const QString& w : c.shown)
            EXPECT_TRUE(text.contains(w)) << c.number << ": " << w.toStdString() << "\n" << text.toStdString();
        for (const QString& w : c.hidden)
            EXPECT_FALSE(text.contains(w)) << c.number << ": " << w.toStdString();
    }
}

// Takes the built-in receipt template from the source tree, changes one caption and stores it in
// the data folder. Seeing the changed caption proves the folder's copy was used; after the file is
// deleted, the built-in caption must return.
TEST_F(ReceiptTool, UsesTheTemplateOfTheDataFolderOrFallsBack)
{
    QByteArray tpl = test::ReadFile(
        QDir::cleanPath(QStringLiteral(KIRVO_TEST_DATA "/../../src/report/templates/frxReport_Chek.xml")));
    ASSERT_FALSE(tpl.isEmpty());
    // A QByteArray compares bytes, so both captions are encoded to UTF-8 before the replace; the
    // angle brackets limit the match to text between tags.
    tpl.replace(QStringLiteral(">Наименование<").toUtf8(), QStringLiteral(">Позиция меню<").toUtf8());
    ASSERT_TRUE(test::WriteFile(dir.filePath(QStringLiteral("chek.xml")), tpl));
    // The setting names the template by its bare file name, which is the name the file was written
    // under in the data folder.
    WriteSettings(QStringLiteral("chek.xml"));
    test::ToolRun r = test::RunRecordsTool(
        {QStringLiteral("receipt"), dir.path(), QStringLiteral("18"), QStringLiteral("--pdf"), Out()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(PdfText(Out()).contains(QStringLiteral("Позиция меню")));

    // A template that is gone: the built-in one, and a note.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("chek.xml"))));
    r = test::RunRecordsTool(
        {QStringLiteral("receipt"), dir.path(), QStringLiteral("18"), QStringLiteral("--pdf"), Out()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The fallback run still exits 0, but stderr must name the missing template file.
    EXPECT_TRUE(r.err.contains(QStringLiteral("chek.xml"))) << r.err.toStdString();
    const QString text = PdfText(Out());
    EXPECT_TRUE(text.contains(QStringLiteral("Наименование")));
    EXPECT_TRUE(text.contains(QStringLiteral("Гонки VR")));
}

// Exit 1 is expected where the data or the output fail (an unknown number, a missing folder, an
// output folder that does not exist) and exit 2 for bad usage (a number that is not a number, OUT
// without --pdf). Each stderr must contain the listed fragment.
TEST_F(ReceiptTool, RefusesWhatItCannotDo)
{
    WriteSettings(QString());
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"receipt", dir.path(), "19", "--pdf", Out()}, 1, "no order with receipt number 19"},
        {{"receipt", dir.filePath("nowhere"), "18", "--pdf", Out()}, 1, "no such folder"},
        {{"receipt", dir.path(), "x", "--pdf", Out()}, 2, "receipt number"},
        {{"receipt", dir.path(), "18", Out()}, 2, "DATA_DIR NUMBER --pdf OUT"},
        {{"receipt", dir.path(), "18", "--pdf", dir.filePath("no/such/folder/out.pdf")}, 1, "out.pdf"},
    };
    for (const auto& c : cases) {
        const test::ToolRun r = test::RunRecordsTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
    // Nothing was written into the data folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Posl.k17.unread"))));
}
