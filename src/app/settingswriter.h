#pragma once
// Writes the settings file without making the operator wait: the caller's
// thread takes a copy of the record (the Qt lists and texts are shared, not
// copied, so the copy costs next to nothing even with a large card holder
// register), and one writer thread encodes, compresses and writes it with
// the atomic record-file write (a failed write leaves the old file whole).
//
// A copy still waiting when a newer one arrives is replaced by it; a write
// that has started finishes. So the last state always reaches the disk and
// an older one never follows a newer one. Finish (and the destructor) waits
// until the last copy is written.
#include "records/settings.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kirvo::app {

// What a save changes in the record itself, as a direct save does: font
// heights below 10 become 10 and texts longer than their stored length are
// cut. The card holder and staff lists are only read unless a text in them
// is too long, so their shared data is not copied.
void PrepareSettingsForSave(records::Settings& s);

class SettingsWriter : public QObject {
public:
    explicit SettingsWriter(QObject* parent = nullptr);
    ~SettingsWriter() override;

    // Prepares `s` (PrepareSettingsForSave) and hands a copy of it to the
    // writer, to be written as Posl.k17 in `dataFolder`.
    void Save(const QString& dataFolder, records::Settings& s);

    // Waits until every copy handed over is written (or failed) and reports
    // the failures. Before a direct save and at the program's end.
    void Finish();

    // A write failed: `path` is the file, `reason` the system's. Called on
    // the thread that owns the writer (from its event loop, or from Finish).
    std::function<void(const QString& path, const QString& reason)> failed;

    // How many copies reached the disk, and how many were written at all.
    int written() const;
    int attempts() const;

    // Tests: the writer waits this long before each write, so that a test
    // can show what happens while a write is under way.
    void SetWriteDelayForTesting(int ms);

private:
    struct Job {
        QString path;
        records::Settings settings;
    };
    struct Failure {
        QString path;
        QString reason;
    };

    void Run();
    void ReportFailures();

    mutable std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::optional<Job> pending_;
    bool busy_ = false;
    bool stop_ = false;
    int written_ = 0;
    int attempts_ = 0;
    int delayMs_ = 0;
    std::vector<Failure> failures_;
    std::thread thread_;
};

} // namespace kirvo::app
