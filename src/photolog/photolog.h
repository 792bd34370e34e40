#pragma once
// The photo log: a photo of the camera with every action log entry (trigger
// "по действию") or whenever the motion check sees enough change (trigger
// "по движению"), stamped with the time and the camera, as a time-named
// JPEG in the photo-log folder; and the card holder snapshot.
//
// The calls come on the window's thread and return at once: they only take
// a reference to the camera's latest frame. Converting, comparing, stamping,
// encoding and writing run on a worker thread of their own, so a photo
// never holds up the window. Photos are written whole (a temporary file
// renamed over the name). While the disk of the folder has 100 MiB or less
// free, nothing is written; the stop is written to the action log once, and
// photos go on by themselves when space returns.
#include "photolog/camera.h"
#include "photolog/frame.h"
#include "photolog/motion.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kirvo::records {
struct Settings;
}

namespace kirvo::photolog {

inline constexpr qint64 kMinFreeBytes = qint64(100) * 1024 * 1024;
// The action log entry of a stop: "Сохранение данных" with the reason as
// its note, as for the record files that cannot be written.
inline constexpr int kStopLogAction = 19;
// Photos waiting for the worker at most; more are not taken.
inline constexpr int kMaxWaitingPhotos = 16;

// The settings of the photo log (administrator page).
struct PhotoLogOptions {
    QString dataFolder;
    bool CheckBox_VestiLog = false;     // action log on
    bool CheckBox_VestiFotoLog = false; // photo log on
    int RadioBox_FotoLog = 0;           // 0 by action, 1 by motion
    int SpinEdit_FotoLogTimer = 5;      // check interval, seconds
    int TrackEdit_FotoLogChustv = 1500; // sensitivity, changed pixels
    QString FotoLogCamera;              // device name
    QString Edit_FotoLogMesto;          // folder; default when 2 characters or fewer

    static PhotoLogOptions From(const records::Settings& s, const QString& dataFolder);
    // The photo log works: action log and photo log on.
    bool on() const { return CheckBox_VestiLog && CheckBox_VestiFotoLog; }
};

// Files that an interrupted photo write left in `folder`
// ("<name>.jpg.save-XXXXXX"); returns how many were removed.
int RemovePhotoLeftovers(const QString& folder);

class PhotoLog : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Writes the stop to the action log (on the window's thread);
        // default: records::LogAction(kStopLogAction, 0, 0, note).
        std::function<void(const QString& note)> logStop;
        // Free bytes on the disk of `folder` (worker thread); default: the
        // file system's figure for the user.
        std::function<qint64(const QString& folder)> freeBytes;
        // Photos are written only with more than this free.
        qint64 minFreeBytes = kMinFreeBytes;
        // The time of a motion photo; default: ServerNow.
        std::function<double()> now;
    };

    explicit PhotoLog(CameraProvider& cameras, QObject* parent = nullptr);
    PhotoLog(CameraProvider& cameras, Hooks hooks, QObject* parent = nullptr);
    ~PhotoLog() override;

    // At start and when the settings are applied: the camera of the stored
    // name is looked for and started (index −1 when there is none), and the
    // motion timer set.
    void apply(const PhotoLogOptions& options);
    // The window closes: the motion timer and the camera stop.
    void stop();

    // Makes TakeLogPhoto the action log's photo of an entry (until this
    // object is destroyed).
    void attachToActionLog();

    // The camera's position in the device list; −1 when none is running.
    int cameraIndex() const { return index_; }
    QString cameraName() const { return name_; }
    std::shared_ptr<FrameSource> camera() const { return camera_; }
    bool motionTimerActive() const { return timer_.isActive(); }
    int motionTimerPeriod() const { return timer_.interval(); }

    // The photo of the event at `time` (the camera's current frame).
    // Nothing happens while the camera index is −1.
    void TakeLogPhoto(double time);
    // One tick of the motion timer (its slot).
    void motionTick();

    // Card holder snapshot: the latest frame of `source` as JPEG in the
    // folder "fotolog" of the data folder, named by `time`. `done` gets the
    // file's path, or an empty path and the reason, on the window's thread.
    void takeCardHolderSnapshot(std::shared_ptr<FrameSource> source, double time,
                                std::function<void(const QString& path, const QString& error)> done);

    // Waits until the worker has done every job asked so far (tests, close).
    bool waitForIdle(int ms);
    // Writing is stopped (a full disk or a failed write) until a photo is
    // written again.
    bool writingStopped() const { return stopped_.load(); }

signals:
    void photoSaved(const QString& path);

private:
    struct Job {
        QString key; // a waiting job with the same key is replaced
        std::function<void()> run;
    };
    void post(Job job);
    void workerLoop();
    // Worker side.
    QString folderNow(const PhotoLogOptions& o) const;
    bool roomIn(const QString& folder, QString* why) const;
    void writePhoto(const QImage& frame, double time, int index, const QString& name, const QString& folder);
    void noteStop(const QString& note);

    CameraProvider& cameras_;
    Hooks hooks_;
    PhotoLogOptions options_;
    std::shared_ptr<FrameSource> camera_;
    int index_ = -1;
    QString name_;
    QTimer timer_;
    bool attached_ = false;

    // Worker.
    MotionCheck motion_; // touched by the worker only
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool quit_ = false;
    std::atomic<bool> stopped_{false};
    std::thread worker_;
};

} // namespace kirvo::photolog
