#include "app/settingswriter.h"

#include "records/recordfile.h"
#include "records/recordlayouts.h"
#include "records/settingsfields.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>

#include <chrono>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kirvo::app {

namespace {

// Cuts the texts of every entry of `list` to their stored lengths. The list
// is read first: only a list that holds a text too long is written to (and
// so detached from the copies that share it).
template <class T, size_t N> void CutListTexts(QList<T>& list, const records::RecordField<T> (&fields)[N])
{
    const auto tooLong = [&fields](const T& e) {
        for (const records::RecordField<T>& f : fields)
            if (f.type == records::StoredType::Text && f.maxLen > 0 && (e.*f.text).size() > f.maxLen - 1)
                return true;
        return false;
    };
    const QList<T>& read = list;
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (!tooLong(read[i]))
            continue;
        T& e = list[i];
        for (const records::RecordField<T>& f : fields)
            if (f.type == records::StoredType::Text && f.maxLen > 0 && (e.*f.text).size() > f.maxLen - 1)
                (e.*f.text).truncate(f.maxLen - 1);
    }
}

} // namespace

void PrepareSettingsForSave(records::Settings& s)
{
    for (records::TFon* f : {&s.FontUpper, &s.FontLower})
        if (f->He < 10)
            f->He = 10;
    for (const records::FieldDesc& d : records::SettingsFields()) {
        if (d.code != records::FieldCode::Text || d.maxLen <= 0)
            continue;
        records::FieldValue v = d.get(s);
        if (v.s.size() > d.maxLen - 1) {
            v.s.truncate(d.maxLen - 1);
            d.set(s, v);
        }
    }
    CutListTexts(s.CardHolderList, records::kCardHolderFields);
    CutListTexts(s.StaffList, records::kStaffFields);
}

SettingsWriter::SettingsWriter(QObject* parent)
    : QObject(parent)
{
    thread_ = std::thread([this] { Run(); });
}

SettingsWriter::~SettingsWriter()
{
    Finish();
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SettingsWriter::Save(const QString& dataFolder, records::Settings& s)
{
    PrepareSettingsForSave(s);
    records::SettingsEnv env;
    env.dataFolder = dataFolder;
    Job job{records::SettingsFilePath(env), s};
    std::optional<Job> displaced;
    {
        std::lock_guard<std::mutex> lock(m_);
        // A copy still waiting is older than this one: only the newest is
        // worth writing.
        displaced.swap(pending_);
        pending_ = std::move(job);
    }
    wake_.notify_one();
    // The displaced copy is let go here, outside the lock.
}

void SettingsWriter::Finish()
{
    {
        std::unique_lock<std::mutex> lock(m_);
        done_.wait(lock, [this] { return !pending_ && !busy_; });
    }
    ReportFailures();
}

int SettingsWriter::written() const
{
    std::lock_guard<std::mutex> lock(m_);
    return written_;
}

int SettingsWriter::attempts() const
{
    std::lock_guard<std::mutex> lock(m_);
    return attempts_;
}

void SettingsWriter::SetWriteDelayForTesting(int ms)
{
    std::lock_guard<std::mutex> lock(m_);
    delayMs_ = ms;
}

void SettingsWriter::ReportFailures()
{
    std::vector<Failure> failures;
    {
        std::lock_guard<std::mutex> lock(m_);
        failures.swap(failures_);
    }
    for (const Failure& f : failures)
        if (failed)
            failed(f.path, f.reason);
}

void SettingsWriter::Run()
{
    // The writer yields the processor to the user-interface thread: on a
    // busy station the window goes first, the file a moment later.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
    for (;;) {
        std::optional<Job> job;
        int delayMs = 0;
        {
            std::unique_lock<std::mutex> lock(m_);
            wake_.wait(lock, [this] { return stop_ || pending_; });
            if (!pending_)
                return;
            job.swap(pending_);
            busy_ = true;
            delayMs = delayMs_;
        }
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        const QString path = job->path;
        const QByteArray image = records::EncodeSettingsImage(job->settings);
        // The copy shares its lists with the window's record: let it go
        // before the long part, so that a change made meanwhile in the
        // window does not have to copy them.
        job.reset();
        QString why;
        const bool ok = records::WriteRecordFile(path, image, &why);
        if (ok) {
            // The file holds the mail account password and the mode passwords.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        {
            std::lock_guard<std::mutex> lock(m_);
            ++attempts_;
            if (ok)
                ++written_;
            else
                failures_.push_back({path, why});
            busy_ = false;
        }
        done_.notify_all();
        if (!ok)
            QMetaObject::invokeMethod(
                this, [this] { ReportFailures(); }, Qt::QueuedConnection);
    }
}

} // namespace kirvo::app
