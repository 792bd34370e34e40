#pragma once
#include "records/games.h"
#include "records/settings.h"

#include <QColor>
#include <QFont>
#include <QFrame>

class QLabel;

namespace kirvo::ui {

class VideoPanel;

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

} // namespace kirvo::ui
