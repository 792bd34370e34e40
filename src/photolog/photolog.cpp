#include "photolog/photolog.h"

#include "photolog/stamp.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/recordfile.h"
#include "records/settings.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <chrono>

namespace kirvo::photolog {

namespace {

constexpr qint64 kMiB = 1024 * 1024;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

PhotoLogOptions PhotoLogOptions::From(const records::Settings& s, const QString& dataFolder)
{
    PhotoLogOptions o;
    o.dataFolder = dataFolder;
    o.CheckBox_VestiLog = s.CheckBox_VestiLog != 0;
    o.CheckBox_VestiFotoLog = s.CheckBox_VestiFotoLog != 0;
    o.RadioBox_FotoLog = s.RadioBox_FotoLog;
    o.SpinEdit_FotoLogTimer = s.SpinEdit_FotoLogTimer;
    o.TrackEdit_FotoLogChustv = s.TrackEdit_FotoLogChustv;
    o.FotoLogCamera = s.FotoLogCamera;
    o.Edit_FotoLogMesto = s.Edit_FotoLogMesto;
    return o;
}

int RemovePhotoLeftovers(const QString& folder)
{
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.jpg.save-??????")}, QDir::Files | QDir::Hidden))
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    return removed;
}

PhotoLog::PhotoLog(CameraProvider& cameras, QObject* parent)
    : PhotoLog(cameras, Hooks{}, parent)
{
}

PhotoLog::PhotoLog(CameraProvider& cameras, Hooks hooks, QObject* parent)
    : QObject(parent)
    , cameras_(cameras)
    , hooks_(std::move(hooks))
{
    if (!hooks_.logStop)
        hooks_.logStop = [](const QString& note) { records::LogAction(kStopLogAction, 0, 0, note); };
    if (!hooks_.freeBytes)
        hooks_.freeBytes = [](const QString& folder) {
            QStorageInfo disk(folder);
            return disk.isValid() ? disk.bytesAvailable() : qint64(-1);
        };
    if (!hooks_.now)
        hooks_.now = [] { return ServerNow(); };
    connect(&timer_, &QTimer::timeout, this, &PhotoLog::motionTick);
    worker_ = std::thread([this] { workerLoop(); });
}

PhotoLog::~PhotoLog()
{
    if (attached_)
        records::SetLogPhotoHook({});
    timer_.stop();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    worker_.join(); // the photos already asked for are finished first
    camera_.reset();
}

void PhotoLog::attachToActionLog()
{
    attached_ = true;
    records::SetLogPhotoHook([this](double time) { TakeLogPhoto(time); });
}

void PhotoLog::apply(const PhotoLogOptions& o)
{
    options_ = o;
    int index = -1;
    QString name;
    if (o.on() && !o.FotoLogCamera.isEmpty()) {
        const QStringList names = cameras_.names();
        index = FindCamera(names, o.FotoLogCamera);
        if (index >= 0)
            name = names.at(index);
    }
    if (index != index_ || name != name_ || (index >= 0 && !camera_)) {
        camera_.reset(); // the old camera is closed before the new one opens
        if (index >= 0)
            camera_ = cameras_.open(index);
        index_ = camera_ ? index : -1;
        name_ = camera_ ? name : QString();
    }

    timer_.stop();
    timer_.setInterval(MotionTimerPeriodMs(o.SpinEdit_FotoLogTimer));
    if (o.on() && o.RadioBox_FotoLog == 1)
        timer_.start();

    // A new pair of ticks; leftovers of interrupted writes go.
    const PhotoLogOptions copy = o;
    post({QString(), [this, copy] {
              motion_.reset();
              if (copy.on())
                  RemovePhotoLeftovers(folderNow(copy));
          }});
}

void PhotoLog::stop()
{
    timer_.stop();
    camera_.reset();
    index_ = -1;
    name_.clear();
}

void PhotoLog::TakeLogPhoto(double time)
{
    if (index_ < 0 || !camera_)
        return;
    const Frame frame = camera_->latestFrame();
    if (frame.isNull())
        return;
    const PhotoLogOptions o = options_;
    const int index = index_;
    const QString name = name_;
    // Two photos of one second make one file: a waiting one is replaced.
    post({PhotoFileName(time), [this, frame, time, index, name, o] {
              const QString folder = folderNow(o);
              QString why;
              if (!roomIn(folder, &why)) {
                  noteStop(why);
                  return;
              }
              writePhoto(frame.toImage(), time, index, name, folder);
          }});
}

void PhotoLog::motionTick()
{
    if (index_ < 0 || !camera_)
        return;
    const Frame frame = camera_->latestFrame();
    const double time = hooks_.now();
    const PhotoLogOptions o = options_;
    const int index = index_;
    const QString name = name_;
    post({QString(), [this, frame, time, index, name, o] {
              const QImage current = frame.toImage();
              if (!motion_.tick(current, o.TrackEdit_FotoLogChustv))
                  return;
              const QString folder = folderNow(o);
              QString why;
              if (!roomIn(folder, &why)) {
                  noteStop(why);
                  return;
              }
              writePhoto(current, time, index, name, folder);
          }});
}

void PhotoLog::takeCardHolderSnapshot(std::shared_ptr<FrameSource> source, double time,
                                      std::function<void(const QString& path, const QString& error)> done)
{
    const Frame frame = source ? source->latestFrame() : Frame();
    const QString folder = QDir(options_.dataFolder).filePath(QStringLiteral("fotolog"));
    auto answer = [this, done](const QString& path, const QString& error) {
        QMetaObject::invokeMethod(
            this, [done, path, error] { done(path, error); }, Qt::QueuedConnection);
    };
    post({QString(), [this, frame, time, folder, answer] {
              const QImage image = frame.toImage();
              if (image.isNull()) {
                  answer(QString(), QStringLiteral("the camera has given no picture yet"));
                  return;
              }
              if (!QDir().mkpath(folder)) {
                  answer(QString(), QStringLiteral("%1 cannot be created").arg(Native(folder)));
                  return;
              }
              QString why;
              if (!roomIn(folder, &why)) {
                  answer(QString(), why);
                  return;
              }
              const QByteArray jpeg = JpegBytes(image);
              const QString path = QDir(folder).filePath(PhotoFileName(time));
              if (jpeg.isEmpty() || !records::WriteFileAtomic(path, jpeg, &why)) {
                  answer(QString(), jpeg.isEmpty() ? QStringLiteral("the picture cannot be encoded") : why);
                  return;
              }
              answer(path, QString());
          }});
}

void PhotoLog::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (quit_)
            return;
        bool replaced = false;
        if (!job.key.isEmpty()) {
            for (Job& waiting : jobs_)
                if (waiting.key == job.key) {
                    waiting.run = std::move(job.run);
                    replaced = true;
                    break;
                }
        }
        if (!replaced) {
            if (int(jobs_.size()) >= kMaxWaitingPhotos)
                return; // the worker is far behind: this photo is not taken
            jobs_.push_back(std::move(job));
        }
    }
    wake_.notify_one();
}

void PhotoLog::workerLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            if (quit_)
                return;
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        try {
            job.run();
        } catch (...) {
        }
        job = Job(); // frames are released outside the lock
        lock.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

bool PhotoLog::waitForIdle(int ms)
{
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return jobs_.empty() && !busy_; });
}

QString PhotoLog::folderNow(const PhotoLogOptions& o) const
{
    return records::PhotoLogFolderFor(o.dataFolder, o.Edit_FotoLogMesto);
}

bool PhotoLog::roomIn(const QString& folder, QString* why) const
{
    const qint64 free = hooks_.freeBytes(folder);
    // A disk whose free space cannot be read is written to: a write that
    // then fails leaves nothing behind and stops the photo log all the same.
    if (free < 0 || free > hooks_.minFreeBytes)
        return true;
    if (why)
        *why = QStringLiteral("Фото-лог остановлен: на диске папки %1 свободно %2 МБ, нужно больше %3 МБ")
                   .arg(Native(folder))
                   .arg(free / kMiB)
                   .arg(hooks_.minFreeBytes / kMiB);
    return false;
}

void PhotoLog::writePhoto(const QImage& frame, double time, int index, const QString& name, const QString& folder)
{
    if (frame.isNull())
        return;
    const QByteArray jpeg = JpegBytes(StampedPhoto(frame, time, index, name));
    const QString path = QDir(folder).filePath(PhotoFileName(time));
    QString why;
    if (jpeg.isEmpty())
        why = QStringLiteral("the picture cannot be encoded");
    else if (!records::WriteFileAtomic(path, jpeg, &why)) {
    } else {
        stopped_ = false; // space is back: the next stop is written again
        QMetaObject::invokeMethod(
            this, [this, path] { emit photoSaved(path); }, Qt::QueuedConnection);
        return;
    }
    noteStop(QStringLiteral("Фото-лог остановлен: %1 не записан: %2").arg(Native(path), why));
}

void PhotoLog::noteStop(const QString& note)
{
    if (stopped_.exchange(true))
        return; // told once per stop
    QMetaObject::invokeMethod(
        this, [this, note] { hooks_.logStop(note); }, Qt::QueuedConnection);
}

} // namespace kirvo::photolog
