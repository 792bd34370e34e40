// Pictures of the main window in each mode, in Russian and English, written
// to <build>/screenshots for people to look at.
#include "i18n/texts.h"
#include "mainwindow.h"
#include "records/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;

TEST(ShellScreenshots, EachModeInRussianAndEnglish)
{
    const QString out = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../screenshots"));
    ASSERT_TRUE(QDir().mkpath(out));
    SetMessageBoxRunner([](QMessageBox&) { return int(QMessageBox::Ok); });
    SetSoundPlayer([](SystemSound) {});

    struct Lang {
        uint8_t index;
        const char* tag;
    };
    for (const Lang& lang : {Lang{0, "ru"}, Lang{1, "en"}}) {
        QTemporaryDir dir;
        records::Settings s;
        s.LanguageIndex = lang.index;
        s.Edit_Name_Firm = QStringLiteral("Клуб «Вираж»");
        s.CheckBox_IsPanelUprvl = 1;
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        ASSERT_TRUE(records::SaveSettings(s, env, false, false));

        ResetTextState();
        TAForm1 w;
        StartOptions o;
        o.dataFolder = dir.path();
        o.yazikPath = dir.filePath(QStringLiteral("none"));
        o.interactive = false;
        ASSERT_TRUE(w.Start(o));
        w.resize(1200, 748);
        w.show();
        QTest::qWait(50);

        const std::pair<const char*, std::function<void()>> modes[] = {
            {"welcome", [] {}},
            {"gamewindow", [&] { w.EnterGameWindow(); }},
            {"cashdesk", [&] { w.EnterCashDesk(); }},
            {"settings", [&] { w.EnterSettings(); }},
        };
        for (const auto& [name, enter] : modes) {
            enter();
            if (w.IsFullScreenForm())
                w.LeaveFullScreen();
            QTest::qWait(20);
            const QPixmap shot = w.grab();
            EXPECT_FALSE(shot.isNull());
            const QString file = QStringLiteral("%1/shell_%2_%3.png").arg(out, QLatin1String(name), QLatin1String(lang.tag));
            EXPECT_TRUE(shot.save(file)) << file.toStdString();
        }
        w.close();
    }
    SetMessageBoxRunner({});
    SetSoundPlayer({});
    ResetTextState();
}
