// Pictures of the main window in each mode, in Russian and English, written
// to <build>/screenshots for people to look at.
#include "i18n/texts.h"
#include "records/settings.h"
#include "ui/shell/mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "ui/screenshots.h"

using namespace kirvo;
using namespace kirvo::ui;

// For each of two languages, writes settings with a firm name and the control panel flag and
// starts a window at 1200 × 748. It steps through four modes, checks the page, the mode buttons
// and the title in each, and saves a grab as shell_<mode>_<tag>.png in the screenshot folder.
TEST(ShellScreenshots, EachModeInRussianAndEnglish)
{
    const QString out = kirvo::test::ScreenshotFolder();
    // Every message box is answered Ok unseen, so starting or switching modes never blocks on one.
    SetMessageBoxRunner([](QMessageBox&) { return int(QMessageBox::Ok); });
    SetSoundPlayer([](SystemSound) {});

    struct Lang {
        uint8_t index;
        const char* tag;
    };
    for (const Lang& lang : {Lang{0, "ru"}, Lang{1, "en"}}) {
        // A new temporary folder per language, so no settings of the Russian round reach the
        // English one.
        QTemporaryDir dir;
        records::Settings s;
        s.LanguageIndex = lang.index;
        s.Edit_Name_Firm = QStringLiteral("Клуб «Вираж»");
        s.CheckBox_IsPanelUprvl = 1;
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        ASSERT_TRUE(records::SaveSettings(s, env, false, false));

        // Clears the text table before the window builds its captions, so the second round does
        // not start from the first round's texts.
        ResetTextState();
        MainWindow w;
        StartOptions o;
        o.dataFolder = dir.path();
        o.yazikPath = dir.filePath(QStringLiteral("none"));
        o.interactive = false;
        ASSERT_TRUE(w.Start(o));
        w.resize(1200, 748);
        w.show();
        QTest::qWait(50);

        // Each mode: the page a user sees, and the mode button that shows
        // which mode it is (none on the welcome page).
        struct Mode {
            const char* name;
            std::function<void()> enter;
            int page;
            int button;
        };
        // button is the index of the toolbar action that must be checked. The −1 of the welcome
        // page means none of the first three is.
        const Mode modes[] = {
            {"welcome", [] {}, kPageWelcome, -1},
            {"gamewindow", [&] { w.EnterGameWindow(); }, kPageGameWindow, 0},
            {"cashdesk", [&] { w.EnterCashDesk(); }, kPageCashDesk, 1},
            {"settings", [&] { w.EnterSettings(); }, kPageSettings, 2},
        };
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBarEx1"));
        ASSERT_NE(bar, nullptr);
        for (const Mode& m : modes) {
            const char* name = m.name;
            SCOPED_TRACE(std::string(name) + " " + lang.tag);
            m.enter();
            // A mode may have gone full screen; leaving it keeps the grab at the window's own
            // size.
            if (w.IsFullScreenForm())
                w.LeaveFullScreen();
            QTest::qWait(20);
            EXPECT_EQ(w.PageControl1()->currentIndex(), m.page);
            const QList<QAction*> acts = bar->actions();
            // With cashdesk (button 1), action 1 must be checked and actions 0 and 2 must not.
            for (int i = 0; i < 3 && i < acts.size(); ++i)
                EXPECT_EQ(acts[i]->isChecked(), i == m.button) << "mode button " << i;
            EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("Клуб «Вираж»"))) << w.windowTitle().toStdString();
            const QPixmap shot = w.grab();
            EXPECT_FALSE(shot.isNull());
            const QString file
                = QStringLiteral("%1/shell_%2_%3.png").arg(out, QLatin1String(name), QLatin1String(lang.tag));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
        w.close();
    }
    // Runners and the text table are cleared after both rounds, so later tests start from their
    // own state.
    SetMessageBoxRunner({});
    SetSoundPlayer({});
    ResetTextState();
}
