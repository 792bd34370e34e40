#include "records/games.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/recordfile.h"
#include "records/recordimage.h"
#include "records/recordlayouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <limits>

namespace kirvo::records {

namespace {

// Ispolz..GorKlv with every string empty.
constexpr qsizetype kMinEntryBytes = MinStoredBytes(kGameFields);
static_assert(kMinEntryBytes == 62);

constexpr qint64 kMinProgramSize = 5000000;
constexpr qint64 kMinVideoSize = 500000;
constexpr int kMinVideoSeconds = 10;
constexpr int kUnknownVideoSeconds = 30;

QString DataFile(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(kGamesFileName));
}

bool FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// A regular file with the executable permission that is a program: a binary
// or a script with an interpreter line. Data files on mounted Windows disks
// often carry the permission too; the header check keeps them out.
bool IsExecutableFile(const QFileInfo& fi)
{
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    QFile f(fi.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head
        == QByteArray("\x7F"
                      "ELF",
                      4)
        || head.startsWith("#!");
}

// Which kind of program a file of a searched folder is.
enum class ProgramKind { None, Windows, Native, Script };

// A Windows program ("*.exe") counts only above 5,000,000 bytes (smaller
// ones are installers and tools); a native program (an executable ELF file
// that is no shared library) or a script with an interpreter line counts at
// any size.
ProgramKind ProgramKindOf(const QFileInfo& fi)
{
    if (fi.fileName().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) && fi.fileName().size() > 4)
        return fi.size() > kMinProgramSize ? ProgramKind::Windows : ProgramKind::None;
    if (!fi.isFile() || !fi.isExecutable())
        return ProgramKind::None;
    const QString name = fi.fileName();
    if (name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so.")))
        return ProgramKind::None;
    QFile f(fi.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return ProgramKind::None;
    const QByteArray head = f.read(18);
    if (head.startsWith("#!"))
        return ProgramKind::Script;
    if (head.size() < 18
        || !head.startsWith(QByteArray("\x7F"
                                       "ELF",
                                       4)))
        return ProgramKind::None;
    // e_type: 2 an executable, 3 a position-independent one (or a library,
    // which the name rule above keeps out); byte order from EI_DATA.
    const bool little = head.at(5) != 2;
    const int type
        = little ? (uchar(head.at(16)) | uchar(head.at(17)) << 8) : (uchar(head.at(17)) | uchar(head.at(16)) << 8);
    return type == 2 || type == 3 ? ProgramKind::Native : ProgramKind::None;
}

bool MatchesMask(const QString& fileName, QLatin1String extension)
{
    // File masks match without regard to letter case, as the stations'
    // original file systems do.
    return fileName.size() > extension.size() && fileName.endsWith(extension, Qt::CaseInsensitive);
}

void WriteEntry(ImageWriter& w, AListIgri& g)
{
    WriteFields(w, g, kGameFields);
}

bool ReadEntry(ImageReader& r, AListIgri& g)
{
    const bool ok = ReadFields(r, g, kGameFields);
    g.Hit = false;
    g.KoefZap = 0;
    return ok;
}

int SearchFolder(const QString& folder, GameCatalogue& catalogue, const GameSearch& search, QSet<QString>& visited)
{
    const QDir dir(folder);
    const QString canonical = dir.canonicalPath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return 0;
    visited.insert(canonical);

    const QString base
        = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);

    const QFileInfo* video = nullptr;
    for (const QFileInfo& fi : files) {
        if (MatchesMask(fi.fileName(), QLatin1String(".avi"))) {
            video = &fi;
            break;
        }
    }

    // The programs of the folder in listing order; scripts after the other
    // programs, as a game folder's scripts are more often helpers (install,
    // uninstall) than the game.
    QList<QFileInfo> programs;
    QList<QFileInfo> scripts;
    for (const QFileInfo& fi : files) {
        const ProgramKind kind = ProgramKindOf(fi);
        if (kind == ProgramKind::Script)
            scripts.append(fi);
        else if (kind != ProgramKind::None)
            programs.append(fi);
    }
    programs.append(scripts);

    for (const QFileInfo& fi : programs) {
        if (!video || video->size() <= kMinVideoSize)
            continue;
        const QString name = CapitalizedGameName(GameNameFromFolder(base));
        if (name.isEmpty() || catalogue.indexOfName(name) >= 0)
            continue;
        const QString videoPath = base + video->fileName();
        int seconds = search.videoSeconds ? search.videoSeconds(videoPath) : 0;
        if (seconds <= 0)
            seconds = kUnknownVideoSeconds;
        if (seconds <= kMinVideoSeconds)
            continue;
        AListIgri g;
        g.Ispolz = true;
        g.DT_Dob = search.now;
        g.Name = name;
        g.PutEXE = base + fi.fileName();
        g.PutVideo = videoPath;
        const AListIgri& added = catalogue.append(std::move(g));
        if (search.added)
            search.added(added);
        return 1; // one game per folder; nothing below it is searched
    }

    int count = 0;
    const QFileInfoList subfolders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& sub : subfolders)
        count += SearchFolder(base + sub.fileName() + QLatin1Char('/'), catalogue, search, visited);
    return count;
}

} // namespace

AListIgri& GameCatalogue::append(AListIgri entry)
{
    entries_.push_back(std::make_unique<AListIgri>(std::move(entry)));
    return *entries_.back();
}

void GameCatalogue::removeAt(qsizetype i)
{
    entries_.erase(entries_.begin() + i);
}

qsizetype GameCatalogue::indexOfName(const QString& name) const
{
    const QString key = name.toUpper();
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->Name.toUpper() == key)
            return qsizetype(i);
    return -1;
}

QByteArray BuildGameImage(GameCatalogue& catalogue)
{
    qsizetype estimate = 15;
    for (const auto& g : catalogue.entries())
        estimate += kMinEntryBytes + 4 * (g->Name.size() + g->PutEXE.size() + g->PutVideo.size() + g->Prim.size());
    ImageWriter w(estimate);
    w.versionBlock();
    w.i32(catalogue.reserved);
    w.count(catalogue.size());
    for (auto& g : catalogue.entries())
        WriteEntry(w, *g);
    return w.take();
}

bool ReadGameImage(const QByteArray& image, GameCatalogue& catalogue, bool* versionMatched)
{
    ImageReader r(image);
    // The version field: its length S, then the length-prefixed text; the
    // reserved value starts after S bytes, whatever S is.
    const bool matched = r.versionField();
    if (versionMatched)
        *versionMatched = matched;
    if (!matched)
        return false;
    catalogue.reserved = r.i32();
    const qsizetype n = r.count(kMinEntryBytes);
    if (!r.ok())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        AListIgri g;
        if (!ReadEntry(r, g))
            return false;
        catalogue.append(std::move(g));
    }
    // Bytes after the last entry are data the list did not account for.
    return r.atEnd();
}

GameSaveResult SaveGameCatalogue(const QString& dataFolder, GameCatalogue& catalogue, Dialogs* dialogs, QString* error)
{
    if (catalogue.empty())
        return GameSaveResult::NothingToWrite;
    const QByteArray image = BuildGameImage(catalogue);
    if (!WriteRecordFile(DataFile(dataFolder), image, error)) {
        if (dialogs)
            dialogs->ShowMsg(GetTextN(66)); // "Ошибка сохранения данных. Данные не сохранены."
        return GameSaveResult::Failed;
    }
    return GameSaveResult::Written;
}

GameLoadResult LoadGameCatalogue(const QString& dataFolder, GameCatalogue& catalogue, const GameLoadOptions& options,
                                 Dialogs* dialogs, UnreadFile* unread)
{
    const QString path = DataFile(dataFolder);
    const ReadResult file = ReadRecordFile(path);
    switch (file.status) {
    case ReadStatus::Missing:
    case ReadStatus::Damaged:
        if (file.status == ReadStatus::Damaged)
            NoteUnread(path, file.detail, unread);
        if (dialogs)
            dialogs->ShowMsg(GetTextN(68)); // "Не могу открыть файл данных."
        return GameLoadResult::Unreadable;
    case ReadStatus::WrongVersion: // the catalogue's own version check decides
    case ReadStatus::Ok: break;
    }
    bool versionMatched = false;
    if (!ReadGameImage(file.image, catalogue, &versionMatched)) {
        if (!versionMatched) {
            // Another version's file: kept aside, since the next save
            // replaces it.
            (void)KeepUnreadCopy(path);
            return GameLoadResult::WrongVersion;
        }
        NoteUnread(path, QStringLiteral("the game list did not read whole"), unread);
    }
    ApplyLoadRules(catalogue, options);
    return GameLoadResult::Loaded;
}

int32_t GameRating(int32_t kolZap, double dtDob, double now)
{
    const double span = now - dtDob;
    if (!(span > 0))
        return 0;
    const double v = std::trunc(double(kolZap) / span * 1000.0);
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

void ApplyLoadRules(GameCatalogue& catalogue, const GameLoadOptions& options)
{
    const auto exists = options.fileExists ? options.fileExists : FileExists;
    int used = 0;
    for (auto& g : catalogue.entries()) {
        if (!exists(g->PutVideo)) {
            g->Ispolz = false;
            g->PutVideo.clear();
        }
        g->Hit = false;
        g->KoefZap = 0;
        if (g->Ispolz)
            ++used;
    }

    int32_t k = 0;
    for (auto& g : catalogue.entries()) {
        g->KoefZap = GameRating(g->KolZap, g->DT_Dob, options.now);
        k = std::max(k, g->KoefZap);
    }

    const int passes = options.Spin_KolHitI;
    if (catalogue.empty() || !options.Check_KolHit || passes < 1 || used < passes)
        return;
    for (int pass = 0; pass < passes; ++pass) {
        int32_t next = 0;
        for (auto& g : catalogue.entries()) {
            if (g->KoefZap == k)
                g->Hit = true;
            if (g->KoefZap > 0 && g->KoefZap < k)
                next = std::max(next, g->KoefZap);
        }
        k = next; // stays 0 once the positive ratings are used up
    }
}

bool ShowsNewBadge(const AListIgri& game, bool checkKolDnNew, int spinKolDnNewI, bool badgePictureExists, double now)
{
    return checkKolDnNew && badgePictureExists && double(spinKolDnNewI) > now - game.DT_Dob;
}

bool ShowsHitBadge(const AListIgri& game, bool checkKolHit, bool badgePictureExists)
{
    return checkKolHit && game.Hit && badgePictureExists;
}

bool IsExecutablePath(const QString& path)
{
    const QString tail = money::CleanText(path).right(4);
    if (tail == QLatin1String(".exe") || tail == QLatin1String(".com") || tail == QLatin1String(".bat"))
        return true;
    // The file is looked for under the path as given: an apostrophe belongs
    // to the name of a folder such as "Assassin's Creed".
    const QString p = path.trimmed();
    return !p.isEmpty() && IsExecutableFile(QFileInfo(p));
}

QString GameNameFromFolder(const QString& folderPath)
{
    QString name;
    if (folderPath.size() < 4) {
        if (!folderPath.isEmpty())
            name.append(folderPath.at(0));
        if (folderPath.size() >= 3)
            name.append(folderPath.at(2));
    } else {
        // The last separator before the final character.
        qsizetype sep = -1;
        for (qsizetype i = folderPath.size() - 2; i >= 0; --i) {
            const QChar c = folderPath.at(i);
            if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
                sep = i;
                break;
            }
        }
        name = folderPath.mid(sep + 1);
    }
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name;
}

QString CapitalizedGameName(const QString& name)
{
    QString s = name;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-'))
            continue;
        s[i] = c.toUpper();
        break;
    }
    return s;
}

int FindGamesInFolder(const QString& folder, GameCatalogue& catalogue, const GameSearch& search)
{
    QSet<QString> visited;
    return SearchFolder(folder, catalogue, search, visited);
}

} // namespace kirvo::records
