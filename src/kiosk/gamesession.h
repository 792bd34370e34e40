#pragma once
// Start and supervision of a game program: the start decision of a tile
// double click, a hot key F1..F12 or the test button; the delayed start;
// the supervision check; the closing of a game and what follows it.
//
// The game's processes are tracked as a tree: every program the kiosk
// starts leads a session of its own, and the game is that session together
// with every descendant of its processes. Closing a game ends this tree (and
// processes named like a catalogue game), never a process that merely
// started on the station while the game ran.
#include "app/station.h"
#include "platform/process.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

namespace kirvo::kiosk {

class HistoryWriter;

// How a game's program is started.
struct LaunchCommand {
    QString program; // what is executed (searched in PATH without a folder)
    QStringList args;
    QString folder;          // working folder
    QString runningName;     // RunningProgram: the file name, or the whole path
    bool executable = false; // IsExecutablePath held
};

// Native programs start directly; ".exe", ".com" and ".bat" start through
// `windowsRunner` (a command line such as "wine"; empty when there is
// none, and the start then fails); anything else opens with the desktop's
// program for it ("xdg-open").
LaunchCommand MakeLaunchCommand(const QString& putExe, const QString& windowsRunner);
// The runner of kirvo.ini, or "wine" when that is installed, or empty.
QString ResolveWindowsRunner(const QString& configured);

// FindGameProcess: the id of the first process named `runningName`
// (exactly), or named like it with "_DirectToRift.exe" (any case) made
// ".exe"; 0 when none.
int64_t FindGameProcess(const QList<platform::ProcessInfo>& all, const QString& runningName);
// The processes KillProcessesNamed ends: name or executable file name equal
// to `name` without regard to case; never `ownPid`.
QList<int64_t> ProcessesNamed(const QList<platform::ProcessInfo>& all, const QString& name, int64_t ownPid);

// What the session needs from the rest of the program. Every hook may be
// left empty.
struct SessionHooks {
    // The game-start password check; true when the start is refused.
    std::function<bool()> startPasswordRefuses;
    // The price choice: sets PriceMode and AmountDue (leaves AmountDue below
    // 0 when closed without a choice).
    std::function<void()> choosePrice;
    // The payment routine: true when the game may go on (nothing was due,
    // or an order was paid and recorded), false when cancelled. Unset: the
    // payment is not available yet, and starts that need it are refused
    // with a message.
    std::function<bool()> pay;
    std::function<void()> pauseTileVideos;
    std::function<void()> resumeTileVideos;
    std::function<void()> stopMusic;
    // Starts the background music when the option and its folder allow;
    // otherwise switches the option off.
    std::function<void()> startMusic;
    // Restarts the idle-advertising timer according to Check_ZapReklVideo.
    std::function<void()> restartIdleTimer;
    // The main window stays on top (true) or becomes a normal window.
    std::function<void(bool)> setStayOnTop;
    // What Timer_ActivGlForm does when the session made its own timer.
    std::function<void()> bringToFront;
    std::function<void(const QString& subject, const QString& body, const QString& to)> sendMail;
    // The screen recording: started with the game program (while
    // Check_ProizZV is on) into the file named; stopped at the end of every
    // game, and then stops only a recording that runs.
    std::function<void(const QString& file)> startRecorder;
    std::function<void()> stopRecorder;
    // Action log (104 started, 105 stopped); records::LogAction when unset.
    std::function<void(int action, const QString& note)> logAction;
    // Current date-time; ServerNow when unset.
    std::function<double()> now;
    // Whether the main window is in the game window mode.
    std::function<bool()> inGameWindowMode;
};

// The timers of the main window the session drives; a null one is made by
// the session itself.
struct SessionTimers {
    QTimer* TimerZapuskIgr = nullptr;
    QTimer* TimerZakrIgr = nullptr;
    QTimer* TimerProvZapIgra = nullptr;
    QTimer* Timer_NeZapIgr = nullptr;
    QTimer* Timer_ActivGlForm = nullptr;
};

enum class PriceModeValue : int32_t { Undecided = -1, Time = 0, Game = 1 };

class GameSession : public QObject {
    Q_OBJECT
public:
    GameSession(app::Station& station, platform::ProcessControl& processes, SessionHooks hooks,
                SessionTimers timers = {}, QObject* parent = nullptr);
    ~GameSession() override;

    // ---- the current-game state ----
    records::AListIgri* CurrentGame() const; // null when none or removed
    double AmountDue = 0;
    int32_t PriceMode = 1;
    QString RunningProgram;
    double GameStartTime = 0;

    // Tile double click. False when the decision stopped.
    bool StartDecision(records::AListIgri& g);
    // Hot keys F1..F12 (k = 1..12). False when nothing was started.
    bool HotKeyStart(int k);
    // The test button of the games page for the catalogue entry.
    bool TestStart(records::AListIgri& g);
    // TimerZapuskIgr fired.
    void StartProgram();
    // TimerProvZapIgra fired.
    void SupervisionCheck();
    // Closing timer, Delete hot key; `shutDown` for the end of the program.
    // Returns how many processes were ended.
    int CloseRunningGame(bool shutDown = false);
    void FinishGame();
    void RecordPlayedTime(double t);

    bool GameRunning() const { return !RunningProgram.isEmpty(); }
    // The hooks, for the parts of the program that arrive later (payment,
    // price choice, password, mail, recorder).
    SessionHooks& hooks() { return hooks_; }
    // The process ids of the games started and not yet finished.
    QSet<int64_t> TrackedLeaders() const { return leaders_; }
    QTimer* timer(const char* name) const;

    // The payment timing 0 after, 1 before, 2 none (Radio_ProizvOpl).
    int PaymentTiming() const;

    // The message shown when a start needs the payment routine and there is
    // none yet.
    static QString PaymentMissingText();

    // Waits until the order history handed to the writer is on disk (the
    // end of the program; the session's destructor waits as well).
    void FlushHistory();

    // Hands the history as it is now to the background writer; `onDisk`
    // (may be empty) runs on this thread once that state is on disk (see
    // HistoryWriter::Save). The window never waits for the disk.
    void SaveHistory(std::function<void()> onDisk = {});
    HistoryWriter& historyWriter() { return *historyWriter_; }

signals:
    void programStarted(qint64 pid);
    void gameFinished();

private:
    bool DecidePriceAndPay(records::AListIgri& g);
    void CountLaunch(records::AListIgri& g);
    void ArmStart(int intervalMs);
    double Now() const;
    void Log(int action, const QString& note);
    bool ListProcesses(QList<platform::ProcessInfo>* all);
    bool GameAlive(const QList<platform::ProcessInfo>& all) const;
    int KillProcessesNamed(const QList<platform::ProcessInfo>& all, const QString& name);
    // The game that ran is over: RunningProgram emptied, tiles resumed,
    // action 105 with its name.
    void GameStopped();
    QTimer* Own(QTimer* given, const char* name, int interval, bool singleShot);

    app::Station& st_;
    platform::ProcessControl& proc_;
    SessionHooks hooks_;
    SessionTimers t_;
    records::AListIgri* current_ = nullptr;
    QString currentName_;
    // The order the payment made for the current game (for the played time).
    records::AListOplIIgri* paidOrder_ = nullptr;
    QSet<int64_t> leaders_;
    // Writes the history after a payment or a played time without holding
    // the window.
    std::unique_ptr<HistoryWriter> historyWriter_;
    // Counts the copies handed to the writer (a payment that saved its
    // order itself needs no second copy).
    int saves_ = 0;
    bool lastStartExecutable_ = false;
    int lastStartInterval_ = 500;
};

} // namespace kirvo::kiosk
