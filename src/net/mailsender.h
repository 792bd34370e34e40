#pragma once
// The one worker that sends the station's mail: messages go out one after
// another in the order they were handed over, never on the thread of the
// windows. Each result comes back on the thread that owns the sender.
#include "net/smtp.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kirvo::net {

struct MailJob {
    MailServer server;
    MailMessage message; // attachments with a path are read by the worker
};

class MailSender : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const SendResult&)>;

    explicit MailSender(QObject* parent = nullptr);
    // Drops what is still queued and ends a delivery in progress; the
    // callbacks of those are not called.
    ~MailSender() override;

    void setLimits(const SendLimits& limits);
    SendLimits limits() const;

    // Queues the job; `done` runs on the owner's thread once it is over.
    void Send(MailJob job, Done done = {});
    // Jobs handed over whose result has not come back yet.
    int Pending() const { return pending_; }

signals:
    void finished(const kirvo::net::SendResult& result);

private:
    struct Item {
        MailJob job;
        Done done;
    };
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    SendLimits limits_;
    bool stop_ = false;
    std::atomic_bool abort_{false};
    int pending_ = 0; // owner's thread only
    std::thread worker_;
};

// Reads the attachments that name a file. False with `reason` when one
// cannot be read.
bool LoadAttachments(MailMessage& m, QString* reason);

} // namespace kirvo::net
