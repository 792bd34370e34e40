#pragma once
// Reading and writing whole record files.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kirvo::records {

enum class ReadStatus {
    Ok,           // image decoded and the version block matched
    Missing,      // the file does not exist or cannot be opened
    Damaged,      // not a readable stream (header, truncation, bad match)
    WrongVersion, // decoded, but the version text is not "2.17a"
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    QByteArray image; // the plain image when decoded (also for WrongVersion)
    QString detail;   // why, for the support tool and the log
};

// A record file that exists but was not read whole, for the operator's
// notice: why, and whether it was kept as "<file>.unread" (`copyError`
// empty) or could not be (then it is held, see KeepUnreadCopy).
struct UnreadFile {
    bool unread = false;
    QString detail;
    QString copyError;
};

// Keeps `path` aside with KeepUnreadCopy and fills `unread` (may be null).
void NoteUnread(const QString& path, const QString& detail, UnreadFile* unread);

// Reads `path` whole, decodes the LZSS stream and checks the version block.
ReadResult ReadRecordFile(const QString& path);

// Writes `bytes` as the whole file `path` so that a crash or a full disk
// never leaves a half-written file: a temporary file "<name>.save-XXXXXX" in
// the same folder is written with every write checked, flushed to disk
// (fdatasync), given the old file's permissions and renamed over the old
// one, and the folder is flushed so that the rename survives a power cut.
// On failure the temporary file is removed, the old file stays whole and
// `error` gives the system's reason ("No space left on device").
// A damaged file whose copy could not be kept aside (KeepUnreadCopy) is not
// replaced until the copy succeeds.
bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Removes what interrupted writes of the record files named in `names` left
// in `folder`: "<name>.save-XXXXXX" of WriteFileAtomic and "<name>.XXXXXX"
// of the writer of earlier versions (six random letters and digits with at
// least one digit or capital, so "<name>.backup" is left alone). Only one copy of the program writes a
// data folder, so at start none of them belongs to a save in progress; each
// is an unfinished or unrenamed copy of a file whose completed save is the
// file itself. Returns the names removed.
QStringList RemoveWriteLeftovers(const QString& folder, const QStringList& names);

// The record files of the data folder whose leftovers RemoveWriteLeftovers
// looks for.
QStringList RecordFileNames();

// Compresses `image` for a record file (level 4, or the literal-only stream
// when the codec gives none) and writes it with WriteFileAtomic.
bool WriteRecordFile(const QString& path, const QByteArray& image, QString* error = nullptr);

QString ReadStatusText(ReadStatus s);

// Tests on a file system that cannot be filled: every write of
// WriteFileAtomic fails with `err` until it is set back to 0.
void SetInjectedWriteErrorForTesting(int err);

// Copies a record file that could not be read whole to "<path>.unread"
// (replacing an older copy, through WriteFileAtomic), so that the next save,
// which replaces the file, does not destroy what it held. Empty files are
// not kept. When the copy cannot be made, false with the reason in `error`,
// and the file is held: WriteFileAtomic refuses to replace it (and tries
// the copy again first) until a copy succeeds.
bool KeepUnreadCopy(const QString& path, QString* error = nullptr);

// True when `path` is held because its damaged content could not be kept
// aside.
bool IsHeldDamaged(const QString& path);

} // namespace kirvo::records
