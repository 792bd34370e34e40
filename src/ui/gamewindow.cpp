/*
 * Shows the game catalogue as a grid of video tiles on a page and ties the grid to game sessions.
 * VideoPanel plays one video with a QMediaPlayer living on a shared media thread and converts
 * frames on the GUI thread only when painting; GameTile stacks two caption bands, a VideoPanel,
 * two badges and a frame. GameWindow finds or makes the page's panel, splitter and control bar,
 * asks kiosk::GamePager which game goes into which slot, places the tiles, pages automatically and
 * lays out on resize. GameWindowMode owns the window, the idle media, a kiosk::GameSession and the
 * hot keys, turning tile clicks into previews and double clicks into starts; Enter builds the grid
 * and Leave stops it.
 */
#include "gamewindow.h"

#include "idlemedia.h"
#include "kiosk/layout.h"
#include "videolength.h"

#include "i18n/dialogs.h"
#include "records/datetime.h"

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

// The badge pictures live in a static library: their resources are
// registered by hand (outside any namespace, as the macro requires).
static void KirvoInitBadgeResources()
{
    Q_INIT_RESOURCE(gamewindow);
}

namespace kirvo::ui {

using kiosk::FitVideoRect;

QColor ColorOf(int32_t c)
{
    // Low byte red, next byte green, third byte blue, top byte ignored: 0x00FF8000 gives red 0,
    // green 128, blue 255.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QFont FontOf(const records::TFon& f)
{
    QFont q;
    if (!f.Na.isEmpty())
        q.setFamily(f.Na);
    // A point size wins over the pixel height; a negative height counts by its size, e.g. He = -16
    // gives 16 px. An empty name or zero sizes keep QFont's defaults.
    if (f.Si > 0)
        q.setPointSize(f.Si);
    else if (f.He != 0)
        q.setPixelSize(std::abs(f.He));
    q.setBold(f.St.testFlag(records::FontStyle::Bold));
    q.setItalic(f.St.testFlag(records::FontStyle::Italic));
    q.setUnderline(f.St.testFlag(records::FontStyle::Underline));
    q.setStrikeOut(f.St.testFlag(records::FontStyle::StrikeOut));
    if (f.Pi == records::FontPitch::Fixed)
        q.setFixedPitch(true);
    return q;
}

namespace {

QString BadgePicture(const QString& dataFolder, const char* name)
{
    // The function-local static registers the resources exactly once, on the first badge lookup.
    static const bool resources = (KirvoInitBadgeResources(), true);
    Q_UNUSED(resources);
    const QString own = QDir(dataFolder).filePath(QString::fromLatin1(name));
    // A picture of that name in the data folder replaces the built-in one; with no data folder the
    // built-in resource is used.
    if (!dataFolder.isEmpty() && QFileInfo::exists(own))
        return own;
    return QStringLiteral(":/kirvo/badges/") + QString::fromLatin1(name);
}

void SetBand(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without autoFillBackground the Window colour would not be painted on a plain QWidget.
    w->setAutoFillBackground(true);
}

// The frame drawn over a tile ("Окантовка").
class TileFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(200, 200, 200), 1));
        // adjusted(0, 0, -1, -1) keeps the 1 px right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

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
        if (pixmap.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Without proportional or stretch the picture keeps its natural size; centring then crops
        // a picture larger than the widget evenly on both sides. Proportional without stretch:
        // 800x600 in a 400x400 widget becomes 400x300 at y = 50.
        QSize s = pixmap.size();
        if (proportional) {
            // Scaled to fit with its proportions; without stretching only
            // made smaller, never larger.
            if (stretch || s.width() > width() || s.height() > height())
                s = s.scaled(size(), Qt::KeepAspectRatio);
        } else if (stretch) {
            s = size();
        }
        const QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        p.drawPixmap(r, pixmap);
    }
};

inline uint8_t Clamp8(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The frame converted straight to the size it is shown at (nearest
// sample): only the pixels shown are converted, which keeps a grid of
// videos cheap. Planar and semi-planar 4:2:0 frames are converted here,
// others by Qt.
QImage FrameImage(const QVideoFrame& in, QSize target)
{
    // An empty target gives a null image, which paintEvent does not draw.
    if (target.isEmpty())
        return {};
    QVideoFrame f = in;
    const QVideoFrameFormat::PixelFormat fmt = f.pixelFormat();
    const bool planar = fmt == QVideoFrameFormat::Format_YUV420P || fmt == QVideoFrameFormat::Format_YV12;
    const bool semi = fmt == QVideoFrameFormat::Format_NV12;
    if ((!planar && !semi) || !f.map(QVideoFrame::ReadOnly))
        return f.toImage().scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int w = f.width();
    const int h = f.height();
    const int tw = target.width();
    const int th = target.height();
    QImage out(target, QImage::Format_RGB32);
    // The source column of each target column is computed once as x*w/tw in 64 bits, e.g. a
    // 1920-wide frame shown 480 wide samples every fourth column.
    std::vector<int> xs(static_cast<size_t>(tw));
    for (int x = 0; x < tw; ++x)
        xs[size_t(x)] = int(int64_t(x) * w / tw);
    // YUV420P has U in plane 1 and V in plane 2, YV12 swaps them; NV12 has one interleaved UV
    // plane at index 1.
    const int uPlane = fmt == QVideoFrameFormat::Format_YV12 ? 2 : 1;
    const int vPlane = fmt == QVideoFrameFormat::Format_YV12 ? 1 : 2;
    for (int y = 0; y < th; ++y) {
        const int sy = int(int64_t(y) * h / th);
        const uchar* yRow = f.bits(0) + sy * f.bytesPerLine(0);
        // Chroma has half the resolution in both directions, hence row sy/2 and column sx/2.
        const uchar* uRow = f.bits(uPlane) + (sy / 2) * f.bytesPerLine(uPlane);
        const uchar* vRow = planar ? f.bits(vPlane) + (sy / 2) * f.bytesPerLine(vPlane) : nullptr;
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < tw; ++x) {
            const int sx = xs[size_t(x)];
            const int c = (yRow[sx] - 16) * 298;
            int d, e;
            if (planar) {
                d = uRow[sx / 2] - 128;
                e = vRow[sx / 2] - 128;
            } else {
                // In NV12, U and V alternate, so chroma pair sx/2 sits at bytes 2*(sx/2) and
                // 2*(sx/2)+1.
                d = uRow[(sx / 2) * 2] - 128;
                e = uRow[(sx / 2) * 2 + 1] - 128;
            }
            // Fixed-point conversion scaled by 256: +128 rounds before the shift by 8, and Clamp8
            // limits each channel to 0..255.
            dst[x] = qRgb(Clamp8((c + 409 * e + 128) >> 8), Clamp8((c - 100 * d - 208 * e + 128) >> 8),
                          Clamp8((c + 516 * d + 128) >> 8));
        }
    }
    f.unmap();
    return out;
}

} // namespace

QString NewBadgePicture(const QString& dataFolder)
{
    return BadgePicture(dataFolder, "new.png");
}

QString HitBadgePicture(const QString& dataFolder)
{
    return BadgePicture(dataFolder, "hit.png");
}

// ---------------------------------------------------------------------------
// VideoPanel

namespace {

// The thread the tile players live in. A player does its control work (a
// start, a stop, the seek of a loop) on the thread it belongs to; on the
// window's thread that held the window at every loop point. The thread
// runs until the program ends.
QObject* MediaThread()
{
    // Made on first use and never deleted; the anchor QObject lives on that thread, so queued
    // calls aimed at it run there.
    static QObject* anchor = [] {
        auto* t = new QThread;
        t->setObjectName(QStringLiteral("kirvo-media"));
        t->start();
        auto* o = new QObject;
        o->moveToThread(t);
        return o;
    }();
    return anchor;
}

// Runs `f` on the media thread without waiting for it.
template <typename F>
void OnMediaThread(QObject* target, F&& f)
{
    // Queued, so f runs later on the target's thread; callers capture raw pointers and values by
    // copy rather than members of the panel.
    QMetaObject::invokeMethod(target, std::forward<F>(f), Qt::QueuedConnection);
}

} // namespace

VideoPanel::VideoPanel(QWidget* parent)
    : QWidget(parent)
{
    PrepareMediaBackend();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // The player, its video sink and its audio output are made on the media
    // thread (once per panel) and live there; frames, states and errors come
    // back to this panel as queued signals.
    QMediaPlayer* player = nullptr;
    QVideoSink* sink = nullptr;
    QAudioOutput* audio = nullptr;
    // Blocking queued: the constructor waits until the media thread has made the objects, so the
    // three pointers are set when the call returns. A panel must therefore not be built on the
    // media thread itself.
    QMetaObject::invokeMethod(
        MediaThread(),
        [&] {
            player = new QMediaPlayer;
            sink = new QVideoSink(player);
            audio = new QAudioOutput(player);
            player->setVideoSink(sink);
            player->setAudioOutput(audio);
        },
        Qt::BlockingQueuedConnection);
    player_ = player;
    sink_ = sink;
    audio_ = audio;
    connect(sink_, &QVideoSink::videoFrameChanged, this, &VideoPanel::OnFrame);
    // playing_ follows the player through queued signals, so it can lag behind the values Play,
    // Pause and Stop set at once.
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState s) { playing_ = s == QMediaPlayer::PlayingState; });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        // Frames of the file asked for come after it is loaded; the ones
        // still queued from the file before are not shown.
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferingMedia || s == QMediaPlayer::BufferedMedia)
            framesOpen_ = !file_.isEmpty();
        if (s == QMediaPlayer::InvalidMedia)
            Failed();
        else if (s == QMediaPlayer::EndOfMedia)
            emit ended();
    });
    // A looping video starts again at its end, on the media thread.
    QMediaPlayer* p = player_;
    // The player is the context object, so this runs on the media thread, where Play sets and Stop
    // clears the kirvoLoop property.
    connect(player_, &QMediaPlayer::mediaStatusChanged, player_, [p](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia && p->property("kirvoLoop").toBool()) {
            p->setPosition(0);
            p->play();
        }
    });
    // Errors and invalid media both end in Failed, which reports only once per file.
    connect(player_, &QMediaPlayer::errorOccurred, this, &VideoPanel::Failed);
    // A single click waits one double-click interval before clicked is emitted, so a double click
    // can cancel it.
    clickWait_.setSingleShot(true);
    connect(&clickWait_, &QTimer::timeout, this, &VideoPanel::clicked);
}

VideoPanel::~VideoPanel()
{
    QMediaPlayer* p = player_;
    // The player is deleted on the media thread that owns it; its sink and audio output are its
    // children and go with it.
    OnMediaThread(p, [p] {
        p->stop();
        delete p;
    });
}

QString VideoPanel::CannotPlayText(const QString& file)
{
    return QStringLiteral("Не удается прорендерить файл: ") + file;
}

void VideoPanel::Play(const QString& file, bool loop, bool muted)
{
    // The panel's state is reset at once on the GUI thread, while the player work is queued.
    // framesOpen_ stays false until the player reports the new file loaded, so OnFrame drops
    // frames of the previous source.
    loop_ = loop;
    file_ = file;
    failed_ = false;
    notice_.clear();
    // Nothing of the previous video stays on the panel.
    frame_ = QVideoFrame();
    image_ = QImage();
    update();
    playing_ = true;
    framesOpen_ = false;
    QMediaPlayer* p = player_;
    QAudioOutput* a = audio_;
    // The URL, possibly a new link, is resolved here before it is handed over.
    const QUrl url = MediaSourceUrl(file);
    OnMediaThread(p, [p, a, url, loop, muted] {
        a->setMuted(muted);
        a->setVolume(1.0f);
        p->setProperty("kirvoLoop", loop);
        p->stop();
        p->setSource(url);
        p->play();
    });
}

void VideoPanel::Failed()
{
    // failed_ is cleared by Play and Stop; with no file (after Stop) nothing is reported, so
    // errors from clearing the source stay silent.
    if (failed_ || file_.isEmpty())
        return;
    failed_ = true;
    frame_ = QVideoFrame();
    image_ = QImage();
    update();
    emit failed(CannotPlayText(file_));
}

void VideoPanel::SetNotice(const QString& text)
{
    notice_ = text;
    update();
}

void VideoPanel::Pause()
{
    // playing_ is false at once; the player pauses only if it is still playing when the queued
    // call runs.
    playing_ = false;
    QMediaPlayer* p = player_;
    OnMediaThread(p, [p] {
        if (p->playbackState() == QMediaPlayer::PlayingState)
            p->pause();
    });
}

void VideoPanel::Resume()
{
    // Nothing to resume after Stop or before the first Play.
    if (file_.isEmpty())
        return;
    playing_ = true;
    QMediaPlayer* p = player_;
    OnMediaThread(p, [p] { p->play(); });
}

void VideoPanel::Stop()
{
    playing_ = false;
    framesOpen_ = false;
    QMediaPlayer* p = player_;
    OnMediaThread(p, [p] {
        // The loop property is cleared before stopping, so the loop handler cannot restart the
        // video; clearing the source lets the player release the file.
        p->setProperty("kirvoLoop", false);
        p->stop();
        p->setSource(QUrl());
    });
    file_.clear();
    failed_ = false;
    notice_.clear();
    frame_ = QVideoFrame();
    image_ = QImage();
    update();
}

bool VideoPanel::playing() const
{
    return playing_;
}

QRect VideoPanel::VideoRect() const
{
    // Uses the size of the last frame; before any frame native_ is empty and FitVideoRect decides.
    return FitVideoRect(width(), height(), native_.width(), native_.height());
}

void VideoPanel::OnFrame(const QVideoFrame& f)
{
    // Invalid frames and frames before the new file is loaded are dropped.
    if (!f.isValid() || !framesOpen_)
        return;
    frame_ = f;
    // Conversion waits for painting, so a frame that is never shown is never converted; only the
    // video rectangle is repainted.
    imageStale_ = true;
    ++frames_;
    const QSize s = f.size();
    if (s != native_ && s.isValid()) {
        native_ = s;
        emit nativeSizeChanged(s);
    }
    if (isVisible())
        update(VideoRect());
}

void VideoPanel::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect r = VideoRect();
    // Black around the picture.
    const QRegion around = QRegion(e->rect()).subtracted(image_.isNull() && !frame_.isValid() ? QRegion() : QRegion(r));
    for (const QRect& a : around)
        p.fillRect(a, Qt::black);
    // The notice is drawn only while there is no frame, e.g. after Failed cleared it.
    if (!frame_.isValid()) {
        if (!notice_.isEmpty()) {
            p.setPen(QColor(230, 230, 230));
            p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, notice_);
        }
        return;
    }
    // The image is converted again when a new frame arrived or the panel changed size.
    if (imageStale_ || image_.size() != r.size()) {
        image_ = FrameImage(frame_, r.size());
        imageStale_ = false;
    }
    if (!image_.isNull())
        p.drawImage(r.topLeft(), image_);
}

void VideoPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        clickWait_.start(QApplication::doubleClickInterval());
    QWidget::mousePressEvent(e);
}

void VideoPanel::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click pending: the single click does nothing.
    clickWait_.stop();
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

// ---------------------------------------------------------------------------
// GameTile

GameTile::GameTile(int slot, bool mediaPlayerMethod, QWidget* parent)
    : QFrame(parent)
    , slot_(slot)
{
    // Children are named with the slot number so lookups by name find them; the video panel is
    // named PanelMP or PanelDS after the display method. Captions, badges and frame let mouse
    // events through to the video panel; badges and frame stay hidden until SetBadges and SetLook.
    setObjectName(QStringLiteral("PanelVD%1").arg(slot));
    shapeV_ = new QWidget(this);
    shapeV_->setObjectName(QStringLiteral("ShapeVDv%1").arg(slot));
    shapeN_ = new QWidget(this);
    shapeN_->setObjectName(QStringLiteral("ShapeVDn%1").arg(slot));
    textV_ = new QLabel(this);
    textV_->setObjectName(QStringLiteral("TextVDv%1").arg(slot));
    textN_ = new QLabel(this);
    textN_->setObjectName(QStringLiteral("TextVDn%1").arg(slot));
    for (QLabel* l : {textV_, textN_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(false);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    video_ = new VideoPanel(this);
    video_->setObjectName(QStringLiteral("%1%2").arg(mediaPlayerMethod ? QStringLiteral("PanelMP") : QStringLiteral("PanelDS")).arg(slot));
    imNew_ = new QLabel(this);
    imNew_->setObjectName(QStringLiteral("PanelImNew%1").arg(slot));
    imHit_ = new QLabel(this);
    imHit_->setObjectName(QStringLiteral("PanelImHit%1").arg(slot));
    for (QLabel* b : {imNew_, imHit_}) {
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setAttribute(Qt::WA_TranslucentBackground);
        b->hide();
    }
    frame_ = new TileFrame(this);
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame_->hide();
}

void GameTile::SetLook(const records::Settings& s)
{
    hu_ = s.Spin_HeVDvt;
    hl_ = s.Spin_HeVDnt;
    SetBand(shapeV_, ColorOf(s.Color_FonVDv));
    SetBand(shapeN_, ColorOf(s.Color_FonVDn));
    textV_->setFont(FontOf(s.FontUpper));
    textN_->setFont(FontOf(s.FontLower));
    QPalette pv = textV_->palette();
    pv.setColor(QPalette::WindowText, ColorOf(s.FontUpper.Co));
    textV_->setPalette(pv);
    QPalette pn = textN_->palette();
    pn.setColor(QPalette::WindowText, ColorOf(s.FontLower.Co));
    textN_->setPalette(pn);
    // Any nonzero Check_OkontPV shows the frame.
    frame_->setVisible(s.Check_OkontPV != 0);
    Arrange(hu_, hl_);
}

void GameTile::Arrange(int upperHeight, int lowerHeight)
{
    hu_ = upperHeight;
    hl_ = lowerHeight;
    const int w = width();
    const int h = height();
    shapeV_->setGeometry(0, 0, w, hu_);
    textV_->setGeometry(0, 0, w, hu_);
    shapeN_->setGeometry(0, h - hl_, w, hl_);
    textN_->setGeometry(0, h - hl_, w, hl_);
    // The video fills the space between the bands and never goes below 0 high, e.g. a 200-high
    // tile with bands of 120 and 100 leaves 0.
    video_->setGeometry(0, hu_, w, std::max(0, h - hu_ - hl_));
    // The badges sit on the video's top corners, below the upper caption, so
    // that they never hide the start of a long name or the note line.
    imNew_->move(0, hu_);
    imHit_->move(w - imHit_->width(), hu_);
    // The frame covers the whole tile and is raised above every other child.
    frame_->setGeometry(rect());
    frame_->raise();
}

void GameTile::SetCaptions(const records::AListIgri& g)
{
    textV_->setText(kiosk::UpperCaption(g));
    textN_->setText(kiosk::LowerCaption(g));
}

void GameTile::SetBadges(bool showNew, const QString& newPicture, bool showHit, const QString& hitPicture)
{
    auto set = [](QLabel* l, bool show, const QString& file) {
        QPixmap pm;
        // A picture that cannot be loaded hides its badge, as when the badge is not wanted.
        if (show && !pm.load(file))
            show = false;
        if (show) {
            l->setPixmap(pm);
            l->resize(pm.size());
            l->show();
            l->raise();
        } else {
            l->hide();
        }
    };
    set(imNew_, showNew, newPicture);
    set(imHit_, showHit, hitPicture);
    // Moved after resizing to its picture, so the hit badge meets the right edge.
    imHit_->move(width() - imHit_->width(), hu_);
    frame_->raise();
}

void GameTile::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // A resize keeps the band heights and moves the children.
    Arrange(hu_, hl_);
}

// ---------------------------------------------------------------------------
// GameWindow

GameWindow::GameWindow(app::Station& station, QWidget* page, QObject* parent)
    : QObject(parent)
    , st_(station)
    , page_(page)
{
    // Designed widgets of the page are used when present; each missing one is made and appended to
    // the page's vertical layout in the order panel, splitter, bar.
    panel_ = page->findChild<QWidget*>(QStringLiteral("Panel3"));
    bar_ = page->findChild<QWidget*>(QStringLiteral("ButtonLabel_ItogSrok"));
    splitter_ = page->findChild<QWidget*>(QStringLiteral("Splitter_ItogSrok"));
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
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
    // The splitter acts as the drag handle of the bar's height, handled in eventFilter.
    splitter_->setMinimumHeight(5);
    splitter_->setCursor(Qt::SplitVCursor);
    // The background lies under the tiles, passes clicks on, and stays hidden until
    // BuildGameWindow loads a picture.
    auto* bg = new BackgroundPicture(panel_);
    bg->setObjectName(QStringLiteral("Image_FonIzobr"));
    bg->setAttribute(Qt::WA_TransparentForMouseEvents);
    bg->hide();
    background_ = bg;

    back_ = new QPushButton(QStringLiteral("<--"), bar_);
    back_->setObjectName(QStringLiteral("Button_DVNazad"));
    forward_ = new QPushButton(QStringLiteral("-->"), bar_);
    forward_->setObjectName(QStringLiteral("Button_DVVpered"));
    for (QPushButton* b : {back_, forward_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
    }
    connect(back_, &QPushButton::clicked, this, [this] { PagingButtonClick(false); });
    connect(forward_, &QPushButton::clicked, this, [this] { PagingButtonClick(true); });

    autoTimer_ = new QTimer(this);
    autoTimer_->setObjectName(QStringLiteral("Timer_AutoLisIgr"));
    connect(autoTimer_, &QTimer::timeout, this, [this] {
        // Automatic paging skips a tick while a game runs and, unlike the paging buttons, passes
        // true for randomAllowed.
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
    // Each direction is clamped to 1..10, e.g. Spin_KolVDpoGor 0 gives one column;
    // Radio_AutoLisIgrN 1 selects chaotic paging.
    o.columns = std::clamp(int(s.Spin_KolVDpoGor), 1, 10);
    o.rows = std::clamp(int(s.Spin_KolVDpoVert), 1, 10);
    o.autoPaging = s.Check_AutoLisIgr != 0;
    o.chaotic = s.Radio_AutoLisIgrN == 1;
    return o;
}

GameTile* GameWindow::Tile(int slot) const
{
    // Null for slots out of range or never made.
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
    // tiles_ grows with nulls up to the slot, and a tile is made only once, so its signals are
    // connected once; the display method is fixed when the tile is made.
    while (tiles_.size() <= slot)
        tiles_.append(nullptr);
    if (!tiles_[slot]) {
        auto* t = new GameTile(slot, mediaPlayerMethod_, panel_);
        tiles_[slot] = t;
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
        // The video is the context object, so the connection ends with the tile.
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
    const records::AListIgri& g = st_.Games.at(game);
    t->SetLook(s);
    t->SetCaptions(g);
    // The video restarts only when the file changed or playback stopped, so a tile that keeps its
    // game keeps playing; checkVideo is not used.
    if (t->video()->file() != g.PutVideo || !t->video()->playing())
        t->video()->Play(g.PutVideo);
    const QString newPic = NewBadgePicture(st_.DataFolder);
    const QString hitPic = HitBadgePicture(st_.DataFolder);
    // The NEW badge counts the game's age on the station's own clock.
    const bool showNew = records::ShowsNewBadge(g, s.Check_KolDnNew, s.Spin_KolDnNewI, QFileInfo::exists(newPic),
                                                ToDayNumber(QDateTime::currentDateTime()));
    const bool showHit = records::ShowsHitBadge(g, s.Check_KolHit, QFileInfo::exists(hitPic));
    t->SetBadges(showNew, newPic, showHit, hitPic);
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
        bg->lower();
        bg->update();
    } else {
        // A background that is off or cannot be loaded switches Check_IspFonIzobr off in the
        // settings themselves.
        s.Check_IspFonIzobr = 0;
        bg->hide();
    }
    // The tiles of the first page.
    const kiosk::GamePager::Options o = PagerOptions();
    // Every existing tile is stopped and hidden first; only the first page's slots are shown
    // again.
    for (GameTile* t : Tiles()) {
        t->video()->Stop();
        t->hide();
    }
    const QSize tile = kiosk::TileSize(panel_->size(), o.columns, o.rows, s.Spin_RasOknVD);
    // The predicate given to the pager accepts only games whose video file exists.
    const auto page = pager_.BuildFirstPage(st_.Games, o, [](const records::AListIgri& g) {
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
    // Sets tile geometry, the background and the control bar.
    RelayoutGameWindow();
}

void GameWindow::ApplyPage(const QList<kiosk::GamePager::Placement>& page)
{
    const kiosk::GamePager::Options o = PagerOptions();
    QSet<int> filled;
    for (const auto& p : page) {
        // Pages never create tiles, so only slots made by BuildGameWindow can show a game.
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
    // The idle timer stops during paging and starts again afterwards; while a game runs the page
    // does not change.
    if (idleTimerOff)
        idleTimerOff();
    if (!gameRunning || !gameRunning()) {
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
    // Does nothing until BuildGameWindow has run once.
    if (!built_)
        return;
    const records::Settings& s = st_.Settings;
    const kiosk::GamePager::Options o = PagerOptions();
    const QSize tile = kiosk::TileSize(panel_->size(), o.columns, o.rows, s.Spin_RasOknVD);
    // Slots are numbered row by row: slot = row*columns + column, e.g. with 3 columns slot 4 is
    // row 1, column 1.
    for (int slot = 0, j = 0; j < o.rows; ++j) {
        for (int k = 0; k < o.columns; ++k, ++slot) {
            GameTile* t = Tile(slot);
            if (!t)
                continue;
            t->setGeometry(kiosk::TileRect(QSize(std::max(0, tile.width()), std::max(0, tile.height())), j, k,
                                           s.Spin_RasOknVD));
            t->Arrange(s.Spin_HeVDvt, s.Spin_HeVDnt);
        }
    }
    if (background_->isVisible())
        background_->setGeometry(panel_->rect());
    const bool barOn = s.Check_PokSrokuUprav != 0;
    bar_->setVisible(barOn);
    splitter_->setVisible(barOn);
    if (barOn) {
        // The stored height is clamped before use; the splitter shows and hides with the bar.
        bar_->setFixedHeight(kiosk::ClampControlBarHeight(s.ButtonLabel_ItogSrokHeight));
        LayoutBar();
    }
}

void GameWindow::LayoutBar()
{
    const kiosk::GamePager::Options o = PagerOptions();
    // The paging buttons show only when more games are in use than the grid holds, e.g. a 2x2 grid
    // with 5 games in use.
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
    // The clamped height is written to the settings, so it is saved with them.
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
    // Only visible tiles resume; the hidden ones were stopped by ApplyPage or BuildGameWindow.
    for (GameTile* t : Tiles())
        if (t->isVisible())
            t->video()->Resume();
}

void GameWindow::StopTileVideos()
{
    for (GameTile* t : Tiles())
        t->video()->Stop();
    // The pager forgets its state and automatic paging stops.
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
        // The cast is used only in the mouse branches below; dragStartY_ -1 means no drag.
        auto* me = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress) {
            dragStartY_ = int(me->globalPosition().y());
            dragStartHeight_ = bar_->height();
        } else if (e->type() == QEvent::MouseMove && dragStartY_ >= 0) {
            // New height is the start height minus the upward move, e.g. a 40 px bar dragged up 30
            // px becomes 70 px.
            const int wanted = dragStartHeight_ - (int(me->globalPosition().y()) - dragStartY_);
            bool clamped = false;
            kiosk::ClampControlBarHeight(wanted, &clamped);
            SetControlBarHeight(wanted);
            // At either limit the drag ends.
            if (clamped)
                dragStartY_ = -1;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            dragStartY_ = -1;
        }
    }
    return QObject::eventFilter(o, e);
}

// ---------------------------------------------------------------------------
// GameWindowMode

GameWindowMode::GameWindowMode(app::Station& station, QWidget* page, TimerLookup timers,
                               std::unique_ptr<platform::ProcessControl> processes, QObject* parent)
    : QObject(parent)
    , st_(station)
    , page_(page)
    , processes_(processes ? std::move(processes) : std::make_unique<platform::LinuxProcessControl>())
{
    // An empty lookup gives null for every name; only the idle timer is then made here.
    auto lookup = [&timers](const char* name) -> QTimer* {
        return timers ? timers(QString::fromLatin1(name)) : nullptr;
    };
    window_ = std::make_unique<GameWindow>(station, page);
    media_ = std::make_unique<IdleMedia>(station, page->window());
    idleTimer_ = lookup("Timer_ZapReklVideo");
    if (!idleTimer_) {
        idleTimer_ = new QTimer(this);
        idleTimer_->setObjectName(QStringLiteral("Timer_ZapReklVideo"));
    }
    // Stops the idle timer and starts it again, at least 1 s, only when the idle advert is
    // enabled.
    auto restartIdle = [this] {
        idleTimer_->stop();
        if (st_.Settings.Check_ZapReklVideo) {
            idleTimer_->setInterval(std::max(1, st_.Settings.Spin_ZapReklVideoI) * 1000);
            idleTimer_->start();
        }
    };
    connect(idleTimer_, &QTimer::timeout, this, [this] {
        // The idle advert shows only while no game runs.
        if (!session_->GameRunning())
            media_->ShowIdleAdvert();
    });
    media_->restartIdleTimer = restartIdle;

    kiosk::SessionHooks h;
    h.pauseTileVideos = [this] { window_->PauseTileVideos(); };
    h.resumeTileVideos = [this] { window_->ResumeTileVideos(); };
    h.stopMusic = [this] { media_->StopMusic(); };
    h.startMusic = [this] { media_->StartMusic(); };
    h.restartIdleTimer = restartIdle;
    h.setStayOnTop = [this](bool on) {
        if (setStayOnTop)
            setStayOnTop(on);
    };
    h.bringToFront = [this] {
        if (bringToFront)
            bringToFront();
    };
    // Without the hook the session takes it that game window mode is on.
    h.inGameWindowMode = [this] { return inGameWindowMode ? inGameWindowMode() : true; };
    kiosk::SessionTimers t;
    t.TimerZapuskIgr = lookup("TimerZapuskIgr");
    t.TimerZakrIgr = lookup("TimerZakrIgr");
    t.TimerProvZapIgra = lookup("TimerProvZapIgra");
    t.Timer_NeZapIgr = lookup("Timer_NeZapIgr");
    t.Timer_ActivGlForm = lookup("Timer_ActivGlForm");
    session_ = std::make_unique<kiosk::GameSession>(station, *processes_, h, t);
    window_->gameRunning = [this] { return session_->GameRunning(); };
    window_->idleTimerOff = [this] { idleTimer_->stop(); };
    window_->idleTimerOn = restartIdle;
    window_->tileClicked = [this](int slot) { PokazVideoIgri(slot); };
    window_->tileDoubleClicked = [this](int slot) { ZapuskIgri(slot); };

    hotKeys_ = std::make_unique<platform::GameHotKeys>();
    connect(hotKeys_.get(), &platform::GameHotKeys::deletePressed, this, [this] {
        // Delete closes the running game only in game window mode, or when no mode hook is set.
        if (!inGameWindowMode || inGameWindowMode())
            DeleteKey();
    });
    connect(hotKeys_.get(), &platform::GameHotKeys::ctrlSpacePressed, this, [this] {
        if (ctrlSpace)
            ctrlSpace();
    });
}

GameWindowMode::~GameWindowMode() = default;

QTimer* GameWindowMode::timer(const char* name) const
{
    // Session timers come first, then the idle and automatic paging timers by name; any other name
    // gives null.
    if (QTimer* t = session_->timer(name))
        return t;
    if (QString::fromLatin1(name) == QLatin1String("Timer_ZapReklVideo"))
        return idleTimer_;
    if (QString::fromLatin1(name) == QLatin1String("Timer_AutoLisIgr"))
        return window_->autoPagingTimer();
    return nullptr;
}

void GameWindowMode::Enter()
{
    // Builds the first page, starts the music and starts the idle countdown when the advert is
    // enabled.
    hotKeys_->SetRegistered(true);
    window_->BuildGameWindow();
    media_->StopMusic();
    media_->StartMusic();
    idleTimer_->stop();
    if (st_.Settings.Check_ZapReklVideo) {
        idleTimer_->setInterval(std::max(1, st_.Settings.Spin_ZapReklVideoI) * 1000);
        idleTimer_->start();
    }
}

void GameWindowMode::Leave()
{
    // Undoes Enter: hot keys off, idle countdown and music stopped, tile videos stopped.
    hotKeys_->SetRegistered(false);
    idleTimer_->stop();
    media_->StopMusic();
    window_->StopTileVideos();
}

void GameWindowMode::DeleteKey()
{
    session_->CloseRunningGame(false);
}

bool GameWindowMode::HotKey(int k)
{
    return session_->HotKeyStart(k);
}

void GameWindowMode::ShutDown()
{
    session_->CloseRunningGame(true);
}

bool GameWindowMode::TestStart(records::AListIgri& g)
{
    return session_->TestStart(g);
}

void GameWindowMode::ZapuskIgri(int slot)
{
    // The pager maps the slot to a catalogue index; a negative index (empty slot) or one outside
    // the catalogue is ignored.
    const int game = window_->pager().GameAt(slot);
    if (game < 0 || game >= st_.Games.size())
        return;
    session_->StartDecision(st_.Games.at(game));
}

void GameWindowMode::PokazVideoIgri(int slot)
{
    const int game = window_->pager().GameAt(slot);
    if (game < 0 || game >= st_.Games.size())
        return;
    const records::AListIgri& g = st_.Games.at(game);
    // A preview only for a game whose video file exists; with the idle advert on, its countdown
    // then starts over.
    if (g.PutVideo.isEmpty() || !QFileInfo::exists(g.PutVideo))
        return;
    media_->ShowEnlargedPreview(g);
    if (st_.Settings.Check_ZapReklVideo) {
        idleTimer_->stop();
        idleTimer_->start();
    }
}

} // namespace kirvo::ui
