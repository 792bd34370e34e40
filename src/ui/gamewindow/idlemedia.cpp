/*
 * Owns the background music player and keeps at most one enlarged preview and one idle advert
 * open, each tracked by a QPointer that turns null when the dialog is deleted. Music plays random
 * files from the music folder, choosing another at each end while musicFile_ is set. When a media
 * folder is missing or empty, the matching Settings option is switched off. Destroying either
 * dialog reactivates the main window; destroying the advert also calls restartIdleTimer.
 */
#include "ui/gamewindow/idlemedia.h"

#include "kiosk/gamegrid.h"
#include "kiosk/idlemedia.h"
#include "records/datetime.h"
#include "ui/games/videolength.h"
#include "ui/gamewindow/enlargedpreview.h"
#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/gamewindow/idleadvert.h"
#include "ui/gamewindow/videopanel.h"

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
    // A new piece follows only while musicFile_ is set. StopMusic clears it before stopping, so a
    // deliberate stop does not chain into another piece.
    connect(music_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia && !musicFile_.isEmpty())
            PlayRandomMusic();
    });
}

IdleMedia::~IdleMedia()
{
    // An open advert is closed so its closeEvent restores the cursor and stops its video.
    if (advert_)
        advert_->close();
    music_->stop();
}

void IdleMedia::StartMusic()
{
    records::Settings& s = st_.Settings;
    // An option that is off, an empty folder name or a missing directory all switch the option
    // off. Later calls then do nothing until the setting is turned on again.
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
    const QString file
        = kiosk::RandomFile(kiosk::MediaFolder(s.Edit_PapFonMuzk, st_.DataFolder), QStringLiteral("*.mp3"));
    if (file.isEmpty()) {
        s.Check_IspFonMuzk = 0;
        return false;
    }
    // musicFile_ is set before play so the EndOfMedia handler sees the chain as active.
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
    // The old preview is closed before the new one opens, so only one exists at a time.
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
    // A repeated call while an advert is open returns the same window instead of making another.
    if (advert_)
        return advert_;
    // Never over an operator's window, menu or pad: the advert would hide it
    // and take what the operator types. The idle timer tries again later.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return nullptr;
    records::Settings& s = st_.Settings;
    // Files are counted before the dialog is made, so an empty folder switches the option off
    // without creating a window.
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
    // The first advert starts before open(); open() does not block, so this returns while the
    // advert plays.
    advert_->PlayRandomAdvert();
    advert_->open();
    return advert_;
}

} // namespace kirvo::ui
