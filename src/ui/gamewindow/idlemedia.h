#pragma once
// Media around the game window: the enlarged preview of a game (AForm15,
// slot 102), the idle advertising window (AForm16, slot 103, random "*.avi"
// of the advertising folder) and the background music (random "*.mp3" of
// the music folder, one piece after another).
#include "app/station.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QAudioOutput;
class QMediaPlayer;

namespace kirvo::ui {

class GameTile;
class VideoPanel;

// AForm15: one game's video with its captions, closing at the video's end,
// with Esc or "Close"; a double click enlarges it to the main window.
class EnlargedPreview : public QDialog {
    Q_OBJECT
public:
    EnlargedPreview(app::Station& station, const records::AListIgri& game, QWidget* mainWindow);
    GameTile* tile() const { return tile_; }
    void Enlarge();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FitToVideo(QSize native);
    app::Station& st_;
    QPointer<QWidget> main_;
    GameTile* tile_;
};

// AForm16: full screen, borderless; closes when the mouse moves more than 50
// pixels away, with Ctrl+A or a click.
class IdleAdvert : public QDialog {
    Q_OBJECT
public:
    IdleAdvert(app::Station& station, QWidget* parent);
    // Plays a random advertising video; false (and the option switched off)
    // when the folder has none.
    bool PlayRandomAdvert();
    VideoPanel* video() const { return video_; }
    QPoint startPos() const { return start_; }
    // The mouse check, also for tests (positions in screen pixels).
    void CheckMouse(QPoint now);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    app::Station& st_;
    VideoPanel* video_ = nullptr;
    QPoint start_;
    QTimer mouseWatch_;
};

class IdleMedia : public QObject {
    Q_OBJECT
public:
    IdleMedia(app::Station& station, QWidget* mainWindow, QObject* parent = nullptr);
    ~IdleMedia() override;

    // Background music: starts when the option is on and its folder exists,
    // else switches the option off.
    void StartMusic();
    void StopMusic();
    bool PlayRandomMusic();
    bool musicPlaying() const;
    QString musicFile() const { return musicFile_; }

    // Modal windows opened without blocking the caller; null when not shown.
    EnlargedPreview* ShowEnlargedPreview(const records::AListIgri& game);
    IdleAdvert* ShowIdleAdvert();
    IdleAdvert* advert() const { return advert_; }
    EnlargedPreview* preview() const { return preview_; }

    // Called when an idle window closes (the idle timer restarts).
    std::function<void()> restartIdleTimer;

private:
    app::Station& st_;
    QPointer<QWidget> main_;
    QMediaPlayer* music_ = nullptr;
    QAudioOutput* musicOut_ = nullptr;
    QString musicFile_;
    QPointer<IdleAdvert> advert_;
    QPointer<EnlargedPreview> preview_;
};

} // namespace kirvo::ui
