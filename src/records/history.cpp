#include "records/history.h"

#include "records/recordfile.h"
#include "records/recordimage.h"
#include "records/recordlayouts.h"

#include <QDir>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace kirvo::records {

namespace {

constexpr uint8_t kEndByte = 6;
// Version block, KassaSumma, KassaNalich, order number.
constexpr qsizetype kHeaderBytes = 7 + 8 + 8 + 4;

// Smallest stored sizes (empty strings), for checking counts.
constexpr qsizetype kMinLineBytes = MinStoredBytes(kOrderLineFields);
// The fields and the count of the lines.
constexpr qsizetype kMinOrderBytes = MinStoredBytes(kOrderFields) + 4;
constexpr qsizetype kClosingBytes = MinStoredBytes(kClosingFields);
static_assert(kMinLineBytes == 26 && kMinOrderBytes == 87 && kClosingBytes == 142);

QString DataFile(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(kHistoryFileName));
}

void WriteOrder(ImageWriter& w, AListOplIIgri& o)
{
    WriteFields(w, o, kOrderFields);
    w.count(qsizetype(o.PLKIgri.size()));
    for (AListKIgri& l : o.PLKIgri)
        WriteFields(w, l, kOrderLineFields);
}

void WriteClosing(ImageWriter& w, AListZDen& z)
{
    WriteFields(w, z, kClosingFields);
}

// Reads string fields, sharing one copy of each text that repeats (game
// names, operators, card holders): fewer allocations and less memory for a
// long history.
class SharedTexts {
public:
    explicit SharedTexts(const QByteArray& image)
        : image_(image)
    {
    }

    QString read(ImageReader& r)
    {
        if (r.remaining() < 2)
            return r.text();
        const char* p = image_.constData() + r.pos();
        const qsizetype len = qsizetype(uint8_t(p[0])) | qsizetype(uint8_t(p[1])) << 8;
        if (len == 0 || len > r.remaining() - 2)
            return r.text();
        const std::string_view stored(p + 2, size_t(len));
        const auto it = texts_.find(stored);
        if (it != texts_.end()) {
            r.skip(2 + len);
            return it->second;
        }
        QString s = r.text();
        texts_.emplace(stored, s);
        return s;
    }

private:
    const QByteArray& image_;
    // Over the code units only (the second half of a stored text is the
    // zero end and filler), eight bytes at a time.
    struct Hash {
        size_t operator()(std::string_view v) const noexcept
        {
            const size_t n = v.size() / 2;
            uint64_t h = uint64_t(v.size()) * 0x9E3779B97F4A7C15ull;
            size_t i = 0;
            for (; i + 8 <= n; i += 8) {
                uint64_t w;
                std::memcpy(&w, v.data() + i, 8);
                h = (h ^ w) * 0xFF51AFD7ED558CCDull;
                h ^= h >> 32;
            }
            for (; i < n; ++i)
                h = (h ^ uint8_t(v[i])) * 0x100000001B3ull;
            return size_t(h ^ (h >> 29));
        }
    };
    std::unordered_map<std::string_view, QString, Hash> texts_;
};

bool ReadOrder(ImageReader& r, SharedTexts& t, AListOplIIgri& o)
{
    const auto text = [&t](ImageReader& rd) { return t.read(rd); };
    ReadFields(r, o, kOrderFields, text);
    const qsizetype lines = r.count(kMinLineBytes);
    o.PLKIgri.reserve(size_t(lines));
    for (qsizetype i = 0; i < lines && r.ok(); ++i) {
        AListKIgri l;
        if (ReadFields(r, l, kOrderLineFields, text))
            o.PLKIgri.push_back(std::move(l));
    }
    return r.ok();
}

bool ReadClosing(ImageReader& r, SharedTexts& t, AListZDen& z)
{
    z.ID = 0;
    return ReadFields(r, z, kClosingFields, [&t](ImageReader& rd) { return t.read(rd); });
}

qsizetype EstimateImageSize(const History& h)
{
    // Generous: every string at its stored size, plus room for the header.
    qsizetype n = 40000 + 740 * qsizetype(h.ClosingList.size());
    for (const auto& o : h.OrderHistory) {
        n += 90 + 4 * (o->Kod.size() + o->FIO.size() + o->Tel.size() + o->Naim_Adm.size() + o->Prim.size());
        for (const AListKIgri& l : o->PLKIgri)
            n += 30 + 4 * l.NameIgri.size();
    }
    return n;
}

} // namespace

AListOplIIgri& History::appendOrder(AListOplIIgri order)
{
    OrderHistory.push_back(std::make_unique<AListOplIIgri>(std::move(order)));
    return *OrderHistory.back();
}

AListZDen& History::appendClosing(AListZDen closing)
{
    ClosingList.push_back(std::make_unique<AListZDen>(std::move(closing)));
    return *ClosingList.back();
}

void History::clear()
{
    OrderHistory.clear();
    ClosingList.clear();
}

QByteArray BuildHistoryImage(History& history, int32_t orderNumber)
{
    ImageWriter w(EstimateImageSize(history));
    w.versionBlock();
    w.f64(history.KassaSumma);
    w.f64(history.KassaNalich);
    w.i32(orderNumber);
    w.count(qsizetype(history.OrderHistory.size()));
    for (auto& o : history.OrderHistory)
        WriteOrder(w, *o);
    w.count(qsizetype(history.ClosingList.size()));
    for (auto& z : history.ClosingList)
        WriteClosing(w, *z);
    w.u8(kEndByte);
    return w.take();
}

bool ReadHistoryImage(const QByteArray& image, History& history, int32_t& orderNumber)
{
    ImageReader r(image);
    if (!r.versionBlock())
        return false;
    const double summa = r.f64();
    const double nalich = r.f64();
    const int32_t number = r.i32();
    if (!r.ok())
        return false;
    history.KassaSumma = summa;
    history.KassaNalich = nalich;
    orderNumber = number;

    SharedTexts texts(image);
    const qsizetype orders = r.count(kMinOrderBytes);
    history.OrderHistory.reserve(history.OrderHistory.size() + size_t(orders));
    for (qsizetype i = 0; i < orders; ++i) {
        AListOplIIgri o;
        if (!ReadOrder(r, texts, o))
            return false;
        history.appendOrder(std::move(o));
    }
    const qsizetype closings = r.count(kClosingBytes);
    for (qsizetype i = 0; i < closings; ++i) {
        AListZDen z;
        if (!ReadClosing(r, texts, z))
            return false;
        history.appendClosing(std::move(z));
    }
    (void)r.u8(); // the end byte
    // Bytes after the end byte are data the lists did not account for.
    return r.ok() && r.atEnd();
}

void ApplyHistoryRetention(History& history, double now, int days)
{
    const double d = double(days);
    auto& orders = history.OrderHistory;
    orders.erase(std::remove_if(orders.begin(), orders.end(),
                                [&](const std::unique_ptr<AListOplIIgri>& o) { return now > o->DT_Opl + d; }),
                 orders.end());
    // The newest closing stays whatever its age: its moment is where the
    // open day begins (the totals at start and the next closing count only
    // what was paid after it) and its cash day is the one the next closing
    // must follow. Without it the orders it covered, which may well be
    // younger than its cash day, would come back into the till.
    auto& closings = history.ClosingList;
    if (closings.empty())
        return;
    closings.erase(std::remove_if(closings.begin(), closings.end() - 1,
                                  [&](const std::unique_ptr<AListZDen>& z) { return now > double(z->KasDen) + d; }),
                   closings.end() - 1);
}

HistoryLoadResult LoadHistory(const QString& dataFolder, const HistoryOptions& options, History& history,
                              int32_t& orderNumber, double now, UnreadFile* unread)
{
    if (!options.enabled())
        return HistoryLoadResult::Off;
    // Any file that decodes to a "2.17a" image is read, however short: a
    // small history is stored as a literal stream. Empty files (left by
    // earlier versions when compression failed) and other short files do
    // not decode and are ignored.
    const ReadResult file = ReadRecordFile(DataFile(dataFolder));
    if (file.status == ReadStatus::Missing)
        return HistoryLoadResult::Missing;
    if (file.status != ReadStatus::Ok || file.image.size() < kHeaderBytes) {
        NoteUnread(DataFile(dataFolder),
                   file.status != ReadStatus::Ok ? file.detail : QStringLiteral("the image ends in its header"),
                   unread);
        return HistoryLoadResult::Ignored;
    }
    History loaded;
    int32_t number = orderNumber;
    // An image cut short keeps the records read before the cut; the file
    // itself is kept aside, since the next save replaces it.
    if (!ReadHistoryImage(file.image, loaded, number))
        NoteUnread(DataFile(dataFolder), QStringLiteral("the order history did not read whole"), unread);
    ApplyHistoryRetention(loaded, now, options.SpinEdit_IstorZakz);
    history.KassaSumma = loaded.KassaSumma;
    history.KassaNalich = loaded.KassaNalich;
    orderNumber = number;
    if (history.OrderHistory.empty())
        history.OrderHistory.swap(loaded.OrderHistory);
    else
        for (auto& o : loaded.OrderHistory)
            history.OrderHistory.push_back(std::move(o));
    for (auto& z : loaded.ClosingList)
        history.ClosingList.push_back(std::move(z));
    return HistoryLoadResult::Loaded;
}

HistorySaveResult SaveHistory(const QString& dataFolder, const HistoryOptions& options, History& history,
                              int32_t orderNumber, QString* error)
{
    if (!options.enabled())
        return HistorySaveResult::Off;
    const QByteArray image = BuildHistoryImage(history, orderNumber);
    return WriteRecordFile(DataFile(dataFolder), image, error) ? HistorySaveResult::Written : HistorySaveResult::Failed;
}

} // namespace kirvo::records
