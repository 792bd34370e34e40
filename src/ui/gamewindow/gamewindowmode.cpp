/*
 * Joins the game window grid, the game session, the idle media and the payment desk into one mode.
 * They are linked through std::function hooks, so none of them calls another directly. The
 * constructor builds them in a fixed order: window and media, then the idle timer, then the
 * session with hooks back into window and media, then the payment desk on top of the session, then
 * the hot keys. Enter and Leave switch the global keys, music, idle timer and tile videos on and
 * off. The other methods pass key and tile actions on to the session.
 */
#include "ui/gamewindow/gamewindowmode.h"

#include "i18n/dialogs.h"
#include "records/datetime.h"
#include "ui/games/videolength.h"
#include "ui/gamewindow/enlargedpreview.h"
#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/idleadvert.h"
#include "ui/gamewindow/idlemedia.h"
#include "ui/gamewindow/videopanel.h"
#include "ui/payment/paymentdesk.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <QVideoSink>
#include <vector>

namespace kirvo::ui {

GameWindowMode::GameWindowMode(app::Station& station, QWidget* page, TimerLookup timers,
                               std::unique_ptr<platform::ProcessControl> processes, QObject* parent)
    : QObject(parent)
    , st_(station)
    , page_(page)
    , processes_(processes ? std::move(processes) : std::make_unique<platform::LinuxProcessControl>())
{
    // Captures `timers` by reference, so it is used only inside this constructor; with an empty
    // lookup every name yields null.
    auto lookup
        = [&timers](const char* name) -> QTimer* { return timers ? timers(QString::fromLatin1(name)) : nullptr; };
    window_ = std::make_unique<GameWindow>(station, page);
    media_ = std::make_unique<IdleMedia>(station, page->window());
    idleTimer_ = lookup("Timer_ZapReklVideo");
    // Without a main-window timer of that name, the idle timer is made here and owned by this
    // object.
    if (!idleTimer_) {
        idleTimer_ = new QTimer(this);
        idleTimer_->setObjectName(QStringLiteral("Timer_ZapReklVideo"));
    }
    // Restarts the idle countdown from zero. A setting below 1 is raised to 1 second, so 0 gives
    // 1000 ms and 30 gives 30000 ms; with the option off the timer stays stopped.
    auto restartIdle = [this] {
        idleTimer_->stop();
        if (st_.Settings.Check_ZapReklVideo) {
            idleTimer_->setInterval(std::max(1, st_.Settings.Spin_ZapReklVideoI) * 1000);
            idleTimer_->start();
        }
    };
    // The advert is shown only while no game runs; ShowIdleAdvert itself does nothing when an
    // advert is already open or a modal window is active.
    connect(idleTimer_, &QTimer::timeout, this, [this] {
        if (!session_->GameRunning())
            media_->ShowIdleAdvert();
    });
    media_->restartIdleTimer = restartIdle;

    kiosk::SessionHooks h;
    h.pauseTileVideos = [this] { window_->PauseTileVideos(); };
    h.resumeTileVideos = [this] { window_->ResumeTileVideos(); };
    h.stopMusic = [this] { media_->StopMusic(); };
    h.startMusic = [this] { media_->StartMusic(); };
    h.restartIdleTimer = restartIdle;
    // These main-window callbacks are read at call time, so they may be set after construction; an
    // unset inGameWindowMode counts as true.
    h.setStayOnTop = [this](bool on) {
        if (setStayOnTop)
            setStayOnTop(on);
    };
    h.bringToFront = [this] {
        if (bringToFront)
            bringToFront();
    };
    h.inGameWindowMode = [this] { return inGameWindowMode ? inGameWindowMode() : true; };
    kiosk::SessionTimers t;
    t.TimerZapuskIgr = lookup("TimerZapuskIgr");
    t.TimerZakrIgr = lookup("TimerZakrIgr");
    t.TimerProvZapIgra = lookup("TimerProvZapIgra");
    t.Timer_NeZapIgr = lookup("Timer_NeZapIgr");
    t.Timer_ActivGlForm = lookup("Timer_ActivGlForm");
    // processes_ is declared before session_, so it is destroyed after the session that was given
    // a reference to it.
    session_ = std::make_unique<kiosk::GameSession>(station, *processes_, h, t);
    window_->gameRunning = [this] { return session_->GameRunning(); };
    window_->idleTimerOff = [this] { idleTimer_->stop(); };
    window_->idleTimerOn = restartIdle;
    // The pager maps a grid slot to a game index: a single click shows the enlarged preview, a
    // double click starts the game.
    window_->tileClicked = [this](int slot) { PokazVideoIgri(slot); };
    window_->tileDoubleClicked = [this](int slot) { ZapuskIgri(slot); };
    // The price choice and the payment before or after the game.
    payment_ = std::make_unique<PaymentDesk>(station, *session_, page->window());

    hotKeys_ = std::make_unique<platform::GameHotKeys>();
    // Delete closes the running game only while the main window reports this mode, or when no mode
    // check is set.
    connect(hotKeys_.get(), &platform::GameHotKeys::deletePressed, this, [this] {
        if (!inGameWindowMode || inGameWindowMode())
            DeleteKey();
    });
    connect(hotKeys_.get(), &platform::GameHotKeys::ctrlSpacePressed, this, [this] {
        if (ctrlSpace)
            ctrlSpace();
    });
}

GameWindowMode::~GameWindowMode() = default;

QTimer* GameWindowMode::timer(const char* name) const
{
    // Session timers are looked up first; then the two held here; any other name gives null.
    if (QTimer* t = session_->timer(name))
        return t;
    if (QString::fromLatin1(name) == QLatin1String("Timer_ZapReklVideo"))
        return idleTimer_;
    if (QString::fromLatin1(name) == QLatin1String("Timer_AutoLisIgr"))
        return window_->autoPagingTimer();
    return nullptr;
}

void GameWindowMode::Enter()
{
    // Grabs the global keys, builds the grid, then stops and starts the music so a fresh random
    // piece plays. The idle timer is rearmed the same way restartIdle does it.
    hotKeys_->SetRegistered(true);
    window_->BuildGameWindow();
    media_->StopMusic();
    media_->StartMusic();
    idleTimer_->stop();
    if (st_.Settings.Check_ZapReklVideo) {
        idleTimer_->setInterval(std::max(1, st_.Settings.Spin_ZapReklVideoI) * 1000);
        idleTimer_->start();
    }
}

void GameWindowMode::Leave()
{
    // Undoes Enter: releases the keys and stops the idle timer, music and tile videos; the grid
    // itself stays built.
    hotKeys_->SetRegistered(false);
    idleTimer_->stop();
    media_->StopMusic();
    window_->StopTileVideos();
}

void GameWindowMode::DeleteKey()
{
    session_->CloseRunningGame(false);
}

bool GameWindowMode::HotKey(int k)
{
    return session_->HotKeyStart(k);
}

void GameWindowMode::ShutDown()
{
    // DeleteKey and ShutDown differ only in the flag passed to CloseRunningGame.
    session_->CloseRunningGame(true);
}

bool GameWindowMode::TestStart(records::AListIgri& g)
{
    return session_->TestStart(g);
}

void GameWindowMode::ZapuskIgri(int slot)
{
    const int game = window_->pager().GameAt(slot);
    // Any index outside 0..Games.size()-1, such as -1, is ignored.
    if (game < 0 || game >= st_.Games.size())
        return;
    session_->StartDecision(st_.Games.at(game));
}

void GameWindowMode::PokazVideoIgri(int slot)
{
    const int game = window_->pager().GameAt(slot);
    if (game < 0 || game >= st_.Games.size())
        return;
    const records::AListIgri& g = st_.Games.at(game);
    // A game without an existing video file gives no preview and leaves the idle countdown as it
    // was.
    if (g.PutVideo.isEmpty() || !QFileInfo::exists(g.PutVideo))
        return;
    media_->ShowEnlargedPreview(g);
    // A shown preview counts as activity: stop and start restart the idle countdown with its
    // current interval.
    if (st_.Settings.Check_ZapReklVideo) {
        idleTimer_->stop();
        idleTimer_->start();
    }
}

} // namespace kirvo::ui
