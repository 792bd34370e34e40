#pragma once
// Keeps a second copy of the program from starting. The lock is an advisory
// lock on a file in the user's runtime folder: the system drops it when the
// holding process ends in any way, so a crash never blocks the next start.
#include <QString>

namespace kirvo::app {

inline constexpr char kInstanceName[] = "1348vb19485t9n484h5265b6";

class SingleInstance {
public:
    // `folder` empty: the user's runtime folder (else the temporary folder).
    explicit SingleInstance(const QString& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (also when it already did).
    bool TryAcquire();
    bool Held() const { return fd_ >= 0; }
    QString LockPath() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

// The message of a second start: the words framed by 15 blanks each side and
// followed by a carriage return.
QString AlreadyRunningMessage();

} // namespace kirvo::app
