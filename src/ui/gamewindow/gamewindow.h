#pragma once
// The visitors' game window: a grid of game tiles with looping preview
// videos, captions, NEW and HIT badges over an optional background picture,
// the control bar with the paging buttons, and automatic paging.
#include "app/station.h"
#include "kiosk/gamegrid.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QPushButton;

namespace kirvo::ui {

class GameTile;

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

} // namespace kirvo::ui
