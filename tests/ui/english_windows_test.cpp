// The English interface from end to end: the main window in each mode and
// every window and dialog the program opens, each searched for a Russian
// letter in anything it shows (captions, hints, titles, list headers and
// cells, items of lists and bars). The station's own data here are Latin,
// so every Russian letter found is a text the table did not give.
#include "app/gameslist.h"
#include "cashdesk/dayclosing.h"
#include "cashdesk/periods.h"
#include "i18n/texts.h"
#include "kiosk/payment.h"
#include "recorder/options.h"
#include "records/datetime.h"
#include "records/games.h"
#include "records/settings.h"
#include "report/reporttemplate.h"
#include "ui/access/actionmenu.h"
#include "ui/camera/recorderoptionsdialog.h"
#include "ui/cards/carddialog.h"
#include "ui/cards/pictureviewer.h"
#include "ui/cashdesk/cashdeskpage.h"
#include "ui/cashdesk/closingdialog.h"
#include "ui/gamewindow/enlargedpreview.h"
#include "ui/input/numericpaddialog.h"
#include "ui/input/pads.h"
#include "ui/input/passwordpaddialog.h"
#include "ui/input/screenkeyboard.h"
#include "ui/payment/paymentmethoddialog.h"
#include "ui/payment/pricechoicedialog.h"
#include "ui/report/reportdesigner.h"
#include "ui/report/reportpreview.h"
#include "ui/reports/perioddialog.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>

using namespace kirvo;
using namespace kirvo::ui;

namespace {

bool HasRussian(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// Every text a window shows (and the ones its hidden parts would show),
// with where it was found.
class RussianFinder {
public:
    // Widgets whose texts are data, not words of the program (the keys of
    // the on-screen keyboard's Russian layout).
    std::function<bool(QWidget*)> isData;
    QStringList found;

    void Scan(QWidget* root, const QString& where)
    {
        QList<QWidget*> all{root};
        all += root->findChildren<QWidget*>();
        for (QWidget* w : all) {
            if ((isData && isData(w)) || InFileList(w) || InLanguageChoice(w) || IsTemplateText(w))
                continue;
            const QString at = where + QStringLiteral(" / ") + w->objectName() + QStringLiteral(" (")
                + QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(")");
            if (w->isWindow())
                Check(at, QStringLiteral("title"), w->windowTitle());
            Check(at, QStringLiteral("hint"), w->toolTip());
            if (auto* l = qobject_cast<QLabel*>(w))
                Check(at, QStringLiteral("text"), l->text());
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                Check(at, QStringLiteral("text"), b->text());
            if (auto* g = qobject_cast<QGroupBox*>(w))
                Check(at, QStringLiteral("title"), g->title());
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                Check(at, QStringLiteral("text"), e->text());
                Check(at, QStringLiteral("placeholder"), e->placeholderText());
            }
            if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i)
                    Check(at, QStringLiteral("item %1").arg(i), c->itemText(i));
            if (auto* t = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < t->count(); ++i)
                    Check(at, QStringLiteral("tab %1").arg(i), t->tabText(i));
            if (auto* t = qobject_cast<QTextEdit*>(w))
                Check(at, QStringLiteral("text"), t->toPlainText());
            if (auto* t = qobject_cast<QPlainTextEdit*>(w))
                Check(at, QStringLiteral("text"), t->toPlainText());
            if (auto* p = qobject_cast<QProgressBar*>(w))
                Check(at, QStringLiteral("text"), p->text());
            if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
                const QAbstractItemModel* m = v->model();
                for (int c = 0; c < m->columnCount(); ++c)
                    Check(at, QStringLiteral("column %1").arg(c), m->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < m->rowCount(); ++r)
                    for (int c = 0; c < m->columnCount(); ++c)
                        Check(at, QStringLiteral("cell %1,%2").arg(r).arg(c), m->index(r, c).data().toString());
            }
            for (QAction* a : w->actions()) {
                Check(at, QStringLiteral("item ") + a->objectName(), a->text());
                Check(at, QStringLiteral("item hint ") + a->objectName(), a->toolTip());
                if (QMenu* m = a->menu())
                    for (QAction* s : m->actions())
                        Check(at, QStringLiteral("menu item"), s->text());
            }
        }
    }

private:
    // The language choice names each language in its own words (and its
    // label says "Language" in Russian too), so that a station left in a
    // language its operator cannot read can be switched back.
    static bool InLanguageChoice(QWidget* w)
    {
        for (QWidget* p = w; p; p = p->parentWidget())
            if (p->objectName() == QLatin1String("OfficeComboBox_lang")
                || p->objectName() == QLatin1String("LabelS_lang"))
                return true;
        return false;
    }

    // The report template a designer edits is the owner's document.
    static bool IsTemplateText(QWidget* w) { return w->objectName() == QLatin1String("TemplateText"); }

    // The folders and files a file dialog lists are the machine's; its
    // title and its filters are the program's.
    static bool InFileList(QWidget* w)
    {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QFileDialog*>(p))
                return w->objectName() != QLatin1String("fileTypeCombo");
        return false;
    }

    void Check(const QString& at, const QString& what, const QString& text)
    {
        if (HasRussian(text)) {
            const QString line = at + QStringLiteral(" ") + what + QStringLiteral(": \"") + text + QLatin1Char('"');
            if (!found.contains(line))
                found << line;
        }
    }
};

// Runs `open`; every top-level window that shows meanwhile (modal ones and
// the ones they open in turn) is searched and then closed.
void OpenAndSweep(RussianFinder& finder, const QString& what, const std::function<void()>& open)
{
    QList<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before << w;
    auto sweep = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || before.contains(w) || w->property("kirvoSwept").toBool())
                continue;
            w->setProperty("kirvoSwept", true);
            finder.Scan(w, what);
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    };
    QTimer t;
    t.setInterval(15);
    QObject::connect(&t, &QTimer::timeout, sweep);
    t.start();
    open();
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(15);
        sweep();
    }
}

// Shows `w` as the program does, searches it and closes it.
void ShowAndScan(RussianFinder& finder, QWidget& w, const QString& what)
{
    w.show();
    QTest::qWait(20);
    finder.Scan(&w, what);
    w.close();
}

records::AListIgri LatinGame()
{
    records::AListIgri g;
    g.Ispolz = true;
    g.Name = QStringLiteral("Racing VR");
    g.VremIgr = 300;
    g.CenaVrem = 150;
    g.CenaIgri = 200;
    return g;
}

} // namespace

TEST(EnglishInterface, NoWindowOrDialogShowsARussianWord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetSoundPlayer([](SystemSound) {});
    ResetTextState();

    // An English station with Latin data of its own.
    records::Settings s;
    s.LanguageIndex = 1;
    s.Edit_Name_Firm = QStringLiteral("Club Mirage");
    s.Edit_Name_Zavd = QStringLiteral("Hall 1");
    s.Check_IspFonMuzk = 0;
    s.CheckBox_IsPanelUprvl = 1;
    // The receipt's signature lines and closing words are the owner's.
    s.Edit31 = QStringLiteral("Director");
    s.Edit32 = QStringLiteral("J. Smith");
    s.Edit33 = QStringLiteral("Administrator");
    s.Edit34 = QStringLiteral("P. Jones");
    s.Edit35 = QStringLiteral("Accountant");
    s.Edit36 = QStringLiteral("S. Brown");
    s.Edit_PoslNadp = QStringLiteral("Come again");
    {
        records::AListAdm a;
        a.ID = 1;
        a.Naim = QStringLiteral("Operator One");
        a.Parol = QStringLiteral("1000");
        s.StaffList.append(a);
        records::AListKlSkid k;
        k.ID = 1;
        k.FIO = QStringLiteral("Guest One");
        k.Kod = QStringLiteral("100001");
        k.Skidka = 10;
        s.CardHolderList.append(k);
    }
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    ASSERT_TRUE(records::SaveSettings(s, env, false, false));
    records::GameCatalogue games;
    games.append(LatinGame());
    ASSERT_NE(records::SaveGameCatalogue(dir.path(), games, nullptr), records::GameSaveResult::Failed);

    RussianFinder finder;
    MainWindow w;
    w.openDocument = [](const QString&) { return true; };
    StartOptions o;
    o.dataFolder = dir.path();
    o.yazikPath = dir.filePath(QStringLiteral("none"));
    o.interactive = false;
    ASSERT_TRUE(w.Start(o));
    w.resize(1200, 748);
    w.show();
    QTest::qWait(50);
    ASSERT_EQ(GetTextN(0), LanguageName(1));

    // The main window in each mode, all its pages and tabs.
    finder.Scan(&w, QStringLiteral("welcome page"));
    w.EnterGameWindow();
    if (w.IsFullScreenForm())
        w.LeaveFullScreen();
    finder.Scan(&w, QStringLiteral("game window"));
    ASSERT_TRUE(w.EnterCashDesk());
    finder.Scan(&w, QStringLiteral("cash desk"));
    ASSERT_TRUE(w.EnterSettings());
    for (int i = 0; i < w.SettingsTabs()->count(); ++i) {
        w.SettingsTabs()->setCurrentIndex(i);
        QTest::qWait(10);
        finder.Scan(&w, QStringLiteral("settings tab %1").arg(i));
    }

    // What the cash desk's buttons and report links open.
    ASSERT_TRUE(w.EnterCashDesk());
    for (QToolBar* bar : w.Page(kPageCashDesk)->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && a->isEnabled())
                OpenAndSweep(finder, QStringLiteral("cash desk ") + a->objectName(), [a] { a->trigger(); });
    for (QPushButton* b : w.Page(kPageCashDesk)->findChildren<QPushButton*>())
        if (b->isEnabled())
            OpenAndSweep(finder, QStringLiteral("cash desk ") + b->objectName(), [b] { b->click(); });

    // What the buttons of the settings tabs open (file and folder choices,
    // designers, printers, drivers, lists, questions), except those that
    // reach outside the station: a game start, mail, the database server,
    // the camera.
    ASSERT_TRUE(w.EnterSettings());
    const QStringList outside{QStringLiteral("Button_ZapIgru"),  QStringLiteral("Button_TestEmailDK"),
                              QStringLiteral("Button_ProvSoed"), QStringLiteral("Button_FotoSKam"),
                              QStringLiteral("Button_ClearBD"),  QStringLiteral("Button_DB_Smen")};
    for (int i = 0; i < w.SettingsTabs()->count(); ++i) {
        w.SettingsTabs()->setCurrentIndex(i);
        QList<QPointer<QPushButton>> buttons;
        for (QPushButton* b : w.SettingsTabs()->widget(i)->findChildren<QPushButton*>())
            buttons << b;
        for (const QPointer<QPushButton>& b : buttons) {
            if (!b || !b->isEnabled() || outside.contains(b->objectName()))
                continue;
            OpenAndSweep(finder, QStringLiteral("settings tab %1 ").arg(i) + b->objectName(), [b] {
                if (b)
                    b->click();
            });
        }
    }
    OpenAndSweep(finder, QStringLiteral("skin choice"), [&] { w.ChooseSkin(); });
    OpenAndSweep(finder, QStringLiteral("notice"), [&] { w.dialogs().ShowMsg(GetTextN(21)); });
    OpenAndSweep(finder, QStringLiteral("question"), [&] { w.dialogs().AskYesNo(GetTextN(497)); });

    // The dialogs of the game window and the cash desk.
    records::Settings& st = w.station().Settings;
    {
        ActionMenuDialog d(&w, st, w.dialogs());
        ShowAndScan(finder, d, QStringLiteral("action menu"));
    }
    {
        PriceChoiceDialog d(LatinGame(), &w);
        ShowAndScan(finder, d, QStringLiteral("price choice"));
    }
    {
        kiosk::PaymentMethodForm form(450);
        PaymentMethodDialog d(form, st, &w);
        ShowAndScan(finder, d, QStringLiteral("payment method"));
    }
    {
        records::AListOplIIgri order;
        CardEntryDialog d(st, 1, order, w.dialogs(), CardDialogEnv{}, &w);
        ShowAndScan(finder, d, QStringLiteral("card entry"));
    }
    {
        cashdesk::ClosingForm form(w.cashDeskPage()->desk(), int32_t(ToDayNumber(QDateTime::currentDateTime())));
        ClosingDialog d(&w, form, st, w.dialogs());
        ShowAndScan(finder, d, QStringLiteral("closing"));
    }
    for (cashdesk::PeriodDialogMode mode :
         {cashdesk::PeriodDialogMode::Grouping, cashdesk::PeriodDialogMode::Plain, cashdesk::PeriodDialogMode::Log}) {
        const cashdesk::ReportPeriod period = cashdesk::InitialReportPeriod(45000.5);
        const cashdesk::PeriodDialogMemory memory;
        cashdesk::PeriodDialog logic(mode, period, memory);
        PeriodDialogWindow d(&w, logic, st, w.dialogs());
        ShowAndScan(finder, d, QStringLiteral("period %1").arg(int(mode)));
    }
    {
        NumericPadDialog d(&w, input::PadMode::Payment, 100, st);
        ShowAndScan(finder, d, QStringLiteral("numeric pad"));
    }
    {
        PasswordPadDialog d(&w, QString(), st);
        ShowAndScan(finder, d, QStringLiteral("password pad"));
    }
    {
        ScreenKeyboardDialog d(&w, QString(), st, 1049);
        // The keys of the Russian layout are what they type, not words.
        finder.isData = [&d](QWidget* k) {
            auto* b = qobject_cast<QAbstractButton*>(k);
            return b && k->window() == &d && b->text().size() == 1;
        };
        ShowAndScan(finder, d, QStringLiteral("screen keyboard"));
        finder.isData = {};
    }
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        PictureViewer d(picture, QStringLiteral("Guest One"), QSize(400, 300), &w);
        ShowAndScan(finder, d, QStringLiteral("picture viewer"));
    }
    {
        EnlargedPreview d(w.station(), LatinGame(), &w);
        ShowAndScan(finder, d, QStringLiteral("enlarged preview"));
    }
    {
        RecorderOptionsDialog d(
            records::RecorderOptions{},
            {{QStringLiteral("mpeg4"), QStringLiteral("MPEG-4 part 2"), recorder::QualityKind::QScale, true}},
            {{QStringLiteral("alsa"), QStringLiteral("default"), QStringLiteral("Default ALSA")}}, &w);
        ShowAndScan(finder, d, QStringLiteral("recorder options"));
    }

    // The report windows: the preview of a report and the designer.
    {
        report::Report r;
        app::GamesListDataSet data(w.station().Games);
        app::PrepareGamesListReport(r, data, st, 45000);
        ReportPreview d(r, &w);
        ShowAndScan(finder, d, QStringLiteral("report preview"));
        ReportPreview failed(r, &w, QStringLiteral("the queue is not accepting jobs"));
        ShowAndScan(finder, failed, QStringLiteral("report preview after a failed print"));
    }
    {
        report::Report receipt;
        ASSERT_TRUE(report::LoadBuiltInReport("frxReport_Chek", receipt));
        ReportDesigner d(receipt, QString(), dir.path(), QStringLiteral("frxReport_Chek"), &w);
        ShowAndScan(finder, d, QStringLiteral("receipt designer"));
        report::Report closing;
        ASSERT_TRUE(report::LoadBuiltInReport("frxReport_ZakitKassi", closing));
        ReportDesigner z(closing, QString(), dir.path(), QStringLiteral("frxReport_ZakitKassi"), &w);
        ShowAndScan(finder, z, QStringLiteral("closing designer"));
    }

    EXPECT_TRUE(finder.found.isEmpty()) << finder.found.size() << " Russian texts in the English interface:\n"
                                        << finder.found.join(QLatin1Char('\n')).toStdString();
    w.close();
    SetSoundPlayer({});
    ResetTextState();
}
