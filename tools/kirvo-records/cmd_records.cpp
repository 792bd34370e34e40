// dump, pack and check over the four record files.
#include "commands.h"

#include "records/recordfile.h"
#include "records/recordjson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

namespace kirvo::tool {

using records::RecordKind;

namespace {

// Matches the four kind names without regard to case, so "History" works like "history". On false,
// `kind` is left as it was.
bool KindFromName(const QString& name, RecordKind& kind)
{
    const QString n = name.toLower();
    if (n == QLatin1String("settings"))
        kind = RecordKind::Settings;
    else if (n == QLatin1String("games"))
        kind = RecordKind::Games;
    else if (n == QLatin1String("history"))
        kind = RecordKind::History;
    else if (n == QLatin1String("log"))
        kind = RecordKind::Log;
    else
        return false;
    return true;
}

// Only the file name counts and the folder is ignored, without regard to case. For example,
// "/backup/POSL.K17" gives Settings. Any other name returns false and leaves `kind` unchanged.
bool KindFromFile(const QString& path, RecordKind& kind)
{
    const QString n = QFileInfo(path).fileName().toLower();
    if (n == QLatin1String("posl.k17"))
        kind = RecordKind::Settings;
    else if (n == QLatin1String("igri.k17"))
        kind = RecordKind::Games;
    else if (n == QLatin1String("istr.k17"))
        kind = RecordKind::History;
    else if (n == QLatin1String("log.k17"))
        kind = RecordKind::Log;
    else
        return false;
    return true;
}

// Inverse of `KindFromName`, used to label each line of `check`. An out-of-range value gives an
// empty string.
QString KindName(RecordKind k)
{
    switch (k) {
    case RecordKind::Settings: return QStringLiteral("settings");
    case RecordKind::Games: return QStringLiteral("games");
    case RecordKind::History: return QStringLiteral("history");
    case RecordKind::Log: return QStringLiteral("log");
    }
    return {};
}

// Routes the raw file bytes to the record library's reader for that kind. On false, `err` holds
// the reason.
bool Dump(RecordKind k, const QByteArray& file, QJsonObject& out, QString* err)
{
    switch (k) {
    case RecordKind::Settings: return records::DumpSettingsFile(file, out, err);
    case RecordKind::Games: return records::DumpGamesFile(file, out, err);
    case RecordKind::History: return records::DumpHistoryFile(file, out, err);
    case RecordKind::Log: return records::DumpLogFile(file, out, err);
    }
    return false;
}

// Inverse of `Dump`: builds the file bytes for the kind from the JSON object.
bool Pack(RecordKind k, const QJsonObject& in, QByteArray& file, QString* err)
{
    switch (k) {
    case RecordKind::Settings: return records::PackSettingsFile(in, file, err);
    case RecordKind::Games: return records::PackGamesFile(in, file, err);
    case RecordKind::History: return records::PackHistoryFile(in, file, err);
    case RecordKind::Log: return records::PackLogFile(in, file, err);
    }
    return false;
}

// Same output and exit code as `Failed` in main.
int Fail(const QString& msg)
{
    QTextStream(stderr) << "kirvo-records: " << msg << "\n";
    return 1;
}

} // namespace

// `--kind` is accepted only as the first argument; after it, exactly one file must remain.
int CmdDump(const QStringList& args)
{
    QStringList a = args;
    RecordKind kind{};
    bool haveKind = false;
    // For "--kind log x.bin", `a` becomes ["x.bin"] and the kind is Log, whatever the file's name
    // is.
    if (a.size() >= 2 && a.first() == QLatin1String("--kind")) {
        if (!KindFromName(a.at(1), kind))
            return UsageError(QStringLiteral("dump: unknown kind %1").arg(a.at(1)));
        haveKind = true;
        a = a.mid(2);
    }
    if (a.size() != 1)
        return UsageError(QStringLiteral("dump: expected one FILE"));
    if (!haveKind && !KindFromFile(a.first(), kind))
        return UsageError(QStringLiteral("dump: cannot tell the kind of %1; give --kind").arg(a.first()));
    QFile f(a.first());
    if (!f.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1: %2").arg(a.first(), f.errorString()));
    QJsonObject o;
    QString err;
    if (!Dump(kind, f.readAll(), o, &err))
        return Fail(QStringLiteral("%1: %2").arg(a.first(), err));
    QFile out;
    (void)out.open(stdout, QIODevice::WriteOnly);
    out.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    return 0;
}

// The arguments have a fixed order: --kind KIND JSON OUT, exactly four of them.
int CmdPack(const QStringList& args)
{
    if (args.size() != 4 || args.at(0) != QLatin1String("--kind"))
        return UsageError(QStringLiteral("pack: expected --kind KIND JSON OUT"));
    RecordKind kind{};
    if (!KindFromName(args.at(1), kind))
        return UsageError(QStringLiteral("pack: unknown kind %1").arg(args.at(1)));
    QFile f(args.at(2));
    if (!f.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1: %2").arg(args.at(2), f.errorString()));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // A JSON array parses without error but is still refused, because packing needs an object at
    // the top.
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return Fail(QStringLiteral("%1: not a JSON object (%2)").arg(args.at(2), pe.errorString()));
    QByteArray bytes;
    QString err;
    if (!Pack(kind, doc.object(), bytes, &err))
        return Fail(QStringLiteral("%1: %2").arg(args.at(2), err));
    // Written whole or not at all: a cut record file would be worse than
    // none.
    if (!records::WriteFileAtomic(args.at(3), bytes, &err))
        return Fail(QStringLiteral("%1: %2").arg(args.at(3), err));
    return 0;
}

// Tries the four station files in a fixed order and prints one line for each. An absent file is
// not counted as bad, so a folder with none of the files still exits with 0.
int CmdCheck(const QStringList& args)
{
    if (args.size() != 1)
        return UsageError(QStringLiteral("check: expected one DIR"));
    const QDir dir(args.first());
    if (!dir.exists())
        return Fail(QStringLiteral("%1: no such folder").arg(args.first()));
    QTextStream out(stdout);
    int bad = 0;
    const struct {
        const char* file;
        RecordKind kind;
    } files[] = {
        {"Posl.k17", RecordKind::Settings},
        {"Igri.k17", RecordKind::Games},
        {"Istr.k17", RecordKind::History},
        {"log.k17", RecordKind::Log},
    };
    for (const auto& e : files) {
        const QString path = dir.filePath(QString::fromLatin1(e.file));
        out << e.file << " (" << KindName(e.kind) << "): ";
        QFile f(path);
        if (!f.exists()) {
            out << "absent; the program starts with its defaults\n";
            continue;
        }
        if (!f.open(QIODevice::ReadOnly)) {
            out << "cannot be opened: " << f.errorString() << "\n";
            ++bad;
            continue;
        }
        QJsonObject o;
        QString err;
        if (Dump(e.kind, f.readAll(), o, &err)) {
            out << "reads";
            // `_summary` is a key the dump may add. It is shown only when it is non-empty.
            const QString summary = o.value(QStringLiteral("_summary")).toString();
            if (!summary.isEmpty())
                out << " (" << summary << ")";
            out << "\n";
        } else {
            out << "does not read: " << err << "\n";
            ++bad;
        }
    }
    // Exit code 1 if any file could not be opened or did not read.
    return bad ? 1 : 0;
}

} // namespace kirvo::tool
