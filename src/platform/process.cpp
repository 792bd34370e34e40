#include "process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kirvo::platform {

QString FileNameOfPath(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString ProcessNameFrom(const QString& comm, const QString& exePath, const QStringList& argv)
{
    QString exe = exePath;
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    const QString exeName = FileNameOfPath(exe);
    // The kernel names a process after the file it executed (cut to 15
    // characters); when that is the executable, its full file name is the
    // name.
    if (!exeName.isEmpty() && (comm.isEmpty() || exeName.startsWith(comm)))
        return exeName;
    // Started through an interpreter or a loader (a script, a Windows
    // program): the argument whose file name the kernel name begins.
    if (!comm.isEmpty()) {
        for (const QString& a : argv) {
            const QString n = FileNameOfPath(a);
            if (n.startsWith(comm))
                return n;
        }
    }
    return comm.isEmpty() ? exeName : comm;
}

QList<int64_t> ProcessTree(const QList<ProcessInfo>& all, const QSet<int64_t>& leaders, int64_t ownPid)
{
    QSet<int64_t> excluded;
    QHash<int64_t, int64_t> parentOf;
    for (const ProcessInfo& p : all)
        parentOf.insert(p.pid, p.ppid);
    // This program and its ancestors.
    for (int64_t p = ownPid; p > 0 && !excluded.contains(p);) {
        excluded.insert(p);
        p = parentOf.value(p, 0);
    }
    QSet<int64_t> member;
    for (const ProcessInfo& p : all)
        if (!excluded.contains(p.pid) && (leaders.contains(p.pid) || (p.sid > 0 && leaders.contains(p.sid))))
            member.insert(p.pid);
    // Descendants, until nothing more joins.
    bool grew = true;
    while (grew) {
        grew = false;
        for (const ProcessInfo& p : all) {
            if (!member.contains(p.pid) && !excluded.contains(p.pid) && member.contains(p.ppid)) {
                member.insert(p.pid);
                grew = true;
            }
        }
    }
    QList<int64_t> out;
    for (const ProcessInfo& p : all)
        if (member.contains(p.pid) && !p.zombie)
            out.append(p.pid);
    return out;
}

// ---------------------------------------------------------------------------

namespace {

// Reads a small /proc file whole; empty on failure.
QByteArray ReadProcFile(const char* path)
{
    QByteArray out;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
        if (out.size() > 256 * 1024)
            break;
    }
    ::close(fd);
    return out;
}

// pid's state, parent and session from /proc/pid/stat; false when gone.
bool ReadStat(int64_t pid, QString* comm, char* state, int64_t* ppid, int64_t* sid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const QByteArray s = ReadProcFile(path);
    const qsizetype open = s.indexOf('(');
    const qsizetype close = s.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    if (comm)
        *comm = QString::fromUtf8(s.mid(open + 1, close - open - 1));
    const QList<QByteArray> f = s.mid(close + 2).split(' ');
    if (f.size() < 4)
        return false;
    if (state)
        *state = f[0].isEmpty() ? '?' : f[0][0];
    if (ppid)
        *ppid = f[1].toLongLong();
    if (sid)
        *sid = f[3].toLongLong();
    return true;
}

bool Alive(int64_t pid)
{
    char state = '?';
    if (!ReadStat(pid, nullptr, &state, nullptr, nullptr))
        return false;
    return state != 'Z' && state != 'X';
}

} // namespace

// The children started here, each collected (waitpid) as soon as it ends:
// its process file descriptor becomes readable then and wakes the event
// loop. Without such descriptors (an old kernel) or without an event loop,
// a short poll does it, and every call of the process control collects
// what has ended as well.
class ChildReaper : public QObject {
public:
    ~ChildReaper() override
    {
        for (Child& c : children_)
            Release(c);
    }

    void Watch(int64_t pid)
    {
        Child& c = children_[pid];
        if (QCoreApplication::instance() && thread() == QThread::currentThread()) {
            const long fd = ::syscall(SYS_pidfd_open, pid_t(pid), 0);
            if (fd >= 0) {
                c.fd = int(fd);
                c.notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
                connect(c.notifier, &QSocketNotifier::activated, this, [this, pid] { Ended(pid); });
                return;
            }
            StartPoll();
        }
    }

    // Collects every child that has ended.
    void ReapAll()
    {
        for (auto it = children_.begin(); it != children_.end();) {
            if (Collect(it.key())) {
                Release(it.value());
                it = children_.erase(it);
            } else {
                ++it;
            }
        }
        if (children_.isEmpty())
            poll_.stop();
    }

    int Count() const { return int(children_.size()); }

private:
    struct Child {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
    };

    // True when `pid` was collected now or is no child of this process.
    static bool Collect(int64_t pid)
    {
        int status = 0;
        const pid_t r = ::waitpid(pid_t(pid), &status, WNOHANG);
        return r == pid_t(pid) || (r < 0 && errno == ECHILD);
    }

    // The notifier may be the one whose signal is being delivered: it goes
    // with the next turn of the event loop.
    static void Release(Child& c)
    {
        if (c.notifier) {
            c.notifier->setEnabled(false);
            c.notifier->deleteLater();
        }
        c.notifier = nullptr;
        if (c.fd >= 0)
            ::close(c.fd);
        c.fd = -1;
    }

    void Ended(int64_t pid)
    {
        auto it = children_.find(pid);
        if (it == children_.end())
            return;
        if (Collect(pid)) {
            Release(it.value());
            children_.erase(it);
            return;
        }
        // Readable yet not collectable (some of its threads still end):
        // the poll takes over for this one.
        it->notifier->setEnabled(false);
        StartPoll();
    }

    void StartPoll()
    {
        if (!pollConnected_) {
            pollConnected_ = true;
            poll_.setInterval(100);
            connect(&poll_, &QTimer::timeout, this, &ChildReaper::ReapAll);
        }
        if (!poll_.isActive())
            poll_.start();
    }

    QHash<int64_t, Child> children_;
    QTimer poll_;
    bool pollConnected_ = false;
};

LinuxProcessControl::LinuxProcessControl()
    : reaper_(std::make_unique<ChildReaper>())
{
}

LinuxProcessControl::~LinuxProcessControl() = default;

int64_t LinuxProcessControl::OwnPid() const
{
    return int64_t(::getpid());
}

int64_t LinuxProcessControl::Start(const QString& program, const QStringList& args, const QString& folder)
{
    ReapChildren();
    if (program.isEmpty())
        return 0;
    // Everything the new process needs is prepared before the spawn.
    const QByteArray prog = QFile::encodeName(program);
    std::vector<QByteArray> argBytes;
    argBytes.push_back(prog);
    for (const QString& a : args)
        argBytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(folder);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!dir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    // Own session (so the game and what it starts can be found and ended
    // together), default signal handling and an empty signal mask.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, prog.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0 || pid <= 0)
        return 0;
    reaper_->Watch(int64_t(pid));
    return int64_t(pid);
}

void LinuxProcessControl::ReapChildren()
{
    reaper_->ReapAll();
}

int LinuxProcessControl::Uncollected() const
{
    return reaper_->Count();
}

bool LinuxProcessControl::List(QList<ProcessInfo>* out)
{
    ReapChildren();
    out->clear();
    DIR* d = ::opendir("/proc");
    if (!d)
        return false;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (*n < '1' || *n > '9')
            continue;
        char* end = nullptr;
        const long long pid = std::strtoll(n, &end, 10);
        if (!end || *end)
            continue;
        ProcessInfo p;
        p.pid = pid;
        QString comm;
        char state = '?';
        if (!ReadStat(pid, &comm, &state, &p.ppid, &p.sid))
            continue;
        p.zombie = state == 'Z' || state == 'X';
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%lld/exe", pid);
        char target[4096];
        const ssize_t len = ::readlink(path, target, sizeof target - 1);
        QString exePath;
        if (len > 0)
            exePath = QFile::decodeName(QByteArray(target, len));
        QString exe = exePath;
        if (exe.endsWith(QLatin1String(" (deleted)")))
            exe.chop(10);
        p.exeName = FileNameOfPath(exe);
        if (!p.exeName.isEmpty() && p.exeName.startsWith(comm)) {
            p.name = p.exeName;
        } else {
            // Interpreters and loaders: the name comes from the arguments.
            std::snprintf(path, sizeof path, "/proc/%lld/cmdline", pid);
            QStringList argv;
            for (const QByteArray& a : ReadProcFile(path).split('\0'))
                if (!a.isEmpty())
                    argv.append(QString::fromUtf8(a));
            p.name = ProcessNameFrom(comm, exePath, argv);
        }
        out->append(p);
    }
    ::closedir(d);
    return !out->isEmpty();
}

int LinuxProcessControl::Terminate(const QList<int64_t>& pids)
{
    const int64_t own = OwnPid();
    QList<int64_t> asked;
    for (int64_t pid : pids) {
        if (pid <= 1 || pid == own)
            continue;
        if (::kill(pid_t(pid), SIGTERM) == 0) {
            ::kill(pid_t(pid), SIGCONT);
            asked.append(pid);
        }
    }
    // Give them a moment to end by themselves, then kill what is left.
    for (int waited = 0; waited < graceMs; waited += 20) {
        ReapChildren();
        bool any = false;
        for (int64_t pid : asked)
            any = any || Alive(pid);
        if (!any)
            break;
        QThread::msleep(20);
    }
    for (int64_t pid : asked)
        if (Alive(pid))
            ::kill(pid_t(pid), SIGKILL);
    for (int waited = 0; waited < 500; waited += 10) {
        ReapChildren();
        bool any = false;
        for (int64_t pid : asked)
            any = any || Alive(pid);
        if (!any)
            break;
        QThread::msleep(10);
    }
    return int(asked.size());
}

} // namespace kirvo::platform
