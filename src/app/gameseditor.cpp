#include "app/gameseditor.h"

#include "app/datafolder.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/datetime.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kirvo::app {

using records::AListIgri;
using records::GameCatalogue;

namespace {

constexpr int kMinNameLength = 3;
constexpr double kShownDateMin = 9999; // dates up to this are shown empty
constexpr double kShownAmountMin = 0.01;
constexpr int kNoHotKeyRank = 128;

constexpr int kLogGameAdded = 101;
constexpr int kLogGameChanged = 102;
constexpr int kLogGameDeleted = 103;

bool DefaultFileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool Exists(const FileExistsFn& fn, const QString& path)
{
    return fn ? fn(path) : DefaultFileExists(path);
}

GameCheck Refused(int text, GameFormField focus)
{
    GameCheck c;
    c.text = text;
    c.message = GetTextN(text);
    c.focus = focus;
    return c;
}

// 1: the name must have 3 characters or more. The name that is stored is
// the cleaned one, so that is what is measured: three blanks are no name.
GameCheck CheckName(const GameForm& form)
{
    if (money::CleanText(form.Edit_NameIgri).size() < kMinNameLength)
        return Refused(1301, GameFormField::Name); // "Наименование Игры отсутствует или слишком мало"
    return {};
}

// 2: no other entry may carry the name (letter case ignored). The input is
// compared both as typed (trimmed) and as it would be stored (cleaned), so
// neither a stored name with an apostrophe nor its cleaned twin slips by.
GameCheck CheckDuplicate(const GameCatalogue& games, qsizetype skip, const GameForm& form)
{
    const QString typed = form.Edit_NameIgri.trimmed().toUpper();
    const QString cleaned = money::CleanText(form.Edit_NameIgri).toUpper();
    for (qsizetype i = 0; i < games.size(); ++i) {
        if (i == skip)
            continue;
        const QString stored = games.at(i).Name.toUpper();
        if (stored == typed || stored == cleaned) {
            GameCheck c;
            c.text = 1287;
            // "Игра" <name> "уже существует в списке."
            c.message = GetTextN(1287) + QLatin1Char(' ') + games.at(i).Name + QLatin1Char(' ') + GetTextN(1150);
            c.focus = GameFormField::Name;
            return c;
        }
    }
    return {};
}

// A path as it is stored: as chosen, only without blanks around it. The
// cleaning of names (apostrophes removed) is not for paths: a folder such
// as "Assassin's Creed" is part of the path, and every database statement
// binds its values.
QString StoredPath(const QString& typed)
{
    return typed.trimmed();
}

// 3: the program path must name an existing file. On this system the
// extension does not tell a program (games are ELF files and scripts
// without one), so every path is tested, an empty one included. The path
// is tested as it is stored and started.
GameCheck CheckProgram(const GameForm& form, const FileExistsFn& fileExists)
{
    const QString program = StoredPath(form.Edit_PutEXE);
    if (program.isEmpty() || !Exists(fileExists, program))
        return Refused(1303, GameFormField::ProgramPath); // "Путь к файлу игры неверен"
    return {};
}

// 4: a video path, when given, must name an existing file.
GameCheck CheckVideo(const GameForm& form, const FileExistsFn& fileExists)
{
    const QString video = StoredPath(form.Edit_PutVideo);
    if (!video.isEmpty() && !Exists(fileExists, video))
        return Refused(1304, GameFormField::VideoPath); // "Путь к файлу видео игры неверен"
    return {};
}

// 5: a price of the play time needs a play time.
GameCheck CheckPlayTime(const GameForm& form)
{
    if (form.Calc_CenaVrem >= kShownAmountMin && form.SpinEdit_VremIgr < 1)
        return Refused(1302, GameFormField::PlayTime); // "Не указано время игры"
    return {};
}

// 6: a hot key belongs to one game only.
GameCheck CheckHotKey(const GameCatalogue& games, qsizetype skip, const GameForm& form)
{
    if (form.Combo_GKIgri <= 0)
        return {};
    for (qsizetype i = 0; i < games.size(); ++i) {
        if (i != skip && games.at(i).GorKlv == form.Combo_GKIgri)
            return Refused(1311, GameFormField::HotKey); // "Выбранная горячая клавиша уже занята"
    }
    return {};
}

QString PositiveNumber(qint64 v)
{
    return v > 0 ? QString::number(v) : QString();
}

QString ShownDate(double days)
{
    return days > kShownDateMin ? FormatDate(days) : QString();
}

QString ShownDateTime(double days)
{
    return days > kShownDateMin ? FormatDateTime(days) : QString();
}

QString ShownAmount(double amount)
{
    return amount >= kShownAmountMin ? money::FormatMoney(amount) : QString();
}

// Numbers in a strict weak order even when a damaged file brought a NaN:
// NaN comes before every number.
bool NumberLess(double a, double b)
{
    if (std::isnan(a))
        return !std::isnan(b);
    if (std::isnan(b))
        return false;
    return a < b;
}

int HotKeyRank(const AListIgri& g)
{
    return g.GorKlv >= 1 && g.GorKlv <= 12 ? g.GorKlv : kNoHotKeyRank;
}

bool TextLess(const QString& a, const QString& b)
{
    return a.toUpper().compare(b.toUpper()) < 0;
}

bool ColumnLess(int column, const AListIgri& a, const AListIgri& b)
{
    switch (column) {
    case kColName: return TextLess(a.Name, b.Name);
    case kColAdded: return NumberLess(a.DT_Dob, b.DT_Dob);
    case kColLaunches: return a.KolZap < b.KolZap;
    case kColLastLaunch: return NumberLess(a.DT_PosIgr, b.DT_PosIgr);
    case kColRating: return a.KoefZap < b.KoefZap;
    case kColProgram: return TextLess(a.PutEXE, b.PutEXE);
    case kColVideo: return TextLess(a.PutVideo, b.PutVideo);
    case kColPlayTime: return a.VremIgr < b.VremIgr;
    case kColDelay: return a.VremZad < b.VremZad;
    case kColTimePrice: return NumberLess(a.CenaVrem, b.CenaVrem);
    case kColGamePrice: return NumberLess(a.CenaIgri, b.CenaIgri);
    case kColPaid: return NumberLess(a.Oplach, b.Oplach);
    case kColNote: return TextLess(a.Prim, b.Prim);
    case kColHotKey: return HotKeyRank(a) < HotKeyRank(b);
    default: return false;
    }
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

GameCheck CheckNewGame(const GameCatalogue& games, const GameForm& form, const FileExistsFn& fileExists)
{
    for (const GameCheck& c : {CheckName(form), CheckDuplicate(games, -1, form), CheckProgram(form, fileExists),
                               CheckVideo(form, fileExists), CheckPlayTime(form), CheckHotKey(games, -1, form)}) {
        if (!c.ok())
            return c;
    }
    return {};
}

GameCheck CheckEditedGame(const GameCatalogue& games, qsizetype index, const GameForm& form,
                          const FileExistsFn& fileExists)
{
    // Editing checks in its own order: the paths before the name clash and
    // the hot key before the play time.
    for (const GameCheck& c :
         {CheckName(form), CheckProgram(form, fileExists), CheckVideo(form, fileExists),
          CheckDuplicate(games, index, form), CheckHotKey(games, index, form), CheckPlayTime(form)}) {
        if (!c.ok())
            return c;
    }
    return {};
}

void FormToGame(const GameForm& form, AListIgri& game)
{
    game.Name = money::CleanText(form.Edit_NameIgri);
    game.PutEXE = StoredPath(form.Edit_PutEXE);
    game.PutVideo = StoredPath(form.Edit_PutVideo);
    game.VremIgr = std::clamp(form.SpinEdit_VremIgr, 0, 9999);
    game.CenaVrem = money::RoundPrice(form.Calc_CenaVrem);
    game.VremZad = std::clamp(form.SpinEdit_VremZad, 0, 999);
    game.CenaIgri = money::RoundPrice(form.Calc_CenaIgri);
    game.Prim = money::CleanText(form.Edit_PrimIgri);
    game.GorKlv = uint8_t(std::clamp(form.Combo_GKIgri, 0, 12));
}

GameForm GameToForm(const AListIgri& game)
{
    GameForm f;
    f.Edit_NameIgri = game.Name;
    f.Edit_PutEXE = game.PutEXE;
    f.Edit_PutVideo = game.PutVideo;
    f.SpinEdit_VremIgr = game.VremIgr;
    f.Calc_CenaVrem = money::RoundPrice(game.CenaVrem);
    f.SpinEdit_VremZad = game.VremZad;
    f.Calc_CenaIgri = money::RoundPrice(game.CenaIgri);
    f.Edit_PrimIgri = game.Prim;
    f.Combo_GKIgri = game.GorKlv <= 12 ? game.GorKlv : 0;
    return f;
}

QStringList GameRowTexts(const AListIgri& g)
{
    QStringList r;
    r.reserve(kGameColumnCount);
    r << QString() // check box
      << g.Name << ShownDate(g.DT_Dob) << PositiveNumber(g.KolZap) << ShownDateTime(g.DT_PosIgr)
      << PositiveNumber(g.KoefZap) << g.PutEXE << g.PutVideo << PositiveNumber(g.VremIgr) << PositiveNumber(g.VremZad)
      << ShownAmount(g.CenaVrem) << ShownAmount(g.CenaIgri) << ShownAmount(g.Oplach) << g.Prim
      << (g.GorKlv >= 1 && g.GorKlv <= 12 ? QStringLiteral("F%1").arg(g.GorKlv) : QString());
    return r;
}

QString GameReportValue(const AListIgri& g, const QString& field)
{
    if (field == QLatin1String("DT_Dob"))
        return ShownDate(g.DT_Dob);
    if (field == QLatin1String("DT_PosIgr"))
        return ShownDateTime(g.DT_PosIgr);
    if (field == QLatin1String("KolZap"))
        return PositiveNumber(g.KolZap);
    if (field == QLatin1String("Name"))
        return g.Name;
    if (field == QLatin1String("VremIgr"))
        return PositiveNumber(g.VremIgr);
    if (field == QLatin1String("CenaVrem"))
        return ShownAmount(g.CenaVrem);
    if (field == QLatin1String("CenaIgri"))
        return ShownAmount(g.CenaIgri);
    if (field == QLatin1String("Oplach"))
        return ShownAmount(g.Oplach);
    if (field == QLatin1String("VremZad"))
        return PositiveNumber(g.VremZad);
    if (field == QLatin1String("Prim"))
        return g.Prim;
    return {};
}

void SortGames(GameCatalogue& games, int column, bool descending)
{
    auto& list = games.entries();
    if (descending)
        std::stable_sort(list.begin(), list.end(),
                         [column](const auto& a, const auto& b) { return ColumnLess(column, *b, *a); });
    else
        std::stable_sort(list.begin(), list.end(),
                         [column](const auto& a, const auto& b) { return ColumnLess(column, *a, *b); });
}

QString FolderOfPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).isDir())
        return path;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (IsSeparator(path.at(i)))
            return i == 0 ? path.left(1) : path.left(i);
    }
    return {};
}

GamesEditor::GamesEditor(GameCatalogue& games, Dialogs* dialogs, QString dataFolder)
    : games_(games)
    , dialogs_(dialogs)
    , dataFolder_(std::move(dataFolder))
{
}

bool GamesEditor::exists(const QString& path) const
{
    return Exists(fileExists, path);
}

double GamesEditor::currentTime() const
{
    return now ? now() : ServerNow();
}

GameEditResult GamesEditor::Add(const GameForm& form)
{
    GameEditResult r;
    const GameCheck check = CheckNewGame(games_, form, fileExists);
    if (!check.ok()) {
        if (dialogs_)
            dialogs_->ShowMsg(check.message);
        r.focus = check.focus;
        return r;
    }
    AListIgri g;
    g.Ispolz = true;
    g.DT_Dob = currentTime();
    FormToGame(form, g);
    const QString name = games_.append(std::move(g)).Name;
    r.done = true;
    r.row = games_.size() - 1;
    r.focus = GameFormField::Name;
    records::LogAction(kLogGameAdded, 0, 0, name);
    return r;
}

GameEditResult GamesEditor::Edit(qsizetype selectedRow, const GameForm& form)
{
    GameEditResult r;
    if (games_.empty())
        return r;
    const qsizetype row = selectedRow >= 0 && selectedRow < games_.size() ? selectedRow : 0;
    const GameCheck check = CheckEditedGame(games_, row, form, fileExists);
    if (!check.ok()) {
        if (dialogs_)
            dialogs_->ShowMsg(check.message);
        r.focus = check.focus;
        return r;
    }
    AListIgri& g = games_.at(row);
    FormToGame(form, g);
    r.done = true;
    r.row = row;
    r.focus = GameFormField::Name;
    records::LogAction(kLogGameChanged, 0, 0, g.Name);
    return r;
}

GameEditResult GamesEditor::Delete(qsizetype selectedRow)
{
    GameEditResult r;
    if (selectedRow < 0 || selectedRow >= games_.size())
        return r;
    const QString name = games_.at(selectedRow).Name;
    // "Удалить игру" <name> "из списка?"
    const QString question = GetTextN(1305) + QLatin1Char(' ') + name + QLatin1Char(' ') + GetTextN(460);
    if (!dialogs_ || !dialogs_->AskYesNo(question))
        return r;
    records::LogAction(kLogGameDeleted, 0, 0, name);
    const bool wasLast = selectedRow == games_.size() - 1;
    games_.removeAt(selectedRow);
    r.done = true;
    r.row = wasLast && !games_.empty() ? games_.size() - 1 : -1;
    return r;
}

void GamesEditor::SetUsed(qsizetype row, bool used)
{
    if (row >= 0 && row < games_.size())
        games_.at(row).Ispolz = used;
}

bool GamesEditor::SortByColumn(int column, qsizetype& selectedRow)
{
    if (column < kColName || column > kColHotKey || games_.empty())
        return false;
    if (column == sortColumn_) {
        descending_ = !descending_;
    } else {
        sortColumn_ = column;
        descending_ = false;
    }
    // The selected game is followed by its entry, which keeps its address.
    const AListIgri* selected = selectedRow >= 0 && selectedRow < games_.size() ? &games_.at(selectedRow) : nullptr;
    SortGames(games_, column, descending_);
    selectedRow = -1;
    if (selected) {
        for (qsizetype i = 0; i < games_.size(); ++i) {
            if (&games_.at(i) == selected) {
                selectedRow = i;
                break;
            }
        }
    }
    return true;
}

QString GamesEditor::PickerStartFolder(const QString& fieldPath)
{
    const QString field = fieldPath.trimmed();
    remembered_ = FolderOfPath(field.isEmpty() ? remembered_ : field);
    if (remembered_.isEmpty())
        remembered_ = dataFolder_;
    return remembered_;
}

QString GamesEditor::PickerFinished(const QString& chosen)
{
    if (!chosen.isEmpty())
        remembered_ = chosen;
    if (exists(remembered_))
        return remembered_;
    // A cancelled dialog leaves a folder here: the field and the path empty.
    remembered_.clear();
    return {};
}

QString GamesEditor::SearchStartFolder() const
{
    const QString folder = FolderOfPath(remembered_);
    return folder.isEmpty() ? dataFolder_ : folder;
}

int GamesEditor::SearchFolder(const QString& folder, const std::function<int(const QString&)>& videoSeconds)
{
    if (folder.isEmpty())
        return 0;
    remembered_ = folder;
    records::GameSearch search;
    search.now = currentTime();
    search.videoSeconds = videoSeconds;
    search.added = [](const AListIgri& g) { records::LogAction(kLogGameAdded, 0, 0, g.Name); };
    return records::FindGamesInFolder(WithTrailingBackslash(folder), games_, search);
}

} // namespace kirvo::app
