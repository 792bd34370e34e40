// Speed of the record-file codec against zlib on the images the program
// writes: a 3 MB order history and a 60 KB settings image.
#include "records/lzss.h"
#include "records/recordimage.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QCryptographicHash>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using kirvo::records::ImageWriter;

namespace {

// These name parts feed Name, which gives card holders realistic Cyrillic surnames and first
// names.
const QStringList kFirst
    = {QStringLiteral("Александр"), QStringLiteral("Мария"),  QStringLiteral("Дмитрий"), QStringLiteral("Екатерина"),
       QStringLiteral("Сергей"),    QStringLiteral("Ольга"),  QStringLiteral("Иван"),    QStringLiteral("Анна"),
       QStringLiteral("Никита"),    QStringLiteral("Татьяна")};
const QStringList kLast
    = {QStringLiteral("Иванов"),   QStringLiteral("Смирнов"), QStringLiteral("Кузнецов"), QStringLiteral("Попов"),
       QStringLiteral("Васильев"), QStringLiteral("Петров"),  QStringLiteral("Соколов"),  QStringLiteral("Михайлов"),
       QStringLiteral("Новиков"),  QStringLiteral("Фёдоров"), QStringLiteral("Морозов"),  QStringLiteral("Волков")};
const QStringList kGames = {QStringLiteral("Beat Saber"),
                            QStringLiteral("Half-Life: Alyx"),
                            QStringLiteral("Гонки на выживание VR"),
                            QStringLiteral("Космический десант"),
                            QStringLiteral("Зомби-апокалипсис"),
                            QStringLiteral("Тир: Дикий Запад"),
                            QStringLiteral("Американские горки"),
                            QStringLiteral("Подводный мир"),
                            QStringLiteral("FIFA 23"),
                            QStringLiteral("Counter-Strike 2"),
                            QStringLiteral("Симулятор полёта"),
                            QStringLiteral("Квест: Побег из тюрьмы")};
const QStringList kStaff = {QStringLiteral("Оператор Кравцова Е."), QStringLiteral("Администратор Лебедев"),
                            QStringLiteral("Оператор Зайцев Н.")};
// Half of the entries are empty, so on average half of the orders carry no note.
const QStringList kNotes = {QString(),
                            QString(),
                            QString(),
                            QStringLiteral("по акции"),
                            QStringLiteral("день рождения"),
                            QStringLiteral("повтор игры после сбоя")};

// Picks an element by taking the generator's output modulo the list size.
QString Pick(std::mt19937& rng, const QStringList& l)
{
    return l[int(rng() % uint32_t(l.size()))];
}

// A feminine first name (ending in а or я) gets an а added to the surname: Петров with Анна gives
// "Петрова Анна".
QString Name(std::mt19937& rng)
{
    QString s = Pick(rng, kLast);
    const QString f = Pick(rng, kFirst);
    if (f.endsWith(QChar(u'а')) || f.endsWith(QChar(u'я')))
        s += QChar(u'а');
    return s + QLatin1Char(' ') + f;
}

// Each group is zero-padded: a draw of 5 for a two-digit group prints "05".
QString Phone(std::mt19937& rng)
{
    return QStringLiteral("+7 (9%1) %2-%3-%4")
        .arg(rng() % 100, 2, 10, QLatin1Char('0'))
        .arg(rng() % 1000, 3, 10, QLatin1Char('0'))
        .arg(rng() % 100, 2, 10, QLatin1Char('0'))
        .arg(rng() % 100, 2, 10, QLatin1Char('0'));
}

// The history file's plain image: totals, order number, orders with their
// lines, closings, the end byte.
QByteArray HistoryImage(qsizetype target, int* ordersOut)
{
    // The fixed seed makes the image identical on every run, which the stream digest check in
    // LzssCompress depends on.
    std::mt19937 rng(217);
    ImageWriter w(target + 4096);
    w.versionBlock();
    w.f64(1843250.0);
    w.f64(96400.5);
    w.i32(4711);
    // Remembers where the order count goes, because the count is known only after the loop and is
    // written there at the end.
    const qsizetype countAt = w.size();
    w.i32(0);                        // patched below
    double dt = 45292.0 + 10.0 / 24; // a morning in January 2024
    int orders = 0;
    int receipt = 1;
    // Orders are added until the image is within 2000 bytes of target. The closings and the end
    // byte then take it to roughly the target size.
    while (w.size() < target - 2000) {
        // One order in three is a card order with a code, holder number, name and phone. Other
        // orders write empty texts and a zero number.
        const bool card = rng() % 3 == 0;
        w.i32(100000 + orders);
        w.i32(receipt++);
        QString kod = card ? QString::number(2000000 + rng() % 5000) : QString();
        w.text(kod, 30);
        w.i32(card ? int32_t(1 + rng() % 5000) : 0);
        QString fio = card ? Name(rng) : QString();
        w.text(fio, 150);
        QString tel = card ? Phone(rng) : QString();
        w.text(tel, 50);
        // Moves the clock forward by 60 to 959 seconds (a day is 86400 seconds).
        dt += (60 + rng() % 900) / 86400.0;
        // After 23:00 (a day fraction above 23/24), the clock jumps to 10:00 on the next day and
        // receipt numbers start again at 1.
        if (std::fmod(dt, 1.0) > 23.0 / 24) {
            dt = std::floor(dt) + 1 + 10.0 / 24;
            receipt = 1;
        }
        w.f64(dt);
        const int lines = 2;
        double price = 0;
        double linePrice[2];
        for (int i = 0; i < lines; ++i) {
            // Each line costs 150 to 700 in steps of 50.
            linePrice[i] = double(150 + 50 * (rng() % 12));
            price += linePrice[i];
        }
        // The discount is 0, 5, 10 or 15 percent, rounded to hundredths: a price of 800 at 15
        // gives round(12000)/100 = 120.
        const uint8_t discount = card ? uint8_t(5 * (rng() % 4)) : 0;
        const double sumSk = std::round(price * discount) / 100.0;
        w.f64(price);
        w.u8(discount);
        w.f64(sumSk);
        w.f64(card ? double(rng() % 3 * 500) : 0.0);
        const double paid = price - sumSk;
        w.f64(paid);
        const bool cash = rng() % 2 == 0;
        // A cash payment rounds the amount up to the next 500: paying 680 hands over 1000 and gets
        // 320 back.
        const double given = cash ? std::ceil(paid / 500.0) * 500.0 : 0.0;
        w.f64(given);
        w.f64(cash ? given - paid : 0.0);
        const int staff = int(rng() % uint32_t(kStaff.size()));
        // Staff numbers are 1-based, while the name comes from the 0-based index.
        w.i32(staff + 1);
        QString adm = kStaff[staff];
        w.text(adm, 150);
        QString prim = Pick(rng, kNotes);
        w.text(prim, 250);
        w.count(lines);
        for (int i = 0; i < lines; ++i) {
            // The two lines of an order are 15 minutes apart (15/1440 of a day).
            w.f64(dt + i * 15.0 / 1440);
            QString game = Pick(rng, kGames);
            w.text(game, 150);
            w.i32(int32_t(300 + rng() % 1500));
            w.i32(1);
            w.f64(linePrice[i]);
        }
        ++orders;
    }
    // A few day closings.
    const int closings = 3;
    w.count(closings);
    for (int i = 0; i < closings; ++i) {
        w.i32(1 + i);
        w.f64(45292.0 + i);
        w.f64(45292.9 + i);
        for (int k = 0; k < 4; ++k)
            w.i32(int32_t(rng() % 300));
        w.f64(12000.0);
        w.i32(10);
        w.i32(12);
        w.f64(4000.0);
        for (int k = 0; k < 8; ++k)
            w.f64(double(rng() % 100000));
        w.i32(2);
        w.f64(5000.0);
        w.i32(1);
        w.f64(3000.0);
        QString who = kStaff[i % kStaff.size()];
        w.text(who, 150);
    }
    w.u8(6);
    QByteArray b = w.take();
    // The stored value is one less than the number of orders written, the same rule SettingsImage
    // uses for holders. memcpy writes the four bytes in the machine's byte order over the zero
    // placed at countAt.
    const int32_t c = orders - 1;
    memcpy(b.data() + countAt, &c, 4);
    if (ordersOut)
        *ordersOut = orders;
    return b;
}

// A settings-like image: many option fields, then the card holders.
QByteArray SettingsImage(qsizetype target)
{
    // A fixed seed, for the same reason as in HistoryImage.
    std::mt19937 rng(5);
    ImageWriter w(target + 4096);
    w.versionBlock();
    QStringList texts = {QStringLiteral("192.168.1.10"),
                         QStringLiteral("C:\\Kirvo\\Data\\kirvo.fdb"),
                         QStringLiteral("SYSDBA"),
                         QStringLiteral("smtp.yandex.ru"),
                         QStringLiteral("club@example.ru"),
                         QStringLiteral("Клуб виртуальной реальности «Орбита»"),
                         QStringLiteral("ул. Ленина, д. 10"),
                         QStringLiteral("Спасибо за игру!"),
                         QStringLiteral("C:\\Kirvo\\Video\\promo.mp4"),
                         QStringLiteral("Tahoma")};
    // There are 120 option groups, each with a byte and an integer, a double in every third group
    // and a text in every second.
    for (int i = 0; i < 120; ++i) {
        w.u8(uint8_t(rng() % 2));
        w.i32(int32_t(rng() % 1000));
        if (i % 3 == 0)
            w.f64(double(rng() % 5000) / 2);
        QString t = texts[i % texts.size()];
        if (i % 2 == 0)
            w.text(t, 255);
    }
    w.count(0);
    // count wrote four bytes, so its offset is four back from the end. That zero is replaced once
    // the holders are counted.
    const qsizetype countAt = w.size() - 4;
    int holders = 0;
    // Holders are added until the image is within 300 bytes of target, leaving room for the
    // closing count and end byte.
    while (w.size() < target - 300) {
        w.i32(holders + 1);
        QString kod = QString::number(2000000 + holders * 7);
        w.text(kod, 30);
        QString fio = Name(rng);
        w.text(fio, 150);
        QString tel = Phone(rng);
        w.text(tel, 50);
        QString mail = QStringLiteral("guest%1@mail.ru").arg(rng() % 10000);
        w.text(mail, 100);
        w.f64(30000.0 + rng() % 9000);
        w.u8(uint8_t(5 * (rng() % 4)));
        w.f64(double(rng() % 50000));
        w.f64(double(rng() % 2000));
        w.i32(int32_t(rng() % 200));
        w.f64(45292.0 + rng() % 300);
        ++holders;
    }
    w.count(0);
    w.u8(6);
    QByteArray b = w.take();
    const int32_t c = holders - 1;
    memcpy(b.data() + countAt, &c, 4);
    return b;
}

// Built once on first use. It prints the image's size and order count to stderr so the measured
// input is visible in the output.
const QByteArray& History()
{
    static const QByteArray img = [] {
        int orders = 0;
        QByteArray b = HistoryImage(3 * 1024 * 1024, &orders);
        fprintf(stderr, "history image: %lld bytes, %d orders\n", (long long)b.size(), orders);
        return b;
    }();
    return img;
}

const QByteArray& Settings()
{
    static const QByteArray img = SettingsImage(60 * 1024);
    return img;
}

// A byte view of the image for the C-style codec calls.
const uint8_t* U(const QByteArray& b)
{
    return reinterpret_cast<const uint8_t*>(b.constData());
}

// The streams the encoder has always made of these images (first 16 bytes of
// their SHA-256): a faster encoder must still write the same files.
const char* StreamDigest(const QByteArray& img)
{
    // Compares addresses, so only the two static images have a known stream. Any other image gets
    // nullptr and the stream check is skipped.
    if (&img == &History())
        return "544ef451dfa72c2ef16227a0b7817fa8";
    if (&img == &Settings())
        return "13180b363e715c2821d4c2f5a6de5733";
    return nullptr;
}

void LzssCompress(benchmark::State& state, const QByteArray& img)
{
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // A non-zero return is treated as failure.
        if (kirvo::lzss::Compress(U(img), uint32_t(img.size()), out, 4) != 0)
            state.SkipWithError("no stream");
        benchmark::DoNotOptimize(out.data());
    }
    // Checks the output of the last iteration once, outside the timed loop: the first 32 hex
    // digits are the first 16 bytes of the hash.
    const char* want = StreamDigest(img);
    const QByteArray got
        = QCryptographicHash::hash(QByteArrayView(out.data(), qsizetype(out.size())), QCryptographicHash::Sha256)
              .toHex()
              .left(32);
    if (want && got != want)
        state.SkipWithError("the stream differs from the one the encoder has always made");
    // Throughput is counted in plain input bytes, so both codecs' rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * img.size());
    // The ratio is compressed size over plain size, so smaller values mean better compression.
    state.counters["ratio"] = double(out.size()) / double(img.size());
}

void LzssUncompress(benchmark::State& state, const QByteArray& img)
{
    std::vector<uint8_t> stream;
    // The stream is made once, before timing, so the loop measures decoding alone.
    kirvo::lzss::Compress(U(img), uint32_t(img.size()), stream, 4);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!kirvo::lzss::Uncompress(stream.data(), stream.size(), out))
            state.SkipWithError("damaged");
        benchmark::DoNotOptimize(out.data());
    }
    // Compares the last decoded output with the image byte for byte after timing.
    if (out.size() != size_t(img.size()) || memcmp(out.data(), img.constData(), out.size()) != 0)
        state.SkipWithError("round trip differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * img.size());
}

void ZlibCompress(benchmark::State& state, const QByteArray& img)
{
    // compressBound gives the largest possible zlib output, so compress2 never runs short of room.
    std::vector<uint8_t> out(compressBound(uLong(img.size())));
    uLongf n = 0;
    for (auto _ : state) {
        // n is reset on each iteration because compress2 overwrites it with the written length.
        n = uLongf(out.size());
        if (compress2(out.data(), &n, U(img), uLong(img.size()), 6) != Z_OK)
            state.SkipWithError("zlib");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * img.size());
    // Uses the length from the last iteration, which is the same on every run for the same input
    // and level.
    state.counters["ratio"] = double(n) / double(img.size());
}

void ZlibUncompress(benchmark::State& state, const QByteArray& img)
{
    std::vector<uint8_t> z(compressBound(uLong(img.size())));
    uLongf zn = uLongf(z.size());
    // Compressed once at level 6, the same level as ZlibCompress, so both zlib benchmarks handle
    // the same stream.
    compress2(z.data(), &zn, U(img), uLong(img.size()), 6);
    std::vector<uint8_t> out(size_t(img.size()));
    for (auto _ : state) {
        // n must hold the buffer size on entry, because uncompress replaces it with the decoded
        // length.
        uLongf n = uLongf(out.size());
        if (uncompress(out.data(), &n, z.data(), zn) != Z_OK)
            state.SkipWithError("zlib");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * img.size());
}

// History() and Settings() return the same static objects on every call, which StreamDigest's
// address checks rely on.
BENCHMARK_CAPTURE(LzssCompress, history_3MB, History())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ZlibCompress, history_3MB, History())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LzssUncompress, history_3MB, History())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ZlibUncompress, history_3MB, History())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LzssCompress, settings_60KB, Settings())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZlibCompress, settings_60KB, Settings())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LzssUncompress, settings_60KB, Settings())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZlibUncompress, settings_60KB, Settings())->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
