#include "recorder/recorder.h"

#include "records/actionlog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kirvo::recorder {

// One ffmpeg process and the file it writes; finishes itself once asked.
class Recording : public QObject {
    Q_OBJECT
public:
    Recording(const QString& file, bool sound, int quitMs, int termMs, QObject* parent)
        : QObject(parent)
        , file_(file)
        , sound_(sound)
        , quitMs_(quitMs)
        , termMs_(termMs)
    {
        proc_.setStandardOutputFile(QProcess::nullDevice());
        connect(&proc_, &QProcess::readyReadStandardError, this, [this] {
            errors_ += proc_.readAllStandardError();
            if (errors_.size() > 4096)
                errors_ = errors_.right(4096);
        });
        connect(&proc_, &QProcess::finished, this, [this](int, QProcess::ExitStatus) { End(); });
        connect(&proc_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                Report(EndedBy::NotStarted, proc_.errorString());
        });
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &Recording::Escalate);
    }

    ~Recording() override
    {
        // Never leaves a process behind.
        if (proc_.state() != QProcess::NotRunning) {
            proc_.kill();
            proc_.waitForFinished(1000);
        }
    }

    void Start(const Command& c) { proc_.start(c.program, c.args); }

    // "q", then SIGTERM, then SIGKILL, each after its time-out.
    void AskToStop()
    {
        if (stage_ != Stage::Recording)
            return;
        stage_ = Stage::Quit;
        if (proc_.state() == QProcess::NotRunning)
            return;
        proc_.write("q");
        timer_.start(quitMs_);
    }

    // Waits for the end in the steps above (the end of the program).
    void FinishNow()
    {
        AskToStop();
        if (proc_.state() != QProcess::NotRunning && !proc_.waitForFinished(quitMs_)) {
            Escalate();
            if (!proc_.waitForFinished(termMs_)) {
                Escalate();
                proc_.waitForFinished(2000);
            }
        }
        End();
    }

    QString file() const { return file_; }
    // Records sound from the audio input as well.
    bool sound() const { return sound_; }
    bool done() const { return reported_; }

signals:
    void ended(kirvo::recorder::EndedBy how, const QString& message);

private:
    enum class Stage { Recording, Quit, Terminate, Kill };

    void Escalate()
    {
        if (proc_.state() == QProcess::NotRunning)
            return;
        if (stage_ == Stage::Quit) {
            stage_ = Stage::Terminate;
            proc_.terminate();
            timer_.start(termMs_);
        } else if (stage_ == Stage::Terminate) {
            stage_ = Stage::Kill;
            proc_.kill();
        }
    }

    void End()
    {
        if (reported_ || proc_.state() != QProcess::NotRunning)
            return;
        timer_.stop();
        errors_ += proc_.readAllStandardError();
        const QString message = QString::fromLocal8Bit(errors_).trimmed();
        switch (stage_) {
        case Stage::Recording: Report(EndedBy::Exited, message.isEmpty() ? proc_.errorString() : message); break;
        case Stage::Quit:
            Report(EndedBy::Quit,
                   proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0 ? QString() : message);
            break;
        case Stage::Terminate: Report(EndedBy::Terminated, QString()); break;
        case Stage::Kill: Report(EndedBy::Killed, message); break;
        }
    }

    void Report(EndedBy how, const QString& message)
    {
        if (reported_)
            return;
        reported_ = true;
        timer_.stop();
        emit ended(how, message);
    }

    QString file_;
    bool sound_;
    int quitMs_;
    int termMs_;
    QProcess proc_;
    QTimer timer_;
    QByteArray errors_;
    Stage stage_ = Stage::Recording;
    bool reported_ = false;
};

namespace {

// What ffmpeg said, fit for the log and the operator: its lines joined, the
// memory addresses of its parts ("[pulse @ 0x55d0c1a2b3c0] ") left out.
QString Cleaned(const QString& message)
{
    static const QRegularExpression address(QStringLiteral("\\[([^\\]\\n@]+) @ 0x[0-9a-fA-F]+\\]\\s*"));
    QString m = message;
    m.replace(address, QStringLiteral("\\1: "));
    QStringList lines;
    for (const QString& l : m.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines.append(l.trimmed());
    return lines.join(QStringLiteral("; "));
}

} // namespace

qint64 FreeBytesAt(const QString& folder)
{
    QString f = folder;
    // The nearest folder that exists tells the disk.
    while (!f.isEmpty() && !QFileInfo::exists(f)) {
        const QString up = QFileInfo(f).absolutePath();
        if (up == f)
            break;
        f = up;
    }
    QStorageInfo s(f);
    s.refresh();
    return s.isValid() ? s.bytesAvailable() : -1;
}

ScreenRecorder::ScreenRecorder(RecorderHooks hooks, QObject* parent)
    : QObject(parent)
    , hooks_(std::move(hooks))
{
    diskTimer_ = new QTimer(this);
    connect(diskTimer_, &QTimer::timeout, this, &ScreenRecorder::CheckDisk);
}

ScreenRecorder::~ScreenRecorder()
{
    FinishAll();
}

void ScreenRecorder::Configure(const RecordingSetup& setup)
{
    // Another audio input (or sound switched on or off) is tried and, when
    // it does not open either, said again.
    const AudioInput before = ChosenAudioInput(setup_);
    const AudioInput after = ChosenAudioInput(setup);
    if (setup.options.FAudioRecord != setup_.options.FAudioRecord || before.backend != after.backend
        || before.device != after.device)
        noSoundLogged_ = false;
    setup_ = setup;
}

QString ScreenRecorder::CurrentFile() const
{
    return current_ ? current_->file() : QString();
}

int ScreenRecorder::Finishing() const
{
    return int(finishing_.size());
}

void ScreenRecorder::Log(int action, const QString& note)
{
    if (hooks_.logAction)
        hooks_.logAction(action, note);
    else
        records::LogAction(action, 0, 0, note);
}

void ScreenRecorder::Failed(const QString& reason)
{
    lastError_ = reason;
    if (reason == failureLogged_)
        return;
    failureLogged_ = reason;
    Log(kLogRecordingFailure, reason);
    // Not while the program ends: no one is left to read it.
    if (hooks_.notify && !closing_)
        hooks_.notify(reason);
}

void ScreenRecorder::NoSound(const QString& message)
{
    if (noSoundLogged_)
        return;
    noSoundLogged_ = true;
    const AudioInput in = ChosenAudioInput(setup_);
    QString text = QStringLiteral("Запись видео идёт без звука: звуковой вход %1 не открывается")
                       .arg(in.label.isEmpty() ? in.device : in.label);
    if (!message.isEmpty())
        text += QStringLiteral(" (") + message + QLatin1Char(')');
    Log(kLogRecordingFailure, text);
    if (hooks_.notify)
        hooks_.notify(text);
}

bool ScreenRecorder::DiskFull(const QString& folder)
{
    const qint64 free = hooks_.freeBytes ? hooks_.freeBytes(folder) : FreeBytesAt(folder);
    if (free < 0 || free > minFreeBytes)
        return false;
    Failed(QStringLiteral("Запись видео: на диске папки %1 свободно %2 МиБ или меньше")
               .arg(QDir::toNativeSeparators(folder))
               .arg(minFreeBytes / (1024 * 1024)));
    return true;
}

kirvo::recorder::Recording* ScreenRecorder::Launch(const QString& file, bool sound)
{
    RecordingSetup s = setup_;
    if (!sound)
        s.options.FAudioRecord = 0;
    const Command c = RecordCommand(s, file);
    auto* r = new kirvo::recorder::Recording(file, sound, quitTimeoutMs, terminateTimeoutMs, this);
    connect(r, &kirvo::recorder::Recording::ended, this,
            [this, r](EndedBy how, const QString& message) { Ended(r, how, message); });
    current_ = r;
    r->Start(c);
    if (diskCheckMs > 0)
        diskTimer_->start(diskCheckMs);
    return r;
}

bool ScreenRecorder::Start(const QString& file)
{
    Stop();
    lastError_.clear();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        Failed(QStringLiteral("Запись видео: папка %1 не создаётся").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    if (DiskFull(folder))
        return false;
    const Command c = RecordCommand(setup_, file);
    for (const QString& p : {c.program, setup_.ffmpeg})
        if (QStandardPaths::findExecutable(p).isEmpty() && !QFileInfo(p).isExecutable()) {
            Failed(QStringLiteral("Запись видео: программа %1 не найдена").arg(p));
            return false;
        }
    failureLogged_.clear();
    Launch(file, setup_.options.FAudioRecord != 0);
    emit started(file);
    return true;
}

void ScreenRecorder::Stop()
{
    diskTimer_->stop();
    if (!current_)
        return;
    kirvo::recorder::Recording* r = current_;
    current_ = nullptr;
    finishing_.append(r);
    r->AskToStop();
}

void ScreenRecorder::CheckDisk()
{
    if (current_ && DiskFull(QFileInfo(current_->file()).absolutePath()))
        Stop();
}

void ScreenRecorder::Ended(kirvo::recorder::Recording* r, EndedBy how, const QString& message)
{
    const bool wasCurrent = r == current_;
    if (wasCurrent) {
        current_ = nullptr;
        diskTimer_->stop();
    }
    finishing_.removeAll(r);
    const QString file = r->file();
    const bool sound = r->sound();
    r->deleteLater();
    const QString said = Cleaned(message);
    // ffmpeg opens its inputs before it writes anything: one that ended by
    // itself with no file made while recording sound could not open the
    // audio input (the screen comes first). The game is recorded without
    // sound instead, into the same file.
    if (wasCurrent && !closing_ && how == EndedBy::Exited && sound && QFileInfo(file).size() <= 0) {
        NoSound(said);
        Launch(file, false);
        return;
    }
    switch (how) {
    case EndedBy::Exited: Failed(QStringLiteral("Запись видео: ffmpeg закончил работу раньше игры: ") + said); break;
    case EndedBy::NotStarted: Failed(QStringLiteral("Запись видео: ffmpeg не запускается: ") + said); break;
    case EndedBy::Killed:
        Failed(QStringLiteral("Запись видео: ffmpeg не закончил файл и был остановлен, файл %1 может быть неполным")
                   .arg(QDir::toNativeSeparators(file)));
        break;
    case EndedBy::Quit:
    case EndedBy::Terminated:
        if (!said.isEmpty())
            Failed(QStringLiteral("Запись видео: ") + said);
        else if (sound)
            noSoundLogged_ = false; // the sound works: a new failure is said again
        break;
    }
    emit finished(file, how, message);
    if ((how == EndedBy::Quit || how == EndedBy::Terminated) && setup_.options.FRecompressAVIAfterCapture) {
        recompressQueue_.append(file);
        RecompressNext();
    }
}

void ScreenRecorder::RecompressNext()
{
    while (!recompress_ && !recompressQueue_.isEmpty()) {
        recompressIn_ = recompressQueue_.takeFirst();
        // The smaller video is made beside the recording and takes its place
        // only when it is whole; the recording stays as it is otherwise.
        recompressOut_ = recompressIn_ + QStringLiteral(".recompress");
        if (!QFileInfo::exists(recompressIn_))
            continue;
        if (DiskFull(QFileInfo(recompressIn_).absolutePath())) {
            emit recompressed(recompressIn_, false, lastError_);
            continue;
        }
        const Command c = RecompressCommand(setup_, recompressIn_, recompressOut_);
        recompress_ = new QProcess(this);
        recompress_->setStandardInputFile(QProcess::nullDevice());
        recompress_->setStandardOutputFile(QProcess::nullDevice());
        connect(recompress_, &QProcess::finished, this, &ScreenRecorder::Recompressed);
        connect(recompress_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                Recompressed();
        });
        recompress_->start(c.program, c.args);
    }
}

void ScreenRecorder::Recompressed()
{
    if (!recompress_ || recompress_->state() != QProcess::NotRunning)
        return;
    QProcess* p = recompress_;
    recompress_ = nullptr;
    const bool ran = p->error() != QProcess::FailedToStart && p->exitStatus() == QProcess::NormalExit
        && p->exitCode() == 0 && QFileInfo(recompressOut_).size() > 0;
    QString message = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
    if (message.isEmpty() && !ran)
        message = p->errorString();
    p->deleteLater();
    bool ok = false;
    if (ran) {
        // rename() replaces the recording in one step.
        ok = ::rename(QFile::encodeName(recompressOut_).constData(), QFile::encodeName(recompressIn_).constData()) == 0;
        if (!ok)
            message = QString::fromLocal8Bit(strerror(errno));
    }
    if (!ok)
        QFile::remove(recompressOut_);
    emit recompressed(recompressIn_, ok, ok ? QString() : message);
    RecompressNext();
}

void ScreenRecorder::DropRecompression()
{
    recompressQueue_.clear();
    if (!recompress_)
        return;
    recompress_->disconnect(this);
    recompress_->kill();
    recompress_->waitForFinished(2000);
    delete recompress_;
    recompress_ = nullptr;
    QFile::remove(recompressOut_);
}

void ScreenRecorder::FinishAll()
{
    closing_ = true;
    Stop();
    const QList<kirvo::recorder::Recording*> all = finishing_;
    for (kirvo::recorder::Recording* r : all)
        r->FinishNow();
    // A recompression would take long: the recordings stay as they are.
    DropRecompression();
    closing_ = false;
}

} // namespace kirvo::recorder

#include "recorder.moc"
