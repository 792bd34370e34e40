#pragma once
// The station's camera and screen recorder in the window: the photo log (a
// photo with each action log entry or on motion), its controls on the
// administrator tab with the camera preview, the card holder tab's camera
// view and snapshot, the recorder's options dialog, and the recording of
// every game the session starts.
//
// The main window owns one:
//   camera_ = new StationCamera(station_, settingsTabs_, settingsPages_, this);
//   start:    StartPhotoLog() (after the action log is configured),
//             StartRecorder(gameMode_->session())
//   closing:  StopPhotoLog(); destruction: FreeRecorder() before the session
// The settings being applied put the photo log and recorder options into
// effect by themselves. Controls are found by their object names.
#include "app/station.h"
#include "photolog/camera.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QTimer;
class QUrl;

namespace kirvo::kiosk {
class GameSession;
}
namespace kirvo::photolog {
class PhotoLog;
}
namespace kirvo::recorder {
class ScreenRecorder;
class SessionRecorder;
} // namespace kirvo::recorder

namespace kirvo::ui {

class SettingsPages;

class StationCamera : public QObject {
    Q_OBJECT
public:
    StationCamera(app::Station& station, QWidget* settingsRoot, SettingsPages* pages, QObject* parent = nullptr);
    ~StationCamera() override;

    // The cameras the station uses (the machine's by default); set before
    // StartPhotoLog. Tests give video files.
    void SetCameraProvider(std::unique_ptr<photolog::CameraProvider> cameras);
    photolog::CameraProvider& cameras() { return *cameras_; }

    // ---- start, settings, close ----
    // Creates the photo log, makes it the action log's photo and applies
    // the settings (the camera of the stored name, the motion timer).
    void StartPhotoLog();
    // Creates the recorder, applies its stored options and records each game
    // the session starts while recording is on. Its failures go to the
    // action log and to the station's notices for the operator.
    void StartRecorder(kiosk::GameSession& session);
    // The settings were applied: photo log and recorder follow them.
    void Apply();
    // The window closes: the motion timer and every camera stop.
    void StopPhotoLog();
    // Recordings are finished and the session's hooks released.
    void FreeRecorder();

    photolog::PhotoLog* photoLog() const { return photoLog_.get(); }
    recorder::ScreenRecorder* screenRecorder() const { return recorder_.get(); }
    recorder::SessionRecorder* sessionRecorder() const { return session_.get(); }

    // ---- the controls ----
    // "Показать": the oldest photo of the photo-log folder on the page,
    // opened with the desktop's program; without photos the operator is
    // told so.
    void ShowPhotoLog();
    // "Настройки" of the recording: the options dialog; "OK" stores the
    // options and puts them on the recorder.
    void OpenRecorderOptions();
    // A camera chosen on the administrator tab: while the page's action log
    // and photo log are on, the photo log (photos and preview) switches to
    // it at once; the choice is stored when the settings are applied.
    void ChooseCamera(const QString& name);
    // The card holder tab's camera view on or off.
    void SetCardCamera(bool on);
    bool CardCameraOn() const { return cardSource_ != nullptr; }
    // The snapshot: a JPEG in "fotolog", its path into Edit_FotoKientDK.
    void TakeCardSnapshot();

    // Replaceable steps (tests): the desktop's opener, running a modal
    // dialog (its result), the program recording and listing codecs.
    std::function<bool(const QUrl&)> openUrl;
    std::function<int(QDialog&)> runDialog;
    QString ffmpeg = QStringLiteral("ffmpeg");

signals:
    // A card holder snapshot was stored (the path) or failed (empty path).
    void cardSnapshotTaken(const QString& path);
    // The recorder queued a notice for the operator (a recording failed or
    // goes without sound) in the station's notices.
    void noticeQueued();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachSettingsPage();
    void AttachCardTab();
    void UpdatePreview();
    void ShowFrames();
    QWidget* Control(const char* name) const;

    app::Station& station_;
    QWidget* root_;
    SettingsPages* pages_;
    std::unique_ptr<photolog::CameraProvider> cameras_;
    std::unique_ptr<photolog::PhotoLog> photoLog_;
    std::unique_ptr<recorder::ScreenRecorder> recorder_;
    std::unique_ptr<recorder::SessionRecorder> session_;
    // The camera preview of the administrator tab and the card tab's view.
    QPointer<QLabel> preview_;
    QPointer<QLabel> cardView_;
    std::shared_ptr<photolog::FrameSource> cardSource_;
    bool photoShownBefore_ = false;
    bool placeholderShownBefore_ = false;
    QTimer* frames_ = nullptr;
};

} // namespace kirvo::ui
