#pragma once
// The picture viewer of a card holder's photo: the caption is the holder's
// name; the window is sized to the picture, at most the main window's
// height minus 100 and width minus 50 pixels, keeping the proportions.
#include <QDialog>
#include <QImage>
#include <memory>

namespace Ui {
class PictureViewerForm;
}

namespace kirvo::ui {

class PictureViewer : public QDialog {
    Q_OBJECT
public:
    // `bounds` is the main window's size the viewer must fit in.
    PictureViewer(const QImage& picture, const QString& caption, QSize bounds, QWidget* parent = nullptr);
    ~PictureViewer() override;
    // The size the picture is shown at.
    QSize pictureSize() const { return shown_; }
    // Whether a picture was loaded (without one the viewer closes at once).
    bool hasPicture() const { return !shown_.isEmpty(); }

private:
    std::unique_ptr<Ui::PictureViewerForm> ui_;
    QSize shown_;
};

// The shown size: the picture's own, scaled down to fit `bounds` minus 50
// pixels across and 100 down, keeping the proportions.
QSize ViewerPictureSize(QSize picture, QSize bounds);

} // namespace kirvo::ui
