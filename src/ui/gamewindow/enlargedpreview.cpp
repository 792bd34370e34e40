/*
 * Shows one game's preview video in a modal dialog with the same caption bands and badges as a
 * grid tile, using one GameTile at slot kSlotEnlargedPreview. The constructor builds the tile and
 * starts the video. The video panel's signals then drive the rest: its native size resizes the
 * dialog through FitToVideo, a double click calls Enlarge, and the end of the video closes the
 * dialog. closeEvent stops the video and beeps. Because of WA_DeleteOnClose, closing also deletes
 * the dialog.
 */
#include "ui/gamewindow/enlargedpreview.h"

#include "kiosk/gamegrid.h"
#include "kiosk/idlemedia.h"
#include "records/datetime.h"
#include "ui/games/videolength.h"
#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/gamewindow/videopanel.h"

#include <QAction>
#include <QApplication>
#include <QAudioOutput>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kirvo::ui {

namespace {

void Beep(const records::Settings& s)
{
    // The beep is sounded only when the IspolZvuk setting is on.
    if (s.IspolZvuk)
        QApplication::beep();
}

} // namespace

EnlargedPreview::EnlargedPreview(app::Station& station, const records::AListIgri& game, QWidget* mainWindow)
    : QDialog(mainWindow)
    , st_(station)
    , main_(mainWindow)
{
    setObjectName(QStringLiteral("AForm15"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(game.Name);
    // Takes on the main window's stays-on-top flag, so the preview is not hidden behind the main
    // window.
    if (mainWindow && (mainWindow->windowFlags() & Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(1, 1, 1, 1);
    tile_ = new GameTile(kiosk::kSlotEnlargedPreview, station.Settings.Radio_MetodOtbrVD == 1, this);
    v->addWidget(tile_);
    tile_->SetLook(station.Settings);
    tile_->SetCaptions(game);
    const QString newPic = NewBadgePicture(station.DataFolder);
    const QString hitPic = HitBadgePicture(station.DataFolder);
    tile_->SetBadges(records::ShowsNewBadge(game, station.Settings.Check_KolDnNew, station.Settings.Spin_KolDnNewI,
                                            QFileInfo::exists(newPic), ToDayNumber(QDateTime::currentDateTime())),
                     newPic, records::ShowsHitBadge(game, station.Settings.Check_KolHit, QFileInfo::exists(hitPic)),
                     hitPic);
    // Reached through the right-click menu, since ActionsContextMenu lists the dialog's own
    // actions.
    auto* closeAction = new QAction(QStringLiteral("Close"), this);
    closeAction->setObjectName(QStringLiteral("Action_Close"));
    connect(closeAction, &QAction::triggered, this, &QDialog::close);
    addAction(closeAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(tile_->video(), &VideoPanel::nativeSizeChanged, this, &EnlargedPreview::FitToVideo);
    connect(tile_->video(), &VideoPanel::ended, this, &QDialog::close);
    connect(tile_->video(), &VideoPanel::doubleClicked, this, &EnlargedPreview::Enlarge);
    // The starting size assumes a 640x480 video. The +2 covers the layout's 1-pixel margin on each
    // side, and the two band heights are added to the height. FitToVideo corrects the size once
    // the real video size is known.
    resize(640 + 2, 480 + station.Settings.Spin_HeVDvt + station.Settings.Spin_HeVDnt + 2);
    tile_->video()->Play(game.PutVideo, false, false);
}

void EnlargedPreview::FitToVideo(QSize native)
{
    // After Enlarge, later native size reports must not shrink the dialog back to the video's
    // size.
    if (property("enlarged").toBool())
        return;
    const records::Settings& s = st_.Settings;
    // Example: a 320x240 video with both band heights at 30 gives a 322x302 dialog.
    resize(native.width() + 2, native.height() + s.Spin_HeVDvt + s.Spin_HeVDnt + 2);
}

void EnlargedPreview::Enlarge()
{
    if (!main_)
        return;
    setProperty("enlarged", true);
    // Takes the main window's area in screen coordinates, because the dialog is a top-level
    // window.
    const QRect area(main_->mapToGlobal(QPoint(0, 0)), main_->size());
    if (main_->windowFlags() & Qt::FramelessWindowHint)
        setWindowFlag(Qt::FramelessWindowHint, true);
    setGeometry(area);
    // Changing window flags hides a visible widget in Qt, so show() is needed to bring it back.
    show();
}

void EnlargedPreview::closeEvent(QCloseEvent* e)
{
    // The video is stopped before the base close runs, because with WA_DeleteOnClose that close
    // leads to deleting the dialog and its tile.
    tile_->video()->Stop();
    Beep(st_.Settings);
    QDialog::closeEvent(e);
}

} // namespace kirvo::ui
