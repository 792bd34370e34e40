// How the shell's windows look and fit: the badges of a game tile beside its
// captions, switched-off fields that look switched off, the password pad's
// display with long passwords, the manual without a desktop program for it,
// and the settings pages at the smallest window size.
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/settings.h"
#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/gamewindow/videopanel.h"
#include "ui/input/passwordpaddialog.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;

namespace {

// Climbs two folders up from KIRVO_TEST_DATA, appends the relative path, and lets cleanPath remove
// the "..". With tests/data as the data folder, "docs/Kirvo_help17.html" becomes
// docs/Kirvo_help17.html at the root of the source tree.
QString SourceFile(const char* relative)
{
    // KIRVO_TEST_DATA is tests/data of the source tree.
    return QDir::cleanPath(QStringLiteral(KIRVO_TEST_DATA "/../../") + QLatin1String(relative));
}

// A started main window on its own data folder, without dialogs or sounds.
class ShellLayout : public ::testing::Test {
protected:
    // Clears the text table first, so one test's language cannot leak into the next. Every message
    // box is answered Ok without being shown and its text is kept in boxes. Sounds are swallowed.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetTextState();
        SetMessageBoxRunner([this](QMessageBox& box) {
            boxes << box.text();
            return int(QMessageBox::Ok);
        });
        SetSoundPlayer([](SystemSound) {});
    }
    // The window is destroyed first, while the recording runners are still installed, so whatever
    // it shows or plays while closing is still caught. Only then are the runners emptied and the
    // text table reset.
    void TearDown() override
    {
        window.reset();
        SetMessageBoxRunner({});
        SetSoundPlayer({});
        ResetTextState();
    }
    // Writes stored as the folder's settings file before the window exists, so a test changes
    // stored first and then calls Start. The start-language path names a file in the temporary
    // folder that this fixture never creates, and interactive is off.
    void Start()
    {
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        ASSERT_TRUE(records::SaveSettings(stored, env, false, false));
        window = std::make_unique<MainWindow>();
        StartOptions o;
        o.dataFolder = dir.path();
        o.yazikPath = dir.filePath(QStringLiteral("none"));
        o.interactive = false;
        ASSERT_TRUE(window->Start(o));
    }
    // Looks a child up by object name anywhere below the window. The result is null when no child
    // of that name and type exists, which the tests check with ASSERT before use.
    template <class T> T* Find(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    records::Settings stored;
    // Owned here so TearDown, and the tests that start several windows, can destroy it with reset.
    std::unique_ptr<MainWindow> window;
    QStringList boxes;
};

// The colour of a field's background: a point inside its frame, right of
// any text.
QColor FieldBackground(QWidget* w)
{
    // Samples one pixel 8 px left of the right edge, half way down: a 200 × 30 field gives the
    // pixel at (192, 15).
    const QImage img = w->grab().toImage();
    return img.pixelColor(img.width() - 8, img.height() / 2);
}

} // namespace

// Builds a tile inside a plain host and fills its captions with long texts so the caption labels
// take room. It then turns both badges on and checks where the layout put them.
TEST(ShellBadges, BadgesLeaveTheCaptionsFree)
{
    records::Settings s;
    s.Spin_HeVDvt = 40;
    s.Spin_HeVDnt = 30;
    QTemporaryDir data;
    QWidget host;
    host.resize(400, 320);
    // The host owns the tile through the parent pointer, so the tile is deleted with host at the
    // end of the test.
    auto* tile = new GameTile(0, false, &host);
    tile->SetLook(s);
    tile->setGeometry(0, 0, 340, 280);
    records::AListIgri g;
    g.Name = QStringLiteral("Очень длинное название игры для проверки");
    g.Prim = QStringLiteral("VR, 2 игрока, шлем и контроллеры");
    g.CenaVrem = 150;
    g.VremIgr = 300;
    tile->SetCaptions(g);
    tile->SetBadges(true, NewBadgePicture(data.path()), true, HitBadgePicture(data.path()));
    host.show();
    // Lets the show and layout events run, so the geometries read below are the laid-out ones.
    QApplication::processEvents();

    ASSERT_TRUE(tile->newBadge()->isVisible());
    ASSERT_TRUE(tile->hitBadge()->isVisible());
    const QRect newRect = tile->newBadge()->geometry();
    const QRect hitRect = tile->hitBadge()->geometry();
    // Left and right corners, over the video, never over a caption.
    EXPECT_EQ(newRect.left(), 0);
    // QRect::right is left + width − 1, so in the 340 px tile the hit badge must end at 339.
    EXPECT_EQ(hitRect.right(), tile->width() - 1);
    for (QLabel* caption : {tile->upper(), tile->lower()}) {
        EXPECT_FALSE(newRect.intersects(caption->geometry())) << caption->objectName().toStdString();
        EXPECT_FALSE(hitRect.intersects(caption->geometry())) << caption->objectName().toStdString();
    }
    EXPECT_TRUE(tile->video()->geometry().contains(newRect));
    EXPECT_TRUE(tile->video()->geometry().contains(hitRect));

    // Resizing the tile keeps them there.
    tile->setGeometry(0, 0, 300, 240);
    QApplication::processEvents();
    EXPECT_EQ(tile->hitBadge()->geometry().right(), 299);
    EXPECT_FALSE(tile->hitBadge()->geometry().intersects(tile->upper()->geometry()));
}

// Stores two password fields and a spin box in known on/off states and opens the settings tab that
// holds them. Under every skin it then checks that off and on fields differ, both in the drawn
// background and in the palette.
TEST_F(ShellLayout, SwitchedOffFieldsLookSwitchedOff)
{
    stored.CheckBox_ParolZ = 0;      // PasEdit_ParolZ off
    stored.CheckBox_ParolZapIgr = 1; // Password_ParolZapIgr on
    stored.Password_ParolZapIgr = QStringLiteral("1");
    stored.Panel_IspDanAdm = 0; // SpinEdit_AutVihRPI off
    Start();
    window->resize(1200, 748);
    window->show();
    ASSERT_TRUE(window->EnterSettings());
    window->SettingsTabs()->setCurrentWidget(Find<QWidget>("TabSheet_NAdm"));
    QApplication::processEvents();
    auto* off = Find<QLineEdit>("PasEdit_ParolZ");
    auto* on = Find<QLineEdit>("Password_ParolZapIgr");
    auto* spinOff = Find<QAbstractSpinBox>("SpinEdit_AutVihRPI");
    ASSERT_TRUE(off && on && spinOff);
    ASSERT_FALSE(off->isEnabled());
    ASSERT_TRUE(on->isEnabled());
    ASSERT_FALSE(spinOff->isEnabled());
    // Emptied so the sampled pixel is background only, whatever the skin draws as text.
    off->clear();
    on->clear();
    // ApplySkin is called for each index from 0 to kSkinCount − 1, and events run before each
    // grab, so the comparison sees that skin's own drawing.
    for (int skin = 0; skin < kSkinCount; ++skin) {
        window->ApplySkin(skin);
        QApplication::processEvents();
        EXPECT_NE(FieldBackground(on), FieldBackground(off))
            << "skin " << skin << ": a switched-off password field looks like one that takes input";
        for (QWidget* w : {static_cast<QWidget*>(off), static_cast<QWidget*>(spinOff)}) {
            const QPalette p = w->palette();
            EXPECT_NE(p.color(QPalette::Disabled, QPalette::Base), p.color(QPalette::Active, QPalette::Base))
                << "skin " << skin << " " << w->objectName().toStdString();
            EXPECT_NE(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Active, QPalette::Text))
                << "skin " << skin << " " << w->objectName().toStdString();
        }
    }
}

TEST(ShellPads, LongPasswordsFitThePasswordPadsDisplay)
{
    SetSoundPlayer([](SystemSound) {});
    records::Settings s;
    s.IspolZvuk = 0;
    // The master code (13 digits) and the longest password (20).
    for (int digits : {3, 13, 20}) {
        // A fresh pad each round, so the display starts empty and ends with exactly digits
        // characters.
        PasswordPadDialog pad(nullptr, QString(), s);
        pad.show();
        QApplication::processEvents();
        for (int i = 0; i < digits; ++i)
            QTest::keyClick(&pad, Qt::Key(Qt::Key_0 + (i * 7 + 4) % 10));
        QApplication::processEvents();
        QLineEdit* d = pad.Display();
        ASSERT_EQ(d->text().size(), digits);
        // The room for text is the contents width less both text margins and 4 px of slack; the
        // drawn width of the text must stay within it.
        const int room = d->contentsRect().width() - d->textMargins().left() - d->textMargins().right() - 4;
        EXPECT_LE(d->fontMetrics().horizontalAdvance(d->text()), room) << digits << " digits do not fit";
        if (digits == 3)
            EXPECT_EQ(d->font().pixelSize(), 40) << "a short password keeps the display's own font";
        EXPECT_EQ(pad.pad().display().size(), digits);
    }
    SetSoundPlayer({});
}

// Copies the manual from the source tree into the data folder and makes the desktop hook refuse
// it, so the window must show the manual itself. It then checks a hook that accepts, and a missing
// file.
TEST_F(ShellLayout, ManualInAWindowWhenNoProgramTakesIt)
{
    ASSERT_TRUE(QFile::copy(SourceFile("docs/Kirvo_help17.html"), dir.filePath(QStringLiteral("Kirvo_help17.html"))));
    Start();
    window->show();
    boxes.clear();
    QStringList handed;
    // Records each path handed to the desktop.
    window->openDocument = [&handed](const QString& path) {
        handed << path;
        return false; // a bare kiosk session: nothing opens HTML
    };
    window->OpenHelp();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(QFileInfo(handed[0]).fileName(), QStringLiteral("Kirvo_help17.html"));
    auto* help = window->findChild<QDialog*>(QStringLiteral("HelpWindow"));
    ASSERT_NE(help, nullptr) << "the help button did nothing";
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Kirvo 2.17 — инструкция"));
    auto* text = help->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("инструкция оператора")));
    QPointer<QDialog> closed = help;
    help->close();
    // Delivers pending deleteLater calls without running the event loop, so a dialog deleted on
    // close is gone before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()) << "the manual's window stays after closing";

    // With a program for it, the desktop shows it and the window does not.
    window->openDocument = [](const QString&) { return true; };
    window->OpenHelp();
    EXPECT_EQ(window->findChild<QDialog*>(QStringLiteral("HelpWindow")), nullptr);
    // boxes was cleared before the first OpenHelp, so a message box from either call would show up
    // here.
    EXPECT_TRUE(boxes.isEmpty());

    // No manual at all: said, not silent.
    RecordingDialogs dialogs;
    // A missing file with a hook that would accept it: ShowManual still reports Missing and puts
    // one text naming the file through the recording dialogs.
    EXPECT_EQ(ShowManual(window.get(), dir.filePath(QStringLiteral("missing.html")), dialogs,
                         [](const QString&) { return true; }),
              HelpShown::Missing);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].contains(QStringLiteral("missing.html")));
}

// For Russian and then English, starts a window at its minimum size and checks that no visible
// column of the two lists is narrower than its header's size hint.
TEST_F(ShellLayout, ListsOfTheSmallestWindowShowTheirWholeHeaders)
{
    for (uint8_t language : {uint8_t(0), uint8_t(1)}) {
        stored.LanguageIndex = language;
        // Start writes stored with the new language each round; the previous round's window was
        // reset at the end of the loop.
        Start();
        window->resize(1200, 748);
        window->show();
        ASSERT_TRUE(window->EnterSettings());
        // Each tab is made current and events run, so its list is shown and laid out before its
        // header is measured.
        for (const char* tab : {"TabSheet_Igri", "TabSheet_NDK"}) {
            window->SettingsTabs()->setCurrentWidget(Find<QWidget>(tab));
            QApplication::processEvents();
        }
        for (const char* list : {"ListView_Igri", "ListView_DK"}) {
            auto* view = Find<QTreeView>(list);
            ASSERT_NE(view, nullptr) << list;
            QHeaderView* h = view->header();
            for (int i = 0; i < h->count(); ++i) {
                // Hidden or zero-width columns take no part in the check.
                if (h->isSectionHidden(i) || h->sectionSize(i) == 0)
                    continue;
                EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i))
                    << list << " column " << i << " \""
                    << view->model()->headerData(i, Qt::Horizontal).toString().toStdString() << "\" is cut (language "
                    << int(language) << ")";
            }
        }
        window.reset();
    }
}
