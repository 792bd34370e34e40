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
// properly when it gets there; the action log gets one entry for it until a
// recording starts again.
#include "recorder/options.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class QTimer;

namespace kirvo::recorder {

// The action-log entry of "the recording stopped or did not start: the disk
// is (nearly) full": "Сохранение данных" with the reason (naming the folder)
// as its note, as for the photo log and the record files.
inline constexpr int kLogRecordingDiskFull = 19;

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
    // there (LastError says which).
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
    bool diskFullLogged_ = false;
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
