/*
 * Checks the settings pages that SettingsPages builds inside a QTabWidget laid out like the main
 * window's, over an app::Station with its own temporary data folder. Each test fills the pages
 * from the station's settings with FillSettingsPage. PageValues reads the controls back into
 * Settings, and ApplySettingsPage runs the checks and either writes station.Settings or shows one
 * notice and focuses the offending field. Further tests cover saving and loading, the enable
 * couplings against the ui::EnableCouplings table, lists, the clear-date rule and the
 * establishment buttons over a DbLink. Tests that set process-wide hooks (server clock, action
 * log, text tables) put them back at the end.
 */
#include "ui/settings/enablecouplings.h"
#include "ui/settings/settingspages.h"

#include "app/settingsapply.h"
#include "app/station.h"
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/actionlog.h"
#include "records/settingsfields.h"
#include "ui/shell/captions.h"

#include "records/datetime.h"
#include <QAbstractSlider>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ui/screenshots.h"
#include <memory>

using namespace kirvo;
using records::Settings;

namespace {

// The settings tabs as the main window has them, with the six pages built
// inside, over a station with its own data folder.
struct PagesFixture {
    // Later tests address tabs by position: 0 holds the name and address fields, 5 and 6 come
    // after them, and 6 is the database page. The camera lister returns two names, so the camera
    // combo box has an index 1 to choose. updateLogConfig is a no-op, so applying never
    // reconfigures the real log.
    explicit PagesFixture(const QString& dataFolder, const Settings& s = Settings())
    {
        station.DataFolder = dataFolder;
        station.Settings = s;
        // Every notice the pages show ends up in dialogs.shown.
        station.dialogs = &dialogs;
        tabs = std::make_unique<QTabWidget>();
        tabs->setObjectName(QStringLiteral("PageControl_Nastr"));
        const char* names[] = {"TabSheet_NOsn", "TabSheet_NKlient", "TabSheet_NChek", "TabSheet_Igri",
                               "TabSheet_NDK",  "TabSheet_NAdm",    "TabSheet_NBD"};
        const char* captions[]
            = {"Основные", "Игровое окно", "Чек", "Игры", "Дисконтные Карты", "Администратор", "База Данных"};
        for (int i = 0; i < 7; ++i) {
            auto* w = new QWidget;
            w->setObjectName(QString::fromLatin1(names[i]));
            tabs->addTab(w, QString::fromUtf8(captions[i]));
        }
        // The pages receive the tab widget only after all seven tab widgets exist under their
        // names.
        pages = std::make_unique<ui::SettingsPages>(tabs.get(), station);
        pages->SetCameraLister([] { return QStringList{QStringLiteral("USB Camera"), QStringLiteral("Webcam 2")}; });
        // Action numbers logged by the pages are collected in logged rather than written anywhere.
        pages->Env().logAction = [this](int a) { logged.append(a); };
        pages->Env().updateLogConfig = [](const Settings&) {};
    }
    // Finds a control by object name anywhere under the tabs. A missing name only records a
    // failure and returns null, so callers that dereference the result guard it with ASSERT_NE, as
    // the slider branch does.
    template <typename W> W* C(const char* name) const
    {
        W* w = tabs->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Members are destroyed in reverse order, so pages, then tabs, go before dialogs and station.
    app::Station station;
    RecordingDialogs dialogs;
    QList<int> logged;
    std::unique_ptr<QTabWidget> tabs;
    std::unique_ptr<ui::SettingsPages> pages;
};

// A name and address that pass the checks, so ApplySettingsPage can succeed. The failed-check test
// shows that " ab " and "ул. 1" do not pass.
Settings ValidSettings()
{
    Settings s;
    s.Edit_Name_Zavd = QStringLiteral("Зал игр");
    s.Edit_Adr_Zavd = QStringLiteral("ул. Ленина, 1");
    return s;
}

bool SameValue(const records::FieldDesc& d, const Settings& a, const Settings& b)
{
    const records::FieldValue x = d.get(a), y = d.get(b);
    return x.i == y.i && x.s == y.s && (x.f == y.f || (x.f != x.f && y.f != y.f));
}

} // namespace

TEST(SettingsPages, EverySettingOfThePagesHasItsControl)
{
    QTemporaryDir dir;
    PagesFixture f(dir.path());
    // Empty means every setting of the pages has a control; otherwise the names of the unbound
    // settings are printed.
    EXPECT_TRUE(f.pages->UnboundSettings().isEmpty()) << f.pages->UnboundSettings().join(u',').toStdString();
    // Spin boxes carry the ranges of the pages.
    for (const app::SettingRange& r : app::SettingRanges()) {
        if (auto* s = f.tabs->findChild<QSpinBox*>(QString::fromLatin1(r.name))) {
            EXPECT_EQ(s->minimum(), r.min) << r.name;
            EXPECT_EQ(s->maximum(), r.max) << r.name;
        } else {
            auto* sl = f.C<QAbstractSlider>(r.name);
            ASSERT_NE(sl, nullptr);
            EXPECT_EQ(sl->minimum(), r.min);
            EXPECT_EQ(sl->maximum(), r.max);
        }
    }
    // Text fields stop at the stored length.
    EXPECT_EQ(f.C<QLineEdit>("Edit_IPServer")->maxLength(), 19);
    EXPECT_EQ(f.C<QLineEdit>("Edit_KodVal")->maxLength(), 4);
}

// Fill, change every control, apply, save, load as at the next start, fill
// again: every value is as it was left.
TEST(SettingsPages, RoundTripKeepsEveryValue)
{
    QTemporaryDir dir;
    // Folder fields must name folders that exist, so this one is created first.
    const QString media = dir.filePath(QStringLiteral("media"));
    QDir().mkpath(media);
    Settings start = ValidSettings();
    // One discount row and one staff member, so the lists take part in the round trip.
    start.NarSkidList.append({0, 1000, 5, 0});
    start.StaffList.append({0, QStringLiteral("Иванов"), QStringLiteral("123"), false});
    PagesFixture f(dir.path(), start);
    f.pages->FillSettingsPage();
    // The values as filled, used as the baseline for counting what the edits changed.
    const Settings filled = f.pages->PageValues();

    // Every simple control gets another value than the one it shows.
    int changed = 0;
    // Only controls whose object name is a settings field are touched; helper controls are
    // skipped.
    for (QCheckBox* c : f.tabs->findChildren<QCheckBox*>())
        if (records::FindSettingsField(c->objectName())) {
            c->setChecked(!c->isChecked());
            ++changed;
        }
    for (QSpinBox* s : f.tabs->findChildren<QSpinBox*>())
        if (records::FindSettingsField(s->objectName())) {
            // Always moves away from the shown value: it shows min+1 unless it already does, in
            // which case it shows min+2. For example, a 0..10 box showing 1 becomes 2.
            s->setValue(s->value() == s->minimum() + 1 ? s->minimum() + 2 : s->minimum() + 1);
            ++changed;
        }
    for (QLineEdit* e : f.tabs->findChildren<QLineEdit*>())
        if (const records::FieldDesc* d = records::FindSettingsField(e->objectName())) {
            // The field's number and an apostrophe, cut to the field's length; for example, field
            // 12 gets "12 т'екст". The apostrophe is there so the cleaning of texts can be
            // checked.
            e->setText(QStringLiteral("%1 т'екст").arg(d->number).left(e->maxLength()));
            ++changed;
        }
    // Values the rules keep: passwords of digits, existing folders, a
    // recipient address, names that pass the checks, no template files.
    for (const char* pw :
         {"PasEdit_ParolN", "PasEdit_ParolZ", "Password_ParolZapIgr", "Password_ParolZakProg", "Password_ParolZakDen"})
        f.C<QLineEdit>(pw)->setText(QStringLiteral("4711"));
    f.C<QLineEdit>("Edit_PapFonMuzk")->setText(media);
    f.C<QLineEdit>("Edit_ZapReklVideoS")->setText(media);
    f.C<QLineEdit>("Edit_OtprMail")->setText(QStringLiteral("boss@example.org"));
    f.C<QLineEdit>("Edit_Name_Zavd")->setText(QStringLiteral("Зал Север"));
    f.C<QLineEdit>("Edit_Adr_Zavd")->setText(QStringLiteral("пр. Мира, 10"));
    // Emptied so no template file has to exist.
    f.C<QLineEdit>("EditF_Chek")->clear();
    f.C<QLineEdit>("EditF_ZK")->clear();
    f.C<QCheckBox>("CheckBox_FotoBD")->setChecked(false); // needs the server database
    f.C<QCheckBox>("CheckBox_ZaprRabProg")->setChecked(false);
    // Overrides the generic change and gives this box the same value as SpinEdit_NomCheta.
    f.C<QSpinBox>("SpinEdit_NNomCheta")->setValue(f.C<QSpinBox>("SpinEdit_NomCheta")->value());
    // Radio groups: another button; combo boxes: another item; the slider.
    f.C<QRadioButton>("RadioBox4")->setChecked(true);
    f.C<QRadioButton>("RadioBox_PoluSoob2")->setChecked(true);
    f.C<QRadioButton>("RadioBox_SkidDK2")->setChecked(true);
    f.C<QRadioButton>("RadioBox_SbosNarDK2")->setChecked(true);
    f.C<QRadioButton>("RadioBox_FotoLog1")->setChecked(true);
    f.C<QRadioButton>("RadioBox_ZK1")->setChecked(true);
    f.C<QRadioButton>("Radio_VibFisReg1")->setChecked(true);
    f.C<QRadioButton>("Radio_MetodOtbrVD1")->setChecked(true);
    f.C<QRadioButton>("Radio_ProizvOpl1")->setChecked(true);
    f.C<QRadioButton>("Radio_AutoLisIgrN1")->setChecked(true);
    f.C<QComboBox>("OfficeComboBox_lang")->setCurrentIndex(1);
    f.C<QComboBox>("ComboBox_FotoLogKamera")->setCurrentIndex(1);
    f.C<QFontComboBox>("FontComboBox_ShriftOtch")->setCurrentIndex(2);
    f.C<QAbstractSlider>("TrackEdit_FotoLogChustv")->setValue(3700);
    // The colour button keeps its value in the kirvoColor property, so setting that property is
    // how it is changed.
    f.C<QPushButton>("Color_FonVDv")->setProperty("kirvoColor", 0x123456);
    f.C<QGroupBox>("Panel_IspDanAdm")->setChecked(true);
    // Guards against the loops finding nothing, for example when object names stop matching the
    // settings fields.
    EXPECT_GT(changed, 120);

    // What the controls hold before applying; then adjusted below to what the rules turn it into.
    Settings expected = f.pages->PageValues();
    int differs = 0;
    for (const records::FieldDesc& d : records::SettingsFields())
        differs += d.page != '-' && !SameValue(d, filled, expected);
    EXPECT_GT(differs, 130);
    // What the rules make of the values: the registrar switched on clears
    // the copies; texts are cleaned.
    expected.SpinEdit_KolCopChek = 0;
    // Reading the file raises font sizes below 10 to 10.
    expected.FontUpper.Si = std::max(expected.FontUpper.Si, 10);
    expected.FontLower.Si = std::max(expected.FontLower.Si, 10);
    // Only these text fields lose the apostrophe that the generic text put in; the other texts
    // keep it through the round trip.
    for (QString* t : {&expected.Edit_Name_Firm, &expected.Edit_INN_Zavd, &expected.Edit31, &expected.Edit32,
                       &expected.Edit33, &expected.Edit34, &expected.Edit35, &expected.Edit36})
        t->remove(u'\'');

    // On failure, the notices that were shown are printed.
    ASSERT_TRUE(f.pages->ApplySettingsPage()) << f.dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(f.dialogs.shown.isEmpty());
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    QString error;
    ASSERT_TRUE(records::SaveSettings(f.station.Settings, env, false, false, &error)) << error.toStdString();

    // LoadSettings overwrites the fields the file holds. Read says the file was found and read.
    Settings loaded = ValidSettings();
    ASSERT_EQ(records::LoadSettings(loaded, env).state, records::SettingsFileState::Read);
    // A second fixture plays the next start: the loaded values are filled onto new pages and read
    // back. lost names every page field that differs from expected.
    PagesFixture g(dir.path(), loaded);
    g.pages->FillSettingsPage();
    const Settings shown = g.pages->PageValues();
    QStringList lost;
    for (const records::FieldDesc& d : records::SettingsFields())
        if (d.page != '-' && !SameValue(d, expected, shown))
            lost << QString::fromLatin1(d.name);
    EXPECT_TRUE(lost.isEmpty()) << lost.join(u',').toStdString();
}

TEST(SettingsPages, FailedCheckShowsItsNoticeAndFocusesTheField)
{
    QTemporaryDir dir;
    PagesFixture f(dir.path(), ValidSettings());
    f.tabs->resize(1200, 700);
    // The tabs are shown and made the active window, because hasFocus is only true inside the
    // active window.
    f.tabs->show();
    QApplication::setActiveWindow(f.tabs.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.tabs.get()));
    f.pages->FillSettingsPage();
    // Starts on another tab, so the test sees the pages switch to tab 0, where the failing field
    // is.
    f.tabs->setCurrentIndex(5);

    f.C<QLineEdit>("Edit_Name_Zavd")->setText(QStringLiteral(" ab "));
    // Changed together with the failing name, to show that a failed check leaves station.Settings
    // untouched (IspolZvuk stays 1).
    f.C<QCheckBox>("IspolZvuk")->setChecked(false);
    EXPECT_FALSE(f.pages->ApplySettingsPage());
    EXPECT_EQ(f.dialogs.shown.size(), 1);
    EXPECT_EQ(f.tabs->currentIndex(), 0);
    EXPECT_TRUE(f.C<QLineEdit>("Edit_Name_Zavd")->hasFocus());
    EXPECT_EQ(f.station.Settings.IspolZvuk, 1);

    f.C<QLineEdit>("Edit_Name_Zavd")->setText(QStringLiteral("Зал игр"));
    // With the name fixed, the too-short address is now the first failure, and it brings a second
    // notice.
    f.C<QLineEdit>("Edit_Adr_Zavd")->setText(QStringLiteral("ул. 1"));
    f.tabs->setCurrentIndex(6);
    EXPECT_FALSE(f.pages->ApplySettingsPage());
    EXPECT_EQ(f.dialogs.shown.size(), 2);
    EXPECT_EQ(f.tabs->currentIndex(), 0);
    EXPECT_TRUE(f.C<QLineEdit>("Edit_Adr_Zavd")->hasFocus());

    // Once both are right, the rules' results are shown on the pages.
    f.C<QLineEdit>("Edit_Adr_Zavd")->setText(QStringLiteral("ул. Ленина, 1"));
    // A password box ticked with a non-digit password, and the card discount set to button 2.
    // After applying, the pages show what the rules made of them: the box unticked and
    // RadioBox_SkidDK1 chosen.
    f.C<QCheckBox>("CheckBox_ParolN")->setChecked(true);
    f.C<QLineEdit>("PasEdit_ParolN")->setText(QStringLiteral("ab"));
    f.C<QRadioButton>("RadioBox_SkidDK2")->setChecked(true);
    EXPECT_TRUE(f.pages->ApplySettingsPage());
    EXPECT_EQ(f.station.Settings.IspolZvuk, 0);
    EXPECT_FALSE(f.C<QCheckBox>("CheckBox_ParolN")->isChecked());
    EXPECT_TRUE(f.C<QRadioButton>("RadioBox_SkidDK1")->isChecked());
}

TEST(SettingsPages, AStoredChoiceWithoutAButtonIsKept)
{
    QTemporaryDir dir;
    Settings s = ValidSettings();
    // 7 matches none of the three buttons.
    s.Radio_ProizvOpl = 7;
    PagesFixture f(dir.path(), s);
    f.pages->FillSettingsPage();
    for (const char* n : {"Radio_ProizvOpl0", "Radio_ProizvOpl1", "Radio_ProizvOpl2"})
        EXPECT_FALSE(f.C<QRadioButton>(n)->isChecked());
    // Applying with no button checked must keep the stored 7 rather than replace it.
    ASSERT_TRUE(f.pages->ApplySettingsPage());
    EXPECT_EQ(f.station.Settings.Radio_ProizvOpl, 7);
}

TEST(SettingsPages, StaffAccessShowsTickedOnlyWithStaff)
{
    QTemporaryDir dir;
    Settings s = ValidSettings();
    // Stored ticked, but shown unticked while StaffList is empty.
    s.Panel_IspDanAdm = 1;
    PagesFixture f(dir.path(), s);
    f.pages->FillSettingsPage();
    EXPECT_FALSE(f.C<QGroupBox>("Panel_IspDanAdm")->isChecked());
    // Changes station.Settings directly; the next fill reads it from there.
    f.station.Settings.StaffList.append({0, QStringLiteral("Петров"), QStringLiteral("1"), false});
    f.pages->FillSettingsPage();
    EXPECT_TRUE(f.C<QGroupBox>("Panel_IspDanAdm")->isChecked());
}

TEST(SettingsPages, EnableCouplings)
{
    QTemporaryDir dir;
    PagesFixture f(dir.path(), ValidSettings());
    f.pages->FillSettingsPage();
    // The cases run on one set of pages and their settings carry over, so each row sets every
    // control its target depends on. The failure message names the row by its first control.
    auto check = [&](const char* n, bool on) { f.C<QAbstractButton>(n)->setChecked(on); };
    auto enabled = [&](const char* n) { return f.C<QWidget>(n)->isEnabled(); };
    struct Case {
        std::vector<std::pair<const char*, bool>> set;
        const char* target;
        bool expect;
    } cases[] = {
        {{{"CheckBox_IspDK", true}, {"Radio_ProizvOpl1", true}}, "Check_IgrpoDK", true},
        {{{"CheckBox_IspDK", true}, {"Radio_ProizvOpl0", true}}, "Check_IgrpoDK", false},
        {{{"CheckBox_IspDK", false}, {"Radio_ProizvOpl1", true}}, "Check_IgrpoDK", false},
        {{{"CheckBox_IspDK", true}, {"Radio_ProizvOpl1", true}, {"Check_IgrpoDK", true}}, "Check_ZapIgrMenAvans", true},
        {{{"CheckBox_IspDK", true}, {"Radio_ProizvOpl2", true}, {"Check_IgrpoDK", true}},
         "Check_ZapIgrMenAvans",
         false},
        {{{"CheckBox_IspDK", false}}, "CheckBox_AutEntrDK", false},
        {{{"CheckBox_IspDK", true}}, "CheckBox_AutEntrDK", true},
        {{{"CheckBox_IspDK", true}, {"RadioBox_SkidDK2", true}}, "ListView_DKS", true},
        {{{"CheckBox_IspDK", true}, {"RadioBox_SkidDK1", true}}, "CheckBox_SbosAutoNarDK", false},
        {{{"CheckBox_IspDK", true}, {"RadioBox_SkidDK2", true}, {"CheckBox_SbosAutoNarDK", true}},
         "RadioBox_SbosNarDK2",
         true},
        {{{"CheckBox_IspDK", true}, {"RadioBox_SkidDK2", true}, {"CheckBox_SbosAutoNarDK", false}},
         "RadioBox_SbosNarDK2",
         false},
        {{{"RadioBox_Seti", true}}, "Edit_IPServer", true},
        {{{"RadioBox_Local", true}}, "Edit_IPServer", false},
        {{{"RadioBox_Local", true}}, "CheckBox_LogSvoi", false},
        {{{"RadioBox_Seti", true}, {"CheckBox_IspDK", true}}, "Check_RabAntiKafe", true},
        {{{"RadioBox_Seti", true}, {"CheckBox_IspDK", false}}, "CheckBox_EdinBDDK", false},
        {{{"CheckBox_VestiLog", false}}, "CheckBox_VestiFotoLog", false},
        {{{"CheckBox_VestiLog", true}, {"CheckBox_VestiFotoLog", false}}, "RadioBox_FotoLog1", false},
        {{{"CheckBox_VestiLog", true}, {"CheckBox_VestiFotoLog", true}, {"RadioBox_FotoLog0", true}},
         "SpinEdit_FotoLogTimer",
         false},
        {{{"CheckBox_VestiLog", true}, {"CheckBox_VestiFotoLog", true}, {"RadioBox_FotoLog1", true}},
         "TrackEdit_FotoLogChustv",
         true},
        {{{"Check_ProizZV", true}}, "Edit_ProizZVs", true},
        {{{"Check_ProizZV", false}}, "Button_ProizZVm", false},
        {{{"CheckBox_ParolZ", true}}, "PasEdit_ParolZ", true},
        {{{"CheckBox_ParolZakDen", false}}, "Password_ParolZakDen", false},
        {{{"RadioBox_ZK2", true}}, "EditF_ZK", true},
        {{{"RadioBox_ZK1", true}}, "Button_Fail_ZK", false},
        {{{"Check_Kol_SchetB", false}}, "SpinEdit_Kol_Schet", false},
        {{{"CheckBox_NNomChetaB", true}}, "SpinEdit_NNomCheta", true},
        {{{"Check_KolDnNew", false}}, "Label_KolDnNew", false},
        {{{"Check_KolHit", true}}, "Spin_KolHitI", true},
        {{{"Check_IspFonIzobr", false}}, "Check_IspFonIzobrM", false},
        {{{"Check_IspFonMuzk", true}}, "Button_PapFonMuzk", true},
        {{{"Check_AutVihRP", true}}, "SpinEdit_AutVihRPI", false}, // identification is off
    };
    for (const Case& c : cases) {
        for (const auto& [name, on] : c.set)
            check(name, on);
        EXPECT_EQ(enabled(c.target), c.expect) << c.target << " after " << c.set.front().first;
    }
    // The last row's target stays disabled because Panel_IspDanAdm is off; ticking the panel
    // enables it.
    f.C<QGroupBox>("Panel_IspDanAdm")->setChecked(true);
    check("Check_AutVihRP", true);
    EXPECT_TRUE(enabled("SpinEdit_AutVihRPI"));
}

// Every coupling of the pages: with all its conditions met the control is
// enabled (unless its action has not arrived yet); any one condition turned
// the other way disables it.
TEST(SettingsPages, EveryCouplingFollowsEachOfItsConditions)
{
    QTemporaryDir dir;
    PagesFixture f(dir.path(), ValidSettings());
    f.pages->FillSettingsPage();
    const struct {
        std::vector<const char*> targets;
        // A target is enabled only while every control listed here is on.
        std::vector<const char*> when; // all checked
    } rows[] = {
        {{"SpinEdit_Kol_Schet"}, {"Check_Kol_SchetB"}},
        {{"SpinEdit_NNomCheta"}, {"CheckBox_NNomChetaB"}},
        {{"Radio_VibFisReg0", "Radio_VibFisReg1", "Button_NastrDriver"}, {"Check_IspFisReg"}},
        {{"Spin_KolDnNewI", "Label_KolDnNew"}, {"Check_KolDnNew"}},
        {{"Spin_KolHitI"}, {"Check_KolHit"}},
        {{"Edit_IspFonIzobrS", "Button_IspFonIzobr", "Check_IspFonIzobrR", "Check_IspFonIzobrM"},
         {"Check_IspFonIzobr"}},
        {{"Edit_PapFonMuzk", "Button_PapFonMuzk"}, {"Check_IspFonMuzk"}},
        {{"Button_ProizZVn", "Edit_ProizZVs", "Button_ProizZVm"}, {"Check_ProizZV"}},
        {{"Check_IspPayCARD"}, {"CheckBox_IspSposOpl"}},
        {{"Edit_KodVal", "Button_PayCARD"}, {"CheckBox_IspSposOpl", "Check_IspPayCARD"}},
        {{"Check_IgrpoDK"}, {"CheckBox_IspDK", "Radio_ProizvOpl1"}},
        {{"Check_ZapIgrMenAvans"}, {"CheckBox_IspDK", "Radio_ProizvOpl1", "Check_IgrpoDK"}},
        {{"PasEdit_ParolN"}, {"CheckBox_ParolN"}},
        {{"PasEdit_ParolZ"}, {"CheckBox_ParolZ"}},
        {{"Password_ParolZapIgr"}, {"CheckBox_ParolZapIgr"}},
        {{"Password_ParolZakProg"}, {"CheckBox_ParolZakProg"}},
        {{"Password_ParolZakDen"}, {"CheckBox_ParolZakDen"}},
        {{"SpinEdit_AutVihRPI", "Label_AutVihRP"}, {"Panel_IspDanAdm", "Check_AutVihRP"}},
        {{"Button_Disin_ZK", "EditF_ZK", "Button_Fail_ZK"}, {"RadioBox_ZK2"}},
        {{"CheckBox_VestiFotoLog", "Label_FotoLogKamera", "ComboBox_FotoLogKamera", "Label_FotoLogMesto",
          "Edit_FotoLogMesto", "Button_FotoLogMesto", "Button_PokFotoLog"},
         {"CheckBox_VestiLog"}},
        {{"RadioBox_FotoLog0", "RadioBox_FotoLog1"}, {"CheckBox_VestiLog", "CheckBox_VestiFotoLog"}},
        {{"Label_FotoLogTimer", "SpinEdit_FotoLogTimer", "Label_FotoLogTimer2", "Label_FotoLogChustv",
          "TrackEdit_FotoLogChustv"},
         {"CheckBox_VestiLog", "CheckBox_VestiFotoLog", "RadioBox_FotoLog1"}},
        {{"Button_SbrosNarDK", "Calc_SkidNarDK1", "SpinEdit_SkidNarDK2", "ListView_DKS", "Button_AddNarSkidDK",
          "Button_RedNarSkidDK", "Button_UdalNarSkidDK", "CheckBox_SbosAutoNarDK"},
         {"CheckBox_IspDK", "RadioBox_SkidDK2"}},
        {{"RadioBox_SbosNarDK1", "RadioBox_SbosNarDK2"},
         {"CheckBox_IspDK", "RadioBox_SkidDK2", "CheckBox_SbosAutoNarDK"}},
        {{"Button_FotoSKam"}, {"CheckBox_IspDK", "Check_VklKamera"}},
        {{"Button_DB_Dobav",    "Button_DB_Korrk", "Button_DB_Udal",       "Button_DB_Smen",   "Edit_PREDPR",
          "Edit_ZAVED",         "ExPanel_BD",      "CheckBox_ZaprRabProg", "Label_PoluSoob",   "RadioBox_PoluSoob1",
          "RadioBox_PoluSoob2", "Label_IPServer",  "Edit_IPServer",        "Label_Portt",      "SpinEdit_Portt",
          "Button_ProvSoed",    "CheckBox_FotoBD", "Label_ClearBD",        "DateEdit_ClearBD", "Button_FileBD",
          "Edit_FileBD",        "CheckBox_LogSvoi"},
         {"RadioBox_Seti"}},
        {{"Check_RabAntiKafe", "CheckBox_EdinBDDK"}, {"RadioBox_Seti", "CheckBox_IspDK"}},
    };
    // These four buttons stay disabled even when all their conditions are met.
    const QSet<QString> withoutAction
        = {"Button_AddNarSkidDK", "Button_RedNarSkidDK", "Button_UdalNarSkidDK", "Button_SbrosNarDK"};
    // A radio button goes off when another button of its group is chosen.
    auto set = [&](const char* name, bool on) {
        QWidget* w = f.C<QWidget>(name);
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->setChecked(on);
        auto* b = qobject_cast<QAbstractButton*>(w);
        ASSERT_NE(b, nullptr) << name;
        if (on || !qobject_cast<QRadioButton*>(b) || !b->group())
            return b->setChecked(on);
        for (QAbstractButton* other : b->group()->buttons())
            if (other != b)
                return other->setChecked(true);
    };
    // A target inside the card tab also needs CheckBox_IspDK, which is switched on without being
    // listed as a condition.
    QWidget* cardTab = f.C<QWidget>("TabSheet_NDK");
    QMap<QString, QStringList> tested;
    for (const auto& row : rows)
        for (const char* target : row.targets) {
            SCOPED_TRACE(target);
            QWidget* w = f.C<QWidget>(target);
            ASSERT_NE(w, nullptr);
            for (const char* c : row.when)
                set(c, true);
            // The whole card tab follows its first box.
            if (cardTab->isAncestorOf(w))
                set("CheckBox_IspDK", true);
            EXPECT_EQ(w->isEnabled(), !withoutAction.contains(QLatin1String(target))) << "all conditions met";
            // Each condition is flipped alone and then put back, so the next one is tested with
            // all the others met.
            for (const char* c : row.when) {
                set(c, false);
                EXPECT_FALSE(w->isEnabled()) << "with " << c << " the other way";
                set(c, true);
            }
            // target → sorted list of its conditions, in the same form as the map built from the
            // program's table below.
            QStringList& when = tested[QString::fromLatin1(target)];
            for (const char* c : row.when)
                when << QString::fromLatin1(c);
            when.sort();
        }
    // The program's table has no coupling this test does not know.
    QMap<QString, QStringList> table;
    for (const ui::EnableCoupling& row : ui::EnableCouplings())
        for (const char* target : row.enable) {
            // Conditions that require a control to be off get " off". The test rows list only "on"
            // conditions, so equality also shows that the table has no "off" conditions. Rows
            // naming the same target are merged here.
            QStringList& when = table[QString::fromLatin1(target)];
            for (const ui::ControlState& c : row.when)
                when << QString::fromLatin1(c.control) + (c.checked ? QString() : QStringLiteral(" off"));
            when.sort();
        }
    EXPECT_EQ(table, tested);
}

// The payment timing buttons: "Играть только по Дисконтным Картам" only with
// discount cards and payment "перед игрой"; "Запретить играть, если
// стоимость игры меньше аванса" only while that box is enabled and on.
// Disabled boxes keep their values, on the page and when applied, because
// the payment reads them as stored.
TEST(SettingsPages, PaymentTimingCouplesTheCardOnlyBoxes)
{
    QTemporaryDir dir;
    Settings s = ValidSettings();
    s.CheckBox_IspDK = 1;
    s.Check_IgrpoDK = 1;
    s.Check_ZapIgrMenAvans = 1;
    // Payment after the game, so both boxes are filled ticked but disabled.
    s.Radio_ProizvOpl = 0; // after the game
    PagesFixture f(dir.path(), s);
    f.pages->FillSettingsPage();
    auto* onlyCards = f.C<QCheckBox>("Check_IgrpoDK");
    auto* advance = f.C<QCheckBox>("Check_ZapIgrMenAvans");
    EXPECT_FALSE(onlyCards->isEnabled()) << "as filled";
    EXPECT_FALSE(advance->isEnabled()) << "as filled";
    EXPECT_TRUE(onlyCards->isChecked());
    EXPECT_TRUE(advance->isChecked());

    const struct {
        const char* timing;
        bool cards;
        bool onlyCardsOn;
        bool onlyCardsEnabled;
        bool advanceEnabled;
    } cases[] = {
        {"Radio_ProizvOpl1", true, true, true, true},     {"Radio_ProizvOpl1", true, false, true, false},
        {"Radio_ProizvOpl1", false, true, false, false},  {"Radio_ProizvOpl0", true, true, false, false},
        {"Radio_ProizvOpl2", true, true, false, false},   {"Radio_ProizvOpl1", true, true, true, true},
        {"Radio_ProizvOpl0", false, false, false, false}, {"Radio_ProizvOpl1", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.timing) + (c.cards ? " cards" : " no cards") + (c.onlyCardsOn ? " only cards" : ""));
        f.C<QRadioButton>(c.timing)->setChecked(true);
        f.C<QCheckBox>("CheckBox_IspDK")->setChecked(c.cards);
        onlyCards->setChecked(c.onlyCardsOn);
        EXPECT_EQ(onlyCards->isEnabled(), c.onlyCardsEnabled);
        EXPECT_EQ(advance->isEnabled(), c.advanceEnabled);
    }

    // Payment after the game: both boxes off the page's use, their values
    // stored as they are.
    f.C<QRadioButton>("Radio_ProizvOpl0")->setChecked(true);
    onlyCards->setChecked(true);
    advance->setChecked(true);
    ASSERT_FALSE(onlyCards->isEnabled());
    ASSERT_FALSE(advance->isEnabled());
    // Applying must store both disabled boxes as ticked and leave them ticked and disabled on the
    // page.
    ASSERT_TRUE(f.pages->ApplySettingsPage()) << f.dialogs.shown.join(u'|').toStdString();
    EXPECT_EQ(f.station.Settings.Radio_ProizvOpl, 0);
    EXPECT_EQ(f.station.Settings.Check_IgrpoDK, 1);
    EXPECT_EQ(f.station.Settings.Check_ZapIgrMenAvans, 1);
    EXPECT_TRUE(onlyCards->isChecked());
    EXPECT_TRUE(advance->isChecked());
    EXPECT_FALSE(onlyCards->isEnabled()) << "after applying";

    // A stored timing without a button (none chosen) is not "перед игрой".
    f.station.Settings.Radio_ProizvOpl = 7;
    f.pages->FillSettingsPage();
    EXPECT_FALSE(onlyCards->isEnabled());
    EXPECT_FALSE(advance->isEnabled());
}

// Pictures of every page in Russian and in English, for people to look at:
// <build>/screenshots/settings_<tab>_<lang>.png.
TEST(SettingsPages, Screenshots)
{
    QTemporaryDir dir;
    Settings s = ValidSettings();
    // Two discount rows, one card holder and one staff member, so the lists in the pictures are
    // not empty. DatS is a day number.
    s.NarSkidList = {{0, 1000, 5, 0}, {0, 5000, 10, 0}};
    s.CardHolderList.append(records::AListKlSkid());
    s.CardHolderList[0].FIO = QStringLiteral("Сидоров Сидор");
    s.CardHolderList[0].Kod = QStringLiteral("1234567");
    s.CardHolderList[0].DatS = 46000.5;
    s.CardHolderList[0].Skidka = 5;
    s.CardHolderList[0].Avans = 250;
    s.StaffList.append({0, QStringLiteral("Иванов И.И."), QStringLiteral("12345"), false});
    s.CheckBox_IspDK = 1;
    PagesFixture f(dir.path(), s);
    f.tabs->resize(1200, 700);
    f.tabs->show();
    const QString out = kirvo::test::ScreenshotFolder();
    // Index 3 is null, so that tab gets no picture.
    const char* tabs[] = {"TabSheet_NOsn", "TabSheet_NKlient", "TabSheet_NChek", nullptr,
                          "TabSheet_NDK",  "TabSheet_NAdm",    "TabSheet_NBD"};
    for (int lang : {0, 1}) {
        // BuildTextTable loads the texts for lang and passes the captions of the tabs through
        // these WindowCaptions. The language index is then set and the pages are filled again in
        // that language.
        ui::WindowCaptions captions(f.tabs.get());
        QString file;
        BuildTextTable(lang, file, dir.path(), f.dialogs, &captions);
        f.station.Settings.LanguageIndex = uint8_t(lang);
        f.pages->FillSettingsPage();
        for (int i = 0; i < 7; ++i) {
            if (!tabs[i])
                continue;
            f.tabs->setCurrentIndex(i);
            // Gives the newly chosen tab time to paint before it is grabbed.
            QTest::qWait(20);
            const QString path
                = QStringLiteral("%1/settings_%2_%3.png")
                      .arg(out, QString::fromLatin1(tabs[i]), lang ? QStringLiteral("en") : QStringLiteral("ru"));
            EXPECT_TRUE(f.tabs->grab().save(path)) << path.toStdString();
        }
    }
    // Building both text tables and filling must not have shown any notice.
    EXPECT_TRUE(f.dialogs.shown.isEmpty()) << f.dialogs.shown.join(u'|').toStdString();
    // Puts the process-wide text state back for the tests that follow.
    ResetTextState();
}

TEST(SettingsPages, ListsShowTheRecordAndARowFillsTheFields)
{
    QTemporaryDir dir;
    Settings s = ValidSettings();
    for (int i = 0; i < 3; ++i) {
        records::AListKlSkid k;
        k.FIO = QStringLiteral("Клиент %1").arg(i);
        k.Kod = QString::number(1000 + i);
        // Only holder 1 has a photo and only holder 2 has a birthday, so each column has a filled
        // and an empty case.
        k.Foto = i == 1 ? QStringLiteral("photo.jpg") : QString();
        k.DR = i == 2 ? 32000 : 0;
        k.Skidka = uint8_t(i * 5);
        s.CardHolderList.append(k);
    }
    s.StaffList.append({0, QStringLiteral("Петров"), QStringLiteral("555"), false});
    PagesFixture f(dir.path(), s);
    f.pages->FillSettingsPage();
    auto* dk = f.C<QTreeView>("ListView_DK");
    QAbstractItemModel* m = dk->model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 14);
    // Column 0 numbers the rows from one, so row 1 shows 2.
    EXPECT_EQ(m->index(1, 0).data().toInt(), 2);
    EXPECT_EQ(m->index(1, 3).data().toString(), QStringLiteral("Да"));
    EXPECT_EQ(m->index(0, 4).data().toString(), QString());
    EXPECT_EQ(m->index(2, 4).data().toString(), FormatDate(32000));
    // The model accepts a new header caption and reports it back.
    EXPECT_TRUE(m->setHeaderData(2, Qt::Horizontal, QStringLiteral("Name")));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Name"));

    // A holder without a birthday shows an empty date.
    dk->setCurrentIndex(m->index(0, 0));
    EXPECT_EQ(f.C<QDateEdit>("DateEdit_DRKientDK")->text().trimmed(), QString());
    dk->setCurrentIndex(m->index(2, 0));
    EXPECT_EQ(f.C<QLineEdit>("Edit_FIOKientDK")->text(), QStringLiteral("Клиент 2"));
    EXPECT_EQ(f.C<QLineEdit>("Edit_KodKientDK")->text(), QStringLiteral("1002"));
    // Holder 2's discount is 2 × 5 = 10.
    EXPECT_EQ(f.C<QSpinBox>("SpinEdit_SkidKientDK")->value(), 10);

    auto* staff = f.C<QTreeWidget>("ListView4");
    ASSERT_EQ(staff->topLevelItemCount(), 1);
    // The staff password never shows in the clear.
    EXPECT_EQ(staff->topLevelItem(0)->text(1), QStringLiteral("Петров"));
    EXPECT_NE(staff->topLevelItem(0)->text(2), QStringLiteral("555"));
    EXPECT_FALSE(staff->topLevelItem(0)->text(2).contains(QStringLiteral("555")));

    // A holder added to the register shows on the next fill.
    f.station.Settings.CardHolderList.append(records::AListKlSkid());
    f.pages->FillSettingsPage();
    EXPECT_EQ(m->rowCount(), 4);
}

// The clear button of the database page follows its date: a valid date
// above day 10 and before the server's day minus 3; the button itself does
// nothing.
TEST(SettingsPages, ClearButtonFollowsTheDate)
{
    QTemporaryDir dir;
    // A server day number three quarters of the way into a day. The hook makes the pages read it,
    // and FromDayNumber turns it into today's date.
    const double now = 46000.75;
    SetServerNowSource([now] { return now; });
    PagesFixture f(dir.path(), ValidSettings());
    f.pages->FillSettingsPage();
    f.C<QRadioButton>("RadioBox_Seti")->setChecked(true);
    auto* date = f.C<QDateEdit>("DateEdit_ClearBD");
    auto* button = f.C<QPushButton>("Button_ClearBD");
    const QDate today = FromDayNumber(now).date();
    // Day number 0, so day0.addDays(10) is day 10, the lowest date the rule still refuses.
    const QDate day0(1899, 12, 30);
    const struct {
        QDate date;
        bool enabled;
    } cases[] = {
        {today.addDays(-3), false}, {today.addDays(-4), true},    {today, false},
        {today.addDays(1), false},  {date->minimumDate(), false}, // the empty field
        {day0.addDays(10), false},  {day0.addDays(11), true},     {today.addDays(-400), true},
    };
    for (const auto& c : cases) {
        date->setDate(c.date);
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.date.toString(Qt::ISODate).toStdString();
    }
    // The lowest date shows as an empty field.
    date->setDate(date->minimumDate());
    EXPECT_EQ(date->text().trimmed(), QString());
    // With the local database the page is off; enabling it applies the rule.
    date->setDate(today.addDays(-4));
    // With the local database the whole page is disabled, the button included. Going back to the
    // server brings the date rule into force again.
    f.C<QRadioButton>("RadioBox_Local")->setChecked(true);
    EXPECT_FALSE(button->isEnabled());
    f.C<QRadioButton>("RadioBox_Seti")->setChecked(true);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(f.dialogs.shown.isEmpty());
    // Restores the server clock for the tests that follow.
    SetServerNowSource({});
}

// Adding and editing establishments check the two names; deleting saves the
// settings; switching (button or double click) takes the row, writes log
// entry 20 and shows text 533. No row of the list is added or changed.
TEST(SettingsPages, EstablishmentButtons)
{
    QTemporaryDir dir;
    db::DbSettings dbs;
    dbs.zavedId = 1;
    // A link whose establishment list is set directly, so the pages need no server.
    db::DbLink link(dbs, db::DbConfig(), nullptr, [] {});
    const QList<db::AListZav> rows = {{1, QStringLiteral("Firm A"), QStringLiteral("Hall A"), "1", "Street 1"},
                                      {7, QStringLiteral("Firm B"), QStringLiteral("Hall B"), "7", "Street 7"}};
    link.establishments() = rows;
    Settings s = ValidSettings();
    s.CurrentEstablishmentID = 1;
    s.DbMode = db::kDbServer;
    PagesFixture f(dir.path(), s);
    f.station.Db = &link;
    // The pages get dbs itself, so switching can change zavedId.
    f.pages->SetDbSettings(&dbs);
    int saves = 0;
    // Counts each save and always reports success.
    f.pages->SetSaveSettings([&] { return ++saves > 0; });
    QSignalSpy changed(f.pages.get(), &ui::SettingsPages::settingsChanged);
    f.pages->FillSettingsPage();
    auto* list = f.C<QTreeWidget>("ListView_BD");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // A picture of the page in server mode with its list.
    f.tabs->resize(1200, 700);
    f.tabs->setCurrentIndex(6);
    f.tabs->show();
    list->setCurrentItem(list->topLevelItem(0));
    // A date 30 days back, which the clear rule accepts.
    f.C<QDateEdit>("DateEdit_ClearBD")->setDate(QDate::currentDate().addDays(-30));
    QTest::qWait(20);
    EXPECT_FALSE(kirvo::test::SaveScreenshot(*f.tabs, QStringLiteral("settings_TabSheet_NBD_server_ru")).isEmpty());

    // The four establishment buttons follow the database choice: disabled with the local one,
    // enabled with the server.
    for (const char* b : {"Button_DB_Dobav", "Button_DB_Korrk", "Button_DB_Udal", "Button_DB_Smen"}) {
        f.C<QRadioButton>("RadioBox_Local")->setChecked(true);
        EXPECT_FALSE(f.C<QPushButton>(b)->isEnabled()) << b;
        f.C<QRadioButton>("RadioBox_Seti")->setChecked(true);
        EXPECT_TRUE(f.C<QPushButton>(b)->isEnabled()) << b;
    }

    auto* firm = f.C<QLineEdit>("Edit_PREDPR");
    auto* hall = f.C<QLineEdit>("Edit_ZAVED");
    const struct {
        const char* firm;
        const char* hall;
        int text; // 0: accepted
    } cases[] = {{"", "Hall", 351}, {" ' ", "Hall", 351}, {"Firm", "", 352}, {"Firm", "Hall", 0}};
    for (const char* button : {"Button_DB_Dobav", "Button_DB_Korrk"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(button) + " " + c.firm + "|" + c.hall);
            f.dialogs.shown.clear();
            changed.clear();
            firm->setText(QString::fromLatin1(c.firm));
            hall->setText(QString::fromLatin1(c.hall));
            f.C<QPushButton>(button)->click();
            EXPECT_EQ(f.dialogs.shown, c.text ? QStringList{GetTextN(c.text)} : QStringList());
            // An accepted add or edit emits settingsChanged exactly once, and a rejected one never
            // does.
            EXPECT_EQ(changed.count(), c.text ? 0 : 1);
        }
    // Neither the list nor the link gained or changed a row.
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(link.establishments().size(), 2);

    f.C<QPushButton>("Button_DB_Udal")->click();
    EXPECT_EQ(saves, 1);
    // Deleting saved once and left both rows in place.
    EXPECT_EQ(link.establishments().size(), 2);

    // Switching, with the action log in the data folder.
    const records::ActionLogConfig savedLog = records::CurrentActionLogConfig();
    records::ActionLogConfig logConfig;
    logConfig.dataFolder = dir.path();
    logConfig.CheckBox_VestiLog = true;
    logConfig.now = [] { return 46000.5; };
    records::SetActionLogConfig(logConfig);
    f.dialogs.shown.clear();
    // Row 1 is establishment 7. Switching writes its id into the settings and into dbs, copies its
    // three texts into the fields and empties the list.
    list->setCurrentItem(list->topLevelItem(1));
    f.C<QPushButton>("Button_DB_Smen")->click();
    EXPECT_EQ(f.station.Settings.CurrentEstablishmentID, 7);
    EXPECT_EQ(dbs.zavedId, 7);
    EXPECT_EQ(f.C<QLineEdit>("Edit_Name_Zavd")->text(), QStringLiteral("Hall B"));
    EXPECT_EQ(f.C<QLineEdit>("Edit_Name_Firm")->text(), QStringLiteral("Firm B"));
    EXPECT_EQ(f.C<QLineEdit>("Edit_Adr_Zavd")->text(), QStringLiteral("Street 7"));
    EXPECT_EQ(f.dialogs.shown, QStringList{GetTextN(533) + QStringLiteral(": Hall B")});
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // The list is refilled so a double click can switch back to establishment 1.
    link.establishments() = rows;
    f.pages->FillSettingsPage();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    records::SetActionLogConfig(savedLog);
    EXPECT_EQ(f.station.Settings.CurrentEstablishmentID, 1);
    EXPECT_EQ(f.C<QLineEdit>("Edit_Name_Zavd")->text(), QStringLiteral("Hall A"));

    // Both switches were logged as action 20, each record naming the hall it switched to.
    QFile logFile(QDir(dir.path()).filePath(QStringLiteral("log.k17")));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const records::LogReadResult read = records::ReadLogRecords(logFile.readAll());
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].action, 20);
    EXPECT_TRUE(read.records[0].text.contains("Hall B")) << read.records[0].text.toStdString();
    EXPECT_EQ(read.records[1].action, 20);
    EXPECT_TRUE(read.records[1].text.contains("Hall A"));
}
