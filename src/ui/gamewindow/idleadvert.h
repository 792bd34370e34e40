#pragma once
#include "app/station.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QTimer>

namespace kirvo::ui {

class GameTile;
class VideoPanel;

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

} // namespace kirvo::ui
