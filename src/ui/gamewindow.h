#pragma once
// The visitors' game window: a grid of game tiles with looping preview
// videos, captions, NEW and HIT badges over an optional background picture,
// the control bar with the paging buttons, automatic paging; and the game
// starts from it (tile double click, F1..F12), their supervision and the
// idle media around them.
//
// Entry points for the main window (TAForm1):
//   GameWindowMode mode(station, window->Page(kPageGameWindow), timers);
//   EnterGameWindow:   mode.Enter()            (after the page is shown;
//                      grabs Delete and Ctrl+Space system-wide on X11)
//   EnterCashDesk/EnterSettings: mode.Leave()  (releases them)
//   Delete hot key:    mode.DeleteKey()
//   Ctrl+Space while a game has the keyboard: mode.ctrlSpace
//   F1..F12:           mode.HotKey(k)
//   shut-down:         mode.ShutDown()
//   games page "Запустить": mode.TestStart(game)
// The page must hold "Panel3" (tile area), "ButtonLabel_ItogSrok" (control
// bar) and "Splitter_ItogSrok"; missing ones are made.
#include "app/station.h"
#include "kiosk/gamegrid.h"
#include "kiosk/gamesession.h"
#include "platform/processhotkeys.h"

#include <QFrame>
#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QWidget>
#include <functional>
#include <memory>

class QAudioOutput;
class QLabel;
class QPushButton;
class QVideoSink;

namespace kirvo::ui {

class IdleMedia;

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
    void Stop();  // and forget the file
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
    bool playing_ = false;  // as last asked or reported by the player
    bool framesOpen_ = false;  // the file asked for is loaded: its frames show
    int frames_ = 0;
    QString notice_;
    QTimer clickWait_;
};

// One tile (PanelVD<slot>) with its bands, captions, video and badges.
class GameTile : public QFrame {
    Q_OBJECT
public:
    GameTile(int slot, bool mediaPlayerMethod, QWidget* parent);
    int slot() const { return slot_; }
    VideoPanel* video() const { return video_; }
    QLabel* upper() const { return textV_; }
    QLabel* lower() const { return textN_; }
    QLabel* newBadge() const { return imNew_; }
    QLabel* hitBadge() const { return imHit_; }
    // Places the parts for a tile of W x H with the caption heights.
    void Arrange(int upperHeight, int lowerHeight);
    void SetLook(const records::Settings& s);
    void SetCaptions(const records::AListIgri& g);
    void SetBadges(bool showNew, const QString& newPicture, bool showHit, const QString& hitPicture);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int slot_;
    int hu_ = 30;
    int hl_ = 30;
    QWidget* shapeV_;
    QWidget* shapeN_;
    QLabel* textV_;
    QLabel* textN_;
    VideoPanel* video_;
    QLabel* imNew_;
    QLabel* imHit_;
    QWidget* frame_;
};

// The badge pictures: "new.png" and "hit.png" in the data folder when
// present, else the ones shipped with the program.
QString NewBadgePicture(const QString& dataFolder);
QString HitBadgePicture(const QString& dataFolder);
QFont FontOf(const records::TFon& f);
QColor ColorOf(int32_t bgr);

// The grid and its paging.
class GameWindow : public QObject {
    Q_OBJECT
public:
    GameWindow(app::Station& station, QWidget* page, QObject* parent = nullptr);

    void BuildGameWindow();
    void RelayoutGameWindow();
    void ShowNextPage(bool randomAllowed);
    void ShowPreviousPage();
    void PauseTileVideos();
    void ResumeTileVideos();
    void StopTileVideos();

    GameTile* Tile(int slot) const;
    QList<GameTile*> Tiles() const;
    kiosk::GamePager& pager() { return pager_; }
    QWidget* panel() const { return panel_; }
    QWidget* controlBar() const { return bar_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* forwardButton() const { return forward_; }
    QTimer* autoPagingTimer() const { return autoTimer_; }
    bool built() const { return built_; }
    // Moves the control bar as the splitter would (height of the bar).
    void SetControlBarHeight(int height);

    // Whether a game program runs (paging waits then).
    std::function<bool()> gameRunning;
    // The paging buttons stop and restart the idle-advertising timer.
    std::function<void()> idleTimerOff;
    std::function<void()> idleTimerOn;
    // Slot clicked (after the double-click time) and double-clicked.
    std::function<void(int slot)> tileClicked;
    std::function<void(int slot)> tileDoubleClicked;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    GameTile* EnsureTile(int slot);
    void Place(GameTile* t, int game, bool checkVideo);
    void ApplyPage(const QList<kiosk::GamePager::Placement>& page);
    void PagingButtonClick(bool forward);
    void LayoutBar();
    kiosk::GamePager::Options PagerOptions() const;

    app::Station& st_;
    QWidget* page_;
    QWidget* panel_ = nullptr;
    QWidget* background_ = nullptr;
    QWidget* bar_ = nullptr;
    QWidget* splitter_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QTimer* autoTimer_ = nullptr;
    QList<QPointer<GameTile>> tiles_;
    kiosk::GamePager pager_;
    bool built_ = false;
    bool mediaPlayerMethod_ = false;
    int dragStartY_ = -1;
    int dragStartHeight_ = 0;
};

// Timers of the main window that the game window mode drives (looked up by
// name); null ones are made here.
using TimerLookup = std::function<QTimer*(const QString& name)>;

// The game window mode: the grid, the game session and the idle media.
class GameWindowMode : public QObject {
    Q_OBJECT
public:
    GameWindowMode(app::Station& station, QWidget* page, TimerLookup timers = {},
                   std::unique_ptr<platform::ProcessControl> processes = {}, QObject* parent = nullptr);
    ~GameWindowMode() override;

    void Enter();
    void Leave();
    void DeleteKey();
    bool HotKey(int k);
    void ShutDown();
    bool TestStart(records::AListIgri& g);

    GameWindow& window() { return *window_; }
    kiosk::GameSession& session() { return *session_; }
    IdleMedia& media() { return *media_; }
    QTimer* timer(const char* name) const;

    // Slot double click (ZapuskIgri) and click (PokazVideoIgri).
    void ZapuskIgri(int slot);
    void PokazVideoIgri(int slot);

    // The main window's form while a game runs: stays on top or not, and
    // brought to the front afterwards. Set by the main window.
    std::function<void(bool)> setStayOnTop;
    std::function<void()> bringToFront;
    std::function<bool()> inGameWindowMode;
    // Ctrl+Space pressed while another program has the keyboard.
    std::function<void()> ctrlSpace;
    platform::GameHotKeys& hotKeys() { return *hotKeys_; }
    // The payment routine, the price choice, the game-start password, mail
    // and recorder are hooks of the session: session().hooks().pay = ...

private:
    app::Station& st_;
    QWidget* page_;
    std::unique_ptr<platform::ProcessControl> processes_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<kiosk::GameSession> session_;
    std::unique_ptr<IdleMedia> media_;
    QTimer* idleTimer_ = nullptr;
    std::unique_ptr<platform::GameHotKeys> hotKeys_;
};

} // namespace kirvo::ui
