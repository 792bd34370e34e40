#include "kiosk/historywriter.h"

#include "records/recordfile.h"
#include "records/recordlayouts.h"

#include <QDir>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kirvo::kiosk {

namespace {

// Cuts the texts of `e` to their stored lengths, as the image writer does.
template <class T, size_t N> void CutTexts(T& e, const records::RecordField<T> (&fields)[N])
{
    for (const records::RecordField<T>& f : fields) {
        if (f.type != records::StoredType::Text || f.maxLen <= 0)
            continue;
        QString& s = e.*f.text;
        if (s.size() > f.maxLen - 1)
            s.truncate(f.maxLen - 1);
    }
}

} // namespace

HistorySnapshot TakeHistorySnapshot(const QString& dataFolder, records::History& history, int32_t orderNumber)
{
    HistorySnapshot s;
    FillHistorySnapshot(s, dataFolder, history, orderNumber);
    return s;
}

void FillHistorySnapshot(HistorySnapshot& s, const QString& dataFolder, records::History& history, int32_t orderNumber)
{
    s.dataFolder = dataFolder;
    s.orderNumber = orderNumber;
    s.KassaSumma = history.KassaSumma;
    s.KassaNalich = history.KassaNalich;
    // Room for the orders to come, so that the next copies fit too.
    const size_t n = history.OrderHistory.size();
    if (s.orders.capacity() < n) {
        s.orders.reserve(n + n / 4 + 256);
        s.lineCounts.reserve(n + n / 4 + 256);
    }
    // The orders are copied without their lines and the lines into one
    // list: no memory is asked for per order.
    std::vector<records::AListKIgri> lines;
    for (auto& o : history.OrderHistory) {
        CutTexts(*o, records::kOrderFields);
        if (s.lines.capacity() < s.lines.size() + o->PLKIgri.size())
            s.lines.reserve(2 * (s.lines.size() + o->PLKIgri.size()) + 256);
        for (records::AListKIgri& l : o->PLKIgri) {
            CutTexts(l, records::kOrderLineFields);
            s.lines.push_back(l);
        }
        s.lineCounts.push_back(uint32_t(o->PLKIgri.size()));
        lines.swap(o->PLKIgri);
        s.orders.push_back(*o);
        lines.swap(o->PLKIgri);
    }
    s.closings.reserve(history.ClosingList.size());
    for (auto& z : history.ClosingList) {
        CutTexts(*z, records::kClosingFields);
        s.closings.push_back(*z);
    }
}

HistoryWriter::HistoryWriter(QObject* parent)
    : QObject(parent)
{
    thread_ = std::thread([this] { Run(); });
}

HistoryWriter::~HistoryWriter()
{
    Finish();
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void HistoryWriter::Save(const QString& dataFolder, const records::HistoryOptions& options, records::History& history,
                         int32_t orderNumber, std::function<void()> onDisk)
{
    if (!options.enabled()) {
        // Nothing is kept in the file: nothing to wait for.
        if (onDisk) {
            {
                std::lock_guard<std::mutex> lock(m_);
                ready_.push_back(std::move(onDisk));
            }
            QMetaObject::invokeMethod(
                this, [this] { RunReady(); }, Qt::QueuedConnection);
        }
        return;
    }
    // The copy goes into the memory of an earlier copy: memory the process
    // touches for the first time costs the window more than the copy itself.
    HistorySnapshot s = TakeSpare();
    FillHistorySnapshot(s, dataFolder, history, orderNumber);
    std::optional<HistorySnapshot> displaced;
    {
        std::lock_guard<std::mutex> lock(m_);
        // A copy still waiting is older than this one: only the newest is
        // worth writing. What waited for the older copy waits for this one,
        // which holds the same orders and more; so does what waited for a
        // copy that failed.
        displaced.swap(pending_);
        pending_ = std::move(s);
        for (std::function<void()>& f : heldOnDisk_)
            pendingOnDisk_.push_back(std::move(f));
        heldOnDisk_.clear();
        retryImage_.clear();
        if (onDisk)
            pendingOnDisk_.push_back(std::move(onDisk));
    }
    wake_.notify_one();
    if (displaced)
        GiveBack(std::move(*displaced));
}

HistorySnapshot HistoryWriter::TakeSpare()
{
    HistorySnapshot s;
    std::lock_guard<std::mutex> lock(m_);
    if (!spares_.empty()) {
        s = std::move(spares_.back());
        spares_.pop_back();
    }
    return s;
}

void HistoryWriter::GiveBack(HistorySnapshot s)
{
    s.orders.clear();
    s.lines.clear();
    s.lineCounts.clear();
    s.closings.clear();
    std::lock_guard<std::mutex> lock(m_);
    // Two copies at most are in use at a time: one written, one waiting.
    if (spares_.size() < 3)
        spares_.push_back(std::move(s));
}

void HistoryWriter::Prepare(size_t orders)
{
    {
        std::lock_guard<std::mutex> lock(m_);
        warmOrders_ = orders + orders / 4 + 256;
    }
    wake_.notify_one();
}

void HistoryWriter::Warm()
{
    size_t orders = 0;
    {
        std::lock_guard<std::mutex> lock(m_);
        std::swap(orders, warmOrders_);
        busy_ = true;
    }
    // Memory first touched costs time: the writer touches the memory of
    // two copies here, so the copies after the start do not.
    HistorySnapshot spares[2] = {TakeSpare(), TakeSpare()};
    for (HistorySnapshot& spare : spares) {
        if (spare.orders.capacity() < orders) {
            spare.orders.resize(orders);
            spare.lines.resize(2 * orders);
            spare.lineCounts.resize(orders);
        }
        GiveBack(std::move(spare));
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        busy_ = false;
    }
    done_.notify_all();
}

void HistoryWriter::Finish()
{
    {
        std::unique_lock<std::mutex> lock(m_);
        done_.wait(lock, [this] { return !pending_ && !busy_ && warmOrders_ == 0; });
        // A failed copy is not written again behind the caller's back: the
        // caller may write the file itself next (the cash desk), and an
        // older image must never follow it. What waits for it waits for the
        // next copy.
        retryImage_.clear();
    }
    ReportFailures();
    RunReady();
}

void HistoryWriter::RunReady()
{
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(m_);
        ready.swap(ready_);
    }
    for (std::function<void()>& f : ready)
        f();
}

int HistoryWriter::waiting() const
{
    std::lock_guard<std::mutex> lock(m_);
    return int(pendingOnDisk_.size() + heldOnDisk_.size()) + inFlight_;
}

void HistoryWriter::SetRetryInterval(int ms)
{
    std::lock_guard<std::mutex> lock(m_);
    retryMs_ = ms;
}

int HistoryWriter::written() const
{
    std::lock_guard<std::mutex> lock(m_);
    return written_;
}

int HistoryWriter::attempts() const
{
    std::lock_guard<std::mutex> lock(m_);
    return attempts_;
}

void HistoryWriter::ReportFailures()
{
    std::vector<QString> failures;
    {
        std::lock_guard<std::mutex> lock(m_);
        failures.swap(failures_);
    }
    for (const QString& why : failures)
        if (failed)
            failed(why);
}

void HistoryWriter::Run()
{
    // The writer yields the processor to the user-interface thread: on a
    // busy station the window goes first, the file a moment later.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
    for (;;) {
        HistorySnapshot s;
        QString folder;
        QByteArray image;
        std::vector<std::function<void()>> onDisk;
        bool retry = false;
        {
            std::unique_lock<std::mutex> lock(m_);
            const auto work = [this] { return stop_ || pending_ || warmOrders_ > 0; };
            if (!heldOnDisk_.empty() && !retryImage_.isEmpty())
                // A copy that failed has actions waiting for it: it is
                // written again after a rest, unless a newer copy comes.
                retry = !wake_.wait_for(lock, std::chrono::milliseconds(retryMs_), work);
            else
                wake_.wait(lock, work);
            if (retry) {
                if (heldOnDisk_.empty() || retryImage_.isEmpty())
                    continue;
                image = retryImage_;
                folder = retryFolder_;
                onDisk.swap(heldOnDisk_);
            } else {
                if (warmOrders_ > 0 && !pending_) {
                    lock.unlock();
                    Warm();
                    continue;
                }
                if (!pending_)
                    return;
                s = std::move(*pending_);
                pending_.reset();
                folder = s.dataFolder;
                onDisk.swap(pendingOnDisk_);
            }
            inFlight_ = int(onDisk.size());
            busy_ = true;
        }
        if (!retry) {
            records::History h;
            h.KassaSumma = s.KassaSumma;
            h.KassaNalich = s.KassaNalich;
            h.OrderHistory.reserve(s.orders.size());
            size_t line = 0;
            for (size_t i = 0; i < s.orders.size(); ++i) {
                records::AListOplIIgri& o = h.appendOrder(std::move(s.orders[i]));
                const size_t n = std::min<size_t>(s.lineCounts[i], s.lines.size() - line);
                o.PLKIgri.assign(s.lines.begin() + std::ptrdiff_t(line), s.lines.begin() + std::ptrdiff_t(line + n));
                line += n;
            }
            for (records::AListZDen& z : s.closings)
                h.appendClosing(std::move(z));
            image = records::BuildHistoryImage(h, s.orderNumber);
            GiveBack(std::move(s));
        }
        QString why;
        // The file is flushed to the disk before the call returns true.
        const bool ok = records::WriteRecordFile(QDir(folder).filePath(QString::fromLatin1(records::kHistoryFileName)),
                                                 image, &why);
        const bool release = ok && !onDisk.empty();
        {
            std::lock_guard<std::mutex> lock(m_);
            ++attempts_;
            if (ok) {
                ++written_;
                for (std::function<void()>& f : onDisk)
                    ready_.push_back(std::move(f));
            } else {
                failures_.push_back(why);
                if (!onDisk.empty()) {
                    // Kept for the next copy, or for this one written again.
                    for (std::function<void()>& f : onDisk)
                        heldOnDisk_.push_back(std::move(f));
                    if (!pending_) {
                        retryImage_ = image;
                        retryFolder_ = folder;
                    } else {
                        // A newer copy already waits: it carries them.
                        for (std::function<void()>& f : heldOnDisk_)
                            pendingOnDisk_.push_back(std::move(f));
                        heldOnDisk_.clear();
                    }
                }
            }
            inFlight_ = 0;
            busy_ = false;
        }
        done_.notify_all();
        if (release)
            QMetaObject::invokeMethod(
                this, [this] { RunReady(); }, Qt::QueuedConnection);
        if (!ok)
            QMetaObject::invokeMethod(
                this, [this] { ReportFailures(); }, Qt::QueuedConnection);
    }
}

} // namespace kirvo::kiosk
