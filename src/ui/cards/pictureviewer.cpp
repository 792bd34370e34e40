/*
 * Sizes a picture to fit the bounds and builds a fixed-size dialog around it; an empty picture
 * leaves no pixmap and the form's own size.
 */
#include "ui/cards/pictureviewer.h"

#include "ui_pictureviewer.h"

#include <QPixmap>

namespace kirvo::ui {

QSize ViewerPictureSize(QSize picture, QSize bounds)
{
    if (picture.isEmpty())
        return {};
    // For example, a 1000x800 picture in 800x600 bounds gets room 750x500 and is shown at 625x500.
    const QSize room(std::max(1, bounds.width() - 50), std::max(1, bounds.height() - 100));
    if (picture.width() <= room.width() && picture.height() <= room.height())
        return picture;
    return picture.scaled(room, Qt::KeepAspectRatio);
}

PictureViewer::PictureViewer(const QImage& picture, const QString& caption, QSize bounds, QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::PictureViewerForm>())
{
    ui_->setupUi(this);
    setWindowTitle(caption);
    shown_ = ViewerPictureSize(picture.size(), bounds);
    if (shown_.isEmpty())
        return;
    ui_->Image_Picture->setPixmap(QPixmap::fromImage(picture));
    ui_->Image_Picture->setFixedSize(shown_);
    setFixedSize(shown_);
}

PictureViewer::~PictureViewer() = default;

} // namespace kirvo::ui
