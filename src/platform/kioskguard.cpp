/*
 * Runs the kirvo-kiosk-guard helper as a child process and talks to it in lines. Commands go to
 * the helper's standard input, and Ask reads its standard output until a line starts with the
 * expected word. Start launches the helper and waits for its ready line, and HidePanels and
 * ShowPanels send hide and show. Stop sends quit, closes the pipe, then terminates or kills the
 * helper if it does not end in time.
 */
#include "platform/kioskguard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kirvo::platform {

KioskGuard::KioskGuard(QObject* parent)
    : QObject(parent)
{
}

KioskGuard::~KioskGuard()
{
    Stop();
}

QString KioskGuard::DefaultProgram()
{
    const QString name = QStringLiteral("kirvo-kiosk-guard");
    // A copy beside the executable is used before one found on PATH.
    const QString here = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo(here).isExecutable())
        return here;
    return QStandardPaths::findExecutable(name);
}

QString KioskGuard::DefaultNotePath()
{
    // The note file lets a newly started helper map again any panels that a killed one left
    // hidden.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("kirvo-hidden-panels"));
}

bool KioskGuard::Running() const
{
    return proc_ && proc_->state() == QProcess::Running;
}

QString KioskGuard::Ask(const QByteArray& command, const QByteArray& answerPrefix, int timeoutMs)
{
    if (!Running())
        return {};
    if (!command.isEmpty()) {
        proc_->write(command + '\n');
        proc_->waitForBytesWritten(timeoutMs);
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Lines with any other prefix are read and dropped.
        while (proc_->canReadLine()) {
            const QByteArray line = proc_->readLine().trimmed();
            if (line.startsWith(answerPrefix))
                return QString::fromUtf8(line);
        }
        // A wait that times out ends the loop only once the process has stopped; otherwise the
        // loop keeps trying until the deadline.
        if (!proc_->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            if (proc_->state() != QProcess::Running)
                break;
    }
    return {};
}

bool KioskGuard::Start(bool grabKeys, bool hidePanels, const QString& program, int timeoutMs)
{
    Stop();
    const QString exe = program.isEmpty() ? DefaultProgram() : program;
    // Without DISPLAY there is no X server for the helper to reach, so nothing is started.
    if (exe.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    QStringList args;
    if (grabKeys)
        args << QStringLiteral("--grab-keys");
    if (hidePanels)
        args << QStringLiteral("--hide-panels");
    args << QStringLiteral("--note") << DefaultNotePath();
    proc_ = new QProcess(this);
    proc_->setProcessChannelMode(QProcess::SeparateChannels);
    proc_->setStandardErrorFile(QProcess::nullDevice());
    proc_->start(exe, args);
    if (!proc_->waitForStarted(timeoutMs)) {
        delete proc_;
        proc_ = nullptr;
        return false;
    }
    const QString ready = Ask({}, "ready", timeoutMs);
    if (ready.isEmpty()) {
        Stop();
        return false;
    }
    // "ready grabbed=N failed=A,B"
    for (const QString& part : ready.split(QLatin1Char(' '))) {
        // For "ready grabbed=5 failed=A,B", grabbed_ becomes 5 and failed_ holds A and B; an empty
        // failed= gives an empty list.
        if (part.startsWith(QLatin1String("grabbed=")))
            grabbed_ = part.mid(8).toInt();
        else if (part.startsWith(QLatin1String("failed=")))
            failed_ = part.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    hidden_ = hidePanels;
    return true;
}

int KioskGuard::HidePanels(int timeoutMs)
{
    const QString a = Ask("hide", "hidden", timeoutMs);
    if (a.isEmpty())
        return 0;
    hidden_ = true;
    return a.section(QLatin1Char(' '), 1).toInt();
}

int KioskGuard::ShowPanels(int timeoutMs)
{
    const QString a = Ask("show", "shown", timeoutMs);
    // hidden_ is cleared even when no answer came, unlike in HidePanels.
    hidden_ = false;
    return a.isEmpty() ? 0 : a.section(QLatin1Char(' '), 1).toInt();
}

void KioskGuard::Stop(int timeoutMs)
{
    if (!proc_)
        return;
    if (proc_->state() == QProcess::Running) {
        proc_->write("quit\n");
        proc_->waitForBytesWritten(timeoutMs);
        // Closing standard input lets the helper end on end-of-file, even if it never read the
        // quit line.
        proc_->closeWriteChannel();
        if (!proc_->waitForFinished(timeoutMs)) {
            proc_->terminate();
            if (!proc_->waitForFinished(timeoutMs))
                proc_->kill();
        }
    }
    delete proc_;
    proc_ = nullptr;
    hidden_ = false;
    grabbed_ = 0;
    failed_.clear();
}

} // namespace kirvo::platform
