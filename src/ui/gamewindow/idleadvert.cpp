/*
 * Shows a full-screen, borderless, modal advert dialog that plays random advertising videos one
 * after another. It closes on a mouse press, a click on the video, Ctrl+A, or the mouse moving
 * away from where it was at opening. It blanks the cursor while open, and closeEvent puts back the
 * cursor the settings call for. It deletes itself on close, so holders keep only guarded pointers.
 */
#include "ui/gamewindow/idleadvert.h"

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

IdleAdvert::IdleAdvert(app::Station& station, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , st_(station)
{
    setObjectName(QStringLiteral("AForm16"));
    setModal(true);
    // IdleMedia watches the destroyed signal that this deletion emits, to restart the idle timer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    video_ = new VideoPanel(this);
    video_->setObjectName(QStringLiteral("PanelVD%1").arg(kiosk::kSlotAdvert));
    v->addWidget(video_);
    // Each advert's end starts the next random one, so adverts keep playing until the dialog
    // closes or the folder is empty.
    connect(video_, &VideoPanel::ended, this, [this] { PlayRandomAdvert(); });
    // A click on the video closes (it comes after the double-click time).
    connect(video_, &VideoPanel::clicked, this, &QDialog::close);
    auto* closeAction = new QAction(this);
    closeAction->setObjectName(QStringLiteral("Action_CloseAdvert"));
    closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(closeAction, &QAction::triggered, this, &QDialog::close);
    addAction(closeAction);
    // The cursor position at opening is the reference point for CheckMouse, polled every 100 ms.
    start_ = QCursor::pos();
    // Paired with the restoreOverrideCursor in closeEvent.
    QApplication::setOverrideCursor(Qt::BlankCursor);
    mouseWatch_.setInterval(100);
    connect(&mouseWatch_, &QTimer::timeout, this, [this] { CheckMouse(QCursor::pos()); });
    mouseWatch_.start();
    if (QScreen* scr = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(scr->geometry());
}

bool IdleAdvert::PlayRandomAdvert()
{
    records::Settings& s = st_.Settings;
    const QString file
        = kiosk::RandomFile(kiosk::MediaFolder(s.Edit_ZapReklVideoS, st_.DataFolder), QStringLiteral("*.avi"));
    // With no file the option is switched off and the close is queued. ShowIdleAdvert calls this
    // before open(), so the close runs after the dialog has been opened rather than before.
    if (file.isEmpty()) {
        s.Check_ZapReklVideo = 0;
        QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
        return false;
    }
    // The advertisement plays at full volume; it does not loop, the next
    // one is chosen at its end.
    video_->Play(file, false, false);
    return true;
}

void IdleAdvert::CheckMouse(QPoint now)
{
    if (kiosk::AdvertMouseMovedAway(start_, now))
        close();
}

void IdleAdvert::mousePressEvent(QMouseEvent* e)
{
    close();
    QDialog::mousePressEvent(e);
}

void IdleAdvert::closeEvent(QCloseEvent* e)
{
    mouseWatch_.stop();
    QApplication::restoreOverrideCursor();
    const records::Settings& s = st_.Settings;
    // After restoring, the cursor is blanked again when CheckBox_Kursor is off and
    // CheckBox_IspSensor is on.
    if (!s.CheckBox_Kursor && s.CheckBox_IspSensor)
        QApplication::setOverrideCursor(Qt::BlankCursor);
    // Close only hides the dialog until its deferred deletion, so the video is stopped here to end
    // its sound at once.
    video_->Stop();
    QDialog::closeEvent(e);
}

} // namespace kirvo::ui
