#include "ui/gamewindow/videopanel.h"

#include "i18n/dialogs.h"
#include "kiosk/layout.h"
#include "records/datetime.h"
#include "ui/games/videolength.h"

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
    std::vector<int> xs(static_cast<size_t>(tw));
    for (int x = 0; x < tw; ++x)
        xs[size_t(x)] = int(int64_t(x) * w / tw);
    const int uPlane = fmt == QVideoFrameFormat::Format_YV12 ? 2 : 1;
    const int vPlane = fmt == QVideoFrameFormat::Format_YV12 ? 1 : 2;
    for (int y = 0; y < th; ++y) {
        const int sy = int(int64_t(y) * h / th);
        const uchar* yRow = f.bits(0) + sy * f.bytesPerLine(0);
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
                d = uRow[(sx / 2) * 2] - 128;
                e = uRow[(sx / 2) * 2 + 1] - 128;
            }
            dst[x] = qRgb(Clamp8((c + 409 * e + 128) >> 8), Clamp8((c - 100 * d - 208 * e + 128) >> 8),
                          Clamp8((c + 516 * d + 128) >> 8));
        }
    }
    f.unmap();
    return out;
}

} // namespace

namespace {

// The thread the tile players live in. A player does its control work (a
// start, a stop, the seek of a loop) on the thread it belongs to; on the
// window's thread that held the window at every loop point. The thread
// runs until the program ends.
QObject* MediaThread()
{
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
template <typename F> void OnMediaThread(QObject* target, F&& f)
{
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
    connect(player_, &QMediaPlayer::mediaStatusChanged, player_, [p](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia && p->property("kirvoLoop").toBool()) {
            p->setPosition(0);
            p->play();
        }
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, &VideoPanel::Failed);
    clickWait_.setSingleShot(true);
    connect(&clickWait_, &QTimer::timeout, this, &VideoPanel::clicked);
}

VideoPanel::~VideoPanel()
{
    QMediaPlayer* p = player_;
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
    playing_ = false;
    QMediaPlayer* p = player_;
    OnMediaThread(p, [p] {
        if (p->playbackState() == QMediaPlayer::PlayingState)
            p->pause();
    });
}

void VideoPanel::Resume()
{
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
    return FitVideoRect(width(), height(), native_.width(), native_.height());
}

void VideoPanel::OnFrame(const QVideoFrame& f)
{
    if (!f.isValid() || !framesOpen_)
        return;
    frame_ = f;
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
    if (!frame_.isValid()) {
        if (!notice_.isEmpty()) {
            p.setPen(QColor(230, 230, 230));
            p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, notice_);
        }
        return;
    }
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
} // namespace kirvo::ui
