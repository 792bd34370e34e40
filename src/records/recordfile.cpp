/*
 * Reads a record file whole, decodes its compressed stream and checks the version block, reporting
 * which step failed. Writes go to a temporary file in the same folder, which is flushed and then
 * renamed over the target. A process-wide table of held paths ties the unread-copy logic to the
 * writer: KeepUnreadCopy records a damaged file whose content could not be copied aside, and
 * WriteFileAtomic retries that copy and refuses to write while it still fails.
 * RemoveWriteLeftovers clears the temporaries of interrupted writes by the name pattern the writer
 * uses.
 */
#include "records/recordfile.h"

#include "records/lzss.h"
#include "records/recordimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kirvo::records {

ReadResult ReadRecordFile(const QString& path)
{
    ReadResult r;
    QFile f(path);
    // A file that is absent and one that cannot be opened both count as Missing; only the detail
    // text tells them apart.
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Missing;
        r.detail = f.exists() ? f.errorString() : QStringLiteral("no such file");
        return r;
    }
    const QByteArray stream = f.readAll();
    // A read error after opening is also Missing rather than Damaged, because no bytes were
    // judged.
    if (f.error() != QFileDevice::NoError) {
        r.status = ReadStatus::Missing;
        r.detail = f.errorString();
        return r;
    }
    QByteArray image;
    // An empty file fails decoding too, and gets its own detail text.
    if (!lzss::DecodeFile(stream, image)) {
        r.status = ReadStatus::Damaged;
        r.detail = stream.isEmpty() ? QStringLiteral("empty file") : QStringLiteral("damaged compressed stream");
        return r;
    }
    ImageReader rd(image);
    // The decoded image goes into the result for WrongVersion as well, so a caller can still look
    // at it.
    r.image = std::move(image);
    if (!rd.versionBlock()) {
        r.status = ReadStatus::WrongVersion;
        r.detail = QStringLiteral("version text is not 2.17a");
        return r;
    }
    r.status = ReadStatus::Ok;
    return r;
}

namespace {

// Paths whose damaged content could not be copied aside, with the reason.
QHash<QString, QString>& HeldPaths()
{
    // Keyed by absolute path and kept for the life of the process; an entry is removed only when a
    // later copy succeeds or the file is gone or empty.
    static QHash<QString, QString> held;
    return held;
}

int& InjectedWriteError()
{
    // 0 means no injected error, so writes go to the system.
    static int e = 0;
    return e;
}

QString SystemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Writes in chunks of at most 1 << 30 bytes and follows partial writes forward. An interrupted
// call is retried, and a write of zero bytes is reported as ENOSPC. The injected error is checked
// before every chunk, so a write that is already under way fails too.
bool WriteAll(int fd, const char* data, qsizetype size, int& err)
{
    while (size > 0) {
        if (InjectedWriteError() != 0) {
            err = InjectedWriteError();
            return false;
        }
        const ssize_t n = ::write(fd, data, size_t(std::min<qsizetype>(size, qsizetype(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Marks the temporaries of this writer so that RemoveWriteLeftovers can tell them from other
// files.
const QLatin1String kSaveInfix(".save-");

// The process's file mode mask, read without changing it (umask() would
// set it for every thread for a moment).
mode_t ProcessUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is octal text, so a line "Umask: 0022" gives 022.
                const uint v = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(v);
            }
        }
    }
    // Used when the status file is unreadable or has no usable Umask line.
    return 022;
}

} // namespace

void SetInjectedWriteErrorForTesting(int err)
{
    InjectedWriteError() = err;
}

bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error)
{
    // Stores the reason only when the caller passed somewhere to put it, and always returns false.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };

    // The absolute path matches the keys of the held table, so a relative and an absolute spelling
    // of one file are treated alike.
    const QString absPath = QFileInfo(path).absoluteFilePath();
    if (auto it = HeldPaths().constFind(absPath); it != HeldPaths().constEnd()) {
        // Try the copy again: the disk may have room now.
        QString why;
        if (!KeepUnreadCopy(absPath, &why))
            return fail(QStringLiteral("the file could not be read whole and no copy of it could be kept "
                                       "as %1 (%2), so it is left as it is")
                            .arg(QFileInfo(absPath).fileName() + QStringLiteral(".unread"), why));
    }

    const QByteArray target = QFile::encodeName(absPath);
    QByteArray tmpl = target + QByteArray(kSaveInfix.data(), kSaveInfix.size()) + "XXXXXX";
    // mkostemp replaces the six X with random characters and creates the file only if that name is
    // new; O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(SystemReason(errno));

    int err = 0;
    bool ok = WriteAll(fd, bytes.constData(), bytes.size(), err);
    if (ok) {
        // The new file takes the old one's permissions (the settings file is
        // its owner's only); a new file gets the usual ones.
        struct stat st { };
        mode_t mode;
        if (::stat(target.constData(), &st) == 0) {
            // 07777 also keeps the setuid, setgid and sticky bits of the old file; a failure of
            // fchmod does not stop the save.
            mode = st.st_mode & 07777;
        } else {
            // With a mask of 022 a new file gets 0644.
            mode = 0666 & ~ProcessUmask();
        }
        (void)::fchmod(fd, mode);
        // The data is flushed before the rename, so the new name never points to unflushed
        // content.
        if (::fdatasync(fd) != 0) {
            err = errno;
            ok = false;
        }
    }
    // A close error counts only when nothing failed before it, so the first reason is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(tmpl.constData(), target.constData()) != 0) {
        err = errno;
        ok = false;
    }
    // On any failure the temporary file is removed; the target has not been touched yet.
    if (!ok) {
        ::unlink(tmpl.constData());
        return fail(SystemReason(err));
    }
    // The rename lives in the folder: flush it too.
    const QByteArray folder = QFile::encodeName(QFileInfo(absPath).absolutePath());
    // A folder that cannot be opened or flushed does not fail a save that is already renamed.
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

QStringList RecordFileNames()
{
    // The unread copies are listed too, so temporaries left by writing such a copy are also
    // cleared.
    return {QStringLiteral("Posl.k17"),        QStringLiteral("Igri.k17"),        QStringLiteral("Istr.k17"),
            QStringLiteral("log.k17"),         QStringLiteral("Posl.k17.unread"), QStringLiteral("Igri.k17.unread"),
            QStringLiteral("Istr.k17.unread"), QStringLiteral("log.k17.unread")};
}

QStringList RemoveWriteLeftovers(const QString& folder, const QStringList& names)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        for (const QString& name : names) {
            if (!e.startsWith(name + QLatin1Char('.')))
                continue;
            // The inner loop moves on to the next name while the tail is not six characters long.
            // So "Posl.k17.unread.save-abc123" is matched by "Posl.k17.unread", not by "Posl.k17".
            const QString tail = e.mid(name.size() + 1);
            // "<name>.save-XXXXXX" (this writer) or "<name>.XXXXXX" (the
            // writer of earlier versions, random letters and digits); a
            // word such as "unread" or "backup" is someone's copy.
            const bool ours = tail.startsWith(QLatin1String("save-"));
            const QString random = ours ? tail.mid(5) : tail;
            if (random.size() != 6)
                continue;
            bool plain = true;
            bool mixed = false; // a digit or a capital: not a word like "backup"
            for (const QChar c : random) {
                // Only ASCII letters and digits pass. "save-Ab3xYz" is removed, while "backup" and
                // "unread" (six lowercase letters) are kept.
                plain = plain && c.unicode() < 128 && c.isLetterOrNumber();
                mixed = mixed || c.isDigit() || c.isUpper();
            }
            // An entry goes into the list only when its removal succeeded; one that cannot be
            // removed is passed over.
            if (plain && (ours || mixed) && QFile::remove(dir.filePath(e)))
                removed << e;
            // Once a six-character tail has been judged, no other name is tried for this entry.
            break;
        }
    }
    return removed;
}

bool WriteRecordFile(const QString& path, const QByteArray& image, QString* error)
{
    // The file is compressed first; the writer then sees only the finished bytes.
    return WriteFileAtomic(path, lzss::EncodeForFile(image), error);
}

bool KeepUnreadCopy(const QString& path, QString* error)
{
    const QString absPath = QFileInfo(path).absoluteFilePath();
    const QFileInfo fi(absPath);
    // With nothing to keep, any hold is released and the call succeeds.
    if (!fi.isFile() || fi.size() == 0) {
        HeldPaths().remove(absPath);
        return true;
    }
    QString why;
    QFile f(absPath);
    QByteArray bytes;
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
    } else {
        bytes = f.readAll();
        // A read shorter than the size found by stat also counts as a failure.
        if (f.error() != QFileDevice::NoError || bytes.size() != fi.size())
            why = f.errorString();
    }
    if (why.isEmpty()) {
        // The hold is cleared first; a failed write puts it back below with the new reason.
        HeldPaths().remove(absPath); // the copy is not held by itself
        if (WriteFileAtomic(absPath + QStringLiteral(".unread"), bytes, &why)) {
            // The copy takes the permissions of the damaged file; the result of this call is not
            // checked.
            QFile::setPermissions(absPath + QStringLiteral(".unread"), f.permissions());
            return true;
        }
    }
    // Reached on an open, read or copy failure: the path is held until a later copy succeeds.
    HeldPaths().insert(absPath, why);
    if (error)
        *error = why;
    return false;
}

void NoteUnread(const QString& path, const QString& detail, UnreadFile* unread)
{
    QString copyError;
    (void)KeepUnreadCopy(path, &copyError);
    if (unread) {
        unread->unread = true;
        unread->detail = detail;
        unread->copyError = copyError;
    }
}

bool IsHeldDamaged(const QString& path)
{
    return HeldPaths().contains(QFileInfo(path).absoluteFilePath());
}

QString ReadStatusText(ReadStatus s)
{
    switch (s) {
    case ReadStatus::Ok: return QStringLiteral("ok");
    case ReadStatus::Missing: return QStringLiteral("missing");
    case ReadStatus::Damaged: return QStringLiteral("damaged");
    case ReadStatus::WrongVersion: return QStringLiteral("wrong version");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

} // namespace kirvo::records
