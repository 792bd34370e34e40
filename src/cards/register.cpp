/*
 * Keeps the card holder register behind the card tab: CardCellText renders grid cells, and
 * CardRegister adds, edits, deletes, sorts and searches holders in a list it holds by reference,
 * copying and removing photo files in env_.photoFolder along the way. Add and Edit both run
 * Validate before changing anything. Add, Edit and Delete call Changed on success and Log, which
 * records nothing in server mode. RegisterResult tells the window whether the change was done,
 * which row to select, which field to focus and whether to clear the inputs. Sort column,
 * direction and search position persist in the object between calls.
 */
#include "cards/register.h"

#include "app/digits.h"
#include "cards/carddb.h"
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/datetime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kirvo::cards {

namespace {

constexpr int kTextNameMissing = 451; // "ФИО клиента отсутствует или слишком мало."
constexpr int kTextClient = 452;      // "Клиент"
constexpr int kTextExists = 453;      // "уже существует в списке."
constexpr int kTextCodeMissing = 455; // "Код карты клиента отсутствует или слишком мал."
constexpr int kTextCodeUsed = 456;     // "Данный код уже используется для клиента"
constexpr int kTextFileExists = 457;   // "Файл с таким именем уже существует."
constexpr int kTextReplace = 458;      // "Заменить и ввести данные?"
constexpr int kTextDeleteClient = 459; // "Удалить клиента"
constexpr int kTextFromList = 460;     // "из списка?"
constexpr int kTextNo = 462;           // "Нет"
constexpr int kTextYes = 463;          // "Да"
constexpr int kTextNotFound = 1112;    // "не найдено."
constexpr int kTextSearchDone = 1113;  // "завершён. Начать заново?"
constexpr int kTextSearch = 1114;      // "Поиск"

constexpr int kLogDeleted = 28;
constexpr int kLogAdded = 29;
constexpr int kLogEdited = 30;
constexpr int kLogTableCards = 3;

const QString kFieldName = QStringLiteral("Edit_FIOKientDK");
const QString kFieldCode = QStringLiteral("Edit_KodKientDK");
// Padding placed around the replace, not-found and search-done messages.
const QString k15Blanks = QString(15, QLatin1Char(' '));

// Negative, zero, NaN and infinite advances are all stored as 0.
double NonNegative(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

// Out-of-range percents are clamped, so -5 becomes 0 and 150 becomes 100.
uint8_t Percent(int v)
{
    return uint8_t(std::clamp(v, 0, 100));
}

// An invalid or null date is stored as day number 0, which the cells and the report print as
// empty.
int32_t BirthdayOf(const QDate& d)
{
    return d.isValid() ? int32_t(ToDayNumber(d)) : 0;
}

} // namespace

QString CardCellText(const QList<records::AListKlSkid>& holders, int row, int column)
{
    if (row < 0 || row >= holders.size())
        return {};
    const records::AListKlSkid& k = holders[row];
    switch (column) {
    case kColNumber: return QString::number(row + 1);
    case kColDate: return FormatDate(k.DatS);
    case kColFio: return k.FIO;
    // A stored photo name counts as a photo only when it is longer than 4 characters; an empty
    // name reads as "Нет".
    case kColPhoto: return k.Foto.size() > 4 ? GetTextOr(kTextYes, "Да") : GetTextOr(kTextNo, "Нет");
    case kColBirthday: return k.DR < 10000 ? QString() : FormatDate(k.DR);
    case kColAddress: return k.Adres;
    case kColPhone: return k.Tel;
    case kColEmail: return k.Email;
    case kColCode: return k.Kod;
    case kColPercent: return QString::number(k.Skidka);
    case kColAdvance: return money::FormatMoney(k.Avans);
    case kColSumma: return money::FormatMoney(k.Summa);
    case kColDiscounts: return money::FormatMoney(k.SmSkid);
    case kColTotal: return money::FormatMoney(k.UtogSm);
    default: return {};
    }
}

CardRegister::CardRegister(QList<records::AListKlSkid>& holders, Dialogs& dialogs, RegisterEnv env)
    : holders_(holders)
    , dialogs_(dialogs)
    , env_(std::move(env))
{
}

double CardRegister::Now() const
{
    // env_.now, when set, replaces ServerNow as the source of the creation date.
    return env_.now ? env_.now() : ServerNow();
}

void CardRegister::Changed()
{
    if (env_.settingsChanged)
        env_.settingsChanged();
}

void CardRegister::Log(int action, const records::AListKlSkid& k)
{
    if (env_.dbMode == db::kDbServer)
        return;
    const QString context = records::LogContextCardHolder(k.FIO, k.Kod);
    // A supplied logger replaces the direct LogAction call; both receive the holder ID and a
    // context built from name and code.
    if (env_.logAction)
        env_.logAction(action, kLogTableCards, k.ID, context);
    else
        records::LogAction(action, kLogTableCards, k.ID, QString(), context);
}

// Checks run in order, and the first failure shows its message, sets r.focus to the field to
// correct and returns false: a cleaned name longer than 2 characters, a name no other row has
// (ignoring case), a code longer than 3 characters after DigitsOnly, and a code no other row has.
// `skip` is the row being edited, or -1 when adding, so a holder never clashes with itself. On
// success *fio and *code hold the values to store.
bool CardRegister::Validate(const HolderFields& f, int skip, RegisterResult& r, QString* fio, QString* code)
{
    // The length is checked on the cleaned name, so blanks alone are no name.
    *fio = money::CleanText(f.fio);
    if (fio->size() <= 2) {
        dialogs_.ShowMsg(GetTextN(kTextNameMissing));
        r.focus = kFieldName;
        return false;
    }
    for (int i = 0; i < holders_.size(); ++i) {
        if (i != skip && holders_[i].FIO.compare(*fio, Qt::CaseInsensitive) == 0) {
            dialogs_.ShowMsg(GetTextN(kTextClient) + QLatin1Char(' ') + holders_[i].FIO + QLatin1Char(' ')
                             + GetTextN(kTextExists));
            r.focus = kFieldName;
            return false;
        }
    }
    *code = DigitsOnly(f.code);
    if (code->size() <= 3) {
        dialogs_.ShowMsg(GetTextN(kTextCodeMissing));
        r.focus = kFieldCode;
        return false;
    }
    for (int i = 0; i < holders_.size(); ++i) {
        if (i != skip && holders_[i].Kod == *code) {
            dialogs_.ShowMsg(GetTextN(kTextCodeUsed) + QLatin1Char(' ') + holders_[i].FIO + QLatin1Char('.'));
            r.focus = kFieldCode;
            return false;
        }
    }
    return true;
}

// Compares canonical paths, so a file chosen from inside the photo folder is recognised even when
// it is reached by another path. Both files must exist, because canonicalFilePath is empty for a
// missing file.
bool CardRegister::SameFileAsStored(const QString& path) const
{
    const QFileInfo source(path);
    const QFileInfo stored(QDir(env_.photoFolder).filePath(source.fileName()));
    return source.exists() && stored.exists() && source.canonicalFilePath() == stored.canonicalFilePath();
}

// Returns false only when the operator declines the replacement. No question is asked when the
// name is empty, the photo folder is missing, no file of that name is stored, or the source is the
// stored file itself. On yes, the old file is removed before the copy.
bool CardRegister::ConfirmPhotoReplace(const QString& path)
{
    const QString name = QFileInfo(path.trimmed()).fileName();
    if (name.isEmpty() || !QFileInfo(env_.photoFolder).isDir())
        return true;
    const QString target = QDir(env_.photoFolder).filePath(name);
    if (!QFileInfo(target).isFile())
        return true;
    // The chosen file is the one already in the photo folder: deleting it
    // would lose the picture that is about to be copied.
    if (SameFileAsStored(path.trimmed()))
        return true;
    if (!dialogs_.AskYesNo(GetTextN(kTextFileExists) + QStringLiteral("\n\n") + k15Blanks + GetTextN(kTextReplace)))
        return false;
    QFile::remove(target);
    return true;
}

QString CardRegister::CopyPhoto(const QString& path)
{
    const QString source = path.trimmed();
    const QString name = QFileInfo(source).fileName().trimmed();
    if (name.isEmpty())
        return {};
    // The folder is created first so that storePhoto can write into it.
    QDir().mkpath(env_.photoFolder);
    // A file that already lives in the photo folder is used as it is, by name, without copying.
    if (SameFileAsStored(source))
        return name;
    const QString target = QDir(env_.photoFolder).filePath(name);
    // Without a storePhoto function nothing is copied, and the holder gets no photo name.
    if (env_.storePhoto && env_.storePhoto(source, target))
        return name;
    // Not copied: no name that points to no file.
    return {};
}

RegisterResult CardRegister::Add(const HolderFields& f)
{
    RegisterResult r;
    QString fio, code;
    // A skip of -1 checks every existing row for a clashing name or code.
    if (!Validate(f, -1, r, &fio, &code))
        return r;
    // Declining the replacement leaves the register unchanged, and r.done stays false.
    if (!ConfirmPhotoReplace(f.photoPath))
        return r;
    QDir().mkpath(env_.photoFolder);

    records::AListKlSkid k;
    // The ID stays 0 here; PhotoOf looks up database photos only for IDs above 0.
    k.ID = 0;
    k.DatS = Now();
    k.FIO = fio;
    k.Adres = money::CleanText(f.address);
    k.Tel = money::CleanText(f.phone);
    k.Email = money::CleanText(f.email);
    k.Kod = code;
    k.Avans = NonNegative(f.advance);
    k.Skidka = Percent(f.percent);
    k.DR = BirthdayOf(f.birthday);
    k.Izm = true;
    // A path of fewer than 5 characters means no photo. CopyPhoto can still return an empty name
    // when storing fails.
    if (f.photoPath.size() >= 5)
        k.Foto = CopyPhoto(f.photoPath);
    holders_.append(k);
    Changed();
    Log(kLogAdded, k);
    r.done = true;
    // The new holder is appended last, so its row is size - 1; clearFields tells the window to
    // empty the inputs for the next entry.
    r.selected = int(holders_.size()) - 1;
    r.clearFields = true;
    return r;
}

RegisterResult CardRegister::Edit(int selected, const HolderFields& f)
{
    RegisterResult r;
    // An empty register has nothing to edit. An out-of-range selection falls back to row 0, and
    // r.selected reports the row actually used.
    if (holders_.isEmpty())
        return r;
    if (selected < 0 || selected >= holders_.size())
        selected = 0;
    r.selected = selected;
    QString fio, code;
    if (!Validate(f, selected, r, &fio, &code))
        return r;
    records::AListKlSkid& k = holders_[selected];
    // FieldsOf puts the bare stored name into photoPath, so an untouched field equals Foto and
    // skips both the replace question and the copy.
    const bool newPhoto = f.photoPath != k.Foto;
    if (newPhoto && !ConfirmPhotoReplace(f.photoPath))
        return r;
    if (f.photoPath.size() > 4 && newPhoto) {
        const QString copied = CopyPhoto(f.photoPath);
        // A picture that could not be stored leaves the holder's photo as
        // it was while its file is still there.
        if (!copied.isEmpty() || !QFileInfo(QDir(env_.photoFolder).filePath(k.Foto)).isFile() || k.Foto.size() < 5)
            k.Foto = copied;
    } else if (f.photoPath.size() < 5)
        k.Foto.clear();
    k.FIO = fio;
    k.Adres = money::CleanText(f.address);
    k.Tel = money::CleanText(f.phone);
    k.Kod = code;
    k.Avans = NonNegative(f.advance);
    k.Skidka = Percent(f.percent);
    k.Email = money::CleanText(f.email);
    k.DR = BirthdayOf(f.birthday);
    k.Izm = true;
    Changed();
    Log(kLogEdited, k);
    r.done = true;
    return r;
}

RegisterResult CardRegister::Delete(int selected)
{
    RegisterResult r;
    if (selected < 0 || selected >= holders_.size())
        return r;
    r.selected = selected;
    const records::AListKlSkid k = holders_[selected];
    if (!dialogs_.AskYesNo(GetTextN(kTextDeleteClient) + QLatin1Char(' ') + k.FIO + QLatin1Char(' ')
                           + GetTextN(kTextFromList)))
        return r;
    // The holder's photo file is deleted together with the holder, when the file exists.
    if (k.Foto.size() > 4) {
        const QString file = QDir(env_.photoFolder).filePath(k.Foto);
        if (QFileInfo(file).isFile())
            QFile::remove(file);
    }
    Log(kLogDeleted, k);
    holders_.removeAt(selected);
    // Not marked changed by the tab itself, but a deleted holder must not
    // come back after a crash: the settings are saved like after an edit.
    Changed();
    r.done = true;
    // The selection keeps its index, or moves to the new last row: deleting index 4 of 5 rows
    // selects 3. It is -1 when no holder is left.
    r.selected = holders_.isEmpty() ? -1 : std::min(selected, int(holders_.size()) - 1);
    return r;
}

HolderFields CardRegister::FieldsOf(int row) const
{
    HolderFields f;
    if (row < 0 || row >= holders_.size())
        return f;
    const records::AListKlSkid& k = holders_[row];
    f.fio = k.FIO;
    f.address = k.Adres;
    f.phone = k.Tel;
    f.email = k.Email;
    f.code = k.Kod;
    // A day number of 0 leaves the birthday as a default, invalid QDate, which BirthdayOf turns
    // back into 0 on saving.
    if (k.DR > 0)
        f.birthday = FromDayNumber(k.DR).date();
    f.percent = k.Skidka;
    f.advance = k.Avans;
    f.photoPath = k.Foto;
    return f;
}

// In server mode with database photos and an ID above 0, the blob is preferred. A failed query
// clears Foto, and a blob that blobIsPicture rejects falls back to the file. Without a connection,
// or when no blob is stored, the file in the photo folder is used, and a missing file clears Foto,
// so the cell then reads "Нет".
HolderPhoto CardRegister::PhotoOf(int row)
{
    HolderPhoto p;
    if (row < 0 || row >= holders_.size())
        return p;
    records::AListKlSkid& k = holders_[row];
    if (k.Foto.size() < 5)
        return p;
    const QString file = QDir(env_.photoFolder).filePath(k.Foto);
    if (env_.photosFromDatabase && env_.dbMode == db::kDbServer && k.ID > 0 && env_.db) {
        if (env_.db->EnsureConnection()) {
            const auto blob = env_.db->CardPhoto(k.ID);
            if (!blob.ok) {
                k.Foto.clear();
                return p;
            }
            if (blob.value) {
                if (!env_.blobIsPicture || env_.blobIsPicture(*blob.value)) {
                    p.blob = *blob.value;
                    return p;
                }
                // A picture too narrow counts as empty: the file, if any.
                if (QFileInfo(file).isFile())
                    p.file = file;
                return p;
            }
        }
    }
    if (QFileInfo(file).isFile())
        p.file = file;
    else
        k.Foto.clear();
    return p;
}

int CardRegister::SortByColumn(int column, int selected)
{
    // The number column and any column out of range do not sort, and the selection is returned
    // unchanged.
    if (column <= kColNumber || column >= kCardColumnCount)
        return selected;
    // Clicking the same column again reverses the direction; a new column always starts ascending.
    if (column == sortColumn_)
        ascending_ = !ascending_;
    else {
        sortColumn_ = column;
        ascending_ = true;
    }
    // After the sort, the selected row is found again by its exact name, which Validate keeps
    // unique apart from case.
    const QString selectedName = selected >= 0 && selected < holders_.size() ? holders_[selected].FIO : QString();

    const int n = int(holders_.size());
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto text = [column](const records::AListKlSkid& k) -> const QString& {
        switch (column) {
        case kColFio: return k.FIO;
        case kColPhoto: return k.Foto;
        case kColAddress: return k.Adres;
        case kColPhone: return k.Tel;
        case kColEmail: return k.Email;
        default: return k.Kod;
        }
    };
    auto number = [column](const records::AListKlSkid& k) -> double {
        switch (column) {
        case kColDate: return k.DatS;
        case kColBirthday: {
            // Month, then day, then year.
            const QDate d = QDate(1899, 12, 30).addDays(k.DR);
            return d.month() * 1e8 + d.day() * 1e5 + d.year();
        }
        case kColPercent: return k.Skidka;
        case kColAdvance: return k.Avans;
        case kColSumma: return k.Summa;
        case kColDiscounts: return k.SmSkid;
        default: return k.UtogSm;
        }
    };
    const bool asc = ascending_;
    const bool isText = column == kColFio || column == kColPhoto || column == kColAddress || column == kColPhone
        || column == kColEmail || column == kColCode;
    if (isText) {
        // Case-folded once per holder rather than in every comparison.
        std::vector<QString> keys(n);
        for (int i = 0; i < n; ++i)
            keys[i] = text(holders_[i]).toCaseFolded();
        // Stable sorting keeps the previous order among equal keys, in both directions, so rows
        // with equal keys stay in the order left by the sort before.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = QStringView(keys[a]).compare(QStringView(keys[b]));
            return asc ? c < 0 : c > 0;
        });
    } else {
        std::vector<double> keys(n);
        for (int i = 0; i < n; ++i)
            keys[i] = number(holders_[i]);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return asc ? keys[a] < keys[b] : keys[b] < keys[a]; });
    }
    // Holders are moved into a new list in sorted order and swapped in; the emptied originals go
    // away with `sorted`.
    QList<records::AListKlSkid> sorted;
    sorted.reserve(n);
    for (int i : order)
        sorted.append(std::move(holders_[i]));
    holders_.swap(sorted);

    if (selectedName.isEmpty())
        return -1;
    for (int i = 0; i < holders_.size(); ++i)
        if (holders_[i].FIO == selectedName)
            return i;
    return -1;
}

// searchPos_ is the row from which the next scan starts. When it is 0, or beyond a register that
// has shrunk, new text is asked for, with the previous text offered. A cancelled or blank answer
// returns -1 without searching. Each hit returns its row, and the next call resumes after it.
int CardRegister::Search(const std::function<std::optional<QString>(const QString& previous)>& askText)
{
    if (searchPos_ <= 0 || searchPos_ > holders_.size()) {
        searchPos_ = 0;
        const std::optional<QString> typed = askText ? askText(searchText_) : std::nullopt;
        if (!typed)
            return -1;
        const QString t = typed->trimmed();
        if (t.isEmpty())
            return -1;
        searchText_ = t;
    }
    const int start = searchPos_;
    for (int i = start; i < holders_.size(); ++i) {
        const records::AListKlSkid& k = holders_[i];
        if (k.FIO.contains(searchText_, Qt::CaseInsensitive) || k.Adres.contains(searchText_, Qt::CaseInsensitive)
            || k.Tel.contains(searchText_, Qt::CaseInsensitive) || k.Email.contains(searchText_, Qt::CaseInsensitive)
            || k.Kod.contains(searchText_, Qt::CaseInsensitive)) {
            searchPos_ = i + 1;
            return i;
        }
    }
    const QChar quote = QLatin1Char('"');
    // A scan from row 0 that finds nothing reports "not found". A scan that had earlier hits has
    // reached the end and offers to start again. Both reset searchPos_, so the next call asks for
    // text again.
    if (start == 0) {
        dialogs_.ShowMsg(k15Blanks + quote + QLatin1Char(' ') + searchText_ + QLatin1Char(' ') + quote
                         + QStringLiteral(" - ") + GetTextN(kTextNotFound) + k15Blanks);
        searchPos_ = 0;
        return -1;
    }
    // The scan reached the end: start over (either answer does the same).
    searchPos_ = 0;
    dialogs_.AskYesNo(k15Blanks + GetTextN(kTextSearch) + QLatin1Char(' ') + quote + QLatin1Char(' ') + searchText_
                      + QLatin1Char(' ') + quote + QLatin1Char(' ') + GetTextN(kTextSearchDone) + k15Blanks);
    return -1;
}

} // namespace kirvo::cards
