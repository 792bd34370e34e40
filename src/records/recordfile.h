#pragma once
// Reading and writing whole record files.
#include <QByteArray>
#include <QString>

namespace kirvo::records {

enum class ReadStatus {
    Ok,            // image decoded and the version block matched
    Missing,       // the file does not exist or cannot be opened
    Damaged,       // not a readable stream (header, truncation, bad match)
    WrongVersion,  // decoded, but the version text is not "2.17a"
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    QByteArray image;   // the plain image when decoded (also for WrongVersion)
    QString detail;     // why, for the support tool and the log
};

// Reads `path` whole, decodes the LZSS stream and checks the version block.
ReadResult ReadRecordFile(const QString& path);

// Writes `bytes` as the whole file `path` so that a crash or a full disk
// never leaves a half-written file: a temporary file in the same folder is
// written, flushed to disk and renamed over the old one. On failure the old
// file stays whole and `error` says why.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Compresses `image` for a record file (level 4, or the literal-only stream
// when the codec gives none) and writes it with WriteFileAtomic.
bool WriteRecordFile(const QString& path, const QByteArray& image, QString* error = nullptr);

QString ReadStatusText(ReadStatus s);

// Copies a record file that could not be read whole to "<path>.unread"
// (replacing an older copy), so that the next save, which replaces the file,
// does not destroy what it held. Empty files are not kept.
void KeepUnreadCopy(const QString& path);

} // namespace kirvo::records
