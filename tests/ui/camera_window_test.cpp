// The camera in the main window, with video files made by ffmpeg standing in
// for the cameras: the photo log started with the window, photographing
// action log entries, following applied settings and stopped at close; the
// administrator tab's camera list, preview, enabling and "Показать", a
// camera chosen there taking effect at once, and its photo-log box drawn
// cleanly; the card holder tab's camera view and snapshot; a recording that
// fails told to the operator.
#include "ui/camera/stationcamera.h"

#include "i18n/texts.h"
#include "kiosk/gamesession.h"
#include "photolog/page.h"
#include "photolog/photolog.h"
#include "photolog/videofile.h"
#include "recorder/recorder.h"
#include "records/actionlog.h"
#include "records/settings.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/settings/settingspages.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include "../photolog/videos.h"
#include "../testutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;
using kirvo::test::WaitUntil;

namespace {

class CameraWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        videos = new QTemporaryDir;
        test::MakeTestPattern(videos->filePath(QStringLiteral("a.mkv")), 320, 240, 2);
        test::MakeTestPattern(videos->filePath(QStringLiteral("b.mkv")), 160, 120, 2);
    }
    static void TearDownTestSuite()
    {
        delete videos;
        videos = nullptr;
    }
    void SetUp() override
    {
        ResetTextState();
        SetMessageBoxRunner([this](QMessageBox& box) {
            notices << box.text();
            return int(QMessageBox::Ok);
        });
        SetSoundPlayer([](SystemSound) {});
    }
    void TearDown() override
    {
        window.reset();
        SetMessageBoxRunner({});
        SetSoundPlayer({});
        records::SetActionLogConfig({});
        ResetTextState();
    }

    // Settings with the action log and the photo log on, the second camera
    // chosen, cards in use.
    static records::Settings Stored()
    {
        records::Settings s;
        s.WorkMode = app::kModeSettings;
        s.CheckBox_VestiLog = 1;
        s.CheckBox_VestiFotoLog = 1;
        s.RadioBox_FotoLog = 0;
        s.FotoLogCamera = QStringLiteral("Камера Б");
        s.CheckBox_IspDK = 1;
        s.Edit_Name_Zavd = QStringLiteral("Клуб");
        s.Edit_Adr_Zavd = QStringLiteral("г. Москва, ул. Ленина, д. 1");
        return s;
    }

    void Start(records::Settings stored)
    {
        ASSERT_FALSE(HasFailure()) << "the test videos";
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        ASSERT_TRUE(records::SaveSettings(stored, env, false, false));
        window = std::make_unique<MainWindow>();
        window->passwordGuard = [](app::Guarded) { return true; };
        photolog::VideoFileFrames::Options o;
        o.loop = true;
        window->camera()->SetCameraProvider(std::make_unique<photolog::VideoFileCameras>(
            QList<photolog::VideoFileCameras::Entry>{
                {QStringLiteral("Камера А"), videos->filePath(QStringLiteral("a.mkv"))},
                {QStringLiteral("Камера Б"), videos->filePath(QStringLiteral("b.mkv"))}},
            o));
        window->camera()->openUrl = [this](const QUrl& u) {
            opened << u.toLocalFile();
            return true;
        };
        StartOptions so;
        so.dataFolder = dir.path();
        so.yazikPath = QStringLiteral("/nonexistent/yazik.txt");
        so.interactive = false;
        ASSERT_TRUE(window->Start(so));
        window->camera()->ffmpeg = QStringLiteral("/nonexistent/ffmpeg");
    }

    template <class T> T* C(const char* name)
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    photolog::PhotoLog& Log() { return *window->camera()->photoLog(); }
    QStringList Photos(const QString& folder) const
    {
        return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    }
    bool Apply()
    {
        const bool ok = window->settingsPages()->ApplySettingsPage();
        EXPECT_TRUE(ok) << notices.join(QLatin1Char('|')).toStdString();
        return ok;
    }

    static QTemporaryDir* videos;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    QStringList notices;
    QStringList opened;
};

QTemporaryDir* CameraWindow::videos = nullptr;

} // namespace

// At start the stored camera runs and each action log entry leaves a photo
// in "fotolog"; applying the settings with the photo log off stops the
// camera; closing the window stops it too.
TEST_F(CameraWindow, PhotoLogRunsFromStartFollowsTheSettingsAndStopsAtClose)
{
    Start(Stored());
    ASSERT_NE(window->camera()->photoLog(), nullptr);
    EXPECT_EQ(Log().cameraIndex(), 1);
    EXPECT_EQ(Log().cameraName(), QStringLiteral("Камера Б"));
    ASSERT_TRUE(WaitUntil([&] { return !Log().camera()->latestFrame().isNull(); }, 10000));

    records::LogAction(5);
    ASSERT_TRUE(Log().waitForIdle(10000));
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("fotolog"));
    EXPECT_FALSE(Photos(folder).isEmpty()) << "the entry was photographed";

    // Motion trigger: the timer runs with half the interval.
    ASSERT_TRUE(window->EnterSettings());
    C<QRadioButton>("RadioBox_FotoLog1")->setChecked(true);
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(Log().motionTimerActive());
    EXPECT_EQ(Log().cameraIndex(), 1);

    C<QCheckBox>("CheckBox_VestiFotoLog")->setChecked(false);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Log().cameraIndex(), -1);
    EXPECT_FALSE(Log().motionTimerActive());

    C<QCheckBox>("CheckBox_VestiFotoLog")->setChecked(true);
    C<QComboBox>("ComboBox_FotoLogKamera")->setCurrentIndex(0);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Log().cameraName(), QStringLiteral("Камера А"));

    window->close();
    EXPECT_EQ(Log().cameraIndex(), -1);
    EXPECT_FALSE(Log().motionTimerActive());
}

// The camera list is the devices' each time the page is shown, with the
// stored one selected; the preview shows only while the action log is on;
// the photo log's controls are enabled as the page state says.
TEST_F(CameraWindow, PageListsTheCamerasAndEnablesItsControls)
{
    Start(Stored());
    ASSERT_TRUE(window->EnterSettings());
    auto* cameras = C<QComboBox>("ComboBox_FotoLogKamera");
    ASSERT_EQ(cameras->count(), 2);
    EXPECT_EQ(cameras->itemText(0), QStringLiteral("Камера А"));
    EXPECT_EQ(cameras->currentText(), QStringLiteral("Камера Б"));

    auto* preview = C<QLabel>("Image_FotoLogKamera");
    struct Case {
        bool log, foto;
        int trigger;
    };
    const Case cases[] = {{true, true, 0}, {true, true, 1}, {true, false, 1}, {false, true, 1}, {false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "log " << c.log << " photo log " << c.foto << " trigger " << c.trigger);
        C<QRadioButton>(c.trigger ? "RadioBox_FotoLog1" : "RadioBox_FotoLog0")->setChecked(true);
        C<QCheckBox>("CheckBox_VestiFotoLog")->setChecked(c.foto);
        C<QCheckBox>("CheckBox_VestiLog")->setChecked(c.log);
        const photolog::PhotoLogPageEnabling e = photolog::PhotoLogPageState(c.log, c.foto, c.trigger);
        EXPECT_EQ(preview->isVisibleTo(preview->parentWidget()), e.preview);
        EXPECT_EQ(C<QWidget>("CheckBox_VestiFotoLog")->isEnabled(), e.photoLog);
        EXPECT_EQ(C<QWidget>("RadioBox_FotoLog1")->isEnabled(), e.trigger);
        EXPECT_EQ(C<QWidget>("SpinEdit_FotoLogTimer")->isEnabled(), e.intervalAndSensitivity && c.foto);
        for (const char* n :
             {"ComboBox_FotoLogKamera", "Edit_FotoLogMesto", "Button_FotoLogMesto", "Button_PokFotoLog"})
            EXPECT_EQ(C<QWidget>(n)->isEnabled(), e.cameraFolderAndShow) << n;
    }
    // The recorder's settings button acts while recording is on.
    C<QCheckBox>("Check_ProizZV")->setChecked(true);
    EXPECT_TRUE(C<QWidget>("Button_ProizZVn")->isEnabled());

    // The preview shows the running camera's picture.
    C<QCheckBox>("CheckBox_VestiLog")->setChecked(true);
    window->SettingsTabs()->setCurrentWidget(C<QWidget>("TabSheet_NAdm"));
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return !preview->pixmap().isNull(); }, 10000)) << "no picture in the preview";
}

// "Показать": the oldest photo of the folder on the page goes to the
// desktop's program; without photos the operator is told and nothing opens.
TEST_F(CameraWindow, ShowOpensTheOldestPhotoOrSaysThereIsNone)
{
    Start(Stored());
    ASSERT_TRUE(window->EnterSettings());
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    C<QLineEdit>("Edit_FotoLogMesto")->setText(folder);

    notices.clear();
    C<QPushButton>("Button_PokFotoLog")->click();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QDir::toNativeSeparators(folder))) << notices[0].toStdString();

    for (const char* n : {"2025_02_03__14_05_09.jpg", "2024_12_31__23_59_59.jpg", "2025_01_01__00_00_00.jpg"}) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    C<QPushButton>("Button_PokFotoLog")->click();
    ASSERT_EQ(opened.size(), 1) << "opened once, by this button only";
    EXPECT_EQ(opened[0], QDir(folder).filePath(QStringLiteral("2024_12_31__23_59_59.jpg")));
    EXPECT_EQ(notices.size(), 1);
}

// The card tab's camera: "Камера" shows the chosen camera in place of the
// photo and enables the snapshot, whose JPEG in "fotolog" goes into the
// photo field; switched off, the photo is back. Without the chosen camera a
// snapshot leaves the field as it was.
TEST_F(CameraWindow, CardSnapshotFillsThePhotoField)
{
    struct Case {
        const char* camera;
        bool photo;
    };
    for (const Case& c : {Case{"Камера Б", true}, Case{"Камера А", true}, Case{"Нет такой", false}}) {
        SCOPED_TRACE(c.camera);
        records::Settings s = Stored();
        s.FotoLogCamera = QString::fromUtf8(c.camera);
        // The photo log off: the card camera opens on its own.
        s.CheckBox_VestiFotoLog = c.camera == std::string("Камера Б");
        Start(s);
        ASSERT_TRUE(window->EnterSettings());
        auto* on = C<QCheckBox>("Check_VklKamera");
        auto* shot = C<QPushButton>("Button_FotoSKam");
        auto* field = C<QLineEdit>("Edit_FotoKientDK");
        auto* view = C<QLabel>("Image_Kamera");
        EXPECT_TRUE(on->isEnabled());
        EXPECT_FALSE(shot->isEnabled());
        field->setText(QStringLiteral("before.jpg"));

        on->setChecked(true);
        EXPECT_TRUE(shot->isEnabled());
        EXPECT_TRUE(view->isVisibleTo(view->parentWidget()));
        EXPECT_FALSE(C<QWidget>("Image_B")->isVisibleTo(view->parentWidget()));
        EXPECT_FALSE(C<QWidget>("Image_NotFoto_B")->isVisibleTo(view->parentWidget()));
        if (c.photo)
            ASSERT_TRUE(WaitUntil([&] { return window->camera()->CardCameraOn(); }, 1000));

        QString taken = QStringLiteral("none");
        QObject::connect(window->camera(), &StationCamera::cardSnapshotTaken, [&](const QString& p) { taken = p; });
        if (c.photo) {
            // The camera's first frames take a moment to decode.
            ASSERT_TRUE(WaitUntil(
                [&] {
                    taken = QStringLiteral("none");
                    shot->click();
                    return WaitUntil([&] { return taken != QStringLiteral("none"); }, 5000) && !taken.isEmpty();
                },
                10000));
            EXPECT_EQ(field->text(), taken);
            EXPECT_EQ(QFileInfo(taken).absolutePath(), QDir(dir.path()).filePath(QStringLiteral("fotolog")));
            QImageReader r(taken);
            EXPECT_EQ(r.format(), QByteArray("jpeg"));
            EXPECT_FALSE(r.read().isNull());
        } else {
            shot->click();
            ASSERT_TRUE(WaitUntil([&] { return taken != QStringLiteral("none"); }, 5000));
            EXPECT_TRUE(taken.isEmpty());
            EXPECT_EQ(field->text(), QStringLiteral("before.jpg"));
        }

        on->setChecked(false);
        EXPECT_FALSE(shot->isEnabled());
        EXPECT_FALSE(view->isVisibleTo(view->parentWidget()));
        EXPECT_FALSE(window->camera()->CardCameraOn());
        window.reset();
    }
}

// Choosing another camera on the page switches the photo log at once: the
// photos and the preview come from it before the settings are applied. With
// the page's photo log off, a choice waits for the settings.
TEST_F(CameraWindow, AChosenCameraTakesEffectAtOnce)
{
    Start(Stored()); // "Камера Б", 160x120, runs
    ASSERT_TRUE(window->EnterSettings());
    window->SettingsTabs()->setCurrentWidget(C<QWidget>("TabSheet_NAdm"));
    window->show();
    auto* cameras = C<QComboBox>("ComboBox_FotoLogKamera");
    ASSERT_EQ(cameras->currentText(), QStringLiteral("Камера Б"));
    ASSERT_EQ(Log().cameraName(), QStringLiteral("Камера Б"));

    // The operator picks "Камера А" (320x240) with the keyboard.
    cameras->setFocus();
    QTest::keyClick(cameras, Qt::Key_Up);
    ASSERT_EQ(cameras->currentText(), QStringLiteral("Камера А"));
    EXPECT_EQ(Log().cameraName(), QStringLiteral("Камера А"));
    EXPECT_EQ(Log().cameraIndex(), 0);
    EXPECT_EQ(window->station().Settings.FotoLogCamera, QStringLiteral("Камера Б")) << "stored only when applied";
    ASSERT_TRUE(WaitUntil([&] { return !Log().camera()->latestFrame().isNull(); }, 10000));
    records::LogAction(5);
    ASSERT_TRUE(Log().waitForIdle(10000));
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("fotolog"));
    const QStringList photos = Photos(folder);
    ASSERT_FALSE(photos.isEmpty());
    EXPECT_EQ(QImageReader(QDir(folder).filePath(photos.last())).size(), QSize(320, 240));
    auto* preview = C<QLabel>("Image_FotoLogKamera");
    ASSERT_TRUE(WaitUntil([&] { return !preview->pixmap().isNull(); }, 10000));

    C<QCheckBox>("CheckBox_VestiFotoLog")->setChecked(false);
    QTest::keyClick(cameras, Qt::Key_Down);
    ASSERT_EQ(cameras->currentText(), QStringLiteral("Камера Б"));
    EXPECT_EQ(Log().cameraName(), QStringLiteral("Камера А"));
}

namespace {

// Pixels of a 2-pixel ring at the left, right and bottom edges of `image`
// that are (nearly) black. The top is left out: the box's title runs there.
int BlackOnEdges(const QImage& image)
{
    int black = 0;
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 48; };
    for (int d = 0; d < 2; ++d) {
        for (int y = 0; y < image.height(); ++y)
            black += dark(d, y) + dark(image.width() - 1 - d, y);
        for (int x = 0; x < image.width(); ++x)
            black += dark(x, image.height() - 1 - d);
    }
    return black;
}

} // namespace

// The photo-log box of the administrator tab, with the action log on and no
// camera (an empty preview): the preview is laid out in the box under its
// controls, and no black rectangle is drawn on the box's edges or round the
// preview, in Russian and in English, before and after scrolling.
TEST_F(CameraWindow, PhotoLogBoxShowsNoBlackRectangle)
{
    for (uint8_t language : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(testing::Message() << "language " << int(language));
        records::Settings s = Stored();
        s.LanguageIndex = language;
        s.FotoLogCamera = QStringLiteral("Нет такой");
        Start(s);
        window->resize(1200, 748);
        window->show();
        ASSERT_TRUE(window->EnterSettings());
        window->SettingsTabs()->setCurrentWidget(C<QWidget>("TabSheet_NAdm"));
        QApplication::processEvents();
        auto* box = C<QWidget>("groupPhotoLog");
        auto* preview = C<QLabel>("Image_FotoLogKamera");
        auto* cameras = C<QWidget>("ComboBox_FotoLogKamera");
        ASSERT_TRUE(preview->isVisible());
        ASSERT_EQ(preview->parentWidget(), box);
        EXPECT_GE(box->layout()->indexOf(preview), 0) << "the preview is outside the box's layout";
        EXPECT_GT(preview->y(), cameras->geometry().bottom());
        EXPECT_TRUE(box->rect().contains(preview->geometry()));

        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
        ASSERT_NE(scroll, nullptr);
        for (const int at : {0, 1}) {
            SCOPED_TRACE(at ? "scrolled to the end" : "at the top");
            scroll->verticalScrollBar()->setValue(at ? scroll->verticalScrollBar()->maximum() : 0);
            QApplication::processEvents();
            EXPECT_EQ(BlackOnEdges(box->grab().toImage()), 0);
            EXPECT_EQ(BlackOnEdges(preview->grab().toImage()), 0);
        }
        window.reset();
    }
}

// A game whose recording cannot be made (the recording folder cannot be
// created) still runs; the failure goes to the action log, and the operator
// is told when an operator mode opens, never over the game window; a
// failure while the settings are on screen is told at once.
TEST_F(CameraWindow, ARecordingFailureIsToldInTheOperatorsModes)
{
    const QString game = QString::fromUtf8(KIRVO_TESTGAME);
    ASSERT_TRUE(QFile::exists(game)) << game.toStdString();
    ASSERT_TRUE(test::WriteFile(dir.filePath(QStringLiteral("taken")), "x"));
    records::Settings s = Stored();
    s.CheckBox_VestiFotoLog = 0;
    s.Radio_ProizvOpl = 2; // no payment
    s.Check_ProizZV = 1;
    s.Edit_ProizZVs = dir.filePath(QStringLiteral("taken/video"));
    Start(s);
    const QString exe = dir.filePath(QStringLiteral("endless-%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(QFile::copy(game, exe));
    records::AListIgri g;
    g.Name = QStringLiteral("Игра");
    g.Ispolz = true;
    g.PutEXE = exe;
    records::AListIgri& added = window->station().Games.append(g);

    window->EnterGameWindow();
    notices.clear();
    kiosk::GameSession& session = window->gameWindow().session();
    ASSERT_TRUE(session.StartDecision(added));
    ASSERT_TRUE(WaitUntil([&] { return session.GameRunning(); }, 5000)) << "the game did not start";
    EXPECT_FALSE(window->camera()->screenRecorder()->IsRecording());
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(session.CloseRunningGame(), 1);

    ASSERT_TRUE(window->EnterSettings());
    ASSERT_TRUE(WaitUntil([&] { return !notices.isEmpty(); }, 2000)) << "the operator was not told";
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QDir::toNativeSeparators(s.Edit_ProizZVs))) << notices[0].toStdString();
    const records::LogReadResult log
        = records::ReadLogRecords(test::ReadFile(QDir(dir.path()).filePath(QStringLiteral("log.k17"))));
    int entries = 0;
    for (const records::LogRecord& r : log.records)
        entries += r.action == 19;
    EXPECT_EQ(entries, 1) << "one action-log entry for the game";

    // On the settings page (a test start from the games page): at once.
    notices.clear();
    EXPECT_FALSE(window->camera()->screenRecorder()->Start(dir.filePath(QStringLiteral("taken/other/a.avi"))));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("other"))) << notices[0].toStdString();
}
