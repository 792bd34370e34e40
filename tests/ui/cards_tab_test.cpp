// The discount card tab as the operator uses it: the holder buttons with
// their messages and focus, photos, sorting and the search in the list,
// the list report, the threshold table and the reset, the enabling by the
// card options, the reader on the tab, and 50 000 holders in the list.
#include "ui/cards/cardtab.h"

#include "app/station.h"
#include "cards/cardstestutil.h"
#include "cards/reader.h"
#include "i18n/dialogs.h"
#include "records/datetime.h"
#include "report/reportoutput.h"
#include "testutil.h"
#include "ui/cards/pictureviewer.h"
#include "ui/screenshots.h"
#include "ui/settings/settingspages.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace kirvo;
using records::AListKlSkid;

namespace {

// Only the name, code and DR are taken from the caller; every holder gets the same DatS, and the
// other fields keep their defaults. A DR of 0 is the case the sorting test treats as no birthday,
// which sorts last.
AListKlSkid Holder(const QString& fio, const QString& kod, int dr = 0)
{
    AListKlSkid k;
    k.FIO = fio;
    k.Kod = kod;
    k.DR = dr;
    k.DatS = cards::test::Day(2024, 1, 1);
    return k;
}

// The settings tabs with the pages built inside and the card tab attached,
// over a station with its own data folder; cards in use.
struct CardTabFixture {
    // The station is set up before SettingsPages and CardTab are built over it. The holders are
    // moved into the settings record, which the tab edits in place. The answer is the reply
    // RecordingDialogs gives to every question, so false lets a test decline a delete.
    explicit CardTabFixture(QList<AListKlSkid> holders = {}, bool answer = true)
        : dialogs(answer)
    {
        station.DataFolder = dir.path();
        // Photos go to a subfolder of the temporary directory. The photo test later reads the
        // stored file back from this folder.
        station.PhotoFolder = dir.filePath(QStringLiteral("foto"));
        station.dialogs = &dialogs;
        // Cards are on from the start. ButtonsFollowTheCardOptions expects every holder button to
        // be enabled before any option is touched.
        station.Settings.CheckBox_IspDK = 1;
        station.Settings.CardHolderList = std::move(holders);
        tabs = std::make_unique<QTabWidget>();
        // The pages are found by these object names. TabSheet_NDK is the fifth, so
        // setCurrentIndex(4) below brings the card tab to the front.
        const char* names[] = {"TabSheet_NOsn", "TabSheet_NKlient", "TabSheet_NChek", "TabSheet_Igri",
                               "TabSheet_NDK",  "TabSheet_NAdm",    "TabSheet_NBD"};
        for (const char* n : names) {
            auto* w = new QWidget;
            w->setObjectName(QString::fromLatin1(n));
            tabs->addTab(w, QString::fromLatin1(n));
        }
        pages = std::make_unique<ui::SettingsPages>(tabs.get(), station);
        tab = std::make_unique<ui::CardTab>(tabs.get(), station, dialogs);
        // This counts every changed signal. Each test compares it with the number of edits that
        // should have succeeded; a refused check must leave it unchanged.
        QObject::connect(tab.get(), &ui::CardTab::changed, [this] { ++changed; });
        // ButtonsFollowTheCardOptions calls this same pair, in the same order, to put the widgets
        // back as the record holds them.
        pages->FillSettingsPage();
        tab->Refresh();
        tabs->setCurrentIndex(4);
        // The window is shown and activated because Focused relies on QApplication::focusWidget.
        // The events are then processed so showing and activation are done before any test looks.
        tabs->resize(1400, 900);
        tabs->show();
        tabs->activateWindow();
        QApplication::processEvents();
    }
    // The child is found by object name anywhere under the tabs. A missing name records a failure
    // that names it, and the null pointer is still returned to the caller.
    template <typename W> W* C(const char* name) const
    {
        W* w = tabs->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Type(const char* name, const QString& text) { C<QLineEdit>(name)->setText(text); }
    // ASSERT_TRUE inside a void helper returns only from Click, so a disabled button fails the
    // test without clicking. processEvents lets whatever the click queued run before the caller's
    // checks.
    void Click(const char* name)
    {
        QPushButton* b = C<QPushButton>(name);
        ASSERT_TRUE(b->isEnabled()) << name << " is disabled";
        b->click();
        QApplication::processEvents();
    }
    // Column 2 holds the name, as the sorting test reads index(row, 2). setCurrentIndex does not
    // emit clicked, so the signal is emitted by hand. The fields are filled on a row click.
    void Select(int row)
    {
        QTreeView* list = tab->List();
        const QModelIndex i = list->model()->index(row, 2);
        list->setCurrentIndex(i);
        emit list->clicked(i);
    }
    QString Focused() const
    {
        // Returns the object name of the focused widget, or an empty string when nothing has
        // focus.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Names reads the settings record, not the view. The sorting checks therefore see the order
    // the tab stores, not just the order it paints.
    QStringList Names() const
    {
        QStringList n;
        for (const AListKlSkid& k : station.Settings.CardHolderList)
            n << k.FIO;
        return n;
    }

    // Members are destroyed in reverse order. texts is built before everything else and outlives
    // the tab, the pages and the station.
    cards::test::CardTexts texts;
    QTemporaryDir dir;
    app::Station station;
    RecordingDialogs dialogs;
    // pages and tab are given tabs.get() and are declared after it, so they are destroyed before
    // the QTabWidget and its page widgets.
    std::unique_ptr<QTabWidget> tabs;
    std::unique_ptr<ui::SettingsPages> pages;
    std::unique_ptr<ui::CardTab> tab;
    int changed = 0;
};

} // namespace

TEST(CardTab, HolderChecksShowTheirMessageAndFocusTheField)
{
    // Each case gets a fresh fixture holding Петров Пётр/1111 and Иванов/2222. A refused check
    // must show exactly the one expected message, move focus to the named field, and leave the
    // list and the changed count as they were. "ПЕТРОВ пётр" differs from the stored name only in
    // case, yet is refused with the stored spelling quoted. "11-11" loses its hyphen and becomes
    // 1111, which is Петров's code.
    const struct {
        const char* button;
        const char* fio;
        const char* code;
        QString message;
        const char* focus;
    } cases[] = {
        {"Button_AddKlientDK", " Ив ", "12345", QStringLiteral("text 451"), "Edit_FIOKientDK"},
        {"Button_AddKlientDK", "ПЕТРОВ пётр", "12345", QStringLiteral("text 452 Петров Пётр text 453"),
         "Edit_FIOKientDK"},
        {"Button_AddKlientDK", "Сидоров", "1-2-3", QStringLiteral("text 455"), "Edit_KodKientDK"},
        {"Button_AddKlientDK", "Сидоров", "11-11", QStringLiteral("text 456 Петров Пётр."), "Edit_KodKientDK"},
        // Editing row 1 skips the row itself but not the others.
        {"Button_RedKlientDK", "петров пётр", "2222", QStringLiteral("text 452 Петров Пётр text 453"),
         "Edit_FIOKientDK"},
        {"Button_RedKlientDK", "Иванов", "1111", QStringLiteral("text 456 Петров Пётр."), "Edit_KodKientDK"},
    };
    for (const auto& c : cases) {
        CardTabFixture f({Holder(QStringLiteral("Петров Пётр"), QStringLiteral("1111")),
                          Holder(QStringLiteral("Иванов"), QStringLiteral("2222"))});
        // Row 1 is Иванов. The edit cases then collide with Петров in row 0, by name in the first
        // case and by code 1111 in the second.
        if (QLatin1String(c.button) == QLatin1String("Button_RedKlientDK"))
            f.Select(1);
        // Focus starts on the button, so the focus expectation proves the check moved it to the
        // field.
        f.C<QPushButton>(c.button)->setFocus();
        f.Type("Edit_FIOKientDK", QString::fromUtf8(c.fio));
        f.Type("Edit_KodKientDK", QString::fromUtf8(c.code));
        f.Click(c.button);
        EXPECT_EQ(f.dialogs.shown, QStringList{c.message}) << c.button << " " << c.fio;
        EXPECT_EQ(f.Focused(), QLatin1String(c.focus)) << c.fio;
        EXPECT_EQ(f.Names(), (QStringList{QStringLiteral("Петров Пётр"), QStringLiteral("Иванов")})) << "unchanged";
        EXPECT_EQ(f.changed, 0);
    }
}

TEST(CardTab, AddEditDeleteChangeTheListAndSaveTheSettings)
{
    CardTabFixture f({Holder(QStringLiteral("Петров"), QStringLiteral("1111"))});
    QTreeView* list = f.tab->List();
    // The name is padded with blanks and the code has a hyphen. The stored record below shows both
    // normalised.
    f.Type("Edit_FIOKientDK", QStringLiteral("  Анна Смирнова "));
    f.Type("Edit_KodKientDK", QStringLiteral("12-34"));
    f.Type("CalcEdit_PredoplKientDK", QStringLiteral("-5"));
    f.C<QSpinBox>("SpinEdit_SkidKientDK")->setValue(7);
    f.C<QDateEdit>("DateEdit_DRKientDK")->setDate(QDate(1990, 3, 3));
    f.Click("Button_AddKlientDK");
    EXPECT_TRUE(f.dialogs.shown.isEmpty()) << f.dialogs.shown.join(u'|').toStdString();
    // The new holder is appended after Петров, at index 1.
    ASSERT_EQ(f.station.Settings.CardHolderList.size(), 2);
    const AListKlSkid& k = f.station.Settings.CardHolderList[1];
    EXPECT_EQ(k.FIO, QStringLiteral("Анна Смирнова"));
    EXPECT_EQ(k.Kod, QStringLiteral("1234")) << "the hyphen is dropped";
    EXPECT_EQ(k.Avans, 0) << "a negative advance is stored as 0";
    EXPECT_EQ(k.Skidka, 7);
    EXPECT_EQ(k.DR, int(cards::test::Day(1990, 3, 3)));
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(f.tab->SelectedHolder(), 1) << "the new row is selected";
    EXPECT_EQ(f.C<QLineEdit>("Edit_FIOKientDK")->text(), QString()) << "the fields are emptied";
    // One successful add means exactly one changed signal.
    EXPECT_EQ(f.changed, 1);

    // A row click fills the fields; an edit writes them back.
    f.Select(1);
    EXPECT_EQ(f.C<QLineEdit>("Edit_FIOKientDK")->text(), QStringLiteral("Анна Смирнова"));
    EXPECT_EQ(f.C<QDateEdit>("DateEdit_DRKientDK")->date(), QDate(1990, 3, 3));
    f.Type("Edit_TelKientDK", QStringLiteral("+7 900 1"));
    f.Click("Button_RedKlientDK");
    EXPECT_EQ(f.station.Settings.CardHolderList[1].Tel, QStringLiteral("+7 900 1"));
    // Column 6 of the list shows Tel.
    EXPECT_EQ(list->model()->index(1, 6).data().toString(), QStringLiteral("+7 900 1")) << "the list is repainted";
    EXPECT_EQ(f.changed, 2);

    // Deleting the last row selects the new last row.
    f.Click("Button_UdalKlientDK");
    EXPECT_EQ(f.dialogs.asked, QStringList{QStringLiteral("text 459 Анна Смирнова text 460")});
    EXPECT_EQ(f.Names(), QStringList{QStringLiteral("Петров")});
    EXPECT_EQ(f.tab->SelectedHolder(), 0);
    EXPECT_EQ(f.C<QLineEdit>("Edit_FIOKientDK")->text(), QStringLiteral("Петров"));
    EXPECT_EQ(f.changed, 3);

    // No to the question keeps the holder.
    CardTabFixture no({Holder(QStringLiteral("Петров"), QStringLiteral("1111"))}, false);
    no.Select(0);
    no.Click("Button_UdalKlientDK");
    EXPECT_EQ(no.Names(), QStringList{QStringLiteral("Петров")});
    EXPECT_EQ(no.changed, 0);
}

TEST(CardTab, BitmapPhotoFromTheChooserIsStoredAsJpegAndShown)
{
    CardTabFixture f;
    const QString bmp = f.dir.filePath(QStringLiteral("face.bmp"));
    // The picture is 400 by 1200. Stored at a height of 600 with its proportions kept, the width
    // becomes 400 × 600 / 1200 = 200.
    QImage big(400, 1200, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    ASSERT_TRUE(big.save(bmp, "BMP"));
    QString startedAt;
    // The chooser hook records the folder it was started in and returns the bitmap path in place
    // of a file dialog.
    f.tab->choosePhotoFile = [&](const QString& start) {
        startedAt = start;
        return bmp;
    };
    f.Click("Button_FotoKientDK");
    EXPECT_EQ(f.C<QLineEdit>("Edit_FotoKientDK")->text(), bmp);
    EXPECT_TRUE(f.C<QLabel>("Image_B")->isVisible()) << "the chosen picture is shown";
    EXPECT_FALSE(f.C<QLabel>("Image_NotFoto_B")->isVisible());

    f.Type("Edit_FIOKientDK", QStringLiteral("Ольга"));
    f.Type("Edit_KodKientDK", QStringLiteral("5555"));
    f.Click("Button_AddKlientDK");
    ASSERT_EQ(f.station.Settings.CardHolderList.size(), 1);
    // Only the file name is kept in Foto. The stored file in PhotoFolder keeps that name, .bmp
    // included, while its content is JPEG.
    EXPECT_EQ(f.station.Settings.CardHolderList[0].Foto, QStringLiteral("face.bmp"));
    const QString stored = QDir(f.station.PhotoFolder).filePath(QStringLiteral("face.bmp"));
    QImageReader reader(stored);
    EXPECT_EQ(reader.format(), QByteArray("jpeg")) << "stored as JPEG";
    EXPECT_EQ(reader.size(), QSize(200, 600)) << "at most 600 pixels high";
    EXPECT_EQ(f.tab->List()->model()->index(0, 3).data().toString(), QStringLiteral("text 463"));

    // The row shows the stored photo; the viewer gets it with the name.
    f.Select(0);
    EXPECT_TRUE(f.C<QLabel>("Image_B")->isVisible());
    QImage viewed;
    QString caption;
    // The viewer hook is replaced to capture the image and the caption. A double click on Image_B
    // hands over the stored picture and the holder's name.
    f.tab->showPicture = [&](const QImage& p, const QString& c) {
        viewed = p;
        caption = c;
    };
    QTest::mouseDClick(f.C<QLabel>("Image_B"), Qt::LeftButton);
    EXPECT_EQ(viewed.size(), QSize(200, 600));
    EXPECT_EQ(caption, QStringLiteral("Ольга"));

    // Cancelling the chooser empties the path; the next one starts in the
    // folder of the last choice.
    f.tab->choosePhotoFile = [&](const QString& start) {
        startedAt = start;
        return QString();
    };
    f.Click("Button_FotoKientDK");
    EXPECT_EQ(f.C<QLineEdit>("Edit_FotoKientDK")->text(), QString());
    // The second chooser starts in the folder of the first choice, which is the temporary
    // directory.
    EXPECT_EQ(startedAt, QFileInfo(bmp).absolutePath());

    // A photo file that went missing shows the placeholder and is cleared.
    ASSERT_TRUE(QFile::remove(stored));
    f.Select(0);
    EXPECT_FALSE(f.C<QLabel>("Image_B")->isVisible());
    EXPECT_TRUE(f.C<QLabel>("Image_NotFoto_B")->isVisible());
    EXPECT_EQ(f.station.Settings.CardHolderList[0].Foto, QString());
}

TEST(CardTab, ServerModePhotoComesFromTheDatabase)
{
    AListKlSkid k = Holder(QStringLiteral("Ольга"), QStringLiteral("5555"));
    // CardPhoto is expected to be called with this ID, as the photo:42 entry checked below shows.
    k.ID = 42;
    k.Foto = QStringLiteral("olga.jpg");
    CardTabFixture f({k});
    // The shared table's photo blob, or a read error.
    struct PhotoDb : cards::test::FakeCardDatabase {
        QByteArray photo;
        bool photoFails = false;
        db::DbResult<std::optional<QByteArray>> CardPhoto(int id) override
        {
            calls.append(QStringLiteral("photo:%1").arg(id));
            db::DbResult<std::optional<QByteArray>> r;
            r.ok = !photoFails;
            if (r.ok)
                r.value = photo;
            return r;
        }
    } db;
    // Database mode and photos from the database are switched on after the fixture is built. The
    // photo is fetched at the row click, so these settings already apply.
    f.station.Settings.DbMode = 2;
    f.station.Settings.CheckBox_FotoBD = 1;
    f.tab->SetCardDatabase(&db);
    QImage face(300, 400, QImage::Format_RGB32);
    face.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The blob is a real JPEG encoded in memory. The 300 × 400 size checked in the viewer
    // therefore comes from decoding it.
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && face.save(&buffer, "JPEG"));
    db.photo = jpeg;
    f.Select(0);
    EXPECT_TRUE(f.C<QLabel>("Image_B")->isVisible()) << "the blob is shown";
    EXPECT_FALSE(f.C<QLabel>("Image_NotFoto_B")->isVisible());
    QImage viewed;
    f.tab->showPicture = [&](const QImage& p, const QString&) { viewed = p; };
    QTest::mouseDClick(f.C<QLabel>("Image_B"), Qt::LeftButton);
    EXPECT_EQ(viewed.size(), QSize(300, 400)) << "the viewer reads the blob too";
    EXPECT_TRUE(db.calls.contains(QStringLiteral("photo:42")));

    // A read error shows the placeholder and clears the photo in memory.
    db.photoFails = true;
    f.Select(0);
    EXPECT_TRUE(f.C<QLabel>("Image_NotFoto_B")->isVisible());
    EXPECT_EQ(f.station.Settings.CardHolderList[0].Foto, QString());
}

TEST(CardTab, PictureViewerFitsTheMainWindow)
{
    const struct {
        QSize picture, window, shown;
    } cases[] = {
        {{200, 600}, {1200, 800}, {200, 600}},
        {{400, 1200}, {1200, 800}, {233, 700}},
        {{3000, 1000}, {1050, 2000}, {1000, 333}},
        {{}, {1200, 800}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::ViewerPictureSize(c.picture, c.window), c.shown)
            << c.picture.width() << "x" << c.picture.height();
    QImage pic(400, 1200, QImage::Format_RGB32);
    pic.fill(Qt::red);
    // The viewer takes its size from the same fitting as the 400 × 1200 case, and its title from
    // the caption.
    ui::PictureViewer v(pic, QStringLiteral("Ольга"), {1200, 800});
    EXPECT_TRUE(v.hasPicture());
    EXPECT_EQ(v.size(), QSize(233, 700));
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Ольга"));
    EXPECT_FALSE(ui::PictureViewer(QImage(), QString(), {1200, 800}).hasPicture());
}

TEST(CardTab, SortingByAHeaderKeepsTheSelectedHolder)
{
    CardTabFixture f({Holder(QStringLiteral("Вера"), QStringLiteral("3333"), int(cards::test::Day(1980, 3, 10))),
                      Holder(QStringLiteral("анна"), QStringLiteral("1111"), int(cards::test::Day(1990, 3, 3))),
                      Holder(QStringLiteral("Борис"), QStringLiteral("2222"))});
    QTreeView* list = f.tab->List();
    // Вера is at index 0. SelectedHolder must follow her: to 2 after the name sort, back to 0
    // after the flip, and to 1 after the birthday sort.
    f.Select(0); // Вера
    QHeaderView* header = list->header();
    emit header->sectionClicked(2);
    EXPECT_EQ(f.Names(), (QStringList{QStringLiteral("анна"), QStringLiteral("Борис"), QStringLiteral("Вера")}))
        << "names without regard to case";
    EXPECT_EQ(f.tab->SelectedHolder(), 2);
    // The list is expected to be enabled again once a sort has finished.
    EXPECT_TRUE(list->isEnabled());
    emit header->sectionClicked(2);
    EXPECT_EQ(f.Names().first(), QStringLiteral("Вера")) << "the same column again flips the direction";
    EXPECT_EQ(f.tab->SelectedHolder(), 0);
    // The birthday by month, then day: 3 March 1990 before 10 March 1980
    // (no birthday is day 0, 30 December).
    emit header->sectionClicked(4);
    EXPECT_EQ(f.Names(), (QStringList{QStringLiteral("анна"), QStringLiteral("Вера"), QStringLiteral("Борис")}));
    EXPECT_EQ(f.tab->SelectedHolder(), 1);
    EXPECT_EQ(list->model()->index(0, 2).data().toString(), QStringLiteral("анна")) << "the list shows the new order";
}

TEST(CardTab, SearchSelectsEachMatchThenReportsTheEnd)
{
    CardTabFixture f({Holder(QStringLiteral("Иван Петров"), QStringLiteral("1111")),
                      Holder(QStringLiteral("Анна"), QStringLiteral("2222")),
                      Holder(QStringLiteral("ПЕТРОВА Ольга"), QStringLiteral("3333"))});
    QStringList asked;
    // The hook stands in for the text prompt and records the previous text it was offered. It
    // answers with a padded, lower-case "петров", which must match "Иван Петров" and "ПЕТРОВА
    // Ольга" but not "Анна".
    f.tab->askSearchText = [&](const QString& previous) -> std::optional<QString> {
        asked << previous;
        return QStringLiteral("  петров ");
    };
    f.Click("Button_PoiskDK");
    EXPECT_EQ(f.tab->SelectedHolder(), 0);
    EXPECT_EQ(f.C<QLineEdit>("Edit_FIOKientDK")->text(), QStringLiteral("Иван Петров"));
    // The second click goes on from the current match to the next one without asking again.
    f.Click("Button_PoiskDK");
    EXPECT_EQ(f.tab->SelectedHolder(), 2);
    EXPECT_EQ(asked.size(), 1) << "the text is asked at the start only";
    // With no match after row 2, the third click asks a question instead of selecting anything.
    // The text is quoted trimmed, with one blank on each side, and the whole line is padded with
    // 15 blanks at each end.
    f.Click("Button_PoiskDK");
    const QString blanks(15, u' ');
    EXPECT_EQ(f.dialogs.asked, QStringList{blanks + QStringLiteral("text 1114 \" петров \" text 1113") + blanks});
    // After that end question, the next click starts over. It offers the previous text, trimmed,
    // and finds row 0 again.
    f.Click("Button_PoiskDK");
    EXPECT_EQ(asked, (QStringList{QString(), QStringLiteral("петров")})) << "asked again, with the previous text";
    EXPECT_EQ(f.tab->SelectedHolder(), 0);

    // A click on the list starts from the top; nothing found says so.
    f.Select(1);
    f.tab->askSearchText = [](const QString&) -> std::optional<QString> { return QStringLiteral("Зоя"); };
    f.Click("Button_PoiskDK");
    EXPECT_EQ(f.dialogs.shown, QStringList{blanks + QStringLiteral("\" Зоя \" - text 1112") + blanks});
    // A cancel ends the search without a message.
    f.tab->askSearchText = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    // Only the Зоя message was shown, so a cancel adds nothing.
    f.Click("Button_PoiskDK");
    EXPECT_EQ(f.dialogs.shown.size(), 1);
}

TEST(CardTab, ListReportRunsOverTheRegisterWithItsVariables)
{
    CardTabFixture empty;
    int previews = 0;
    // The previewer is a global hook. It counts previews so the empty case can prove that no
    // report was opened.
    report::SetReportPreviewer([&](report::Report&, const QString&) { ++previews; });
    empty.Click("Button_SpisDK");
    // An empty list shows a message instead of running the report.
    EXPECT_EQ(empty.dialogs.shown, QStringList{QStringLiteral("text 674")});
    EXPECT_EQ(previews, 0);

    AListKlSkid a = Holder(QStringLiteral("Анна"), QStringLiteral("1111"), int(cards::test::Day(1990, 3, 3)));
    a.Skidka = 5;
    a.Avans = 100.5;
    AListKlSkid b = Holder(QStringLiteral("Борис"), QStringLiteral("2222"));
    b.Skidka = 10;
    b.Avans = 20;
    CardTabFixture f({a, b});
    QString name;
    QStringList rows;
    QMap<QString, QString> vars;
    // The hook captures locals by reference, so it is cleared straight after the click. Otherwise
    // it would outlive them.
    report::SetReportPreviewer([&](report::Report& r, const QString&) {
        name = r.name;
        vars = r.variables();
        report::ReportDataSet* set = r.dataSet(QStringLiteral("frxUserDataSet_SpisDK"));
        for (int i = 0; set && i < set->rowCount(); ++i)
            rows << set->value(i, QStringLiteral("FIO")) + u'/' + set->value(i, QStringLiteral("DR")) + u'/'
                    + set->value(i, QStringLiteral("Avans"));
    });
    f.Click("Button_SpisDK");
    report::SetReportPreviewer({});
    EXPECT_TRUE(f.dialogs.shown.isEmpty());
    EXPECT_EQ(name, QStringLiteral("frxReport_SpisDK"));
    // A DR of 03.03.1990 is written day.month.year, a DR of 0 gives an empty field, and the
    // advance always has two decimals.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Анна/03.03.1990/100.50"), QStringLiteral("Борис//20.00")}));
    // Sum_Skidka is the mean of the discounts 5 and 10, giving 7.50. Sum_Avans is the sum of 100.5
    // and 20, giving 120.50.
    EXPECT_EQ(vars.value(QStringLiteral("Sum_Skidka")), QStringLiteral("7.50"));
    EXPECT_EQ(vars.value(QStringLiteral("Sum_Avans")), QStringLiteral("120.50"));
    EXPECT_TRUE(vars.contains(QStringLiteral("DatZ")));
}

TEST(CardTab, ButtonsFollowTheCardOptions)
{
    CardTabFixture f;
    const char* holderButtons[] = {"Button_AddKlientDK", "Button_RedKlientDK", "Button_UdalKlientDK", "Button_PoiskDK",
                                   "Button_SpisDK",      "Button_FotoKientDK", "Button_TestEmailDK"};
    const char* tableButtons[]
        = {"Button_AddNarSkidDK", "Button_RedNarSkidDK", "Button_UdalNarSkidDK", "Button_SbrosNarDK"};
    // The helper first processes events, so enabling done in response to the option signals has
    // taken effect. The holder buttons and the list follow cards alone; the threshold buttons also
    // need the progressive choice.
    auto check = [&](bool cards, bool progressive, const char* when) {
        QApplication::processEvents();
        for (const char* n : holderButtons)
            EXPECT_EQ(f.C<QPushButton>(n)->isEnabled(), cards) << n << " " << when;
        for (const char* n : tableButtons)
            EXPECT_EQ(f.C<QPushButton>(n)->isEnabled(), cards && progressive) << n << " " << when;
        EXPECT_EQ(f.C<QTreeView>("ListView_DK")->isEnabled(), cards) << when;
    };
    check(true, false, "cards on, fixed");
    // RadioBox_SkidDK2 is the choice that enables the threshold buttons.
    f.C<QRadioButton>("RadioBox_SkidDK2")->setChecked(true);
    check(true, true, "progressive");
    // Any other option makes the pages run their enabling again.
    f.C<QCheckBox>("CheckBox_PokDanDK")->toggle();
    check(true, true, "another option toggled");
    f.C<QCheckBox>("CheckBox_IspDK")->setChecked(false);
    check(false, true, "cards off");
    // After refilling, cards are on and the scheme is fixed again. The toggles made on the widgets
    // therefore never reached the settings record.
    f.pages->FillSettingsPage();
    f.tab->Refresh();
    check(true, false, "filled again from the record");
}

TEST(CardTab, ThresholdTableAndReset)
{
    CardTabFixture f({Holder(QStringLiteral("Анна"), QStringLiteral("1111"))});
    // The counters are set to non-zero values directly in the record, so the reset at the end has
    // something to clear.
    f.station.Settings.CardHolderList[0].Skidka = 9;
    f.station.Settings.CardHolderList[0].Summa = 1234;
    f.C<QRadioButton>("RadioBox_SkidDK2")->setChecked(true);
    QApplication::processEvents();
    auto* table = f.C<QTreeWidget>("ListView_DKS");
    auto add = [&](const char* sum, int percent) {
        f.Type("Calc_SkidNarDK1", QString::fromLatin1(sum));
        f.C<QSpinBox>("SpinEdit_SkidNarDK2")->setValue(percent);
        f.Click("Button_AddNarSkidDK");
    };
    add("5000", 10);
    // 1000.7 is shown as 1000.00, not 1001.00, because the fraction is dropped. Its row still goes
    // before 5000.
    add("1000.7", 5);
    ASSERT_EQ(table->topLevelItemCount(), 2);
    EXPECT_EQ(table->topLevelItem(0)->text(0), QStringLiteral("1000.00")) << "sorted by sum, the whole part";
    EXPECT_EQ(table->currentItem(), table->topLevelItem(0)) << "the new row is selected";
    EXPECT_EQ(f.changed, 2);
    f.C<QPushButton>("Button_AddNarSkidDK")->setFocus();
    // A second threshold at 5000 is refused with one message. Focus moves to the sum field and the
    // table keeps its two rows.
    add("5000", 3);
    EXPECT_EQ(f.dialogs.shown, QStringList{QStringLiteral("text 464")});
    EXPECT_EQ(f.Focused(), QStringLiteral("Calc_SkidNarDK1"));
    EXPECT_EQ(table->topLevelItemCount(), 2);

    // A row click fills the fields; edit changes the row in place.
    table->setCurrentItem(table->topLevelItem(1));
    EXPECT_EQ(f.C<QLineEdit>("Calc_SkidNarDK1")->text(), QStringLiteral("5000.00"));
    EXPECT_EQ(f.C<QSpinBox>("SpinEdit_SkidNarDK2")->value(), 10);
    f.C<QSpinBox>("SpinEdit_SkidNarDK2")->setValue(12);
    f.Click("Button_RedNarSkidDK");
    EXPECT_EQ(f.station.Settings.NarSkidList[1].Skidka, 12);
    EXPECT_EQ(table->topLevelItem(1)->text(1), QStringLiteral("12"));

    table->setCurrentItem(table->topLevelItem(0));
    f.Click("Button_UdalNarSkidDK");
    EXPECT_EQ(f.dialogs.asked.last(), QStringLiteral("text 465 1000.00 text 466 5% text 460"));
    EXPECT_EQ(table->topLevelItemCount(), 1);
    // The changed count is now four: two adds, one edit and one delete. The refused add did not
    // count.
    EXPECT_EQ(f.changed, 4);

    // The manual reset: the question, the counters, the first holder shown.
    const int changedBefore = f.changed;
    // The default fixture answers yes to the reset question, so the counters are cleared.
    f.Click("Button_SbrosNarDK");
    EXPECT_EQ(f.dialogs.asked.last(), QStringLiteral("text 461"));
    EXPECT_EQ(f.station.Settings.CardHolderList[0].Skidka, 0);
    EXPECT_EQ(f.station.Settings.CardHolderList[0].Summa, 0);
    EXPECT_GT(f.station.Settings.LastResetDate, 0);
    EXPECT_EQ(f.tab->SelectedHolder(), 0);
    EXPECT_GT(f.changed, changedBefore);
}

TEST(CardTab, ReaderOnTheTabFillsTheCardCodeField)
{
    CardTabFixture f;
    f.station.Settings.Check_IspRFID = 1;
    // The test reader is loaded here only to reach its setter. The tab loads the same file, so a
    // card set through setNext is the one the tab's reader returns.
    QLibrary lib(QStringLiteral(KIRVO_TESTREADER));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto setNext = reinterpret_cast<void (*)(const char16_t*)>(lib.resolve("TestReader_SetNextCard"));
    ASSERT_NE(setNext, nullptr);
    f.tab->LoadReader(QStringLiteral(KIRVO_TESTREADER));
    ASSERT_TRUE(f.tab->Reader().ready());
    QLineEdit hidden;
    hidden.setText(QStringLiteral("left over"));
    const char16_t card[7] = {0x00, 0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5};

    // Before the fourth tick and away from the tab nothing is read.
    setNext(card);
    // Tick 3 is too early, and tick 4 with the tab not current is also refused. Both leave the
    // card queued for the next read.
    EXPECT_FALSE(f.tab->PollReader(3, true, &hidden));
    EXPECT_FALSE(f.tab->PollReader(4, false, &hidden));
    EXPECT_EQ(f.C<QLineEdit>("Edit_KodKientDK")->text(), QString());
    // The card: "0004A1B2C3D4E5" becomes the digits 0 0 0 4 0 1 1 2 2 3 3 4 4 5.
    EXPECT_TRUE(f.tab->PollReader(4, true, &hidden));
    EXPECT_EQ(f.C<QLineEdit>("Edit_KodKientDK")->text(), QStringLiteral("00040112233445"));
    // The hidden field held "left over" before the read and must be empty afterwards.
    EXPECT_EQ(hidden.text(), QString()) << "the hidden field is emptied again";
    // No card: the hidden field is emptied, the code stays.
    hidden.setText(QStringLiteral("x"));
    EXPECT_FALSE(f.tab->PollReader(5, true, &hidden));
    EXPECT_EQ(hidden.text(), QString());
    EXPECT_EQ(f.C<QLineEdit>("Edit_KodKientDK")->text(), QStringLiteral("00040112233445"));
    // RFID off: the reader is not called at all.
    f.station.Settings.Check_IspRFID = 0;
    setNext(card);
    // With RFID off, the reader is not called, so the card set just before stays queued. It is
    // read as soon as RFID is on again.
    EXPECT_FALSE(f.tab->PollReader(6, true, &hidden));
    f.station.Settings.Check_IspRFID = 1;
    EXPECT_TRUE(f.tab->PollReader(7, true, &hidden)) << "the card waited";
    f.tab->UnloadReader();
}

// Not a timed assertion: how long the list takes with 50 000 holders, for
// the figures of the report. Run it and read the printed lines.
TEST(CardTabMeasure, FiftyThousandHoldersScrollSortAndSearch)
{
    QList<AListKlSkid> holders;
    holders.reserve(50000);
    for (int i = 0; i < 50000; ++i) {
        // 7919 shares no factor with 50000, so n takes each value from 0 to 49999 exactly once, in
        // a scrambled order. For example, i = 1 gives 7919 and i = 7 gives 55433 mod 50000 = 5433.
        // The product is computed in 64 bits.
        const int n = int((i * 7919LL) % 50000);
        AListKlSkid k = Holder(QStringLiteral("Посетитель %1 Иванович").arg(n), QString::number(100000 + n));
        k.Tel = QStringLiteral("+7 900 %1").arg(1000000 + n);
        k.Adres = QStringLiteral("ул. Садовая, д. %1").arg(n % 200);
        // The day stays between 1 and 28, so every one of the twelve months gives a valid date.
        k.DR = int(cards::test::Day(1950 + n % 50, 1 + n % 12, 1 + n % 28));
        k.Avans = n % 1000;
        holders.append(k);
    }
    QElapsedTimer t;
    t.start();
    CardTabFixture f(holders);
    // This figure covers building the pages and the tab and filling the list with all 50 000 rows.
    const qint64 open = t.restart();
    QTreeView* list = f.tab->List();
    f.Select(25000);
    QApplication::processEvents();
    // The restart throws away the time taken by the row click and the event processing before the
    // scroll timing.
    t.restart();
    for (int i = 0; i < 20; ++i) {
        // The scroll bar is moved to twenty positions, from 0 up to 19/20 of the maximum. Each
        // step is followed by a synchronous repaint, so the drawing time is included.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() * i / 20);
        list->viewport()->repaint();
    }
    const qint64 scroll = t.restart();
    emit list->header()->sectionClicked(2);
    const qint64 sortName = t.restart();
    emit list->header()->sectionClicked(4);
    const qint64 sortBirthday = t.restart();
    // n stays below 50000, so only holder 49999 contains "Посетитель 49999". The trailing blank in
    // the answer does not change the match.
    f.tab->askSearchText = [](const QString&) -> std::optional<QString> { return QStringLiteral("Посетитель 49999 "); };
    f.Click("Button_PoiskDK");
    const qint64 search = t.restart();
    EXPECT_EQ(f.station.Settings.CardHolderList[f.tab->SelectedHolder()].FIO,
              QStringLiteral("Посетитель 49999 Иванович"));
    printf("[ measure  ] 50000 holders: tab filled %lld ms, 20 scroll repaints %lld ms, sort by name %lld ms, "
           "sort by birthday %lld ms, one search step %lld ms\n",
           open, scroll, sortName, sortBirthday, search);
}

TEST(CardTab, Screenshots)
{
    // The tab with a few holders, for people to look at: the pages' own
    // Russian captions, and the numbered test texts.
    for (const bool russian : {true, false}) {
        AListKlSkid a
            = Holder(QStringLiteral("Анна Смирнова"), QStringLiteral("12345678"), int(cards::test::Day(1990, 3, 3)));
        a.Skidka = 7;
        a.Avans = 250.5;
        CardTabFixture f({a, Holder(QStringLiteral("Борис"), QStringLiteral("2222"))});
        if (russian)
            SetCurrentTextTable({});
        // Refresh runs after the text table is switched, so the tab is drawn again under the table
        // now in force. Row 0 is then selected so its fields are filled in the picture.
        f.tab->Refresh();
        f.Select(0);
        QApplication::processEvents();
        // SaveScreenshot is expected to return a non-empty result for each saved picture.
        EXPECT_FALSE(
            test::SaveScreenshot(*f.tabs, russian ? QStringLiteral("card_tab_ru") : QStringLiteral("card_tab_texts"))
                .isEmpty());
    }
}
