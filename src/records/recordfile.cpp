#include "records/recordfile.h"

#include "records/lzss.h"
#include "records/recordimage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kirvo::records {

ReadResult ReadRecordFile(const QString& path)
{
    ReadResult r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Missing;
        r.detail = f.exists() ? f.errorString() : QStringLiteral("no such file");
        return r;
    }
    const QByteArray stream = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.status = ReadStatus::Missing;
        r.detail = f.errorString();
        return r;
    }
    QByteArray image;
    if (!lzss::DecodeFile(stream, image)) {
        r.status = ReadStatus::Damaged;
        r.detail = stream.isEmpty() ? QStringLiteral("empty file") : QStringLiteral("damaged compressed stream");
        return r;
    }
    ImageReader rd(image);
    r.image = std::move(image);
    if (!rd.versionBlock()) {
        r.status = ReadStatus::WrongVersion;
        r.detail = QStringLiteral("version text is not 2.17a");
        return r;
    }
    r.status = ReadStatus::Ok;
    return r;
}

bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes a temporary file beside the target, fsyncs it and
    // renames it over the target on commit().
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool WriteRecordFile(const QString& path, const QByteArray& image, QString* error)
{
    return WriteFileAtomic(path, lzss::EncodeForFile(image), error);
}

void KeepUnreadCopy(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() == 0)
        return;
    const QString copy = path + QStringLiteral(".unread");
    QFile::remove(copy);
    QFile::copy(path, copy);
}

QString ReadStatusText(ReadStatus s)
{
    switch (s) {
    case ReadStatus::Ok: return QStringLiteral("ok");
    case ReadStatus::Missing: return QStringLiteral("missing");
    case ReadStatus::Damaged: return QStringLiteral("damaged");
    case ReadStatus::WrongVersion: return QStringLiteral("wrong version");
    }
    return {};
}

} // namespace kirvo::records
