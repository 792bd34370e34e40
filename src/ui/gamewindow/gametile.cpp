/*
 * Builds one tile of the game grid. The tile has an upper and a lower coloured band with caption
 * labels, a VideoPanel between them, NEW and HIT badge pictures, and an optional frame drawn on
 * top. SetLook takes the colours, fonts and band heights from the settings. SetCaptions and
 * SetBadges fill in one game's data. Arrange places every part from the stored band heights and is
 * run again on each resize. The same file also converts stored colour and font records to Qt types
 * and finds the badge picture files.
 */
#include "ui/gamewindow/gametile.h"

#include "kiosk/gamegrid.h"
#include "kiosk/layout.h"
#include "ui/gamewindow/videopanel.h"

#include "i18n/dialogs.h"
#include "records/datetime.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <QVideoSink>
#include <vector>

// The badge pictures live in a static library: their resources are
// registered by hand (outside any namespace, as the macro requires).
static void KirvoInitBadgeResources()
{
    // Q_INIT_RESOURCE must be called outside a namespace, so it is wrapped in this global
    // function.
    Q_INIT_RESOURCE(gamewindow);
}

namespace kirvo::ui {

using kiosk::FitVideoRect;

QColor ColorOf(int32_t c)
{
    // The low byte is red, the next is green and the third is blue. For example, 0x00FF0000 gives
    // pure blue (0, 0, 255).
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QFont FontOf(const records::TFon& f)
{
    QFont q;
    if (!f.Na.isEmpty())
        q.setFamily(f.Na);
    // A positive Si sets the point size. Otherwise a non-zero He sets the pixel size from its
    // absolute value, so He = -12 gives 12 pixels. With neither set, the default size is kept.
    if (f.Si > 0)
        q.setPointSize(f.Si);
    else if (f.He != 0)
        q.setPixelSize(std::abs(f.He));
    q.setBold(f.St.testFlag(records::FontStyle::Bold));
    q.setItalic(f.St.testFlag(records::FontStyle::Italic));
    q.setUnderline(f.St.testFlag(records::FontStyle::Underline));
    q.setStrikeOut(f.St.testFlag(records::FontStyle::StrikeOut));
    if (f.Pi == records::FontPitch::Fixed)
        q.setFixedPitch(true);
    return q;
}

namespace {

QString BadgePicture(const QString& dataFolder, const char* name)
{
    // The initializer of a function-local static runs once, so the resources are registered on the
    // first call only.
    static const bool resources = (KirvoInitBadgeResources(), true);
    Q_UNUSED(resources);
    const QString own = QDir(dataFolder).filePath(QString::fromLatin1(name));
    // A file in the data folder takes precedence. With an empty folder, or when the file is
    // missing, the built-in resource ":/kirvo/badges/<name>" is returned.
    if (!dataFolder.isEmpty() && QFileInfo::exists(own))
        return own;
    return QStringLiteral(":/kirvo/badges/") + QString::fromLatin1(name);
}

void SetBand(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without autoFillBackground, the Window colour set in the palette is not painted.
    w->setAutoFillBackground(true);
}

// The frame drawn over a tile ("Окантовка").
class TileFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(200, 200, 200), 1));
        // The rect is shrunk by one pixel on the right and bottom so the 1-pixel border lies
        // inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

QString NewBadgePicture(const QString& dataFolder)
{
    return BadgePicture(dataFolder, "new.png");
}

QString HitBadgePicture(const QString& dataFolder)
{
    return BadgePicture(dataFolder, "hit.png");
}

GameTile::GameTile(int slot, bool mediaPlayerMethod, QWidget* parent)
    : QFrame(parent)
    , slot_(slot)
{
    // Every object name carries the slot number; slot 3, for example, gives "PanelVD3", "TextVDv3"
    // and "TextVDn3".
    setObjectName(QStringLiteral("PanelVD%1").arg(slot));
    shapeV_ = new QWidget(this);
    shapeV_->setObjectName(QStringLiteral("ShapeVDv%1").arg(slot));
    shapeN_ = new QWidget(this);
    shapeN_->setObjectName(QStringLiteral("ShapeVDn%1").arg(slot));
    textV_ = new QLabel(this);
    textV_->setObjectName(QStringLiteral("TextVDv%1").arg(slot));
    textN_ = new QLabel(this);
    textN_->setObjectName(QStringLiteral("TextVDn%1").arg(slot));
    for (QLabel* l : {textV_, textN_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(false);
        // Mouse events pass through the captions to whatever lies beneath them.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    video_ = new VideoPanel(this);
    // The prefix records the playback method chosen when the tile was made: "PanelMP" or "PanelDS"
    // followed by the slot number.
    video_->setObjectName(QStringLiteral("%1%2")
                              .arg(mediaPlayerMethod ? QStringLiteral("PanelMP") : QStringLiteral("PanelDS"))
                              .arg(slot));
    imNew_ = new QLabel(this);
    imNew_->setObjectName(QStringLiteral("PanelImNew%1").arg(slot));
    imHit_ = new QLabel(this);
    imHit_->setObjectName(QStringLiteral("PanelImHit%1").arg(slot));
    for (QLabel* b : {imNew_, imHit_}) {
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setAttribute(Qt::WA_TranslucentBackground);
        // The badges stay hidden until SetBadges loads a picture for them.
        b->hide();
    }
    frame_ = new TileFrame(this);
    // The frame lies over the whole tile, so it has to let clicks through to the video. It is also
    // the last child created, which puts it on top.
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame_->hide();
}

void GameTile::SetLook(const records::Settings& s)
{
    hu_ = s.Spin_HeVDvt;
    hl_ = s.Spin_HeVDnt;
    SetBand(shapeV_, ColorOf(s.Color_FonVDv));
    SetBand(shapeN_, ColorOf(s.Color_FonVDn));
    textV_->setFont(FontOf(s.FontUpper));
    textN_->setFont(FontOf(s.FontLower));
    QPalette pv = textV_->palette();
    pv.setColor(QPalette::WindowText, ColorOf(s.FontUpper.Co));
    textV_->setPalette(pv);
    QPalette pn = textN_->palette();
    pn.setColor(QPalette::WindowText, ColorOf(s.FontLower.Co));
    textN_->setPalette(pn);
    // The frame is shown only when Check_OkontPV is non-zero.
    frame_->setVisible(s.Check_OkontPV != 0);
    Arrange(hu_, hl_);
}

void GameTile::Arrange(int upperHeight, int lowerHeight)
{
    hu_ = upperHeight;
    hl_ = lowerHeight;
    const int w = width();
    const int h = height();
    shapeV_->setGeometry(0, 0, w, hu_);
    textV_->setGeometry(0, 0, w, hu_);
    shapeN_->setGeometry(0, h - hl_, w, hl_);
    textN_->setGeometry(0, h - hl_, w, hl_);
    // Example: a 200x150 tile with both bands 30 high puts the video at y 30 with height 90, and
    // the lower band at y 120. If the bands are taller than the tile, the video height is clamped
    // to 0.
    video_->setGeometry(0, hu_, w, std::max(0, h - hu_ - hl_));
    // The badges sit on the video's top corners, below the upper caption, so
    // that they never hide the start of a long name or the note line.
    imNew_->move(0, hu_);
    // This uses the badge's current width, so SetBadges moves it again after a new picture changes
    // that width.
    imHit_->move(w - imHit_->width(), hu_);
    frame_->setGeometry(rect());
    // Raised after every layout so the frame stays above the badges and the bands.
    frame_->raise();
}

void GameTile::SetCaptions(const records::AListIgri& g)
{
    textV_->setText(kiosk::UpperCaption(g));
    textN_->setText(kiosk::LowerCaption(g));
}

void GameTile::SetBadges(bool showNew, const QString& newPicture, bool showHit, const QString& hitPicture)
{
    auto set = [](QLabel* l, bool show, const QString& file) {
        QPixmap pm;
        // A badge whose picture fails to load is hidden instead of being shown empty.
        if (show && !pm.load(file))
            show = false;
        if (show) {
            l->setPixmap(pm);
            l->resize(pm.size());
            l->show();
            l->raise();
        } else {
            l->hide();
        }
    };
    set(imNew_, showNew, newPicture);
    set(imHit_, showHit, hitPicture);
    // The HIT badge is placed at the right edge only now, because its width comes from the picture
    // just loaded.
    imHit_->move(width() - imHit_->width(), hu_);
    frame_->raise();
}

void GameTile::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // Every part is placed from the band heights last stored, so any resize keeps the layout.
    Arrange(hu_, hl_);
}

// ---------------------------------------------------------------------------
// GameWindow
} // namespace kirvo::ui
