/*
 * Runs one worker thread that takes queued jobs in order, loads their file attachments, sends them
 * with SendSmtp and posts each result back through the owner's event loop. Send and the worker
 * share the queue, the stop flag and the limits under one mutex, and the condition variable wakes
 * the worker. The destructor sets both flags, so a delivery in progress ends early and is never
 * reported.
 */
#include "net/mailsender.h"

#include <QFile>
#include <QFileInfo>

namespace kirvo::net {

bool LoadAttachments(MailMessage& m, QString* reason)
{
    // Each attachment with a path gets its data, a file name from the path when it has none, and
    // an empty path, so a later call skips it; on a failure the attachments before it stay loaded.
    for (MailAttachment& a : m.attachments) {
        if (a.path.isEmpty())
            continue;
        QFile f(a.path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (reason)
                *reason = QStringLiteral("The attachment %1 could not be read: %2").arg(a.path, f.errorString());
            return false;
        }
        a.data = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            if (reason)
                *reason = QStringLiteral("The attachment %1 could not be read: %2").arg(a.path, f.errorString());
            return false;
        }
        if (a.fileName.isEmpty())
            a.fileName = QFileInfo(a.path).fileName();
        a.path.clear();
    }
    return true;
}

MailSender::MailSender(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<kirvo::net::SendResult>();
    worker_ = std::thread([this] { Run(); });
}

MailSender::~MailSender()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    abort_ = true;
    wake_.notify_all();
    worker_.join();
}

void MailSender::setLimits(const SendLimits& limits)
{
    std::lock_guard lock(mutex_);
    limits_ = limits;
}

SendLimits MailSender::limits() const
{
    std::lock_guard lock(mutex_);
    return limits_;
}

void MailSender::Send(MailJob job, Done done)
{
    ++pending_;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Item{std::move(job), std::move(done)});
    }
    wake_.notify_one();
}

void MailSender::Run()
{
    for (;;) {
        Item item;
        SendLimits limits;
        {
            std::unique_lock lock(mutex_);
            // The predicate also covers a job queued before the wait began, and spurious wakeups.
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            item = std::move(queue_.front());
            queue_.pop_front();
            // Copied per job, so a setLimits during a delivery applies from the next job on.
            limits = limits_;
        }
        SendResult result;
        // On a load failure the result keeps sent and connected false with only the reason set.
        if (LoadAttachments(item.job.message, &result.reason))
            result = SendSmtp(item.job.server, item.job.message, limits, &abort_);
        if (abort_)
            return;
        // Back on the owner's thread; dropped when the sender is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, result, done = std::move(item.done)] {
                --pending_;
                if (done)
                    done(result);
                emit finished(result);
            },
            Qt::QueuedConnection);
    }
}

} // namespace kirvo::net
