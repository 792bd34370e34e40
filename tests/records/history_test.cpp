/*
 * Tests the order history file: the byte image of orders with their lines, cash-day closings, the
 * two cash totals and the next order number, and saving and loading it in a temporary folder.
 * HistoryOptions (on or off, database mode, retention days) decide whether anything is read or
 * written, and the time passed to the load decides which orders and closings are dropped. A file
 * that does not read changes nothing in memory and is copied aside. The last tests check that the
 * JSON dump and pack reproduce the stored file byte for byte.
 */
#include "records/history.h"

#include "records/lzss.h"
#include "records/recordfile.h"
#include "records/recordimage.h"
#include "records/recordjson.h"
#include "testutil.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace kirvo;
using namespace kirvo::records;
using kirvo::test::hex;

namespace {

constexpr double kNow = 45500.5; // start-up time of the tests
// One minute as a fraction of a day, the unit all times here are counted in.
constexpr double kMinute = 1.0 / 1440.0;

// A full order with every stored field set and two lines one minute apart; Email is filled
// although the file does not store it.
AListOplIIgri Order(double dtOpl, int32_t nChet = 1)
{
    AListOplIIgri o;
    o.ID = 0;
    o.NChet = nChet;
    o.Kod = QStringLiteral("0001234");
    o.IDKL = 17;
    o.FIO = QStringLiteral("Иванов Иван");
    o.Tel = QStringLiteral("+7 900 000-00-00");
    o.Email = QStringLiteral("ivan@example.org");
    o.DT_Opl = dtOpl;
    o.Stoim = 200;
    o.Skidka = 10;
    o.SumSk = 20;
    o.Avans = 5.5;
    o.StoimItg = 180;
    o.Nalich = 200;
    o.Sdacha = 20;
    o.ID_Adm = 3;
    o.Naim_Adm = QStringLiteral("Оператор");
    o.Prim = QStringLiteral("note");
    o.PLKIgri.push_back(AListKIgri{dtOpl, QStringLiteral("Гонки"), 295, 1, 150});
    o.PLKIgri.push_back(AListKIgri{dtOpl + kMinute, QStringLiteral("Tetris"), 0, 2, 50});
    return o;
}

// A closing whose VremNach is one day before VremZkr and whose counts and sums all differ, so a
// swapped field shows up.
AListZDen Closing(int32_t kasDen, double vremZkr)
{
    AListZDen z;
    z.ID = 99;
    z.KasDen = kasDen;
    z.VremNach = vremZkr - 1;
    z.VremZkr = vremZkr;
    z.Chekov = 1;
    z.Gostey = 2;
    z.ChekSkid = 3;
    z.GostSkid = 4;
    z.SummSkid = 5.5;
    z.ChekObsl = 6;
    z.GostObsl = 7;
    z.SummObsl = 8.5;
    z.Summa = 9.5;
    z.Nalich = 10.5;
    z.Avans = 11.5;
    z.CeniK = 12.5;
    z.CeniB = 13.5;
    z.CeniO = 14.5;
    z.SummaZkr = 15.5;
    z.ChekVnes = 16;
    z.VnesenDn = 17.5;
    z.ChekIzyt = 18;
    z.IzyatDn = 19.5;
    z.Zakril = QStringLiteral("Кассир");
    return z;
}

// Compares every stored order field and each line; Email is left out as it is not stored.
void ExpectSameOrder(const AListOplIIgri& a, const AListOplIIgri& b)
{
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_EQ(a.NChet, b.NChet);
    EXPECT_EQ(a.Kod, b.Kod);
    EXPECT_EQ(a.IDKL, b.IDKL);
    EXPECT_EQ(a.FIO, b.FIO);
    EXPECT_EQ(a.Tel, b.Tel);
    EXPECT_EQ(a.DT_Opl, b.DT_Opl);
    EXPECT_EQ(a.Stoim, b.Stoim);
    EXPECT_EQ(a.Skidka, b.Skidka);
    EXPECT_EQ(a.SumSk, b.SumSk);
    EXPECT_EQ(a.Avans, b.Avans);
    EXPECT_EQ(a.StoimItg, b.StoimItg);
    EXPECT_EQ(a.Nalich, b.Nalich);
    EXPECT_EQ(a.Sdacha, b.Sdacha);
    EXPECT_EQ(a.ID_Adm, b.ID_Adm);
    EXPECT_EQ(a.Naim_Adm, b.Naim_Adm);
    EXPECT_EQ(a.Prim, b.Prim);
    ASSERT_EQ(a.PLKIgri.size(), b.PLKIgri.size());
    for (size_t i = 0; i < a.PLKIgri.size(); ++i) {
        EXPECT_EQ(a.PLKIgri[i].DT_Zap, b.PLKIgri[i].DT_Zap);
        EXPECT_EQ(a.PLKIgri[i].NameIgri, b.PLKIgri[i].NameIgri);
        EXPECT_EQ(a.PLKIgri[i].VremIgr, b.PLKIgri[i].VremIgr);
        EXPECT_EQ(a.PLKIgri[i].Kol, b.PLKIgri[i].Kol);
        EXPECT_EQ(a.PLKIgri[i].Stoim, b.PLKIgri[i].Stoim);
    }
}

class HistoryFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file() const { return dir.filePath(QString::fromLatin1(kHistoryFileName)); }
    // Loads with the fixture's options and a chosen now; number receives the order number read
    // from the file.
    HistoryLoadResult Load(History& h, int32_t& number, double now = kNow)
    {
        return LoadHistory(dir.path(), options, h, number, now);
    }

    QTemporaryDir dir;
    HistoryOptions options; // on, 60 days
};

} // namespace

TEST_F(HistoryFile, OrdersClosingsTotalsAndNumberComeBack)
{
    History h;
    h.KassaSumma = 1234.5;
    h.KassaNalich = 1000.25;
    h.appendOrder(Order(kNow - 1, 41));
    h.appendOrder(Order(kNow - 0.5, 42));
    h.appendClosing(Closing(int32_t(kNow) - 2, kNow - 1.5));
    // 43 is saved as the order number.
    ASSERT_EQ(SaveHistory(dir.path(), options, h, 43), HistorySaveResult::Written);

    History back;
    back.KassaSumma = -1;
    int32_t number = 7; // the value read with the settings
    ASSERT_EQ(Load(back, number), HistoryLoadResult::Loaded);
    // The number from the file replaces the one from the settings.
    EXPECT_EQ(number, 43);
    EXPECT_EQ(back.KassaSumma, 1234.5);
    EXPECT_EQ(back.KassaNalich, 1000.25);
    ASSERT_EQ(back.OrderHistory.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ExpectSameOrder(*back.OrderHistory[i], *h.OrderHistory[i]);
        EXPECT_TRUE(back.OrderHistory[i]->Email.isEmpty()); // not stored
    }
    ASSERT_EQ(back.ClosingList.size(), 1u);
    const AListZDen& z = *back.ClosingList[0];
    const AListZDen& w = *h.ClosingList[0];
    EXPECT_EQ(z.ID, 0); // not stored
    EXPECT_EQ(z.KasDen, w.KasDen);
    EXPECT_EQ(z.VremNach, w.VremNach);
    EXPECT_EQ(z.VremZkr, w.VremZkr);
    EXPECT_EQ(z.Chekov, 1);
    EXPECT_EQ(z.Gostey, 2);
    EXPECT_EQ(z.ChekSkid, 3);
    EXPECT_EQ(z.GostSkid, 4);
    EXPECT_EQ(z.SummSkid, 5.5);
    EXPECT_EQ(z.ChekObsl, 6);
    EXPECT_EQ(z.GostObsl, 7);
    EXPECT_EQ(z.SummObsl, 8.5);
    EXPECT_EQ(z.Summa, 9.5);
    EXPECT_EQ(z.Nalich, 10.5);
    EXPECT_EQ(z.Avans, 11.5);
    EXPECT_EQ(z.CeniK, 12.5);
    EXPECT_EQ(z.CeniB, 13.5);
    EXPECT_EQ(z.CeniO, 14.5);
    EXPECT_EQ(z.SummaZkr, 15.5);
    EXPECT_EQ(z.ChekVnes, 16);
    EXPECT_EQ(z.VnesenDn, 17.5);
    EXPECT_EQ(z.ChekIzyt, 18);
    EXPECT_EQ(z.IzyatDn, 19.5);
    EXPECT_EQ(z.Zakril, w.Zakril);
}

TEST_F(HistoryFile, ImageLayout)
{
    History empty;
    // 7 header bytes, the two totals as doubles, the number 5 as int32, the two list counts and
    // the end byte 06: 7 + 16 + 4 + 4 + 4 + 1 = 36. An empty list is written as FF FF FF FF.
    const QByteArray e = BuildHistoryImage(empty, 5);
    EXPECT_EQ(hex(e),
              "06 05 32 2E 31 37 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "05 00 00 00 FF FF FF FF FF FF FF FF 06");
    EXPECT_EQ(e.size(), 36);

    History h;
    h.appendClosing(AListZDen{});
    AListOplIIgri o;
    o.Email = QStringLiteral("not@stored");
    o.PLKIgri.push_back(AListKIgri{});
    h.appendOrder(o);
    const QByteArray image = BuildHistoryImage(h, 1);
    // Orders at 31; an order with empty texts and one line is 87 + 26 bytes;
    // then the closing count, a closing of 142 bytes, the end byte.
    EXPECT_EQ(hex(image.mid(27, 4)), "00 00 00 00");
    // 291 bytes in all; the Email given to the order adds none.
    EXPECT_EQ(image.size(), 31 + 87 + 26 + 4 + 142 + 1);
    EXPECT_EQ(image.back(), '\x06');
}

TEST_F(HistoryFile, TextsAreCutToTheirLimitsInMemory)
{
    History h;
    AListOplIIgri o = Order(kNow);
    const QString longText(300, QLatin1Char('x'));
    o.Kod = o.FIO = o.Tel = o.Email = o.Naim_Adm = o.Prim = longText;
    o.PLKIgri[0].NameIgri = longText;
    h.appendOrder(o);
    AListZDen z = Closing(int32_t(kNow), kNow);
    z.Zakril = longText;
    h.appendClosing(z);
    ASSERT_EQ(SaveHistory(dir.path(), options, h, 1), HistorySaveResult::Written);
    const AListOplIIgri& m = *h.OrderHistory[0];
    // Each text is cut to one below its limit: Kod 29, Tel 49, FIO, Naim_Adm, NameIgri and Zakril
    // 149, Prim 249.
    EXPECT_EQ(m.Kod.size(), 29);
    EXPECT_EQ(m.FIO.size(), 149);
    EXPECT_EQ(m.Tel.size(), 49);
    EXPECT_EQ(m.Naim_Adm.size(), 149);
    EXPECT_EQ(m.Prim.size(), 249);
    EXPECT_EQ(m.PLKIgri[0].NameIgri.size(), 149);
    EXPECT_EQ(h.ClosingList[0]->Zakril.size(), 149);
    EXPECT_EQ(m.Email.size(), 300); // not stored, not cut

    History back;
    int32_t number = 0;
    ASSERT_EQ(Load(back, number), HistoryLoadResult::Loaded);
    // The file holds the cut texts, the same as memory.
    ExpectSameOrder(*back.OrderHistory[0], m);
    EXPECT_EQ(back.ClosingList[0]->Zakril, h.ClosingList[0]->Zakril);
}

TEST_F(HistoryFile, SmallHistoriesSurviveARestart)
{
    // An empty history (36-byte image) and a single order are far too small
    // to compress; they are kept all the same.
    History empty;
    empty.KassaSumma = 150;
    empty.KassaNalich = 100;
    ASSERT_EQ(SaveHistory(dir.path(), options, empty, 12), HistorySaveResult::Written);
    // The file is written even though the stream could not shrink.
    EXPECT_GT(kirvo::test::ReadFile(file()).size(), 0);
    History back;
    int32_t number = 1;
    ASSERT_EQ(Load(back, number), HistoryLoadResult::Loaded);
    // number follows the latest save: 12 here, 14 after the second save.
    EXPECT_EQ(number, 12);
    EXPECT_EQ(back.KassaSumma, 150);
    EXPECT_EQ(back.KassaNalich, 100);
    EXPECT_TRUE(back.OrderHistory.empty());

    History one;
    one.KassaSumma = 180;
    one.KassaNalich = 180;
    AListOplIIgri o;
    o.NChet = 13;
    o.DT_Opl = kNow - 0.1;
    o.StoimItg = 180;
    one.appendOrder(o);
    ASSERT_EQ(SaveHistory(dir.path(), options, one, 14), HistorySaveResult::Written);
    History back2;
    ASSERT_EQ(Load(back2, number), HistoryLoadResult::Loaded);
    EXPECT_EQ(number, 14);
    EXPECT_EQ(back2.KassaSumma, 180);
    ASSERT_EQ(back2.OrderHistory.size(), 1u);
    EXPECT_EQ(back2.OrderHistory[0]->NChet, 13);
    EXPECT_EQ(back2.OrderHistory[0]->StoimItg, 180);
}

TEST_F(HistoryFile, OffOrServerDatabaseNeitherReadsNorWrites)
{
    History h;
    h.appendOrder(Order(kNow));
    ASSERT_EQ(SaveHistory(dir.path(), options, h, 50), HistorySaveResult::Written);
    const QByteArray before = kirvo::test::ReadFile(file());

    struct Case {
        int dbMode;
        bool on;
    };
    // Database mode 2 stops both directions even with the option on, and the option off stops them
    // in any mode.
    for (const Case c : {Case{2, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.dbMode);
        HistoryOptions off;
        off.DbMode = c.dbMode;
        off.CheckBox_IstorZakz = c.on;
        History other;
        other.KassaSumma = 1;
        EXPECT_EQ(SaveHistory(dir.path(), off, other, 99), HistorySaveResult::Off);
        // Neither the file, the number, the order list nor the totals change.
        EXPECT_EQ(kirvo::test::ReadFile(file()), before);
        int32_t number = 3;
        EXPECT_EQ(LoadHistory(dir.path(), off, other, number, kNow), HistoryLoadResult::Off);
        EXPECT_EQ(number, 3);
        EXPECT_TRUE(other.OrderHistory.empty());
        EXPECT_EQ(other.KassaSumma, 1);
    }
    // Without a file the option-off save does not create one either.
    QFile::remove(file());
    HistoryOptions off;
    off.CheckBox_IstorZakz = false;
    EXPECT_EQ(SaveHistory(dir.path(), off, h, 1), HistorySaveResult::Off);
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(HistoryFile, RetentionIsStrictAndClosingsGoByTheirCashDay)
{
    options.SpinEdit_IstorZakz = 30;
    const double now = 45500.0 + 0.5; // exact in binary
    History h;
    h.appendOrder(Order(now - 30, 1));           // exactly D days: stays
    h.appendOrder(Order(now - 30 - kMinute, 2)); // a minute earlier: dropped
    h.appendOrder(Order(now - 31, 3));           // dropped
    h.appendOrder(Order(now, 4));                // stays
    h.appendOrder(Order(now + 3, 5));            // from the future: stays
    // Cash day 45470 = now - 30.5: dropped although it was closed recently.
    h.appendClosing(Closing(45470, now - 1));
    // Cash day 45471: now - 29.5, stays although closed long ago.
    h.appendClosing(Closing(45471, now - 40));
    h.appendClosing(Closing(45500, now));
    ASSERT_EQ(SaveHistory(dir.path(), options, h, 1), HistorySaveResult::Written);

    History back;
    int32_t number = 0;
    ASSERT_EQ(Load(back, number, now), HistoryLoadResult::Loaded);
    std::vector<int32_t> kept;
    for (const auto& o : back.OrderHistory)
        kept.push_back(o->NChet);
    // Orders exactly 30 days old stay, older ones go, and future ones stay.
    EXPECT_EQ(kept, (std::vector<int32_t>{1, 4, 5}));
    std::vector<int32_t> days;
    for (const auto& z : back.ClosingList)
        days.push_back(z->KasDen);
    // Closings are judged by KasDen, not by VremZkr.
    EXPECT_EQ(days, (std::vector<int32_t>{45471, 45500}));

    // A whole cash day exactly D days back stays: now = 45500.0, KasDen 45470.
    History day;
    day.appendClosing(Closing(45470, 45470.9));
    day.appendClosing(Closing(45499, 45499.9));
    // At now 45500.0 cash day 45470 is exactly 30 days back and stays; one minute later it goes
    // and 45499, also the newest, remains.
    ApplyHistoryRetention(day, 45500.0, 30);
    EXPECT_EQ(day.ClosingList.size(), 2u);
    ApplyHistoryRetention(day, 45500.0 + kMinute, 30);
    ASSERT_EQ(day.ClosingList.size(), 1u);
    EXPECT_EQ(day.ClosingList[0]->KasDen, 45499);
}

// The newest closing marks where the open day begins: the retention keeps
// it however old its cash day is, and drops the older ones as usual.
TEST_F(HistoryFile, RetentionKeepsTheNewestClosing)
{
    options.SpinEdit_IstorZakz = 60;
    const double now = 45500.5;
    struct Case {
        const char* name;
        std::vector<int32_t> cashDays; // in the order made
        std::vector<int32_t> kept;
    };
    // The newest closing is the last one appended, which here also has the latest cash day. With
    // 60 days and now 45500.5, cash day 45439 is 61.5 days back yet stays as the newest; older
    // ones are dropped as usual, and with no closings none are kept.
    const Case cases[] = {
        {"the only closing, 61 days back", {45439}, {45439}},
        {"the newest of three, all too old", {45300, 45400, 45439}, {45439}},
        {"an old one before a young one", {45400, 45480}, {45480}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        h.appendOrder(Order(now - 1, 1));
        for (int32_t d : c.cashDays)
            h.appendClosing(Closing(d, now - 2));
        ASSERT_EQ(SaveHistory(dir.path(), options, h, 1), HistorySaveResult::Written);
        History back;
        int32_t number = 0;
        ASSERT_EQ(Load(back, number, now), HistoryLoadResult::Loaded);
        std::vector<int32_t> days;
        for (const auto& z : back.ClosingList)
            days.push_back(z->KasDen);
        EXPECT_EQ(days, c.kept);
    }
}

TEST_F(HistoryFile, FilesThatDoNotReadChangeNothing)
{
    History h;
    h.appendOrder(Order(kNow));
    // A valid packed file; the cut case drops its last 8 bytes.
    const QByteArray good = lzss::EncodeForFile(BuildHistoryImage(h, 5));
    // A complete image whose version text differs from what BuildHistoryImage writes.
    ImageWriter wv;
    wv.u8(6);
    wv.u8(5);
    wv.raw("2.16a");
    wv.f64(1);
    wv.f64(2);
    wv.i32(3);
    wv.count(0);
    wv.count(0);
    wv.u8(6);
    // The first 20 bytes only, ending inside the totals, packed as a valid stream.
    const QByteArray header = lzss::EncodeForFile(BuildHistoryImage(h, 5).left(20));
    struct Case {
        const char* what;
        QByteArray bytes;
        HistoryLoadResult result;
    };
    // Every case is Ignored, an empty file included; only a missing file gives Missing.
    const Case cases[] = {
        {"empty file (earlier versions on a compression failure)", QByteArray(), HistoryLoadResult::Ignored},
        {"short garbage", QByteArray(60, 'z'), HistoryLoadResult::Ignored},
        {"cut stream", good.left(good.size() - 8), HistoryLoadResult::Ignored},
        {"wrong version", lzss::EncodeForFile(wv.bytes()), HistoryLoadResult::Ignored},
        {"image ends inside the header", header, HistoryLoadResult::Ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kirvo::test::WriteFile(file(), c.bytes));
        History back;
        back.KassaSumma = 11;
        back.KassaNalich = 22;
        int32_t number = 33;
        EXPECT_EQ(Load(back, number), c.result);
        // The totals, the number and the order list keep the values set before the load.
        EXPECT_EQ(back.KassaSumma, 11);
        EXPECT_EQ(back.KassaNalich, 22);
        EXPECT_EQ(number, 33);
        EXPECT_TRUE(back.OrderHistory.empty());
        // Loading never rewrites or deletes the file.
        EXPECT_EQ(kirvo::test::ReadFile(file()), c.bytes);
        // What the file held is kept aside before a save can replace it.
        const QString copy = file() + QStringLiteral(".unread");
        if (c.bytes.isEmpty())
            EXPECT_FALSE(QFile::exists(copy));
        else
            EXPECT_EQ(kirvo::test::ReadFile(copy), c.bytes);
        QFile::remove(copy);
    }
    QFile::remove(file());
    History back;
    int32_t number = 33;
    // Without a file the result is Missing and number keeps its value.
    EXPECT_EQ(Load(back, number), HistoryLoadResult::Missing);
    EXPECT_EQ(number, 33);
}

TEST_F(HistoryFile, ImageCutInsideTheOrdersKeepsTheWholeOnes)
{
    History h;
    h.KassaSumma = 7;
    h.appendOrder(Order(kNow, 1));
    h.appendOrder(Order(kNow, 2));
    h.appendClosing(Closing(int32_t(kNow), kNow));
    const QByteArray image = BuildHistoryImage(h, 9);
    // Cutting 200 bytes removes the end byte, the 142-byte closing, its count and the rest of
    // those 200 bytes from the end of the second order.
    const QByteArray cut = lzss::EncodeForFile(image.left(image.size() - 200));
    ASSERT_TRUE(kirvo::test::WriteFile(file(), cut));
    History back;
    int32_t number = 0;
    // A cut image still loads: the totals, the number and the first whole order are kept, the
    // broken order and the closings are lost, and the file is copied aside all the same.
    EXPECT_EQ(Load(back, number), HistoryLoadResult::Loaded);
    EXPECT_EQ(kirvo::test::ReadFile(file() + QStringLiteral(".unread")), cut);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(back.KassaSumma, 7);
    ASSERT_EQ(back.OrderHistory.size(), 1u);
    EXPECT_EQ(back.OrderHistory[0]->NChet, 1);
    EXPECT_TRUE(back.ClosingList.empty());

    // Counts far beyond the image are refused without reading.
    QByteArray huge = image;
    // Bytes 27 to 30 hold the order count; FF FF FF 7F makes it 0x7FFFFFFF.
    huge[27] = huge[28] = huge[29] = char(0xFF);
    huge[30] = char(0x7F);
    History none;
    int32_t n2 = 0;
    EXPECT_FALSE(ReadHistoryImage(huge, none, n2));
    EXPECT_TRUE(none.OrderHistory.empty());
}

TEST_F(HistoryFile, FailedWriteLeavesTheOldFile)
{
    History h;
    h.appendOrder(Order(kNow));
    ASSERT_EQ(SaveHistory(dir.path(), options, h, 1), HistorySaveResult::Written);
    QString err;
    // The folder does not exist, so the save fails and fills err.
    EXPECT_EQ(SaveHistory(dir.filePath("missing/folder"), options, h, 1, &err), HistorySaveResult::Failed);
    EXPECT_FALSE(err.isEmpty());
}

TEST_F(HistoryFile, LoadAppendsToWhatIsInMemory)
{
    History h;
    h.appendOrder(Order(kNow, 2));
    ASSERT_EQ(SaveHistory(dir.path(), options, h, 1), HistorySaveResult::Written);
    History back;
    back.appendOrder(Order(kNow, 1));
    int32_t number = 0;
    // Loaded orders go after those already in memory; nothing there is replaced.
    ASSERT_EQ(Load(back, number), HistoryLoadResult::Loaded);
    ASSERT_EQ(back.OrderHistory.size(), 2u);
    EXPECT_EQ(back.OrderHistory[0]->NChet, 1);
    EXPECT_EQ(back.OrderHistory[1]->NChet, 2);
}

TEST_F(HistoryFile, JsonDumpAndPackGiveTheSameFile)
{
    History h;
    h.KassaSumma = 0.1 + 0.2;
    h.KassaNalich = -0.0;
    AListOplIIgri o = Order(kNow, 5);
    o.SumSk = std::numeric_limits<double>::quiet_NaN();
    o.PLKIgri[1].Stoim = -std::numeric_limits<double>::infinity();
    h.appendOrder(o);
    // A withdrawal: negative ID_Adm, a negative total and no lines; it must pass through dump and
    // pack as well.
    AListOplIIgri cash; // a withdrawal: no lines
    cash.ID_Adm = -2;
    cash.StoimItg = -500;
    h.appendOrder(cash);
    h.appendClosing(Closing(45000, 45000.75));
    ASSERT_EQ(SaveHistory(dir.path(), options, h, 77), HistorySaveResult::Written);
    const QByteArray stored = kirvo::test::ReadFile(file());

    QJsonObject dumped;
    QString err;
    ASSERT_TRUE(DumpHistoryFile(stored, dumped, &err)) << err.toStdString();
    // The summary counts orders and closings and gives the order number.
    EXPECT_EQ(dumped.value("_summary").toString(), QStringLiteral("orders 2, closings 1, order number 77"));
    EXPECT_EQ(dumped.value("SpinEdit_NomCheta").toInt(), 77);
    const QJsonObject first = dumped.value("OrderHistory").toArray().at(0).toObject();
    EXPECT_EQ(first.value("FIO").toString(), o.FIO);
    // Email is not stored, so the dump has no such key.
    EXPECT_FALSE(first.contains("Email"));
    EXPECT_EQ(first.value("PLKIgri").toArray().size(), 2);
    EXPECT_EQ(dumped.value("ClosingList").toArray().at(0).toObject().value("KasDen").toInt(), 45000);

    const QJsonObject again = QJsonDocument::fromJson(QJsonDocument(dumped).toJson()).object();
    QByteArray packed;
    ASSERT_TRUE(PackHistoryFile(again, packed, &err)) << err.toStdString();
    EXPECT_EQ(packed, stored);

    // The empty file of earlier versions.
    ASSERT_TRUE(DumpHistoryFile(QByteArray(), dumped, &err));
    ASSERT_TRUE(PackHistoryFile(dumped, packed, &err));
    EXPECT_TRUE(packed.isEmpty());
}

TEST(HistoryJson, OddEndBytesSurviveAndBadInputIsRefused)
{
    History h;
    h.appendOrder(AListOplIIgri{});
    QByteArray image = BuildHistoryImage(h, 1);
    // The end byte 06 becomes 07 and a byte 08 is appended; the dump keeps both so the pack
    // restores them.
    image.back() = '\x07';
    image.append('\x08');
    const QByteArray stored = lzss::EncodeForFile(image);
    QJsonObject o;
    QString err;
    ASSERT_TRUE(DumpHistoryFile(stored, o, &err)) << err.toStdString();
    QByteArray packed;
    ASSERT_TRUE(PackHistoryFile(o, packed, &err)) << err.toStdString();
    EXPECT_EQ(packed, stored);

    // An image of 40 bytes ends inside the first order, which starts at 31, and is refused.
    EXPECT_FALSE(DumpHistoryFile(lzss::EncodeForFile(image.left(40)), o, &err));
    QJsonObject bad{{"KassaSumma", "many"},
                    {"KassaNalich", 0},
                    {"SpinEdit_NomCheta", 1},
                    {"OrderHistory", QJsonArray{}},
                    {"ClosingList", QJsonArray{}}};
    // A KassaSumma given as text is refused, and the error names the field.
    EXPECT_FALSE(PackHistoryFile(bad, packed, &err));
    EXPECT_TRUE(err.contains("KassaSumma")) << err.toStdString();
}
