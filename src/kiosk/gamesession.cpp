#include "gamesession.h"

#include "kiosk/historywriter.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "net/mail.h"
#include "records/actionlog.h"
#include "records/datetime.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>

namespace kirvo::kiosk {

namespace {

// A game's program must name an existing file, whatever its name ends in:
// on this system the extension does not tell a program, and a start of a
// path that names nothing would count a launch and log it while nothing
// runs.
bool ProgramFileMissing(const QString& putExe)
{
    return putExe.isEmpty() || !QFileInfo(putExe).isFile();
}

bool IsWindowsProgram(const QString& path)
{
    const QString tail = path.right(4);
    return tail == QLatin1String(".exe") || tail == QLatin1String(".com") || tail == QLatin1String(".bat");
}

} // namespace

QString ResolveWindowsRunner(const QString& configured)
{
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    return QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty() ? QString() : QStringLiteral("wine");
}

LaunchCommand MakeLaunchCommand(const QString& putExe, const QString& windowsRunner)
{
    LaunchCommand c;
    const QString path = putExe;
    c.executable = records::IsExecutablePath(path);
    const QFileInfo fi(path);
    c.folder = fi.absolutePath();
    if (c.executable) {
        c.runningName = platform::FileNameOfPath(path);
        if (IsWindowsProgram(path)) {
            const QStringList runner = QProcess::splitCommand(windowsRunner);
            if (!runner.isEmpty()) {
                c.program = runner.first();
                c.args = runner.mid(1);
                c.args.append(fi.absoluteFilePath());
            }
        } else {
            c.program = fi.absoluteFilePath();
        }
    } else {
        // Documents, links and the like open with the desktop's program.
        c.runningName = path;
        c.program = QStringLiteral("xdg-open");
        c.args = QStringList{path};
        if (!QFileInfo(c.folder).isDir())
            c.folder = QDir::homePath();
    }
    return c;
}

int64_t FindGameProcess(const QList<platform::ProcessInfo>& all, const QString& runningName)
{
    if (runningName.isEmpty())
        return 0;
    QString alt = runningName;
    alt.replace(QStringLiteral("_DirectToRift.exe"), QStringLiteral(".exe"), Qt::CaseInsensitive);
    for (const platform::ProcessInfo& p : all) {
        if (p.zombie)
            continue;
        if (p.name == runningName || p.name == alt || p.exeName == runningName || p.exeName == alt)
            return p.pid;
    }
    return 0;
}

QList<int64_t> ProcessesNamed(const QList<platform::ProcessInfo>& all, const QString& name, int64_t ownPid)
{
    QList<int64_t> out;
    if (name.isEmpty())
        return out;
    for (const platform::ProcessInfo& p : all) {
        if (p.pid == ownPid || p.zombie)
            continue;
        if (p.name.compare(name, Qt::CaseInsensitive) == 0 || p.exeName.compare(name, Qt::CaseInsensitive) == 0)
            out.append(p.pid);
    }
    return out;
}

// ---------------------------------------------------------------------------

GameSession::GameSession(app::Station& station, platform::ProcessControl& processes, SessionHooks hooks,
                         SessionTimers timers, QObject* parent)
    : QObject(parent)
    , st_(station)
    , proc_(processes)
    , hooks_(std::move(hooks))
    , historyWriter_(std::make_unique<HistoryWriter>())
{
    historyWriter_->failed = [this](const QString& why) {
        app::NoteWriteFailure(st_.Notices, QString::fromLatin1(records::kHistoryFileName), why);
    };
    const bool ownActiv = timers.Timer_ActivGlForm == nullptr;
    t_.TimerZapuskIgr = Own(timers.TimerZapuskIgr, "TimerZapuskIgr", 300, true);
    t_.TimerZakrIgr = Own(timers.TimerZakrIgr, "TimerZakrIgr", 1000, true);
    t_.TimerProvZapIgra = Own(timers.TimerProvZapIgra, "TimerProvZapIgra", 1000, false);
    t_.Timer_NeZapIgr = Own(timers.Timer_NeZapIgr, "Timer_NeZapIgr", 15000, true);
    t_.Timer_ActivGlForm = Own(timers.Timer_ActivGlForm, "Timer_ActivGlForm", 500, true);
    // The delay, the closing timer and the hot-key block each fire once.
    t_.TimerZapuskIgr->setSingleShot(true);
    t_.TimerZakrIgr->setSingleShot(true);
    t_.Timer_NeZapIgr->setSingleShot(true);
    // The paid time ends the game: a coarse timer may fire up to 5 % early,
    // which would cut the visitor's time short.
    t_.TimerZakrIgr->setTimerType(Qt::PreciseTimer);
    connect(t_.TimerZapuskIgr, &QTimer::timeout, this, &GameSession::StartProgram);
    connect(t_.TimerZakrIgr, &QTimer::timeout, this, [this] { CloseRunningGame(false); });
    connect(t_.TimerProvZapIgra, &QTimer::timeout, this, &GameSession::SupervisionCheck);
    if (ownActiv) {
        connect(t_.Timer_ActivGlForm, &QTimer::timeout, this, [this] {
            t_.Timer_ActivGlForm->stop();
            if (hooks_.bringToFront)
                hooks_.bringToFront();
        });
    }
    if (!t_.TimerProvZapIgra->isActive())
        t_.TimerProvZapIgra->start();
}

GameSession::~GameSession()
{
    FlushHistory();
}

void GameSession::FlushHistory()
{
    historyWriter_->Finish();
}

QTimer* GameSession::Own(QTimer* given, const char* name, int interval, bool singleShot)
{
    if (given)
        return given;
    auto* t = new QTimer(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    t->setSingleShot(singleShot);
    return t;
}

QTimer* GameSession::timer(const char* name) const
{
    const QString n = QString::fromLatin1(name);
    for (QTimer* t : {t_.TimerZapuskIgr, t_.TimerZakrIgr, t_.TimerProvZapIgra, t_.Timer_NeZapIgr, t_.Timer_ActivGlForm})
        if (t->objectName() == n)
            return t;
    return nullptr;
}

records::AListIgri* GameSession::CurrentGame() const
{
    if (!current_)
        return nullptr;
    for (const auto& e : st_.Games.entries())
        if (e.get() == current_)
            return current_;
    return nullptr;
}

int GameSession::PaymentTiming() const
{
    return st_.Settings.Radio_ProizvOpl;
}

QString GameSession::PaymentMissingText()
{
    return QStringLiteral("Оплата игры на этой станции пока не подключена. Игру можно запустить только "
                          "с настройкой оплаты «не производить».");
}

double GameSession::Now() const
{
    return hooks_.now ? hooks_.now() : ServerNow();
}

void GameSession::Log(int action, const QString& note)
{
    if (hooks_.logAction)
        hooks_.logAction(action, note);
    else
        records::LogAction(action, 0, 0, note);
}

void GameSession::SaveHistory(std::function<void()> onDisk)
{
    ++saves_;
    records::HistoryOptions o;
    o.DbMode = st_.Settings.DbMode;
    o.CheckBox_IstorZakz = st_.Settings.CheckBox_IstorZakz != 0;
    o.SpinEdit_IstorZakz = st_.Settings.SpinEdit_IstorZakz;
    // A copy goes to the writer thread; a failed write reaches the notices
    // from there.
    historyWriter_->Save(st_.DataFolder, o, st_.History, st_.Settings.SpinEdit_NomCheta, std::move(onDisk));
}

bool GameSession::DecidePriceAndPay(records::AListIgri& g)
{
    // The price: time or game, the choice when both apply.
    AmountDue = 0;
    if (g.VremIgr > 0 && g.CenaIgri <= 0.01) {
        PriceMode = int32_t(PriceModeValue::Time);
        AmountDue = g.CenaVrem;
    } else {
        PriceMode = int32_t(PriceModeValue::Game);
        AmountDue = g.CenaIgri;
    }
    if (g.VremIgr > 0 && g.CenaVrem >= 0.01 && g.CenaIgri >= 0.01) {
        PriceMode = int32_t(PriceModeValue::Undecided);
        AmountDue = -1;
        if (hooks_.choosePrice)
            hooks_.choosePrice();
        else if (st_.dialogs)
            st_.dialogs->ShowMsg(PaymentMissingText());
        if (AmountDue < 0)
            return false;
    }
    paidOrder_ = nullptr;
    const int timing = PaymentTiming();
    // The writer makes room for a copy of the history while the visitor
    // pays, so that the save after the payment does not wait for memory.
    if (timing != 2)
        historyWriter_->Prepare(st_.History.OrderHistory.size() + 1);
    // Without the payment routine nothing that costs money may start: the
    // game would run unpaid.
    if (timing != 2 && !hooks_.pay && AmountDue >= 0.01) {
        if (st_.dialogs)
            st_.dialogs->ShowMsg(PaymentMissingText());
        return false;
    }
    if (timing == 1 && AmountDue >= 0) {
        const size_t before = st_.History.OrderHistory.size();
        const int savesBefore = saves_;
        if (hooks_.pay && !hooks_.pay())
            return false;
        g.Oplach += AmountDue;
        if (st_.History.OrderHistory.size() > before)
            paidOrder_ = st_.History.OrderHistory.back().get();
        // The payment hands its order to the writer itself (its receipts
        // wait for the disk); a copy of the same state again would only
        // hold the window longer.
        if (saves_ == savesBefore)
            SaveHistory();
    }
    return true;
}

void GameSession::CountLaunch(records::AListIgri& g)
{
    g.DT_PosIgr = Now();
    ++g.KolZap;
    records::SaveGameCatalogue(st_.DataFolder, st_.Games, st_.dialogs);
}

void GameSession::ArmStart(int intervalMs)
{
    lastStartInterval_ = intervalMs;
    t_.TimerZapuskIgr->setInterval(intervalMs);
    t_.TimerZapuskIgr->start();
}

bool GameSession::StartDecision(records::AListIgri& g)
{
    if (st_.Settings.CheckBox_ParolZapIgr && hooks_.startPasswordRefuses && hooks_.startPasswordRefuses())
        return false;
    current_ = &g;
    currentName_ = g.Name;
    if (ProgramFileMissing(g.PutEXE))
        return false;
    if (!DecidePriceAndPay(g))
        return false;
    CountLaunch(g);
    ArmStart(g.VremZad > 0 ? g.VremZad * 1000 : 500);
    return true;
}

bool GameSession::HotKeyStart(int k)
{
    if (hooks_.inGameWindowMode && !hooks_.inGameWindowMode())
        return false;
    if (t_.Timer_NeZapIgr->isActive())
        return false;
    records::AListIgri* found = nullptr;
    for (qsizetype i = 0; i < st_.Games.size() && !found; ++i) {
        records::AListIgri& e = st_.Games.at(i);
        // A missing program file anywhere before the match stops every key.
        if (ProgramFileMissing(e.PutEXE))
            return false;
        if (e.Ispolz && e.GorKlv == k)
            found = &e;
    }
    if (!found)
        return false;
    if (st_.Settings.CheckBox_ParolZapIgr && hooks_.startPasswordRefuses && hooks_.startPasswordRefuses())
        return false;
    current_ = found;
    currentName_ = found->Name;
    if (!DecidePriceAndPay(*found))
        return false;
    CountLaunch(*found);
    ArmStart(found->VremZad > 0 ? found->VremZad * 1000 : 500);
    t_.Timer_NeZapIgr->setInterval(lastStartInterval_ + 15000);
    t_.Timer_NeZapIgr->start();
    return true;
}

bool GameSession::TestStart(records::AListIgri& g)
{
    if (ProgramFileMissing(g.PutEXE))
        return false;
    current_ = &g;
    currentName_ = g.Name;
    PriceMode = g.VremIgr < 1 ? int32_t(PriceModeValue::Game) : int32_t(PriceModeValue::Time);
    AmountDue = 0;
    paidOrder_ = nullptr;
    ArmStart(g.VremZad < 1 ? 100 : g.VremZad * 1000);
    return true;
}

void GameSession::StartProgram()
{
    t_.TimerZapuskIgr->stop();
    records::AListIgri* g = CurrentGame();
    if (!g)
        return;
    records::Settings& s = st_.Settings;
    // The music stops.
    if (hooks_.stopMusic)
        hooks_.stopMusic();
    // Mail notice (incomplete mail settings switch the option off). The
    // mail goes out on its own thread: the game does not wait for it.
    if (const std::optional<net::MailNotice> n = net::GameStartMail(s, g->Name); n && hooks_.sendMail)
        hooks_.sendMail(n->subject, n->body, n->to);
    // Screen recording.
    if (s.Check_ProizZV && hooks_.startRecorder) {
        QString folder = s.Edit_ProizZVs;
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        hooks_.startRecorder(folder + FileStamp(Now()) + QStringLiteral(".avi"));
    }
    // The start time is taken with the closing timer's start, so the time
    // played is counted from the moment the paid time is: a slow step below
    // (the log, pausing the tiles) cannot cut a second off the record.
    GameStartTime = Now();
    // The end of the game: a game at the price of time closes after its
    // play time; every game is supervised each second.
    if (PriceMode == int32_t(PriceModeValue::Time) && g->VremIgr > 0) {
        t_.TimerZakrIgr->setSingleShot(true);
        t_.TimerZakrIgr->setInterval(g->VremIgr * 1000);
        t_.TimerZakrIgr->start();
    } else {
        t_.TimerZakrIgr->stop();
    }
    t_.TimerProvZapIgra->start();
    // The tile videos pause while a game runs.
    if (hooks_.pauseTileVideos)
        hooks_.pauseTileVideos();
    Log(104, g->Name);
    // The game may cover the window.
    if (hooks_.setStayOnTop)
        hooks_.setStayOnTop(false);
    // Then the program itself.
    const LaunchCommand cmd = MakeLaunchCommand(g->PutEXE, ResolveWindowsRunner(st_.Config.WindowsLauncher));
    RunningProgram = cmd.runningName;
    lastStartExecutable_ = cmd.executable;
    const int64_t pid = proc_.Start(cmd.program, cmd.args, cmd.folder);
    if (pid > 0)
        leaders_.insert(pid);
    emit programStarted(qint64(pid));
}

bool GameSession::ListProcesses(QList<platform::ProcessInfo>* all)
{
    return proc_.List(all);
}

bool GameSession::GameAlive(const QList<platform::ProcessInfo>& all) const
{
    if (!platform::ProcessTree(all, leaders_, proc_.OwnPid()).isEmpty())
        return true;
    // A launcher may hand over to the program it names ("_DirectToRift").
    return lastStartExecutable_ && FindGameProcess(all, RunningProgram) != 0;
}

void GameSession::SupervisionCheck()
{
    if (RunningProgram.isEmpty())
        return;
    QList<platform::ProcessInfo> all;
    const bool listed = ListProcesses(&all);
    if (listed && GameAlive(all))
        return;
    t_.TimerProvZapIgra->stop();
    t_.TimerZakrIgr->stop();
    RunningProgram.clear();
    if (hooks_.setStayOnTop)
        hooks_.setStayOnTop(true);
    if (hooks_.resumeTileVideos)
        hooks_.resumeTileVideos();
    Log(105, currentName_);
    FinishGame();
    t_.Timer_ActivGlForm->start();
    // The supervision keeps running for the next game.
    t_.TimerProvZapIgra->start();
}

void GameSession::GameStopped()
{
    RunningProgram.clear();
    if (hooks_.resumeTileVideos)
        hooks_.resumeTileVideos();
    Log(105, currentName_);
}

int GameSession::KillProcessesNamed(const QList<platform::ProcessInfo>& all, const QString& name)
{
    const QList<int64_t> pids = ProcessesNamed(all, name, proc_.OwnPid());
    return pids.isEmpty() ? 0 : proc_.Terminate(pids);
}

int GameSession::CloseRunningGame(bool /*shutDown*/)
{
    // Whether a game of this kiosk runs: only such a game is reported
    // stopped (action 105, once, by its name) and finished. Processes that
    // are merely named like a catalogue game are still ended, but they
    // stand for no game that ran here.
    const bool ran = !RunningProgram.isEmpty();
    int s = 0;
    QList<platform::ProcessInfo> all;
    ListProcesses(&all);
    // The game's own processes: its sessions and their descendants.
    const QList<int64_t> tree = platform::ProcessTree(all, leaders_, proc_.OwnPid());
    if (!tree.isEmpty()) {
        s += proc_.Terminate(tree);
        ListProcesses(&all);
    }
    // Processes named like a catalogue game (games started through
    // launchers run under their own names).
    for (qsizetype i = 0; i < st_.Games.size(); ++i) {
        const records::AListIgri& e = st_.Games.at(i);
        if (!records::IsExecutablePath(e.PutEXE))
            continue;
        const int n = KillProcessesNamed(all, platform::FileNameOfPath(e.PutEXE));
        if (n > 0) {
            s += n;
            ListProcesses(&all);
        }
    }
    if (s > 0 && ran)
        GameStopped();
    // The window comes back on top, and a game that ran is finished.
    if (hooks_.setStayOnTop)
        hooks_.setStayOnTop(true);
    if (s > 0 && ran) {
        t_.TimerZakrIgr->stop();
        FinishGame();
    }
    t_.Timer_ActivGlForm->start();
    return s;
}

void GameSession::FinishGame()
{
    const double t = Now();
    records::AListIgri* g = CurrentGame();
    // A recording that runs is finished even when the option was switched
    // off during the game (the recorder stops only what it records).
    if (hooks_.stopRecorder)
        hooks_.stopRecorder();
    const int timing = PaymentTiming();
    if (timing == 0 && hooks_.pay) {
        const size_t before = st_.History.OrderHistory.size();
        if (hooks_.pay()) {
            if (g)
                g->Oplach += AmountDue;
            if (st_.History.OrderHistory.size() > before)
                paidOrder_ = st_.History.OrderHistory.back().get();
        }
    }
    if (AmountDue >= 0.01 && (timing == 0 || timing == 1))
        RecordPlayedTime(t);
    AmountDue = 0;
    GameStartTime = 0;
    paidOrder_ = nullptr;
    leaders_.clear();
    records::SaveGameCatalogue(st_.DataFolder, st_.Games, st_.dialogs);
    if (hooks_.startMusic)
        hooks_.startMusic();
    if (hooks_.restartIdleTimer)
        hooks_.restartIdleTimer();
    emit gameFinished();
}

void GameSession::RecordPlayedTime(double t)
{
    // Only the order made for this game gets the time, and only when the
    // game did start.
    if (!paidOrder_ || GameStartTime <= 0)
        return;
    bool present = false;
    for (const auto& o : st_.History.OrderHistory)
        present = present || o.get() == paidOrder_;
    if (!present || paidOrder_->PLKIgri.empty())
        return;
    // Whole seconds of whole milliseconds: the day numbers' rounding must not
    // turn exactly 300 s into 299.9999 and so into 299.
    const double seconds = std::trunc(std::round((t - GameStartTime) * 86400000.0) / 1000.0);
    paidOrder_->PLKIgri.back().VremIgr = int32_t(std::clamp(seconds, 0.0, 2147483647.0));
    SaveHistory();
}

} // namespace kirvo::kiosk
