#include "kiosk/historywriter.h"

#include "records/recordfile.h"
#include "records/recordlayouts.h"

#include <QDir>
#include <QMetaObject>

#include <algorithm>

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
                         int32_t orderNumber)
{
    if (!options.enabled())
        return;
    // The copy goes into the memory of an earlier copy: memory the process
    // touches for the first time costs the window more than the copy itself.
    HistorySnapshot s = TakeSpare();
    FillHistorySnapshot(s, dataFolder, history, orderNumber);
    std::optional<HistorySnapshot> displaced;
    {
        std::lock_guard<std::mutex> lock(m_);
        // A copy still waiting is older than this one: only the newest is
        // worth writing.
        displaced.swap(pending_);
        pending_ = std::move(s);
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
    }
    ReportFailures();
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
        {
            std::unique_lock<std::mutex> lock(m_);
            wake_.wait(lock, [this] { return stop_ || pending_ || warmOrders_ > 0; });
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
            busy_ = true;
        }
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
        const QByteArray image = records::BuildHistoryImage(h, s.orderNumber);
        GiveBack(std::move(s));
        QString why;
        const bool ok = records::WriteRecordFile(QDir(folder).filePath(QString::fromLatin1(records::kHistoryFileName)),
                                                 image, &why);
        {
            std::lock_guard<std::mutex> lock(m_);
            ++attempts_;
            if (ok)
                ++written_;
            else
                failures_.push_back(why);
            busy_ = false;
        }
        done_.notify_all();
        if (!ok)
            QMetaObject::invokeMethod(
                this, [this] { ReportFailures(); }, Qt::QueuedConnection);
    }
}

} // namespace kirvo::kiosk
