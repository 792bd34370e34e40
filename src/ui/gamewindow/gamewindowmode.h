#pragma once
// The game window mode: the grid of the game window, the game starts from
// it (tile double click, F1..F12), their supervision and the idle media
// around them.
//
// Entry points for the main window (MainWindow):
//   GameWindowMode mode(station, window->Page(kPageGameWindow), timers);
//   EnterGameWindow:   mode.Enter()            (after the page is shown;
//                      grabs Delete and Ctrl+Space system-wide on X11)
//   EnterCashDesk/EnterSettings: mode.Leave()  (releases them)
//   Delete hot key:    mode.DeleteKey()
//   Ctrl+Space while a game has the keyboard: mode.ctrlSpace
//   F1..F12:           mode.HotKey(k)
//   shut-down:         mode.ShutDown()
//   games page "Запустить": mode.TestStart(game)
// The page must hold "Panel3" (tile area), "ButtonLabel_ItogSrok" (control
// bar) and "Splitter_ItogSrok"; missing ones are made.
#include "app/station.h"
#include "kiosk/gamesession.h"
#include "platform/processhotkeys.h"
#include "ui/gamewindow/gamewindow.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace kirvo::ui {

class IdleMedia;
class PaymentDesk;

// Timers of the main window that the game window mode drives (looked up by
// name); null ones are made here.
using TimerLookup = std::function<QTimer*(const QString& name)>;

// The game window mode: the grid, the game session and the idle media.
class GameWindowMode : public QObject {
    Q_OBJECT
public:
    GameWindowMode(app::Station& station, QWidget* page, TimerLookup timers = {},
                   std::unique_ptr<platform::ProcessControl> processes = {}, QObject* parent = nullptr);
    ~GameWindowMode() override;

    void Enter();
    void Leave();
    void DeleteKey();
    bool HotKey(int k);
    void ShutDown();
    bool TestStart(records::AListIgri& g);

    GameWindow& window() { return *window_; }
    kiosk::GameSession& session() { return *session_; }
    IdleMedia& media() { return *media_; }
    // The payment before or after the game, its dialogs and receipts.
    PaymentDesk& payment() { return *payment_; }
    QTimer* timer(const char* name) const;

    // Slot double click (ZapuskIgri) and click (PokazVideoIgri).
    void ZapuskIgri(int slot);
    void PokazVideoIgri(int slot);

    // The main window's form while a game runs: stays on top or not, and
    // brought to the front afterwards. Set by the main window.
    std::function<void(bool)> setStayOnTop;
    std::function<void()> bringToFront;
    std::function<bool()> inGameWindowMode;
    // Ctrl+Space pressed while another program has the keyboard.
    std::function<void()> ctrlSpace;
    platform::GameHotKeys& hotKeys() { return *hotKeys_; }
    // The game-start password, mail and recorder are hooks of the session;
    // the payment and the price choice are connected by payment().

private:
    app::Station& st_;
    QWidget* page_;
    std::unique_ptr<platform::ProcessControl> processes_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<kiosk::GameSession> session_;
    std::unique_ptr<IdleMedia> media_;
    QTimer* idleTimer_ = nullptr;
    std::unique_ptr<platform::GameHotKeys> hotKeys_;
    // Destroyed first: it disconnects itself from the session.
    std::unique_ptr<PaymentDesk> payment_;
};

} // namespace kirvo::ui
