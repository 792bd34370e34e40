#pragma once
// What the operator must hear about the station's record files: a file that
// could not be read whole at start (the defaults or an empty history are in
// use), or one that could not be written (what changed lives only in
// memory). Each notice goes to the action log when it arises and is shown
// once, the next time an operator mode (cash desk or settings) opens; the
// visitors' screens never show it.
#include <QSet>
#include <QString>
#include <QStringList>

namespace kirvo::records {
struct AListOplIIgri;
}

namespace kirvo::app {

class FileNotices {
public:
    // Queues `text` unless the same text was queued before in this run.
    // Returns whether it was new.
    bool add(const QString& text);
    // The queued notices, oldest first; the queue is emptied.
    QStringList take();
    bool pending() const { return !queue_.isEmpty(); }

private:
    QStringList queue_;
    QSet<QString> said_;
};

// A record file that was not read whole. `detail` says why; `copyError` is
// empty when the file was kept as "<file>.unread", else why it could not be
// (then the file is left as it is and not replaced). Writes action log
// entry 19 with the notice as its note and queues the notice.
void NoteUnreadFile(FileNotices& notices, const QString& fileName, const QString& detail, const QString& copyError);

// A record file that could not be written: `reason` is the system's.
// Writes action log entry 19 with the notice as its note and queues it.
void NoteWriteFailure(FileNotices& notices, const QString& fileName, const QString& reason);

// The paper receipt of a paid order did not print (`reason`: the queue's
// or the layout's). The order is kept; the notice names its receipt number
// and where it can be printed again. Writes action log entry 65 (table 15,
// the order's ID) with the notice as its note and queues the notice.
void NoteReceiptNotPrinted(FileNotices& notices, const records::AListOplIIgri& order, const QString& reason);

} // namespace kirvo::app
