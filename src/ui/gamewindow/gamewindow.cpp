/*
 * Runs the visitors' grid of game tiles on a given page widget. The constructor takes Panel3, the
 * splitter and the control bar from the page, creating any that are missing, and adds the
 * background picture, paging buttons and auto-paging timer. BuildGameWindow must be called first:
 * it sets up the background, creates the tiles for the first page and starts or stops the timer.
 * Until it has run, RelayoutGameWindow does nothing. Later pages come from the pager through
 * ApplyPage, which only reuses existing tiles. An event filter lays out again on resizes and lets
 * the splitter or a double click set the bar's height.
 */
#include "ui/gamewindow/gamewindow.h"

#include "i18n/dialogs.h"
#include "kiosk/layout.h"
#include "records/datetime.h"
#include "ui/games/videolength.h"
#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/videopanel.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <QVideoSink>
#include <vector>

namespace kirvo::ui {

using kiosk::FitVideoRect;

namespace {

// The background picture of the tile area: centred, stretched, or scaled
// keeping its proportions.
class BackgroundPicture : public QWidget {
public:
    using QWidget::QWidget;
    QPixmap pixmap;
    bool stretch = false;
    bool proportional = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // With no picture loaded, nothing is painted and the panel's own background shows.
        if (pixmap.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QSize s = pixmap.size();
        if (proportional) {
            // Scaled to fit with its proportions; without stretching only
            // made smaller, never larger.
            if (stretch || s.width() > width() || s.height() > height())
                s = s.scaled(size(), Qt::KeepAspectRatio);
        } else if (stretch) {
            s = size();
        }
        // Without scaling, a picture larger than the widget gets negative offsets, so it stays
        // centred and its edges are cut off.
        const QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        p.drawPixmap(r, pixmap);
    }
};

} // namespace

GameWindow::GameWindow(app::Station& station, QWidget* page, QObject* parent)
    : QObject(parent)
    , st_(station)
    , page_(page)
{
    panel_ = page->findChild<QWidget*>(QStringLiteral("Panel3"));
    bar_ = page->findChild<QWidget*>(QStringLiteral("ButtonLabel_ItogSrok"));
    splitter_ = page->findChild<QWidget*>(QStringLiteral("Splitter_ItogSrok"));
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    // Without a vertical layout on the page, a new one with no margins or spacing stacks the
    // panel, splitter and bar.
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    if (!panel_) {
        panel_ = new QFrame(page);
        panel_->setObjectName(QStringLiteral("Panel3"));
        panel_->setAutoFillBackground(true);
        QPalette p = panel_->palette();
        p.setColor(QPalette::Window, QColor(16, 16, 20));
        panel_->setPalette(p);
        // Stretch factor 1 gives the panel all the height the splitter and bar leave over.
        layout->addWidget(panel_, 1);
    }
    if (!splitter_) {
        auto* s = new QFrame(page);
        s->setObjectName(QStringLiteral("Splitter_ItogSrok"));
        s->setFrameShape(QFrame::HLine);
        splitter_ = s;
        layout->addWidget(s);
    }
    if (!bar_) {
        bar_ = new QLabel(page);
        bar_->setObjectName(QStringLiteral("ButtonLabel_ItogSrok"));
        layout->addWidget(bar_);
    }
    splitter_->setMinimumHeight(5);
    splitter_->setCursor(Qt::SplitVCursor);
    auto* bg = new BackgroundPicture(panel_);
    bg->setObjectName(QStringLiteral("Image_FonIzobr"));
    // The background only paints, so clicks go through to the tiles above it.
    bg->setAttribute(Qt::WA_TransparentForMouseEvents);
    bg->hide();
    background_ = bg;

    back_ = new QPushButton(QStringLiteral("<--"), bar_);
    back_->setObjectName(QStringLiteral("Button_DVNazad"));
    forward_ = new QPushButton(QStringLiteral("-->"), bar_);
    forward_->setObjectName(QStringLiteral("Button_DVVpered"));
    for (QPushButton* b : {back_, forward_}) {
        // NoFocus keeps a button click from taking keyboard focus. The buttons stay hidden until
        // LayoutBar decides there is more than one page.
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
    }
    connect(back_, &QPushButton::clicked, this, [this] { PagingButtonClick(false); });
    connect(forward_, &QPushButton::clicked, this, [this] { PagingButtonClick(true); });

    autoTimer_ = new QTimer(this);
    autoTimer_->setObjectName(QStringLiteral("Timer_AutoLisIgr"));
    connect(autoTimer_, &QTimer::timeout, this, [this] {
        // Paging is skipped while a game runs. If no gameRunning callback is set, it always pages.
        if (!gameRunning || !gameRunning())
            ShowNextPage(true);
    });

    panel_->installEventFilter(this);
    bar_->installEventFilter(this);
    splitter_->installEventFilter(this);
}

kiosk::GamePager::Options GameWindow::PagerOptions() const
{
    const records::Settings& s = st_.Settings;
    kiosk::GamePager::Options o;
    // The grid is kept between 1 and 10 on each axis, so a setting of 0 gives 1 column and 15
    // gives 10.
    o.columns = std::clamp(int(s.Spin_KolVDpoGor), 1, 10);
    o.rows = std::clamp(int(s.Spin_KolVDpoVert), 1, 10);
    o.autoPaging = s.Check_AutoLisIgr != 0;
    o.chaotic = s.Radio_AutoLisIgrN == 1;
    return o;
}

GameTile* GameWindow::Tile(int slot) const
{
    // Returns null for a slot outside the list, for one that was never created, and for a tile
    // that has been deleted (the QPointer clears itself).
    return slot >= 0 && slot < tiles_.size() ? tiles_[slot].data() : nullptr;
}

QList<GameTile*> GameWindow::Tiles() const
{
    QList<GameTile*> out;
    for (const auto& t : tiles_)
        if (t)
            out.append(t);
    return out;
}

GameTile* GameWindow::EnsureTile(int slot)
{
    // The list grows with empty entries up to the slot; asking for slot 5 on an empty list adds
    // six entries.
    while (tiles_.size() <= slot)
        tiles_.append(nullptr);
    if (!tiles_[slot]) {
        auto* t = new GameTile(slot, mediaPlayerMethod_, panel_);
        tiles_[slot] = t;
        // The slot is captured by value, so each tile reports its own number.
        connect(t->video(), &VideoPanel::clicked, this, [this, slot] {
            if (tileClicked)
                tileClicked(slot);
        });
        connect(t->video(), &VideoPanel::doubleClicked, this, [this, slot] {
            if (tileDoubleClicked)
                tileDoubleClicked(slot);
        });
        // A video that cannot play leaves the tile without video. With
        // warnings on, the reason is written on the tile: a message box
        // would stand over the visitors' grid until someone closes it.
        VideoPanel* video = t->video();
        // The video is the connection's context, so the connection ends when that video is
        // destroyed.
        connect(video, &VideoPanel::failed, video, [this, video](const QString& text) {
            if (st_.Settings.CheckBox_PokPedpr)
                video->SetNotice(text);
        });
    }
    return tiles_[slot];
}

void GameWindow::Place(GameTile* t, int game, bool /*checkVideo*/)
{
    const records::Settings& s = st_.Settings;
    // game must be a valid index into st_.Games.
    const records::AListIgri& g = st_.Games.at(game);
    t->SetLook(s);
    t->SetCaptions(g);
    // A game that stays in the same tile keeps playing. The video is restarted only when the file
    // changes or playback has stopped.
    if (t->video()->file() != g.PutVideo || !t->video()->playing())
        t->video()->Play(g.PutVideo);
    const QString newPic = NewBadgePicture(st_.DataFolder);
    const QString hitPic = HitBadgePicture(st_.DataFolder);
    // The NEW badge counts the game's age on the station's own clock.
    const bool showNew = records::ShowsNewBadge(g, s.Check_KolDnNew, s.Spin_KolDnNewI, QFileInfo::exists(newPic),
                                                ToDayNumber(QDateTime::currentDateTime()));
    const bool showHit = records::ShowsHitBadge(g, s.Check_KolHit, QFileInfo::exists(hitPic));
    t->SetBadges(showNew, newPic, showHit, hitPic);
    // show() is needed because BuildGameWindow and ApplyPage hide tiles before placing them.
    t->show();
}

void GameWindow::BuildGameWindow()
{
    records::Settings& s = st_.Settings;
    mediaPlayerMethod_ = s.Radio_MetodOtbrVD == 1;
    // Background picture.
    auto* bg = static_cast<BackgroundPicture*>(background_);
    if (s.Check_IspFonIzobr && !s.Edit_IspFonIzobrS.isEmpty()) {
        QString path = s.Edit_IspFonIzobrS;
        // A relative picture path is resolved against the data folder.
        if (!QFileInfo(path).isAbsolute())
            path = QDir(st_.DataFolder).filePath(path);
        bg->pixmap = QPixmap(path);
    } else {
        bg->pixmap = QPixmap();
    }
    if (s.Check_IspFonIzobr && !bg->pixmap.isNull()) {
        bg->stretch = s.Check_IspFonIzobrR != 0;
        bg->proportional = s.Check_IspFonIzobrM != 0;
        bg->setGeometry(panel_->rect());
        bg->show();
        // Lowered so that the background is drawn under the tiles.
        bg->lower();
        bg->update();
    } else {
        // The setting is written back as off when the picture cannot be loaded, so the rest of the
        // program sees the background as unused.
        s.Check_IspFonIzobr = 0;
        bg->hide();
    }
    // The tiles of the first page.
    const kiosk::GamePager::Options o = PagerOptions();
    // All existing tiles are stopped and hidden first, so slots missing from the new first page
    // stay empty.
    for (GameTile* t : Tiles()) {
        t->video()->Stop();
        t->hide();
    }
    const QSize tile = kiosk::TileSize(panel_->size(), o.columns, o.rows, s.Spin_RasOknVD);
    const auto page = pager_.BuildFirstPage(st_.Games, o, [](const records::AListIgri& g) {
        // Only games whose video path is set and whose file exists go on the first page.
        return !g.PutVideo.isEmpty() && QFileInfo::exists(g.PutVideo);
    });
    for (const auto& p : page) {
        GameTile* t = EnsureTile(p.slot);
        t->hide();
        t->setGeometry(kiosk::TileRect(tile, p.row, p.column, s.Spin_RasOknVD));
        Place(t, p.game, true);
    }
    built_ = true;
    // Automatic paging.
    autoTimer_->setInterval(std::max(1, s.Spin_AutoLisIgrI) * 1000);
    if (s.Check_AutoLisIgr)
        autoTimer_->start();
    else
        autoTimer_->stop();
    // The relayout also applies the band heights and the bar, which Place does not set.
    RelayoutGameWindow();
}

void GameWindow::ApplyPage(const QList<kiosk::GamePager::Placement>& page)
{
    const kiosk::GamePager::Options o = PagerOptions();
    QSet<int> filled;
    for (const auto& p : page) {
        // Tile is used here, not EnsureTile, so a later page fills only slots that BuildGameWindow
        // created.
        GameTile* t = Tile(p.slot);
        if (!t)
            continue;
        Place(t, p.game, false);
        filled.insert(p.slot);
    }
    // Slots the page left without a game show nothing (they would otherwise
    // show a game that a double click does not start).
    for (int slot = 0; slot < o.columns * o.rows; ++slot) {
        if (!filled.contains(slot))
            if (GameTile* t = Tile(slot)) {
                t->video()->Stop();
                t->hide();
            }
    }
}

void GameWindow::ShowNextPage(bool randomAllowed)
{
    QList<kiosk::GamePager::Placement> page;
    // ApplyPage runs only when the pager reports a page.
    if (pager_.NextPage(st_.Games, PagerOptions(), randomAllowed, &page))
        ApplyPage(page);
}

void GameWindow::ShowPreviousPage()
{
    QList<kiosk::GamePager::Placement> page;
    if (pager_.PreviousPage(st_.Games, PagerOptions(), &page))
        ApplyPage(page);
}

void GameWindow::PagingButtonClick(bool forward)
{
    // The idle timer is stopped before paging and started again afterwards, so the idle period
    // counts from the click. This happens even when paging is skipped because a game is running.
    if (idleTimerOff)
        idleTimerOff();
    if (!gameRunning || !gameRunning()) {
        // The buttons ask for the next page with random order not allowed; the auto timer asks for
        // it with random order allowed.
        if (forward)
            ShowNextPage(false);
        else
            ShowPreviousPage();
    }
    if (idleTimerOn)
        idleTimerOn();
}

void GameWindow::RelayoutGameWindow()
{
    if (!built_)
        return;
    const records::Settings& s = st_.Settings;
    const kiosk::GamePager::Options o = PagerOptions();
    const QSize tile = kiosk::TileSize(panel_->size(), o.columns, o.rows, s.Spin_RasOknVD);
    // Slots run row by row, so with 3 columns the tile in row 1, column 2 is slot 5.
    for (int slot = 0, j = 0; j < o.rows; ++j) {
        for (int k = 0; k < o.columns; ++k, ++slot) {
            GameTile* t = Tile(slot);
            if (!t)
                continue;
            t->setGeometry(
                kiosk::TileRect(QSize(std::max(0, tile.width()), std::max(0, tile.height())), j, k, s.Spin_RasOknVD));
            t->Arrange(s.Spin_HeVDvt, s.Spin_HeVDnt);
        }
    }
    // The background is resized only while it is shown; BuildGameWindow sizes it when it is shown
    // again.
    if (background_->isVisible())
        background_->setGeometry(panel_->rect());
    // The bar and splitter are shown and laid out only when Check_PokSrokuUprav is non-zero.
    const bool barOn = s.Check_PokSrokuUprav != 0;
    bar_->setVisible(barOn);
    splitter_->setVisible(barOn);
    if (barOn) {
        bar_->setFixedHeight(kiosk::ClampControlBarHeight(s.ButtonLabel_ItogSrokHeight));
        LayoutBar();
    }
}

void GameWindow::LayoutBar()
{
    const kiosk::GamePager::Options o = PagerOptions();
    // The buttons appear only when the grid holds fewer games than are in use: a 2x2 grid with 5
    // games shows them, while one with 4 games does not.
    const bool paging = o.columns * o.rows < kiosk::CountGamesInUse(st_.Games);
    const kiosk::PagingButtonRects r = kiosk::PagingButtons(bar_->width(), bar_->height());
    back_->setGeometry(r.back);
    forward_->setGeometry(r.forward);
    back_->setVisible(paging);
    forward_->setVisible(paging);
}

void GameWindow::SetControlBarHeight(int height)
{
    const int h = kiosk::ClampControlBarHeight(height);
    // The clamped height is stored in the settings as well as applied to the bar.
    st_.Settings.ButtonLabel_ItogSrokHeight = h;
    bar_->setFixedHeight(h);
    LayoutBar();
}

void GameWindow::PauseTileVideos()
{
    for (GameTile* t : Tiles())
        t->video()->Pause();
}

void GameWindow::ResumeTileVideos()
{
    for (GameTile* t : Tiles())
        if (t->isVisible())
            t->video()->Resume();
}

void GameWindow::StopTileVideos()
{
    for (GameTile* t : Tiles())
        t->video()->Stop();
    // The pager's state and the auto-paging timer are cleared along with the videos.
    pager_.Forget();
    autoTimer_->stop();
}

bool GameWindow::eventFilter(QObject* o, QEvent* e)
{
    if (o == panel_ && e->type() == QEvent::Resize) {
        RelayoutGameWindow();
    } else if (o == bar_) {
        if (e->type() == QEvent::Resize)
            LayoutBar();
        else if (e->type() == QEvent::MouseButtonDblClick)
            SetControlBarHeight(kiosk::kControlBarDoubleClickHeight);
    } else if (o == splitter_) {
        // The cast is only used in the mouse event branches below.
        auto* me = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress) {
            dragStartY_ = int(me->globalPosition().y());
            dragStartHeight_ = bar_->height();
        } else if (e->type() == QEvent::MouseMove && dragStartY_ >= 0) {
            // Dragging up makes the bar taller: from y 500 with a 40-pixel bar, moving to y 480
            // asks for 60.
            const int wanted = dragStartHeight_ - (int(me->globalPosition().y()) - dragStartY_);
            bool clamped = false;
            // This call only finds out whether the wanted height is out of range;
            // SetControlBarHeight does the clamping itself.
            kiosk::ClampControlBarHeight(wanted, &clamped);
            SetControlBarHeight(wanted);
            // At either limit the drag ends.
            if (clamped)
                dragStartY_ = -1;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            // A dragStartY_ of -1 means no drag is in progress, so further mouse moves are
            // ignored.
            dragStartY_ = -1;
        }
    }
    // The base result is returned, so every event still reaches its widget.
    return QObject::eventFilter(o, e);
}

// ---------------------------------------------------------------------------
// GameWindowMode
} // namespace kirvo::ui
