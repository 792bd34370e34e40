#pragma once
#include <QImage>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>
#include <QWidget>

class QAudioOutput;
class QVideoSink;

namespace kirvo::ui {

// A video panel: plays a file and paints its frames scaled by FitVideoRect
// on black. A single click is reported only once the double-click time has
// passed without a second click (a timer, the event loop keeps running).
class VideoPanel : public QWidget {
    Q_OBJECT
public:
    explicit VideoPanel(QWidget* parent = nullptr);
    ~VideoPanel() override;
    // Plays `file`; `loop` starts it again at its end.
    void Play(const QString& file, bool loop = true, bool muted = true);
    void Pause();
    void Resume();
    void Stop(); // and forget the file
    QString file() const { return file_; }
    bool playing() const;
    QSize NativeSize() const { return native_; }
    QRect VideoRect() const;
    int framesShown() const { return frames_; }
    // The player lives on the media thread: use it only through queued
    // calls.
    QMediaPlayer* player() const { return player_; }
    // A text shown on black in place of the video (the reason a video does
    // not play, with warnings on); cleared by the next Play or Stop.
    void SetNotice(const QString& text);
    QString notice() const { return notice_; }
    // The text of a file that cannot be played.
    static QString CannotPlayText(const QString& file);

signals:
    void clicked();
    void doubleClicked();
    void ended();
    void nativeSizeChanged(QSize size);
    // The file cannot be played (once per Play); the tile stays without
    // video.
    void failed(const QString& message);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void OnFrame(const QVideoFrame& f);
    void Failed();
    QMediaPlayer* player_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoFrame frame_;
    QImage image_;
    bool imageStale_ = false;
    QSize native_;
    QString file_;
    bool loop_ = true;
    bool failed_ = false;
    bool playing_ = false;    // as last asked or reported by the player
    bool framesOpen_ = false; // the file asked for is loaded: its frames show
    int frames_ = 0;
    QString notice_;
    QTimer clickWait_;
};

} // namespace kirvo::ui
