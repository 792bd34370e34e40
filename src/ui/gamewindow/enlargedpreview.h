#pragma once
#include "app/station.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QTimer>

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

} // namespace kirvo::ui
