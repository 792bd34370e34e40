#pragma once
// Writes the order history without making the operator wait: the caller's
// thread takes a copy of the history as it is now, and one writer thread
// encodes and writes it (records::SaveHistory's atomic write: a failed
// write leaves the old file whole).
//
// Copies are written in the order they were taken; a copy still waiting
// when a newer one arrives is replaced by it, so the last state always
// reaches the disk and an older one never follows a newer one. Finish (and
// the destructor) waits until the last copy is written.
#include "records/history.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kirvo::kiosk {

// The history as it was when a save was asked for.
struct HistorySnapshot {
    QString dataFolder;
    int32_t orderNumber = 0;
    double KassaSumma = 0;
    double KassaNalich = 0;
    std::vector<records::AListOplIIgri> orders; // without their lines
    std::vector<records::AListKIgri> lines;     // the lines of every order in turn
    std::vector<uint32_t> lineCounts;           // how many lines each order has
    std::vector<records::AListZDen> closings;
};

// The copy a save writes. The texts are cut to their stored lengths first,
// in `history` too, as a direct save does.
HistorySnapshot TakeHistorySnapshot(const QString& dataFolder, records::History& history, int32_t orderNumber);
// The same into `s`, whose lists must be empty (their memory is reused).
void FillHistorySnapshot(HistorySnapshot& s, const QString& dataFolder, records::History& history, int32_t orderNumber);

class HistoryWriter : public QObject {
public:
    explicit HistoryWriter(QObject* parent = nullptr);
    ~HistoryWriter() override;

    // Hands a copy of the history to the writer. With the option off or
    // the server database, nothing is written (as records::SaveHistory).
    // `onDisk` (may be empty) runs on the writer's own thread (the one that
    // made it, from its event loop, or from Finish) once a copy holding this
    // state is on disk and flushed: what must not happen before the order
    // is safe (a receipt leaving the station) waits for it. A copy that
    // cannot be written keeps its `onDisk` waiting: the writer tries again
    // (and a later copy carries it), so it never runs for a state that is
    // not on disk. With the history not kept in the file there is nothing
    // to wait for: it runs from the event loop at once.
    void Save(const QString& dataFolder, const records::HistoryOptions& options, records::History& history,
              int32_t orderNumber, std::function<void()> onDisk = {});

    // Makes room for copies of a history of about `orders` orders, on the
    // writer's thread (for the start, once the history is read).
    void Prepare(size_t orders);

    // Waits until every copy handed over is written (or failed) and reports
    // the failures. For the program's end.
    void Finish();

    // A write failed, with the system's reason. Called on the thread that
    // owns the writer (from its event loop, or from Finish).
    std::function<void(const QString& reason)> failed;

    // How many copies reached the disk, and how many were written at all
    // (for the tests).
    int written() const;
    int attempts() const;
    // How many `onDisk` actions wait for a copy to reach the disk.
    int waiting() const;

    // How long a failed copy with actions waiting rests before it is
    // written again (tests shorten it).
    void SetRetryInterval(int ms);

private:
    void Run();
    void ReportFailures();
    void RunReady();
    void Warm();
    HistorySnapshot TakeSpare();
    void GiveBack(HistorySnapshot s);

    mutable std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::optional<HistorySnapshot> pending_;
    // What waits for the pending copy, for the copy being written, for a
    // failed copy, and what may run now.
    std::vector<std::function<void()>> pendingOnDisk_;
    std::vector<std::function<void()>> heldOnDisk_;
    std::vector<std::function<void()>> ready_;
    // A failed copy's image, written again while actions wait for it.
    QByteArray retryImage_;
    QString retryFolder_;
    int retryMs_ = 3000;
    int inFlight_ = 0; // actions that go with the copy being written
    // Copies already written (emptied), whose memory the next copies use.
    std::vector<HistorySnapshot> spares_;
    bool busy_ = false;
    size_t warmOrders_ = 0;
    bool stop_ = false;
    int written_ = 0;
    int attempts_ = 0;
    std::vector<QString> failures_;
    std::thread thread_;
};

} // namespace kirvo::kiosk
