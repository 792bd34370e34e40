// The report preview and the template designer.
#include "cashdesk/gameslist.h"
#include "cashdesk/reportoutput.h"
#include "cashdesk/reporttemplate.h"
#include "i18n/texts.h"
#include "records/games.h"
#include "records/settings.h"
#include "reportdesigner.h"
#include "reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::cashdesk;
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

class ReportWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentTextTable(BuiltInTable(0));
        InstallReportWindows();
    }
};

} // namespace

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
    EXPECT_EQ(designer.savedSetting(), "chek.xml");  // in the data folder: the bare name
    Report loaded;
    ASSERT_TRUE(LoadReportWithSetting(designer.savedSetting(), data.path(), "frxReport_Chek", loaded));
    EXPECT_TRUE(loaded.findObject("Memo16") != nullptr);

    // A designer opened on that setting starts with the file's text.
    ReportDesigner again(receipt, "chek.xml", data.path(), "frxReport_Chek");
    EXPECT_TRUE(again.templateText().contains("Итого  [summa3]"));
}
