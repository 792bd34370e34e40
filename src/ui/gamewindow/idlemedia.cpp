#include "ui/gamewindow/idlemedia.h"

#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/gamewindow/videopanel.h"
#include "kiosk/gamegrid.h"
#include "kiosk/idlemedia.h"
#include "records/datetime.h"
#include "ui/games/videolength.h"

#include <QAction>
#include <QApplication>
#include <QAudioOutput>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kirvo::ui {

namespace {

void Beep(const records::Settings& s)
{
    if (s.IspolZvuk)
        QApplication::beep();
}

} // namespace

// ---------------------------------------------------------------------------
// AForm15

EnlargedPreview::EnlargedPreview(app::Station& station, const records::AListIgri& game, QWidget* mainWindow)
    : QDialog(mainWindow)
    , st_(station)
    , main_(mainWindow)
{
    setObjectName(QStringLiteral("AForm15"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(game.Name);
    if (mainWindow && (mainWindow->windowFlags() & Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(1, 1, 1, 1);
    tile_ = new GameTile(kiosk::kSlotEnlargedPreview, station.Settings.Radio_MetodOtbrVD == 1, this);
    v->addWidget(tile_);
    tile_->SetLook(station.Settings);
    tile_->SetCaptions(game);
    const QString newPic = NewBadgePicture(station.DataFolder);
    const QString hitPic = HitBadgePicture(station.DataFolder);
    tile_->SetBadges(records::ShowsNewBadge(game, station.Settings.Check_KolDnNew, station.Settings.Spin_KolDnNewI,
                                            QFileInfo::exists(newPic), ToDayNumber(QDateTime::currentDateTime())),
                     newPic, records::ShowsHitBadge(game, station.Settings.Check_KolHit, QFileInfo::exists(hitPic)),
                     hitPic);
    auto* closeAction = new QAction(QStringLiteral("Close"), this);
    closeAction->setObjectName(QStringLiteral("Action_Close"));
    connect(closeAction, &QAction::triggered, this, &QDialog::close);
    addAction(closeAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(tile_->video(), &VideoPanel::nativeSizeChanged, this, &EnlargedPreview::FitToVideo);
    connect(tile_->video(), &VideoPanel::ended, this, &QDialog::close);
    connect(tile_->video(), &VideoPanel::doubleClicked, this, &EnlargedPreview::Enlarge);
    resize(640 + 2, 480 + station.Settings.Spin_HeVDvt + station.Settings.Spin_HeVDnt + 2);
    tile_->video()->Play(game.PutVideo, false, false);
}

void EnlargedPreview::FitToVideo(QSize native)
{
    if (property("enlarged").toBool())
        return;
    const records::Settings& s = st_.Settings;
    resize(native.width() + 2, native.height() + s.Spin_HeVDvt + s.Spin_HeVDnt + 2);
}

void EnlargedPreview::Enlarge()
{
    if (!main_)
        return;
    setProperty("enlarged", true);
    const QRect area(main_->mapToGlobal(QPoint(0, 0)), main_->size());
    if (main_->windowFlags() & Qt::FramelessWindowHint)
        setWindowFlag(Qt::FramelessWindowHint, true);
    setGeometry(area);
    show();
}

void EnlargedPreview::closeEvent(QCloseEvent* e)
{
    tile_->video()->Stop();
    Beep(st_.Settings);
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------------------
// AForm16

IdleAdvert::IdleAdvert(app::Station& station, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , st_(station)
{
    setObjectName(QStringLiteral("AForm16"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    video_ = new VideoPanel(this);
    video_->setObjectName(QStringLiteral("PanelVD%1").arg(kiosk::kSlotAdvert));
    v->addWidget(video_);
    connect(video_, &VideoPanel::ended, this, [this] { PlayRandomAdvert(); });
    // A click on the video closes (it comes after the double-click time).
    connect(video_, &VideoPanel::clicked, this, &QDialog::close);
    auto* closeAction = new QAction(this);
    closeAction->setObjectName(QStringLiteral("Action_CloseAdvert"));
    closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(closeAction, &QAction::triggered, this, &QDialog::close);
    addAction(closeAction);
    start_ = QCursor::pos();
    QApplication::setOverrideCursor(Qt::BlankCursor);
    mouseWatch_.setInterval(100);
    connect(&mouseWatch_, &QTimer::timeout, this, [this] { CheckMouse(QCursor::pos()); });
    mouseWatch_.start();
    if (QScreen* scr = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(scr->geometry());
}

bool IdleAdvert::PlayRandomAdvert()
{
    records::Settings& s = st_.Settings;
    const QString file = kiosk::RandomFile(kiosk::MediaFolder(s.Edit_ZapReklVideoS, st_.DataFolder), QStringLiteral("*.avi"));
    if (file.isEmpty()) {
        s.Check_ZapReklVideo = 0;
        QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
        return false;
    }
    // The advertisement plays at full volume; it does not loop, the next
    // one is chosen at its end.
    video_->Play(file, false, false);
    return true;
}

void IdleAdvert::CheckMouse(QPoint now)
{
    if (kiosk::AdvertMouseMovedAway(start_, now))
        close();
}

void IdleAdvert::mousePressEvent(QMouseEvent* e)
{
    close();
    QDialog::mousePressEvent(e);
}

void IdleAdvert::closeEvent(QCloseEvent* e)
{
    mouseWatch_.stop();
    QApplication::restoreOverrideCursor();
    const records::Settings& s = st_.Settings;
    if (!s.CheckBox_Kursor && s.CheckBox_IspSensor)
        QApplication::setOverrideCursor(Qt::BlankCursor);
    video_->Stop();
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------------------

IdleMedia::IdleMedia(app::Station& station, QWidget* mainWindow, QObject* parent)
    : QObject(parent)
    , st_(station)
    , main_(mainWindow)
{
    PrepareMediaBackend();
    music_ = new QMediaPlayer(this);
    music_->setObjectName(QStringLiteral("MediaPlayerFM"));
    musicOut_ = new QAudioOutput(this);
    music_->setAudioOutput(musicOut_);
    connect(music_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia && !musicFile_.isEmpty())
            PlayRandomMusic();
    });
}

IdleMedia::~IdleMedia()
{
    if (advert_)
        advert_->close();
    music_->stop();
}

void IdleMedia::StartMusic()
{
    records::Settings& s = st_.Settings;
    if (s.Check_IspFonMuzk && !s.Edit_PapFonMuzk.isEmpty()
        && QFileInfo(kiosk::MediaFolder(s.Edit_PapFonMuzk, st_.DataFolder)).isDir())
        PlayRandomMusic();
    else
        s.Check_IspFonMuzk = 0;
}

void IdleMedia::StopMusic()
{
    musicFile_.clear();
    if (music_->playbackState() != QMediaPlayer::StoppedState)
        music_->stop();
}

bool IdleMedia::PlayRandomMusic()
{
    records::Settings& s = st_.Settings;
    const QString file = kiosk::RandomFile(kiosk::MediaFolder(s.Edit_PapFonMuzk, st_.DataFolder), QStringLiteral("*.mp3"));
    if (file.isEmpty()) {
        s.Check_IspFonMuzk = 0;
        return false;
    }
    music_->stop();
    musicFile_ = file;
    music_->setSource(MediaSourceUrl(file));
    music_->play();
    return true;
}

bool IdleMedia::musicPlaying() const
{
    return !musicFile_.isEmpty() && music_->playbackState() == QMediaPlayer::PlayingState;
}

EnlargedPreview* IdleMedia::ShowEnlargedPreview(const records::AListIgri& game)
{
    if (game.PutVideo.isEmpty() || !QFileInfo::exists(game.PutVideo))
        return nullptr;
    if (preview_)
        preview_->close();
    preview_ = new EnlargedPreview(st_, game, main_);
    connect(preview_, &QObject::destroyed, this, [this] {
        if (main_)
            main_->activateWindow();
    });
    preview_->open();
    return preview_;
}

IdleAdvert* IdleMedia::ShowIdleAdvert()
{
    if (advert_)
        return advert_;
    // Never over an operator's window, menu or pad: the advert would hide it
    // and take what the operator types. The idle timer tries again later.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return nullptr;
    records::Settings& s = st_.Settings;
    if (kiosk::CountFiles(kiosk::MediaFolder(s.Edit_ZapReklVideoS, st_.DataFolder), QStringLiteral("*.avi")) == 0) {
        s.Check_ZapReklVideo = 0;
        return nullptr;
    }
    advert_ = new IdleAdvert(st_, main_);
    connect(advert_, &QObject::destroyed, this, [this] {
        if (restartIdleTimer)
            restartIdleTimer();
        if (main_)
            main_->activateWindow();
    });
    advert_->PlayRandomAdvert();
    advert_->open();
    return advert_;
}

} // namespace kirvo::ui
