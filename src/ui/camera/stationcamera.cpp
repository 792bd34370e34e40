#include "ui/camera/stationcamera.h"

#include "app/settingsapply.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "photolog/page.h"
#include "photolog/photolog.h"
#include "recorder/probe.h"
#include "recorder/recorder.h"
#include "recorder/sessionlink.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "ui/camera/recorderoptionsdialog.h"
#include "ui/settings/settingspages.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace kirvo::ui {

namespace {

// Frames of a running camera shown in a label, scaled into it.
void ShowFrame(QLabel* label, const std::shared_ptr<photolog::FrameSource>& source)
{
    if (!label || !label->isVisible() || !source)
        return;
    const QImage image = source->latestFrame().toImage();
    if (image.isNull())
        return;
    label->setPixmap(QPixmap::fromImage(image.scaled(label->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

// The layout that holds `anchor`, nested ones included.
QLayout* HolderOf(QLayout* l, QWidget* anchor)
{
    if (!l)
        return nullptr;
    if (l->indexOf(anchor) >= 0)
        return l;
    for (int i = 0; i < l->count(); ++i)
        if (QLayout* in = HolderOf(l->itemAt(i)->layout(), anchor))
            return in;
    return nullptr;
}

// A label put next to `anchor` in its layout (after it, or in its place
// when `before`). In a grid it takes the anchor's columns: in a row of its
// own under the grid's rows, or in the anchor's cell when `before`. Always
// laid out: a label left outside the layout would sit over the top left
// corner of the anchor's box. Its frame is the style's panel (no black box
// round an empty view).
QLabel* LabelBeside(QWidget* anchor, const char* name, QSize size, bool before)
{
    QWidget* parent = anchor->parentWidget();
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(size);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->hide();
    QLayout* holder = HolderOf(parent ? parent->layout() : nullptr, anchor);
    if (auto* box = qobject_cast<QBoxLayout*>(holder)) {
        const int at = box->indexOf(anchor);
        box->insertWidget(before ? at : at + 1, label);
    } else if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row = 0, column = 0, rows = 1, columns = 1;
        grid->getItemPosition(grid->indexOf(anchor), &row, &column, &rows, &columns);
        if (before)
            grid->addWidget(label, row, column, rows, columns, Qt::AlignLeft);
        else
            grid->addWidget(label, grid->rowCount(), column, 1, columns, Qt::AlignLeft);
    } else if (holder) {
        holder->addWidget(label);
    }
    return label;
}

} // namespace

StationCamera::StationCamera(app::Station& station, QWidget* settingsRoot, SettingsPages* pages, QObject* parent)
    : QObject(parent)
    , station_(station)
    , root_(settingsRoot)
    , pages_(pages)
    , cameras_(std::make_unique<photolog::SystemCameras>())
{
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    runDialog = [](QDialog& d) { return d.exec(); };
    frames_ = new QTimer(this);
    frames_->setInterval(200);
    connect(frames_, &QTimer::timeout, this, &StationCamera::ShowFrames);
    AttachSettingsPage();
    AttachCardTab();
}

StationCamera::~StationCamera()
{
    FreeRecorder();
    cardSource_.reset();
    photoLog_.reset();
}

QWidget* StationCamera::Control(const char* name) const
{
    return root_ ? root_->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

void StationCamera::SetCameraProvider(std::unique_ptr<photolog::CameraProvider> cameras)
{
    SetCardCamera(false);
    photoLog_.reset();
    cameras_ = std::move(cameras);
}

// ---------------------------------------------------------------------------
// Start, settings, close

void StationCamera::StartPhotoLog()
{
    if (!photoLog_) {
        photoLog_ = std::make_unique<photolog::PhotoLog>(*cameras_);
        photoLog_->attachToActionLog();
    }
    photoLog_->apply(photolog::PhotoLogOptions::From(station_.Settings, station_.DataFolder));
    UpdatePreview();
}

void StationCamera::StartRecorder(kiosk::GameSession& session)
{
    if (!recorder_) {
        recorder::RecorderHooks hooks;
        hooks.notify = [this](const QString& text) {
            if (station_.Notices.add(text))
                emit noticeQueued();
        };
        recorder_ = std::make_unique<recorder::ScreenRecorder>(hooks);
    }
    recorder::ConfigureRecorder(*recorder_, station_.Settings, ffmpeg);
    if (!session_)
        session_ = std::make_unique<recorder::SessionRecorder>(session, *recorder_);
}

void StationCamera::Apply()
{
    if (photoLog_)
        StartPhotoLog();
    if (recorder_)
        recorder::ConfigureRecorder(*recorder_, station_.Settings, ffmpeg);
}

void StationCamera::StopPhotoLog()
{
    SetCardCamera(false);
    frames_->stop();
    if (photoLog_) {
        photoLog_->stop();
        photoLog_->waitForIdle(5000);
    }
}

void StationCamera::FreeRecorder()
{
    session_.reset();
    if (recorder_)
        recorder_->FinishAll();
    recorder_.reset();
}

// ---------------------------------------------------------------------------
// The administrator tab

void StationCamera::AttachSettingsPage()
{
    if (pages_) {
        pages_->SetCameraLister([this] { return cameras_->names(); });
        // The photo-log timers, the camera and the recorder options follow
        // the settings once the action log has taken its new options.
        connect(pages_, &SettingsPages::applied, this, [this](const app::ApplyResult& r) {
            if (r.applied && !r.endProgram)
                Apply();
        });
    }
    // "Показать" is this class's: the page's own handler is taken off.
    if (auto* show = qobject_cast<QPushButton*>(Control("Button_PokFotoLog"))) {
        if (pages_)
            disconnect(show, &QPushButton::clicked, pages_, nullptr);
        connect(show, &QPushButton::clicked, this, &StationCamera::ShowPhotoLog);
    }
    if (auto* options = qobject_cast<QPushButton*>(Control("Button_ProizZVn")))
        connect(options, &QPushButton::clicked, this, &StationCamera::OpenRecorderOptions);
    // The preview below the photo log's controls, while the action log is on.
    if (QWidget* combo = Control("ComboBox_FotoLogKamera")) {
        preview_ = LabelBeside(combo, "Image_FotoLogKamera", QSize(160, 120), false);
        preview_->installEventFilter(this);
    }
    if (auto* log = qobject_cast<QCheckBox*>(Control("CheckBox_VestiLog")))
        connect(log, &QCheckBox::toggled, this, &StationCamera::UpdatePreview);
    // The operator's choice of a camera (not the page filling its list).
    if (auto* combo = qobject_cast<QComboBox*>(Control("ComboBox_FotoLogKamera")))
        connect(combo, &QComboBox::activated, this, [this, combo] { ChooseCamera(combo->currentText()); });
}

void StationCamera::ChooseCamera(const QString& name)
{
    if (!photoLog_)
        return;
    // Taken while the page's action log and photo log are on; the other
    // photo-log settings stay as applied.
    photolog::PhotoLogOptions o = photolog::PhotoLogOptions::From(station_.Settings, station_.DataFolder);
    if (auto* log = qobject_cast<QCheckBox*>(Control("CheckBox_VestiLog")))
        o.CheckBox_VestiLog = log->isChecked();
    if (auto* foto = qobject_cast<QCheckBox*>(Control("CheckBox_VestiFotoLog")))
        o.CheckBox_VestiFotoLog = foto->isChecked();
    if (!o.on())
        return;
    o.FotoLogCamera = name;
    photoLog_->apply(o);
    UpdatePreview();
}

bool StationCamera::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == preview_ && event->type() == QEvent::Show && !frames_->isActive())
        frames_->start();
    return QObject::eventFilter(watched, event);
}

void StationCamera::UpdatePreview()
{
    if (!preview_)
        return;
    auto* log = qobject_cast<QCheckBox*>(Control("CheckBox_VestiLog"));
    const bool vestiLog = log ? log->isChecked() : station_.Settings.CheckBox_VestiLog != 0;
    const photolog::PhotoLogPageEnabling e = photolog::PhotoLogPageState(
        vestiLog, station_.Settings.CheckBox_VestiFotoLog != 0, station_.Settings.RadioBox_FotoLog);
    preview_->setVisible(e.preview);
    if (e.preview && !frames_->isActive())
        frames_->start();
}

void StationCamera::ShowFrames()
{
    ShowFrame(preview_, photoLog_ ? photoLog_->camera() : nullptr);
    ShowFrame(cardView_, cardSource_);
    // The timer runs only while a view is on screen; the preview starts it
    // again when it is shown.
    if (!cardSource_ && !(preview_ && preview_->isVisible()))
        frames_->stop();
}

void StationCamera::ShowPhotoLog()
{
    auto* edit = qobject_cast<QLineEdit*>(Control("Edit_FotoLogMesto"));
    const QString folder = records::PhotoLogFolderFor(station_.DataFolder, edit ? edit->text() : QString());
    const QString photo = photolog::PhotoToShow(folder);
    if (photo.isEmpty()) {
        if (station_.dialogs)
            station_.dialogs->ShowMsg(GetTextOr(764, "В папке фото-лога нет фотографий:") + QLatin1Char('\n')
                                      + QDir::toNativeSeparators(folder));
        return;
    }
    if (!openUrl(QUrl::fromLocalFile(photo)) && station_.dialogs)
        station_.dialogs->ShowMsg(GetTextOr(765, "Нет программы для просмотра фотографий:") + QLatin1Char('\n')
                                  + QDir::toNativeSeparators(photo));
}

void StationCamera::OpenRecorderOptions()
{
    QList<recorder::VideoCodec> codecs;
    QList<recorder::AudioInput> inputs;
    if (recorder_ && !recorder_->Setup().codecs.isEmpty()) {
        codecs = recorder_->Setup().codecs;
        inputs = recorder_->Setup().audioInputs;
    } else {
        codecs = recorder::QueryAviCodecs(ffmpeg);
        inputs = recorder::QueryAudioInputs();
    }
    RecorderOptionsDialog dialog(station_.Settings.Recorder, codecs, inputs, root_ ? root_->window() : nullptr);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    station_.Settings.Recorder = dialog.Accepted();
    if (recorder_)
        recorder::ConfigureRecorder(*recorder_, station_.Settings, ffmpeg);
}

// ---------------------------------------------------------------------------
// The card holder tab

void StationCamera::AttachCardTab()
{
    if (auto* on = qobject_cast<QCheckBox*>(Control("Check_VklKamera")))
        connect(on, &QCheckBox::toggled, this, &StationCamera::SetCardCamera);
    if (auto* shot = qobject_cast<QPushButton*>(Control("Button_FotoSKam")))
        connect(shot, &QPushButton::clicked, this, &StationCamera::TakeCardSnapshot);
    if (QWidget* photo = Control("Image_B"))
        cardView_ = LabelBeside(photo, "Image_Kamera", photo->maximumSize().boundedTo(QSize(320, 240)), true);
    // Choosing a holder shows the holder's photo: the camera view stops.
    if (auto* list = qobject_cast<QTreeView*>(Control("ListView_DK")))
        connect(list, &QAbstractItemView::clicked, this, [this] {
            if (auto* on = qobject_cast<QCheckBox*>(Control("Check_VklKamera")))
                on->setChecked(false);
        });
}

void StationCamera::SetCardCamera(bool on)
{
    QWidget* photo = Control("Image_B");
    QWidget* none = Control("Image_NotFoto_B");
    if (on == (cardSource_ != nullptr) && (on || !cardView_ || !cardView_->isVisibleTo(cardView_->parentWidget())))
        return;
    if (on) {
        // The photo log's running camera when it is the chosen one; else the
        // chosen camera opened for the view.
        const QString name = station_.Settings.FotoLogCamera;
        if (photoLog_ && photoLog_->camera() && photoLog_->cameraName() == name)
            cardSource_ = photoLog_->camera();
        else if (const int i = photolog::FindCamera(cameras_->names(), name); i >= 0)
            cardSource_ = cameras_->open(i);
        if (!cardSource_) {
            // No camera of that name: the view stays empty, as a snapshot
            // would be.
            cardSource_ = std::make_shared<photolog::LatestFrame>(1);
        }
        photoShownBefore_ = photo && photo->isVisibleTo(photo->parentWidget());
        placeholderShownBefore_ = none && none->isVisibleTo(none->parentWidget());
        if (photo)
            photo->hide();
        if (none)
            none->hide();
        if (cardView_) {
            cardView_->clear();
            cardView_->show();
        }
        frames_->start();
    } else {
        cardSource_.reset();
        if (cardView_)
            cardView_->hide();
        if (photo)
            photo->setVisible(photoShownBefore_);
        if (none)
            none->setVisible(placeholderShownBefore_);
    }
}

void StationCamera::TakeCardSnapshot()
{
    if (!cardSource_ || !photoLog_)
        return;
    QPointer<StationCamera> self(this);
    photoLog_->takeCardHolderSnapshot(cardSource_, ServerNow(), [self](const QString& path, const QString&) {
        // Camera and disk problems are silent: the field
        // keeps what it held.
        if (!self)
            return;
        if (!path.isEmpty())
            if (auto* e = qobject_cast<QLineEdit*>(self->Control("Edit_FotoKientDK")))
                e->setText(path);
        emit self->cardSnapshotTaken(path);
    });
}

} // namespace kirvo::ui
