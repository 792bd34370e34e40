// The station's mail in the main window, through a real SMTP server over
// implicit TLS: the start mail at the first show, the game-start mail, the
// test button of the card holder page, where failures are told; and the
// update-check option, which never sends anything.
#include "i18n/texts.h"
#include "kiosk/gamesession.h"
#include "net/mail.h"
#include "net/smtpserver.h"
#include "records/actionlog.h"
#include "records/codepage.h"
#include "records/settings.h"
#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/gamewindow/videopanel.h"
#include "ui/settings/settingspages.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "testutil.h"

using namespace kirvo;
using namespace kirvo::ui;
using kirvo::test::SmtpTestServer;
using kirvo::test::WaitUntil;

namespace {

// The login and password are given to both the station settings and the test server; the failure
// text is what the tests look for in log notes and message boxes.
const QString kUser = QStringLiteral("arena-mail");
const QString kPassword = QStringLiteral("Secret-42");
const QString kFailure = QStringLiteral("Отсутствует выход в интернет или не верны почтовые настройки");

using kirvo::test::RunLoop;

// Each test saves `stored` as the station settings in a fresh temporary folder, starts a
// MainWindow on that folder, and talks to a local SMTP server over TLS with certificates from the
// shared test PKI.
class MailWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pki_.ok()) << pki_.error().toStdString();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("received"));
        ResetTextState();
        // Boxes are collected instead of shown and answered with Ok, so nothing modal waits for a
        // user.
        SetMessageBoxRunner([this](QMessageBox& box) {
            boxes.append(box.text());
            return int(QMessageBox::Ok);
        });
        SetSoundPlayer([](SystemSound) {});
        // Background music and the other options are off and the action log is on, so LogNotes has
        // entries to read.
        stored.Check_IspFonMuzk = 0;
        stored.CheckBox_PokPriv = 0;
        stored.CheckBox_VestiLog = 1;
        stored.Edit_Name_Zavd = QStringLiteral("VR Клуб «Арена»");
        stored.Edit_Adr_Zavd = QStringLiteral("г. Минск, ул. Ленина, 1");
        stored.Edit_PNLogin = kUser;
        stored.PasswordEdit_PNParol = kPassword;
        stored.Edit_PNEmail = QStringLiteral("club@arena.test");
        stored.Edit_PNHost = QStringLiteral("127.0.0.1");
        stored.Edit_OtprMail = QStringLiteral("owner@arena.test");
        // The station trusts the test CA through kirvo.ini.
        {
            // QSettings writes the file when it goes out of scope, so the block closes before
            // Start reads kirvo.ini from the same folder.
            QSettings ini(dir.filePath(QStringLiteral("kirvo.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("mail/tls_trust_store"), pki_->caCert);
        }
    }
    void TearDown() override
    {
        window.reset();
        SetMessageBoxRunner({});
        SetSoundPlayer({});
        records::SetActionLogConfig({});
        ResetTextState();
    }

    void StartServer()
    {
        QString error;
        // Received mail goes to the received folder. The server's port is copied into `stored`, so
        // this must run before Start saves the settings.
        ASSERT_TRUE(server.Start(pki_->serverCert, pki_->serverKey, dir.filePath(QStringLiteral("received")), kUser,
                                 kPassword, &error))
            << error.toStdString();
        stored.SpinEdit_PNPort = server.port();
    }

    void Start(bool show = false)
    {
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        // Start always saves `stored` first, so whatever a test changes in `stored` before calling
        // Start is what the window loads.
        ASSERT_TRUE(records::SaveSettings(stored, env, false, false));
        window = std::make_unique<MainWindow>();
        // Every password check passes, so EnterSettings asks for nothing.
        window->passwordGuard = [](app::Guarded) { return true; };
        StartOptions o;
        o.dataFolder = dir.path();
        o.yazikPath = QStringLiteral("/nonexistent/yazik.txt");
        o.interactive = false;
        ASSERT_TRUE(window->Start(o));
        // The sender's limits are set here, after Start, so they apply to every mail the test
        // sends.
        window->mailer().sender().setLimits(net::SendLimits{3000, 6000});
        if (show)
            window->show();
        // What the start-up itself had to say (the station has no game
        // file) is not the mail's.
        startBoxes = boxes;
        boxes.clear();
    }

    // The notes of the action log entries written so far.
    QStringList LogNotes()
    {
        // A missing log file gives an empty list. Each record's text is decoded from code page
        // 1251 before it is compared.
        QFile f(dir.filePath(QStringLiteral("log.k17")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList notes;
        for (const records::LogRecord& r : records::ReadLogRecords(f.readAll()).records)
            notes.append(records::FromCodePage1251(r.text));
        return notes;
    }

    // The same PKI serves every test; SetUp stops on its error before anything else runs.
    const kirvo::test::SharedPki& pki_ = kirvo::test::SharedPki::Get();
    QTemporaryDir dir;
    SmtpTestServer server;
    records::Settings stored;
    std::unique_ptr<MainWindow> window;
    QStringList boxes;
    QStringList startBoxes;
};

} // namespace

TEST_F(MailWindow, UpdateCheckTimerStopsAtItsFirstTickAndTheOptionOnlyChangesTheSetting)
{
    Start();
    QTimer* t = window->Timer(QStringLiteral("TimerObnovlen"));
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isActive()) << "stopped at start-up";
    int ticks = 0;
    QObject::connect(t, &QTimer::timeout, [&] { ++ticks; });
    // At 5 ms, 300 ms of event loop would allow about sixty ticks. Exactly one tick shows the
    // timer stops itself at its first tick.
    t->setInterval(5);
    t->start();
    RunLoop(300);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(t->isActive());

    // The option is shown and stored; applying it starts nothing.
    ASSERT_TRUE(window->EnterSettings());
    auto* box = qobject_cast<QCheckBox*>(window->settingsPages()->Control(QStringLiteral("CheckRadio_DatPoslProfIsp")));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked()) << "the stored default is on";
    box->setChecked(false);
    ASSERT_TRUE(window->settingsPages()->ApplySettingsPage());
    // Applying the page stores 0 for the unchecked box, and the timer still does not start.
    EXPECT_EQ(window->station().Settings.CheckRadio_DatPoslProfIsp, 0);
    EXPECT_FALSE(t->isActive());
}

TEST_F(MailWindow, StartMailGoesOutAtTheFirstShowWithoutHoldingTheWindow)
{
    StartServer();
    // Check_OtprMailZP asks for the start mail at the first show. The empty box list below shows
    // no failure was reported and the window was not held by a modal box.
    stored.Check_OtprMailZP = 1;
    stored.WorkMode = app::kModeGameWindow;
    Start(true);
    ASSERT_TRUE(window->FirstShown());
    // Allows up to 20 s for TLS, login and delivery; the server numbers messages from 1.
    ASSERT_TRUE(WaitUntil([&] { return server.Count() == 1; }, 20000)) << "no start mail arrived";
    const QJsonObject m = server.Message(1);
    EXPECT_EQ(m[u"subject"].toString(), QStringLiteral("Вход в программу"));
    EXPECT_EQ(m[u"from_name"].toString(), stored.Edit_Name_Zavd);
    EXPECT_EQ(m[u"auth_mechanism"].toString(), QStringLiteral("LOGIN"));
    EXPECT_TRUE(m[u"html"].toString().startsWith(QStringLiteral("Вход в программу <br>")));
    // A successful send leaves the option on, unlike the empty-host case below.
    EXPECT_EQ(window->station().Settings.Check_OtprMailZP, 1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MailWindow, StartMailWithAnEmptyHostSwitchesItsOptionOff)
{
    // No server is started: with no host the option is switched off at the first show and nothing
    // is queued.
    stored.Check_OtprMailZP = 1;
    stored.Edit_PNHost.clear();
    Start(true);
    ASSERT_TRUE(window->FirstShown());
    EXPECT_EQ(window->station().Settings.Check_OtprMailZP, 0);
    EXPECT_EQ(window->mailer().sender().Pending(), 0);
}

TEST_F(MailWindow, GameStartMailNamesTheGame)
{
    StartServer();
    stored.Check_OtprMailZI = 1;
    stored.WorkMode = app::kModeGameWindow;
    Start();
    records::AListIgri game;
    game.Name = QStringLiteral("Гонки");
    // /bin/true exits at once, so the game needs no real program.
    game.PutEXE = QStringLiteral("/bin/true");
    game.Ispolz = 1;
    // The game has to be in the station's list. TestStart and StartProgram then take the normal
    // start path, which sends the game-start mail.
    records::AListIgri& g = window->station().Games.append(game);
    kiosk::GameSession& session = window->gameWindow().session();
    ASSERT_TRUE(session.TestStart(g));
    session.StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return server.Count() == 1; }, 20000)) << "no game-start mail arrived";
    EXPECT_EQ(server.Message(1)[u"subject"].toString(), QStringLiteral("Запущена Игра - Гонки"));
    // Closes the game before TearDown destroys the window.
    session.CloseRunningGame(true);
}

TEST_F(MailWindow, FailureOnTheVisitorsScreenGoesToTheLogAndInTheSettingsToTheOperator)
{
    StartServer();
    // The server rejects this login, so every send fails at authentication and nothing is
    // delivered.
    stored.PasswordEdit_PNParol = QStringLiteral("wrong-password");
    stored.WorkMode = app::kModeGameWindow;
    Start();
    ASSERT_EQ(window->WorkMode(), app::kModeGameWindow);
    bool done = false;
    ASSERT_TRUE(window->mailer().SendMail(QStringLiteral("Запущена Игра - Гонки"), QStringLiteral("x"),
                                          QStringLiteral("owner@arena.test"), {},
                                          [&](const net::SendResult&) { done = true; }));
    ASSERT_TRUE(WaitUntil([&] { return done; }, 20000));
    // On the game window a failure must not raise a box. It goes to the action log instead, with
    // the subject and without the password.
    EXPECT_TRUE(boxes.isEmpty()) << "a box over the game window: " << boxes.join(u'\n').toStdString();
    const QStringList notes = LogNotes();
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_TRUE(notes.last().contains(kFailure)) << notes.last().toStdString();
    EXPECT_TRUE(notes.last().contains(QStringLiteral("Запущена Игра - Гонки")));
    EXPECT_FALSE(notes.join(u' ').contains(QStringLiteral("wrong-password")));

    // In settings mode the same failure is told to the operator in exactly one box.
    ASSERT_TRUE(window->EnterSettings());
    done = false;
    ASSERT_TRUE(window->mailer().SendMail(QStringLiteral("Тест"), QStringLiteral("x"),
                                          QStringLiteral("owner@arena.test"), {},
                                          [&](const net::SendResult&) { done = true; }));
    ASSERT_TRUE(WaitUntil([&] { return done; }, 20000));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(kFailure)) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("wrong-password")));
    EXPECT_EQ(server.Count(), 0);
}

TEST_F(MailWindow, TestButtonSendsWithThePageSettingsAndWaitsForTheResult)
{
    StartServer();
    stored.Check_OtprEmailVV = 1;
    stored.WorkMode = app::kModeSettings;
    Start();
    ASSERT_EQ(window->WorkMode(), app::kModeSettings);
    SettingsPages* pages = window->settingsPages();
    auto* button = qobject_cast<QPushButton*>(pages->Control(QStringLiteral("Button_TestEmailDK")));
    auto* field = qobject_cast<QLineEdit*>(pages->Control(QStringLiteral("Edit_EmailKientDK")));
    auto* host = qobject_cast<QLineEdit*>(pages->Control(QStringLiteral("Edit_PNHost")));
    auto* option = qobject_cast<QCheckBox*>(pages->Control(QStringLiteral("Check_OtprEmailVV")));
    ASSERT_TRUE(button && field && host && option);
    // The click only acts on an enabled button, whatever state the page left it in.
    button->setEnabled(true);

    // The address is typed with spaces around it; the recipient checked below shows they are
    // trimmed.
    field->setText(QStringLiteral("  holder@arena.test "));
    button->click();
    // The button is disabled right after the click and enabled again once the send result arrives.
    EXPECT_FALSE(button->isEnabled()) << "the button waits for the result";
    ASSERT_TRUE(WaitUntil([&] { return server.Count() == 1; }, 20000)) << "no test mail arrived";
    ASSERT_TRUE(WaitUntil([&] { return button->isEnabled(); }, 5000));
    const QJsonObject m = server.Message(1);
    EXPECT_EQ(m[u"subject"].toString(), QStringLiteral("Тест E-mail"));
    EXPECT_EQ(m[u"rcpt_tos"].toArray(), QJsonArray({QStringLiteral("holder@arena.test")}));
    EXPECT_TRUE(boxes.isEmpty());

    // Incomplete mail settings on the page: the played-game mail goes off,
    // nothing is sent.
    host->setText(QStringLiteral("  "));
    // With a blank host, the click turns the option off both on the page and in the stored
    // settings, and queues nothing.
    button->click();
    EXPECT_FALSE(option->isChecked());
    EXPECT_EQ(window->station().Settings.Check_OtprEmailVV, 0);
    EXPECT_EQ(window->mailer().sender().Pending(), 0);
    // Gives a late send time to arrive; the count staying at 1 shows the second click sent
    // nothing.
    RunLoop(300);
    EXPECT_EQ(server.Count(), 1);
}
