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

class EnlargedPreview;
class IdleAdvert;

// The background music and the two idle windows of the game window.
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
