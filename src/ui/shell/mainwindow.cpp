#include "ui/shell/mainwindow.h"

#include "ui/shell/controlpanel.h"

#include "app/gameslist.h"
#include "report/reporttemplate.h"

#include "app/settingsapply.h"
#include "cards/resets.h"
#include "i18n/texts.h"
#include "net/mail.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "ui/camera/stationcamera.h"
#include "ui/cards/carddialog.h"
#include "ui/cards/cardtab.h"
#include "ui/cards/hiddencardfield.h"
#include "ui/cashdesk/cashdeskpage.h"
#include "ui/cashdesk/cashdeskwiring.h"
#include "ui/games/gamespage.h"
#include "ui/gamewindow/enlargedpreview.h"
#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/gamewindow/idleadvert.h"
#include "ui/gamewindow/idlemedia.h"
#include "ui/gamewindow/videopanel.h"
#include "ui/input/pads.h"
#include "ui/input/screenkeyboard.h"
#include "ui/payment/paymentdesk.h"
#include "ui/reports/reportlinks.h"
#include "ui/settings/settingspages.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kirvo::ui {

namespace {

// The looks the skin choice offers, by SkinIndex; their names are those of
// the interface language (SkinName).
struct Skin {
    QColor window, base, text, button, highlight;
};
const Skin kSkins[] = {
    {QColor(239, 239, 239), Qt::white, Qt::black, QColor(239, 239, 239), QColor(48, 140, 198)},
    {QColor(45, 45, 48), QColor(30, 30, 30), QColor(230, 230, 230), QColor(60, 60, 64), QColor(0, 122, 204)},
    {QColor(214, 227, 242), Qt::white, Qt::black, QColor(196, 214, 236), QColor(43, 87, 154)},
    {QColor(222, 236, 222), Qt::white, Qt::black, QColor(204, 226, 204), QColor(46, 125, 50)},
    {QColor(88, 92, 98), QColor(64, 66, 70), QColor(240, 240, 240), QColor(104, 108, 116), QColor(255, 152, 0)},
};
static_assert(int(sizeof(kSkins) / sizeof(kSkins[0])) == kSkinCount);

QPalette PaletteOf(const Skin& s)
{
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Base, s.base);
    p.setColor(QPalette::AlternateBase, s.window);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::Button, s.button);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::ToolTipBase, s.base);
    p.setColor(QPalette::ToolTipText, s.text);
    p.setColor(QPalette::Highlight, s.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Switched-off controls look switched off: a field takes the window's
    // colour and every text is dimmed halfway toward its background.
    auto dim = [](const QColor& fg, const QColor& bg) {
        return QColor((fg.red() + bg.red()) / 2, (fg.green() + bg.green()) / 2, (fg.blue() + bg.blue()) / 2);
    };
    p.setColor(QPalette::Disabled, QPalette::Base, s.window);
    p.setColor(QPalette::Disabled, QPalette::Text, dim(s.text, s.window));
    p.setColor(QPalette::Disabled, QPalette::WindowText, dim(s.text, s.window));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dim(s.text, s.button));
    p.setColor(QPalette::Disabled, QPalette::Highlight, dim(s.highlight, s.window));
    return p;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// ---------------------------------------------------------------------------

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , runtime_(station_)
    , dialogs_(this, &station_.Settings)
    , captions_(this)
{
    station_.dialogs = &dialogs_;
    setObjectName(QStringLiteral("TAForm1"));
    // Trouble with the record files (a damaged file read at start, a save
    // that failed) is told to the operator once, when an operator mode
    // opens; never over the visitors' screens.
    connect(this, &MainWindow::workModeChanged, this, [this](int mode) {
        if (mode != app::kModeCashDesk && mode != app::kModeSettings)
            return;
        QTimer::singleShot(0, this, [this] {
            if (WorkMode() != app::kModeCashDesk && WorkMode() != app::kModeSettings)
                return;
            const QStringList notices = station_.Notices.take();
            for (const QString& text : notices)
                dialogs_.ShowMsg(text);
        });
    });
    setWindowTitle(QString::fromLatin1(app::kProgramTitle));
    // No border icons: the program is closed from its own menu.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(1200, 748);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralPanel"));
    auto* cv = new QVBoxLayout(central);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    controlPanel_ = new ControlPanel(central);
    cv->addWidget(controlPanel_);
    splitter_ = new QFrame(central);
    splitter_->setObjectName(QStringLiteral("SplitterExH2"));
    splitter_->setFrameShape(QFrame::HLine);
    splitter_->setFrameShadow(QFrame::Sunken);
    cv->addWidget(splitter_);

    pages_ = new QStackedWidget(central);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    const char* names[] = {"TabSheet_Ad_Of", "TabSheet_Nastr", "TabSheet_Zakr_Kass", "TabSheet_Privestv"};
    for (const char* n : names) {
        auto* page = new QWidget(pages_);
        page->setObjectName(QString::fromLatin1(n));
        pages_->addWidget(page);
    }
    // The settings page: one tab per group of settings, in this order.
    auto* settingsLayout = new QVBoxLayout(Page(kPageSettings));
    settingsTabs_ = new QTabWidget(Page(kPageSettings));
    settingsTabs_->setObjectName(QStringLiteral("PageControl_Nastr"));
    const char* tabs[] = {"TabSheet_NOsn", "TabSheet_NKlient", "TabSheet_NChek", "TabSheet_Igri",
                          "TabSheet_NDK",  "TabSheet_NAdm",    "TabSheet_NBD"};
    const char* captions[]
        = {"Основные", "Игровое окно", "Чек", "Игры", "Дисконтные Карты", "Администратор", "База Данных"};
    for (int i = 0; i < 7; ++i) {
        auto* tab = new QWidget(settingsTabs_);
        tab->setObjectName(QString::fromLatin1(tabs[i]));
        settingsTabs_->addTab(tab, CenterCaption(QString::fromUtf8(captions[i]), 20));
    }
    BuildSettingsLinkBar();
    settingsLayout->addWidget(settingsTabs_);
    // The pages build their controls inside the tabs; the caption pass finds
    // them by name.
    settingsPages_ = new SettingsPages(settingsTabs_, station_, this);
    gamesPage_ = new GamesPage(settingsTabs_->findChild<QWidget*>(QStringLiteral("TabSheet_Igri")), station_);
    cardTab_ = new CardTab(settingsTabs_, station_, dialogs_, this);
    camera_ = new StationCamera(station_, settingsTabs_, settingsPages_, this);
    // A recording that failed while an operator mode is on screen (a test
    // start from the games page) is told at once.
    connect(camera_, &StationCamera::noticeQueued, this, [this] {
        if (WorkMode() != app::kModeCashDesk && WorkMode() != app::kModeSettings)
            return;
        const QStringList notices = station_.Notices.take();
        for (const QString& text : notices)
            dialogs_.ShowMsg(text);
    });
    fillSettingsPage = [this] {
        settingsPages_->FillSettingsPage();
        gamesPage_->FillSettingsPage();
        cardTab_->Refresh();
        if (auto* games = gamesPage_->findChild<QTreeWidget*>(QStringLiteral("ListView_Igri")))
            FitColumnsToCaptions(games->header());
        if (access_)
            access_->AfterFillSettingsPage();
    };
    applySettingsPage = [this] {
        gamesPage_->StoreColumnWidths(station_.Settings);
        return settingsPages_->ApplySettingsPage();
    };
    connect(settingsPages_, &SettingsPages::applied, this, &MainWindow::PutAppliedIntoEffect);
    connect(settingsPages_, &SettingsPages::settingsChanged, this, &MainWindow::SaveChangedSettings);
    connect(cardTab_, &CardTab::changed, this, &MainWindow::SaveChangedSettings);
    connect(settingsPages_, &SettingsPages::endProgramRequested, this, [this] {
        endRequested_ = true;
        QTimer::singleShot(0, this, &QWidget::close);
    });
    cv->addWidget(pages_, 1);
    setCentralWidget(central);

    BuildControlPanel();
    BuildStatusBar();
    BuildWelcomePage();
    BuildGameWindowPage();
    BuildCashDeskPage();
    BuildTimers();
    BuildGameWindowMode();
    // Operator access, the staff list, on-screen input and the lockdown.
    access_ = new WindowAccess(
        this, station_, dialogs_, Timer(QStringLiteral("Timer_AutVihRP")), settingsTabs_,
        [this] { return inputLayout_; }, this, [this](int l) { inputLayout_ = l; });
    access_->Access().resetTitle = [this] { UpdateTitle(); };
    access_->Prompts().SetStaffCard([this] { return AskStaffCard(this, station_); });
    if (access_->Staff())
        connect(access_->Staff(), &StaffPage::changed, this, &MainWindow::SaveChangedSettings);
    // The cash desk page's tool bar and the cash desk's links to the station.
    cashDesk_ = AttachCashDesk(*this, &access_->Prompts());
    reportLinks_ = AttachCashReports(*this);
    hiddenCard_ = new HiddenCardField(this, station_.Settings, [this] {
        return WorkMode() == app::kModeGameWindow || WorkMode() == app::kModeWelcome;
    });
    connect(Timer(QStringLiteral("Timer_ViklPC")), &QTimer::timeout, this, [this] {
        access_->SwitchOffTick(Timer(QStringLiteral("Timer_ViklPC")), [this] { CloseRunningGame(false); });
    });

    // The page control shows no tabs; the welcome page comes first and the
    // first settings page is selected.
    pages_->setCurrentIndex(kPageWelcome);
    settingsTabs_->setCurrentIndex(0);
    setGeometry(40, 40, 900, 708);

    auto* home = new QAction(QStringLiteral("ActionHome"), this);
    home->setObjectName(QStringLiteral("ActionHome"));
    home->setShortcut(QKeySequence(Qt::Key_Home));
    home->setShortcutContext(Qt::WindowShortcut);
    connect(home, &QAction::triggered, this, &MainWindow::HomeKey);
    addAction(home);

    // The hot keys of the game window; active only while registered.
    deleteKey_ = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    deleteKey_->setContext(Qt::ApplicationShortcut);
    deleteKey_->setEnabled(false);
    connect(deleteKey_, &QShortcut::activated, this, &MainWindow::DeleteKey);
    ctrlSpaceKey_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), this);
    ctrlSpaceKey_->setContext(Qt::ApplicationShortcut);
    ctrlSpaceKey_->setEnabled(false);
    connect(ctrlSpaceKey_, &QShortcut::activated, this, &MainWindow::CtrlSpaceKey);

    runtime_.applyControlPanelStyle = [this](const records::Settings&) { ApplyControlPanelStyle(); };
    runtime_.onEndProgram = [this] {
        endRequested_ = true;
        if (firstShown_)
            QTimer::singleShot(0, this, &QWidget::close);
    };
}

void MainWindow::BuildGameWindowMode()
{
    gameMode_ = std::make_unique<GameWindowMode>(station_, Page(kPageGameWindow),
                                                 [this](const QString& name) { return Timer(name); });
    gameMode_->setStayOnTop = [this](bool on) { SetStayOnTop(on); };
    gameMode_->inGameWindowMode = [this] { return WorkMode() == app::kModeGameWindow; };
    gameMode_->ctrlSpace = [this] { CtrlSpaceKey(); };
    // F1..F12 start the game of that hot key.
    for (int k = 1; k <= 12; ++k) {
        auto* a = new QAction(this);
        a->setObjectName(QStringLiteral("Action_F%1").arg(k));
        a->setShortcut(QKeySequence(Qt::Key(Qt::Key_F1 + k - 1)));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, k] { gameMode_->HotKey(k); });
        addAction(a);
    }
    // The games page: its test start and video preview.
    gamesPage_->hooks.testStart = [this](qsizetype i) {
        if (i >= 0 && i < station_.Games.size())
            gameMode_->TestStart(station_.Games.at(i));
    };
    gamesPage_->hooks.showVideo = [this](qsizetype i) {
        if (i >= 0 && i < station_.Games.size())
            gameMode_->media().ShowEnlargedPreview(station_.Games.at(i));
    };
    // "Список": the games list report.
    gamesPage_->hooks.printList = [this] {
        if (station_.dialogs)
            app::ShowGamesList(station_.Games, station_.Settings, *station_.dialogs);
    };
    // "Показать" of the game window page: the first game's preview.
    if (auto* b = settingsTabs_->findChild<QAbstractButton*>(QStringLiteral("Button_NastrVideoIgru")))
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (!station_.Games.empty())
                gameMode_->media().ShowEnlargedPreview(station_.Games.at(0));
        });
    // The drivers' own settings windows.
    if (auto* b = settingsTabs_->findChild<QAbstractButton*>(QStringLiteral("Button_NastrDriver")))
        connect(b, &QAbstractButton::clicked, this, [this] { gameMode_->payment().ShowRegistrarProperties(); });
    if (auto* b = settingsTabs_->findChild<QAbstractButton*>(QStringLiteral("Button_PayCARD")))
        connect(b, &QAbstractButton::clicked, this, [this] { gameMode_->payment().ShowTerminalProperties(); });
}

void MainWindow::StartPhotoLogCamera()
{
    camera_->StartPhotoLog();
}
void MainWindow::StopPhotoLogCamera()
{
    camera_->StopPhotoLog();
}
void MainWindow::CreateScreenRecorder()
{
    camera_->StartRecorder(gameMode_->session());
}
void MainWindow::FreeScreenRecorder()
{
    camera_->FreeRecorder();
}

void MainWindow::ComputeGameLayout()
{
    if (gameMode_)
        gameMode_->window().RelayoutGameWindow();
}

void MainWindow::RebuildTiles()
{
    gameMode_->window().BuildGameWindow();
}

void MainWindow::StopTileVideos()
{
    gameMode_->window().StopTileVideos();
}

void MainWindow::StopBackgroundMusic()
{
    gameMode_->media().StopMusic();
}

void MainWindow::StartBackgroundMusic()
{
    gameMode_->media().StartMusic();
}

void MainWindow::CloseRunningGame(bool shutDown)
{
    gameMode_->session().CloseRunningGame(shutDown);
}

// While a game runs the full-screen window lets the game cover it.
void MainWindow::SetStayOnTop(bool on)
{
    if (!fullScreen_)
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    show();
}

MainWindow::~MainWindow()
{
    // When the window is destroyed: the screen recorder is freed, the kiosk
    // lockdown is undone and the task bar is shown again.
    FreeScreenRecorder();
    SwitchKioskLockdown(false);
    RegisterHotKeys(false);
    ShowTaskBar(true);
    station_.dialogs = nullptr;
}

QWidget* MainWindow::Page(PageIndex i) const
{
    return pages_->widget(int(i));
}

void MainWindow::BuildControlPanel()
{
    auto* h = new QHBoxLayout(controlPanel_->body());
    h->setContentsMargins(0, 0, 0, 0);
    auto makeBar = [this, h](const char* name) {
        auto* bar = new QToolBar(controlPanel_->body());
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(40, 40));
        bar->setMovable(false);
        h->addWidget(bar);
        return bar;
    };
    toolBar1_ = makeBar("ToolBarEx1");
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    struct B {
        const char* name;
        int text;
        const char* russian;
        QStyle::StandardPixmap icon;
    };
    const B buttons[] = {
        {"ToolButton_Igri", 757, "Режим Посетителей", QStyle::SP_MediaPlay},
        {"ToolButton_Kassa", 136, "Закрытие кассы и Отчёты", QStyle::SP_FileDialogDetailedView},
        {"ToolButton_Nastr", 97, "Настройки", QStyle::SP_FileDialogContentsView},
    };
    for (int i = 0; i < 3; ++i) {
        QAction* a = toolBar1_->addAction(style()->standardIcon(buttons[i].icon), QString());
        SetOwnText(a, "text", buttons[i].text, buttons[i].russian);
        a->setObjectName(QString::fromLatin1(buttons[i].name));
        a->setCheckable(true);
        group->addAction(a);
    }
    const QList<QAction*> acts = toolBar1_->actions();
    connect(acts[0], &QAction::triggered, this, [this] { EnterGameWindow(); });
    connect(acts[1], &QAction::triggered, this, [this] { EnterCashDesk(); });
    connect(acts[2], &QAction::triggered, this, [this] { EnterSettings(); });

    toolBar2_ = makeBar("ToolBarEx2");
    QAction* save = toolBar2_->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QString());
    SetOwnText(save, "text", 758, "Сохранить настройки и данные", QStringLiteral(" %1 "));
    save->setObjectName(QStringLiteral("ToolButton_Save"));
    connect(save, &QAction::triggered, this, &MainWindow::SaveButtonClick);

    toolBar3_ = makeBar("ToolBarEx3");
    QAction* help = toolBar3_->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), QString());
    SetOwnText(help, "text", 759, "Открыть инструкцию", QStringLiteral(" %1 "));
    help->setObjectName(QStringLiteral("ToolButton_Help"));
    connect(help, &QAction::triggered, this, &MainWindow::OpenHelp);
    h->addStretch(1);

    connect(controlPanel_, &ControlPanel::rolledUpChanged, this,
            [this](bool rolled) { station_.Settings.ToolBarRolledUp = rolled ? 1 : 0; });
}

void MainWindow::BuildStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
    statusPanel1_ = MakeLabel(sb, "StatusPanel1", QString());
    statusPanel2_ = MakeLabel(sb, "StatusPanel2", QString());
    // Text 277 and the address for inquiries of kirvo.ini, written by the
    // caption pass; empty without an address.
    statusPanel3_ = MakeLabel(sb, "StatusPanel3", QString());
    gauge_ = new QProgressBar(sb);
    gauge_->setObjectName(QStringLiteral("Gauge1"));
    gauge_->setMaximumWidth(200);
    gauge_->setVisible(false);
    for (QLabel* l : {statusPanel1_, statusPanel2_}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(300);
    }
    sb->addWidget(statusPanel1_);
    sb->addWidget(statusPanel2_);
    sb->addWidget(gauge_);
    sb->addWidget(statusPanel3_, 1);
}

void MainWindow::BuildWelcomePage()
{
    QWidget* page = Page(kPageWelcome);
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, QColor(24, 36, 60));
    p.setColor(QPalette::WindowText, Qt::white);
    page->setPalette(p);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    imagePriv_ = MakeLabel(page, "Image_Priv", QString());
    imagePriv_->setAlignment(Qt::AlignCenter);
    imagePriv_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    grid->addWidget(imagePriv_, 0, 0);

    auto* texts = new QWidget(page);
    texts->setObjectName(QStringLiteral("Panel_Priv"));
    texts->setAttribute(Qt::WA_TranslucentBackground);
    auto* v = new QVBoxLayout(texts);
    QLabel* l1 = MakeLabel(texts, "ButtonLabel_Priv1", QStringLiteral("Добро пожаловать в программу Kirvo 2.17"));
    QLabel* l2 = MakeLabel(texts, "ButtonLabel_Priv2",
                           QStringLiteral("Разработка и сопровождение:") + QString::fromUtf8(kAuthorCredit));
    QLabel* l3 = MakeLabel(texts, "ButtonLabel_Priv3", QStringLiteral("Версия от ") + QString::fromUtf8(kVersionDate));
    l1->setToolTip(QStringLiteral(" Перейти в режим Игровое окно "));
    QFont big = l1->font();
    big.setPointSize(26);
    big.setBold(true);
    l1->setFont(big);
    QFont small = l2->font();
    small.setPointSize(12);
    l2->setFont(small);
    l3->setFont(small);
    v->addStretch(3);
    for (QLabel* l : {l1, l2, l3}) {
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        v->addWidget(l);
        l->installEventFilter(this);
    }
    v->addStretch(4);
    grid->addWidget(texts, 0, 0);
    page->installEventFilter(this);
    imagePriv_->installEventFilter(this);
    texts->installEventFilter(this);
}

void MainWindow::BuildGameWindowPage()
{
    QWidget* page = Page(kPageGameWindow);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* panel3 = new QFrame(page);
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setFocusPolicy(Qt::StrongFocus);
    panel3->setAutoFillBackground(true);
    QPalette p = panel3->palette();
    p.setColor(QPalette::Window, QColor(16, 16, 20));
    p.setColor(QPalette::WindowText, QColor(200, 200, 200));
    panel3->setPalette(p);
    panel3_ = panel3;
    v->addWidget(panel3, 1);
    auto* splitter = new QFrame(page);
    splitter->setObjectName(QStringLiteral("Splitter_ItogSrok"));
    splitter->setFrameShape(QFrame::HLine);
    auto* itog = MakeLabel(page, "ButtonLabel_ItogSrok", QString());
    itog->setMinimumHeight(24);
    itogSrok_ = itog;
    v->addWidget(splitter);
    v->addWidget(itog);
}

void MainWindow::BuildCashDeskPage()
{
    QWidget* page = Page(kPageCashDesk);
    auto* v = new QVBoxLayout(page);
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("Panel_KassaPrint"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    auto makePrint = [this, bar, h](const char* name, int text, const char* russian, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        SetOwnText(b, "text", text, russian, QStringLiteral(" %1 "));
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        h->addWidget(b);
        return b;
    };
    printN_ = makePrint("Print_N", 219, "Вывод информации на экран", QStyle::SP_DesktopIcon);
    printY_ = makePrint("Print_Y", 220, "Вывод информации на принтер", QStyle::SP_DriveFDIcon);
    h->addStretch(1);
    v->addWidget(bar);
    v->addStretch(1);
    // Either button stores whether the screen is chosen.
    for (QToolButton* b : {printN_, printY_})
        connect(b, &QToolButton::clicked, this, [this] { station_.Settings.Print_N = printN_->isChecked() ? 1 : 0; });
}

void MainWindow::BuildSettingsLinkBar()
{
    linkBarNastr_ = new QToolBar(Page(kPageSettings));
    linkBarNastr_->setObjectName(QStringLiteral("LinkBar_Nastr"));
    linkBarNastr_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    linkBarNastr_->setFocusPolicy(Qt::StrongFocus);
    QAction* skin = linkBarNastr_->addAction(style()->standardIcon(QStyle::SP_DesktopIcon), QString());
    SetOwnText(skin, "text", 760, "Выбор Скина");
    skin->setObjectName(QStringLiteral("LinkBar_Nastr_Skin"));
    connect(skin, &QAction::triggered, this, &MainWindow::ChooseSkin);
    QAction* apply = linkBarNastr_->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QString());
    SetOwnText(apply, "text", 261, "Применить");
    apply->setObjectName(QStringLiteral("LinkBar_Nastr_Apply"));
    connect(apply, &QAction::triggered, this, [this] {
        if (applySettingsPage)
            applySettingsPage();
    });
    static_cast<QVBoxLayout*>(Page(kPageSettings)->layout())->addWidget(linkBarNastr_);
}

QTimer* MainWindow::AddTimer(const char* name, int interval, bool running, bool singleShot)
{
    auto* t = new QTimer(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    t->setSingleShot(singleShot);
    if (running)
        t->start();
    timers_.append(t);
    return t;
}

void MainWindow::BuildTimers()
{
    connect(AddTimer("Timer1", 1000, true), &QTimer::timeout, this, &MainWindow::ClockTick);
    connect(AddTimer("Timer_ActivGlForm", 500, false, true), &QTimer::timeout, this, &MainWindow::ActivateWindowTick);
    AddTimer("Timer_AutVihRP", 60000, false);
    connect(AddTimer("Timer_VihodAdm", 300, false, true), &QTimer::timeout, this, [this] { OperatorLogin(false); });
    AddTimer("Timer_ViklPC", 10000, false);
    // The update check is not carried out: the timer stops at its first
    // tick and asks nothing of any server.
    QTimer* updateCheck = AddTimer("TimerObnovlen", 10000, true);
    connect(updateCheck, &QTimer::timeout, updateCheck, &QTimer::stop);
    AddTimer("Timer_FotoLog", 5000, false);
    AddTimer("TimerZapuskIgr", 300, false);
    AddTimer("TimerZakrIgr", 1000, false);
    AddTimer("TimerProvZapIgra", 1000, true);
    AddTimer("Timer_NeZapIgr", 15000, false);
    AddTimer("Timer_AutoLisIgr", 1000, false);
    AddTimer("TimerDS", 1000, false);
    AddTimer("Timer_ZapReklVideo", 30000, false);
}

QTimer* MainWindow::Timer(const QString& name) const
{
    for (QTimer* t : timers_)
        if (t->objectName() == name)
            return t;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Start-up

bool MainWindow::Start(const StartOptions& options)
{
    options_ = options;
    records::Settings& s = station_.Settings;
    if (QScreen* scr = screen()) {
        runtime_.screenWidth = scr->geometry().width();
        runtime_.screenHeight = scr->geometry().height();
    }
    // The data folder, the caption font heights and the photo folders; the
    // signature lines keep the defaults of the record.
    runtime_.SetUpFolders(options.dataFolder);
    captions_.SetInquiryAddress(station_.Config.InquiryAddress);
    app::ApplyEnv& env = settingsPages_->Env();
    env.dialogs = &dialogs_;
    env.dataFolder = station_.DataFolder;
    // The mail: the CA file of kirvo.ini, the game-start notice, the test
    // button of the card holder page, and where failures are told.
    mailer_ = std::make_unique<net::Mailer>(station_.Settings);
    mailer_->trustStore = net::TrustStorePath(station_.DataFolder, station_.Config.TlsTrustStore);
    mailer_->failed = [this](const QString& subject, const QString& reason) { ReportMailFailure(subject, reason); };
    gameMode_->session().hooks().sendMail = [this](const QString& subject, const QString& body, const QString& to) {
        mailer_->SendMail(subject, body, to);
    };
    gameMode_->payment().sendMail = [this](const QString& subject, const QString& body, const QString& to) {
        mailer_->SendMail(subject, body, to);
    };
    // A card holder's counters changed by a payment reach the settings file.
    gameMode_->payment().cardHolderBooked = [this] { SaveChangedSettings(); };
    settingsPages_->sendTestMail
        = [this](const records::Settings& values, const net::MailNotice& n, std::function<void(bool)> done) {
              if (!mailer_->SendMailWith(values, n, [done](const net::SendResult& r) { done(r.sent); }))
                  done(false);
          };
    env.db = runtime_.Db();
    env.dbSettings = &runtime_.DbValues();
    env.buildTextTable = [this](int index, QString& file) {
        BuildTextTable(index, file, station_.DataFolder, dialogs_, &captions_);
        FollowInterfaceLanguage();
    };
    env.updateLogConfig = [this](const records::Settings&) { runtime_.ConfigureActionLog(); };
    // Template files are loaded and checked at start and on applying; one
    // that does not read is named with its error and the setting cleared.
    auto language = [this] { return int(station_.Settings.LanguageIndex); };
    runtime_.useReceiptTemplate = report::TemplateSettingHook(QStringLiteral("frxReport_Chek"), &dialogs_, language);
    runtime_.useDayClosingTemplate
        = report::TemplateSettingHook(QStringLiteral("frxReport_ZakitKassi"), &dialogs_, language);
    env.useReceiptTemplate = runtime_.useReceiptTemplate;
    env.useDayClosingTemplate = runtime_.useDayClosingTemplate;
    settingsPages_->SetDbSettings(&runtime_.DbValues());
    runtime_.backgroundSaveFailed
        = [this](const QString& error) { ShowErrorBox(this, QString::fromLatin1(app::kProgramTitle), error); };
    settingsPages_->SetSaveSettings([this] {
        QString error;
        StoreListLayouts();
        const bool saved = runtime_.Save(false, false, &error);
        if (!saved)
            ShowErrorBox(this, QString::fromLatin1(app::kProgramTitle), error);
        return saved;
    });
    // The current order and the cash counters start empty.
    station_.History.KassaSumma = 0;
    station_.History.KassaNalich = 0;
    // yazik.txt and the first build of the text table.
    const int startLanguage = runtime_.ReadStartLanguage(&captions_, options.yazikPath);
    // The record files, the table again for the stored language, the
    // cash-day bounds.
    const app::StartReport rep = runtime_.LoadAll(startLanguage, &captions_);
    // Qt's own dialogs speak the interface language.
    FollowInterfaceLanguage();
    if (rep.endProgram) {
        endRequested_ = true;
        return false;
    }
    started_ = true;
    ApplyLoadedSettings();

    // The first mode: the settings of the record files decide it.
    const app::InitialMode m = app::DecideInitialMode(s);
    if (m.mode == app::kModeWelcome) {
        pages_->setCurrentIndex(kPageWelcome);
        if (!m.welcomePicture.isEmpty()) {
            QPixmap pic(m.welcomePicture);
            imagePriv_->setPixmap(pic);
            imagePriv_->setScaledContents(true);
        }
        UpdateTitle();
    } else if (m.mode == app::kModeGameWindow) {
        EnterGameWindow();
    } else if ((m.mode == app::kModeCashDesk && !EnterCashDesk())
               || (m.mode == app::kModeSettings && !EnterSettings())) {
        // A refused password leaves the welcome page on screen; the mode
        // says so, or the keys of the welcome page would stay dead.
        s.WorkMode = app::kModeWelcome;
        UpdateTitle();
    }
    RefreshModeButtons();
    // The update check is not carried out: its timer stays off.
    Timer(QStringLiteral("TimerObnovlen"))->stop();
    // The screen recorder, then the kiosk lockdown last, once the window
    // stands.
    CreateScreenRecorder();
    if (s.Check_OtklFunKlWin)
        SwitchKioskLockdown(true);
    if (s.Check_NeOtbrPanPusk)
        ShowTaskBar(false);
    return true;
}

void MainWindow::ApplyLoadedSettings()
{
    records::Settings& s = station_.Settings;
    // The stored bounds of the window, kept on the screen.
    if (const QScreen* scr = screen())
        setGeometry(app::MainWindowPlacement(s.MainWindowBounds, scr->availableGeometry(), minimumSize()));
    else
        setGeometry(app::MainWindowPlacement(s.MainWindowBounds, QRect(), minimumSize()));
    // Skin; the pop-up alert window's size; hints; the game window layout;
    // the print buttons; the clock; the total-time strip; the auto-exit
    // interval.
    ApplySkin(s.SkinIndex);
    if (QScreen* scr = screen()) {
        alertSize_ = QSize(std::max(500, scr->geometry().width() / 3), std::max(150, scr->geometry().height() / 5));
    }
    ApplyHints();
    ComputeGameLayout();
    gamesPage_->ApplyColumnWidths(s);
    if (s.Print_N)
        printN_->setChecked(true);
    else
        printY_->setChecked(true);
    UpdateStatusClock();
    itogSrok_->setVisible(s.Check_PokSrokuUprav != 0);
    if (QWidget* sp = findChild<QWidget*>(QStringLiteral("Splitter_ItogSrok")))
        sp->setVisible(s.Check_PokSrokuUprav != 0);
    // An interval of 0 would run the timer without pause: the designed one
    // stays then.
    if (s.SpinEdit_AutVihRPI > 0)
        Timer(QStringLiteral("Timer_AutVihRP"))->setInterval(s.SpinEdit_AutVihRPI * 1000);
    UpdateTitle();
    // Without the required server the work modes stay locked.
    RefreshModeButtons();
    // The report menu follows the card and log options.
    if (auto* fas = findChild<QWidget*>(QStringLiteral("LinkBar_FasReport"))) {
        QList<QAction*> items;
        for (QAction* a : fas->actions())
            if (!a->isSeparator())
                items.append(a);
        if (items.size() > 4)
            items[4]->setVisible(s.CheckBox_IspDK != 0);
        if (items.size() > 5)
            items[5]->setVisible(s.CheckBox_VestiLog != 0);
    }
    // File dialogs start in the documents folder.
    documentsFolder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The automatic reset of the progressive discount counters.
    ResetDiscountCounters();
    // The camera; the photo-log and advertising intervals.
    StartPhotoLogCamera();
    QTimer* foto = Timer(QStringLiteral("Timer_FotoLog"));
    if (s.SpinEdit_FotoLogTimer > 0)
        foto->setInterval(s.SpinEdit_FotoLogTimer * 1000 / 2);
    if (s.CheckBox_VestiLog && s.CheckBox_VestiFotoLog && s.RadioBox_FotoLog == 1)
        foto->start();
    else
        foto->stop();
    if (s.Spin_ZapReklVideoI > 0)
        Timer(QStringLiteral("Timer_ZapReklVideo"))->setInterval(s.Spin_ZapReklVideoI * 1000);
}

void MainWindow::ReapplyStartLanguage()
{
    runtime_.ReapplyStartLanguage(&captions_, options_.yazikPath);
    FollowInterfaceLanguage();
    UpdateStatusClock();
    RefreshModeButtons();
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!firstShown_ && started_) {
        firstShown_ = true;
        FirstShow();
    }
}

void MainWindow::FirstShow()
{
    const records::Settings& s = station_.Settings;
    // The driver objects and the keyboard layout for text input.
    CreateDriverObjects();
    inputLayout_ = app::InputLayoutFor(CurrentInputLayout(), s.LanguageIndex);
    // The card reader library, then "Вход в программу" in the log.
    LoadCardReaderLibrary();
    records::LogAction(1);
    // The start mail (its rule switches the option off when it cannot go).
    SendStartMail();
    // Full screen, and the operator's login in the game window.
    if (s.Check_AutRasVesEkran)
        EnterFullScreen();
    if (WorkMode() == app::kModeGameWindow && s.Panel_IspDanAdm)
        Timer(QStringLiteral("Timer_VihodAdm"))->start();
    // Bring the window to the front once.
    Timer(QStringLiteral("Timer_ActivGlForm"))->start();
    if (endRequested_)
        QTimer::singleShot(0, this, &QWidget::close);
    if (afterFirstShow)
        QTimer::singleShot(0, this, [this] { afterFirstShow(); });
}

// The fiscal registrar and the payment terminal live from the first show
// to shut-down.
void MainWindow::CreateDriverObjects()
{
    gameMode_->payment().CreateDrivers(quintptr(winId()));
}

void MainWindow::ReleaseDriverObjects()
{
    gameMode_->payment().ReleaseDrivers();
}

void MainWindow::SendStartMail()
{
    if (const std::optional<net::MailNotice> n = net::StartMail(station_.Settings))
        mailer_->SendMail(*n);
}

void MainWindow::ReportMailFailure(const QString& subject, const QString& reason)
{
    const int mode = WorkMode();
    if (mode == app::kModeCashDesk || mode == app::kModeSettings)
        dialogs_.Notice(net::MailFailureNotice(reason), true);
    else
        records::LogAction(net::kMailFailedLogAction, 0, 0, net::MailFailureLogNote(subject, reason));
}

void MainWindow::ActivateWindowTick()
{
    Timer(QStringLiteral("Timer_ActivGlForm"))->stop();
    show();
    raise();
    activateWindow();
    setFocus();
}

void MainWindow::ClockTick()
{
    ++tickCount_;
    UpdateStatusClock();
    const records::Settings& s = station_.Settings;
    if (s.CheckBox_IspDK && s.Check_IspRFID && tickCount_ >= 4)
        PollCardReader();
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    KeepWindowBounds();
    ComputeGameLayout();
}

void MainWindow::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    KeepWindowBounds();
}

void MainWindow::KeepWindowBounds()
{
    // The normal window's place and size, as the operator leaves them; the
    // full-screen form is not the window's own.
    if (!started_ || shutDown_ || fullScreen_ || !isVisible() || isMinimized() || isMaximized())
        return;
    station_.Settings.MainWindowBounds = app::BoundsOf(geometry());
}

void MainWindow::StoreWindowBounds()
{
    if (!started_)
        return;
    QRect r;
    if (fullScreen_)
        r = savedBounds_;
    else if (isMinimized() || isMaximized())
        r = normalGeometry();
    else
        r = geometry();
    if (r.isValid())
        station_.Settings.MainWindowBounds = app::BoundsOf(r);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ToolTip && !station_.Settings.PokazHint) {
        // Hints of the tool bars and print buttons follow PokazHint.
        if (watched->property("kirvoHinted").toBool())
            return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && pages_->currentIndex() == kPageWelcome) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == Page(kPageWelcome) || Page(kPageWelcome)->isAncestorOf(w))) {
            EnterGameWindow();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Title, clock, control panel, hints, skin

void MainWindow::UpdateTitle()
{
    const records::Settings& s = station_.Settings;
    // The window caption holds the title, and task bars show it from there.
    // The title is not made the application's display name: the platform
    // would append it to the title of every window and dialog.
    titleText_ = app::TitleText(s);
    setWindowTitle(app::WindowCaption(s));
}

void MainWindow::UpdateStatusClock()
{
    statusPanel2_->setText(app::StatusClockText(kirvo::ServerNow()));
}

void MainWindow::ApplyControlPanelStyle()
{
    const records::Settings& s = station_.Settings;
    controlPanel_->setGroupBoxLook(s.CheckBox_IsPanelUprvl != 0);
    QSignalBlocker block(controlPanel_);
    controlPanel_->setRolledUp(s.ToolBarRolledUp != 0);
    controlPanel_->update();
}

void MainWindow::ApplyHints()
{
    QList<QObject*> hinted = {toolBar1_, toolBar2_, toolBar3_, printN_, printY_};
    for (const char* n : {"Podsc_Kass", "Ochist_Kass", "Ochist_Istor", "Zakrit_Kassa"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(n)))
            hinted.append(w);
    for (QObject* o : hinted) {
        QList<QObject*> all = {o};
        for (QWidget* c : o->findChildren<QWidget*>())
            all.append(c);
        for (QObject* x : all) {
            if (!x->property("kirvoHinted").toBool()) {
                x->setProperty("kirvoHinted", true);
                x->installEventFilter(this);
            }
        }
    }
}

void MainWindow::ApplySkin(int index)
{
    if (index < 0 || index >= kSkinCount)
        index = 0;
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(PaletteOf(kSkins[index]));
}

void MainWindow::ChooseSkin()
{
    QStringList names;
    for (int i = 0; i < kSkinCount; ++i)
        names << SkinName(CurrentInterfaceLanguage(), i);
    QString title = property("SkinDialog.title").toString();
    if (title.isEmpty())
        title = QStringLiteral("Выбор интерфейса");
    const int current = std::clamp(int(station_.Settings.SkinIndex), 0, kSkinCount - 1);
    QInputDialog dlg(this);
    dlg.setObjectName(QStringLiteral("SkinDialog"));
    dlg.setWindowTitle(title);
    dlg.setLabelText(title);
    dlg.setComboBoxItems(names);
    dlg.setComboBoxEditable(false);
    dlg.setTextValue(names.value(current));
    if (RunPad(dlg) != QDialog::Accepted)
        return;
    const int chosen = int(names.indexOf(dlg.textValue()));
    if (chosen < 0)
        return;
    station_.Settings.SkinIndex = int32_t(chosen);
    ApplySkin(station_.Settings.SkinIndex);
}

void MainWindow::OpenHelp()
{
    QString path = QDir(station_.DataFolder).filePath(QString::fromLatin1(app::kHelpFileName));
    if (!QFileInfo::exists(path))
        path = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(app::kHelpFileName));
    // With the desktop's program for it, else in a window of the program.
    ShowManual(this, path, dialogs_, openDocument);
    BeepIfSound(station_.Settings);
}

// ---------------------------------------------------------------------------
// Modes

void MainWindow::SelectModeButton(int button)
{
    const QList<QAction*> acts = toolBar1_->actions();
    for (int i = 0; i < acts.size(); ++i)
        acts[i]->setChecked(i == button);
    static const int texts[] = {1338, 136, 97};
    static const char* const russian[] = {"Режим Игровое окно", "Закрытие кассы и Отчёты", "Настройки"};
    if (button >= 0 && button < 3) {
        QString t = GetTextN(texts[button]);
        if (t.isEmpty())
            t = QString::fromUtf8(russian[button]);
        statusPanel1_->setText(t);
    }
    gauge_->setVisible(button == 1);
}

void MainWindow::RefreshModeButtons()
{
    const records::Settings& s = station_.Settings;
    const QList<QAction*> acts = toolBar1_->actions();
    const bool locked = s.CheckBox_ZaprRabProg && s.DbMode != 2;
    if (!locked)
        lockedAfterApply_ = false;
    acts[0]->setEnabled(!locked);
    acts[1]->setEnabled(!locked);
    acts[2]->setEnabled(!(locked && lockedAfterApply_));
    switch (WorkMode()) {
    case app::kModeGameWindow: SelectModeButton(0); break;
    case app::kModeCashDesk: SelectModeButton(1); break;
    case app::kModeSettings: SelectModeButton(2); break;
    default:
        for (QAction* a : acts)
            a->setChecked(false);
        statusPanel1_->clear();
        gauge_->setVisible(false);
    }
}

void MainWindow::StopModeTimers()
{
    for (const char* n : {"Timer_AutVihRP", "TimerDS", "Timer_AutoLisIgr", "Timer_ZapReklVideo"})
        Timer(QString::fromLatin1(n))->stop();
    StopBackgroundMusic();
}

void MainWindow::RegisterHotKeys(bool on)
{
    hotKeys_ = on;
    // Also while a game has the keyboard.
    if (gameMode_)
        gameMode_->hotKeys().SetRegistered(on);
    if (deleteKey_)
        deleteKey_->setEnabled(on);
    if (ctrlSpaceKey_)
        ctrlSpaceKey_->setEnabled(on);
}

void MainWindow::EnterGameWindow()
{
    records::Settings& s = station_.Settings;
    UpdateTitle();
    CountGamesInUse();
    s.WorkMode = app::kModeGameWindow;
    pages_->setCurrentIndex(kPageGameWindow);
    ComputeGameLayout();
    // Nobody is on duty until the login; the tiles start afresh.
    station_.CurrentOperator = {};
    RebuildTiles();
    QTimer* ds = Timer(QStringLiteral("TimerDS"));
    if (s.Radio_MetodOtbrVD == 0)
        ds->start();
    else
        ds->stop();
    alertDisplayTime_ = std::max(alertDisplayTime_, 60000);
    if (s.Check_AutRasVesEkran)
        EnterFullScreen();
    ComputeGameLayout();
    // Background music only from an existing folder.
    StopBackgroundMusic();
    if (s.Check_IspFonMuzk && !s.Edit_PapFonMuzk.isEmpty()
        && QFileInfo(records::ResolveFileSetting(s.Edit_PapFonMuzk, station_.DataFolder)).isDir())
        StartBackgroundMusic();
    else
        s.Check_IspFonMuzk = 0;
    // The operator's login and the idle advert start with the visitors' mode.
    if (firstShown_ && s.Panel_IspDanAdm)
        Timer(QStringLiteral("Timer_VihodAdm"))->start();
    if (s.Check_ZapReklVideo)
        Timer(QStringLiteral("Timer_ZapReklVideo"))->start();
    BeepIfSound(s);
    RegisterHotKeys(true);
    // The card field takes what a typing card reader sends.
    if (s.CheckBox_IspAutoVvodDK && s.CheckBox_IspDK && !s.Check_IspRFID)
        if (auto* card = findChild<QWidget*>(QStringLiteral("Edit_VvodDK")))
            card->setFocus();
    SelectModeButton(0);
    emit workModeChanged(WorkMode());
}

bool MainWindow::AskModePassword(app::Guarded which)
{
    if (passwordGuard)
        return passwordGuard(which);
    const records::Settings& s = station_.Settings;
    if (!app::PasswordInUse(which, s))
        return true;
    if (!options_.interactive)
        return false;
    // Password pad, staff card or PasswordDialog1; the settings take the
    // master access code too. A wrong password says nothing.
    return access_->PassModeGuard(which);
}

bool MainWindow::EnterCashDesk(bool askPassword)
{
    records::Settings& s = station_.Settings;
    if (askPassword && !AskModePassword(app::Guarded::CashDesk)) {
        RefreshModeButtons();
        return false;
    }
    // The visitors' timers, videos and full screen stop in the operator's mode.
    StopModeTimers();
    s.WorkMode = app::kModeCashDesk;
    UpdateTitle();
    if (fullScreen_)
        LeaveFullScreen();
    StopTileVideos();
    // Withdrawals and deposits only when they are allowed.
    for (const char* n : {"Izyat_DenegSredstv", "Vnesen_DenegSredstv"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(n)))
            w->setEnabled(s.CheckBox_RazrIzyt_Deneg != 0);
    pages_->setCurrentIndex(kPageCashDesk);
    statusPanel1_->setMinimumWidth(width() / 3);
    statusPanel2_->setMinimumWidth(width() / 3);
    BeepIfSound(s);
    RegisterHotKeys(false);
    SelectModeButton(1);
    emit workModeChanged(WorkMode());
    return true;
}

bool MainWindow::EnterSettings()
{
    records::Settings& s = station_.Settings;
    if (!AskModePassword(app::Guarded::Settings)) {
        RefreshModeButtons();
        return false;
    }
    // The visitors' timers, videos and full screen stop in the operator's mode.
    StopModeTimers();
    UpdateTitle();
    s.WorkMode = app::kModeSettings;
    if (fullScreen_)
        LeaveFullScreen();
    StopTileVideos();
    // The pages show the record as it is now.
    if (fillSettingsPage)
        fillSettingsPage();
    pages_->setCurrentIndex(kPageSettings);
    if (firstShown_)
        linkBarNastr_->setFocus();
    BeepIfSound(s);
    RegisterHotKeys(false);
    SelectModeButton(2);
    emit workModeChanged(WorkMode());
    return true;
}

bool MainWindow::ClientIsFullScreen() const
{
    const QScreen* scr = screen();
    if (!scr)
        return false;
    const QSize full = scr->geometry().size();
    return geometry().height() >= full.height() && geometry().width() >= full.width();
}

void MainWindow::EnterFullScreen()
{
    statusBar()->hide();
    controlPanel_->hide();
    splitter_->hide();
    if (!ClientIsFullScreen() && !fullScreen_)
        savedBounds_ = geometry();
    const QRect full = screen() ? screen()->geometry() : QRect(0, 0, 1280, 800);
    const bool wasVisible = isVisible();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setMinimumSize(0, 0);
    // Full screen before the new size arrives: it is not the window's own.
    fullScreen_ = true;
    setGeometry(full);
    if (wasVisible)
        show();
    if (panel3_)
        panel3_->setFocus();
    update();
    setFocus();
}

void MainWindow::LeaveFullScreen()
{
    const bool wasVisible = isVisible();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(1200, 748);
    fullScreen_ = false;
    if (savedBounds_.isValid())
        setGeometry(savedBounds_);
    statusBar()->show();
    controlPanel_->show();
    splitter_->show();
    if (wasVisible)
        show();
    setFocus();
}

// ---------------------------------------------------------------------------
// Keys

void MainWindow::CtrlSpaceKey()
{
    switch (app::CtrlSpaceStep(station_.Settings, WorkMode(), fullScreen_ || ClientIsFullScreen())) {
    case app::FullScreenStep::Enter: EnterFullScreen(); break;
    case app::FullScreenStep::Leave: LeaveFullScreen(); break;
    case app::FullScreenStep::Nothing: break;
    }
}

void MainWindow::DeleteKey()
{
    if (WorkMode() == app::kModeGameWindow)
        CloseRunningGame(false);
}

int MainWindow::DefaultActionMenu()
{
    if (!options_.interactive)
        return 0;
    return access_->ActionMenu();
}

void MainWindow::HomeKey()
{
    if (!app::HomeKeyActive(WorkMode()))
        return;
    const records::Settings& s = station_.Settings;
    const int choice = actionMenu ? actionMenu() : DefaultActionMenu();
    switch (choice) {
    case 1: OperatorLogin(true); break;
    case 2: cashDesk_->Zakrit_KassaClick(); break;
    case 3:
        if (s.Check_NeOtbrPanPusk)
            ShowTaskBar(true);
        EnterCashDesk();
        break;
    case 4:
        if (s.Check_NeOtbrPanPusk)
            ShowTaskBar(true);
        EnterSettings();
        break;
    case 5:
        // With Check_DelatZKpriViklPC the cash day is closed first; a closing
        // that did not happen (told to the operator) keeps the station on.
        if (cashDesk_->CloseAtSwitchOff())
            Timer(QStringLiteral("Timer_ViklPC"))->start();
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Saving and shut-down

void MainWindow::SaveButtonClick()
{
    if (pages_->currentIndex() == kPageSettings) {
        if (applySettingsPage)
            applySettingsPage();
    } else {
        BeepIfSound(station_.Settings);
    }
    QString error;
    StoreListLayouts();
    if (!runtime_.Save(true, true, &error))
        ShowErrorBox(this, QString::fromLatin1(app::kProgramTitle), error);
}

void MainWindow::StoreListLayouts()
{
    if (gamesPage_)
        gamesPage_->StoreColumnWidths(station_.Settings);
    StoreWindowBounds();
}

void MainWindow::PutAppliedIntoEffect(const app::ApplyResult& r)
{
    records::Settings& s = station_.Settings;
    if (!r.applied)
        return;
    if (r.endProgram) {
        endRequested_ = true;
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    ApplyHints();
    ApplyControlPanelStyle();
    UpdateAutostartShortcut();
    // The registrar and terminal objects follow the options just applied.
    gameMode_->payment().UpdateDrivers();
    if (r.showCursor)
        QApplication::restoreOverrideCursor();
    else if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::BlankCursor);
    if (r.idleVideoMs > 0)
        Timer(QStringLiteral("Timer_ZapReklVideo"))->setInterval(r.idleVideoMs);
    if (r.autoExitMs > 0)
        Timer(QStringLiteral("Timer_AutVihRP"))->setInterval(r.autoExitMs);
    QTimer* foto = Timer(QStringLiteral("Timer_FotoLog"));
    if (r.photoLogMs > 0)
        foto->setInterval(r.photoLogMs);
    if (r.photoLogTimerRuns)
        foto->start();
    else
        foto->stop();
    if (auto* fas = findChild<QWidget*>(QStringLiteral("LinkBar_FasReport"))) {
        QList<QAction*> items;
        for (QAction* a : fas->actions())
            if (!a->isSeparator())
                items.append(a);
        if (items.size() > 4)
            items[4]->setVisible(r.cardsMenuItem);
        if (items.size() > 5)
            items[5]->setVisible(r.logMenuItem);
    }
    UpdateTitle();
    lockedAfterApply_ = r.workLocked;
    RefreshModeButtons();
    if (r.languageChanged) {
        const QString t = GetTextN(135);
        statusPanel1_->setText(t.isEmpty() ? QStringLiteral("Настройки") : t);
        settingsTabs_->widget(0)->update();
    }
    // Without the server the work stays in the cash desk, which opens
    // without its password (every mode button is locked).
    if (r.workLocked && pages_->currentIndex() != kPageCashDesk) {
        EnterCashDesk(false);
        return;
    }
    BeepIfSound(s);
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // A request to close is always granted.
    ShutDown();
    e->accept();
}

void MainWindow::ShutDown()
{
    if (shutDown_ || !started_)
        return;
    shutDown_ = true;
    try {
        // "Выход из программы" in the log, the running game ended, the
        // settings saved (with the game catalogue first).
        QString error;
        StoreListLayouts();
        if (!runtime_.ShutDown([this] { CloseRunningGame(true); }, &error))
            ShowErrorBox(this, QString::fromLatin1(app::kProgramTitle), error);
        // The drivers and the timers.
        ReleaseDriverObjects();
        for (const char* n : {"Timer1", "TimerDS", "Timer_AutoLisIgr", "Timer_ZapReklVideo", "Timer_FotoLog",
                              "TimerObnovlen", "TimerProvZapIgra", "TimerZapuskIgr", "TimerZakrIgr"})
            Timer(QString::fromLatin1(n))->stop();
        // The database connection.
        runtime_.CloseDatabase();
        // The cursor, the camera, the card reader and the autostart entry.
        QApplication::restoreOverrideCursor();
        StopPhotoLogCamera();
        UnloadCardReaderLibrary();
        UpdateAutostartShortcut();
    } catch (...) {
        // The program ends whatever failed.
    }
}

// ---------------------------------------------------------------------------
// Operator access and the kiosk lockdown

void MainWindow::OperatorLogin(bool logOut)
{
    if (access_ && options_.interactive)
        access_->OperatorLogin(logOut);
}

void MainWindow::SwitchKioskLockdown(bool on)
{
    if (!access_)
        return;
    if (on)
        access_->StartLockdown();
    else
        access_->Release();
}

void MainWindow::ShowTaskBar(bool show)
{
    if (access_)
        access_->ShowTaskBar(show);
}

void MainWindow::UpdateAutostartShortcut()
{
    // Only a station that runs for real touches the user's autostart folder.
    if (access_ && options_.interactive && started_)
        access_->UpdateAutostart();
}

// ---------------------------------------------------------------------------
// Discount cards: the reader, the automatic reset, saving a changed list

void MainWindow::SaveChangedSettings()
{
    // A changed register or list reaches the disk at once, not only at
    // shut-down; the file is written whole or not at all.
    if (!started_ || shutDown_)
        return;
    // The settings file is written in the background (a large card holder
    // register takes a noticeable time); a failure is shown when it comes.
    QString error;
    StoreListLayouts();
    if (!runtime_.SaveInBackground(&error))
        ShowErrorBox(this, QString::fromLatin1(app::kProgramTitle), error);
}

void MainWindow::ResetDiscountCounters()
{
    std::unique_ptr<cards::CardDatabase> db;
    cards::ResetEnv env;
    if (station_.Settings.DbMode == db::kDbServer && station_.Db) {
        db = std::make_unique<cards::LinkCardDatabase>(*station_.Db);
        env.db = db.get();
    }
    if (cards::RunAutomaticReset(station_.Settings, env).done)
        SaveChangedSettings();
}

void MainWindow::LoadCardReaderLibrary()
{
    cardTab_->LoadReader(cards::ReaderLibraryPath(station_.Config.CardReaderLibrary, station_.DataFolder));
}

void MainWindow::UnloadCardReaderLibrary()
{
    cardTab_->UnloadReader();
}

void MainWindow::PollCardReader()
{
    const QWidget* tab = settingsTabs_->currentWidget();
    const bool onCardTab = WorkMode() == app::kModeSettings && tab && tab->objectName() == u"TabSheet_NDK";
    cardTab_->PollReader(tickCount_, onCardTab, hiddenCard_->Field());
}

} // namespace kirvo::ui
