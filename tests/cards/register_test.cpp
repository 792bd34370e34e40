// The card holder register: checks and messages, photos (real pictures
// through the photo library), the list texts, sorting, the search, and the
// register reaching the settings file at every change.
#include "cards/listreport.h"
#include "cards/photo/cardphoto.h"
#include "cards/register.h"
#include "cardstestutil.h"
#include "i18n/dialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kirvo::cards {
namespace {

using records::AListKlSkid;
using test::CardTexts;
using test::Day;

// Tests the card holder register through a fixture that builds a CardRegister over its own holders
// list. The fixture also supplies a recording dialog set and an environment with a fixed clock, a
// photo folder inside a temporary directory, and the real scaled photo store. Its hooks record log
// entries and count settings changes. Make must be called before a test uses the register, so
// tests that preload holders fill the list first. Later tests check the cell texts, sorting,
// search, saving through the settings file, and the list report's fields and totals.
class Register : public ::testing::Test {
protected:
    // Constructed with true, the recording dialogs answer every question with yes; tests that need
    // the refusing path build a second register over RecordingDialogs(false).
    Register()
        : dialogs(true)
    {
        // The photo folder does not exist yet, so the first Add shows that the register creates
        // it.
        env.photoFolder = QDir(dir.path()).filePath("foto");
        // A fixed clock: the day number plus 0.5, which the report test reads back as 12:00:00, so
        // stored timestamps compare exactly.
        env.now = [] { return Day(2024, 5, 6) + 0.5; };
        // The real scaling store is used, so the photo tests decode the written files to check
        // their format and size.
        env.storePhoto = StorePhotoScaled;
        // Each log call becomes one action/table/id/context string, so a test can compare the
        // whole log as a QStringList.
        env.logAction = [this](int action, int table, int id, const QString& context) {
            log.append(QStringLiteral("%1/%2/%3/%4").arg(action).arg(table).arg(id).arg(context));
        };
        // Counts every settings change, which shows which operations mark the settings changed and
        // which failures do not.
        env.settingsChanged = [this] { ++changed; };
    }

    // Replaces any earlier register. It works on the fixture's holders list, so rows put into
    // holders before the call are what it starts with.
    CardRegister& Make()
    {
        reg = std::make_unique<CardRegister>(holders, dialogs, env);
        return *reg;
    }

    static HolderFields Fields(const QString& fio, const QString& code)
    {
        HolderFields f;
        f.fio = fio;
        f.code = code;
        return f;
    }

    // A picture file of the given size and format.
    QString Picture(const QString& name, int w, int h, const char* format)
    {
        // A one-color RGB32 image can be saved as both BMP and JPEG. A failed save fails the test,
        // but the path is still returned.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(200, 30, 30));
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }

    CardTexts texts;
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    RegisterEnv env;
    QList<AListKlSkid> holders;
    std::unique_ptr<CardRegister> reg;
    QStringList log;
    int changed = 0;
};

TEST_F(Register, AddChecksEachFieldInTurn)
{
    CardRegister& r = Make();
    // Blanks around the name and address are trimmed and the hyphen in the code is dropped, as the
    // checks below expect.
    HolderFields first = Fields("  Иванов Иван ", "1234-5678");
    first.address = " ул. Мира ";
    // Out-of-range numbers are clamped rather than refused: an advance of -5 becomes 0 and 150
    // percent becomes 100.
    first.advance = -5;
    first.percent = 150;
    first.birthday = QDate(1990, 3, 3);
    // The first holder gets ID 0 and becomes the selected row 0, and the result tells the form to
    // clear its fields.
    RegisterResult res = r.Add(first);
    ASSERT_TRUE(res.done);
    EXPECT_TRUE(res.clearFields);
    EXPECT_EQ(res.selected, 0);
    ASSERT_EQ(holders.size(), 1);
    const AListKlSkid& k = holders[0];
    EXPECT_EQ(k.ID, 0);
    EXPECT_EQ(k.FIO, "Иванов Иван");
    EXPECT_EQ(k.Adres, "ул. Мира");
    EXPECT_EQ(k.Kod, "12345678") << "the hyphen is dropped";
    EXPECT_EQ(k.Avans, 0) << "a negative advance is stored as 0";
    EXPECT_EQ(k.Skidka, 100);
    EXPECT_EQ(k.DR, int(Day(1990, 3, 3)));
    EXPECT_DOUBLE_EQ(k.DatS, Day(2024, 5, 6) + 0.5);
    EXPECT_TRUE(k.Izm);
    EXPECT_EQ(k.Foto, QString());
    EXPECT_TRUE(QFileInfo(env.photoFolder).isDir()) << "the photo folder is created";
    EXPECT_EQ(changed, 1);
    // One change notification and one log entry; the entry's context is the name and the code
    // joined by a dash.
    EXPECT_EQ(log, QStringList{"29/3/0/Иванов Иван - 12345678"});

    struct Case {
        const char* name;
        HolderFields f;
        QString message;
        QString focus;
    };
    // Each refused case names the single message shown and the field that gets focus. The name
    // clash is found without regard to case. The code "1234 5678" clashes with the stored 12345678
    // once its blank is dropped.
    const Case cases[] = {
        {"name too short", Fields("Ян", "5555"), "text 451", "Edit_FIOKientDK"},
        {"blanks are no name", Fields("   a  ", "5555"), "text 451", "Edit_FIOKientDK"},
        {"same name in other case", Fields("иВАНОВ иван", "5555"), "text 452 Иванов Иван text 453", "Edit_FIOKientDK"},
        {"three digits", Fields("Петров Пётр", "12-3"), "text 455", "Edit_KodKientDK"},
        {"no digits", Fields("Петров Пётр", "abcd"), "text 455", "Edit_KodKientDK"},
        {"code in use", Fields("Петров Пётр", "1234 5678"), "text 456 Иванов Иван.", "Edit_KodKientDK"},
    };
    // Each case starts with an empty shown list, so exactly one message per refusal is checked,
    // and the holder count stays at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        res = r.Add(c.f);
        EXPECT_FALSE(res.done);
        EXPECT_EQ(dialogs.shown, QStringList{c.message});
        EXPECT_EQ(res.focus, c.focus);
        EXPECT_EQ(holders.size(), 1);
    }
    // Refusals never count as settings changes.
    EXPECT_EQ(changed, 1);

    HolderFields second = Fields("Петров Пётр", "4321");
    // An invalid QDate is stored as DR 0, which the birthday column shows as empty.
    second.birthday = QDate(); // not a valid date
    ASSERT_TRUE(r.Add(second).done);
    EXPECT_EQ(holders[1].DR, 0);
    EXPECT_EQ(CardCellText(holders, 1, kColBirthday), QString());

    // No log entry in server mode.
    r.env().dbMode = 2;
    // With dbMode 2 the Add still succeeds but writes no log entry, so the log keeps only the two
    // entries of the earlier Adds.
    ASSERT_TRUE(r.Add(Fields("Сидоров", "7777")).done);
    EXPECT_EQ(log.size(), 2);
}

TEST_F(Register, EditSkipsTheRowItselfAndDeleteSelectsTheNewLastRow)
{
    CardRegister& r = Make();
    ASSERT_TRUE(r.Add(Fields("Анна", "1111")).done);
    ASSERT_TRUE(r.Add(Fields("Борис", "2222")).done);
    ASSERT_TRUE(r.Add(Fields("Вера", "3333")).done);
    // The log and the counter are reset so the checks below see only the edits and deletes.
    log.clear();
    changed = 0;

    HolderFields f = Fields("АННА", "1111");
    f.advance = -1;
    f.percent = 7;
    // Edit checks name and code against every row except the edited one, so the row's own code
    // 1111 and its recased own name pass. The percent of 7 is kept, and the advance of -1 becomes
    // 0.
    RegisterResult res = r.Edit(0, f);
    EXPECT_TRUE(res.done) << "its own name and code are no clash";
    EXPECT_EQ(holders[0].FIO, "АННА");
    EXPECT_EQ(holders[0].Skidka, 7);
    EXPECT_EQ(holders[0].Avans, 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(log, QStringList{"30/3/0/АННА - 1111"});

    // Row 1 taking row 2's name in another case is refused with the name clash message; taking row
    // 2's code 3333 is refused with the code message that names Вера.
    res = r.Edit(1, Fields("вера", "2222"));
    EXPECT_FALSE(res.done);
    EXPECT_EQ(dialogs.shown.last(), "text 452 Вера text 453");
    res = r.Edit(1, Fields("Борис", "3333"));
    EXPECT_FALSE(res.done);
    EXPECT_EQ(dialogs.shown.last(), "text 456 Вера.");
    // Index -1, meaning no selection, edits row 0.
    res = r.Edit(-1, Fields("Алла", "1112"));
    EXPECT_TRUE(res.done);
    EXPECT_EQ(holders[0].FIO, "Алла") << "no selection edits the first row";

    // A second register over the same holders, with a refusing dialog, shows that Delete asks
    // first and that a No deletes nothing.
    RecordingDialogs no(false);
    CardRegister keep(holders, no, env);
    EXPECT_FALSE(keep.Delete(2).done);
    EXPECT_EQ(no.asked, QStringList{"text 459 Вера text 460"});
    EXPECT_EQ(holders.size(), 3);

    log.clear();
    // After deleting the last of three rows, the selection moves to the new last row 1. Deleting
    // row 0 of two then selects 0. The final delete leaves -1 and an empty list, where Edit(0)
    // fails.
    res = r.Delete(2);
    EXPECT_TRUE(res.done);
    EXPECT_EQ(res.selected, 1) << "deleting the last row selects the new last row";
    EXPECT_EQ(log, QStringList{"28/3/0/Вера - 3333"});
    res = r.Delete(0);
    EXPECT_EQ(res.selected, 0);
    res = r.Delete(0);
    EXPECT_EQ(res.selected, -1);
    EXPECT_TRUE(holders.isEmpty());
    EXPECT_FALSE(r.Edit(0, Fields("Новый", "1234")).done);
}

TEST_F(Register, PhotoChosenAsBitmapIsStoredAsJpegAtMost600High)
{
    CardRegister& r = Make();
    HolderFields f = Fields("Фото Бмп", "9001");
    // A picture of 900 by 1200, scaled to height 600, gives width 900 ÷ 2 = 450.
    f.photoPath = Picture("big photo.bmp", 900, 1200, "BMP");
    ASSERT_TRUE(r.Add(f).done);
    // Foto keeps the chosen file's name, blank and extension included, although the content is
    // written as JPEG.
    ASSERT_EQ(holders[0].Foto, "big photo.bmp");
    const QString stored = QDir(env.photoFolder).filePath("big photo.bmp");
    // setDecideFormatFromContent makes the reader ignore the .bmp suffix and report the real
    // format.
    QImageReader reader(stored);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage img = reader.read();
    EXPECT_EQ(img.size(), QSize(450, 600));
    EXPECT_EQ(CardCellText(holders, 0, kColPhoto), "text 463");

    // A small JPEG keeps its size; width ÷ (height ÷ 600) is rounded.
    EXPECT_EQ(StoredPhotoSize(100, 50), QSize(100, 50));
    EXPECT_EQ(StoredPhotoSize(1001, 1200), QSize(501, 600)); // 500.5 rounds up
    // 640 × 600 ÷ 601 ≈ 638.9, which rounds to 639.
    EXPECT_EQ(StoredPhotoSize(640, 601), QSize(639, 600));

    // Not a picture: nothing is copied and no name points to nothing.
    HolderFields bad = Fields("Не Фото", "9002");
    // A .jpg file holding text is rejected by the store, yet Add still succeeds and Foto stays
    // empty.
    const QString text = QDir(dir.path()).filePath("notes.jpg");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("not a picture");
    t.close();
    bad.photoPath = text;
    ASSERT_TRUE(r.Add(bad).done);
    EXPECT_EQ(holders[1].Foto, QString());
    EXPECT_FALSE(QFile::exists(QDir(env.photoFolder).filePath("notes.jpg")));
    EXPECT_EQ(CardCellText(holders, 1, kColPhoto), "text 462");
}

TEST_F(Register, PhotoOfTheSameNameIsReplacedOnlyWithYes)
{
    CardRegister& r = Make();
    HolderFields f = Fields("Первый", "1001");
    // No file of this name is in the photo folder yet, so nothing is asked.
    f.photoPath = Picture("face.jpg", 40, 30, "JPEG");
    ASSERT_TRUE(r.Add(f).done);
    EXPECT_TRUE(dialogs.asked.isEmpty());

    // A second holder choosing a file of the same name: No cancels it all.
    RecordingDialogs no(false);
    CardRegister cautious(holders, no, env);
    HolderFields g = Fields("Второй", "1002");
    QDir().mkpath(QDir(dir.path()).filePath("other"));
    g.photoPath = Picture("other/face.jpg", 80, 60, "JPEG");
    // The replace question is refused, so the whole Add fails: no holder is added and the stored
    // 40 by 30 picture stays.
    EXPECT_FALSE(cautious.Add(g).done);
    ASSERT_EQ(no.asked.size(), 1);
    EXPECT_EQ(no.asked[0], "text 457\n\n" + QString(15, ' ') + "text 458");
    EXPECT_EQ(holders.size(), 1);
    EXPECT_EQ(QImage(QDir(env.photoFolder).filePath("face.jpg")).size(), QSize(40, 30));

    // Yes replaces the file.
    ASSERT_TRUE(r.Add(g).done);
    // The yes-answering register replaces the file; the new holder is row 1 and shares the name
    // face.jpg.
    EXPECT_EQ(QImage(QDir(env.photoFolder).filePath("face.jpg")).size(), QSize(80, 60));

    // Editing with the stored photo chosen from the photo folder itself asks
    // nothing and keeps the picture.
    dialogs.asked.clear();
    // FieldsOf gives the fields a row click fills in. Pointing photoPath at the stored file itself
    // must neither ask nor delete it.
    HolderFields same = r.FieldsOf(0);
    same.photoPath = QDir(env.photoFolder).filePath("face.jpg");
    ASSERT_TRUE(r.Edit(0, same).done);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(env.photoFolder).filePath("face.jpg")));
    EXPECT_EQ(holders[0].Foto, "face.jpg");
    // The fields as a row click fills them change nothing of the photo.
    ASSERT_TRUE(r.Edit(0, r.FieldsOf(0)).done);
    EXPECT_EQ(holders[0].Foto, "face.jpg");
    // A new photo that is no picture keeps the stored one.
    HolderFields broken = r.FieldsOf(0);
    broken.photoPath = QDir(dir.path()).filePath("broken.jpg");
    QFile b(broken.photoPath);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("no picture");
    b.close();
    ASSERT_TRUE(r.Edit(0, broken).done);
    EXPECT_EQ(holders[0].Foto, "face.jpg");
    // A short path clears the photo.
    HolderFields none = r.FieldsOf(0);
    // An empty photo path removes the photo from row 0, while row 1 still names face.jpg.
    none.photoPath.clear();
    ASSERT_TRUE(r.Edit(0, none).done);
    EXPECT_EQ(holders[0].Foto, QString());

    // Deleting a holder deletes its photo file.
    ASSERT_TRUE(r.Delete(1).done);
    // Deleting row 1, the remaining holder that names face.jpg, removes the file.
    EXPECT_FALSE(QFile::exists(QDir(env.photoFolder).filePath("face.jpg")));
}

TEST_F(Register, PhotoShownOrClearedWhenMissing)
{
    test::FakeCardDatabase database;
    AListKlSkid a;
    a.FIO = "С файлом";
    a.Foto = "here.jpg";
    a.ID = 5;
    AListKlSkid b;
    b.FIO = "Без файла";
    b.Foto = "gone.jpg";
    holders = {a, b};
    QDir().mkpath(env.photoFolder);
    // Only here.jpg is created, and it is empty; PhotoOf still returns it, so only the file's
    // presence is needed.
    QFile(QDir(env.photoFolder).filePath("here.jpg")).open(QIODevice::WriteOnly);
    CardRegister& r = Make();
    EXPECT_EQ(r.PhotoOf(0).file, QDir(env.photoFolder).filePath("here.jpg"));
    // A missing file yields the placeholder and clears the holder's Foto in memory.
    EXPECT_TRUE(r.PhotoOf(1).placeholder());
    EXPECT_EQ(holders[1].Foto, QString()) << "cleared in memory";

    // Photos from the database in server mode.
    r.env().db = &database;
    r.env().dbMode = 2;
    r.env().photosFromDatabase = true;
    r.env().blobIsPicture = [](const QByteArray& b) { return b == "JPEGDATA"; };
    // The fake database returns this row. PhotoOf first calls ensure and then asks for the photo
    // by the holder's ID, 5.
    database.card = db::KlSkidRow{};
    database.card->FOTOB = "JPEGDATA";
    EXPECT_EQ(r.PhotoOf(0).blob, "JPEGDATA");
    EXPECT_EQ(database.calls, (QStringList{"ensure", "photo:5"}));
    database.card->FOTOB = "x"; // too narrow a picture: the file instead
    // A blob that blobIsPicture rejects falls back to the file in the photo folder.
    EXPECT_EQ(r.PhotoOf(0).file, QDir(env.photoFolder).filePath("here.jpg"));
}

TEST_F(Register, ColumnTexts)
{
    AListKlSkid k;
    // The 0.7 fraction of the day is not shown; the date column gives the day only.
    k.DatS = Day(2024, 1, 9) + 0.7;
    k.FIO = "Имя";
    k.Foto = "a.jpg";
    k.DR = int(Day(1990, 3, 3));
    k.Adres = "Адрес";
    k.Tel = "+7";
    k.Email = "e@x";
    k.Kod = "1234";
    k.Skidka = 15;
    k.Avans = 250.5;
    k.Summa = 1000;
    k.SmSkid = 12.346;
    k.UtogSm = 7;
    holders = {k};
    // Column 0 is the row number, index plus one. Amounts show two decimals, so 12.346 becomes
    // 12.35, and the percent shows as an integer. The name a.jp instead of a.jpg gives the other
    // photo text.
    const QStringList expected = {"1",   "09.01.2024", "Имя", "text 463", "03.03.1990", "Адрес", "+7",
                                  "e@x", "1234",       "15",  "250.50",   "1000.00",    "12.35", "7.00"};
    for (int c = 0; c < kCardColumnCount; ++c)
        EXPECT_EQ(CardCellText(holders, 0, c), expected[c]) << "column " << c;
    holders[0].Foto = "a.jp";
    EXPECT_EQ(CardCellText(holders, 0, kColPhoto), "text 462");
}

TEST_F(Register, SortingKeepsTheSelectedHolder)
{
    // DR is the day number of the birth date.
    auto holder = [](const char* fio, QDate born, double avans) {
        AListKlSkid k;
        k.FIO = QString::fromUtf8(fio);
        k.DR = int(Day(born.year(), born.month(), born.day()));
        k.Avans = avans;
        return k;
    };
    holders = {holder("борис", QDate(1980, 3, 10), 100), holder("Анна", QDate(1990, 3, 3), 5),
               holder("Вера", QDate(1975, 1, 20), 20), holder("алла", QDate(2001, 12, 1), 1000)};
    CardRegister& r = Make();
    auto names = [&] {
        QStringList n;
        for (const AListKlSkid& k : holders)
            n.append(k.FIO);
        return n;
    };
    // The birthday by month, then day: 3 March 1990 before 10 March 1980.
    int sel = r.SortByColumn(kColBirthday, 0);
    // The birthday column sorts by month and day: 20 Jan, 3 Mar, 10 Mar, 1 Dec. The selected row
    // 0, борис, is now at 2, and the returned index follows it.
    EXPECT_EQ(names(), (QStringList{"Вера", "Анна", "борис", "алла"}));
    EXPECT_EQ(sel, 2) << "борис stays selected";
    // Names without regard to case; the same column again flips.
    sel = r.SortByColumn(kColFio, sel);
    // Case is ignored, so алла precedes Анна. Sorting the same column again reverses the order,
    // and борис moves from 2 to 1.
    EXPECT_EQ(names(), (QStringList{"алла", "Анна", "борис", "Вера"}));
    EXPECT_TRUE(r.sortAscending());
    sel = r.SortByColumn(kColFio, sel);
    EXPECT_EQ(names(), (QStringList{"Вера", "борис", "Анна", "алла"}));
    EXPECT_FALSE(r.sortAscending());
    EXPECT_EQ(sel, 1);
    // Amounts as numbers (1000 after 100, not before 20).
    sel = r.SortByColumn(kColAdvance, -1);
    // Advances of 5, 20, 100 and 1000 compare as numbers. A change of column sorts ascending
    // again, and a selection of -1 stays -1.
    EXPECT_EQ(names(), (QStringList{"Анна", "Вера", "борис", "алла"}));
    EXPECT_TRUE(r.sortAscending()) << "another column sorts ascending";
    EXPECT_EQ(sel, -1);
    // Column 0 sorts nothing.
    EXPECT_EQ(r.SortByColumn(kColNumber, 2), 2);
    // kColNumber leaves the order alone and returns the selection unchanged.
    EXPECT_EQ(names(), (QStringList{"Анна", "Вера", "борис", "алла"}));
}

TEST_F(Register, SearchGoesOnFromItsPosition)
{
    auto holder = [](const char* fio, const char* code) {
        AListKlSkid k;
        k.FIO = QString::fromUtf8(fio);
        k.Kod = code;
        return k;
    };
    holders = {holder("Иван Морозов", "1111"), holder("Пётр", "2222"), holder("МОРОЗОВА Анна", "3333"),
               holder("Олег", "4444")};
    CardRegister& r = Make();
    int asks = 0;
    QString previous;
    // ask builds the prompt callback. It counts calls, keeps the previous text it was offered and
    // returns its fixed answer, with std::nullopt standing for Cancel.
    auto ask = [&](std::optional<QString> answer) {
        return [&, answer](const QString& prev) {
            ++asks;
            previous = prev;
            return answer;
        };
    };
    const QString blanks(15, ' ');
    // The typed text is trimmed to мороз and matched without regard to case: row 0 first, then row
    // 2 on the next call, which does not prompt.
    EXPECT_EQ(r.Search(ask(QStringLiteral("  мороз "))), 0);
    EXPECT_EQ(r.Search(ask(std::nullopt)), 2) << "the next search goes on without asking";
    EXPECT_EQ(asks, 1);
    // Past the last match the search returns -1 after one question, shows no message, and the
    // position is back at 0.
    EXPECT_EQ(r.Search(ask(std::nullopt)), -1);
    EXPECT_EQ(dialogs.asked, QStringList{blanks + "text 1114 \" мороз \" text 1113" + blanks});
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(r.searchPosition(), 0);
    // Starting over asks again, with the previous text offered.
    EXPECT_EQ(r.Search(ask(QStringLiteral("3333"))), 2);
    // Codes are searched too, so 3333 finds row 2; the prompt was offered the trimmed text of the
    // last search.
    EXPECT_EQ(previous, "мороз");
    // A click on the list starts from the top.
    r.RestartSearch();
    // After RestartSearch the next call prompts. A text that no row holds shows one not-found
    // message and leaves the position at 0.
    EXPECT_EQ(r.Search(ask(QStringLiteral("нет такого"))), -1);
    EXPECT_EQ(dialogs.shown, QStringList{blanks + "\" нет такого \" - text 1112" + blanks});
    EXPECT_EQ(r.searchPosition(), 0);
    // Cancelled or empty ends it.
    asks = 0;
    // Cancel and a text of blanks only both prompt, return -1 and show no further message.
    EXPECT_EQ(r.Search(ask(std::nullopt)), -1);
    EXPECT_EQ(r.Search(ask(QStringLiteral("   "))), -1);
    EXPECT_EQ(asks, 2);
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(Register, EveryChangeReachesTheSettingsFile)
{
    // The station saves the settings whenever they are marked changed; a
    // crash right after an edit then loses nothing.
    records::Settings s;
    records::SettingsEnv senv;
    senv.dataFolder = dir.path();
    senv.photoFolder = env.photoFolder;
    // Here the change hook saves the settings to the temporary data folder. The register works on
    // s.CardHolderList, so each reread shows what a change left on disk.
    env.settingsChanged = [&] {
        QString why;
        ASSERT_TRUE(records::SaveSettings(s, senv, false, false, &why)) << why.toStdString();
    };
    CardRegister r(s.CardHolderList, dialogs, env);
    // Loading into a fresh Settings object reads the file alone, not the list in memory.
    auto reread = [&] {
        records::Settings fresh;
        records::LoadSettings(fresh, senv);
        return fresh.CardHolderList;
    };
    ASSERT_TRUE(r.Add(Fields("Ольга", "5150")).done);
    ASSERT_TRUE(r.Add(Fields("Павел", "5151")).done);
    QList<AListKlSkid> onDisk = reread();
    ASSERT_EQ(onDisk.size(), 2);
    EXPECT_EQ(onDisk[1].Kod, "5151");

    HolderFields f = r.FieldsOf(0);
    f.advance = 300;
    ASSERT_TRUE(r.Edit(0, f).done);
    EXPECT_EQ(reread()[0].Avans, 300);

    // Deleting row 0 leaves Павел on disk, so deletes are saved as well.
    ASSERT_TRUE(r.Delete(0).done);
    onDisk = reread();
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk[0].FIO, "Павел");
}

} // namespace
} // namespace kirvo::cards

namespace kirvo::cards {
namespace {

TEST(CardListReport, FieldsAndVariables)
{
    test::CardTexts texts;
    RecordingDialogs dialogs;
    QList<records::AListKlSkid> holders;
    // An empty list shows one message and reports no rows.
    EXPECT_FALSE(CardListHasRows(holders, dialogs));
    EXPECT_EQ(dialogs.shown, QStringList{"text 674"});

    records::AListKlSkid a;
    a.FIO = "Анна";
    a.Kod = "1111";
    a.DR = 10000; // up to 10000 shows no date
    a.Skidka = 5;
    a.SmSkid = 0.1;
    a.Avans = 10;
    a.Summa = 1;
    a.UtogSm = 2;
    // b and c copy a and change only what they set, so the sums over the three rows are easy to
    // trace.
    records::AListKlSkid b = a;
    b.FIO = "Борис";
    b.DR = int(test::Day(1980, 3, 10));
    b.Skidka = 10;
    b.SmSkid = 0.2;
    records::AListKlSkid c = a;
    c.Skidka = 10;
    c.SmSkid = 0;
    holders = {a, b, c};
    EXPECT_TRUE(CardListHasRows(holders, dialogs));
    // Row 0, with DR 10000, shows no date; row 3 is past the end and gives an empty field.
    EXPECT_EQ(CardListField(holders, 0, "DR"), QString());
    EXPECT_EQ(CardListField(holders, 1, "DR"), "10.03.1980");
    EXPECT_EQ(CardListField(holders, 1, "Skidka"), "10");
    EXPECT_EQ(CardListField(holders, 0, "Avans"), "10.00");
    EXPECT_EQ(CardListField(holders, 0, "Kod"), "1111");
    EXPECT_EQ(CardListField(holders, 3, "FIO"), QString());
    // Skidka is averaged, 25 ÷ 3 = 8.33. The other amounts are summed: 0.1 + 0.2 + 0 = 0.30, 3 ×
    // 10, 3 × 1 and 3 × 2. DatZ formats the given moment, noon, with two blanks before the time.
    const QMap<QString, QString> v = CardListVariables(holders, test::Day(2024, 2, 1) + 0.5);
    EXPECT_EQ(v["Sum_Skidka"], "8.33"); // 25 / 3
    EXPECT_EQ(v["Sum_SmSkid"], "0.30");
    EXPECT_EQ(v["Sum_Avans"], "30.00");
    EXPECT_EQ(v["Sum_Summa"], "3.00");
    EXPECT_EQ(v["Sum_UtogSm"], "6.00");
    EXPECT_EQ(v["DatZ"], "01.02.2024  12:00:00");
}

} // namespace
} // namespace kirvo::cards
