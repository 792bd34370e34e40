// lzss compress [--level N] IN OUT / lzss decompress IN OUT: the record-file
// codec on plain files.
#include "commands.h"

#include "records/lzss.h"
#include "records/recordfile.h"

#include <QFile>
#include <QTextStream>

#include <vector>

namespace kirvo::tool {

namespace {

// Reads the whole file into `out` and returns false after printing the path and Qt's reason to
// standard error. It fails both when the file cannot be opened and when `readAll` ends with an
// error; in the second case `out` may already hold part of the file, so callers must check the
// result before using it.
bool ReadWhole(const QString& path, QByteArray& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "kirvo-records: cannot read " << path << ": " << f.errorString() << "\n";
        return false;
    }
    out = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        QTextStream(stderr) << "kirvo-records: cannot read " << path << ": " << f.errorString() << "\n";
        return false;
    }
    return true;
}

// Goes through `records::WriteFileAtomic`, the same writer that `pack` uses. A failure is printed
// with the writer's reason and reported as false, so both sub-commands map it to exit code 1.
bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    QString err;
    if (!records::WriteFileAtomic(path, bytes, &err)) {
        QTextStream(stderr) << "kirvo-records: cannot write " << path << ": " << err << "\n";
        return false;
    }
    return true;
}

// Options and file names may come in any order, for example "--level 9 in out" or "in --level 9
// out". The last `--level` given wins, and the level is 4 when none is given.
int Compress(const QStringList& args)
{
    uint32_t level = 4;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--level")) {
            if (i + 1 >= args.size())
                return UsageError(QStringLiteral("lzss compress: --level needs a number"));
            bool ok = false;
            const uint v = args[++i].toUInt(&ok);
            if (!ok)
                return UsageError(QStringLiteral("lzss compress: bad level: %1").arg(args[i]));
            level = v;
        } else if (a.startsWith(QLatin1String("--"))) {
            return UsageError(QStringLiteral("lzss compress: unknown option %1").arg(a));
        } else {
            files << a;
        }
    }
    if (files.size() != 2)
        return UsageError(QStringLiteral("lzss compress: give IN and OUT"));
    QByteArray in;
    if (!ReadWhole(files[0], in))
        return 1;
    // The codec takes a 32-bit length, so a larger input is refused here; otherwise the `uint32_t`
    // cast below would cut the length.
    if (quint64(in.size()) > 0xFFFFFFFFull) {
        QTextStream(stderr) << "kirvo-records: " << files[0] << " is too large for the codec\n";
        return 1;
    }
    std::vector<uint8_t> out;
    // Any nonzero result from the codec means no stream was produced, and nothing is written.
    if (lzss::Compress(reinterpret_cast<const uint8_t*>(in.constData()), uint32_t(in.size()), out, level) != 0) {
        QTextStream(stderr) << "kirvo-records: no stream (input shorter than 32 bytes or does not compress)\n";
        return 1;
    }
    return WriteWhole(files[1], QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()))) ? 0 : 1;
}

// Any argument starting with "--" is refused before the count is checked, so "--x a b" gives an
// unknown-option error, not a count error.
int Decompress(const QStringList& args)
{
    for (const QString& a : args) {
        if (a.startsWith(QLatin1String("--")))
            return UsageError(QStringLiteral("lzss decompress: unknown option %1").arg(a));
    }
    if (args.size() != 2)
        return UsageError(QStringLiteral("lzss decompress: give IN and OUT"));
    QByteArray in;
    if (!ReadWhole(args[0], in))
        return 1;
    QByteArray image;
    // Decodes the whole file the same way `ReadRecordFile` in main does.
    if (!lzss::DecodeFile(in, image)) {
        QTextStream(stderr) << "kirvo-records: " << args[0] << " is not a readable stream (damaged or truncated)\n";
        return 1;
    }
    return WriteWhole(args[1], image) ? 0 : 1;
}

} // namespace

// Only the first argument chooses the sub-command; the rest are passed on unchanged.
int CmdLzss(const QStringList& args)
{
    if (args.isEmpty())
        return UsageError(QStringLiteral("lzss: give compress or decompress"));
    const QString sub = args.first();
    if (sub == QLatin1String("compress"))
        return Compress(args.mid(1));
    if (sub == QLatin1String("decompress"))
        return Decompress(args.mid(1));
    return UsageError(QStringLiteral("lzss: unknown sub-command %1").arg(sub));
}

} // namespace kirvo::tool
