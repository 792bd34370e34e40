#pragma once
// A small data folder that can be filled to the last byte: a 4 MB tmpfs
// mounted by the test when it runs as root. Elsewhere it is a plain folder
// and "full" means the record-file writer's injected ENOSPC, which reaches
// only the writes of this process.
#include "records/recordfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <unistd.h>

namespace kirvo::test {

class SmallDisk {
public:
    SmallDisk()
    {
        if (::geteuid() == 0) {
            mounted_ = QProcess::execute(QStringLiteral("mount"),
                                         {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=4m"), QStringLiteral("tmpfs"), dir_.path()})
                == 0;
        }
    }
    ~SmallDisk()
    {
        records::SetInjectedWriteErrorForTesting(0);
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir_.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // True when the folder is a real file system that really fills up.
    bool real() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Leaves 0 bytes free.
    void Fill()
    {
        if (!mounted_) {
            records::SetInjectedWriteErrorForTesting(ENOSPC);
            return;
        }
        QFile f(filePath(QStringLiteral(".filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(64 * 1024, 'x');
        for (qsizetype size = block.size(); size >= 1; size /= 2)
            while (f.write(block.constData(), size) == size) {
            }
        f.close();
    }

    // Gives the room back.
    void Free()
    {
        records::SetInjectedWriteErrorForTesting(0);
        QFile::remove(filePath(QStringLiteral(".filler")));
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace kirvo::test
