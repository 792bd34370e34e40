#pragma once
// The screen recorder: ffmpeg, started as a child process with an argument
// vector, records the station's display into one AVI file per game.
//
// Stopping never makes the caller wait: "q" goes to ffmpeg's standard input
// (it then writes the AVI index and closes the file), and when it has not
// ended after `quitTimeoutMs` it is asked with SIGTERM (which also finishes
// the file), then killed after `terminateTimeoutMs`. `finished` tells how it
// ended. A new recording may start while the last one is still finishing.
//
// The disk: no recording starts while the disk of the recording folder has
// `minFreeBytes` (100 MiB) or less free, and a running one is stopped
// properly when it gets there.
//
// Sound: when the chosen audio input cannot be opened (no sound server, no
// microphone: ffmpeg ends at once without writing anything), the game is
// recorded again at once without sound; that is written to the action log
// and told to the operator once, until a recording with sound works again.
//
// Failures: a game that is not recorded (the disk is full, the folder cannot
// be made, ffmpeg is missing, cannot start or ends before the game does, or
// had to be killed) gets one action-log entry with the reason and an
// operator notice; the same reason is not written again until a recording
// starts. The game itself never waits for the recorder nor depends on it.
#include "recorder/options.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class QTimer;

namespace kirvo::recorder {

// The action-log entry of a recording that failed or went without sound:
// "Сохранение данных" with the reason (naming the folder or what ffmpeg
// said) as its note, as for the photo log and the record files.
inline constexpr int kLogRecordingFailure = 19;
inline constexpr int kLogRecordingDiskFull = kLogRecordingFailure;

inline constexpr qint64 kMinFreeBytes = 100LL * 1024 * 1024;

enum class EndedBy {
    Quit,       // ended on "q" (the normal way)
    Terminated, // ended on SIGTERM (file finished as well)
    Killed,     // had to be killed: the file may be cut
    Exited,     // ended by itself before it was asked to (an error)
    NotStarted, // the program could not be started
};

struct RecorderHooks {
    // The action log; records::LogAction when unset.
    std::function<void(int action, const QString& note)> logAction;
    // Free bytes on the disk of a folder; the system's figure when unset
    // (negative: unknown, recording goes ahead).
    std::function<qint64(const QString& folder)> freeBytes;
    // The operator is told (the window shows it in the operator's modes,
    // never over the visitors' screens); nothing when unset.
    std::function<void(const QString& text)> notify;
};

class Recording;

class ScreenRecorder : public QObject {
    Q_OBJECT
public:
    explicit ScreenRecorder(RecorderHooks hooks = {}, QObject* parent = nullptr);
    // Finishes what still records or finishes (waiting at most the time-outs).
    ~ScreenRecorder() override;

    // The options in effect from the next recording on.
    void Configure(const RecordingSetup& setup);
    const RecordingSetup& Setup() const { return setup_; }

    // Starts recording into `file` (its folder is made when missing); a
    // recording still running is stopped first. False when nothing was
    // started: the disk is full, the folder cannot be made, or ffmpeg is not
    // there (LastError says which; the failure is logged and told).
    bool Start(const QString& file);
    // Asks the running recording to finish; returns at once.
    void Stop();

    bool IsRecording() const { return current_ != nullptr; }
    QString CurrentFile() const;
    // Recordings asked to stop that have not ended yet.
    int Finishing() const;
    QString LastError() const { return lastError_; }

    // Ends every recording now, waiting for each as the time-outs allow
    // (the end of the program).
    void FinishAll();

    qint64 minFreeBytes = kMinFreeBytes;
    int quitTimeoutMs = 8000;
    int terminateTimeoutMs = 3000;
    int diskCheckMs = 2000;

signals:
    void started(const QString& file);
    // `message` holds ffmpeg's last complaint when it ended on an error.
    void finished(const QString& file, kirvo::recorder::EndedBy how, const QString& message);
    // With RecompressAVIAfterCapture: the file was encoded again (ok, and it
    // now holds the smaller video) or was left as it was (with the reason).
    void recompressed(const QString& file, bool ok, const QString& message);

private:
    bool DiskFull(const QString& folder);
    void CheckDisk();
    void Log(int action, const QString& note);
    // A game's recording failed: the reason becomes LastError, goes to the
    // action log (unless it was the last reason written and no recording
    // started since) and to the operator.
    void Failed(const QString& reason);
    // The sound input did not open: the recording goes on without sound.
    void NoSound(const QString& message);
    // Starts ffmpeg for `file`, with the sound of the options or without.
    kirvo::recorder::Recording* Launch(const QString& file, bool sound);
    void Ended(kirvo::recorder::Recording* r, EndedBy how, const QString& message);
    // Recompresses the next finished file, one at a time.
    void RecompressNext();
    void Recompressed();
    void DropRecompression();

    RecorderHooks hooks_;
    RecordingSetup setup_;
    kirvo::recorder::Recording* current_ = nullptr;
    QList<kirvo::recorder::Recording*> finishing_;
    QTimer* diskTimer_ = nullptr;
    // The last failure written to the action log; cleared when a recording
    // starts.
    QString failureLogged_;
    // The sound was found missing and said so; cleared when a recording
    // with sound ends well.
    bool noSoundLogged_ = false;
    bool closing_ = false;
    QStringList recompressQueue_;
    QProcess* recompress_ = nullptr;
    QString recompressIn_;
    QString recompressOut_;
    QString lastError_;
};

// Free bytes available on the disk that holds `folder` (or its nearest
// existing parent); -1 when unknown.
qint64 FreeBytesAt(const QString& folder);

} // namespace kirvo::recorder
