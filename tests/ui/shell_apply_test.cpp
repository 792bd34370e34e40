// What applying the settings puts into effect in the main window: the sound
// after «Применить», the cash desk forced with every mode button locked
// when the required server is missing, and the driver objects.
#include "app/settingsapply.h"
#include "i18n/texts.h"
#include "records/actionlog.h"
#include "records/settings.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/payment/paymentdesk.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;

namespace {

class ShellApply : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTextState();
        SetMessageBoxRunner([](QMessageBox&) { return int(QMessageBox::Ok); });
        SetSoundPlayer([this](SystemSound) { ++sounds; });
    }
    void TearDown() override
    {
        window.reset();
        SetMessageBoxRunner({});
        SetSoundPlayer({});
        records::SetActionLogConfig({});
        ResetTextState();
    }
    void Start(records::Settings stored)
    {
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        ASSERT_TRUE(records::SaveSettings(stored, env, false, false));
        window = std::make_unique<MainWindow>();
        window->passwordGuard = [this](app::Guarded) {
            ++passwords;
            return true;
        };
        window->fillSettingsPage = [] {};
        StartOptions o;
        o.dataFolder = dir.path();
        o.yazikPath = QStringLiteral("/nonexistent/yazik.txt");
        o.interactive = false;
        ASSERT_TRUE(window->Start(o));
    }
    QList<QAction*> ModeButtons() { return window->findChild<QToolBar*>(QStringLiteral("ToolBarEx1"))->actions(); }

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    int sounds = 0;
    int passwords = 0;
};

} // namespace

TEST_F(ShellApply, AppliedSettingsSoundWhenSoundsAreOn)
{
    records::Settings s;
    s.WorkMode = app::kModeSettings;
    s.IspolZvuk = 1;
    Start(s);
    const int before = sounds;
    app::ApplyResult r;
    r.applied = true;
    window->PutAppliedIntoEffect(r);
    EXPECT_EQ(sounds, before + 1);
}

TEST_F(ShellApply, MissingServerForcesTheCashDeskAndLocksEveryModeButton)
{
    records::Settings s;
    s.WorkMode = app::kModeSettings;
    s.CheckBox_PokPriv = 0; // no welcome page first
    Start(s);
    ASSERT_EQ(window->PageControl1()->currentIndex(), kPageSettings);
    // What applying leaves with the option on and no server.
    records::Settings& st = window->station().Settings;
    st.CheckBox_ZaprRabProg = 1;
    st.DbMode = 0;
    st.WorkMode = app::kModeCashDesk;
    app::ApplyResult r;
    r.applied = true;
    r.workLocked = true;
    const int asked = passwords;
    window->PutAppliedIntoEffect(r);
    EXPECT_EQ(window->PageControl1()->currentIndex(), kPageCashDesk);
    EXPECT_EQ(window->WorkMode(), app::kModeCashDesk);
    EXPECT_EQ(passwords, asked) << "the cash desk is forced, not asked for";
    const QList<QAction*> acts = ModeButtons();
    ASSERT_GE(acts.size(), 3);
    EXPECT_FALSE(acts[0]->isEnabled());
    EXPECT_FALSE(acts[1]->isEnabled());
    EXPECT_FALSE(acts[2]->isEnabled());

    // With the server back (or the option off) the buttons come back.
    st.CheckBox_ZaprRabProg = 0;
    app::ApplyResult ok;
    ok.applied = true;
    window->PutAppliedIntoEffect(ok);
    EXPECT_TRUE(acts[2]->isEnabled());
    EXPECT_TRUE(acts[0]->isEnabled());
}

// «Применить» with the registrar and the terminal switched on makes their
// objects in the running station (the first show made none), and switching
// them off releases them.
TEST_F(ShellApply, AppliedSettingsMakeAndReleaseTheDriverObjects)
{
    {
        QFile ini(dir.filePath(QStringLiteral("kirvo.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[fiscal]\ndriver=simulator\n[terminal]\ndriver=simulator\n");
    }
    records::Settings s;
    s.WorkMode = app::kModeSettings;
    Start(s);
    PaymentDesk& pay = window->gameWindow().payment();
    pay.CreateDrivers(0); // what the first show does
    ASSERT_FALSE(pay.drivers().fiscalInUse);
    ASSERT_EQ(pay.drivers().terminal, nullptr);

    records::Settings& st = window->station().Settings;
    st.Check_IspFisReg = 1;
    st.CheckBox_IspSposOpl = 1;
    st.Check_IspPayCARD = 1;
    app::ApplyResult r;
    r.applied = true;
    window->PutAppliedIntoEffect(r);
    EXPECT_TRUE(pay.drivers().fiscalInUse);
    EXPECT_NE(pay.drivers().terminal, nullptr);

    st.Check_IspFisReg = 0;
    st.Check_IspPayCARD = 0;
    window->PutAppliedIntoEffect(r);
    EXPECT_FALSE(pay.drivers().fiscalInUse);
    EXPECT_EQ(pay.drivers().terminal, nullptr);
}
