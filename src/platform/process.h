#pragma once
// Processes of the station: start a program in its own folder and its own
// session, list the running processes with their names, and terminate a
// set of processes. The kiosk's launch and supervision work through the
// ProcessControl interface so that tests can stand in for the system.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace kirvo::platform {

// One running process.
struct ProcessInfo {
    int64_t pid = 0;
    int64_t ppid = 0;
    int64_t sid = 0;     // session id
    bool zombie = false; // exited, not yet collected
    // The program's file name: the executable's file name; for a program run
    // through an interpreter or a loader (scripts, Windows programs) the
    // file name of the script or program it runs. Never the 15-character
    // kernel name when a longer name can be found.
    QString name;
    QString exeName; // file name of the executable itself (may be empty)
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Starts `program` (searched in PATH when it has no folder part) with
    // `args`, in `folder`, as the leader of a new session; no shell is
    // involved. Returns the process id, 0 when the start failed.
    virtual int64_t Start(const QString& program, const QStringList& args, const QString& folder) = 0;
    // All running processes; false when the list cannot be read.
    virtual bool List(QList<ProcessInfo>* out) = 0;
    // Ends the processes: asks them to end, waits a short while and kills
    // those still running. Returns how many were ended.
    virtual int Terminate(const QList<int64_t>& pids) = 0;
    // This program's own process id (never ended).
    virtual int64_t OwnPid() const = 0;
};

// The processes that belong to started programs: every process in the
// session of one of `leaders` and every descendant of such a process (a
// descendant that opened a session of its own included). `ownPid` and its
// ancestors are never part of it. Zombies are left out.
QList<int64_t> ProcessTree(const QList<ProcessInfo>& all, const QSet<int64_t>& leaders, int64_t ownPid);

// The name of a process from what the system reports: `comm` (the kernel's
// name, cut to 15 characters), the executable's path and the argument
// vector. Exposed for tests.
QString ProcessNameFrom(const QString& comm, const QString& exePath, const QStringList& argv);

// The file name of a path with either separator ('/' or '\').
QString FileNameOfPath(const QString& path);

class ChildReaper;

// The Linux implementation (/proc, posix_spawn with a new session, signals).
// A started program is collected as soon as it ends (its end is watched
// through a process file descriptor on the event loop of the thread that
// started it), so an ended game never lingers as a zombie of this program,
// whether it ended by itself or was terminated.
class LinuxProcessControl : public ProcessControl {
public:
    LinuxProcessControl();
    ~LinuxProcessControl() override;

    int64_t Start(const QString& program, const QStringList& args, const QString& folder) override;
    bool List(QList<ProcessInfo>* out) override;
    int Terminate(const QList<int64_t>& pids) override;
    int64_t OwnPid() const override;

    // How long Terminate waits for processes to end after asking them.
    int graceMs = 500;

    // Programs started here that have not been collected yet.
    int Uncollected() const;

private:
    void ReapChildren();
    std::unique_ptr<ChildReaper> reaper_; // started here, still to be collected
};

} // namespace kirvo::platform
