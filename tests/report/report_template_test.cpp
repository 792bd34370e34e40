// Template files: reading, errors with their place, the built-in layouts.
#include "i18n/dialogs.h"
#include "records/settings.h"
#include "report/render/reportlayout.h"
#include "report/reporttemplate.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo::report;

namespace {

QByteArray Wrap(const QByteArray& bands)
{
    return "<report name=\"t\">\n<page name=\"Page1\">\n" + bands + "\n</page>\n</report>\n";
}

} // namespace

TEST(ReportTemplate, ReadsBandsObjectsAndTheirAttributes)
{
    Report r;
    TemplateError e;
    ASSERT_TRUE(ParseReportTemplate(Wrap(R"(<band type="title" height="40" collapse="yes">
  <text name="Memo1" x="1" y="2" width="100" height="20" align="right" valign="center" bold="yes"
        font-size="14" frame="left, bottom" fill="#ff0000" stretch="yes">Счёт № [Nchet]</text>
  <line x1="0" y1="30" x2="100" y2="30" width="2"/>
</band>
<band type="data" dataset="frxUserDataSet_Chek" height="18"/>)"),
                                    r, &e))
        << e.toString().toStdString();
    ASSERT_EQ(r.pages.size(), 1u);
    const ReportBand& title = r.pages[0].bands.at(0);
    EXPECT_EQ(title.type, BandType::Title);
    EXPECT_TRUE(title.collapse);
    const ReportObject& memo = title.objects.at(0);
    EXPECT_EQ(memo.name, "Memo1");
    EXPECT_EQ(memo.rect, QRectF(1, 2, 100, 20));
    EXPECT_EQ(memo.halign, HAlign::Right);
    EXPECT_EQ(memo.valign, VAlign::Center);
    // Bold set explicitly is 1, whereas an attribute left out stays -1.
    EXPECT_EQ(memo.font.bold, 1);
    EXPECT_EQ(memo.font.italic, -1); // taken from the page or report
    // "left, bottom" is read as a list and combined into flags.
    EXPECT_EQ(memo.frame, FrameLeft | FrameBottom);
    // "#ff0000" becomes 0xffff0000: the colour with a fully opaque alpha byte in front.
    EXPECT_EQ(memo.fill, 0xffff0000u);
    EXPECT_TRUE(memo.stretch);
    // Bracketed variables are kept as text while reading; they are filled in only at layout.
    EXPECT_EQ(memo.text, QString::fromUtf8("Счёт № [Nchet]"));
    EXPECT_EQ(title.objects.at(1).kind, ObjectKind::Line);
    EXPECT_EQ(r.pages[0].bands.at(1).dataSet, "frxUserDataSet_Chek");
}

TEST(ReportTemplate, ErrorsNameTheLineAndLeaveTheReportAlone)
{
    struct Case {
        const char* name;
        QByteArray xml;
        int line;
        const char* words;
    };
    const Case cases[] = {
        {"misspelt attribute", Wrap("<band type=\"title\" heigth=\"20\"/>"), 3, "unknown attribute \"heigth\""},
        {"unknown band type", Wrap("<band type=\"middle\"/>"), 3, "band type must be"},
        {"data band without data set", Wrap("<band type=\"data\"/>"), 3, "needs a \"dataset\""},
        {"number that is no number", Wrap("<band type=\"title\">\n<text x=\"1o\"/></band>"), 4,
         "\"x\" must be a number"},
        {"unclosed element", Wrap("<band type=\"title\">\n<text>abc</band>"), 4, ""},
        {"unknown object", Wrap("<band type=\"title\"><circle/></band>"), 3, "not <circle>"},
        {"bad colour", Wrap("<band type=\"title\"><text fill=\"red\"/></band>"), 3, "colour"},
        {"no page", "<report></report>", 1, "no page"},
        {"other root", "<html/>", 1, "must start with <report>"},
        {"empty file", "", 1, ""},
        {"margins too wide", "<report><page margins=\"120\"/></report>", 1, "no room"},
        {"page twice", "<report><page name=\"A\"/><page name=\"A\"/></report>", 1, "two pages"},
    };
    for (const Case& c : cases) {
        Report r;
        r.name = "keep";
        // The report starts named "keep" with two pages; after every failed parse both must be
        // unchanged.
        r.pages.resize(2);
        TemplateError e;
        EXPECT_FALSE(ParseReportTemplate(c.xml, r, &e)) << c.name;
        EXPECT_EQ(e.line, c.line) << c.name << ": " << e.toString().toStdString();
        // An empty expected phrase is contained in any message, so those cases check only the
        // line.
        EXPECT_TRUE(e.message.contains(QLatin1String(c.words))) << c.name << ": " << e.toString().toStdString();
        EXPECT_EQ(r.pages.size(), 2u) << c.name;
        EXPECT_EQ(r.name, "keep") << c.name;
    }
}

TEST(ReportTemplate, MissingOrBrokenFileGivesAnErrorNotACrash)
{
    QTemporaryDir dir;
    Report r;
    TemplateError e;
    EXPECT_FALSE(LoadReportTemplate(dir.filePath("none.xml"), r, &e));
    // A missing file is reported as unreadable rather than as a parse error with a place.
    EXPECT_TRUE(e.message.contains("cannot read"));

    QFile f(dir.filePath("bad.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Wrap("<band type=\"title\"><text x=\"-\"/></band>"));
    f.close();
    EXPECT_FALSE(LoadReportTemplate(f.fileName(), r, &e));
    EXPECT_TRUE(e.toString().startsWith("line 3, column")) << e.toString().toStdString();
    EXPECT_TRUE(e.message.contains("bad.xml"));

    // A setting naming a bad file: the built-in layout stays, the caller is
    // told to clear the setting.
    EXPECT_FALSE(LoadReportWithSetting("bad.xml", dir.path(), "frxReport_Chek", r, &e));
    // Memo16 exists in the built-in receipt, so finding it shows the built-in layout is still
    // loaded after the refusal.
    EXPECT_NE(r.findObject("Memo16"), nullptr);
    EXPECT_FALSE(LoadReportWithSetting("gone.xml", dir.path(), "frxReport_Chek", r, &e));
    // An empty setting selects the built-in layout and succeeds.
    EXPECT_TRUE(LoadReportWithSetting("", dir.path(), "frxReport_Chek", r, &e));
}

// The template file a setting names is loaded and checked when the settings
// load: one that exists but does not read is named with its error, the
// setting is cleared and the built-in layout is in use.
TEST(ReportTemplate, TemplateFileThatDoesNotReadIsClearedWithItsErrorWhenTheSettingsLoad)
{
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("chek.xml", Wrap("<band type=\"title\"><text x=\"-\"/></band>"));
    QByteArray closing = BuiltInReportTemplate("frxReport_ZakitKassi");
    // The built-in closing layout, with its title band renamed "FromFile", so the test can later
    // tell the file was used.
    closing.replace("<band type=\"title\"", "<band name=\"FromFile\" type=\"title\"");
    write("zk.xml", closing);

    kirvo::records::Settings s;
    s.EditF_Chek = "chek.xml";
    s.EditF_ZK = "zk.xml";
    kirvo::records::SettingsEnv env;
    env.dataFolder = dir.path();
    // Writes the settings into the temporary data folder, where LoadSettings reads them back.
    ASSERT_TRUE(kirvo::records::SaveSettings(s, env, false, false));

    kirvo::RecordingDialogs dialogs;
    // Each hook is called for its setting as the settings load; a template that does not read is
    // reported through dialogs and its setting cleared.
    env.useReceiptTemplate = TemplateSettingHook("frxReport_Chek", &dialogs);
    env.useDayClosingTemplate = TemplateSettingHook("frxReport_ZakitKassi", &dialogs);
    kirvo::records::Settings loaded;
    kirvo::records::LoadSettings(loaded, env);
    EXPECT_EQ(loaded.EditF_Chek, QString());
    EXPECT_EQ(loaded.EditF_ZK, "zk.xml");
    // Only the receipt template fails, so exactly one message is shown.
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join("\n").toStdString();
    // The message gives the full path in the platform's separators.
    EXPECT_TRUE(dialogs.shown[0].contains(QDir::toNativeSeparators(dir.filePath("chek.xml"))))
        << dialogs.shown[0].toStdString();
    EXPECT_TRUE(dialogs.shown[0].contains("line 3, column")) << dialogs.shown[0].toStdString();
    EXPECT_TRUE(dialogs.shown[0].contains("встроенный шаблон")) << dialogs.shown[0].toStdString();

    // An empty name means the built-in layout is in use.
    EXPECT_EQ(TemplateFileInUse("frxReport_Chek"), QString());
    EXPECT_EQ(TemplateFileInUse("frxReport_ZakitKassi"), dir.filePath("zk.xml"));
    Report receipt, closingReport;
    ASSERT_TRUE(LoadReportInUse("frxReport_Chek", receipt));
    EXPECT_NE(receipt.findObject("Memo16"), nullptr); // the built-in receipt
    ASSERT_TRUE(LoadReportInUse("frxReport_ZakitKassi", closingReport));
    // The loaded report remembers the folder of its template file.
    EXPECT_EQ(closingReport.folder, dir.path());
    bool fromFile = false;
    for (const ReportPage& page : closingReport.pages)
        for (const ReportBand& band : page.bands)
            fromFile = fromFile || band.name == "FromFile";
    EXPECT_TRUE(fromFile);

    // The English interface says it in English; an empty path selects the
    // built-in layout again.
    TemplateError e{3, 7, "bad"};
    // The last argument 1 selects the English wording.
    EXPECT_TRUE(TemplateRefusedText("frxReport_Chek", "/t/c.xml", e, 1)
                    .startsWith("The receipt template \"/t/c.xml\" does not read: line 3, column 7: bad"));
    // An empty path is accepted and puts the built-in layout back in use.
    EXPECT_TRUE(UseTemplateFile("frxReport_ZakitKassi", QString()));
    EXPECT_EQ(TemplateFileInUse("frxReport_ZakitKassi"), QString());
}

TEST(ReportTemplate, SettingWithoutFolderMeansTheDataFolder)
{
    // A bare name is joined to the data folder, an absolute path is kept, and a blank setting
    // gives an empty result.
    EXPECT_EQ(ResolveTemplateFile("chek.xml", "/data"), "/data/chek.xml");
    EXPECT_EQ(ResolveTemplateFile("/t/chek.xml", "/data"), "/t/chek.xml");
    EXPECT_EQ(ResolveTemplateFile("  ", "/data"), "");
}

TEST(ReportTemplate, EveryBuiltInLayoutLoadsAndLaysOut)
{
    // Each built-in name must both read and lay out with no data bound at all.
    for (const QString& name : BuiltInReportNames()) {
        Report r;
        TemplateError e;
        ASSERT_TRUE(LoadBuiltInReport(name, r, &e)) << name.toStdString() << ": " << e.toString().toStdString();
        EXPECT_EQ(r.name, name);
        // Without any data every layout still lays out (empty data bands).
        Report withPage = r;
        // This layout refers to a second page, so a page of the built-in receipt is embedded
        // before layout.
        if (name == "frxReport_PolnVivod") {
            Report receipt;
            ASSERT_TRUE(LoadBuiltInReport("frxReport_Chek", receipt));
            ASSERT_TRUE(withPage.embedPage(receipt, "Page1", "Page2"));
        }
        PreparedReport p;
        QString error;
        EXPECT_TRUE(PrepareReport(withPage, &p, &error)) << name.toStdString() << ": " << error.toStdString();
        EXPECT_GE(p.pages.size(), 1u) << name.toStdString();
    }
    Report none;
    // An unknown name is refused.
    EXPECT_FALSE(LoadBuiltInReport("frxReport_Nothing", none));
}

TEST(ReportTemplate, CheckNotesUnsetVariablesAndMissingPages)
{
    Report r;
    // [Known] is set below, [Page] is expected to be supplied by the renderer, and [[literal] is
    // an escaped bracket, not a variable; that leaves three notes: the unset "Unknown", the
    // missing page "Nowhere" and the unbound data set "Rows".
    ASSERT_TRUE(ParseReportTemplate(Wrap(R"(<band type="title">
<text>[Known] [Unknown] [Page] [[literal]</text>
<subreport page="Nowhere"/>
</band>
<band type="data" dataset="Rows"/>)"),
                                    r, nullptr));
    r.setVariable("Known", "1");
    const QStringList notes = CheckReport(r);
    EXPECT_EQ(notes.size(), 3) << notes.join("\n").toStdString();
    EXPECT_TRUE(notes.join("\n").contains("\"Unknown\""));
    EXPECT_TRUE(notes.join("\n").contains("\"Nowhere\""));
    EXPECT_TRUE(notes.join("\n").contains("\"Rows\""));
    EXPECT_FALSE(notes.join("\n").contains("literal"));
}

TEST(ReportTemplate, CutOrGarbledTemplatesAreRefusedCleanly)
{
    const QByteArray good = BuiltInReportTemplate("frxReport_ZakitKassi");
    ASSERT_FALSE(good.isEmpty());
    int refused = 0;
    // Cuts at 0, 53, 106 and so on; the cut at 0 is the empty file, so at least one parse is
    // refused.
    for (qsizetype cut = 0; cut < good.size(); cut += 53) {
        Report r;
        TemplateError e;
        // Any refusal must still name a line from 1 up and give a message.
        if (!ParseReportTemplate(good.left(cut), r, &e)) {
            ++refused;
            EXPECT_GE(e.line, 1);
            EXPECT_FALSE(e.message.isEmpty());
        }
    }
    EXPECT_GT(refused, 0);
    // Bytes flipped here and there: read or refused, and what reads lays out.
    for (int seed = 1; seed <= 40; ++seed) {
        QByteArray bad = good;
        for (int k = 0; k < 5; ++k)
            bad[(seed * 7919 + k * 104729) % bad.size()] = char("<>\"=/ x0#&"[(seed + k) % 10]);
        Report r;
        // No error object is passed; a template that still reads must lay out without crashing,
        // and the layout result is not checked.
        if (ParseReportTemplate(bad, r, nullptr)) {
            PreparedReport p;
            PrepareReport(r, &p);
        }
    }
}
